/*
 * Draws shapes, pictures and lettering into one float buffer by premultiplied source-over
 * blending. Most shapes reach Cover as a bounding box, an inside test and a colour function; Cover
 * turns the test's hits into a coverage and passes the pixel to BlendPremultiplied. Place, Blit
 * and whole-pixel gradients work out their own pixels and blend directly, while Shadow and Tint
 * rewrite the buffer in place. Colours arrive straight and are multiplied by their alpha just
 * before blending; FromImage and ToImage convert at the borders. Shadow takes its shape from the
 * alpha drawn so far, so call it after the drawing that casts it.
 */
#include "tools/assets/compose_canvas.h"

#include <algorithm>
#include <cmath>

namespace Assets {

namespace {

constexpr int kSamples = 4;  // a side of the sample grid of one pixel
constexpr double kPi = 3.14159265358979323846;

// One pass of a box filter of half-width k along rows (stride 1) or columns.
void BoxPass(std::vector<float>& values, uint32_t width, uint32_t height, int k, bool alongRows) {
  // Both directions share one loop: a line is a row or a column, and `step` is the distance in
  // `values` between neighbours on it.
  const uint32_t lines = alongRows ? height : width;
  const uint32_t length = alongRows ? width : height;
  const size_t step = alongRows ? 1 : width;
  // sums[i] holds the total of the first i values, so a window's sum is one subtraction and the
  // cost does not grow with k. The buffers are reused for every line.
  std::vector<float> line(length), sums(length + 1);
  for (uint32_t l = 0; l < lines; ++l) {
    const size_t start = alongRows ? static_cast<size_t>(l) * width : l;
    for (uint32_t i = 0; i < length; ++i) line[i] = values[start + i * step];
    sums[0] = 0;
    for (uint32_t i = 0; i < length; ++i) sums[i + 1] = sums[i] + line[i];
    for (uint32_t i = 0; i < length; ++i) {
      const int64_t lo = std::max<int64_t>(0, static_cast<int64_t>(i) - k);
      const int64_t hi = std::min<int64_t>(length, static_cast<int64_t>(i) + k + 1);
      // The divisor stays 2k + 1 where the window is cut off at an end, so whatever lies outside
      // counts as zero. With k = 1 a line of three ones becomes 2/3, 1, 2/3.
      values[start + i * step] = (sums[hi] - sums[lo]) / static_cast<float>(2 * k + 1);
    }
  }
}

struct PixelBox {
  int64_t x0, y0, x1, y1;  // the columns x0 .. x1 - 1 and rows y0 .. y1 - 1
};

// The canvas pixels a box of real coordinates touches.
PixelBox PixelsTouched(double left, double top, double right, double bottom, uint32_t width, uint32_t height) {
  // Rounds outwards, then clips to the canvas: left -0.5 and right 2.2 give columns 0, 1 and 2. A
  // box wholly outside gets x1 <= x0 or y1 <= y0, so the callers' loops do not run and need no
  // check of their own.
  return {std::max<int64_t>(0, static_cast<int64_t>(std::floor(left))),
          std::max<int64_t>(0, static_cast<int64_t>(std::floor(top))),
          std::min<int64_t>(width, static_cast<int64_t>(std::ceil(right))),
          std::min<int64_t>(height, static_cast<int64_t>(std::ceil(bottom)))};
}

// The colour t of the way from one colour to the other, mixed premultiplied so
// that a fade into a transparent colour keeps its hue.
PaintColour MixPremultiplied(PaintColour from, PaintColour to, float t) {
  const float a = from.a + (to.a - from.a) * t;
  // A result without alpha has no colour to recover, and the division below would be by zero.
  if (a <= 0) return PaintColour{};
  // Weighs each colour by its alpha, then divides by the mixed alpha to return a straight colour.
  // Halfway from opaque red to transparent black, a is 0.5 and red is (1 + (0 - 1) * 0.5) / 0.5 =
  // 1, so the fade does not darken.
  const auto mix = [&](float f, float g) { return (f * from.a + (g * to.a - f * from.a) * t) / a; };
  return PaintColour{mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), a};
}

// Scales the ellipse to a unit circle and compares squared distances. Both radii must be non-zero;
// callers check them first.
bool InsideEllipse(double x, double y, double cx, double cy, double rx, double ry) {
  const double u = (x - cx) / rx, v = (y - cy) / ry;
  return u * u + v * v <= 1.0;
}

}  // namespace

