/*
 * Draws the black band, the sentence line and the verb captions of the classic verb area as
 * overlay buttons. Setup must run first, because it creates the buttons that Build and SetShown
 * use without a null check; it ends with Build, which gives each caption its cell, key and verb
 * number. Update then decides what is visible, and Refresh places, letters and scales it. Colours
 * take another path: Recolour and Highlight set them on the captions, and characterStyle_ carries
 * the character on to the sentence line.
 */
#include "ui/overlay/classic_verb_bar.h"

#include <algorithm>
#include <cstring>

#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/classic_localization.h"
#include "game/input/input_controller_host.h"
#include "runtime/hash_name.h"
#include "runtime/string.h"
#include "twodee/text/sprite_font.h"
#include "twodee/twodee_resources.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/vrask_overlay.h"

namespace UI {

// A button's index follows this table, not its place on screen: Build asks classicVerbCell where
// each verb number goes. Reordering the rows moves no caption, but it changes what GetVerbButton
// returns for an index.
const ClassicUIWidget::VerbEntry ClassicUIWidget::kVerbTable[kVerbs] = {
    {4, "VERB_GIVE"},    {9, "VERB_PICK_UP"}, {7, "VERB_USE"},     {2, "VERB_OPEN"}, {8, "VERB_LOOK_AT"},
    {5, "VERB_PUSH"},    {3, "VERB_CLOSE"},   {10, "VERB_TALK_TO"}, {6, "VERB_PULL"}};

// Cells run row by row: index 4 is the middle one, at x 114 and y 567. Rows start 54 apart and are
// 47 high, so 7 units stay free between them; the last ends at 668, inside the band, which ends at
// 482 + 195 = 677.
const TwoDee::Rect ClassicUIWidget::kCellRects[kVerbs] = {
    {1, 513, 109, 47}, {114, 513, 172, 47}, {294, 513, 104, 47}, {1, 567, 109, 47}, {114, 567, 172, 47},
    {294, 567, 104, 47}, {1, 621, 109, 47}, {114, 621, 172, 47}, {294, 621, 104, 47}};

namespace {

constexpr float kBandY = 482.0f, kBandHeight = 195.0f;
constexpr float kSentenceY = 484.0f, kSentenceHeight = 28.0f;
constexpr float kCaptionFill = 0.96f;

}  // namespace

ClassicUIVerbButton* ClassicUIVerbButton::Create(VraskOverlay* overlay) {
  auto* button = new ClassicUIVerbButton();
  button->SetOverlay(overlay);
  return button;
}

// --- Colours ---

qon::Colour ClassicUIWidget::CaptionColour(int32_t character, bool highlighted) {
  // Character 0 stands for whoever the engine has current. Other values skip the snapshot, and the
  // initial -1 of characterStyle_ ends in the default colours, as does a missing snapshot.
  if (character == 0) {
    const vrask::ClassicFrameSnapshot* snapshot = VraskOverlay::Snapshot();
    character = snapshot != nullptr ? snapshot->Variable(1) : 0;
  }
  switch (character) {
    case 2:
      return highlighted ? qon::Colour(1.0f, 1.0f, 0.0f, 1.0f) : qon::Colour(0.0f, 0.428f, 0.482f, 1.0f);
    case 3:
      return highlighted ? qon::Colour(1.0f, 0.063f, 0.0f, 1.0f) : qon::Colour(0.0f, 0.39f, 0.003f, 1.0f);
    default:
      return highlighted ? qon::Colour(1.0f, 0.541f, 0.129f, 1.0f) : qon::Colour(0.0f, 0.271f, 0.549f, 1.0f);
  }
}

qon::Colour ClassicUIWidget::ShadowColour(int32_t) { return qon::Colour(0.259f, 0.0f, 0.259f, 1.0f); }

// --- Setup and build ---

void ClassicUIWidget::Setup(VraskOverlay* overlay, TwoDee::UI::Control* parent) {
  overlay_ = overlay;
  SetParent(parent);
  SetVisible(false);
  backgroundButton_ = OverlayUIButton::Create(overlay);
  backgroundButton_->SetParent(this);
  backgroundButton_->SetFocusable(false);
  backgroundButton_->SetImageColor(0.0f, 0.0f, 0.0f, 1.0f);
  sentenceButton_ = OverlayUIButton::Create(overlay);
  sentenceButton_->SetParent(this);
  sentenceButton_->SetFocusable(false);
  sentenceButton_->SetImageColor(0.0f, 0.0f, 0.0f, 1.0f);
  sentenceButton_->SetTextAlignment(36);
  for (ClassicUIVerbButton*& button : verbButtons_) {
    button = ClassicUIVerbButton::Create(overlay);
    button->SetParent(this);
    button->SetFocusable(false);
    button->SetImageColor(0.0f, 0.0f, 0.0f, 1.0f);
    button->SetLayoutText(true);
    button->SetTextAlignment(36);
  }
  Build();
}

void ClassicUIWidget::Build() {
  for (int i = 0; i < kVerbs; ++i) {
    ClassicUIVerbButton* button = verbButtons_[i];
    const int32_t verb = kVerbTable[i].verb;
    const int cell = verb > 49 ? 0 : std::clamp(vrask::classicVerbCell(verb), 0, kVerbs - 1);
    button->Layout().rect = kCellRects[cell];
    std::strncpy(button->verbKey, kVerbTable[i].key, sizeof(button->verbKey) - 1);
    // strncpy writes no terminator when the key fills the buffer, so the last byte is set by hand.
    // The longest keys in the table have 12 characters and fit in the 15 available.
    button->verbKey[sizeof(button->verbKey) - 1] = 0;
    button->verbKeyHash = qon::HashName(button->verbKey);
    button->verbId = verb;
  }
  if (overlay_ != nullptr) sentenceButton_->SetFont(overlay_->GetSentenceFont());
  rebuildPending_ = false;
}

// --- The frame ---

bool ClassicUIWidget::IsVerbBarActive(VraskOverlay* overlay) {
  InputControllerHost* host = overlay != nullptr ? overlay->GetInputHost() : nullptr;
  if (host == nullptr || host->IsMainMenuOpen() || host->IsPausingMenuOpen()) return false;
  const vrask::ClassicFrameSnapshot* snapshot = VraskOverlay::Snapshot();
  return snapshot != nullptr && snapshot->ready != 0 && snapshot->verbCount > 0 &&
         snapshot->DialogChoiceCount() <= 0;
}

void ClassicUIWidget::SetShown(bool shown) {
  SetVisible(shown);
  // Showing sets just the widget's own flag and leaves the children to Update. Hiding clears the
  // children's flags as well, so none comes back by itself when the widget is shown again.
  if (IsVisible()) return;
  backgroundButton_->SetVisible(false);
  sentenceButton_->SetVisible(false);
  for (ClassicUIVerbButton* button : verbButtons_) button->SetVisible(false);
}

void ClassicUIWidget::SetVerbsShown(bool shown) {
  for (ClassicUIVerbButton* button : verbButtons_) button->SetVisible(shown);
  sentenceButton_->SetVisible(shown);
}

void ClassicUIWidget::Update(uint32_t) {
  if (overlay_ == nullptr) return;
  const uint32_t mode = overlay_->GetControlMode();
  if ((mode & VraskOverlay::kVerbBarMode) != 0 && (mode & VraskOverlay::kRemasteredArt) != 0) {
    SetShown(true);
    OverlayHost* host = overlay_->GetHost();
    // The band and the captions are decided apart: during dialogue choices the captions and the
    // sentence go, while the band stays unless the room has classic art alone.
    backgroundButton_->SetVisible(host == nullptr || !host->IsRoomArtClassicOnly());
    SetVerbsShown(IsVerbBarActive(overlay_));
  } else {
    SetShown(false);
  }
  Refresh();
  if (rebuildPending_) Build();
}

void ClassicUIWidget::Refresh() {
  OverlayHost* host = overlay_ != nullptr ? overlay_->GetHost() : nullptr;
  if (!IsVisible() || host == nullptr) return;
  const OverlayRect view = host->GetViewRect();
  const float s = host->GetUiScale();
  SetRect(view.x, view.y, view.width, view.height);
  if (backgroundButton_->IsVisible()) {
    OverlayLayout& layout = backgroundButton_->Layout();
    layout.rect = TwoDee::Rect(0.0f, kBandY, view.width, kBandHeight);
    layout.SetScaleFlags(false, true, false, true);
    backgroundButton_->SetRect(layout.Scaled(overlay_));
  }
  if (sentenceButton_->IsVisible()) {
    OverlayLayout& layout = sentenceButton_->Layout();
    layout.rect = TwoDee::Rect(0.0f, kSentenceY, view.width, kSentenceHeight);
    layout.SetScaleFlags(false, true, false, true);
    sentenceButton_->SetRect(layout.Scaled(overlay_));
    // Without a sentence the line keeps what it showed.
    if (const char* text = overlay_->BuildSentenceLine(true)) {
      sentenceButton_->SetFont(overlay_->GetSentenceFont());
      sentenceButton_->SetText(text);
      sentenceButton_->SetTextColor(CaptionColour(characterStyle_, false));
    }
  }
  for (ClassicUIVerbButton* button : verbButtons_) {
    if (!button->IsVisible()) continue;
    const TwoDee::Rect& cell = button->Layout().rect;
    const TwoDee::Rect r(cell.x * s, cell.y * s, cell.width * s, cell.height * s);
    button->SetRect(r);
    const bool english = language_ == 0;
    const qon::ResourceHandle& font = english ? overlay_->GetLabelFont() : overlay_->GetSentenceFont();
    button->SetFont(font);
    button->SetTextShadowOffset(english ? qon::Vector2(5.0f, 5.0f) : qon::Vector2(3.0f, 3.0f));
    button->SetText(host->Lookup(button->verbKey));
    // The caption fills at most 96 % of its cell, both ways.
    if (const TwoDee::Text::SpriteFont* loaded = TwoDee::GetReadyFont(font)) {
      const qon::Vector2 size = loaded->MeasureString(button->GetText().CStr());
      if (size.x > 0.0f && size.y > 0.0f) {
        // The smaller ratio wins, so the text keeps its proportions and fits both ways. With s = 2
        // a 109 x 47 cell is 218 x 94; a caption measured at 300 x 60 gives min(0.698, 1.504), so
        // it is drawn at about 0.7.
        const float k = std::min(kCaptionFill * r.width / size.x, kCaptionFill * r.height / size.y);
        button->SetTextScale(qon::Vector2(k, k));
      }
    }
  }
}

void ClassicUIWidget::Highlight(int32_t verb, int32_t state) {
  for (ClassicUIVerbButton* button : verbButtons_) {
    // The verb numbers in the table are distinct, so the search can stop at the first match. A
    // number without a caption changes nothing.
    if (button->verbId != verb) continue;
    button->SetTextColor(CaptionColour(characterStyle_, state == 3));
    button->SetTextShadowColour(ShadowColour(characterStyle_));
    return;
  }
}

void ClassicUIWidget::Recolour(int32_t character) {
  // Without this early return, a repeated call for the same character would put out a lit caption,
  // since the loop sets them all to the unlit colour.
  if (character == characterStyle_) return;
  characterStyle_ = character;
  for (ClassicUIVerbButton* button : verbButtons_) {
    button->SetTextColor(CaptionColour(character, false));
    button->SetTextShadowColour(ShadowColour(character));
  }
}

void ClassicUIWidget::FollowLanguage(int32_t language) {
  if (language == language_) return;
  language_ = language;
  Build();
}

}  // namespace UI
