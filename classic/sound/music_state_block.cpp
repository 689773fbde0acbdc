// The music driver's saved block (3,544 bytes, little-endian): the playing
// players, the deferred command queue and the fades. A restore takes the queue
// and the fades back (players are not restarted; the fades stay idle); every
// field is checked before anything changes. Bytes nobody writes are zeros.

#include <cstring>

#include "classic/sound/music_driver.h"
#include "classic/sound/music_internal.h"
#include "classic/sound/sound_system.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace {

// Record offsets are written as plain numbers in savePlayer, so this size and those offsets must
// change together. The 1,248 bytes of the player area make room for eight records.
constexpr int kPlayerRecordBytes = 156;
constexpr int kPlayersBytes = kPlayerCount * kPlayerRecordBytes;       // 1,248
constexpr int kQueueBytes = 24 + kQueueItems * kQueueItemWords * 4;    // 2,072
constexpr int kFadeRecordBytes = 28;
constexpr int kFadesBytes = kFadeSlots * kFadeRecordBytes;             // 224
// 1,248 + 2,072 + 224 = 3,544. A changed player, queue or fade count stops the build here instead
// of silently shifting the later areas of a saved block.
static_assert(kPlayersBytes + kQueueBytes + kFadesBytes == kMusicStateBytes);

// Fills one record that the caller has already zeroed, so the gaps (bytes 1-3, 17-19 and 33-35)
// stay zero. Player and sequencer share the index p. Byte 0 is 1 for a playing player, which tells
// its record from an untouched one.
void savePlayer(uint8_t* out, int p) {
  const SequencePlayer& pl = soundSystem().music.players[p];
  const TrackSequencer& q = soundSystem().sequencer.sequencers[p];
  out[0] = 1;
  qon::StoreLE32(out + 4, static_cast<uint32_t>(pl.sound));
  qon::StoreLE32(out + 8, static_cast<uint32_t>(pl.group));
  out[12] = pl.priority;
  out[13] = pl.volume;
  out[14] = static_cast<uint8_t>(pl.pan);
  out[15] = static_cast<uint8_t>(pl.transpose);
  out[16] = static_cast<uint8_t>(pl.detune);
  qon::StoreLE32(out + 20, static_cast<uint32_t>(q.track));
  qon::StoreLE32(out + 24, static_cast<uint32_t>(q.beat));
  qon::StoreLE32(out + 28, static_cast<uint32_t>(q.tick));
  out[32] = q.speed;
  const int32_t loop[5] = {q.loopCount, q.loopStartBeat, q.loopStartTick, q.loopEndBeat, q.loopEndTick};
  for (int i = 0; i < 5; ++i) qon::StoreLE32(out + 36 + 4 * i, static_cast<uint32_t>(loop[i]));
  // Two byte tables, indexed by MIDI channel. 129 stands for a channel on which the player has no
  // part; a 0 there would look like a real part that is off or at volume 0.
  for (int channel = 0; channel < kMidiChannelCount; ++channel) {
    const int index = findPlayerPart(p, channel);
    const PlayerPart* part = index >= 0 ? &soundSystem().port.parts[index] : nullptr;
    out[56 + channel] = part ? part->on : 129;
    out[72 + channel] = part ? part->partVolume : 129;
  }
  // The hooks run from byte 88 to the end of the record, so kPlayerHookBytes may be at most 68
  // before the copy reaches the next player.
  std::memcpy(out + 88, pl.hooks, kPlayerHookBytes);
}

// Reads a field back as signed, so a stored 0xFFFFFFFF becomes -1 and the range checks can catch
// it.
int32_t word(const uint8_t* p) { return static_cast<int32_t>(qon::LoadLE32(p)); }

}  // namespace