// Red sits in the highest byte and alpha in the lowest: 0xFF000080 gives r = 1, g = b = 0 and a =
// 128 / 255, about 0.5.
PaintColour PaintColour::FromRgba(uint32_t rgba) {
  return {((rgba >> 24) & 0xFF) / 255.0f, ((rgba >> 16) & 0xFF) / 255.0f, ((rgba >> 8) & 0xFF) / 255.0f,
          (rgba & 0xFF) / 255.0f};
}

ComposeCanvas::ComposeCanvas(uint32_t width, uint32_t height, PaintColour fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4) {
  // The fill is premultiplied once, and i % 4 then picks the channel. The default fill is all
  // zero, a fully transparent canvas.
  const float p[4] = {fill.r * fill.a, fill.g * fill.a, fill.b * fill.a, fill.a};
  for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = p[i % 4];
}

ComposeCanvas ComposeCanvas::FromImage(const AssetImage& image) {
  ComposeCanvas canvas(image.width, image.height);
  // Bounded by both buffers: if the image holds fewer bytes than its size promises, the remaining
  // pixels stay transparent.
  for (size_t i = 0; i + 3 < image.rgba.size() && i + 3 < canvas.pixels_.size(); i += 4) {
    const float a = image.rgba[i + 3] / 255.0f;
    for (int k = 0; k < 3; ++k) canvas.pixels_[i + k] = image.rgba[i + k] / 255.0f * a;
    canvas.pixels_[i + 3] = a;
  }
  return canvas;
}

AssetImage ComposeCanvas::ToImage() const {
  AssetImage image;
  image.width = width_;
  image.height = height_;
  image.rgba.resize(pixels_.size());
  // Clamps before rounding, because a value just outside 0..1 would wrap when cast to a byte.
  const auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    const float a = pixels_[i + 3];
    // Divides the alpha back out. A pixel with no alpha is written as black instead of dividing by
    // zero.
    for (int k = 0; k < 3; ++k) image.rgba[i + k] = a > 0 ? byte(pixels_[i + k] / a) : 0;
    image.rgba[i + 3] = byte(a);
  }
  return image;
}

// Writes without a bounds check, so callers must clip x and y first. Coverage scales colour and
// alpha alike: opaque white at coverage 0.5 over opaque black gives keep = 0.5, colour 0.5 and
// alpha 0.5 + 0.5 = 1.
void ComposeCanvas::BlendPremultiplied(uint32_t x, uint32_t y, const float* p, float coverage) {
  float* d = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  const float keep = 1.0f - p[3] * coverage;
  for (int k = 0; k < 4; ++k) d[k] = p[k] * coverage + d[k] * keep;
}

template <typename Inside, typename ColourAt>
void ComposeCanvas::Cover(double left, double top, double right, double bottom, const Inside& inside,
                          const ColourAt& colourAt) {
  const auto [x0, y0, x1, y1] = PixelsTouched(left, top, right, bottom, width_, height_);
  // Samples sit at the centres of their grid cells, at 0.125, 0.375, 0.625 and 0.875 within the
  // pixel.
  const auto at = [](int64_t p, int i) { return p + (i + 0.5) / kSamples; };
  for (int64_t y = y0; y < y1; ++y) {
    for (int64_t x = x0; x < x1; ++x) {
      // The four corner samples and the centre decide most pixels: all in,
      // the pixel is covered; all out, it is left. Only edges take every sample.
      const int probes = inside(at(x, 0), at(y, 0)) + inside(at(x, kSamples - 1), at(y, 0)) +
                         inside(at(x, 0), at(y, kSamples - 1)) + inside(at(x, kSamples - 1), at(y, kSamples - 1)) +
                         inside(x + 0.5, y + 0.5);
      int count = probes == 5 ? kSamples * kSamples : 0;
      if (probes > 0 && probes < 5) {
        // For a box ending at x = 2.5, pixel 2 has its sample columns 0.125 and 0.375 inside: 8 of
        // 16 samples, a coverage of 0.5.
        for (int j = 0; j < kSamples; ++j) {
          for (int i = 0; i < kSamples; ++i) count += inside(at(x, i), at(y, j)) ? 1 : 0;
        }
      }
      if (count == 0) continue;
      // The colour is asked for once, at the pixel's centre, however many samples hit. That centre
      // may lie outside the shape on an edge pixel, so colour functions must cope with points
      // slightly beyond it.
      const PaintColour c = colourAt(x + 0.5, y + 0.5);
      const float p[4] = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
      BlendPremultiplied(static_cast<uint32_t>(x), static_cast<uint32_t>(y), p,
                         static_cast<float>(count) / (kSamples * kSamples));
    }
  }
}

