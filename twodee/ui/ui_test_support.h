#pragma once
// Tests only: small controls and components that record what happens to them.

#include <string>
#include <vector>

#include "twodee/ui/component.h"
#include "twodee/ui/context.h"
#include "twodee/ui/control.h"
#include "twodee/ui/root_control.h"
#include "twodee/ui/scripted_input.h"

namespace TwoDee::UI::Testing {

// A focusable control that writes its name into a shared log when activated,
// drawn or destroyed.
class Probe : public Control {
 public:
  static Probe* Make(std::vector<std::string>* log, const char* name, float x, float y, float w = 10.0f,
                     float h = 10.0f, Control* parent = nullptr) {
    Probe* p = new Probe(log, name);
    p->SetRect(x, y, w, h);
    if (parent) p->SetParent(parent);
    return p;
  }
  bool IsFocusable() const override { return focusable; }
  const std::string& Name() const { return name_; }
  bool focusable = true;

 protected:
  Probe(std::vector<std::string>* log, const char* name) : log_(log), name_(name) {}
  void OnActivate() override { log_->push_back("activate " + name_); }
  void OnDraw(SpriteBuffer*) override { log_->push_back("draw " + name_); }
  ~Probe() override { log_->push_back("freed " + name_); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

// A component that logs its updates and its end.
class LogComponent : public Component {
 public:
  LogComponent(Control* owner, std::vector<std::string>* log, std::string name)
      : Component(owner), log_(log), name_(std::move(name)) {}
  ~LogComponent() override { log_->push_back("freed " + name_); }
  void Update(const int32_t* ms) override { log_->push_back("update " + name_ + " " + std::to_string(*ms)); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

// A context fed by a scripted input, torn down with the test.
class ContextFixture {
 public:
  ContextFixture() : context(Context::Create(&input)) {}
  ~ContextFixture() {
    if (context) context->Destroy();
  }
  Control* Root() const { return context->GetRootControl(); }
  void Frame(int32_t ms = 16) {
    context->Update(ms);
    input.Clear();
  }
  void Hover(float x, float y) {
    input.Move(x, y);
    Frame();
  }
  void Click(float x, float y) {
    input.Click(x, y);
    Frame();
  }
  void Press(uint32_t buttons) {
    input.pressed = buttons;
    Frame();
  }
  const char* FocusedName() const {
    const auto* p = dynamic_cast<const Probe*>(context->GetFocusedControl());
    return p ? p->Name().c_str() : (context->GetFocusedControl() ? "?" : "none");
  }

  std::vector<std::string> log;  // declared first: controls freed with the context still write to it
  ScriptedInput input;
  Context* context;
};

}  // namespace TwoDee::UI::Testing
