#pragma once
// The three kinds of credits row: a text line, a pair of texts in two columns
// either side of the centre (a role and a name), and a picture from a sprite
// bundle. Texts are held as Latin-1, the bitmap fonts' one byte a character.

#include <cstdint>

#include "runtime/resource_handle.h"
#include "runtime/string.h"
#include "scene/credits.h"

namespace Credits {

class TextRow final : public Row {
 public:
  void Draw(const Credits& credits, const qon::Vector2& base, float alpha, TwoDee::SpriteBuffer* buffer) const override;
  void PlaceHorizontally(const Credits& credits, float contentWidth) override;
  qon::Vector2 Measure(const Credits& credits) override;

  qon::String text;
};

class CreditsRow final : public Row {
 public:
  void Draw(const Credits& credits, const qon::Vector2& base, float alpha, TwoDee::SpriteBuffer* buffer) const override;
  void PlaceHorizontally(const Credits& credits, float contentWidth) override;
  qon::Vector2 Measure(const Credits& credits) override;

  qon::String leftText, rightText;
  float gap = 0.0f;
  uint32_t leftFont = 0, leftColour = 0;
  uint32_t leftVerticalAlign = 0, rightVerticalAlign = 0;
  qon::Vector2 rightSize, leftSize;
  qon::Vector2 rightPosition, leftPosition;
};

class ImageRow final : public Row {
 public:
  void Draw(const Credits& credits, const qon::Vector2& base, float alpha, TwoDee::SpriteBuffer* buffer) const override;
  void PlaceHorizontally(const Credits& credits, float contentWidth) override;
  qon::Vector2 Measure(const Credits& credits) override;

  uint32_t image = 0;
  uint32_t spriteHash = 0;
  qon::ResourceHandle sprite;         // found on Measure while the bundle is loaded
  float width = 0.0f, height = 0.0f;  // wanted, virtual units; 0: from the sprite
};

}  // namespace Credits