void ComposeCanvas::FillRect(double x, double y, double w, double h, PaintColour colour) {
  // With equal end colours the gradient is flat, and the rectangle gains Gradient's whole-pixel
  // path and its refusal of empty sizes.
  Gradient(x, y, w, h, colour, colour, false);
}

void ComposeCanvas::FillRounded(double x, double y, double w, double h, double radius, PaintColour colour) {
  // Capped at half the shorter side so that the corner centres do not cross, which would hand
  // std::clamp a reversed range below. In a 10 x 4 box a radius of 5 becomes 2.
  const double r = std::clamp(radius, 0.0, std::min(w, h) / 2);
  Cover(
      x, y, x + w, y + h,
      [=](double px, double py) {
        if (px < x || py < y || px >= x + w || py >= y + h) return false;
        // (cx, cy) is the nearest point of the rectangle shrunk by r. Only near a corner do both
        // distances count: in a 10 x 10 box at the origin with r = 2, the point (0.5, 0.5) is
        // compared with (2, 2), and 4.5 > 4 leaves it out.
        const double cx = std::clamp(px, x + r, x + w - r), cy = std::clamp(py, y + r, y + h - r);
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
      },
      [=](double, double) { return colour; });
}

void ComposeCanvas::Frame(double x, double y, double w, double h, double thickness, PaintColour colour) {
  const double t = std::max(0.0, thickness);
  Cover(
      x, y, x + w, y + h,
      [=](double px, double py) {
        if (px < x || py < y || px >= x + w || py >= y + h) return false;
        // The border grows inwards from the rectangle. With t = 0 none of the four tests can hold
        // after the line above, so nothing is drawn; from half the shorter side upwards the frame
        // is solid.
        return px < x + t || py < y + t || px >= x + w - t || py >= y + h - t;
      },
      [=](double, double) { return colour; });
}

void ComposeCanvas::Gradient(double x, double y, double w, double h, PaintColour from, PaintColour to, bool across) {
  // Also keeps the divisions by w and h in colourAt valid.
  if (w <= 0 || h <= 0) return;
  // Whole-pixel rectangles (the common case) cover every pixel fully.
  const bool whole = x == std::floor(x) && y == std::floor(y) && w == std::floor(w) && h == std::floor(h);
  // The position is measured at pixel centres, so a gradient four pixels high takes t = 0.125,
  // 0.375, 0.625 and 0.875 and does not quite reach its end colours. The clamp holds edge pixels
  // whose centres fall outside to the end colours.
  const auto colourAt = [=](double px, double py) {
    return MixPremultiplied(from, to, static_cast<float>(std::clamp(across ? (px - x) / w : (py - y) / h, 0.0, 1.0)));
  };
  if (!whole) {
    Cover(
        x, y, x + w, y + h, [=](double px, double py) { return px >= x && py >= y && px < x + w && py < y + h; },
        colourAt);
    return;
  }
  // No inside test is needed here, since clipping to the box already selects exactly the covered
  // pixels.
  const auto [x0, y0, x1, y1] = PixelsTouched(x, y, x + w, y + h, width_, height_);
  for (int64_t py = y0; py < y1; ++py) {
    for (int64_t px = x0; px < x1; ++px) {
      const PaintColour c = colourAt(px + 0.5, py + 0.5);
      const float p[4] = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
      BlendPremultiplied(static_cast<uint32_t>(px), static_cast<uint32_t>(py), p, 1.0f);
    }
  }
}

