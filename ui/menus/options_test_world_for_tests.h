#pragma once
// Test helper: the options screens on a real menu stack over a fake Game that
// keeps options and a live settings block, switches the look and the window
// mode, and "translates" a key in French (1) or German (3) by prefixing its
// language code, with the screens' bundles built from a grey sheet. Frames
// move only by the times the test gives; every frame pumps the bundle loads.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/text/localization.h"
#include "render/render_device.h"
#include "twodee/ui/control.h"
#include "ui/menus/menu_bundles_for_tests.h"
#include "ui/menus/menus_test_world_for_tests.h"
#include "ui/menus/settings_saves_for_tests.h"

namespace menus_testing {

struct OptionsHost : FakeGameHost {
  OptionsHost() { options.SetAudio(&audio); }
  GameOptions* GetWritableOptions() override { return &options; }
  SaveManagerService* GetSaveManager() override { return &saves; }
  // As the Game does: the options, the block and the look follow the art.
  void SetArtMode(bool classic) override {
    log.push_back(classic ? "art classic" : "art remastered");
    options.SetRemasteredArt(classic ? 0 : 1);
    saves.SetRemasteredArt(classic ? 0 : 1);
    classicShown = classic;
  }
  void ToggleFullscreen() override {
    log.push_back("toggle fullscreen");
    Renderer::SetFullscreen(!Renderer::IsFullscreen());
  }
  bool ReloadLocalization(int32_t language) override {
    log.push_back("reload localization " + std::to_string(language));
    DestroyLocalization();
    GetLocalization()->SetTextLanguage(language);
    return true;
  }
  void SetTextLanguage(int32_t language) override {
    log.push_back("text language " + std::to_string(language));
    saves.SetTextLanguage(language);
  }
  const char* LookupText(const char* key) override {
    const int32_t language = GetLocalization()->GetTextLanguage();
    if (language != 1 && language != 3) return key;
    std::string& text = texts[std::string(language == 1 ? "fr:" : "de:") + key];
    if (text.empty()) text = std::string(language == 1 ? "fr:" : "de:") + key;
    return text.c_str();
  }
  int Count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }

  SettingsSaves saves;
  std::map<std::string, std::string> texts;
};

// The screens' sprites: pictures of the sizes given, cut from the sheet.
inline void AddOptionsBundles(MenuBundles* bundles) {
  bundles->Add("OptionsMenu", {"background 1024 1024", "how_to_play 400 100", "controls 400 100", "settings 400 100",
                               "credits 400 100", "back 200 80"});
  bundles->Add("de.OptionsMenu", {"background 1024 1024", "how_to_play 400 100", "controls 400 100", "settings 400 100",
                                  "credits 400 100", "back 200 80"});
  bundles->Add("SettingsMenu",
               {"background 1024 800", "line_top 1000 4", "arrow_back 40 40", "arrow_back_highlight 40 40",
                "arrow_left 40 60", "arrow_left_highlight 40 60", "arrow_right 40 60", "arrow_right_highlight 40 60",
                "slider_bg 500 40", "slider 20 40"});
  bundles->Add("de.SettingsMenu",
               {"background 1024 800", "line_top 1000 4", "arrow_back 40 40", "arrow_back_highlight 40 40",
                "arrow_left 40 60", "arrow_left_highlight 40 60", "arrow_right 40 60", "arrow_right_highlight 40 60",
                "slider_bg 500 40", "slider 20 40"});
  bundles->Add("ControlsMenu", {"background 1000 500", "background_ps4 1000 500", "background_zl 1000 500",
                                "left_arrow 60 100", "left_arrow_highlight 60 100", "right_arrow 60 100",
                                "right_arrow_highlight 60 100", "back_arrow 50 50", "back_arrow_highlight 50 50"});
  bundles->Add("HowToPlayMenu", {"background_0 64 64", "background_1 64 64", "background_2 64 64", "background_3 64 64",
                                 "background_4 64 64", "background_5 64 64", "back_highlight 200 100",
                                 "left_highlight 200 100", "right_highlight 200 100"});
}

class OptionsWorld {
 public:
  OptionsWorld() {
    AddOptionsBundles(&bundles);
    bundles.Mount();
    Renderer::SetWindowedViewport({1920, 1080, 4, 0});
    Renderer::SetFullscreen(false);
    DestroyLocalization();
    host.root = &root;
    root.BuildTaskTree(&host, &factory, nullptr);
    root.PushSplash("Splash");
    root.Update(5000);
    UI::MenuEnvironment environment;
    environment.host = &host;
    environment.root = &root;
    environment.input = &input;
    UI::SetMenuEnvironment(environment);
  }
  ~OptionsWorld() {
    UI::ClearMenuEnvironment();
    DestroyLocalization();
    Renderer::SetFullscreen(false);
  }

  TaskStack* Menus() const { return root.GetMenuStack(); }
  std::string TopName() const { return Menus()->GetTop() ? Menus()->GetTop()->GetName().CStr() : "(empty)"; }
  void Frames(int count, uint32_t ms = 16) {
    for (int i = 0; i < count; ++i) {
      bundles.Pump();
      root.Update(ms);
    }
  }
  // One frame with these input actions pressed (and held), then none.
  void Press(uint32_t actions) {
    input.pressed = actions;
    input.held = actions;
    Frames(1);
    input.Clear();
    Frames(1);
  }
  // The pointer moves there for a frame, then clicks there for a frame.
  void Click(float x, float y) {
    input.Move(x, y);
    Frames(1);
    input.Clear();
    input.Click(x, y);
    Frames(1);
    input.Clear();
    Frames(1);
  }
  int Sounds(const std::string& name) const {
    return static_cast<int>(std::count(host.audio.calls.begin(), host.audio.calls.end(), "sfx " + name));
  }

  MenuBundles bundles;
  OptionsHost host;
  GameTask root;
  MenuFactory factory{&host, &root};
  TwoDee::UI::Testing::ScriptedInput input;
};

}  // namespace menus_testing
