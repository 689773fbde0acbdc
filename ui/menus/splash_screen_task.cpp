/*
 * Shows one bundled picture on black for a set time, with input to cut it short. Start must find
 * the bundle before anything else is set up; Update then moves the clock and gathers input, while
 * Render draws and also decides that time has run out. IsFinished therefore turns true either
 * through skipped_, set on the update side, or through state_, raised on the drawing side: a
 * splash that is updated but never rendered does not end by time alone.
 */
#include "ui/menus/splash_screen_task.h"

#include <algorithm>

#include "game/input/game_input_controller.h"
#include "game/input/pad_input.h"
#include "game/screen/game_task.h"
#include "game/services/shell_audio.h"
#include "render/render_device.h"
#include "runtime/hash_name.h"
#include "scene/bundle.h"
#include "scene/index.h"
#include "twodee/image.h"
#include "twodee/sprite_buffer.h"
#include "twodee/twodee_resources.h"
#include "twodee/ui/button.h"
#include "twodee/ui/context.h"
#include "ui/menus/menu_environment.h"

namespace UI {
namespace {

constexpr int32_t kPadA = 0;
constexpr int32_t kPadStart = 5;

DisplayRect CurrentDisplay() { return GetMenuEnvironment().GetDisplayRect(); }

// A's or Start's press on any of the pads this frame.
bool WasPadButtonPressed() {
  GameInputController* controller = GetMenuEnvironment().controller;
  if (controller == nullptr) return false;
  for (int32_t i = 0; i < PadInput::kPadCount; ++i) {
    const PadState* pad = controller->GetPads().GetPad(i);
    if (pad != nullptr && (pad->WasButtonPressed(kPadA) || pad->WasButtonPressed(kPadStart))) return true;
  }
  return false;
}

}  // namespace

// Only the hash of bundleName is kept; the bundle itself is looked up in Start.
SplashScreenMenuTask::SplashScreenMenuTask(const char* name, TwoDee::SpriteBuffer* buffer, const char* bundleName,
                                           float seconds)
    : Task(name), buffer_(buffer), bundleHash_(qon::HashName(bundleName != nullptr ? bundleName : "")), seconds_(seconds) {}

SplashScreenMenuTask::~SplashScreenMenuTask() {
  image_.Reset();
  bundle_.Reset();
}

int32_t SplashScreenMenuTask::Start() {
  stopwatch_.SetMode(qon::Stopwatch::kManual);
  stopwatch_.Restart();
  bundle_ = Index::FindByHash(bundleHash_, false);
  // Tested before the context is created, so a refused start leaves no context behind to destroy.
  if (GetReadyBundle(bundle_) == nullptr) return 1;  // no splash without its picture
  context_ = TwoDee::UI::Context::Create(GetMenuEnvironment().GetInput());
  if (context_ != nullptr) {
    context_->SetSpriteBuffer(buffer_);
    // An invisible button with the focus: the activate action reaches it and skips.
    TwoDee::UI::Button* skip = TwoDee::UI::Button::Create();
    skip->SetParent(context_->GetRootControl());
    skip->GetClickedEvent().Subscribe(this, &SplashScreenMenuTask::Skip);
    context_->SetFocusedControl(skip);
  }
  // Only looked up here: Render checks each frame whether the image is ready and shows plain black
  // until it is.
  image_ = GetReadyBundle(bundle_)->Find("Fallowmere");
  state_ = 0;
  return 0;
}

void SplashScreenMenuTask::Stop() {
  if (context_ != nullptr) context_->Destroy();
  // Cleared so that a later Update or a second Stop passes over the destroyed context.
  context_ = nullptr;
  bundle_.Reset();
}

void SplashScreenMenuTask::Skip(const TwoDee::UI::ControlEventArgs&) {
  // The focused button and the pad check can both ask within one Update; only the first may stop
  // the sounds.
  if (skipped_ != 0) return;
  GetMenuEnvironment().GetAudio()->StopSfxGroup();  // the cue stops with it
  skipped_ = 1;
}

int32_t SplashScreenMenuTask::Update(uint32_t ms) {
  // The cue waits for the first Update, so a splash refused by Start never plays it.
  if (soundStarted_ == 0) {
    soundStarted_ = 1;
    GetMenuEnvironment().GetAudio()->PlaySfx("Fallowmere_SplashScreen");
  }
  stopwatch_.Advance(static_cast<double>(ms) / 1000.0);
  if (context_ != nullptr) context_->Update(static_cast<int32_t>(ms));
  const bool pressed = WasPadButtonPressed();
  // padDown_ holds the previous update's answer, so a press reported on consecutive updates asks
  // only once.
  if (pressed && padDown_ == 0) Skip(TwoDee::UI::ControlEventArgs{});
  padDown_ = pressed ? 1 : 0;
  return 0;
}

float SplashScreenMenuTask::GetOpacity() const {
  const float t = static_cast<float>(stopwatch_.GetElapsedSeconds());
  float a = 1.0f;
  if (t < kFadeSeconds) a = t / kFadeSeconds;
  // This test comes second, so the fade-out wins where a short splash makes the two fades overlap.
  // With 5 seconds it begins at 4.25; at 4.8125, a is 0.25.
  if (t > seconds_ - kFadeSeconds) a = 1.0f - (t - (seconds_ - kFadeSeconds)) / kFadeSeconds;
  // Past the end a would go negative; the clamp keeps the picture invisible during the closing
  // black.
  a = std::clamp(a, 0.0f, 1.0f);
  // Smooths the linear ramp at both ends: 0.25 becomes 0.15625, while 0.5 stays 0.5.
  return 3.0f * a * a - 2.0f * a * a * a;
}

int32_t SplashScreenMenuTask::Render(uint32_t) {
  if (GetReadyBundle(bundle_) == nullptr) return 1;
  // With 5 seconds this first holds after 5.5, and that same call then returns without drawing
  // even the black.
  if (stopwatch_.GetElapsedSeconds() > seconds_ + kBlackSeconds) {
    ++state_;
    stopwatch_.Restart();
  }
  if (state_ >= 1 || buffer_ == nullptr) return 0;
  const float w = static_cast<float>(Renderer::GetViewportWidth());
  const float h = static_cast<float>(Renderer::GetViewportHeight());
  buffer_->AddSprite(0, 0, w, h, 0.0f, 0, 0, 1, 1, 0, 0, 0, 1, qon::ResourceHandle());
  const TwoDee::Image* image = TwoDee::GetReadyImage(image_);
  if (image == nullptr) return 0;
  const DisplayRect display = CurrentDisplay();
  const FitRect r = FitImage(static_cast<uint32_t>(display.width), static_cast<uint32_t>(display.height), image);
  // Also catches a very thin picture whose fitted side was cut down to 0 whole pixels.
  if (!(r.right > r.left) || !(r.bottom > r.top)) return 0;
  image->DrawInRect(buffer_, display.left + r.left, display.top + r.top, display.left + r.right,
                    display.top + r.bottom, 0.0f, qon::Colour(1.0f, 1.0f, 1.0f, GetOpacity()));
  return 0;
}

SplashScreenMenuTask::FitRect SplashScreenMenuTask::FitImage(uint32_t boxWidth, uint32_t boxHeight,
                                                             const TwoDee::Image* image) {
  if (image == nullptr) return FitRect();
  return FitImage(boxWidth, boxHeight, image->GetWidth(), image->GetHeight());
}

SplashScreenMenuTask::FitRect SplashScreenMenuTask::FitImage(uint32_t W, uint32_t H, uint32_t iw, uint32_t ih) {
  // Nothing to fit, or nowhere to fit it: no rectangle (and no division by zero).
  if (W == 0 || H == 0 || iw == 0 || ih == 0) return FitRect();
  FitRect r;
  if (static_cast<float>(iw) / static_cast<float>(ih) >= static_cast<float>(W) / static_cast<float>(H)) {
    // The product is taken in 64 bits because two large sizes can overflow 32. A 1920x1080 image
    // in a 1280x1024 box gives h = 720, so top is 152 and bottom 872.
    const uint32_t h = static_cast<uint32_t>(static_cast<uint64_t>(ih) * W / iw);
    r.left = 0.0f;
    r.right = static_cast<float>(W);
    r.top = (static_cast<float>(H) - static_cast<float>(h)) / 2.0f;
    r.bottom = (static_cast<float>(H) + static_cast<float>(h)) / 2.0f;
  } else {
    // A 100x100 image in a 1920x1080 box gives w = 1080, so left is 420 and right 1500.
    const uint32_t w = static_cast<uint32_t>(static_cast<uint64_t>(iw) * H / ih);
    r.left = (static_cast<float>(W) - static_cast<float>(w)) / 2.0f;
    r.right = (static_cast<float>(W) + static_cast<float>(w)) / 2.0f;
    r.top = 0.0f;
    r.bottom = static_cast<float>(H);
  }
  return r;
}

}  // namespace UI
