/*
 * Builds and runs a settings menu of three pages, features, settings and volume, chosen by tabs.
 * An arrow click or a moved slider reaches a row's effect function, which applies the value at
 * once, mostly to both the game options and the save manager's live block. Start creates the
 * controls and fills them from the present settings, and Stop drops them, so the pointers in rows
 * and pages hold good only between the two. Leaving queues the settings write, activates the
 * options menu and fades out, while a new text language makes the menu stop and start again.
 */
#include "ui/menus/settings_menu_task.h"

// Sections: the rows' effects, the rows, start and stop, pages, leaving and
// the language change, the frame.

#include <algorithm>
#include <cmath>
#include <functional>

#include "game/input/game_input_controller.h"
#include "game/saves/game_options.h"
#include "game/saves/save_records.h"
#include "game/screen/game_task.h"
#include "game/screen/game_task_host.h"
#include "game/services/shell_audio.h"
#include "game/services/shell_services.h"
#include "game/tasks/task_stack.h"
#include "game/text/localization.h"
#include "render/render_device.h"
#include "twodee/image.h"
#include "twodee/twodee_resources.h"
#include "twodee/ui/button.h"
#include "twodee/ui/dial_slider.h"
#include "ui/menus/menu_button_makers.h"
#include "ui/menus/menu_environment.h"
#include "ui/menus/options_menu_task.h"

