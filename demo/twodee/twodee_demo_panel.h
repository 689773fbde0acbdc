#pragma once
// The demo's controls panel, made of the UI toolkit's controls: a 3 x 2 grid
// of picture buttons with captions, a slider whose value shows as text above
// it, and a Close button. The panel fades in when it opens; Close fades it
// out and the fade's end destroys it. Mouse hover and click, the arrow keys
// and Enter work through the demo's input.

#include <cstdint>
#include <memory>

#include "runtime/resource_handle.h"
#include "twodee/ui/event_args.h"

namespace TwoDee {
class SpriteBuffer;
namespace UI {
class Button;
class Context;
class DialSlider;
}  // namespace UI
}  // namespace TwoDee

namespace TwoDeeDemo {

class DemoInput;

class Panel {
 public:
  explicit Panel(DemoInput* input);
  ~Panel();
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  // Builds the controls with the demo's font and bundle (loaded by the scene) and starts the fade-in.
  void Open();
  void Layout();  // places the controls for the current screen size
  void Update(float seconds);
  void Draw();
  bool IsOpen() const { return panel_ != nullptr; }

 private:
  void OnCellClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnValueChanged(const TwoDee::UI::ControlEventArgs& args);
  void OnClose(const TwoDee::UI::ControlEventArgs& args);
  void OnPanelDestroying(const TwoDee::UI::ControlEventArgs& args);
  void ShowValue();

  DemoInput* input_;
  TwoDee::UI::Context* context_;
  std::unique_ptr<TwoDee::SpriteBuffer> sprites_;
  TwoDee::UI::Button* panel_ = nullptr;
  TwoDee::UI::Button* cells_[6] = {};
  TwoDee::UI::Button* label_ = nullptr;
  TwoDee::UI::DialSlider* slider_ = nullptr;
  TwoDee::UI::Button* close_ = nullptr;
  bool closing_ = false;
  qon::ResourceHandle font_;
  qon::ResourceHandle bundle_;
};

}  // namespace TwoDeeDemo
