// Feeds arbitrary bytes to the Zindle sound sequencer as sound 1 (its first
// four bytes become the block header), starts it and steps it for two
// thousand ticks, pulling the tone output. Every input must end in played or
// ended channels: never a crash, a hang or a read outside the block.

#include <cstdint>

#include "fuzz/zindle_fuzz_support.h"
#include "zindle/sound_queue.h"
#include "zindle/sound_sequencer.h"
#include "zindle/tone_generator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  zindle_fuzz::FreshInterpreter();
  zindle::ZindleResetTone(48000);
  zindle::ZindleState& s = zindle::zs();
  if (!zindle_fuzz::PlaceBlock(&s.tables.sounds[1], zindle::kSoundBlock, 1, data, size)) return 0;
  zindle::ZindleRunGuarded([] {
    zindle::ZindleStartSound(1);
    int8_t samples[512];
    for (int tick = 0; tick < 2000; ++tick) {
      zindle::ZindleTimerTick();
      if (tick % 100 == 0) zindle::ZindleFillAudio(samples, sizeof(samples));
    }
  });
  return 0;
}
