/*
 * Draws the walking figure for the current time as a single sprite in the middle of the viewport.
 * Draw makes the sprite sheet if there is none, asks ComputePose for the frame, rectangle and
 * opacity, and flushes that sprite. ComputePose depends on nothing but its arguments, so it can be
 * checked without a renderer. A failed sheet build leaves the sheet empty, and the next Draw tries
 * again.
 */
#include "game/view/loading_indicator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/view/loading_figure_picture.h"
#include "render/pixel_format.h"
#include "render/render_device.h"
#include "render/render_resources.h"
#include "runtime/vector2.h"
#include "twodee/sprite_buffer.h"
#include "twodee/surface_sheet.h"

namespace {

constexpr uint32_t kSpriteCapacity = 10;
constexpr uint32_t kLoopSteps = 38;  // 18 steps, the last held until step 38

}  // namespace

LoadingIndicator::LoadingIndicator()
    : sprites_(std::make_unique<TwoDee::SpriteBuffer>(kSpriteCapacity, 0, false, true)) {}

LoadingIndicator::~LoadingIndicator() = default;

LoadingFigurePose LoadingIndicator::ComputePose(float time, float viewportWidth, float viewportHeight) {
  const LoadingFigureFrame& first = kLoadingFigureFrames[kSequence[0]];
  // The first frame alone sets the origin, on whole pixels: at 1920 x 1080 it is 936 (960 - 24)
  // and 474 (540 - 65.7, truncated).
  const float x0 = std::trunc(viewportWidth * 0.5f - first.width * kScaleX * 0.5f);
  const float y0 = std::trunc(viewportHeight * 0.5f - first.height * kScaleY * 0.5f);
  // Negative or huge times wrap like the unsigned step count they become.
  const double steps = std::trunc(static_cast<double>(time) * 10.0);
  // The fmod keeps the value in range for the integer casts. Time 3.85 gives step 38 and wraps to
  // 0; time -1 becomes 4294967286 and lands on step 34.
  const uint32_t k = static_cast<uint32_t>(static_cast<int64_t>(std::fmod(steps, 4294967296.0))) % kLoopSteps;
  LoadingFigurePose pose;
  // Steps 17 to 37 share the last entry, which holds the final pose.
  pose.frame = kSequence[std::min<uint32_t>(k, kSteps - 1)];
  const LoadingFigureFrame& frame = kLoadingFigureFrames[pose.frame];
  pose.alpha = std::clamp(time, 0.0f, 1.0f);
  // Offsets are taken against the first frame's, so the foot point stays put while frames of
  // different widths alternate.
  pose.left = (frame.offsetX - first.offsetX) * kScaleX + x0;
  pose.right = pose.left + frame.width * kScaleX;
  pose.top = (frame.offsetY - first.offsetY) * kScaleY + y0;
  pose.bottom = pose.top + frame.height * kScaleY;
  return pose;
}

bool LoadingIndicator::BuildSheet() {
  // Dropped before the new surface is made, so a failure cannot leave the old texture in use.
  sheet_.reset();
  const std::vector<uint8_t> pixels = BuildLoadingFigurePicture();
  qon::ResourceHandle surface = Renderer::CreateSurfaceResource(
      kLoadingPictureWidth, kLoadingPictureHeight, 1, Renderer::kFormatPngRgba, pixels.data(), pixels.size());
  if (!surface.IsReady()) return false;
  sheet_ = std::make_unique<TwoDee::SurfaceSheet>(surface, 4);
  for (uint32_t i = 0; i < 4; ++i) {
    const LoadingFigureFrame& f = kLoadingFigureFrames[i];
    sheet_->SetFrameRect(i, static_cast<float>(f.x), static_cast<float>(f.y), static_cast<float>(f.x + f.width),
                         static_cast<float>(f.y + f.height), false);
  }
  return true;
}

void LoadingIndicator::Refresh() { BuildSheet(); }

void LoadingIndicator::Draw() {
  if (!sheet_ && !BuildSheet()) return;  // no texture: nothing rather than a white box
  const LoadingFigurePose pose = ComputePose(time_, static_cast<float>(Renderer::GetViewportWidth()),
                                             static_cast<float>(Renderer::GetViewportHeight()));
  if (pose.alpha <= 0.0f) return;  // fully transparent over the cleared screen: nothing would show
  qon::Vector2 topLeft, bottomRight;
  sheet_->GetFrameRect(static_cast<uint32_t>(pose.frame), topLeft, bottomRight);
  sprites_->AddSprite(pose.left, pose.top, pose.right, pose.bottom, 0.0f, topLeft.x, topLeft.y, bottomRight.x,
                      bottomRight.y, 1.0f, 1.0f, 1.0f, pose.alpha, sheet_->GetSurface());
  sprites_->Flush(Renderer::GetDefaultEffect(true, true));
}
