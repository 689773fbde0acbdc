#include "ui/overlay/render_task.h"

#include "runtime/resource_handle.h"
#include "twodee/sprite_buffer.h"
#include "ui/overlay/ui_context.h"

namespace UI {

RenderTask::RenderTask() : Task(kName) {}

RenderTask::~RenderTask() { Stop(); }

int32_t RenderTask::Start() {
  if (!spriteBuffer_) {
    spriteBuffer_ = std::make_unique<TwoDee::SpriteBuffer>(kSprites, TwoDee::SpriteBuffer::kSortNone, false, true);
  }
  if (uiContext_ == nullptr) uiContext_ = UiContext::Create();
  uiContext_->SetSpriteBuffer(spriteBuffer_.get());
  return 0;
}

int32_t RenderTask::Update(uint32_t ms) {
  if (uiContext_ != nullptr) uiContext_->Update(ms);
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
  UiContext::Destroy(uiContext_);
  uiContext_ = nullptr;
}

}  // namespace UI
