/*
 * Runs a UI context that draws into a sprite buffer owned by this task. Start makes the pair,
 * Update and Render drive it, and Stop takes it down. Updating or rendering without the pair does
 * nothing and still returns 0.
 */
#include "ui/overlay/render_task.h"

#include "game/input/game_input_controller.h"
#include "game/input/input_state.h"
#include "runtime/resource_handle.h"
#include "twodee/sprite_buffer.h"
#include "twodee/ui/context.h"

namespace UI {

RenderTask::RenderTask(GameInputController* input) : Task(kName), input_(input) {}

// Covers a release without a Stop; a second Stop is harmless because both pointers are tested and
// then cleared.
RenderTask::~RenderTask() { Stop(); }

int32_t RenderTask::Start() {
  // A repeated Start keeps the existing buffer and context.
  if (!spriteBuffer_) {
    spriteBuffer_ = std::make_unique<TwoDee::SpriteBuffer>(kSprites, TwoDee::SpriteBuffer::kSortNone, false, true);
  }
  if (uiContext_ == nullptr) {
    uiContext_ = TwoDee::UI::Context::Create(input_ != nullptr ? input_->GetInputState() : nullptr);
  }
  if (uiContext_ != nullptr) uiContext_->SetSpriteBuffer(spriteBuffer_.get());
  return 0;
}

int32_t RenderTask::Update(uint32_t ms) {
  if (uiContext_ != nullptr) uiContext_->Update(static_cast<int32_t>(ms));
  return 0;
}

int32_t RenderTask::Render(uint32_t) {
  if (uiContext_ != nullptr) uiContext_->Draw();
  if (spriteBuffer_) spriteBuffer_->Flush(qon::ResourceHandle());
  return 0;
}

void RenderTask::Stop() {
  if (spriteBuffer_) spriteBuffer_->Clear();
  spriteBuffer_.reset();
  if (uiContext_ != nullptr) uiContext_->Destroy();
  uiContext_ = nullptr;
}

}  // namespace UI