namespace UI {
namespace {

constexpr MenuTask::FontSpec kTabFont{3, 48, 0, 1};
constexpr MenuTask::FontSpec kRowFont{3, 45, 0, 1};
constexpr float kFirstRowY = 275.0f;
constexpr float kRowSpacing = 120.0f;
constexpr float kValueWidth = 400.0f;
// Page actions of the input controller's button set: 12 and 14 go a page left, 13 and 15 a page right.
constexpr uint32_t kPageLeftActions = (1u << 12) | (1u << 14);
constexpr uint32_t kPageRightActions = (1u << 13) | (1u << 15);

GameTaskHost* Host() { return GetMenuEnvironment().host; }
ShellAudio* Audio() { return GetMenuEnvironment().GetAudio(); }

// Null when there is no host, so the effect functions below test the result before they store
// anything.
GameOptions* Options() {
  GameTaskHost* host = Host();
  return host != nullptr ? host->GetWritableOptions() : nullptr;
}

// Changes the save manager's live settings block (written to storage when the
// menu is left) under the save lock.
void ChangeBlock(const std::function<void(saves::SaveSettingsBlock&)>& change) {
  // Without a host or a save manager the change is dropped silently. The callers' lambdas capture
  // locals by reference, so a change has to run before ChangeLiveSettings returns and must not be
  // kept for later.
  GameTaskHost* host = Host();
  if (SaveManagerService* saves = host != nullptr ? host->GetSaveManager() : nullptr) saves->ChangeLiveSettings(change);
}

TaskStack* Menus() {
  const GameTask* root = GetMenuEnvironment().root;
  return root != nullptr ? root->GetMenuStack() : nullptr;
}

::Task* FindOptionsMenu() {
  // Looked up by name at each use instead of held as a pointer, so a null result means that the
  // options menu is not on the stack now.
  TaskStack* menus = Menus();
  return menus != nullptr ? menus->FindByName(OptionsMenuTask::kName) : nullptr;
}

bool IsClassicShown() {
  GameTaskHost* host = Host();
  return host != nullptr && host->IsClassicShown();
}

// With no localization loaded the answer is 0, which LanguageChoice turns into English.
int32_t CurrentTextLanguage() {
  const Localization* localization = GetLocalization();
  return localization != nullptr ? localization->GetTextLanguage() : 0;
}

// 7 + a language (0-4); anything else English.
int32_t LanguageChoice(int32_t language) {
  // Language 3 becomes choice 10, while -1 and 5 both fall back to kEnglish, so the result is a
  // value that the text language row can show.
  return language >= 0 && language < Localization::kLanguageCount ? SettingsMenuTask::kEnglish + language
                                                                  : SettingsMenuTask::kEnglish;
}

// French to Spanish give their language, anything else English.
int32_t LanguageOf(int32_t value) {
  // Undoes LanguageChoice: choice 10 gives 3 again. kEnglish itself fails the range test and gets
  // its 0 from the fallback, as does a value that is no language at all.
  return value >= SettingsMenuTask::kFrench && value <= SettingsMenuTask::kSpanish ? value - SettingsMenuTask::kEnglish
                                                                                   : 0;
}

bool IsPointerHeld() {
  const MenuEnvironment& environment = GetMenuEnvironment();
  return environment.controller != nullptr && environment.controller->IsMouseButtonDown();
}

// --- The rows' effects ---

void OnArtChanged(int32_t value) {
  GameTaskHost* host = Host();
  // The look is changed through the host alone, so without one the row still steps but has no
  // effect.
  if (host == nullptr) return;
  // The Game keeps the options, the block and the audio in step with the look.
  if (value == SettingsMenuTask::kFirstVersion) host->SetArtMode(false);
  if (value == SettingsMenuTask::kSecondVersion) host->SetArtMode(true);
}

void OnMusicChanged(int32_t value) {
  // The choice value doubles as the options' mode number: it is stored unconverted here, and Start
  // hands GetMusicMode() straight to ShowValue. The row's choice values and the GameOptions modes
  // must therefore stay the same numbers.
  if (value < 0 || value > GameOptions::kRemastered) return;
  if (GameOptions* options = Options()) options->SetMusicMode(value);
  ChangeBlock([&](saves::SaveSettingsBlock& block) { block.musicMode = value; });
  // The mode may be auto, so it is resolved against the look now on screen before the audio gets
  // it. The options and the block keep the mode itself, not this result.
  const int32_t quality = GameOptions::QualityFor(value, IsClassicShown());
  Audio()->StoreMusicQuality(quality);
  Audio()->SetMusicQuality(quality);
}

void OnSfxChanged(int32_t value) {
  if (value < 0 || value > GameOptions::kRemastered) return;
  if (GameOptions* options = Options()) options->SetSfxMode(value);
  ChangeBlock([&](saves::SaveSettingsBlock& block) { block.effectsMode = value; });
  // Effects only have their quality stored, whereas music also gets a SetMusicQuality call.
  Audio()->StoreSfxQuality(GameOptions::QualityFor(value, IsClassicShown()));
}

// Flag A puts the verb bar into the remastered look, flag B into the classic
// look: auto is the dial in the remastered look and the bar in the classic.
void OnVerbChanged(int32_t value) {
  // The starting pair 0, 1 is auto, so a value that is neither kDial nor kBar ends up as auto.
  // Start turns the same pairs back into a choice, and the two mappings have to change together.
  uint8_t a = 0, b = 1;
  if (value == SettingsMenuTask::kDial) a = 0, b = 0;
  if (value == SettingsMenuTask::kBar) a = 1, b = 1;
  if (GameOptions* options = Options()) {
    options->SetInterfaceFlagA(a);
    options->SetInterfaceFlagB(b);
  }
  ChangeBlock([&](saves::SaveSettingsBlock& block) {
    block.verbBarRemastered = a;
    block.verbBarClassic = b;
  });
}

void OnSubtitlesChanged(int32_t value) {
  // Whatever is not kOn counts as off.
  const uint8_t on = value == SettingsMenuTask::kOn ? 1 : 0;
  if (GameOptions* options = Options()) options->SetSubtitles(on);
  ChangeBlock([&](saves::SaveSettingsBlock& block) { block.subtitles = on; });
}

// The menu notices the new language in its next update and rebuilds itself.
void OnTextLanguageChanged(int32_t value) {
  // This runs inside the arrow's own click event, by way of Step. Rebuilding the menu here would
  // stop and restart it while that event is still being handled, which is why the rebuild waits
  // for the update.
  const int32_t language = LanguageOf(value);
  if (GameTaskHost* host = Host()) {
    host->ReloadLocalization(language);
    host->SetTextLanguage(language);
  }
  ChangeBlock([&](saves::SaveSettingsBlock& block) { block.textLanguage = language; });
}

void OnVoiceLanguageChanged(int32_t value) {
  const int32_t language = LanguageOf(value);
  // No rebuild is needed here, since the menu's texts do not depend on the voice language.
  if (GameOptions* options = Options()) options->SetVoiceLanguage(language);
  ChangeBlock([&](saves::SaveSettingsBlock& block) { block.voiceLanguage = language; });
}

// The window mode is the display's, never the block's.
void OnFullscreenChanged(int32_t value) {
  const bool wanted = value == SettingsMenuTask::kOn;
  GameTaskHost* host = Host();
  // The host can only toggle, so the present mode is compared first. Asking for fullscreen while
  // already in it would otherwise switch to a window.
  if (host != nullptr && Renderer::IsFullscreen() != wanted) host->ToggleFullscreen();
}

// The options store 0 for 5 or less; the block keeps the slider's value.
void SetMusicVolume(float value) {
  // At a slider value of 4 the options hold 0 and the block holds 4. The getters below read the
  // options, so a slider built afterwards starts at 0.
  if (GameOptions* options = Options()) options->SetMusicVolume(value);
  ChangeBlock([&](saves::SaveSettingsBlock& block) { block.musicVolume = value; });
}

void SetEffectsVolume(float value) {
  if (GameOptions* options = Options()) options->SetEffectsVolume(value);
  ChangeBlock([&](saves::SaveSettingsBlock& block) { block.effectsVolume = value; });
}

void SetVoiceVolume(float value) {
  if (GameOptions* options = Options()) options->SetVoiceVolume(value);
  ChangeBlock([&](saves::SaveSettingsBlock& block) { block.voiceVolume = value; });
}

// Read once for each slider, when its row is built; 100 stands in when there is no host.
float GetMusicVolume() { return Host() != nullptr ? Host()->GetOptions().GetMusicVolume() : 100.0f; }
float GetEffectsVolume() { return Host() != nullptr ? Host()->GetOptions().GetEffectsVolume() : 100.0f; }
float GetVoiceVolume() { return Host() != nullptr ? Host()->GetOptions().GetVoiceVolume() : 100.0f; }

// Holds the untranslated key. Translation waits until MakeChoices runs inside Start, so a rebuilt
// menu picks up the language then loaded.
struct ChoiceKey {
  int32_t value;
  const char* key;
};

// The array's order becomes the order in which the arrows step, and its first entry is what a row
// shows until ShowValue finds a match. The texts are fixed at this point, so a later language
// change does not reach them.
template <size_t N>
qon::Array<SettingsMenuTask::Choice> MakeChoices(const ChoiceKey (&keys)[N]) {
  qon::Array<SettingsMenuTask::Choice> choices;
  for (const ChoiceKey& key : keys) {
    SettingsMenuTask::Choice choice;
    choice.value = key.value;
    choice.text = MenuTask::Translate(key.key);
    choices.PushBack(choice);
  }
  return choices;
}

// Page entries are held as plain controls, so the concrete type is found by casting. A control
// that is neither a button nor a slider is left as it is, without any sign of it.
void SetFocusable(TwoDee::UI::Control* control, bool focusable) {
  if (auto* button = dynamic_cast<TwoDee::UI::Button*>(control)) {
    button->SetFocusable(focusable);
  } else if (auto* slider = dynamic_cast<TwoDee::UI::DialSlider*>(control)) {
    slider->SetFocusable(focusable);
  }
}

// Lit and unlit swap the roles of the colours: dark text on a blue box, or blue text with no box.
void SetLabelLit(TwoDee::UI::Button* label, bool lit) {
  if (label == nullptr) return;
  label->SetTextColor(lit ? MenuColours::kMenuDarkBlue : MenuColours::kMenuBlue);
  label->SetImageColor(lit ? MenuColours::kMenuBlue : MenuColours::kTransparent);
}

// A row's control gained or lost the focus: its label lights with it, with a sound on gaining.
void OnRowFocusChanged(TwoDee::UI::Button* label, const TwoDee::UI::ControlEventArgs& args) {
  if (args.sender == nullptr) return;
  // One event reports both gaining and losing the focus, so the sender's present state tells which
  // of the two happened.
  const bool gained = args.sender->IsFocused();
  SetLabelLit(label, gained);
  if (gained) Audio()->PlaySfx("UI_Highlight_Default");
}

}  // namespace

// --- ScrollContainer ---

void SettingsMenuTask::ScrollContainer::Init(Callback callback, TwoDee::UI::Button* label, TwoDee::UI::Button* left,
                                             TwoDee::UI::Button* right, TwoDee::UI::Button* valueText,
                                             const qon::Array<Choice>& choices) {
  callback_ = callback;
  label_ = label;
  left_ = left;
  right_ = right;
  valueText_ = valueText;
  // The choices are copied because the caller's array is a temporary that is gone once the row has
  // been added.
  choices_.Clear();
  for (uint32_t i = 0; i < choices.Count(); ++i) choices_.PushBack(choices[i]);
  selected_ = 0;
  if (!choices_.IsEmpty()) valueText_->SetText(choices_[0].text);
  // The buttons are used unchecked here, so Init needs real ones. The null checks in the other
  // methods cover a row that has been through Forget.
  label_->SetFocusedTextColor(MenuColours::kMenuDarkBlue);
  label_->SetFocusedImageColor(MenuColours::kMenuBlue);
  left_->GetClickedEvent().Subscribe(this, &ScrollContainer::Previous);
  right_->GetClickedEvent().Subscribe(this, &ScrollContainer::Next);
  // Focus on either arrow or on the label itself lights the label. The value text takes no part.
  for (TwoDee::UI::Button* button : {left_, right_, label_}) {
    button->GetFocusChangedEvent().Subscribe(this, &ScrollContainer::OnFocusChanged);
  }
}

// An empty row answers -1; otherwise selected_ is a valid index, kept in range by Step and
// ShowValue.
int32_t SettingsMenuTask::ScrollContainer::GetSelectedValue() const {
  return choices_.IsEmpty() ? -1 : choices_[static_cast<uint32_t>(selected_)].value;
}

void SettingsMenuTask::ScrollContainer::Step(int32_t delta) {
  const int32_t count = static_cast<int32_t>(choices_.Count());
  if (count == 0) return;
  // Adding count keeps the left side of % from going negative, as C++ would then give a negative
  // remainder. With three choices, back from 0 is (0 - 1 + 3) % 3 = 2 and forward from 2 is (2 + 1
  // + 3) % 3 = 0. This holds for steps no larger than count.
  selected_ = (selected_ + delta + count) % count;
  const Choice& choice = choices_[static_cast<uint32_t>(selected_)];
  if (valueText_ != nullptr) valueText_->SetText(choice.text);
  // The reference into choices_ is last used here. A callback that cleared the choices would leave
  // it dangling, so nothing after this call may read it.
  if (callback_ != nullptr) callback_(choice.value);
  Audio()->PlaySfx("UI_Select_Default");
}

void SettingsMenuTask::ScrollContainer::Previous(const TwoDee::UI::ControlEventArgs&) { Step(-1); }
void SettingsMenuTask::ScrollContainer::Next(const TwoDee::UI::ControlEventArgs&) { Step(1); }

void SettingsMenuTask::ScrollContainer::OnFocusChanged(const TwoDee::UI::ControlEventArgs& args) {
  OnRowFocusChanged(label_, args);
}

// Shows a stored setting without calling the callback or playing a sound, so Start can fill the
// rows without applying anything. A value with no matching choice leaves the row as it was.
void SettingsMenuTask::ScrollContainer::ShowValue(int32_t value) {
  for (uint32_t i = 0; i < choices_.Count(); ++i) {
    if (choices_[i].value != value) continue;
    selected_ = static_cast<int32_t>(i);
    if (valueText_ != nullptr) valueText_->SetText(choices_[i].text);
    return;
  }
}

// Only lets go of the pointers; nothing is destroyed here. With the choices cleared, Step returns
// early and GetSelectedValue gives -1 until the next Init.
void SettingsMenuTask::ScrollContainer::Forget() {
  label_ = left_ = right_ = valueText_ = nullptr;
  choices_.Clear();
  selected_ = 0;
}

// --- SliderContainer ---

void SettingsMenuTask::SliderContainer::Init(Setter setter, TwoDee::UI::Button* label, TwoDee::UI::DialSlider* slider,
                                             TwoDee::UI::Button* track) {
  setter_ = setter;
  label_ = label;
  slider_ = slider;
  track_ = track;
  label_->SetFocusedTextColor(MenuColours::kMenuDarkBlue);
  label_->SetFocusedImageColor(MenuColours::kMenuBlue);
  // The slider was created with its volume already set, so that first value does not come back
  // through the setter as a change.
  slider_->GetValueChangedEvent().Subscribe(this, &SliderContainer::OnValueChanged);
  slider_->GetFocusChangedEvent().Subscribe(this, &SliderContainer::OnFocusChanged);
}

void SettingsMenuTask::SliderContainer::OnValueChanged(const TwoDee::UI::ControlEventArgs&) {
  if (setter_ != nullptr && slider_ != nullptr) setter_(slider_->GetValue());
  Audio()->PlaySfx("UI_Select_Default");
}

void SettingsMenuTask::SliderContainer::OnFocusChanged(const TwoDee::UI::ControlEventArgs& args) {
  OnRowFocusChanged(label_, args);
}

// A null slider_ is what makes Relayout and Update pass over this row.
void SettingsMenuTask::SliderContainer::Forget() { label_ = track_ = nullptr, slider_ = nullptr; }

// --- Page ---

void SettingsMenuTask::Page::Show(bool visible, bool inputEnabled) {
  // The tab's decorations are its frame, so they show on the chosen page's tab and are hidden on
  // the others.
  if (tab != nullptr) tab->SetDecorationsVisible(visible);
  for (const qon::Array<Entry>* entries : {&controls, &sliders}) {
    for (uint32_t i = 0; i < entries->Count(); ++i) {
      const Entry& entry = (*entries)[i];
      entry.control->SetVisible(visible);
      // A hidden page's arrows and sliders must not take the focus, nor those of a shown page
      // while input is off. Entries marked false, the labels, value texts and tracks, keep
      // whatever state they were made with.
      if (entry.focusable) SetFocusable(entry.control, visible && inputEnabled);
    }
  }
  // Showing a page pulls the focus onto its tab, away from any row. When that changes the focus,
  // OnTabFocusChanged comes back into SelectPage with the same page number. Code that wants the
  // focus on a row has to set it after the page is selected.
  if (visible && tab != nullptr && tab->GetBackground() != nullptr) tab->GetBackground()->SetFocus(true);
}

// --- The rows ---

void SettingsMenuTask::AddScrollRow(ScrollContainer* row, Page* page, int32_t index, const char* labelKey,
                                    const qon::Array<Choice>& choices, const FontSpec& font,
                                    ScrollContainer::Callback callback) {
  // Row 0 sits at 275 and row 3 at 275 + 3 * 120 = 635.
  const float y = kFirstRowY + kRowSpacing * static_cast<float>(index);
  const qon::ResourceHandle bundle = GetBundle();
  TwoDee::UI::Button* label = MakeCaptionButton(bundle, background_, 383.0f, y, font, labelKey, true, 30.0f);
  AddLayout(LayoutRecord::CaptionOf(label));
  TwoDee::UI::Button* left =
      MakeHighlightImageButton(bundle, background_, 741.0f, y, "arrow_left", "arrow_left_highlight");
  AddLayout(LayoutRecord::Of(left));
  // The value text begins where the left arrow ends, and the right arrow follows 400 units later,
  // so the arrows stay in place however long the text is.
  const float valueX = left->GetX() + left->GetWidth();
  TwoDee::UI::Button* right =
      MakeHighlightImageButton(bundle, background_, valueX + kValueWidth, y, "arrow_right", "arrow_right_highlight");
  AddLayout(LayoutRecord::Of(right));
  // Made empty, since Init puts in the first choice's text, and then stretched to fill the gap
  // between the arrows.
  TwoDee::UI::Button* value = MakeCaptionButton(bundle, background_, valueX, y, font, "", false, 0.0f);
  value->SetSize(kValueWidth, left->GetHeight());
  AddLayout(LayoutRecord::CaptionOf(value));
  row->Init(callback, label, left, right, value, choices);
  page->controls.PushBack({label, false});
  page->controls.PushBack({left, true});
  page->controls.PushBack({right, true});
  page->controls.PushBack({value, false});
}

void SettingsMenuTask::AddSliderRow(SliderContainer* row, Page* page, int32_t index, const char* labelKey,
                                    const FontSpec& font, SliderContainer::Setter setter, float (*getter)()) {
  const float y = kFirstRowY + kRowSpacing * static_cast<float>(index);
  const qon::ResourceHandle bundle = GetBundle();
  TwoDee::UI::Button* label = MakeCaptionButton(bundle, background_, 383.0f, y, font, labelKey, true, 30.0f);
  AddLayout(LayoutRecord::CaptionOf(label));
  TwoDee::UI::Button* track = MakeCentredImageButton(bundle, background_, 999.0f, y, "slider_bg", nullptr, true);
  AddLayout(LayoutRecord::Of(track));
  // The slider is inset by 20 units at both ends of its track: a track 500 wide gets a slider 460
  // wide. Position and size are cut to whole units.
  TwoDee::UI::DialSlider* slider =
      MakeVolumeSlider(bundle, background_, std::trunc(track->GetX() + 20.0f), std::trunc(track->GetY()),
                       std::trunc(track->GetWidth() - 40.0f), std::trunc(track->GetHeight()), "slider", getter());
  AddLayout(LayoutRecord::Of(slider));
  row->Init(setter, label, slider, track);
  page->controls.PushBack({label, false});
  page->controls.PushBack({track, false});
  // Sliders go into a list of their own, but Page::Show treats both lists alike.
  page->sliders.PushBack({slider, true});
}

void SettingsMenuTask::MakeTab(ButtonContainer* tab, const char* key, const FontSpec& font) {
  tab->Init(background_, MenuColours::kMenuBlue, MenuColours::kMenuBlue, MenuColours::kMenuDarkBlue, 30);
  const qon::ResourceHandle bundle = GetBundle();
  // The outer box covers the whole tab, and the smaller one after it leaves only its rim visible
  // as a frame.
  tab->AddDecoration(MakeColourBox(bundle, tab->GetBackground(), 0.0f, 0.0f, 0.0f, 0.0f, MenuColours::kTransparent,
                                   MenuColours::kMenuBlue));
  // The inside, leaving a 10-unit frame.
  tab->AddDecoration(MakeColourBox(bundle, tab->GetBackground(), 10.0f, 10.0f, 10.0f, 10.0f, MenuColours::kTransparent,
                                   MenuColours::kMenuDarkBlue));
  tab->AddItem({MakeCaptionButton(bundle, tab->GetBackground(), 0.0f, 0.0f, font, key, false, 0.0f), true});
}

// --- Start and stop ---

SettingsMenuTask::SettingsMenuTask(TwoDee::UI::Context* parentContext)
    : MenuTask(kName, "SettingsMenu", parentContext, nullptr, true) {}

int32_t SettingsMenuTask::Start() {
  const int32_t result = MenuTask::Start();
  // A positive result from the base ends the start before any control exists, so the rest of the
  // class has to cope with null controls.
  if (result > 0) return result;
  AttachRoot(0.0f);
  const qon::ResourceHandle bundle = GetBundle();

  background_ = MakePanel("background");

  line_ = MakeCentredImageButton(bundle, background_, 100.0f, 210.0f, "line_top", nullptr, false);
  AddLayout(LayoutRecord::Of(line_));

  back_.Init(background_, MenuColours::kMenuBlue, MenuColours::kMenuBlue, MenuColours::kMenuDarkBlue, 15);
  back_.AddItem(
      {MakeCentredImageButton(bundle, back_.GetBackground(), 0.0f, 0.0f, "arrow_back_highlight", "arrow_back", false),
       false});
  back_.AddItem(
      {MakeCaptionButton(bundle, back_.GetBackground(), 50.0f, 0.0f, kRowFont, "MENU_BACK", false, 0.0f), true});
  back_.GetBackground()->GetClickedEvent().Subscribe(this, &SettingsMenuTask::OnBackClicked);
  back_.GetBackground()->GetFocusChangedEvent().Subscribe(this, &SettingsMenuTask::OnBackFocusChanged);
  AddLayouts(back_.Layout(130.0f, 730.0f, ButtonContainer::kTopLeft));

  // The order here is the page order: index i serves pages_[i] and carries page number i + 1.
  const char* const tabKeys[3] = {"MENU_FEATURES", "MENU_SETTINGS_HEADER", "MENU_VOLUME"};
  const int32_t anchors[3] = {ButtonContainer::kBottomLeft, ButtonContainer::kBottomCentre,
                              ButtonContainer::kBottomRight};
  // The tabs hang on the line's left end, middle and right end. A line at 100 that is 1000 wide
  // gives 100, 600 and 1100, with matching left, centre and right anchors so that the outer tabs
  // stay within its ends.
  const float lineX = std::trunc(line_->GetX()), lineY = std::trunc(line_->GetY());
  const float lineWidth = std::trunc(line_->GetWidth());
  const float tabX[3] = {lineX, lineX + lineWidth / 2.0f, lineX + lineWidth};
  for (int32_t i = 0; i < 3; ++i) {
    MakeTab(&tabs_[i], tabKeys[i], kTabFont);
    // The tag is the page number that OnTabFocusChanged hands to SelectPage. Page numbers run from
    // 1 and the arrays from 0, hence the + 1.
    tabs_[i].GetBackground()->SetUserTag(i + 1);
    tabs_[i].GetBackground()->GetFocusChangedEvent().Subscribe(this, &SettingsMenuTask::OnTabFocusChanged);
    AddLayouts(tabs_[i].Layout(tabX[i], lineY + 10.0f, anchors[i]));
    // The rows are appended to the page below, so it has to start empty or entries from an earlier
    // build would stay in its lists.
    pages_[i] = Page();
    pages_[i].tab = &tabs_[i];
  }

  // Null without a host; the rows below then show their defaults.
  const GameOptions* options = Host() != nullptr ? &Host()->GetOptions() : nullptr;
  const ChoiceKey versions[] = {
      {kAuto, "MENU_AUTO"}, {kSecondVersion, "MENU_REMASTERED"}, {kFirstVersion, "MENU_CLASSIC"}};
  const ChoiceKey onOff[] = {{kOn, "MENU_ON"}, {kOff, "MENU_OFF"}};

  // Features.
  Page* features = &pages_[0];
  // In this row kFirstVersion stands for the remastered look and kSecondVersion for the classic
  // one, the other way round from the versions table used for music and effects. The ShowValue
  // call below and OnArtChanged follow this row's own meaning.
  const ChoiceKey art[] = {{kFirstVersion, "MENU_REMASTERED"}, {kSecondVersion, "MENU_CLASSIC"}};
  AddScrollRow(&rows_[kArtRow], features, 0, "MENU_ART", MakeChoices(art), kRowFont, &OnArtChanged);
  rows_[kArtRow].ShowValue(options == nullptr || options->GetRemasteredArt() != 0 ? kFirstVersion : kSecondVersion);
  AddScrollRow(&rows_[kMusicRow], features, 1, "MENU_MUSIC", MakeChoices(versions), kRowFont, &OnMusicChanged);
  rows_[kMusicRow].ShowValue(options != nullptr ? options->GetMusicMode() : kAuto);
  AddScrollRow(&rows_[kSfxRow], features, 2, "MENU_SFX", MakeChoices(versions), kRowFont, &OnSfxChanged);
  rows_[kSfxRow].ShowValue(options != nullptr ? options->GetSfxMode() : kAuto);
  const ChoiceKey verbs[] = {{kAuto, "MENU_AUTO"}, {kDial, "MENU_DIAL"}, {kBar, "MENU_BAR"}};
  AddScrollRow(&rows_[kVerbRow], features, 3, "MENU_VERB", MakeChoices(verbs), kRowFont, &OnVerbChanged);
  if (options != nullptr) {
    const uint8_t a = options->GetInterfaceFlagA(), b = options->GetInterfaceFlagB();
    // The pair 1, 0 has no choice of its own and shows as auto, like 0, 1. Merely showing it does
    // not change the flags.
    rows_[kVerbRow].ShowValue(a == 1 && b == 1 ? kBar : (a == 0 && b == 0 ? kDial : kAuto));
  }

  // Settings.
  Page* settings = &pages_[1];
  AddScrollRow(&rows_[kSubtitlesRow], settings, 0, "MENU_SETTINGS_SUBTITLES", MakeChoices(onOff), kRowFont,
               &OnSubtitlesChanged);
  rows_[kSubtitlesRow].ShowValue(options != nullptr && options->GetSubtitles() != 0 ? kOn : kOff);
  const ChoiceKey texts[] = {{kEnglish, "MENU_ENGLISH"},
                             {kFrench, "MENU_FRENCH"},
                             {kItalian, "MENU_ITALIAN"},
                             {kGerman, "MENU_GERMAN"},
                             {kSpanish, "MENU_SPANISH"}};
  AddScrollRow(&rows_[kTextLanguageRow], settings, 1, "MENU_SETTINGS_TEXT_LANGUAGE", MakeChoices(texts), kRowFont,
               &OnTextLanguageChanged);
  // Taken from the loaded localization instead of the options, so the row names the language the
  // menu is really drawn in.
  rows_[kTextLanguageRow].ShowValue(LanguageChoice(CurrentTextLanguage()));
  const ChoiceKey voices[] = {{kEnglish, "MENU_ENGLISH"}, {kGerman, "MENU_GERMAN"}};
  AddScrollRow(&rows_[kVoiceLanguageRow], settings, 2, "MENU_SETTINGS_VOICE_LANGUAGE", MakeChoices(voices), kRowFont,
               &OnVoiceLanguageChanged);
  // Only English and German are offered. A stored voice language of 1 becomes choice 8, finds no
  // match and leaves the row on English, while the stored value stays until an arrow is used.
  rows_[kVoiceLanguageRow].ShowValue(LanguageChoice(options != nullptr ? options->GetVoiceLanguage() : 0));
  AddScrollRow(&rows_[kFullscreenRow], settings, 3, "MENU_SETTINGS_FULLSCREEN", MakeChoices(onOff), kRowFont,
               &OnFullscreenChanged);
  // Asked of the renderer, as no stored setting holds the window mode.
  rows_[kFullscreenRow].ShowValue(Renderer::IsFullscreen() ? kOn : kOff);

  // Volume.
  Page* volume = &pages_[2];
  // Has to be found before the Relayout call below, which takes the knob size from it.
  knob_ = FindSprite("slider");
  AddSliderRow(&sliders_[kMusicVolumeRow], volume, 0, "MENU_MUSIC_VOLUME", kRowFont, &SetMusicVolume, &GetMusicVolume);
  AddSliderRow(&sliders_[kEffectsVolumeRow], volume, 1, "MENU_SFX_VOLUME", kRowFont, &SetEffectsVolume,
               &GetEffectsVolume);
  AddSliderRow(&sliders_[kVoiceVolumeRow], volume, 2, "MENU_VOICE_VOLUME", kRowFont, &SetVoiceVolume, &GetVoiceVolume);

  // The rows must exist by now: Relayout sizes their knobs, and SelectPage and SetNavigationLinks
  // take pointers to their arrows and sliders.
  Relayout();
  SelectPage(kFeaturesPage);
  SetNavigationLinks();
  return 0;
}

void SettingsMenuTask::SetNavigationLinks() {
  TwoDee::UI::Control* tabs[3] = {tabs_[0].GetBackground(), tabs_[1].GetBackground(), tabs_[2].GetBackground()};
  TwoDee::UI::Control* back = back_.GetBackground();
  // The four targets are up, down, left and right; null means no move that way. The back button's
  // links are missing here because they depend on the page and are set by SelectPage.
  SetNavigation(tabs[0], {nullptr, rows_[kArtRow].GetLeft(), nullptr, tabs[1]});
  SetNavigation(tabs[1], {nullptr, rows_[kSubtitlesRow].GetLeft(), tabs[0], tabs[2]});
  SetNavigation(tabs[2], {nullptr, sliders_[kMusicVolumeRow].GetSlider(), tabs[1], nullptr});
  // Each page's four rows: up and down along the same arrows, the tab and back at the ends.
  for (int32_t page = 0; page < 2; ++page) {
    // Features rows are 0 to 3 and settings rows 4 to 7, so page 1 with i = 2 is rows_[6]. The row
    // constants must keep this grouping and order, or the focus would jump between pages.
    const int32_t first = page * 4;
    for (int32_t i = 0; i < 4; ++i) {
      const ScrollContainer& row = rows_[first + i];
      const ScrollContainer* above = i > 0 ? &rows_[first + i - 1] : nullptr;
      const ScrollContainer* below = i < 3 ? &rows_[first + i + 1] : nullptr;
      SetNavigation(row.GetLeft(), {above != nullptr ? above->GetLeft() : tabs[page],
                                    below != nullptr ? below->GetLeft() : back, nullptr, row.GetRight()});
      SetNavigation(row.GetRight(), {above != nullptr ? above->GetRight() : tabs[page],
                                     below != nullptr ? below->GetRight() : back, row.GetLeft(), nullptr});
    }
  }
  TwoDee::UI::Control* music = sliders_[kMusicVolumeRow].GetSlider();
  TwoDee::UI::Control* effects = sliders_[kEffectsVolumeRow].GetSlider();
  TwoDee::UI::Control* voice = sliders_[kVoiceVolumeRow].GetSlider();
  SetNavigation(music, {tabs[2], effects, nullptr, nullptr});
  SetNavigation(effects, {music, voice, nullptr, nullptr});
  SetNavigation(voice, {effects, back, nullptr, nullptr});
}

void SettingsMenuTask::ForgetControls() {
  background_ = line_ = nullptr;
  for (ScrollContainer& row : rows_) row.Forget();
  for (SliderContainer& row : sliders_) row.Forget();
  // Also clears the tab pointer and both entry lists, which would otherwise still point at the old
  // controls.
  for (Page& page : pages_) page = Page();
}

void SettingsMenuTask::Stop() {
  // The containers and the knob image are released and the plain pointers dropped before the base
  // stops, so no row or page keeps a control from this build.
  back_.Destroy();
  for (ButtonContainer& tab : tabs_) tab.Destroy();
  knob_.Reset();
  ForgetControls();
  MenuTask::Stop();
}

void SettingsMenuTask::Relayout() {
  MenuTask::Relayout();
  // The smaller of the two scales is used for both directions, so the knob keeps its proportions.
  // At scales 1.5 and 1.0 a 40 by 60 knob stays 40 by 60.
  const float s = std::min(GetScaleX(), GetScaleY());
  const qon::Vector2 knob = ImageSize(knob_);
  for (SliderContainer& row : sliders_) {
    if (row.GetSlider() != nullptr) row.GetSlider()->SetKnobSize(knob.x * s, knob.y * s);
  }
}

// --- Pages ---

void SettingsMenuTask::SelectPage(int32_t page) {
  // Numbers outside the three pages are ignored, and the current page stays.
  if (page < kFeaturesPage || page > kVolumePage) return;
  currentPage_ = page;
  const bool input = IsInputEnabled();
  // The chosen page is shown first only when it is the first; else after the pages before it are hidden.
  if (page == kFeaturesPage) pages_[0].Show(true, input);
  // For page 2 this hides page 1, shows page 2 and then hides page 3. Page 1 needs the line above,
  // because the loop leaves its showing out.
  for (int32_t i = 1; i <= 3; ++i) {
    if (i != page) pages_[i - 1].Show(false, input);
    if (i == page && page != kFeaturesPage) pages_[i - 1].Show(true, input);
  }
  // Up from the back button leads to the last row of the page on show. A fixed target would send
  // the focus to a hidden control on the other pages.
  TwoDee::UI::Control* up = page == kFeaturesPage   ? static_cast<TwoDee::UI::Control*>(rows_[kVerbRow].GetLeft())
                            : page == kSettingsPage ? static_cast<TwoDee::UI::Control*>(rows_[kFullscreenRow].GetLeft())
                                                    : sliders_[kVoiceVolumeRow].GetSlider();
  SetNavigation(back_.GetBackground(), {up, nullptr, nullptr, nullptr});
  Audio()->PlaySfx("UI_Highlight_Default");
}

void SettingsMenuTask::OnTabFocusChanged(const TwoDee::UI::ControlEventArgs& args) {
  // Moving the focus onto a tab is enough to open its page; no click is needed. The loss of focus
  // raises the same event and is ignored.
  if (args.sender != nullptr && args.sender->IsFocused()) SelectPage(args.sender->GetUserTag());
}

void SettingsMenuTask::OnBackFocusChanged(const TwoDee::UI::ControlEventArgs& args) {
  if (args.sender != nullptr && args.sender->IsFocused()) Audio()->PlaySfx("UI_Highlight_Default");
}

void SettingsMenuTask::OnBackClicked(const TwoDee::UI::ControlEventArgs&) { Leave(1); }

// --- On top ---

int32_t SettingsMenuTask::Activate() {
  // A menu already on its way out is not brought back by being activated again.
  if (IsFadingOut()) return 0;
  fadedOut_ = 0;
  StartFadeIn(nullptr, 1.0f, kFadeSecondsPerUnit);
  return 0;
}

void SettingsMenuTask::OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeInDone(args);
  // Clearing action_ is what lets Leave work again. It stays set through the fade-out and up to
  // the end of the next fade-in, so the menu cannot be left twice.
  action_ = 0;
  SetInputEnabled(true);
}

