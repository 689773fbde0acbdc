/*
 * Measures, places and draws the three kinds of credits row. Section first calls Layout, which
 * stores each row's size and y, and calls PlaceHorizontally once the widest row is known; Draw
 * then reads what these stored. Fonts and colours are held as indexes and looked up in Credits at
 * each use. A font or picture that is not ready measures as zero and draws nothing.
 */
#include "scene/credit_rows.h"

#include <algorithm>

#include "scene/bundle.h"
#include "twodee/image.h"
#include "twodee/text/sprite_font.h"
#include "twodee/twodee_resources.h"
#include "twodee/virtual_resolution.h"

namespace Credits {
namespace {

const TwoDee::Text::SpriteFont* FontOf(const Credits& credits, uint32_t index) {
  return TwoDee::GetReadyFont(credits.GetFont(static_cast<int32_t>(index)));
}

qon::Colour Faded(const Credits& credits, uint32_t index, float alpha) {
  qon::Colour colour = credits.GetColour(static_cast<int32_t>(index));
  colour.a *= alpha;
  return colour;
}

// Not clamped, unlike AlignedY, since Section::Measure makes contentWidth at least as wide as each
// row. With a content width of 800 and a row of 300, align 1 gives 250 and align 2 gives 500.
float AlignedX(uint32_t align, float contentWidth, float width) {
  if (align == 1) return (contentWidth - width) * 0.5f;
  if (align == 2) return contentWidth - width;
  return 0.0f;
}

float AlignedY(uint32_t align, float rowHeight, float height) {
  if (align == 1) return std::max((rowHeight - height) * 0.5f, 0.0f);
  if (align == 2) return std::max(rowHeight - height, 0.0f);
  return 0.0f;
}

}  // namespace

// position.y skips the top margin while size.y takes in both margins, so the next row starts at y
// + size.y. With y 100, screen margins 10 and 5 and a measured height of 30, position.y is 110,
// size.y is 45 and the next row starts from 145.
void Row::Layout(const Credits& credits, float y) {
  const float top = TwoDee::VirtualToScreen(qon::Vector2(0.0f, topMargin)).y;
  const float bottom = TwoDee::VirtualToScreen(qon::Vector2(0.0f, bottomMargin)).y;
  position.y = y + top;
  size = Measure(credits);
  size.y += top + bottom;
}

// --- Text line ---

void TextRow::Draw(const Credits& credits, const qon::Vector2& base, float alpha, TwoDee::SpriteBuffer* buffer) const {
  const TwoDee::Text::SpriteFont* sprites = FontOf(credits, font);
  if (sprites == nullptr) return;
  sprites->DrawString(buffer, text.CStr(), base.Add(position).Floor(), 0.0f, Faded(credits, colour, alpha), 0);
}

void TextRow::PlaceHorizontally(const Credits&, float contentWidth) {
  position.x = AlignedX(align, contentWidth, size.x);
}

qon::Vector2 TextRow::Measure(const Credits& credits) {
  const TwoDee::Text::SpriteFont* sprites = FontOf(credits, font);
  return sprites != nullptr ? sprites->MeasureString(text.CStr()) : qon::Vector2();
}

// --- Text pair ---

void CreditsRow::Draw(const Credits& credits, const qon::Vector2& base, float alpha,
                      TwoDee::SpriteBuffer* buffer) const {
  if (const TwoDee::Text::SpriteFont* left = FontOf(credits, leftFont)) {
    left->DrawString(buffer, leftText.CStr(), base.Add(leftPosition), 0.0f, Faded(credits, leftColour, alpha), 0);
  }
  if (const TwoDee::Text::SpriteFont* right = FontOf(credits, font)) {
    right->DrawString(buffer, rightText.CStr(), base.Add(rightPosition), 0.0f, Faded(credits, colour, alpha), 0);
  }
}

// Needs the two text sizes from Measure and position.y and size.y from Layout, so the vertical
// placing waits until here too. For a content width of 800, a gap of 20 and a left text 80 wide,
// the right text starts at 410 and the left at 310.
void CreditsRow::PlaceHorizontally(const Credits&, float contentWidth) {
  const float centre = contentWidth * 0.5f;
  rightPosition.x = centre + gap * 0.5f;
  leftPosition.x = centre - gap * 0.5f - leftSize.x;
  position.x = leftPosition.x;
  leftPosition.y = position.y + AlignedY(leftVerticalAlign, size.y, leftSize.y);
  rightPosition.y = position.y + AlignedY(rightVerticalAlign, size.y, rightSize.y);
}

qon::Vector2 CreditsRow::Measure(const Credits& credits) {
  const TwoDee::Text::SpriteFont* right = FontOf(credits, font);
  const TwoDee::Text::SpriteFont* left = FontOf(credits, leftFont);
  rightSize = right != nullptr ? right->MeasureString(rightText.CStr()) : qon::Vector2();
  leftSize = left != nullptr ? left->MeasureString(leftText.CStr()) : qon::Vector2();
  // Doubling the wider text keeps the gap centred in the row: texts of 80 and 120 with a gap of 20
  // ask for 260, not 220.
  return qon::Vector2(2.0f * std::max(rightSize.x, leftSize.x) + gap, std::max(rightSize.y, leftSize.y));
}

// --- Picture ---

void ImageRow::Draw(const Credits&, const qon::Vector2& base, float alpha, TwoDee::SpriteBuffer* buffer) const {
  const TwoDee::Image* picture = TwoDee::GetReadyImage(sprite);
  if (picture == nullptr) return;
  const float left = base.x + position.x;
  const float top = base.y + position.y;
  picture->DrawInRect(buffer, left, top, left + size.x, top + size.y, 0.0f, qon::Colour(1.0f, 1.0f, 1.0f, alpha));
}

void ImageRow::PlaceHorizontally(const Credits&, float contentWidth) {
  position.x = AlignedX(align, contentWidth, size.x);
}

// While the bundle is not ready, a handle found earlier stays in place. A picture that is not
// ready takes up no room until a later Measure finds it.
qon::Vector2 ImageRow::Measure(const Credits& credits) {
  if (const Bundle* bundle = GetReadyBundle(credits.GetImage(static_cast<int32_t>(image)))) {
    sprite = bundle->FindByHash(spriteHash);
  }
  const TwoDee::Image* picture = TwoDee::GetReadyImage(sprite);
  if (picture == nullptr || picture->GetWidth() == 0 || picture->GetHeight() == 0) return qon::Vector2();
  const float spriteWidth = static_cast<float>(picture->GetWidth());
  const float spriteHeight = static_cast<float>(picture->GetHeight());
  qon::Vector2 wanted(width, height);
  // One missing side follows the sprite's proportions: 200 by 0 with a sprite of 400 by 100
  // becomes 200 by 50. The return above for an empty sprite keeps these divisions from having a
  // zero divisor.
  if (wanted.x == 0.0f && wanted.y == 0.0f) {
    wanted = qon::Vector2(spriteWidth, spriteHeight);
  } else if (wanted.x == 0.0f) {
    wanted.x = wanted.y * spriteWidth / spriteHeight;
  } else if (wanted.y == 0.0f) {
    wanted.y = wanted.x * spriteHeight / spriteWidth;
  }
  return TwoDee::VirtualToScreen(wanted);
}

}  // namespace Credits
