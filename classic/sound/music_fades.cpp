// The music driver's volume fades: up to 8 at once, stepped 60 times a second
// from the 3 ms timer (3,000 microseconds a period, 16,667 a step).

#include "classic/sound/music_driver.h"
#include "classic/sound/music_internal.h"
#include "classic/sound/sound_system.h"

namespace vrask {

namespace {
constexpr int kPeriodMicroseconds = 3000;
constexpr int kFadeStepMicroseconds = 16667;

MusicDriverState& md() { return soundSystem().music; }
}  // namespace

void removePlayerFades(int player) {
  for (VolumeFade& fade : md().fades) {
    if (fade.active && fade.player == player) fade.active = 0;
  }
}

void resetMusicFades() {
  SoundLockGuard guard;  // the savegame loader calls it from the engine
  MusicDriverState& m = md();
  for (VolumeFade& fade : m.fades) fade = VolumeFade{};
  m.fadesRunning = false;
}

int startFade(int player, int target, int duration) {
  if (duration < 0) return -1;
  MusicDriverState& m = md();
  // The target is read as a volume byte (-1 is 255); anything above 127 is the full volume.
  if (target < 0) target &= 0xFF;
  if (target > 127) target = 127;
  removePlayerFades(player);
  if (duration == 0) return setPlayerVolume(player, target);
  m.fadesRunning = true;
  VolumeFade* slot = nullptr;
  for (VolumeFade& fade : m.fades) {
    if (!fade.active) {
      slot = &fade;
      break;
    }
  }
  if (!slot) return -1;
  const int current = m.players[player].volume;
  const int delta = target - current;
  slot->active = 1;
  slot->player = static_cast<int8_t>(player);
  slot->currentVolume = static_cast<uint8_t>(current);
  slot->duration = slot->remaining = duration;
  slot->step = static_cast<int8_t>(delta / duration);
  slot->sign = static_cast<int8_t>(delta < 0 ? -1 : 1);
  slot->remainder = static_cast<uint8_t>((delta < 0 ? -delta : delta) % duration);
  slot->accumulator = 0;
  return 0;
}

void fadeStep() {
  MusicDriverState& m = md();
  if (!m.fadesRunning) return;
  m.fadeClock += kPeriodMicroseconds;
  while (m.fadeClock >= kFadeStepMicroseconds) {
    m.fadeClock -= kFadeStepMicroseconds;
    m.fadesRunning = false;
    for (VolumeFade& fade : m.fades) {
      if (!fade.active) continue;
      m.fadesRunning = true;
      fade.accumulator += fade.remainder;
      uint8_t next = static_cast<uint8_t>(fade.currentVolume + fade.step);
      if (fade.accumulator >= fade.duration) {
        fade.accumulator -= fade.duration;
        next = static_cast<uint8_t>(next + fade.sign);
      }
      if (next != fade.currentVolume) {
        if (next == 0) {
          stopPlayer(fade.player);  // also ends its fade
          fade.active = 0;
          continue;
        }
        fade.currentVolume = next;
        setPlayerVolume(fade.player, next);
      }
      if (--fade.remaining <= 0) fade.active = 0;
    }
  }
}

}  // namespace vrask
