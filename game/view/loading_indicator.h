#pragma once
// LoadingIndicator: the small walking figure in the middle of the loading
// frames drawn while a fiber job runs. The Game holds its time at 0 for the
// first two seconds of a job and advances it after that; the figure fades in
// with the time over one second. It plays 18 steps at 10 a second and holds the
// last until 3.8 s, then starts again. Its picture is built into the program
// (loading_figure_picture.h); its texture is made on the first draw and again
// after a display change. Main thread.

#include <cstdint>
#include <memory>

namespace TwoDee {
class SpriteBuffer;
class SurfaceSheet;
}  // namespace TwoDee

// Where and how the figure is drawn at a time on a viewport, in viewport pixels.
struct LoadingFigurePose {
  int32_t frame = 0;
  float left = 0, top = 0, right = 0, bottom = 0;
  float alpha = 0;
};

class LoadingIndicator {
 public:
  static constexpr int32_t kSteps = 18;
  static constexpr int32_t kSequence[kSteps] = {0, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 0, 3};
  static constexpr float kScaleX = 1.5f;  // classic pixels are 1.2 times as high as wide
  static constexpr float kScaleY = 1.8f;

  LoadingIndicator();
  virtual ~LoadingIndicator();
  LoadingIndicator(const LoadingIndicator&) = delete;
  LoadingIndicator& operator=(const LoadingIndicator&) = delete;

  void ResetTime() { time_ = 0.0f; }
  void Advance(float seconds) { time_ += seconds; }
  float GetTime() const { return time_; }
  // Draws the figure with the projection and render target already set to the
  // viewport (the loading frame's back buffer).
  virtual void Draw();
  virtual void Refresh();  // after the display changed: the texture is made again

  static LoadingFigurePose ComputePose(float time, float viewportWidth, float viewportHeight);

 private:
  bool BuildSheet();

  float time_ = 0.0f;
  std::unique_ptr<TwoDee::SpriteBuffer> sprites_;
  std::unique_ptr<TwoDee::SurfaceSheet> sheet_;
};
