/*
 * Holds two bounded queues in one heap object and carries engine messages from the staging queue
 * to the host queue. Post fills staging, Publish moves what fits, and Drain empties the host side
 * through a callback; before CreateAll and after DestroyAll they do nothing.
 */
#include "classic/host/classic_message_ring.h"

#include <cstring>
#include <memory>

namespace vrask {

namespace {

struct Rings {
  ClassicMessageRing::Ring staging;
  ClassicMessageRing::Ring host;
};

std::unique_ptr<Rings>& rings() {
  static std::unique_ptr<Rings> holder;
  return holder;
}

}  // namespace

void ClassicMessageRing::CreateAll() {
  // A repeated call keeps the existing rings together with their pending messages.
  if (!rings()) rings() = std::make_unique<Rings>();
}

void ClassicMessageRing::DestroyAll() { rings().reset(); }

bool ClassicMessageRing::Exists() { return rings() != nullptr; }

ClassicMessageRing::Ring* ClassicMessageRing::Staging() { return rings() ? &rings()->staging : nullptr; }

ClassicMessageRing::Ring* ClassicMessageRing::Host() { return rings() ? &rings()->host : nullptr; }

bool ClassicMessageRing::Post(int type, const uint8_t* payload) {
  if (!rings()) return false;
  ClassicMessage message;
  message.type = type;
  // A non-null payload must have all 272 bytes readable, however few the message uses.
  if (payload) std::memcpy(message.payload, payload, kMessagePayloadBytes);
  return rings()->staging.Push(message);
}

void ClassicMessageRing::Publish() {
  if (!rings()) return;
  ClassicMessage message;
  // Only as many as the host ring can take: a message popped from the staging
  // ring must have a place to go.
  while (rings()->host.Pending() < kMessageRingEntries - 1 && rings()->staging.Pop(&message)) {
    rings()->host.Push(message);
  }
}

int ClassicMessageRing::Drain(ClassicMessageCallback callback, void* context) {
  if (!rings()) return 0;
  int count = 0;
  ClassicMessage message;
  while (rings()->host.Pop(&message)) {
    ++count;
    // The callback gets a pointer into this loop's local, which the next Pop overwrites, so it
    // must copy what it keeps.
    if (callback) callback(message.type, message.payload, context);
  }
  return count;
}

}  // namespace vrask
