/*
 * Decodes a classic room's picture into RGBA pixels and offers the steps that turn such a picture
 * into tiles. Rendering finds the strip block inside the room's image chunk, decodes it strip by
 * strip into palette indices, then looks up the colours. Scaling and cutting return new images,
 * while tinting changes its image in place. All of them work on rows of 4 bytes a pixel without
 * gaps.
 */
#include "tools/remaster/classic_art.h"

#include <algorithm>
#include <cmath>

#include "classic/engine/classic_data_format.h"
#include "classic/graphics/strip_codecs.h"
#include "runtime/byte_order.h"

namespace classic_art {

namespace {

// A classic block: tag (little-endian word as the engine compares it), then its
// size with the 8-byte header counted, big-endian.
bool FindBlock(const uint8_t* data, size_t size, uint32_t tag, const uint8_t** block, size_t* blockSize) {
  size_t at = 0;
  while (at + 8 <= size) {
    const uint32_t length = qon::LoadBE32(data + at + 4);
    // A length under 8 could not hold its own header, and 0 would keep the loop in place for good.
    // A length beyond the remaining bytes would lead past the end.
    if (length < 8 || length > size - at) return false;
    if (qon::LoadLE32(data + at) == tag) {
      *block = data + at;
      *blockSize = length;
      return true;
    }
    at += length;
  }
  return false;
}

}  // namespace

bool RenderClassicRoom(const classic_builder::ClassicSource& source, int room, Assets::AssetImage* out,
                       std::string* error) {
  const classic_builder::SourceRoom* found = nullptr;
  for (const auto& r : source.rooms) {
    // The search runs on, so the last of several matching rooms is used.
    if (r.number == room) found = &r;
  }
  const std::string name = "classic room " + std::to_string(room);
  if (found == nullptr) return *error = name + " is not declared", false;
  const std::vector<uint8_t>* rmim = nullptr;
  for (const auto& [tag, contents] : found->chunks) {
    if (tag == vrask::format::kTagRMIM) rmim = &contents;
  }
  if (rmim == nullptr) return *error = name + " has no room-image", false;
  const uint8_t *im00 = nullptr, *smap = nullptr;
  size_t im00Size = 0, smapSize = 0;
  // The strips are nested in the image block, so the second search starts behind that block's
  // 8-byte header.
  if (!FindBlock(rmim->data(), rmim->size(), vrask::format::kTagIM00, &im00, &im00Size) ||
      !FindBlock(im00 + 8, im00Size - 8, vrask::kTagSMAP, &smap, &smapSize)) {
    return *error = name + ": its picture has no strips", false;
  }
  const std::vector<uint8_t>* rgb = nullptr;
  for (const auto& palette : source.palettes) {
    if (palette.room == room && palette.index == 0) rgb = &palette.rgb;
  }
  if (rgb == nullptr) return *error = name + " has no palette 0", false;

  const int width = found->width, height = found->height;
  const int strips = width / vrask::kStripWidth;
  // The table follows the 8-byte header with 4 bytes a strip, so two strips need 16 bytes.
  if (8 + 4 * static_cast<size_t>(strips) > smapSize) return *error = name + ": its strip table is cut short", false;
  std::vector<uint8_t> indexed(static_cast<size_t>(width) * height);
  std::vector<uint8_t> strip(static_cast<size_t>(vrask::kBufferPitch) * height);
  for (int s = 0; s < strips; ++s) {
    // Offsets count from the start of the block, header included. A strip ends where the next
    // begins, the last one at the end of the block.
    const uint32_t begin = qon::LoadLE32(smap + 8 + 4 * s);
    const uint32_t end = s + 1 < strips ? qon::LoadLE32(smap + 8 + 4 * (s + 1)) : static_cast<uint32_t>(smapSize);
    bool transparent = false;
    // Empty or out-of-order strips are refused before the length is computed, since end - begin
    // would wrap.
    if (begin >= end || end > smapSize ||
        vrask::decodeStrip(smap + begin, end - begin, strip.data(), height, 0, &transparent) != vrask::StripStatus::kDone) {
      return *error = name + ": strip " + std::to_string(s) + " does not decode", false;
    }
    for (int y = 0; y < height; ++y) {
      // The decoder's rows are kBufferPitch apart and the picture's are width apart, so each row
      // is copied on its own, shifted right by the strips before it.
      std::copy_n(strip.data() + static_cast<size_t>(y) * vrask::kBufferPitch, vrask::kStripWidth,
                  indexed.data() + static_cast<size_t>(y) * width + s * vrask::kStripWidth);
    }
  }
  out->width = static_cast<uint32_t>(width);
  out->height = static_cast<uint32_t>(height);
  out->rgba.assign(indexed.size() * 4, 0);
  for (size_t i = 0; i < indexed.size(); ++i) {
    const size_t c = 3 * static_cast<size_t>(indexed[i]);
    // With four colours the palette has 12 bytes; index 5 would start at byte 15, so it turns
    // black.
    for (int k = 0; k < 3; ++k) out->rgba[4 * i + k] = c + 2 < rgb->size() ? (*rgb)[c + k] : 0;
    out->rgba[4 * i + 3] = 255;
  }
  return true;
}

Assets::AssetImage ScaleSmoothly(const Assets::AssetImage& in, uint32_t width, uint32_t height) {
  Assets::AssetImage out;
  out.width = width;
  out.height = height;
  out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  // inSide - 1 below would wrap for an empty source, so the result stays fully transparent.
  if (in.width == 0 || in.height == 0) return out;
  // Premultiplied copy of the source, in floats.
  std::vector<float> pre(in.rgba.size());
  // Colours are weighted by alpha from 0 to 1, while alpha itself keeps its 0 to 255 range.
  for (size_t i = 0; i < in.rgba.size(); i += 4) {
    const float a = in.rgba[i + 3] / 255.0f;
    for (int k = 0; k < 3; ++k) pre[i + k] = in.rgba[i + k] * a;
    pre[i + 3] = in.rgba[i + 3];
  }
  auto axis = [](uint32_t o, uint32_t outSide, uint32_t inSide, uint32_t* i0, uint32_t* i1, float* f) {
    // Going from 2 pixels to 4, the centres fall at -0.25, 0.25, 0.75 and 1.25.
    const float at = (static_cast<float>(o) + 0.5f) * static_cast<float>(inSide) / static_cast<float>(outSide) - 0.5f;
    // Clamping turns those into 0, 0.25, 0.75 and 1, so the borders repeat the edge pixel. The
    // second index is limited too, and at the last pixel both are the same.
    const float clamped = std::clamp(at, 0.0f, static_cast<float>(inSide - 1));
    *i0 = static_cast<uint32_t>(clamped);
    *i1 = std::min(*i0 + 1, inSide - 1);
    *f = clamped - static_cast<float>(*i0);
  };
  for (uint32_t y = 0; y < height; ++y) {
    uint32_t y0, y1;
    float fy;
    axis(y, height, in.height, &y0, &y1, &fy);
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t x0, x1;
      float fx;
      axis(x, width, in.width, &x0, &x1, &fx);
      float px[4];
      for (int k = 0; k < 4; ++k) {
        auto at = [&](uint32_t xx, uint32_t yy) { return pre[(static_cast<size_t>(yy) * in.width + xx) * 4 + k]; };
        const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
        const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
        px[k] = top + (bottom - top) * fy;
      }
      uint8_t* o = out.rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
      const float a = px[3];
      for (int k = 0; k < 3; ++k) {
        // Dividing by alpha undoes the weighting: a quarter of opaque red beside a transparent
        // pixel has red 63.75 and alpha 63.75, which gives 255 again. Zero alpha has no colour to
        // recover and must not be divided by.
        o[k] = a > 0 ? static_cast<uint8_t>(std::clamp(std::lround(px[k] * 255.0f / a), 0L, 255L)) : 0;
      }
      o[3] = static_cast<uint8_t>(std::clamp(std::lround(a), 0L, 255L));
    }
  }
  return out;
}

