/*
 * Turns what the classic game's sound system does into lines of text and drives its timer from
 * frame time. Audio client calls gather in the client's lines until the frame loop prints and
 * clears them. SoundTimerPump turns a frame's ticks into 3 ms callbacks, and soundStatusChanges
 * compares the sounds' present status with the one the caller keeps, so it must be handed the same
 * vector on every call.
 */
#include "tools/vrask_runner/runner_audio.h"

#include <cstdio>

#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "classic/sound/sound_manager.h"
#include "classic/sound/sound_system.h"

namespace vrask_runner {

namespace {

// The player arrives as a bare pointer and is matched against each index's identity, so the output
// shows a small index rather than an address; an unmatched pointer prints as "player ?".
std::string who(const void* player, int sound) {
  for (int p = 0; p < vrask::kPlayerCount; ++p) {
    if (player == vrask::playerIdentity(p)) return "player " + std::to_string(p) + " sound " + std::to_string(sound);
  }
  return "player ? sound " + std::to_string(sound);
}

// Three decimals, so 0.5 prints as "0.500"; a text longer than 31 characters is cut there and
// still zero-ended.
std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(value));
  return text;
}

}  // namespace

void RunnerAudioClient::StartSound(int voiceId, int kind) {
  lines.push_back("StartSound voice " + std::to_string(voiceId) + " kind " + std::to_string(kind));
}

void RunnerAudioClient::StartMusicCue(const void* player, int sound) { lines.push_back("StartMusicCue " + who(player, sound)); }

void RunnerAudioClient::StopMusicCue(const void* player, int sound) { lines.push_back("StopMusicCue " + who(player, sound)); }

void RunnerAudioClient::SetMusicCueVolume(const void* player, int sound, float volume) {
  lines.push_back("SetMusicCueVolume " + who(player, sound) + " volume " + number(volume));
}

void RunnerAudioClient::SetMusicCueLayerOn(const void* player, int sound, int channel, int on) {
  lines.push_back("SetMusicCueLayerOn " + who(player, sound) + " layer " + std::to_string(channel) + " on " +
                  std::to_string(on));
}

void RunnerAudioClient::SetMusicCueLayerVolume(const void* player, int sound, int channel, float volume) {
  lines.push_back("SetMusicCueLayerVolume " + who(player, sound) + " layer " + std::to_string(channel) + " volume " +
                  number(volume));
}

void RunnerAudioClient::SetMusicCueSpeed(const void* player, int sound, float speed) {
  lines.push_back("SetMusicCueSpeed " + who(player, sound) + " speed " + number(speed));
}

void RunnerAudioClient::SetMusicCueTranspose(const void* player, int sound, float factor) {
  lines.push_back("SetMusicCueTranspose " + who(player, sound) + " factor " + number(factor));
}

void RunnerAudioClient::SetMusicCueDetune(const void* player, int sound, float factor) {
  lines.push_back("SetMusicCueDetune " + who(player, sound) + " factor " + number(factor));
}

void RunnerAudioClient::JumpMusicCue(const void* player, int sound, int track, float milliseconds) {
  lines.push_back("JumpMusicCue " + who(player, sound) + " track " + std::to_string(track) + " at " +
                  number(milliseconds) + " ms");
}

void SoundTimerPump::Frame(int ticks) {
  // At 4 ticks a frame adds 16,666 us: five periods run and 1,666 us carry over, so the next frame
  // reaches 18,332 and runs six.
  microseconds_ += ticks * 1000000LL / 240;
  while (microseconds_ >= 3000) {
    microseconds_ -= 3000;
    // The period is already taken off, so time that passes with no callback set is not made up
    // later.
    if (shell_->timerCallback) shell_->timerCallback();
  }
}

std::vector<std::string> soundStatusChanges(std::vector<int>* lastStatus) {
  std::vector<std::string> lines;
  const int count = vrask::vraskState().resources.types[vrask::kResSound].count;
  // Sounds seen for the first time start at 0, not playing; the others keep their last status.
  lastStatus->resize(static_cast<size_t>(count > 0 ? count : 0), 0);
  for (int sound = 1; sound < count; ++sound) {
    // Only a loaded sound is asked for its status; one unloaded while it played counts as 0 and so
    // gets its "ends" line.
    const int status = vrask::isGlobLoaded(vrask::kResSound, sound) ? vrask::SoundCommand(13, sound) : 0;
    const int playing = status > 0 ? status : 0;
    int& last = (*lastStatus)[static_cast<size_t>(sound)];
    if (playing == last) continue;
    const int driver = vrask::SoundCommand(12, sound);
    const char* kind = driver == 1 ? "music" : driver == 2 ? "digital" : "?";
    if (playing == 1) {
      lines.push_back("sound " + std::to_string(sound) + " plays (" + kind + ")");
    } else if (playing == 2) {
      lines.push_back("sound " + std::to_string(sound) + " waits for its marker (" + kind + ")");
    } else {
      lines.push_back("sound " + std::to_string(sound) + " ends");
    }
    last = playing;
  }
  return lines;
}

}  // namespace vrask_runner
