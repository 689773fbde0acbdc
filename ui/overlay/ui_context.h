#pragma once
// UI::UiContext: the per-screen context of the interface toolkit as the
// classic game task and the render task hold it: the sprite buffer its
// controls draw into and the frame time of its last update. The toolkit's
// control tree (controls, focus, components) is not built yet, so a context
// has nothing to draw; when the toolkit's context exists the tasks hold that
// one through the same calls.

#include <cstdint>

namespace TwoDee {
class SpriteBuffer;
}

namespace UI {

class UiContext {
 public:
  static UiContext* Create();
  static void Destroy(UiContext* context);  // null is ignored

  void SetSpriteBuffer(TwoDee::SpriteBuffer* buffer) { buffer_ = buffer; }
  TwoDee::SpriteBuffer* GetSpriteBuffer() const { return buffer_; }
  void Update(uint32_t ms) { frameMs_ = ms; }
  void Draw() {}  // the control tree is empty
  uint32_t GetFrameMs() const { return frameMs_; }

 private:
  UiContext() = default;

  TwoDee::SpriteBuffer* buffer_ = nullptr;
  uint32_t frameMs_ = 0;
};

}  // namespace UI