void SettingsMenuTask::OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeOutDone(args);
  fadedOut_ = 1;
}

void SettingsMenuTask::SetInputEnabled(bool on) {
  // The base has to come first: SelectPage below reads IsInputEnabled() to decide whether the
  // page's rows may take the focus, and would otherwise use the old state.
  MenuTask::SetInputEnabled(on);
  if (back_.GetBackground() != nullptr) back_.GetBackground()->SetFocusable(on);
  for (ButtonContainer& tab : tabs_) {
    if (tab.GetBackground() != nullptr) tab.GetBackground()->SetFocusable(on);
  }
  SelectPage(currentPage_);
  MenuTask::SetInputEnabled(on);
}

// --- Leaving and the language change ---

void SettingsMenuTask::Leave(int32_t action) {
  // The first call wins. A second back press or click during the fade-out would otherwise queue
  // another write and start the fade again.
  if (action_ != 0) return;
  action_ = action;
  if (action == 1) {
    GameTaskHost* host = Host();
    // The write is queued before the fade starts, and from here on Update no longer moves the
    // sliders, since action_ is set.
    if (SaveManagerService* saves = host != nullptr ? host->GetSaveManager() : nullptr) saves->QueueWriteSettings();
    if (::Task* options = FindOptionsMenu()) options->Activate();
  }
  SetInputEnabled(false);
  StartFadeOut(nullptr, 0.0f, kFadeSecondsPerUnit);
}

