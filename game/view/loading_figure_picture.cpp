/*
 * Paints the four poses of a small figure into one RGBA picture in memory. For each frame
 * rectangle the builder makes a Canvas, which shifts frame coordinates into the picture and clips
 * at the frame's edge, so a pose cannot spill into its neighbour. Discs, limbs and filled boxes
 * all end in Plot, which overwrites without blending, so what is drawn later covers what came
 * before.
 */
#include "game/view/loading_figure_picture.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t kHead[4] = {250, 222, 180, 255};
constexpr uint8_t kLimb[4] = {90, 120, 200, 255};

class Canvas {
 public:
  Canvas(std::vector<uint8_t>* pixels, const LoadingFigureFrame& frame) : pixels_(pixels), frame_(frame) {}

  // Sets a pixel of the frame; anything outside the frame is left alone.
  void Plot(int x, int y, const uint8_t colour[4]) {
    if (x < 0 || y < 0 || x >= frame_.width || y >= frame_.height) return;
    const size_t at = (static_cast<size_t>(frame_.y + y) * kLoadingPictureWidth + frame_.x + x) * 4;
    std::copy(colour, colour + 4, pixels_->begin() + static_cast<std::ptrdiff_t>(at));
  }
  void Fill(int left, int top, int right, int bottom, const uint8_t colour[4]) {
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) Plot(x, y, colour);
    }
  }
  void Disc(float cx, float cy, float radius, const uint8_t colour[4]) {
    for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius); ++y) {
      for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius); ++x) {
        // Measures from the pixel's centre, hence the half: a pixel is lit when its centre lies
        // within the radius.
        const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
        if (dx * dx + dy * dy <= radius * radius) Plot(x, y, colour);
      }
    }
  }
  // A limb three pixels thick from (x0, y0) to (x1, y1).
  void Limb(float x0, float y0, float x1, float y1, const uint8_t colour[4]) {
    // At least 1, so the division below is defined even for a limb of no length, and the discs sit
    // less than a pixel apart on either axis, leaving no gaps.
    const int steps = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i) {
      const float t = static_cast<float>(i) / steps;
      Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 1.6f, colour);
    }
  }

 private:
  std::vector<uint8_t>* pixels_;
  LoadingFigureFrame frame_;
};

// Where the feet and hands go in each pose, relative to the figure's middle.
struct Pose {
  float leftFoot, rightFoot;    // x offsets at the bottom row
  // The x counts from the figure's middle, the y is a row of the frame counted from its top.
  float leftHandX, leftHandY;   // hand positions
  float rightHandX, rightHandY;
};

constexpr Pose kPoses[4] = {
    {-4, 4, -8, 44, 8, 44},
    {-10, 8, 9, 40, -9, 42},
    {9, -10, -9, 40, 9, 42},
    {-4, 4, -8, 44, 10, 4},
};

}  // namespace

std::vector<uint8_t> BuildLoadingFigurePicture() {
  std::vector<uint8_t> pixels(static_cast<size_t>(kLoadingPictureWidth) * kLoadingPictureHeight * 4, 0);
  for (int f = 0; f < 4; ++f) {
    const LoadingFigureFrame& frame = kLoadingFigureFrames[f];
    const Pose& pose = kPoses[f];
    Canvas canvas(&pixels, frame);
    // The foot point is at -offset inside the frame.
    const float middle = static_cast<float>(-frame.offsetX) + 0.5f;
    const float foot = static_cast<float>(-frame.offsetY);
    // Limbs come first so that the trunk covers their inner ends. In frame 0 the foot row is 72;
    // the leg aims at 71, and the disc's radius still lights row 72, the last of the 73.
    canvas.Limb(middle - 2, 46, middle + pose.leftFoot, foot - 1, kLimb);
    canvas.Limb(middle + 2, 46, middle + pose.rightFoot, foot - 1, kLimb);
    canvas.Limb(middle - 4, 19, middle + pose.leftHandX, pose.leftHandY, kLimb);
    canvas.Limb(middle + 4, 19, middle + pose.rightHandX, pose.rightHandY, kLimb);
    const int left = static_cast<int>(middle) - 5;
    canvas.Fill(left, 16, left + 10, 48, kLoadingFigureBody);
    canvas.Disc(middle, 8.5f, 7.0f, kHead);
  }
  return pixels;
}
