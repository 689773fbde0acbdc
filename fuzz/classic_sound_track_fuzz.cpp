// Feeds arbitrary bytes to the classic sound system as the contents of a sound
// resource: the first 8 bytes steer the run (steps, a jump, a scanning jump,
// speed, loop), the rest is the sound (the inner chunk and its list). The
// sound is started as sound 1 and played, jumped and stopped. Every input must
// end cleanly: never a crash, a hang or a read outside the sound.

#include <cstdint>
#include <cstring>
#include <vector>

#include "classic/host/classic_host_services.h"
#include "classic/host/headless_host.h"
#include "classic/sound/sound_manager.h"
#include "classic/sound/sound_system.h"
#include "runtime/byte_order.h"

namespace {

std::vector<uint8_t> g_sound;  // memory header, "SOUN" header, contents

const uint8_t* lookup(int sound, uint32_t* size) {
  if (sound != 1 && sound != 2) return nullptr;
  *size = static_cast<uint32_t>(g_sound.size());
  return g_sound.data();
}

HeadlessClassicShell g_shell;
HeadlessClassicAudio g_audio;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || size > 200000) return 0;
  const uint8_t* control = data;
  g_sound.assign(16, 0);
  std::memcpy(g_sound.data() + 8, "SOUN", 4);
  qon::StoreBE32(g_sound.data() + 12, static_cast<uint32_t>(size - 8 + 8));
  g_sound.insert(g_sound.end(), data + 8, data + size);
  SetClassicHostServices({&g_shell, nullptr, &g_audio});
  vrask::resetSoundSystem();
  vrask::SoundInitRecord record;
  record.soundData = &lookup;
  if (vrask::soundStartUp(record) == -1) return 0;
  vrask::SoundCommand(8, 1);
  vrask::SoundCommand(8, 2);
  vrask::SoundCommand(256 + 6, 1, control[5]);                                    // speed
  vrask::SoundCommand(256 + 9, 1, control[6] & 3, 1, control[6] >> 2, 3 + (control[7] & 7), 0);  // loop
  const int steps = 50 + (qon::LoadLE16(control) % 1500);
  for (int step = 0; step < steps; ++step) {
    if (step == steps / 3) vrask::SoundCommand(256 + 7, 1, control[2] & 3, control[3] & 15, control[4] * 4);
    if (step == steps / 2) vrask::SoundCommand(256 + 8, 1, control[2] >> 6, control[3] >> 4, control[4]);
    vrask::soundTimerCallback();
    g_audio.client.calls.clear();
  }
  vrask::SoundCommand(9, 1);
  vrask::SoundCommand(1);
  vrask::resetSoundSystem();
  g_audio.client.calls.clear();
  return 0;
}
