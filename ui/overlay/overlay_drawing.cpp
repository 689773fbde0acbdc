/*
 * Queues one frame of the overlay and flushes it. The control mode decides the content: without
 * the verb bar come the wheel, the compass and the cursor, with it at most the cursor over
 * remastered art. The wheel stores the lit verb's angle for the compass, so it must be drawn
 * first. Both labels measure their text, keep the bubble inside dialogArea_ and then draw it with
 * the wrap width used for measuring. The area of the sentence label is kept in drawnSentenceLabel_
 * and is empty in a frame that shows none.
 */
#include "ui/overlay/vrask_overlay.h"

// The overlay's drawing: its widgets, the verb wheel with its compass and
// label, the cursor and the sentence label above it, all queued into the
// overlay's own sprite buffer and flushed once. Sections: Draw, the cursor,
// the wheel, the label bubbles, the sentence.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/host_hooks.h"
#include "classic/host/in_toilet_phrase.h"
#include "game/input/game_input_controller.h"
#include "game/text/localization_text.h"
#include "runtime/array.h"
#include "runtime/string.h"
#include "twodee/anchored_position.h"
#include "twodee/image.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/sprite_font.h"
#include "twodee/text/text_layout.h"
#include "twodee/twodee_resources.h"
#include "twodee/ui/context.h"
#include "ui/overlay/inventory_widget.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/small_widgets.h"