void ComposeCanvas::FillEllipse(double cx, double cy, double rx, double ry, PaintColour colour) {
  if (rx <= 0 || ry <= 0) return;
  Cover(
      cx - rx, cy - ry, cx + rx, cy + ry,
      [=](double px, double py) { return InsideEllipse(px, py, cx, cy, rx, ry); },
      [=](double, double) { return colour; });
}

void ComposeCanvas::Ring(double cx, double cy, double rx, double ry, double thickness, PaintColour colour) {
  if (rx <= 0 || ry <= 0) return;
  // Once the thickness reaches either radius there is no hole left and the ring is a filled
  // ellipse: radii 10 and 3 with thickness 3 give iy = 0. Testing ix and iy first also keeps
  // InsideEllipse from dividing by zero.
  const double ix = rx - thickness, iy = ry - thickness;
  Cover(
      cx - rx, cy - ry, cx + rx, cy + ry,
      [=](double px, double py) {
        return InsideEllipse(px, py, cx, cy, rx, ry) && (ix <= 0 || iy <= 0 || !InsideEllipse(px, py, cx, cy, ix, iy));
      },
      [=](double, double) { return colour; });
}

void ComposeCanvas::Radial(double cx, double cy, double rx, double ry, PaintColour centre, PaintColour edge) {
  if (rx <= 0 || ry <= 0) return;
  Cover(
      cx - rx, cy - ry, cx + rx, cy + ry,
      [=](double px, double py) { return InsideEllipse(px, py, cx, cy, rx, ry); },
      [=](double px, double py) {
        const double u = (px - cx) / rx, v = (py - cy) / ry;
        // The distance is in units of the radii, 0 at the centre and 1 on the rim. The minimum
        // stops rim pixels whose centres lie outside from running past the edge colour.
        return MixPremultiplied(centre, edge, static_cast<float>(std::min(1.0, std::sqrt(u * u + v * v))));
      });
}

void ComposeCanvas::FillPolygon(const std::vector<PaintPoint>& points, PaintColour colour) {
  if (points.size() < 3) return;
  double left = points[0].x, right = left, top = points[0].y, bottom = top;
  for (const PaintPoint& p : points) {
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  // The points are captured by reference, which holds because Cover finishes before this call
  // returns.
  Cover(
      left, top, right, bottom,
      [&points](double px, double py) {
        bool in = false;
        // j trails i and starts at the last point, so the closing edge is tested without repeating
        // the first point in the list.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
          const PaintPoint& a = points[i];
          const PaintPoint& b = points[j];
          // Flips `in` for each edge that a ray towards greater x crosses. The first condition
          // excludes level edges, so b.y - a.y is never zero, and counts a corner shared by two
          // edges consistently.
          if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
      },
      [=](double, double) { return colour; });
}

void ComposeCanvas::Line(PaintPoint from, PaintPoint to, double thickness, PaintColour colour) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length <= 0 || thickness <= 0) return;
  // The line's normal, half the thickness long. From (0, 0) to (10, 0) with thickness 2 it is (0,
  // 1), giving a rectangle from y = -1 to y = 1 that ends flat at both points.
  const double nx = -dy / length * thickness / 2, ny = dx / length * thickness / 2;
  FillPolygon({{from.x + nx, from.y + ny}, {to.x + nx, to.y + ny}, {to.x - nx, to.y - ny}, {from.x - nx, from.y - ny}},
              colour);
}

