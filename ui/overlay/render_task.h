#pragma once
// UI::RenderTask ("UI::RenderTask"): a UI context with a sprite buffer of its
// own (2,048 sprites, drawn in the order added, emptied by each flush). Frame
// composition updates and renders it while the remastered look is fully
// shown: Render draws the context's controls into the buffer and flushes it
// with the default sprite effect.

#include <cstdint>
#include <memory>

#include "game/tasks/task.h"

class GameInputController;

namespace TwoDee {
class SpriteBuffer;
namespace UI {
class Context;
}
}  // namespace TwoDee

namespace UI {

class RenderTask : public Task {
 public:
  static constexpr const char* kName = "UI::RenderTask";
  static constexpr uint32_t kSprites = 2048;

  // input: whose InputState the context reads from Start on; null reads no input.
  explicit RenderTask(GameInputController* input = nullptr);

  int32_t Update(uint32_t ms) override;  // the context
  int32_t Render(uint32_t ms) override;  // the context's controls, then the flush
  int32_t Start() override;              // makes the buffer and the context
  void Stop() override;                  // frees both

  TwoDee::SpriteBuffer* GetSpriteBuffer() const { return spriteBuffer_.get(); }
  TwoDee::UI::Context* GetUiContext() const { return uiContext_; }

 protected:
  ~RenderTask() override;

 private:
  GameInputController* input_;
  TwoDee::UI::Context* uiContext_ = nullptr;
  std::unique_ptr<TwoDee::SpriteBuffer> spriteBuffer_;
};

}  // namespace UI
