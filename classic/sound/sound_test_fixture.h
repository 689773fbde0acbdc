#pragma once
// Test support for the sound system: sounds held as the engine holds them (an
// 8-byte memory header, the "SOUN" header, the contents), a headless shell
// whose timer the test steps by hand, the recording audio client and the
// recording MIDI and digital outputs. Header-only; used by the sound tests.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "classic/host/classic_host_services.h"
#include "classic/host/headless_host.h"
#include "classic/sound/sound_outputs.h"
#include "classic/sound/sound_system.h"
#include "runtime/byte_order.h"
#include "tools/classic/sound_source.h"

namespace vrask::sound_test {

class SoundTable {
 public:
  static SoundTable*& Current() {
    static SoundTable* current = nullptr;
    return current;
  }
  // The "SOUN" block around the contents, after an 8-byte memory header.
  void Set(int sound, const std::vector<uint8_t>& contents) {
    std::vector<uint8_t> bytes(8, 0);
    const uint8_t header[8] = {'S', 'O', 'U', 'N', 0, 0, 0, 0};
    bytes.insert(bytes.end(), header, header + 8);
    qon::StoreBE32(bytes.data() + 12, static_cast<uint32_t>(contents.size() + 8));
    bytes.insert(bytes.end(), contents.begin(), contents.end());
    sounds[sound] = bytes;
  }
  static const uint8_t* Lookup(int sound, uint32_t* size) {
    SoundTable* table = Current();
    if (!table) return nullptr;
    auto it = table->sounds.find(sound);
    if (it == table->sounds.end()) return nullptr;
    *size = static_cast<uint32_t>(it->second.size());
    return it->second.data();
  }
  std::map<int, std::vector<uint8_t>> sounds;
};

inline std::vector<uint8_t> BuildMusic(const std::string& source) {
  std::vector<uint8_t> contents;
  std::string error;
  if (!classic_builder::BuildMusicSound(source, &contents, &error)) {
    ADD_FAILURE() << "music source refused: " << error;
  }
  return contents;
}

// The line the recording audio client writes for a call about a player.
inline std::string Cue(const char* name, int player, int sound, const std::string& rest = "") {
  char line[96];
  std::snprintf(line, sizeof(line), "%s %p %d", name, playerIdentity(player), sound);
  return rest.empty() ? std::string(line) : std::string(line) + " " + rest;
}

class SoundFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSoundSystem();
    SetClassicHostServices({&shell, nullptr, &audio});
    setSoundOutputs(&midi, &digital);
    SoundTable::Current() = &table;
  }
  void TearDown() override {
    resetSoundSystem();
    setSoundOutputs(nullptr, nullptr);
    SetClassicHostServices({});
    SoundTable::Current() = nullptr;
  }

  int StartUp() {
    record = SoundInitRecord{};
    record.soundData = &SoundTable::Lookup;
    return soundStartUp(record);
  }
  void Music(int sound, const std::string& source) { table.Set(sound, BuildMusic(source)); }
  void Effect(int sound, const std::vector<uint8_t>& samples, uint8_t rate, uint8_t priority) {
    table.Set(sound, classic_builder::MakeDigitalSound(samples, rate, priority));
  }
  // Steps the timer the sound system started, as the shell's timer thread would.
  void Step(int times = 1) {
    for (int i = 0; i < times; ++i) {
      ASSERT_NE(shell.timerCallback, nullptr);
      shell.timerCallback();
    }
  }
  std::vector<std::string> TakeCalls() {
    std::vector<std::string> calls;
    calls.swap(audio.client.calls);
    return calls;
  }
  std::vector<uint8_t> TakeMidi() {
    std::vector<uint8_t> bytes;
    bytes.swap(midi.bytes);
    return bytes;
  }

  HeadlessClassicShell shell;
  HeadlessClassicAudio audio;
  RecordingMidiOutput midi;
  RecordingDigitalOutput digital;
  SoundTable table;
  SoundInitRecord record;
};

}  // namespace vrask::sound_test
