// The music driver's deferred command queue: commands wait behind a trigger
// (a sound and a marker) until that sound's track reaches the marker.

#include <algorithm>

#include "classic/sound/music_driver.h"
#include "classic/sound/music_internal.h"
#include "classic/sound/sound_system.h"

namespace vrask {

namespace {

enum ItemKind : int32_t { kTrigger = 0, kCommand = 1 };
constexpr int kContextArgument = 4;  // a deferred call-back keeps the call context in its fifth argument
constexpr int kCallBackCommand = 15;
constexpr int kStartCommand = 8;

DeferredCommandQueue& queue() { return soundSystem().music.queue; }

int advance(int index) { return (index + 1) % kQueueItems; }

// Stores the item at the tail; false (and nothing changed) when the ring is full.
bool push(const QueueItem& item) {
  DeferredCommandQueue& q = queue();
  const int next = advance(q.tail);
  if (next == q.head) return false;
  q.items[q.tail] = item;
  q.tail = next;
  return true;
}

}  // namespace

void clearCommandQueue() {
  DeferredCommandQueue& q = queue();
  q.head = q.tail = q.pendingTriggers = 0;
  q.openTrigger = 0;
  q.clearedFlag = true;
}

int setTrigger(int sound, int marker) {
  QueueItem item;
  item.words[0] = kTrigger;
  item.words[1] = sound;
  item.words[2] = marker;
  if (!push(item)) return -1;
  DeferredCommandQueue& q = queue();
  q.openTrigger = 1;
  q.openSound = sound;
  q.openMarker = static_cast<uint8_t>(marker);
  return 0;
}

int deferCommand(int command, const int* args) {
  DeferredCommandQueue& q = queue();
  if (q.head == q.tail) return -1;  // a command needs a trigger before it
  if (command == -1) {
    ++q.pendingTriggers;
    q.openTrigger = 0;
    return 0;
  }
  QueueItem item;
  item.words[0] = kCommand;
  item.words[1] = command;
  for (int i = 0; i < 6; ++i) item.words[2 + i] = args[i];
  if (command == kCallBackCommand) item.words[2 + kContextArgument] = getCallContext();
  return push(item) ? 0 : -1;
}

int queueQuery(int kind) {
  const DeferredCommandQueue& q = queue();
  const bool empty = q.head == q.tail;
  switch (kind) {
    case 0: return q.pendingTriggers;
    case 1: return empty ? -1 : q.items[q.head].words[1];
    case 2: return empty ? 255 : q.items[q.head].words[2];
    default: return -1;
  }
}

bool queueHoldsStartOf(int sound) {
  const DeferredCommandQueue& q = queue();
  for (int i = q.head; i != q.tail; i = advance(i)) {
    const QueueItem& item = q.items[i];
    if (item.words[0] == kCommand && item.words[1] == kStartCommand && item.words[2] == sound) return true;
  }
  return false;
}

void reportMarker(int player, int marker) {
  DeferredCommandQueue& q = queue();
  const int sound = soundSystem().music.players[player].sound;
  if (q.head == q.tail) return;
  if (q.openTrigger && q.openSound == sound && q.openMarker == marker) return;  // still being filled
  const QueueItem& trigger = q.items[q.head];
  if (trigger.words[0] != kTrigger || trigger.words[1] != sound || trigger.words[2] != marker) return;
  --q.pendingTriggers;
  q.clearedFlag = false;
  q.head = advance(q.head);
  while (q.head != q.tail && q.items[q.head].words[0] == kCommand) {
    const QueueItem item = q.items[q.head];
    if (item.words[1] == kCallBackCommand) setCallContext(item.words[2 + kContextArgument]);
    const int args[7] = {item.words[2], item.words[3], item.words[4], item.words[5], item.words[6], item.words[7], 0};
    dispatchSoundCommand(item.words[1], args);
    if (q.clearedFlag) return;  // the command cleared the queue: nothing behind it runs
    q.head = advance(q.head);
  }
}

}  // namespace vrask
