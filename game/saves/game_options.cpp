/*
 * Stores each changed option first and then passes it on: volumes and the German voice flag to the
 * audio client if there is one, subtitles to the classic command ring. Without a client the stored
 * values still change.
 */
#include "game/saves/game_options.h"

#include "classic/host/classic_command_ring.h"
#include "game/services/shell_audio.h"

namespace {

// "Not greater than 5" is false for a NaN too, so NaN becomes 0 as well.
float Audible(float percent) { return percent > 5.0f ? percent : 0.0f; }

}  // namespace

void GameOptions::SetMusicVolume(float percent) {
  musicVolume_ = Audible(percent);
  // Compares with the client's stored value, not the previous option, so a client attached later
  // still gets the volume on the next call.
  if (audio_ && audio_->GetStoredMusicVolume() != musicVolume_) {
    audio_->StoreMusicVolume(musicVolume_);
    audio_->SetMusicVolume(musicVolume_);
  }
}

void GameOptions::SetEffectsVolume(float percent) {
  effectsVolume_ = Audible(percent);
  if (audio_ && audio_->GetStoredSfxVolume() != effectsVolume_) {
    audio_->StoreSfxVolume(effectsVolume_);
    audio_->SetSfxVolume(effectsVolume_);
  }
}

void GameOptions::SetVoiceVolume(float percent) {
  voiceVolume_ = Audible(percent);
  if (audio_) {
    audio_->StoreVoiceVolume(voiceVolume_);
    audio_->SetVoiceVolume(voiceVolume_);
  }
}

void GameOptions::SetVoiceLanguage(int32_t language) {
  voiceLanguage_ = language;
  if (!audio_) return;
  // Other languages leave the flag alone: French chosen after German keeps it set.
  if (language == kEnglish) audio_->SetGermanVoice(false);
  if (language == kGerman) audio_->SetGermanVoice(true);
}

void GameOptions::SetSubtitles(uint8_t on) {
  subtitles_ = on;
  vrask::ClassicCommandRing::Post(vrask::kCmdSetSubtitles, on != 0 ? 1 : 0, nullptr);
}

int32_t GameOptions::QualityFor(int32_t mode, bool classicLook) {
  switch (mode) {
    case kClassic:
      return 0;
    case kRemastered:
      return 1;
    // Mode 0 and unknown values follow the look.
    default:
      return classicLook ? 0 : 1;
  }
}
