#include "ui/overlay/vrask_game_task.h"

#include "game/tasks/ui_task_interfaces.h"
#include "twodee/ui/context.h"
#include "ui/overlay/classic_game_task_host.h"

namespace UI {

VraskGameTask::VraskGameTask(TwoDee::SpriteBuffer* drawBuffer, ClassicGameTaskHost* host)
    : Task(kName), drawBuffer_(drawBuffer), host_(host) {}

VraskGameTask::~VraskGameTask() {
  if (uiContext_ != nullptr) uiContext_->Destroy();
}

int32_t VraskGameTask::Start() {
  // The Game starts a game again on the task it finds on the stack: the
  // context of the first start stays.
  if (uiContext_ == nullptr) uiContext_ = TwoDee::UI::Context::Create(host_->GetInput());
  if (uiContext_ != nullptr) uiContext_->SetSpriteBuffer(drawBuffer_);
  host_->StartClassicFiber();
  host_->PauseClassicFiber();  // it runs once the stack activates the task
  return 0;
}

int32_t VraskGameTask::Activate() {
  host_->ResumeClassicFiber();
  return 0;
}

int32_t VraskGameTask::Deactivate() {
  host_->PauseClassicFiber();
  return 0;
}

int32_t VraskGameTask::Update(uint32_t ms) {
  if (uiContext_ != nullptr) uiContext_->Update(static_cast<int32_t>(ms));
  if (RunningGameRecord* record = host_->GetRunningGame()) {
    // ms as a float times a thousandth in double precision: 1,500 ms add exactly 1.5 s.
    record->playSeconds = static_cast<float>(record->playSeconds + static_cast<float>(ms) * 0.001);
    record->classicArt = host_->IsClassicArtShown() ? 1 : 0;
  }
  if (GameplayOverlay* overlay = host_->GetOverlay()) overlay->UpdateInteraction(ms);
  // The platform's services never report busy here, so nothing is sent back.
  return 0;
}

int32_t VraskGameTask::Render(uint32_t) {
  if (uiContext_ != nullptr) uiContext_->Draw();
  return 0;
}

void VraskGameTask::Stop() {
  host_->StopClassicFiber();
  if (uiContext_ != nullptr) uiContext_->Destroy();
  uiContext_ = nullptr;
}

}  // namespace UI
