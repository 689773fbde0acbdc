/*
 * Loads a credits resource, rolls it from the first activation and draws it over the base menu's
 * output. Each method asks GetCredits again and copes with null. started_ guards the roll and the
 * music against a restart, while finished_ ends the menu without a fade.
 */
#include "ui/menus/credits_menu_task.h"

#include "game/screen/game_task.h"
#include "render/render_device.h"
#include "runtime/resource_manager.h"
#include "runtime/string.h"
#include "scene/credits.h"
#include "scene/presentation_types.h"
#include "twodee/sprite_buffer.h"
#include "twodee/twodee_resources.h"
#include "twodee/ui/context.h"
#include "ui/menus/menu_environment.h"

namespace UI {

CreditsMenuTask::CreditsMenuTask(TwoDee::UI::Context* parentContext)
    : MenuTask(kName, nullptr, parentContext, nullptr, true) {}

Credits::Credits* CreditsMenuTask::GetCredits() const { return GetReadyCredits(credits_); }

int32_t CreditsMenuTask::Start() {
  MenuTask::Start();
  // Lets the first Activate after this Start begin the roll again.
  started_ = 0;
  AttachRoot(0.0f);
  if (qon::ResourceManager* manager = TwoDee::GetResourceManager()) {
    credits_ = manager->GetByClass(kCreditsClass, qon::String(kCreditsName));
    // Must precede Relayout, which can only size credits that are already loaded.
    manager->EnsureLoaded(credits_);
  }
  Relayout();
  return 0;
}

void CreditsMenuTask::Relayout() {
  MenuTask::Relayout();
  if (Credits::Credits* credits = GetCredits()) {
    credits->SetArea(0.0f, 0.0f, static_cast<float>(Renderer::GetViewportWidth()),
                     static_cast<float>(Renderer::GetViewportHeight()));
  }
}

int32_t CreditsMenuTask::Activate() {
  finished_ = 0;
  SetInputEnabled(true);
  // A later activation only clears finished_ and restores input; roll and music carry on.
  if (started_ == 0) {
    started_ = 1;
    if (Credits::Credits* credits = GetCredits()) credits->Start();
    if (GameTask* root = GetMenuEnvironment().root) {
      root->StopMenuMusic(false);
      root->StartMenuMusic();  // the medley from its beginning
    }
  }
  return 0;
}

int32_t CreditsMenuTask::Update(uint32_t ms) {
  MenuTask::Update(ms);
  Credits::Credits* credits = GetCredits();
  if (credits == nullptr) {
    // Without its credits the menu has nothing to show: it goes at once.
    finished_ = 1;
    SetInputEnabled(false);
    return 0;
  }
  const bool back = IsInputEnabled() && IsBackPressed();
  // Tested before the credits advance, so a section index that turns -1 in this update ends the
  // menu on the next one.
  if (finished_ == 0 && (back || credits->GetCurrentSection() == -1)) {
    finished_ = 1;
    SetInputEnabled(false);
  }
  // A 500 ms frame advances the credits by 0.5 * 1.364 = 0.682 seconds.
  credits->Update(static_cast<float>(ms) / 1000.0f * kTimeScale);
  return 0;
}

int32_t CreditsMenuTask::Render(uint32_t ms) {
  TwoDee::SpriteBuffer* buffer = GetContext() != nullptr ? GetContext()->GetSpriteBuffer() : nullptr;
  MenuTask::Render(ms);  // the black backdrop and the context's tree
  if (const Credits::Credits* credits = GetCredits(); credits != nullptr && buffer != nullptr) credits->Draw(buffer);
  return 0;
}

void CreditsMenuTask::Stop() {
  // Comes before the Reset, after which GetCredits returns null.
  if (Credits::Credits* credits = GetCredits()) credits->Stop();
  credits_.Reset();
  if (GameTask* root = GetMenuEnvironment().root) root->SwitchMenuTvChannel(0);
  MenuTask::Stop();
}

}  // namespace UI