void SettingsMenuTask::ReloadBundle() {
  MenuTask::ReloadBundle();
  // A menu without a root has no controls to rebuild; its next Start reads the texts in the new
  // language anyway.
  if (GetRoot() == nullptr) return;
  const ScrollContainer& row = rows_[kTextLanguageRow];
  // Noted before Stop, which makes the row forget its buttons. A plain number survives the
  // rebuild, whereas a saved pointer would refer to the old control.
  int32_t focused = -1;  // 0 label, 1 left arrow, 2 right arrow
  if (row.GetLabel() != nullptr && row.GetLabel()->IsFocused()) {
    focused = 0;
  } else if (row.GetLeft() != nullptr && row.GetLeft()->IsFocused()) {
    focused = 1;
  } else if (row.GetRight() != nullptr && row.GetRight()->IsFocused()) {
    focused = 2;
  }
  // A full rebuild in the new language, reading every setting again.
  Deactivate();
  Stop();
  Start();
  // Already at full opacity, the fade-in that Activate starts has no distance to cover, so the
  // rebuilt menu does not visibly fade in again.
  if (GetRoot() != nullptr) GetRoot()->SetOpacity(1.0f);
  Activate();
  Update(0);  // the fade-in ends at once: input comes back on
  // Start opened the features page, but the language row is on the settings page.
  SelectPage(kSettingsPage);
  const ScrollContainer& rebuilt = rows_[kTextLanguageRow];
  TwoDee::UI::Button* const again[3] = {rebuilt.GetLabel(), rebuilt.GetLeft(), rebuilt.GetRight()};
  // Comes after SelectPage, which puts the focus on the tab. The player thus stays on the same
  // arrow and can go on stepping through languages.
  if (focused >= 0 && again[focused] != nullptr) again[focused]->SetFocus(true);
  // The options menu below is translated too.
  if (auto* options = dynamic_cast<MenuTask*>(FindOptionsMenu())) options->ReloadBundle();
}

