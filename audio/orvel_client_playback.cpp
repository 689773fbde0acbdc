// Commentary, named interface sounds and the pause and resume of the groups
// are the playback operations of the client; they stand on the effect paths,
// groups and fades of the other files and are built with the playback work.
// Until then they answer as a client with nothing playing does.
#include "audio/orvel_client_impl.h"

uint32_t OrvelClientImpl::PlayCommentary(const char*) { return 0; }
bool OrvelClientImpl::IsCommentaryPlaying() { return false; }
uint32_t OrvelClientImpl::GetCommentaryPosition() { return 0; }
void OrvelClientImpl::StopCommentary() {}
void OrvelClientImpl::PauseCommentary() {}
void OrvelClientImpl::ResumeCommentary() {}
bool OrvelClientImpl::IsCommentaryPaused() { return commentaryPaused_ != 0; }
bool OrvelClientImpl::PlaySfxVolume(const char*, float) { return false; }
bool OrvelClientImpl::PlaySfx(const char* name) { return PlaySfxVolume(name, 1.0f); }
void OrvelClientImpl::PauseVoice() {}
void OrvelClientImpl::ResumeVoice() {}
void OrvelClientImpl::PauseSfx() {}
void OrvelClientImpl::ResumeSfx() {}
void OrvelClientImpl::PauseMusic() {}
void OrvelClientImpl::ResumeMusic() {}
bool OrvelClientImpl::IsMusicPaused() { return musicPaused_ != 0; }
