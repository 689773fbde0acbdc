#pragma once
// UI::SettingsMenuTask ("Settings Menu"): three pages of settings behind
// three tabs: Features (art, music and effect versions, the verb interface),
// Settings (subtitles, text and voice language, full screen) and Volume
// (music, effects and voice). A choice row steps through its choices with a
// left and a right arrow (wrapping), a slider row sets a volume.
//
// Every change takes effect at once (the look, the audio quality, the
// language, the window mode) and, except the window mode, is copied into the
// save manager's live settings block, which is written once when the menu is
// left. A text-language change rebuilds the whole menu in place, in the new
// language, on the Settings page with the focus kept on the row.
//
// The options menu builds it ahead on its own UI context and opens it over
// itself; leaving activates the options menu again. Main thread only.

#include <cstdint>

#include "runtime/array.h"
#include "runtime/resource_handle.h"
#include "runtime/string.h"
#include "ui/menus/button_container.h"
#include "ui/menus/menu_task.h"

namespace TwoDee::UI {
class Button;
class Control;
class DialSlider;
}  // namespace TwoDee::UI

namespace UI {

class SettingsMenuTask : public MenuTask {
 public:
  static constexpr const char* kName = "Settings Menu";
  enum PageNumber : int32_t { kFeaturesPage = 1, kSettingsPage = 2, kVolumePage = 3 };
  // One numbering for every choice of the menu.
  enum ChoiceValue : int32_t {
    kAuto = 0,
    kFirstVersion = 1,   // art: remastered; music and effects: classic
    kSecondVersion = 2,  // art: classic; music and effects: remastered
    kDial = 3,
    kBar = 4,
    kOn = 5,
    kOff = 6,
    kEnglish = 7,
    kFrench = 8,
    kItalian = 9,
    kGerman = 10,
    kSpanish = 11,
  };
  enum ChoiceRow : int32_t {
    kArtRow,
    kMusicRow,
    kSfxRow,
    kVerbRow,
    kSubtitlesRow,
    kTextLanguageRow,
    kVoiceLanguageRow,
    kFullscreenRow,
    kChoiceRowCount
  };
  enum SliderRow : int32_t { kMusicVolumeRow, kEffectsVolumeRow, kVoiceVolumeRow, kSliderRowCount };

  struct Choice {
    int32_t value = 0;
    qon::String text;  // translated when the row is built
  };

  // One row: a label, a left and a right arrow around the shown choice.
  class ScrollContainer {
   public:
    using Callback = void (*)(int32_t value);
    void Init(Callback callback, TwoDee::UI::Button* label, TwoDee::UI::Button* left, TwoDee::UI::Button* right,
              TwoDee::UI::Button* valueText, const qon::Array<Choice>& choices);
    void Previous(const TwoDee::UI::ControlEventArgs& args);  // wraps; the callback and a sound
    void Next(const TwoDee::UI::ControlEventArgs& args);
    void OnFocusChanged(const TwoDee::UI::ControlEventArgs& args);  // the label lights with its arrows
    void ShowValue(int32_t value);  // the first choice of that value, without the callback; else unchanged
    void Forget();                  // the tree went

    TwoDee::UI::Button* GetLabel() const { return label_; }
    TwoDee::UI::Button* GetLeft() const { return left_; }
    TwoDee::UI::Button* GetRight() const { return right_; }
    TwoDee::UI::Button* GetValueText() const { return valueText_; }
    int32_t GetSelectedIndex() const { return selected_; }
    int32_t GetSelectedValue() const;  // -1 without choices
    uint32_t GetChoiceCount() const { return choices_.Count(); }

   private:
    void Step(int32_t delta);

    Callback callback_ = nullptr;
    TwoDee::UI::Button* label_ = nullptr;
    TwoDee::UI::Button* left_ = nullptr;
    TwoDee::UI::Button* right_ = nullptr;
    TwoDee::UI::Button* valueText_ = nullptr;
    qon::Array<Choice> choices_;
    int32_t selected_ = 0;
  };