namespace UI {

namespace {

constexpr float kPi = 3.14159265358979f;
// In units before uiScale_. At scale 1 a plain verb is drawn 2 * 0.455 * 79.2, about 72 pixels
// wide.
constexpr float kIconSize = 79.2f;
const qon::Colour kWhite(1.0f, 1.0f, 1.0f, 1.0f);

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// A blank and the word after the text, cut at the buffer's end.
void AppendWord(char* text, size_t size, const char* word) {
  size_t used = std::strlen(text);
  // The blank and the final zero both need room, or the text stays as it is.
  if (used + 1 >= size) return;
  text[used++] = ' ';
  // One byte is kept for the final zero. With a size of 8, "open" and "door" give "open do" and
  // the zero in the last byte.
  const size_t n = std::min(std::strlen(word), size - used - 1);
  std::memcpy(text + used, word, n);
  text[used + n] = 0;
}

// The half parameter is half the side, and a sprite whose image is not ready is skipped for this
// frame.
void DrawSquare(TwoDee::SpriteBuffer* buffer, const qon::ResourceHandle& sprite, qon::Vector2 centre, float half,
                const qon::Colour& colour) {
  if (const TwoDee::Image* image = ReadyImage(sprite)) {
    image->DrawInRect(buffer, centre.x - half, centre.y - half, centre.x + half, centre.y + half, 0.0f, colour);
  }
}

}  // namespace

// --- Draw ---

void VraskOverlay::Draw() {
  // Called even without a sprite buffer, because it also tells the engine whether to show its own
  // cursor.
  AddFrameSprites();
  if (spriteBuffer_) spriteBuffer_->Flush(qon::ResourceHandle());
}

bool VraskOverlay::IsClassicCursorShown(uint32_t mode) {
  // Both bits are required: classic art without the verb bar is not enough here and depends on the
  // cross-fade test below.
  if ((mode & kVerbBarMode) != 0 && (mode & kClassicArt) != 0) return true;
  // While the looks cross-fade the cursor is the one of the picture that
  // covers the frame more: the classic picture brings its own in the look
  // that plays with the verb bar.
  return host_ != nullptr && host_->IsVerbBarChosen(true) &&
         host_->GetClassicPictureWeight() >= kClassicCursorPictureWeight;
}

void VraskOverlay::AddFrameSprites() {
  const uint32_t mode = GetControlMode();
  const bool classicCursor = IsClassicCursorShown(mode);
  // This comes before the buffer check, so the engine's cursor follows the mode even when nothing
  // can be queued.
  vrask::hostSetClassicCursorVisible(classicCursor ? 1 : 0);
  // Emptied every frame; DrawSentenceLabel fills it again only when it really draws.
  drawnSentenceLabel_ = OverlayRect();
  if (!spriteBuffer_) return;
  if (uiContext_ != nullptr) uiContext_->Draw();
  if ((mode & kVerbBarMode) == 0) {
    if (IsInteractionEnabled()) {
      // DrawWheel sets compassSprites_.angle for the lit verb, which DrawCompass reads right
      // after; in the other order the pin would trail by a frame.
      DrawWheel();
      DrawCompass();
    }
    if (!classicCursor) DrawCursor();
  } else if ((mode & kRemasteredArt) != 0 && !classicCursor) {
    DrawCursor();
  }
}

// --- The cursor ---

bool VraskOverlay::HasHeldItemCursor() {
  // The icon has to be ready as well, so an item whose icon is still loading leaves the ordinary
  // cursor on screen.
  return inventoryWidget_ != nullptr && inventoryWidget_->GetHeldObject() != 0 &&
         ReadyImage(inventoryWidget_->GetHeldIcon()) != nullptr;
}

void VraskOverlay::DrawCursorSprite(const CursorSpriteSet& set) {
  const TwoDee::Image* image = ReadyImage(set.primary.high);
  if (image == nullptr) return;
  // The scale truncated to tenths and rounded up to an even number of tenths.
  const float c = static_cast<float>((static_cast<int32_t>(std::floor(uiScale_ * 10.0f)) + 1) & ~1) * 0.1f;
  const float w = static_cast<float>(image->GetWidth()), h = static_cast<float>(image->GetHeight());
  image->Draw(spriteBuffer_.get(), qon::Vector2(lastCursor_.x - w / 2.0f * c, lastCursor_.y - h / 2.0f * c),
              qon::Vector2(c, c), 0.0f, kWhite);
}

void VraskOverlay::DrawHeldItemCursor() {
  const TwoDee::Image* image = inventoryWidget_ != nullptr ? ReadyImage(inventoryWidget_->GetHeldIcon()) : nullptr;
  if (image == nullptr) return;
  // The item takes uiScale_ as it is, without the even tenths of the ordinary cursor.
  const float s = uiScale_;
  const float w = static_cast<float>(image->GetWidth()), h = static_cast<float>(image->GetHeight());
  image->Draw(spriteBuffer_.get(), qon::Vector2(lastCursor_.x - w / 2.0f * s, lastCursor_.y - h / 2.0f * s),
              qon::Vector2(s, s), 0.0f, kWhite);
}

bool VraskOverlay::IsSentenceLabelShown() {
  // The label also waits while a closed wheel is still fading out.
  if (wheelOpen_ || wheelClock_ > kWheelClosed) return false;
  if (IsDialogShowing()) return false;
  const uint32_t input = GetInputMode();
  const int32_t held = inventoryWidget_ != nullptr ? inventoryWidget_->GetHeldObject() : 0;
  // With touch, only a finger on the screen or a held item gives the sentence a place to belong
  // to.
  if ((input & GameInputController::kTouchMode) != 0 && (input & GameInputController::kFingerDown) == 0 &&
      held == 0) {
    return false;
  }
  // A focused inventory button or pause widget suppresses the label.
  if (inventoryOpen_ && inventoryWidget_ != nullptr && !inventoryWidget_->NoButtonFocused()) return false;
  if (pauseWidget_ != nullptr && pauseWidget_->IsFocused()) return false;
  if ((GetControlMode() & kVerbBarMode) != 0) return false;
  if ((tickFlags_ & (kBusyThisTick | kResetPending | kHoverItemPending | kHoverArrowPending)) != 0) return false;
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  // Without a snapshot the script test counts as passed.
  return !IsEgoWalking() && (snapshot == nullptr || !snapshot->IsScriptRunning(121));
}

void VraskOverlay::DrawCursor() {
  if (!interactionAllowed_) return;
  const uint32_t input = GetInputMode();
  const bool mouse = (input & GameInputController::kMouseMode) != 0;
  const bool touch = (input & GameInputController::kTouchMode) != 0;
  const bool pad = (input & GameInputController::kPadMode) != 0;
  const int32_t held = inventoryWidget_ != nullptr ? inventoryWidget_->GetHeldObject() : 0;
  bool drawn = false;
  // An open wheel hides the cursor for pad and touch; only the mouse keeps it.
  if (!wheelOpen_ || mouse) {
    // Touch shows a cursor only for a held item. The pad shows one with a cursor item, or when
    // neither the inventory nor a dialog is open.
    drawn = mouse || (touch && held != 0) || (pad && (HasCursorItem() || (!inventoryOpen_ && !IsDialogShowing())));
  }
  if (drawn) {
    // HasHeldItemCursor must be tested first: it is true only with an inventory widget, which the
    // call after it relies on.
    if (HasHeldItemCursor() && (!inventoryOpen_ || inventoryWidget_->NoButtonFocused())) {
      DrawHeldItemCursor();
    } else {
      const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
      const int32_t object = snapshot != nullptr && !IsDialogShowing() ? snapshot->objectUnderMouse : 0;
      // The hover sprites need an object under the mouse and no dialog. An open wheel with no verb
      // lit forces the plain ones even over an object.
      DrawCursorSprite((wheelOpen_ && wheelHighlight_ == -1) || object == 0 ? cursorSprites_ : hoverCursorSprites_);
    }
  }
  // The label does not depend on whether a cursor was drawn above.
  if (!IsSentenceLabelShown()) return;
  const char* text = BuildSentenceLine(false);
  const TwoDee::Image* crosshair = ReadyImage(cursorSprites_.primary.high);
  if (text == nullptr) return;
  const float h = crosshair != nullptr ? static_cast<float>(crosshair->GetHeight()) : 0.0f;
  // A crosshair 40 high at scale 2 gives an offset of -120, which puts the text above the cursor.
  // Without a ready crosshair the offset is zero and the label goes below.
  DrawSentenceLabel(cursor_.x, cursor_.y, -(h * uiScale_ * 1.5f), text, 1.0f);
}

// --- The wheel ---

void VraskOverlay::DrawWheel() {
  // Written as a negated comparison so that a NaN scale is rejected too.
  if (wheelClock_ <= kWheelClosed || !(uiScale_ > 0.0f)) return;
  const float s = uiScale_;
  // The opening takes 0.1 on wheelClock_. Halfway, t = 0.5 and e is about 0.81, so a wheel radius
  // of 146 has already reached 46 + 100 * 0.81 = 127.
  const float t = Clamp01(wheelClock_ / 0.1f);
  const float e = std::pow(t, 0.3f);  // the icons grow out fast and settle
  // Reaches zero as the clock arrives at kWheelClosed. Lit icons fade with f and plain ones with
  // e, so at clock 0 the plain icons are already invisible.
  const float f = 1.0f - Clamp01(wheelClock_ / kWheelClosed);
  const float r = ((wheelRadius_ - 46.0f) * e + 46.0f) * s, z = kIconSize * s;
  const float rh = (wheelRadius_ + 15.0f) * s, zh = (kIconSize + 20.0f) * s;
  const qon::Colour plain(0.825f, 0.825f, 0.825f, e), lit(1.0f, 1.0f, 1.0f, f);
  const bool low = (GetControlMode() & kClassicArt) != 0;
  float a = wheelStartAngle_;
  for (int slot = 0; slot < kWheelSlots; ++slot) {
    // A masked-out slot does not advance the angle, so the remaining verbs close up without a gap.
    if ((wheelSlotMask_ & (1u << slot)) == 0) continue;
    const bool highlighted = slot == wheelHighlight_;
    // The pin's angle is a quarter turn ahead of the icon's: an icon straight below the centre has
    // a = pi / 2 and gives pi, the angle DrawCompass uses for the cancel icon.
    if (highlighted) compassSprites_.angle = a + kPi / 2.0f;
    const float radius = highlighted ? rh : r, size = highlighted ? zh : z;
    const qon::Vector2 at = wheelCentre_.Add(qon::Vector2(std::cos(a), std::sin(a)).Scale(radius));
    DrawSquare(spriteBuffer_.get(), GetVerbSprite(verbStyle_, slot, low), at, 0.455f * size, highlighted ? lit : plain);
    a += wheelSectorAngle_;
  }
  const qon::ResourceHandle& cancel = GetCancelSprite(verbStyle_, low);
  // A highlight of -1 means cancel. Its icon sits straight below the centre on the same radii as
  // the verbs, at nine tenths of their size.
  if (wheelHighlight_ == -1) {
    DrawSquare(spriteBuffer_.get(), cancel, qon::Vector2(wheelCentre_.x, wheelCentre_.y + rh), 0.4095f * zh, lit);
  } else {
    DrawSquare(spriteBuffer_.get(), cancel, qon::Vector2(wheelCentre_.x, wheelCentre_.y + r), 0.4095f * z, plain);
  }
  char label[256];
  BuildWheelLabel(label, sizeof(label));
  // Half the side of a square around the wheel that the label has to stay clear of. An empty label
  // draws no bubble.
  const float q = (wheelRadius_ + 62.5625f) * s;
  DrawWheelLabel(wheelCentre_.x - q, wheelCentre_.y - q, 2.0f * q, 2.0f * q, 12, label, t);
}

void VraskOverlay::DrawCompass() {
  const float f = 1.0f - Clamp01(wheelClock_ / kWheelClosed);
  // The compass has faded out completely at kWheelClosed, the same point where DrawWheel stops.
  if (f == 0.0f || !(uiScale_ > 0.0f)) return;
  const float c = uiScale_ * 0.85f;
  const bool low = (GetControlMode() & kClassicArt) != 0;
  const qon::Colour colour(1.0f, 1.0f, 1.0f, f);
  if (const TwoDee::Image* back = ReadyImage(compassSprites_.primary.Get(low))) {
    const float w = static_cast<float>(back->GetWidth()), h = static_cast<float>(back->GetHeight());
    back->Draw(spriteBuffer_.get(), qon::Vector2(wheelCentre_.x - w / 2.0f * c, wheelCentre_.y - h / 2.0f * c),
               qon::Vector2(c, c), 0.0f, colour);
  }
  if (const TwoDee::Image* pin = ReadyImage(compassSprites_.secondary.Get(low))) {
    const float w = static_cast<float>(pin->GetWidth()), h = static_cast<float>(pin->GetHeight());
    // Down at the cancel icon while nothing is lit, else at the last lit verb.
    const float angle = wheelOpen_ && wheelHighlight_ == -1 ? kPi : compassSprites_.angle;
    // The pin is placed upright and centred like the back, then turned about the wheel's centre.
    pin->DrawRotated(spriteBuffer_.get(), qon::Vector2(wheelCentre_.x - w / 2.0f * c, wheelCentre_.y - h / 2.0f * c),
                     qon::Vector2(c, c), angle, wheelCentre_, 0.0f, colour);
  }
}

// --- The label bubbles ---

bool VraskOverlay::MeasureBubble(const char* text, float layoutWidth, float* width, float* height) {
  // Callers must stop on false, since this early return leaves width and height unwritten.
  const TwoDee::Text::SpriteFont* font = TwoDee::GetReadyFont(sentenceFont_);
  // Without the font there is no line height: no bubble this frame.
  if (font == nullptr || text == nullptr || text[0] == 0) return false;
  TwoDee::Text::TextLayout layout;
  layout.wrapWidth = layoutWidth;
  qon::Array<TwoDee::Text::LineRecord> lines;
  TwoDee::Text::WrapLines(lines, text, *font, layout);
  float widest = 0.0f;
  // The used width is the wrap width less what the line left over: at 400, leftovers of 150 and 90
  // give 310.
  for (const TwoDee::Text::LineRecord& line : lines) widest = std::max(widest, layoutWidth - line.leftover);
  *width = std::max(widest, 0.0f);
  *height = static_cast<float>(lines.Count()) * font->GetLineHeight();
  return lines.Count() > 0;
}

// For an area 1920 wide and a text 200 wide, mx is 48 + 50 = 98. The margins apply to the text, so
// its background still ends 48 from the edge.
void VraskOverlay::BubbleMargins(float textWidth, float textHeight, float* mx, float* my) const {
  // The background reaches a quarter of the text's size beyond the text on
  // every side (DrawBubble); the whole bubble keeps 2.5 % of the screen from
  // the screen's edges.
  *mx = 0.025f * (dialogArea_.maxX - dialogArea_.minX) + textWidth / 4.0f;
  *my = 0.025f * (dialogArea_.maxY - dialogArea_.minY) + textHeight / 4.0f;
}

// The layoutWidth must be the one given to MeasureBubble, or the lines break differently and no
// longer fit the measured width and height.
void VraskOverlay::DrawBubble(float left, float top, float width, float height, const char* text, float layoutWidth,
                              float alpha, float backgroundAlpha) {
  const TwoDee::Text::SpriteFont* font = TwoDee::GetReadyFont(sentenceFont_);
  if (font == nullptr) return;
  const bool low = (GetControlMode() & kClassicArt) != 0;
  if (const TwoDee::Image* back = ReadyImage(sentenceBackgrounds_[sentenceStyle_].Get(low))) {
    const float bw = static_cast<float>(back->GetWidth()), bh = static_cast<float>(back->GetHeight());
    // The image's size is a divisor below, so an empty image draws no background.
    if (bw > 0.0f && bh > 0.0f) {
      // The background is one and a half times the text's size: a text of 200 by 40 gets 300 by
      // 60, starting 50 to the left and 10 above.
      back->Draw(spriteBuffer_.get(), qon::Vector2(left - width / 4.0f, top - height / 4.0f),
                 qon::Vector2(1.5f * width / bw, 1.5f * height / bh), 0.0f, qon::Colour(1, 1, 1, backgroundAlpha));
    }
  }
  TwoDee::Text::TextLayout layout;
  layout.wrapWidth = layoutWidth;
  qon::Array<TwoDee::Text::LineRecord> lines;
  TwoDee::Text::WrapLines(lines, text, *font, layout);
  const qon::Colour colour(1.0f, 1.0f, 1.0f, alpha);
  for (const TwoDee::Text::LineRecord& line : lines) {
    const float lineWidth = layoutWidth - line.leftover;
    // Each line is centred by itself: in a text 310 wide, a line of 250 starts 30 further right.
    font->DrawStringRange(spriteBuffer_.get(), line.begin, static_cast<uint32_t>(line.end - line.begin),
                          qon::Vector2(left + (width - lineWidth) / 2.0f,
                                       top + static_cast<float>(line.index) * font->GetLineHeight()),
                          0.0f, colour);
  }
}

void VraskOverlay::DrawWheelLabel(float x, float y, float width, float height, uint32_t flags, const char* text,
                                  float alpha) {
  const float dialogWidth = dialogArea_.maxX - dialogArea_.minX;
  const float layoutWidth = 0.45f * dialogWidth;
  float W = 0.0f, H = 0.0f;
  if (!MeasureBubble(text, layoutWidth, &W, &H)) return;
  float mx = 0.0f, my = 0.0f;
  BubbleMargins(W, H, &mx, &my);
  TwoDee::Rect r(x, y, width, height);
  // The position found is the text's top left corner, so the square is raised by the text's height
  // to let the text end at its upper edge.
  if ((flags & TwoDee::kAnchorTop) != 0) r.y -= H;
  qon::Vector2 at = TwoDee::GetAnchoredPosition(r, -W / 2.0f, 0.0f, flags);  // centred above the square
  if (at.y < dialogArea_.minY + my) {
    // No room above: beside the wheel, right, else left, else inside.
    r.y = dialogArea_.minY + my;
    // The shift of 0.12 is relative to the square, 48 for one 400 wide, and the fallback on the
    // left mirrors it.
    at = TwoDee::GetAnchoredPosition(r, -0.12f * r.width, 0.0f, 10);
    if (at.x + W > dialogArea_.maxX - mx) {
      at = TwoDee::GetAnchoredPosition(r, 0.12f * r.width - W, 0.0f, 9);
      if (at.x < dialogArea_.minX + mx) at = TwoDee::GetAnchoredPosition(r, -W / 2.0f, 0.0f, 36);
    }
  }
  // Only x is clamped here. In an area 1000 wide a full line of 450 has margins of 137.5, so the
  // two limits do not cross.
  at.x = std::min(std::max(at.x, dialogArea_.minX + mx), dialogArea_.maxX - mx - W);
  DrawBubble(at.x, at.y, W, H, text, layoutWidth, alpha, alpha * 0.8f);
}

void VraskOverlay::DrawSentenceLabel(float x, float y, float offset, const char* text, float alpha) {
  const float dialogWidth = dialogArea_.maxX - dialogArea_.minX;
  const float layoutWidth = 0.4f * dialogWidth;
  float W = 0.0f, H = 0.0f;
  if (!MeasureBubble(text, layoutWidth, &W, &H)) return;
  float mx = 0.0f, my = 0.0f;
  BubbleMargins(W, H, &mx, &my);
  const float minY = dialogArea_.minY + my, maxY = dialogArea_.maxY - my - H;
  const float left = std::min(std::max(x - W / 2.0f, dialogArea_.minX + mx), dialogArea_.maxX - mx - W);
  // With y = 500, an offset of -120 and H = 40 the top is 340, so the text ends at 380, exactly
  // 120 above the cursor.
  float top = offset < 0.0f ? y + offset - H : y + offset + H;
  top = std::max(top, minY);
  // A bubble that would run off the bottom goes above the cursor.
  if (top > maxY && offset != 0.0f) top = std::max(y - 1.375f * H, minY);
  // The bottom limit is applied last, so it wins where the two limits cross.
  top = std::min(top, maxY);
  // A talk line is what the player must read now: the label steps under the
  // cursor out of its way, and waits for the line's end where neither place
  // is clear.
  if (CoversTalkText(left, top, W, H)) {
    const float below = std::min(std::max(y + std::fabs(offset), minY), maxY);
    // Returning here leaves drawnSentenceLabel_ empty for the frame.
    if (CoversTalkText(left, below, W, H)) return;
    top = below;
  }
  DrawBubble(left, top, W, H, text, layoutWidth, alpha, alpha);
  // Records the whole bubble with its background, not just the text.
  drawnSentenceLabel_ = {left - W / 4.0f, top - H / 4.0f, 1.5f * W, 1.5f * H};
}

bool VraskOverlay::CoversTalkText(float left, float top, float width, float height) {
  if (host_ == nullptr) return false;
  constexpr int32_t kMostBoxes = 16;
  OverlayRect talk[kMostBoxes];
  // The loop below reads count entries, so the host must return no more than the maximum it is
  // given.
  const int32_t count = host_->GetTalkTextBoxes(talk, kMostBoxes);
  // The background reaches a quarter of the text's size out (DrawBubble).
  const float x0 = left - width / 4.0f, x1 = left + width * 1.25f;
  const float y0 = top - height / 4.0f, y1 = top + height * 1.25f;
  for (int32_t i = 0; i < count; ++i) {
    const OverlayRect& r = talk[i];
    // The comparisons are strict, so areas that merely touch do not count as covered: a bubble
    // ending at 250 is clear of a talk line starting there.
    if (x0 < r.x + r.width && r.x < x1 && y0 < r.y + r.height && r.y < y1) return true;
  }
  return false;
}

// --- The sentence ---

const char* VraskOverlay::BuildSentenceLine(bool full) {
  // The result points into sentenceText_ and holds until the next call overwrites it; null means
  // there is no sentence to show.
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  if (snapshot == nullptr) return nullptr;
  const vrask::ClassicSentence& sentence = snapshot->sentence;
  // Without a host the key itself serves as the text.
  auto lookup = [this](const char* key) -> const char* { return host_ != nullptr ? host_->Lookup(key) : key; };
  // An object's name: " in toilet" translated in two parts, then looked up
  // whole. Copied at once: the lookup may answer with its own key.
  auto name = [&](const char* english, char* out, size_t size) {
    char split[256];
    if (!vrask::localizeInToiletPhrase(split, sizeof(split), english)) std::snprintf(split, sizeof(split), "%s", english);
    std::snprintf(out, size, "%s", lookup(split));
  };
  // Composed in plain buffers of the line's own size: every word whole.
  char line[sizeof(sentenceText_)];
  // Stays empty when the sentence has no first object, which is what the capitalised helper tests
  // for.
  char first[sizeof(sentenceText_)] = "";
  std::snprintf(line, sizeof(line), "%s", lookup(sentence.verbName));
  if (sentence.objectA != 0) {
    name(sentence.objectAName, first, sizeof(first));
    AppendWord(line, sizeof(line), first);
    // The parts depend on each other in order: no preposition without a first object, no second
    // object without a preposition.
    if (sentence.preposition != 0) {
      AppendWord(line, sizeof(line), lookup(sentence.prepositionText));
      if (sentence.objectB != 0) {
        char second[sizeof(sentenceText_)];
        name(sentence.objectBName, second, sizeof(second));
        AppendWord(line, sizeof(line), second);
      }
    }
  }
  // Uses only the first object's name and not the composed line.
  auto capitalised = [&](bool allowEmpty) -> const char* {
    qon::String text(first);
    CapitalizeFirstLetter(text);
    if (text.IsEmpty() && !allowEmpty) return nullptr;
    std::snprintf(sentenceText_, sizeof(sentenceText_), "%s", text.CStr());
    return sentenceText_;
  };
  // With the inventory open and nothing held, only the item's name is shown. An empty name is
  // returned as an empty string, which MeasureBubble turns into no bubble.
  if (inventoryOpen_ && (inventoryWidget_ == nullptr || inventoryWidget_->GetHeldObject() == 0)) {
    return capitalised(true);
  }
  // Verb 11 gives its whole line only when full is set. The cursor passes false and so falls
  // through to the bare object name, or to null with nothing under the mouse.
  if (sentence.verb != 0 && (full || sentence.verb != 11)) {
    std::snprintf(sentenceText_, sizeof(sentenceText_), "%s", line);
    return sentenceText_;
  }
  if (snapshot->objectUnderMouse == 0) return nullptr;
  return capitalised(false);
}

}  // namespace UI