// Returns the bytes written, by which soundSaveState moves its offset, or -1 with the destination
// untouched when it is too small.
int saveMusicState(uint8_t* destination, int size) {
  if (size < kMusicStateBytes) return -1;
  std::memset(destination, 0, kMusicStateBytes);
  const MusicDriverState& m = soundSystem().music;
  for (int p = 0; p < kPlayerCount; ++p) {
    if (m.players[p].state == 1) savePlayer(destination + p * kPlayerRecordBytes, p);
  }
  uint8_t* queue = destination + kPlayersBytes;
  const DeferredCommandQueue& q = m.queue;
  qon::StoreLE32(queue, static_cast<uint32_t>(q.head));
  qon::StoreLE32(queue + 4, static_cast<uint32_t>(q.tail));
  qon::StoreLE32(queue + 8, static_cast<uint32_t>(q.pendingTriggers));
  queue[12] = q.openTrigger;
  qon::StoreLE32(queue + 16, static_cast<uint32_t>(q.openSound));
  queue[20] = q.openMarker;
  // Every slot is written, waiting or not, so head and tail keep their meaning without
  // renumbering.
  for (int i = 0; i < kQueueItems; ++i) {
    for (int w = 0; w < kQueueItemWords; ++w) {
      qon::StoreLE32(queue + 24 + (i * kQueueItemWords + w) * 4, static_cast<uint32_t>(q.items[i].words[w]));
    }
  }
  uint8_t* fades = queue + kQueueBytes;
  for (int i = 0; i < kFadeSlots; ++i) {
    const VolumeFade& f = m.fades[i];
    uint8_t* out = fades + i * kFadeRecordBytes;
    out[0] = f.active;
    qon::StoreLE32(out + 4, static_cast<uint32_t>(static_cast<int32_t>(f.player)));  // the player's index, -1 none
    out[8] = f.currentVolume;
    qon::StoreLE32(out + 12, static_cast<uint32_t>(f.duration));
    qon::StoreLE32(out + 16, static_cast<uint32_t>(f.remaining));
    out[20] = static_cast<uint8_t>(f.step);
    out[21] = static_cast<uint8_t>(f.sign);
    out[22] = f.remainder;
    qon::StoreLE32(out + 24, static_cast<uint32_t>(f.accumulator));
  }
  return kMusicStateBytes;
}

// Changes nothing and returns the same length as restoreMusicState, so both passes of
// soundRestoreState stay in step. The player records are not examined because the restore skips
// them.
int checkMusicState(const uint8_t* source, int size) {
  if (size < kMusicStateBytes) return -1;
  const uint8_t* queue = source + kPlayersBytes;
  const int head = word(queue);
  const int tail = word(queue + 4);
  const int pending = word(queue + 8);
  if (head < 0 || head >= kQueueItems || tail < 0 || tail >= kQueueItems) return -1;
  if (pending < 0 || pending >= kQueueItems || queue[12] > 1) return -1;
  // The first word of every slot is checked, even outside the waiting range, because the restore
  // copies them all. A zeroed slot passes as kind 0.
  for (int i = 0; i < kQueueItems; ++i) {
    const int kind = word(queue + 24 + i * kQueueItemWords * 4);
    if (kind != 0 && kind != 1) return -1;
  }
  const uint8_t* fades = queue + kQueueBytes;
  for (int i = 0; i < kFadeSlots; ++i) {
    const uint8_t* f = fades + i * kFadeRecordBytes;
    const int player = word(f + 4);
    if (f[0] > 1 || player < -1 || player >= kPlayerCount) return -1;
    // An idle fade may hold zeros or player -1, so the timing rules apply to active ones alone.
    // With duration 10, remaining may be 0 to 10, while remainder and accumulator must stay within
    // 0 to 9.
    if (f[0] == 1) {
      const int duration = word(f + 12);
      const int remaining = word(f + 16);
      const int8_t sign = static_cast<int8_t>(f[21]);
      if (player < 0 || f[8] > 127 || duration < 1 || remaining < 0 || remaining > duration ||
          (sign != 1 && sign != -1) || f[22] >= duration || word(f + 24) < 0 || word(f + 24) >= duration) {
        return -1;
      }
    }
  }
  return kMusicStateBytes;
}

// Does no range checks of its own: checkMusicState must have accepted the same bytes first.
int restoreMusicState(const uint8_t* source, int) {
  MusicDriverState& m = soundSystem().music;
  const uint8_t* queue = source + kPlayersBytes;  // the player records are skipped
  DeferredCommandQueue& q = m.queue;
  q.head = word(queue);
  q.tail = word(queue + 4);
  q.pendingTriggers = word(queue + 8);
  q.openTrigger = queue[12];
  q.openSound = word(queue + 16);
  q.openMarker = queue[20];
  for (int i = 0; i < kQueueItems; ++i) {
    for (int w = 0; w < kQueueItemWords; ++w) q.items[i].words[w] = word(queue + 24 + (i * kQueueItemWords + w) * 4);
  }
  const uint8_t* fades = queue + kQueueBytes;
  for (int i = 0; i < kFadeSlots; ++i) {
    const uint8_t* f = fades + i * kFadeRecordBytes;
    VolumeFade& fade = m.fades[i];
    fade.active = f[0];
    // The narrowing loses nothing, since the check has limited the value to -1 up to kPlayerCount
    // - 1.
    fade.player = static_cast<int8_t>(word(f + 4));
    fade.currentVolume = f[8];
    fade.duration = word(f + 12);
    fade.remaining = word(f + 16);
    fade.step = static_cast<int8_t>(f[20]);
    fade.sign = static_cast<int8_t>(f[21]);
    fade.remainder = f[22];
    fade.accumulator = word(f + 24);
  }
  m.fadesRunning = false;
  return kMusicStateBytes;
}

}  // namespace vrask