  // One volume row: a label, a track picture and the slider on it.
  class SliderContainer {
   public:
    using Setter = void (*)(float value);
    void Init(Setter setter, TwoDee::UI::Button* label, TwoDee::UI::DialSlider* slider, TwoDee::UI::Button* track);
    void OnValueChanged(const TwoDee::UI::ControlEventArgs& args);  // the setter and a sound
    void OnFocusChanged(const TwoDee::UI::ControlEventArgs& args);
    void Forget();

    TwoDee::UI::Button* GetLabel() const { return label_; }
    TwoDee::UI::DialSlider* GetSlider() const { return slider_; }
    TwoDee::UI::Button* GetTrack() const { return track_; }

   private:
    Setter setter_ = nullptr;
    TwoDee::UI::Button* label_ = nullptr;
    TwoDee::UI::DialSlider* slider_ = nullptr;
    TwoDee::UI::Button* track_ = nullptr;
  };

  // One page: its tab and its controls, each with whether the page makes it focusable.
  struct Page {
    struct Entry {
      TwoDee::UI::Control* control = nullptr;
      bool focusable = false;
    };
    ButtonContainer* tab = nullptr;
    qon::Array<Entry> controls;
    qon::Array<Entry> sliders;

    // Hiding makes the flagged controls unfocusable without touching the focus.
    void Show(bool visible, bool inputEnabled);
  };

  explicit SettingsMenuTask(TwoDee::UI::Context* parentContext);

  // --- Task ---
  int32_t Update(uint32_t ms) override;  // back leaves; page actions; the sliders
  int32_t Activate() override;
  int32_t Start() override;
  void Stop() override;
  bool IsFinished() override { return fadedOut_ != 0 && action_ == 1; }

  // --- Menu ---
  void ReloadBundle() override;  // once started: rebuilt in place in the new language
  void Relayout() override;      // and the knobs' size
  void OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void SetInputEnabled(bool on) override;

  void SelectPage(int32_t page);  // 1-3
  void Leave(int32_t action);     // 1; ignored while an action is set

  int32_t GetCurrentPage() const { return currentPage_; }
  int32_t GetAction() const { return action_; }
  ScrollContainer& GetRow(int32_t row) { return rows_[row]; }
  SliderContainer& GetSliderRow(int32_t row) { return sliders_[row]; }
  ButtonContainer& GetTab(int32_t page) { return tabs_[page - 1]; }  // 1-3
  ButtonContainer& GetBack() { return back_; }

 protected:
  ~SettingsMenuTask() override = default;

 private:
  void AddScrollRow(ScrollContainer* row, Page* page, int32_t index, const char* labelKey,
                    const qon::Array<Choice>& choices, const FontSpec& font, ScrollContainer::Callback callback);
  void AddSliderRow(SliderContainer* row, Page* page, int32_t index, const char* labelKey, const FontSpec& font,
                    SliderContainer::Setter setter, float (*getter)());
  void MakeTab(ButtonContainer* tab, const char* key, const FontSpec& font);
  void SetNavigationLinks();
  void OnTabFocusChanged(const TwoDee::UI::ControlEventArgs& args);
  void OnBackClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnBackFocusChanged(const TwoDee::UI::ControlEventArgs& args);
  void ForgetControls();

  TwoDee::UI::Button* background_ = nullptr;
  TwoDee::UI::Button* line_ = nullptr;
  qon::ResourceHandle knob_;
  ButtonContainer tabs_[3];
  Page pages_[3];
  ButtonContainer back_;
  ScrollContainer rows_[kChoiceRowCount];
  SliderContainer sliders_[kSliderRowCount];
  int32_t action_ = 0;
  uint8_t fadedOut_ = 0;
  int32_t currentPage_ = 0;
};

}  // namespace UI
