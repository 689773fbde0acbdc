/*
 * Passes the classic engine's sound and music requests on to an OrvelClient. Each client method
 * first finds its client through ZEM_CLIENT_OR, which returns early when there is none, then calls
 * the client's method of the same name. The cue methods turn the player pointer into a number on
 * the way. Nothing is remembered here about players or cues; that state is the client's.
 */
#include "audio/classic_audio_services.h"

#include <cstdint>

#include "audio/orvel_client.h"

namespace {
// Only the pointer's identity matters: it is never dereferenced here, and the same player must
// pass the same pointer to start, change and stop its cue.
int64_t key(const void* player) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(player)); }
}  // namespace

// Each call reaches the given client, else the single one (created when none exists yet).
#define ZEM_CLIENT_OR(fail)                                      \
  OrvelClient* client = client_ ? client_ : GetAudioClient(); \
  if (!client) return fail

// With no client at all, speech counts as not playing.
bool ClassicAudioClientOverOrvel::IsSpeechPlaying() {
  ZEM_CLIENT_OR(false);
  return client->IsSpeechPlaying();
}
void ClassicAudioClientOverOrvel::StopSfxGroup() {
  ZEM_CLIENT_OR();
  client->StopSfxGroup();
}
void ClassicAudioClientOverOrvel::StopAllMusicCues() {
  ZEM_CLIENT_OR();
  client->StopAllMusicCues();
}
void ClassicAudioClientOverOrvel::StopMusicGroup() {
  ZEM_CLIENT_OR();
  client->StopMusicGroup();
}
void ClassicAudioClientOverOrvel::StopSpeech() {
  ZEM_CLIENT_OR();
  client->StopSpeech();
}
void ClassicAudioClientOverOrvel::StartSound(int voiceId, int kind) {
  ZEM_CLIENT_OR();
  client->StartSound(voiceId, kind);
}
// The client's result is dropped, so the engine does not learn when all player entries are taken
// and the cue did not start.
void ClassicAudioClientOverOrvel::StartMusicCue(const void* player, int sound) {
  ZEM_CLIENT_OR();
  client->StartMusicCue(key(player), sound);
}
void ClassicAudioClientOverOrvel::StopMusicCue(const void* player, int sound) {
  ZEM_CLIENT_OR();
  client->StopMusicCue(key(player), sound);
}
void ClassicAudioClientOverOrvel::SetMusicCueVolume(const void* player, int sound, float volume) {
  ZEM_CLIENT_OR();
  client->SetMusicCueVolume(key(player), sound, volume);
}
void ClassicAudioClientOverOrvel::SetMusicCueLayerOn(const void* player, int sound, int channel, int on) {
  ZEM_CLIENT_OR();
  client->SetMusicCueLayerOn(key(player), sound, channel, on);
}
void ClassicAudioClientOverOrvel::SetMusicCueLayerVolume(const void* player, int sound, int channel, float volume) {
  ZEM_CLIENT_OR();
  client->SetMusicCueLayerVolume(key(player), sound, channel, volume);
}
void ClassicAudioClientOverOrvel::SetMusicCueSpeed(const void* player, int sound, float speed) {
  ZEM_CLIENT_OR();
  client->SetMusicCueSpeed(key(player), sound, speed);
}
void ClassicAudioClientOverOrvel::SetMusicCueTranspose(const void* player, int sound, float factor) {
  ZEM_CLIENT_OR();
  client->SetMusicCueTranspose(key(player), sound, factor);
}
void ClassicAudioClientOverOrvel::SetMusicCueDetune(const void* player, int sound, float factor) {
  ZEM_CLIENT_OR();
  client->SetMusicCueDetune(key(player), sound, factor);
}
void ClassicAudioClientOverOrvel::JumpMusicCue(const void* player, int sound, int track, float milliseconds) {
  ZEM_CLIENT_OR();
  client->JumpMusicCue(key(player), sound, track, milliseconds);
}

#undef ZEM_CLIENT_OR

// The same recursive lock that the client's operations take, so the engine can hold it around
// several calls without blocking itself.
qon::CriticalSection& ClassicAudioServicesOverClient::AudioLock() { return OrvelAudioLock(); }