void ComposeCanvas::Place(const ComposeCanvas& picture, double x, double y, double w, double h, double degrees,
                          bool smooth) {
  if (w <= 0 || h <= 0 || picture.width_ == 0 || picture.height_ == 0) return;
  const double turn = degrees * kPi / 180.0;
  const double c = std::cos(turn), s = std::sin(turn);
  const double cx = x + w / 2, cy = y + h / 2;
  // The corners turned counter-clockwise as seen (y grows downwards).
  double left = cx, right = cx, top = cy, bottom = cy;
  for (const double u : {-w / 2, w / 2}) {
    for (const double v : {-h / 2, h / 2}) {
      // With degrees = 90, the middle of the right side (u = w / 2, v = 0) lands at (cx, cy - w /
      // 2), straight above the centre. The sampling loop below must apply the exact inverse, or
      // the box would clip the picture.
      const double px = cx + u * c + v * s, py = cy - u * s + v * c;
      left = std::min(left, px), right = std::max(right, px);
      top = std::min(top, py), bottom = std::max(bottom, py);
    }
  }
  // Unturned and not shrunk, one sample a pixel is enough; otherwise 16 are averaged so that
  // source pixels are not skipped and turned edges come out smooth.
  const bool straight = degrees == 0 && w >= picture.width_ && h >= picture.height_;
  const int n = straight ? 1 : kSamples;
  const double toSourceX = picture.width_ / w, toSourceY = picture.height_ / h;
  // Coordinates beyond the picture repeat its border pixel, which interpolation relies on when it
  // asks for column -1 or width.
  const auto texel = [&picture](int64_t sx, int64_t sy, int k) {
    sx = std::clamp<int64_t>(sx, 0, picture.width_ - 1);
    sy = std::clamp<int64_t>(sy, 0, picture.height_ - 1);
    return picture.pixels_[(static_cast<size_t>(sy) * picture.width_ + static_cast<size_t>(sx)) * 4 + k];
  };
  const auto [x0, y0, x1, y1] = PixelsTouched(left, top, right, bottom, width_, height_);
  for (int64_t py = y0; py < y1; ++py) {
    for (int64_t px = x0; px < x1; ++px) {
      float sum[4] = {0, 0, 0, 0};
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
          const double dx = px + (i + 0.5) / n - cx, dy = py + (j + 0.5) / n - cy;
          // Back into the unturned rectangle, then into source pixels.
          const double u = dx * c - dy * s + w / 2, v = dx * s + dy * c + h / 2;
          // A sample outside the rectangle adds nothing but still counts in the n * n divisor, so
          // edge pixels become partly transparent.
          if (u < 0 || v < 0 || u >= w || v >= h) continue;
          const double sx = u * toSourceX, sy = v * toSourceY;
          for (int k = 0; k < 4; ++k) {
            if (!smooth) {
              sum[k] += texel(static_cast<int64_t>(sx), static_cast<int64_t>(sy), k);
              continue;
            }
            // Source pixel centres lie at halves, hence the shift: sx = 1.0 gives fx = 0.5, an
            // even mix of columns 0 and 1. Channels can be mixed independently because the source
            // is premultiplied.
            const double fx = sx - 0.5, fy = sy - 0.5;
            const int64_t ix = static_cast<int64_t>(std::floor(fx)), iy = static_cast<int64_t>(std::floor(fy));
            const float ax = static_cast<float>(fx - ix), ay = static_cast<float>(fy - iy);
            const float top0 = texel(ix, iy, k) + (texel(ix + 1, iy, k) - texel(ix, iy, k)) * ax;
            const float bottom0 = texel(ix, iy + 1, k) + (texel(ix + 1, iy + 1, k) - texel(ix, iy + 1, k)) * ax;
            sum[k] += top0 + (bottom0 - top0) * ay;
          }
        }
      }
      const float share = 1.0f / static_cast<float>(n * n);
      for (float& v : sum) v *= share;
      if (sum[3] <= 0) continue;
      // Coverage is already contained in the averaged alpha, so it must not be applied again.
      BlendPremultiplied(static_cast<uint32_t>(px), static_cast<uint32_t>(py), sum, 1.0f);
    }
  }
}

