/*
 * Fits the frame into the viewport and the room into the display. ComputeViewLayoutFor eases the
 * row count through Smoothstep, takes the aspect from it and derives both the scissor rectangle
 * and the projection from the same fitted size, while ComputeViewRect builds on FitRect alone.
 * Widths and heights must be above zero, since they are divided by.
 */
#include "game/view/view_layout.h"

#include <algorithm>
#include <cmath>

float Smoothstep(float x) {
  const float c = std::clamp(x, 0.0f, 1.0f);
  return 3.0f * c * c - 2.0f * c * c * c;
}

// Computed in double precision: in single precision 320 / (200 x 1.2) x 1080
// comes out just under 1440 and the pillarboxed frame loses its last column.
ViewLayout ComputeViewLayoutFor(float viewportWidth, float viewportHeight, float displayScale, float rowsA,
                                float rowsB, float t) {
  ViewLayout layout;
  const double d = displayScale;
  const double W = viewportWidth;
  const double H = viewportHeight;
  const double rows = rowsA + static_cast<double>(Smoothstep(t)) * (rowsB - rowsA);
  const double F = 320.0 / (rows * 1.2);
  double f, h, m, xFit, yFit, yShift;
  // A viewport wider than the frame gets side bars: 1920 x 1080 at 200 rows has F = 4/3, so f is
  // 1440 and m is 480.
  if (W / H > F) {
    h = H * d;
    f = h * F;
    m = W - f;
    xFit = F / (W / H);
    yFit = 1.0;
    yShift = -(1.0 - d);
  } else {
    f = W * d;
    h = f / F;
    m = (1.0 - d) * W;
    xFit = 1.0;
    yFit = (W / H) / F;
    // Minus the free share of the height. Clip height spans 2, so this is also one band's height
    // in clip units: 1036.8 of 1080 gives -0.04.
    yShift = -(H - h) / H;
  }
  layout.rows = static_cast<float>(rows);
  layout.aspect = static_cast<float>(F);
  layout.frameWidth = static_cast<float>(f);
  layout.frameHeight = static_cast<float>(h);
  layout.margin = static_cast<float>(m);
  layout.xFit = static_cast<float>(xFit);
  layout.yFit = static_cast<float>(yFit);
  layout.yShift = static_cast<float>(yShift);
  layout.scissorX = static_cast<int32_t>(std::ceil(m / W * 0.5 * W));
  // GL counts y from the bottom, but the bands are equal, so no flip is needed. The offset rounds
  // up: 21.6 becomes 22.
  layout.scissorY = static_cast<int32_t>(std::ceil(yShift * -0.5 * H));
  layout.scissorWidth = static_cast<int32_t>(f);
  layout.scissorHeight = static_cast<int32_t>(h);
  Renderer::Matrix16& matrix = layout.projection;
  matrix.fill(0.0f);
  matrix[0] = static_cast<float>(xFit * d * 2.0 / kFrameWidth);
  // Negative because frame y runs down and clip y up.
  matrix[5] = static_cast<float>(yFit * d * -2.0 / kFrameHeight);
  matrix[10] = 1.0f;
  // Half the margin in clip units is m / W: 480 of 1920 puts the left edge at -0.75.
  matrix[12] = static_cast<float>(m / W - 1.0);
  matrix[13] = static_cast<float>(yShift + 1.0);
  matrix[15] = 1.0f;
  return layout;
}

DisplayRect FitRect(float aspect, const DisplayRect& r) {
  DisplayRect out;
  if (r.width / r.height > aspect) {
    out.height = r.height;
    out.width = out.height * aspect;
    out.left = r.left + (r.width - out.width) / 2.0f;
    out.top = r.top;
  } else {
    out.width = r.width;
    out.height = out.width / aspect;
    out.left = r.left;
    out.top = r.top + (r.height - out.height) / 2.0f;
  }
  return out;
}

DisplayRect ComputeViewRect(const DisplayRect& display, bool verbBarUnderRoom) {
  constexpr float kRoomAspect = 1.85f;
  if (!verbBarUnderRoom) return FitRect(kRoomAspect, display);
  const DisplayRect box = FitRect(1.3333334f, display);
  DisplayRect view = FitRect(kRoomAspect, box);
  // FitRect centred the view in the box; this moves it to the box's top. On 1920 x 1080 the view
  // is 1440 x 778.4 and its top goes from 150.8 to 0.
  view.top -= (box.height - view.height) / 2.0f;
  return view;
}
