// The Game's cutscene skip: the hold that readies it, the prompt's fade, the
// skip itself and the end room's way back to the title.
#include <algorithm>

#include "classic/host/host_hooks.h"
#include "game/shell/game.h"

namespace {

constexpr float kPromptSecondsMax = 2.1f;
constexpr int kEscapeKey = 27;
// Accept, back and the pad's start button leave the end room.
constexpr uint32_t kEndRoomButtons = (1u << 4) | (1u << 5) | (1u << 8);

float SkipPromptEase(float s) { return s * s * (3.0f - 2.0f * s); }

}  // namespace

void Game::UpdateCutsceneSkip(bool cutscene) {
  const bool cut = cutscene || endRoom_;
  auto startFadeOut = [this](float promptSeconds) {
    if (!promptFadingOut_) promptAlpha_ = 1.0f;
    promptSeconds_ = promptSeconds;
    promptFadingOut_ = true;
  };
  if (!cut) {
    if (previousCutscene_) {  // it just ended
      skipHoldSeconds_ = 0.0f;
      skipCompleted_ = false;
      startFadeOut(1.0f);
    }
  } else if (!previousCutscene_) {  // it just began
    skipHoldSeconds_ = 0.0f;
  } else if (skipHeldNow_ && !skipHeldLast_) {  // pressed: the prompt fades in
    promptSeconds_ = 0.0f;
    promptFadingOut_ = false;
    skipHoldSeconds_ = 0.0f;
    skipCompleted_ = false;
  } else if (!skipHeldNow_ && skipHeldLast_) {  // let go early
    skipHoldSeconds_ = 0.0f;
    skipCompleted_ = false;
    startFadeOut(0.0f);
  } else if (skipHeldNow_) {
    skipHoldSeconds_ = std::clamp(skipHoldSeconds_ + frameSeconds_, 0.0f, kSkipHoldSeconds);
    if (skipHoldSeconds_ >= kSkipHoldSeconds) {
      skipCompleted_ = true;
      startFadeOut(1.0f);
    }
  }
  skipHeldLast_ = skipHeldNow_;
  previousCutscene_ = cut;
  if (cutsceneCallback_ != nullptr) cutsceneCallback_(cut ? 1 : 0);
  UpdateSkipPrompt();
}

void Game::UpdateSkipPrompt() {
  promptSeconds_ = std::clamp(promptSeconds_ + frameSeconds_, 0.0f, kPromptSecondsMax);
  if (promptFadingOut_) {
    promptAlpha_ += (0.0f - promptAlpha_) * SkipPromptEase(std::clamp(promptSeconds_ - 1.0f, 0.0f, 1.0f));
  } else {
    promptAlpha_ += (1.0f - promptAlpha_) * SkipPromptEase(std::clamp(promptSeconds_, 0.0f, 0.1f) / 0.1f);
  }
}

void Game::SkipCutscene() {
  cutsceneSkipped_ = true;  // whichever way the request is answered
  if (endRoom_) {
    vrask::hostStopSoundEffects();
    promptFadingOut_ = true;
    promptSeconds_ = 0.0f;
    promptAlpha_ = 0.0f;
    taskRoot_.StartTitle(true);
    return;
  }
  if (IsZindleGameActive()) {
    vrask::hostStopSoundEffects();
    vrask::hostPostKey(kEscapeKey);
    return;
  }
  ShellSnapshot snapshot;
  if (ReadSnapshot(&snapshot) && snapshot.cutscene) {
    subsystems_.audio->StopSpeechIfPlaying();
    vrask::hostStopSoundEffects();
    vrask::hostPostKey(kEscapeKey);
    subsystems_.trackers->OnCutsceneSkipped();
  }
}

void Game::CheckEndRoom() {
  endRoom_ = currentRoom_ == kEndRoom;
  if (!endRoom_) return;
  GameScene* scene = rendering_.GetScene();
  if (scene == nullptr || scene->GetActorCostume(kEndActor) != kEndCostume) return;
  subsystems_.trackers->OnFinalMilestone();
  if (taskRoot_.IsStartGamePending()) return;
  InputService& input = *subsystems_.input;
  if ((input.GetPressedButtons() & kEndRoomButtons) != 0 || input.IsMouseButtonDown()) taskRoot_.StartTitle(true);
}
