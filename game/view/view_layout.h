#pragma once
// Where the 1822 x 985 frame lies on the viewport: the frame keeps the aspect of
// the classic picture's shown rows (320 wide, pixels 1.2 times as high as wide)
// and is letterboxed or pillarboxed, scaled about the centre by the display
// scale. Pure arithmetic, so that layouts can be checked without a window.

#include <cstdint>

#include "render/render_state.h"

inline constexpr float kFrameWidth = 1822.0f;
inline constexpr float kFrameHeight = 985.0f;
inline constexpr float kLayoutScaleRows = 671.04f;  // the interface scale is the frame height over this

struct ViewLayout {
  float rows = 0.0f;    // shown classic rows (144 with the verb area hidden, 200 with it)
  float aspect = 0.0f;  // frame aspect F = 320 / (rows x 1.2)
  float frameWidth = 0.0f, frameHeight = 0.0f;  // f and h: the frame in viewport pixels
  float margin = 0.0f;  // m
  float xFit = 1.0f, yFit = 1.0f, yShift = 0.0f;
  int32_t scissorX = 0, scissorY = 0, scissorWidth = 0, scissorHeight = 0;  // GL window coordinates
  Renderer::Matrix16 projection{};  // frame units to clip space
};

// A screen rectangle (pixels, y down).
struct DisplayRect {
  float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
  float Right() const { return left + width; }
  float Bottom() const { return top + height; }
};

// The largest rectangle of the aspect inside r, centred across its free axis.
DisplayRect FitRect(float aspect, const DisplayRect& r);
// Where the room shows on screen: a 1.85 rectangle fitted in the display, or,
// with the classic verb bar under a remastered room, the top of the 4:3 box.
DisplayRect ComputeViewRect(const DisplayRect& display, bool verbBarUnderRoom);

// s(x) = 3x^2 - 2x^3 of x clamped to [0, 1].
float Smoothstep(float x);

// rowsA and rowsB: the rows of the remastered and the classic layout; t moves
// between them; displayScale is the Game's blended display scale (1.0).
ViewLayout ComputeViewLayoutFor(float viewportWidth, float viewportHeight, float displayScale, float rowsA,
                                float rowsB, float t);
