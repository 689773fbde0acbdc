/*
 * Answers the engine's service calls from plain fields, with no real shell or sound behind them.
 * Queries hand back what a test stored, while the timer calls just keep or drop a callback. Audio
 * commands append text lines to one log in call order, the music cue ones sharing a prefix
 * builder.
 */
#include "classic/host/headless_host.h"

#include <cstdio>

#include "runtime/string.h"

const char* HeadlessClassicLocalization::Lookup(const char* key, uint8_t* found) {
  // The flag pointer may be null; the result is the caller's own pointer, valid only as long as
  // the key.
  if (found) *found = 0;
  return key;
}

const char* HeadlessClassicShell::FormatSaveSlotName(int slot) {
  // The text sits in a member buffer that the next call overwrites; slot 3 gives "SAVE:Slot3".
  std::snprintf(slotName_, sizeof(slotName_), "SAVE:Slot%d", slot);
  return slotName_;
}

void HeadlessClassicShell::CapitalizeFirstLetter(qon::String& text) {
  const char first = text.CStr()[0];
  // An empty string fails this range test and stays untouched, as do capitals and non-ASCII bytes;
  // 'a' (97) becomes 'A' (65).
  if (first >= 'a' && first <= 'z') {
    text.GetWritableBuffer()[0] = static_cast<char>(first - 32);  // the cached hash is recomputed on use
  }
}

void* HeadlessClassicShell::StartMultimediaTimer(int, void (*callback)()) {
  // A second start replaces the first callback, and both get the same non-null handle.
  timerCallback = callback;
  return &timerToken_;
}

void HeadlessClassicShell::StopMultimediaTimer(void* handle) {
  if (handle) timerCallback = nullptr;
}

bool HeadlessClassicPresentation::SpecialSubtitlesTime(float* seconds) {
  *seconds = subtitleSeconds;
  // The seconds are written even when this returns false.
  return hasSubtitlesHandler;
}

namespace {
std::string describe(const char* name, const void* player, int sound) {
  char line[96];
  // The C library decides how %p prints, so format expected lines from the same pointer.
  std::snprintf(line, sizeof(line), "%s %p %d", name, player, sound);
  return line;
}
}  // namespace

void HeadlessClassicAudioClient::StopSpeech() {
  calls.push_back("StopSpeech");
  speechPlaying = false;
}

void HeadlessClassicAudioClient::StartSound(int voiceId, int kind) {
  calls.push_back("StartSound " + std::to_string(voiceId) + " " + std::to_string(kind));
}

void HeadlessClassicAudioClient::StartMusicCue(const void* player, int sound) {
  calls.push_back(describe("StartMusicCue", player, sound));
}

void HeadlessClassicAudioClient::StopMusicCue(const void* player, int sound) {
  calls.push_back(describe("StopMusicCue", player, sound));
}

void HeadlessClassicAudioClient::SetMusicCueVolume(const void* player, int sound, float volume) {
  calls.push_back(describe("SetMusicCueVolume", player, sound) + " " + std::to_string(volume));
}

void HeadlessClassicAudioClient::SetMusicCueLayerOn(const void* player, int sound, int channel, int on) {
  calls.push_back(describe("SetMusicCueLayerOn", player, sound) + " " + std::to_string(channel) + " " +
                  std::to_string(on));
}

void HeadlessClassicAudioClient::SetMusicCueLayerVolume(const void* player, int sound, int channel, float volume) {
  calls.push_back(describe("SetMusicCueLayerVolume", player, sound) + " " + std::to_string(channel) + " " +
                  std::to_string(volume));
}

void HeadlessClassicAudioClient::SetMusicCueSpeed(const void* player, int sound, float speed) {
  calls.push_back(describe("SetMusicCueSpeed", player, sound) + " " + std::to_string(speed));
}

void HeadlessClassicAudioClient::SetMusicCueTranspose(const void* player, int sound, float factor) {
  calls.push_back(describe("SetMusicCueTranspose", player, sound) + " " + std::to_string(factor));
}

void HeadlessClassicAudioClient::SetMusicCueDetune(const void* player, int sound, float factor) {
  calls.push_back(describe("SetMusicCueDetune", player, sound) + " " + std::to_string(factor));
}

void HeadlessClassicAudioClient::JumpMusicCue(const void* player, int sound, int track, float milliseconds) {
  // to_string gives float arguments six decimals: track 2 at 1500 ends the line with "2
  // 1500.000000".
  calls.push_back(describe("JumpMusicCue", player, sound) + " " + std::to_string(track) + " " +
                  std::to_string(milliseconds));
}
