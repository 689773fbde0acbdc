// Developer commentary, named interface sounds, and the pause and resume of
// the groups. The interface sounds stand on the effect paths of
// orvel_client_impl.cpp (limits, room stand-ins, sound groups).
#include "audio/orvel_client_impl.h"

// ---- commentary

uint32_t OrvelClientImpl::PlayCommentary(const char* name) {
  qon::ScopedLock lock(OrvelAudioLock());
  const uint32_t index = Lookup(commentaryMap_, name);
  if (index == UINT32_MAX) return 0;  // an unknown name leaves a playing commentary alone
  mixer::ChannelGroup* group = groupTable_[kGroupCommentary];
  if (group) group->Stop();  // any earlier commentary ends
  mixer::Sound* sound = commentaryBank_ ? commentaryBank_->GetSubSound(static_cast<int>(index)) : nullptr;
  const uint32_t length = sound ? sound->GetLengthMs() : 0;
  mixer::Channel channel;
  if (sound) system_.PlaySound(sound, group, true, &channel);
  // Without a channel nothing plays: reporting it as playing would hold the
  // caller for ever, so it answers as for an unknown name.
  if (channel.IsNull()) return 0;
  channel.SetUserData(kGroupCommentary);
  channel.SetCallback(CommentaryEnded);
  channel.SetPaused(false);
  // The paused flag stays as it is: a caller that paused resumes first.
  commentaryFlag_ = 1;
  commentaryChannel_ = channel;
  return length;
}

bool OrvelClientImpl::IsCommentaryPlaying() { return commentaryFlag_ != 0; }

uint32_t OrvelClientImpl::GetCommentaryPosition() {
  qon::ScopedLock lock(OrvelAudioLock());
  uint32_t ms = 0;
  if (commentaryFlag_ && !commentaryChannel_.IsNull()) commentaryChannel_.GetPosition(&ms);
  return ms;
}

void OrvelClientImpl::StopCommentary() {
  qon::ScopedLock lock(OrvelAudioLock());
  if (commentaryFlag_ && groupTable_[kGroupCommentary]) groupTable_[kGroupCommentary]->Stop();
  commentaryChannel_ = mixer::Channel();
  commentaryFlag_ = 0;
}

void OrvelClientImpl::PauseCommentary() {
  qon::ScopedLock lock(OrvelAudioLock());
  if (groupTable_[kGroupCommentary]) groupTable_[kGroupCommentary]->SetPaused(true);
  commentaryPaused_ = 1;
}

void OrvelClientImpl::ResumeCommentary() {
  qon::ScopedLock lock(OrvelAudioLock());
  if (groupTable_[kGroupCommentary]) groupTable_[kGroupCommentary]->SetPaused(false);
  commentaryPaused_ = 0;
}

bool OrvelClientImpl::IsCommentaryPaused() { return commentaryPaused_ != 0; }

// ---- interface sounds: an effect of the effects bank, else one random member
// of a sound group; both play among the menu sounds, which nothing stops first.

bool OrvelClientImpl::PlaySfxVolume(const char* name, float volume) {
  qon::ScopedLock lock(OrvelAudioLock());
  EffectPlay play;
  const uint32_t effect = Lookup(effectsMap_, name);
  if (effect != UINT32_MAX) {
    PlayEffectSubSound(static_cast<int>(effect), 1, &play);
  } else {
    const uint32_t soundGroup = Lookup(soundGroupMap_, name);
    if (soundGroup == UINT32_MAX) return false;
    PlayGroupVariant(static_cast<int>(soundGroup), 1, &play);
  }
  if (play.channel.IsNull()) return false;
  play.channel.SetVolume(volume);
  play.channel.SetPaused(false);
  return true;
}

bool OrvelClientImpl::PlaySfx(const char* name) { return PlaySfxVolume(name, 1.0f); }

// ---- pause and resume

void OrvelClientImpl::PauseVoice() {
  qon::ScopedLock lock(OrvelAudioLock());
  for (int index : {kGroupVoiceInGame, kGroupCommentary}) {
    if (groupTable_[static_cast<size_t>(index)]) groupTable_[static_cast<size_t>(index)]->SetPaused(true);
  }
}

void OrvelClientImpl::ResumeVoice() {
  qon::ScopedLock lock(OrvelAudioLock());
  for (int index : {kGroupVoiceInGame, kGroupCommentary}) {
    if (groupTable_[static_cast<size_t>(index)]) groupTable_[static_cast<size_t>(index)]->SetPaused(false);
  }
}

void OrvelClientImpl::PauseSfx() {
  qon::ScopedLock lock(OrvelAudioLock());
  if (groupTable_[kGroupSfxInGame]) groupTable_[kGroupSfxInGame]->SetPaused(true);  // menu sounds play on
}

void OrvelClientImpl::ResumeSfx() {
  qon::ScopedLock lock(OrvelAudioLock());
  if (groupTable_[kGroupSfxInGame]) groupTable_[kGroupSfxInGame]->SetPaused(false);
}

void OrvelClientImpl::PauseMusic() {
  qon::ScopedLock lock(OrvelAudioLock());
  for (int index : {kGroupClassic, kGroupHq}) {
    if (groupTable_[static_cast<size_t>(index)]) groupTable_[static_cast<size_t>(index)]->SetPaused(true);
  }
  musicPaused_ = 1;
}

void OrvelClientImpl::ResumeMusic() {
  qon::ScopedLock lock(OrvelAudioLock());
  for (int index : {kGroupClassic, kGroupHq}) {
    if (groupTable_[static_cast<size_t>(index)]) groupTable_[static_cast<size_t>(index)]->SetPaused(false);
  }
  musicPaused_ = 0;
}

bool OrvelClientImpl::IsMusicPaused() { return musicPaused_ != 0; }
