// zem_audio: plays what the audio client would play, or renders it to a WAV file.
//   zem_audio <data folder> sound <classic sound number> [options]
//   zem_audio <data folder> effect <effect name> [options]
//   zem_audio <data folder> cue <cue> <part> [position ms] [options]
//   zem_audio <data folder> menu [options]          the menu music
// options: --seconds S (default 5), --render <file.wav>, --room N, --quality 0|1
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/orvel_client_impl.h"
#include "runtime/io/file_system.h"
#include "runtime/memory_manager.h"
#include "tools/audio/signals.h"

namespace {

// Kept at file level because the client asks for the room through a plain function, which can
// carry no state; 255 stands when --room is not given.
int g_room = 255;
int room() { return g_room; }

int usage() {
  std::fprintf(stderr,
               "usage: zem_audio <data folder> sound <number> | effect <name> | cue <cue> <part> [ms] | menu\n"
               "                 [--seconds S] [--render out.wav] [--room N] [--quality 0|1]\n");
  return 2;
}

}  // namespace

// Reads the options, enters the data folder, starts the client, triggers what the words ask for,
// and then either plays in real time or mixes into a file. Returns 0 when the run completes, even
// after a message about an unknown sound or effect, 1 for a missing folder or an unwritable file,
// and 2 for wrong usage.
int main(int argc, char** argv) {
  if (argc < 3) return usage();
  std::vector<std::string> words;
  double seconds = 5.0;
  std::string render;
  int quality = 1;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that comes last without its value fails the i + 1 test and ends up among the
    // words.
    if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
    else if (a == "--render" && i + 1 < argc) render = argv[++i];
    else if (a == "--room" && i + 1 < argc) g_room = std::atoi(argv[++i]);
    else if (a == "--quality" && i + 1 < argc) quality = std::atoi(argv[++i]);
    else words.push_back(a);
  }
  if (words.empty()) return usage();
  // A relative output path has to be made absolute before chdir, or the file would land in the
  // data folder.
  if (!render.empty() && render[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd))) render = std::string(cwd) + "/" + render;
  }
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "zem_audio: no data folder %s\n", argv[1]);
    return 1;
  }
  qon::FileSystem::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
  SetAudioRoomSource(room);

  const bool rendering = !render.empty();
  OrvelClientImpl client(rendering ? mixer::OutputMode::kManual : mixer::OutputMode::kDevice);
  client.musicQuality = quality;
  client.effectsQuality = quality;
  client.Start();
  client.SetMusicQuality(quality);

  const std::string& what = words[0];
  constexpr int64_t kPlayer = 1;
  if (what == "sound" && words.size() >= 2) {
    const uint32_t number = static_cast<uint32_t>(std::atoi(words[1].c_str()));
    // Find reports a missing number with an index at or past Count. This only prints a message;
    // the start is still attempted.
    if (client.Mapping().Find(number) >= client.Mapping().Count()) {
      std::fprintf(stderr, "zem_audio: the audio mapping has no sound %s\n", words[1].c_str());
    }
    client.StartSound(std::atoi(words[1].c_str()), 0);
  } else if (what == "effect" && words.size() >= 2) {
    const uint32_t index = client.EffectIndex(words[1].c_str());
    OrvelClientImpl::EffectPlay play;
    // The index is tested first, so the "not found" value never reaches the play call, and play is
    // used only when that call succeeds.
    if (index == UINT32_MAX || !client.PlayEffectSubSound(static_cast<int>(index), 1, &play)) {
      std::fprintf(stderr, "zem_audio: no effect %s\n", words[1].c_str());
    } else {
      play.channel.SetPaused(false);
    }
  } else if (what == "cue" && words.size() >= 3) {
    const int cue = std::atoi(words[1].c_str());
    client.StartMusicCue(kPlayer, cue);
    // The cue is started before the jump to its part; without a fourth word the position is 0.
    client.JumpMusicCue(kPlayer, cue, std::atoi(words[2].c_str()), words.size() >= 4 ? std::strtof(words[3].c_str(), nullptr) : 0.0f);
  } else if (what == "menu") {
    OrvelClient::MusicStream* medley = client.PlayMusicStream("HQ_MEDLEY_LOOP", true, true);
    OrvelClient::MusicStream* tv = client.PlayMusicStream("HQ_MEDLEY_LOOP_TV", true, true);
    OrvelClient::MusicStream* ambience = client.PlayMusicStream("HQ_MENU_TV_AMBIENCE", true, true);
    if (!medley) std::fprintf(stderr, "zem_audio: the music bank has no menu music\n");
    // Sets the volumes while the streams have not yet been unpaused here: the medley is heard, and
    // the other two run along at volume 0.
    client.SetMusicStreamVolume(medley, 1.0f);
    client.SetMusicStreamVolume(tv, 0.0f);
    client.SetMusicStreamVolume(ambience, 0.0f);
    for (OrvelClient::MusicStream* s : {medley, tv, ambience}) client.SetMusicStreamPaused(s, false);
  } else {
    return usage();
  }

  if (!rendering) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      client.Update();
      // Gives the client about 60 updates a second.
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return 0;
  }
  const uint32_t total = static_cast<uint32_t>(seconds * mixer::kOutputRate);
  std::vector<float> block(1024 * 2);
  audiotools::WavData wav;
  wav.channels = 2;
  wav.rate = mixer::kOutputRate;
  // Mixes in blocks of 1024 frames with a shorter last one: 2500 frames go as 1024, 1024 and 452.
  // Update follows each block, so the client is stepped by rendered audio and not by the clock.
  for (uint32_t done = 0; done < total; done += 1024) {
    const uint32_t n = std::min<uint32_t>(1024, total - done);
    client.Mixer().Mix(block.data(), n);
    client.Update();
    for (uint32_t i = 0; i < n * 2; ++i) {
      // Mixed sounds can add up beyond 1, and without the clamp the cast to 16 bits would
      // overflow.
      const float v = std::max(-1.0f, std::min(1.0f, block[i]));
      wav.samples.push_back(static_cast<int16_t>(v * 32767.0f));
    }
  }
  const std::vector<uint8_t> bytes = audiotools::WriteWav(wav);
  std::ofstream out(render, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream keeps its error state, so this one test covers a failed open as well as a failed
  // write.
  if (!out) {
    std::fprintf(stderr, "zem_audio: cannot write %s\n", render.c_str());
    return 1;
  }
  return 0;
}
