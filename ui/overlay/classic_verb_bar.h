#pragma once
// UI::ClassicUIWidget: the classic verb area drawn again in high resolution
// when the player chooses the verb bar with the remastered art: a black band
// under the room, the current sentence, and the nine verb captions in the
// classic 3 x 3 arrangement, in the current character's colours, lit when
// the classic engine lights a verb. It only shows what the engine does: the
// clicks reach the engine as mouse clicks in verb-bar mode. Main thread only.

#include <cstdint>

#include "runtime/colour.h"
#include "ui/overlay/overlay_widgets.h"

namespace UI {

class ClassicUIVerbButton : public OverlayUIButton {
 public:
  static ClassicUIVerbButton* Create(VraskOverlay* overlay);

  char verbKey[16] = {};  // the caption's localization key
  uint32_t verbKeyHash = 0;
  int32_t verbId = 0;     // the classic verb number

 protected:
  ClassicUIVerbButton() = default;
};

class ClassicUIWidget : public OverlayUIWidget {
 public:
  static constexpr int kVerbs = 9;
  struct VerbEntry {
    int32_t verb;
    const char* key;
  };
  static const VerbEntry kVerbTable[kVerbs];  // give, pick up, use, open, look at, push, close, talk to, pull
  static const TwoDee::Rect kCellRects[kVerbs];

  static ClassicUIWidget* Create() { return new ClassicUIWidget(); }

  void Setup(VraskOverlay* overlay, TwoDee::UI::Control* parent);
  void Build() override;                 // the captions' cells and keys
  void Update(uint32_t ms) override;     // shown or hidden, then refreshed
  void Highlight(int32_t verb, int32_t state);  // state 3 lights the caption
  void SetShown(bool shown);
  void SetVerbsShown(bool shown);
  // From the overlay's classic tick: a new character recolours the captions,
  // a new text language rebuilds them.
  void Recolour(int32_t character);
  void FollowLanguage(int32_t language);

  // Not in a menu that blocks the game, the snapshot ready with verbs and no dialogue choices.
  static bool IsVerbBarActive(VraskOverlay* overlay);
  // c 0: the snapshot's current character (engine variable 1).
  static qon::Colour CaptionColour(int32_t character, bool highlighted);
  static qon::Colour ShadowColour(int32_t character);

  ClassicUIVerbButton* GetVerbButton(int i) const { return verbButtons_[i]; }
  OverlayUIButton* GetBackground() const { return backgroundButton_; }
  OverlayUIButton* GetSentence() const { return sentenceButton_; }
  int32_t GetCharacterStyle() const { return characterStyle_; }

 protected:
  ClassicUIWidget() = default;

 private:
  void Refresh();

  ClassicUIVerbButton* verbButtons_[kVerbs] = {};
  OverlayUIButton* backgroundButton_ = nullptr;
  OverlayUIButton* sentenceButton_ = nullptr;
  int32_t characterStyle_ = -1;  // -1: the first classic tick colours the captions
  int32_t language_ = 0;
};

}  // namespace UI