void ComposeCanvas::Blit(const AssetImage& sheet, uint32_t sx, uint32_t sy, uint32_t sw, uint32_t sh, int32_t x,
                         int32_t y, uint32_t w, uint32_t h, PaintColour colour) {
  if (sw == 0 || sh == 0 || w == 0 || h == 0) return;
  for (uint32_t j = 0; j < h; ++j) {
    const int64_t py = static_cast<int64_t>(y) + j;
    if (py < 0 || py >= height_) continue;
    // Nearest source row, multiplied in 64 bits so that j * sh cannot overflow. Stretching 4 rows
    // over 8 reads rows 0, 0, 1, 1, 2, 2, 3, 3.
    const uint32_t ty = sy + static_cast<uint32_t>(static_cast<uint64_t>(j) * sh / h);
    for (uint32_t i = 0; i < w; ++i) {
      const int64_t px = static_cast<int64_t>(x) + i;
      if (px < 0 || px >= width_) continue;
      const uint32_t tx = sx + static_cast<uint32_t>(static_cast<uint64_t>(i) * sw / w);
      // Source pixels beyond the sheet are skipped, not clamped, so neighbouring border pixels are
      // not smeared into the lettering.
      if (tx >= sheet.width || ty >= sheet.height) continue;
      const uint8_t* t = &sheet.rgba[(static_cast<size_t>(ty) * sheet.width + tx) * 4];
      const float a = colour.a * t[3] / 255.0f;
      if (a <= 0) continue;
      const float p[4] = {colour.r * t[0] / 255.0f * a, colour.g * t[1] / 255.0f * a, colour.b * t[2] / 255.0f * a, a};
      BlendPremultiplied(static_cast<uint32_t>(px), static_cast<uint32_t>(py), p, 1.0f);
    }
  }
}

void ComposeCanvas::Shadow(double dx, double dy, double radius, PaintColour colour) {
  if (width_ == 0 || height_ == 0) return;
  // The offset is rounded to whole pixels, which lets the alpha be copied without interpolation.
  const int64_t ox = std::lround(dx), oy = std::lround(dy);
  // A separate plane, because the blur must not disturb the picture. Places whose source falls off
  // the canvas keep alpha 0.
  std::vector<float> alpha(static_cast<size_t>(width_) * height_, 0.0f);
  for (int64_t y = 0; y < height_; ++y) {
    for (int64_t x = 0; x < width_; ++x) {
      const int64_t fx = x - ox, fy = y - oy;
      if (fx < 0 || fy < 0 || fx >= width_ || fy >= height_) continue;
      alpha[static_cast<size_t>(y) * width_ + x] = pixels_[(static_cast<size_t>(fy) * width_ + fx) * 4 + 3];
    }
  }
  // Three box passes each way come close to a Gaussian reaching `radius`.
  const int k = std::max(1, static_cast<int>(std::lround(radius / 3.0)));
  // A radius of 12 gives k = 4, and three passes of 4 reach 12 pixels. Since k is at least 1, even
  // radius 0 softens slightly.
  for (int pass = 0; pass < 3; ++pass) {
    BoxPass(alpha, width_, height_, k, true);
    BoxPass(alpha, width_, height_, k, false);
  }
  for (size_t i = 0; i < alpha.size(); ++i) {
    float* d = &pixels_[i * 4];
    const float a = alpha[i] * colour.a;
    // Blends underneath: only the share the existing pixel lets through receives shadow. Over
    // alpha 0.25 a shadow of 0.5 adds 0.375, and an opaque pixel stays as it is.
    const float behind = 1.0f - d[3];
    d[0] += colour.r * a * behind;
    d[1] += colour.g * a * behind;
    d[2] += colour.b * a * behind;
    d[3] += a * behind;
  }
}

void ComposeCanvas::Tint(PaintColour colour) {
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    float* d = &pixels_[i];
    if (d[3] <= 0) continue;
    for (int k = 0; k < 3; ++k) {
      // Mixing is done on the straight colour and multiplied back by the unchanged alpha. A
      // channel at 0.2 tinted towards 1 with alpha 0.5 becomes 0.6 before that.
      const float straight = d[k] / d[3];
      const float target = k == 0 ? colour.r : k == 1 ? colour.g : colour.b;
      d[k] = (straight + (target - straight) * colour.a) * d[3];
    }
  }
}

}  // namespace Assets
