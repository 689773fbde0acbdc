#pragma once
// UI::SplashScreenMenuTask ("Splash"): the maker's logo once at start-up: the
// bundle's picture "Fallowmere" fitted to the display on black, faded in over
// 0.75 s and out over the last 0.75 s of its seconds, then 0.5 s of black,
// with its sound cue. The activate action (Enter, the pad's A) or the pad's A
// or Start button skips it at once and stops the cue. Its clock is manual and
// moves only by the frame times it is given. Start refuses (1) when the
// bundle is missing, so no splash shows. Main thread only.

#include <cstdint>

#include "game/tasks/task.h"
#include "runtime/resource_handle.h"
#include "runtime/stopwatch.h"
#include "twodee/ui/event_args.h"

namespace TwoDee {
class Image;
class SpriteBuffer;
namespace UI {
class Context;
}
}  // namespace TwoDee

namespace UI {

class SplashScreenMenuTask : public Task {
 public:
  static constexpr const char* kName = "Splash";
  static constexpr float kFadeSeconds = 0.75f;
  static constexpr float kBlackSeconds = 0.5f;

  struct FitRect {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
  };

  SplashScreenMenuTask(const char* name, TwoDee::SpriteBuffer* buffer, const char* bundleName, float seconds);

  int32_t Update(uint32_t ms) override;
  int32_t Render(uint32_t ms) override;  // 1 (nothing drawn) without the bundle
  int32_t Start() override;
  void Stop() override;
  bool IsFinished() override { return skipped_ != 0 || state_ >= 1; }

  void Skip(const TwoDee::UI::ControlEventArgs& args);  // once: the effects stop
  // The largest rectangle of the image's aspect inside a w x h box, centred,
  // relative to the box. A zero-sized image or box gives an empty rectangle.
  static FitRect FitImage(uint32_t boxWidth, uint32_t boxHeight, const TwoDee::Image* image);
  static FitRect FitImage(uint32_t boxWidth, uint32_t boxHeight, uint32_t imageWidth, uint32_t imageHeight);
  float GetOpacity() const;  // of the picture now

  int32_t GetState() const { return state_; }
  bool IsSkipped() const { return skipped_ != 0; }
  double GetElapsedSeconds() const { return stopwatch_.GetElapsedSeconds(); }

 protected:
  ~SplashScreenMenuTask() override;

 private:
  TwoDee::SpriteBuffer* buffer_;
  TwoDee::UI::Context* context_ = nullptr;
  qon::ResourceHandle bundle_;
  qon::Stopwatch stopwatch_{qon::Stopwatch::kManual};
  uint32_t bundleHash_;
  float seconds_;
  int32_t state_ = 0;
  qon::ResourceHandle image_;
  uint8_t skipped_ = 0;
  uint8_t padDown_ = 0;
  uint8_t soundStarted_ = 0;
};

}  // namespace UI
