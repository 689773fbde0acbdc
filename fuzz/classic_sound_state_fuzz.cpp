// Feeds arbitrary bytes to the classic sound system's state restore, while a
// tune with markers plays: a block that is refused changes nothing; one that
// is taken saves back to the same queue and fades, and its deferred commands
// (any command numbers and arguments) run as the tune reaches its markers.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "classic/host/classic_host_services.h"
#include "classic/host/headless_host.h"
#include "classic/sound/sound_manager.h"
#include "classic/sound/sound_system.h"
#include "runtime/byte_order.h"

namespace {

// Sound 1: "SOU ", MDhd, and a track with markers 0-3 on every beat's first ticks.
std::vector<uint8_t> tune() {
  std::vector<uint8_t> track;
  for (int beat = 0; beat < 4; ++beat) {
    const uint8_t delta[2] = {static_cast<uint8_t>(beat == 0 ? 0 : 0x83), static_cast<uint8_t>(beat == 0 ? 0 : 0x60)};
    if (beat == 0) {
      track.push_back(0);
    } else {
      track.insert(track.end(), delta, delta + 2);
    }
    const uint8_t marker[] = {0xF0, 0x08, 0x7D, 0x40, 0x00, 0x00, 0x01, 0x02, 0x03, 0xF7};
    track.insert(track.end(), marker, marker + sizeof(marker));
  }
  const uint8_t end[] = {0x00, 0xFF, 0x2F, 0x00};
  track.insert(track.end(), end, end + 4);
  std::vector<uint8_t> list = {'M', 'D', 'h', 'd', 0, 0, 0, 4, 0, 1, 1, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 0};
  qon::StoreBE32(list.data() + 16, static_cast<uint32_t>(track.size()));
  list.insert(list.end(), track.begin(), track.end());
  std::vector<uint8_t> sound(16, 0);
  std::memcpy(sound.data() + 8, "SOUN", 4);
  const uint8_t inner[8] = {'S', 'O', 'U', ' ', 0, 0, 0, 0};
  sound.insert(sound.end(), inner, inner + 8);
  qon::StoreBE32(sound.data() + 20, static_cast<uint32_t>(list.size()));
  sound.insert(sound.end(), list.begin(), list.end());
  qon::StoreBE32(sound.data() + 12, static_cast<uint32_t>(sound.size() - 8));
  return sound;
}

const uint8_t* lookup(int sound, uint32_t* size) {
  static const std::vector<uint8_t> bytes = tune();
  if (sound < 1 || sound > 3) return nullptr;
  *size = static_cast<uint32_t>(bytes.size());
  return bytes.data();
}

HeadlessClassicShell g_shell;
HeadlessClassicAudio g_audio;

constexpr int kQueueAt = 4 + 1248;
constexpr int kItemsAt = kQueueAt + 24;
constexpr int kItemBytes = 64 * 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8000) return 0;
  SetClassicHostServices({&g_shell, nullptr, &g_audio});
  vrask::resetSoundSystem();
  vrask::SoundInitRecord record;
  record.soundData = &lookup;
  const int version = vrask::soundStartUp(record);
  if (version == -1) std::abort();
  vrask::SoundCommand(8, 1);
  std::vector<uint8_t> block(data, data + size);
  // Most inputs would fail the version word: give it to a share of them.
  if (block.size() >= 4 && (block[0] & 1)) qon::StoreLE32(block.data(), static_cast<uint32_t>(version));
  std::vector<uint8_t> before(3548);
  if (vrask::soundSaveState(before.data(), 3548) != 3548) std::abort();
  const int result = vrask::soundRestoreState(block.data(), static_cast<int>(block.size()));
  std::vector<uint8_t> after(3548);
  if (vrask::soundSaveState(after.data(), 3548) != 3548) std::abort();
  if (result != 0) {
    if (before != after) std::abort();  // a refused block changed something
  } else if (std::memcmp(after.data() + kQueueAt, block.data() + kQueueAt, 12) != 0 ||
             std::memcmp(after.data() + kItemsAt, block.data() + kItemsAt, kItemBytes) != 0) {
    std::abort();  // the queue's head, tail, triggers and items came back as saved
  }
  vrask::SoundCommand(8, 1);
  for (int step = 0; step < 700; ++step) {
    vrask::soundTimerCallback();
    g_audio.client.calls.clear();
  }
  vrask::resetSoundSystem();
  g_audio.client.calls.clear();
  return 0;
}
