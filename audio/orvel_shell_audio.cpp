/*
 * Relays each shell audio call to the one client, which it looks up again on every call. Store and
 * GetStored calls touch only a field of the client, while the matching Set calls run a client
 * method that can act on the sound already playing. Music streams go out as opaque handles from
 * PlayMusicStream and come back through the volume, pause and fade calls, where they are cast back
 * to pool entries.
 */
#include "audio/orvel_shell_audio.h"

#include "audio/orvel_client.h"

namespace {

// The shell's stream handle is the client's pool entry under another name;
// neither side looks inside it.
OrvelClient::MusicStream* entry(ShellMusicStream* stream) { return reinterpret_cast<OrvelClient::MusicStream*>(stream); }

// Looked up on each call instead of being kept, so no pointer outlives DestroyAudioClient().
OrvelClient& client() { return *GetAudioClient(); }

}  // namespace

bool OrvelShellAudio::Start() { return client().Start(); }
void OrvelShellAudio::Update() { client().Update(); }

// Percent runs on a scale of 100: storing 40 puts 40.0 in the field, and SetMusicVolume(40) brings
// the "Music" group to 0.4. Storing alone makes no call that would change a group.
float OrvelShellAudio::GetStoredMusicVolume() { return client().musicVolume; }
void OrvelShellAudio::StoreMusicVolume(float percent) { client().musicVolume = percent; }
float OrvelShellAudio::GetStoredSfxVolume() { return client().effectsVolume; }
void OrvelShellAudio::StoreSfxVolume(float percent) { client().effectsVolume = percent; }
void OrvelShellAudio::StoreVoiceVolume(float percent) { client().voiceVolume = percent; }
void OrvelShellAudio::SetMusicVolume(float percent) { client().SetMusicVolume(percent); }
void OrvelShellAudio::SetSfxVolume(float percent) { client().SetSfxVolume(percent); }
void OrvelShellAudio::SetVoiceVolume(float percent) { client().SetVoiceVolume(percent); }
// The client keeps the choice as a number, written here as 1 or 0. IsGermanVoice() tests for
// exactly 1, so a different value reads as not German.
void OrvelShellAudio::SetGermanVoice(bool german) { client().germanVoice = german ? 1 : 0; }
bool OrvelShellAudio::IsGermanVoice() { return client().germanVoice == 1; }

void OrvelShellAudio::StoreMusicQuality(int32_t quality) { client().musicQuality = quality; }
void OrvelShellAudio::SetMusicQuality(int32_t quality) { client().SetMusicQuality(quality); }
void OrvelShellAudio::StoreSfxQuality(int32_t quality) { client().effectsQuality = quality; }

void OrvelShellAudio::PauseVoice() { client().PauseVoice(); }
// Covers less than every effect: "SFX/InGame" pauses while "SFX/InMenu" keeps running.
void OrvelShellAudio::PauseSfx() { client().PauseSfx(); }
void OrvelShellAudio::PauseMusic() { client().PauseMusic(); }
void OrvelShellAudio::ResumeVoice() { client().ResumeVoice(); }
void OrvelShellAudio::ResumeSfx() { client().ResumeSfx(); }
void OrvelShellAudio::ResumeMusic() { client().ResumeMusic(); }
bool OrvelShellAudio::IsSpeechPlaying() { return client().IsSpeechPlaying(); }
void OrvelShellAudio::StopSpeechIfPlaying() { client().StopSpeechIfPlaying(); }

void OrvelShellAudio::PlaySfx(const char* name) { client().PlaySfx(name); }
void OrvelShellAudio::PlaySfxVolume(const char* name, float volume) { client().PlaySfxVolume(name, volume); }

ShellMusicStream* OrvelShellAudio::PlayMusicStream(const char* name, bool startPaused, bool loop) {
  // A null result stays null through the cast, so the shell can test for a name that is not in the
  // bank.
  return reinterpret_cast<ShellMusicStream*>(client().PlayMusicStream(name, startPaused, loop));
}
void OrvelShellAudio::SetMusicStreamVolume(ShellMusicStream* stream, float volume) {
  // The cast converts the pointer type and checks nothing, so the handle has to be one that
  // PlayMusicStream returned.
  client().SetMusicStreamVolume(entry(stream), volume);
}
void OrvelShellAudio::SetMusicStreamPaused(ShellMusicStream* stream, bool paused) {
  client().SetMusicStreamPaused(entry(stream), paused);
}
void OrvelShellAudio::FadeMusicStream(ShellMusicStream* stream, float target, float seconds, bool stopAtEnd) {
  client().FadeMusicStream(entry(stream), target, seconds, stopAtEnd);
}
void OrvelShellAudio::FadeOutMusicStream(ShellMusicStream* stream) { client().FadeOutMusicStream(entry(stream)); }

uint32_t OrvelShellAudio::PlayCommentary(const char* name) { return client().PlayCommentary(name); }
bool OrvelShellAudio::IsCommentaryPlaying() { return client().IsCommentaryPlaying(); }
uint32_t OrvelShellAudio::GetCommentaryPosition() { return client().GetCommentaryPosition(); }
void OrvelShellAudio::StopCommentary() { client().StopCommentary(); }
void OrvelShellAudio::PauseCommentary() { client().PauseCommentary(); }
void OrvelShellAudio::ResumeCommentary() { client().ResumeCommentary(); }
bool OrvelShellAudio::IsCommentaryPaused() { return client().IsCommentaryPaused(); }
// Speech has its own field, separate from voiceVolume, so storing one leaves the other as it was.
float OrvelShellAudio::GetStoredSpeechVolume() { return client().speechVolume; }
void OrvelShellAudio::StoreSpeechVolume(float percent) { client().speechVolume = percent; }
void OrvelShellAudio::SetSpeechVolume(float percent) { client().SetSpeechVolume(percent); }
void OrvelShellAudio::StopSfxGroup() { client().StopSfxGroup(); }