void TintVertically(Assets::AssetImage* image, uint32_t top, uint32_t bottom) {
  for (uint32_t y = 0; y < image->height; ++y) {
    // A single row takes the top colour, which also avoids dividing by zero.
    const float t = image->height > 1 ? static_cast<float>(y) / static_cast<float>(image->height - 1) : 0.0f;
    float tint[3];
    for (int k = 0; k < 3; ++k) {
      const float a = static_cast<float>((top >> (16 - 8 * k)) & 0xFF);
      const float b = static_cast<float>((bottom >> (16 - 8 * k)) & 0xFF);
      // Halfway from 0xFF0000 to 0x0000FF red is 127.5 / 255 = 0.5, so white's 255 becomes 127.5
      // and rounds to 128.
      tint[k] = (a + (b - a) * t) / 255.0f;
    }
    uint8_t* row = image->rgba.data() + static_cast<size_t>(y) * image->width * 4;
    for (uint32_t x = 0; x < image->width; ++x) {
      for (int k = 0; k < 3; ++k) row[4 * x + k] = static_cast<uint8_t>(std::lround(row[4 * x + k] * tint[k]));
    }
  }
}

Assets::AssetImage CutTile(const Assets::AssetImage& image, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  Assets::AssetImage tile;
  // A side of 5 becomes 8, and one of 8 stays.
  tile.width = (w + 3) / 4 * 4;
  tile.height = (h + 3) / 4 * 4;
  tile.rgba.resize(static_cast<size_t>(tile.width) * tile.height * 4);
  for (uint32_t ty = 0; ty < tile.height; ++ty) {
    // Rows past the rectangle read its last row again, and columns do the same below: a width of 2
    // reads columns 0, 1, 1, 1.
    const uint32_t sy = y + std::min(ty, h - 1);
    for (uint32_t tx = 0; tx < tile.width; ++tx) {
      const uint32_t sx = x + std::min(tx, w - 1);
      std::copy_n(image.rgba.data() + (static_cast<size_t>(sy) * image.width + sx) * 4, 4,
                  tile.rgba.data() + (static_cast<size_t>(ty) * tile.width + tx) * 4);
    }
  }
  return tile;
}

}  // namespace classic_art
