#pragma once
// UI::RenderTask ("UI::RenderTask"): a UI context with a sprite buffer of its
// own (2,048 sprites, drawn in the order added, emptied by each flush). Frame
// composition updates and renders it while the remastered look is fully
// shown: Render draws the context's controls into the buffer and flushes it
// with the default sprite effect.

#include <cstdint>
#include <memory>

#include "game/task.h"

namespace TwoDee {
class SpriteBuffer;
}

namespace UI {

class UiContext;

class RenderTask : public Task {
 public:
  static constexpr const char* kName = "UI::RenderTask";
  static constexpr uint32_t kSprites = 2048;

  RenderTask();

  int32_t Update(uint32_t ms) override;  // the context
  int32_t Render(uint32_t ms) override;  // the context's controls, then the flush
  int32_t Start() override;              // makes the buffer and the context
  void Stop() override;                  // frees both

  TwoDee::SpriteBuffer* GetSpriteBuffer() const { return spriteBuffer_.get(); }
  UiContext* GetUiContext() const { return uiContext_; }

 protected:
  ~RenderTask() override;

 private:
  UiContext* uiContext_ = nullptr;
  std::unique_ptr<TwoDee::SpriteBuffer> spriteBuffer_;
};

}  // namespace UI
