/*
 * Holds sounds until the frame starts them and keeps their use counts in step with the queue.
 * Queueing raises a count, and starting, stopping or emptying lowers it again. Queued as 3 then 7,
 * sound 7 starts first and 3 is left as the playing one.
 */
#include "zindle/sound_queue.h"

#include "classic/host/classic_message_ring.h"
#include "classic/host/message_hooks.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

void raiseUse(int n) {
  if (n <= 0 || n >= fmt::kSounds) return;
  uint8_t& use = zs().tables.soundUse[n];
  // The count is the low seven bits; bit 0x80 is carried over unchanged.
  use = static_cast<uint8_t>((use & 0x80) | ((use + 1) & 0x7F));
}

void lowerUse(int n) {
  if (n <= 0 || n >= fmt::kSounds) return;
  uint8_t& use = zs().tables.soundUse[n];
  if (use & 0x7F) --use;
}

void announce(int n) {
  vrask::postZindleEvent(n, zs().scripts.vars[4]);
  vrask::ClassicMessageRing::Publish();
}

}  // namespace

void ZindleQueueSound(int n) {
  SoundQueueState& q = zs().sound;
  if (q.length >= kSoundQueue) return;
  q.queue[q.length++] = static_cast<uint8_t>(n);
  raiseUse(n);
}

void ZindleStartQueuedSounds() {
  SoundQueueState& q = zs().sound;
  while (q.length > 0) {
    const uint8_t n = q.queue[--q.length];
    if (n != 255) ZindleStartQueuedSound(n);
  }
}

void ZindleStartQueuedSound(int n) {
  lowerUse(n);
  ZindleStartSound(n);
  announce(n);
}

void ZindleStartSound(int n) {
  SoundQueueState& q = zs().sound;
  q.playing = static_cast<uint8_t>(n);
}

void ZindleStopSound(int n) {
  SoundQueueState& q = zs().sound;
  if (q.playing == n) q.playing = 0;
  for (int i = 0; i < q.length; ++i) {
    if (q.queue[i] != n) continue;
    // The entry is blanked, not removed: the others keep their order, and the place stays taken
    // until the queue is drained.
    q.queue[i] = 255;
    lowerUse(n);
  }
}

void ZindleStopAllSounds() {
  ZindleState& s = zs();
  ZindleStartSound(0);
  announce(0);
  s.sound.length = 0;
  // Clears the counts at once, so the dropped queue entries need no lowering of their own.
  for (uint8_t& use : s.tables.soundUse) use &= 0x80;
}

void ZindleEmptySoundQueue() {
  SoundQueueState& q = zs().sound;
  while (q.length > 0) {
    const uint8_t n = q.queue[--q.length];
    if (n != 255) lowerUse(n);
  }
}

void ZindleTimerTick() { ++zs().host.ticks; }

void ZindleSetTickCallback(void (*callback)(), int rate) {
  zs().host.tickCallback = callback;
  zs().host.tickRate = rate;
}

}  // namespace zindle