// --- Frame ---

int32_t SettingsMenuTask::Update(uint32_t ms) {
  const int32_t result = MenuTask::Update(ms);
  if (result > 0) return result;
  // The input check keeps a back press during a fade from leaving the menu.
  if (IsInputEnabled() && IsBackPressed()) Leave(1);
  const uint32_t pressed = GetMenuEnvironment().GetPressedButtons();
  // Paging stops at the first and last page instead of wrapping round. If left and right arrive in
  // the same frame, left wins.
  if ((pressed & kPageLeftActions) != 0) {
    if (currentPage_ > kFeaturesPage) SelectPage(currentPage_ - 1);
  } else if ((pressed & kPageRightActions) != 0) {
    if (currentPage_ > 0 && currentPage_ < kVolumePage) SelectPage(currentPage_ + 1);
  }
  // Once the menu leaves, its settings write is queued: a slider still held
  // must not change a volume the write no longer carries.
  if (action_ != 0) return 0;
  // The sliders take seconds: a frame of 16 ms becomes 0.016.
  const float seconds = static_cast<float>(ms) * 0.001f;
  const bool held = IsPointerHeld();
  // The sliders are updated on whichever page is open; the null check covers rows that have no
  // slider yet or have forgotten it.
  for (SliderContainer& row : sliders_) {
    if (row.GetSlider() != nullptr) row.GetSlider()->Update(seconds, held);
  }
  return 0;
}

}  // namespace UI
