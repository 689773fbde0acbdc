#pragma once
// The picture composer's canvas: premultiplied floating-point RGBA on which
// shapes are drawn with their edges smoothed (4 x 4 samples a pixel), pictures
// are placed scaled and turned, and halos and shadows are laid behind what is
// drawn. Every drawing blends over what is there ("source over").

#include <cstdint>
#include <vector>

#include "tools/assets/asset_image.h"

namespace Assets {

struct PaintColour {
  float r = 0, g = 0, b = 0, a = 0;  // straight (not premultiplied), 0..1

  static PaintColour FromRgba(uint32_t rgba);  // 0xRRGGBBAA
};

struct PaintPoint {
  double x = 0, y = 0;
};

class ComposeCanvas {
 public:
  ComposeCanvas() = default;
  ComposeCanvas(uint32_t width, uint32_t height, PaintColour fill = {});
  static ComposeCanvas FromImage(const AssetImage& image);

  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  AssetImage ToImage() const;  // straight 8-bit RGBA, rounded

  // Shapes. Coordinates are in pixels, (0, 0) the top left corner of the
  // top left pixel; a pixel is covered by the share of its 16 samples inside.
  void FillRect(double x, double y, double w, double h, PaintColour colour);
  void FillRounded(double x, double y, double w, double h, double radius, PaintColour colour);
  void Frame(double x, double y, double w, double h, double thickness, PaintColour colour);
  void Gradient(double x, double y, double w, double h, PaintColour from, PaintColour to, bool across);
  void FillEllipse(double cx, double cy, double rx, double ry, PaintColour colour);
  void Ring(double cx, double cy, double rx, double ry, double thickness, PaintColour colour);
  void Radial(double cx, double cy, double rx, double ry, PaintColour centre, PaintColour edge);
  void FillPolygon(const std::vector<PaintPoint>& points, PaintColour colour);  // even-odd rule
  void Line(PaintPoint from, PaintPoint to, double thickness, PaintColour colour);

  // A picture stretched into the w x h rectangle at (x, y), turned counter-
  // clockwise (as seen) by `degrees` about the rectangle's centre. Sharp
  // placing takes the nearest source pixel, smooth placing interpolates.
  void Place(const ComposeCanvas& picture, double x, double y, double w, double h, double degrees, bool smooth);

  // Source-pixel blocks of a font sheet: the rectangle (sx, sy, sw, sh) of
  // `sheet` stretched over the whole-pixel rectangle (x, y, w, h), nearest
  // pixel, multiplied by the colour. Lettering stays as sharp as its sheet.
  void Blit(const AssetImage& sheet, uint32_t sx, uint32_t sy, uint32_t sw, uint32_t sh, int32_t x, int32_t y,
            uint32_t w, uint32_t h, PaintColour colour);

  // A soft copy of what is drawn so far, in one colour, moved by (dx, dy) and
  // blurred over about `radius` pixels, laid behind it.
  void Shadow(double dx, double dy, double radius, PaintColour colour);
  // Mixes the colour into every drawn pixel by the colour's alpha; alpha stays.
  void Tint(PaintColour colour);

 private:
  // Blends colourAt(x, y) over every pixel of the box by the share of its
  // samples for which inside(x, y) holds.
  template <typename Inside, typename ColourAt>
  void Cover(double left, double top, double right, double bottom, const Inside& inside, const ColourAt& colourAt);
  void BlendPremultiplied(uint32_t x, uint32_t y, const float* premultiplied, float coverage);

  uint32_t width_ = 0, height_ = 0;
  std::vector<float> pixels_;  // premultiplied RGBA, rows top to bottom
};

}  // namespace Assets
