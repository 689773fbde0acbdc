#pragma once
// Test helper: the menus' test world with a Game stand-in that runs (or not)
// the earlier game, logs its starts and stops, plays cut-scenes on request,
// looks texts up in a table, and keeps the earlier game's eleven slots as a
// save manager stand-in that logs the menus' calls.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/screen/fake_game_hosts_for_tests.h"
#include "game/services/shell_services.h"
#include "ui/menus/menus_test_world_for_tests.h"
#include "ui/menus/zindle_menu_task.h"
#include "ui/menus/zindle_save_load_menu_task.h"

namespace menus_testing {

class ZindleSlotsStandIn : public SaveManagerService {
 public:
  RunningGameRecord& GetRunningGame() override { return record; }
  bool Create() override { return true; }
  void Destroy() override {}
  void ResetSettings() override {}
  int32_t GetTextLanguage() override { return 0; }
  void SetTextLanguage(int32_t) override {}
  void SetRemasteredArt(uint8_t) override {}
  void SetEnabled(uint8_t) override {}
  bool IsIdle() override { return true; }
  bool AreSavesAllowed() override { return true; }
  int32_t GetCurrentSlot() override { return 0; }
  void LoadSlotIntoEngine(int32_t) override {}
  void ResetCurrentSlot() override {}

  void LoadAllZindleSlots(bool) override { ++loads; }
  bool ConfirmOverwrite(int32_t slot) override {
    log->push_back("save " + std::to_string(slot));
    return true;
  }
  bool RequestZindleLoad(int32_t slot) override {
    log->push_back("load " + std::to_string(slot));
    return true;
  }
  bool GetZindleSlotState(int32_t slot, int64_t* saveTime) override {
    if (slot < 0 || slot > 10) return false;
    if (saveTime != nullptr) *saveTime = times[slot];
    return used[slot] || damaged[slot];
  }
  bool IsZindleSlotDamaged(int32_t slot) override { return slot >= 0 && slot <= 10 && damaged[slot]; }

  RunningGameRecord record;
  std::vector<std::string>* log = nullptr;
  int loads = 0;
  bool used[11] = {};
  bool damaged[11] = {};
  int64_t times[11] = {};
};

struct ZindleHost : FakeGameHost {
  SaveManagerService* GetSaveManager() override { return &slots; }
  void StartZindleGame() override {
    log.push_back("start zindle");
    zindleActive = true;
  }
  void StopZindleGame(bool resumeClassic) override {
    log.push_back(resumeClassic ? "stop zindle, resume classic" : "stop zindle");
    zindleActive = false;
    zindleOver = false;
  }
  bool IsZindleInCutScene() override { return cutScene; }
  const char* LookupText(const char* key) override {
    const auto found = texts.find(key);
    return found != texts.end() ? found->second.c_str() : key;
  }

  ZindleSlotsStandIn slots;
  bool cutScene = false;
  std::map<std::string, std::string> texts;
};

struct ZindleWorld {
  explicit ZindleWorld(uint32_t width = 1920, uint32_t height = 1080) {
    Renderer::SetWindowedViewport({width, height, 4, 0});
    host.root = &root;
    host.slots.log = &host.log;
    root.BuildTaskTree(&host, &factory, nullptr);
    root.PushSplash("Splash");
    root.Update(5000);
    UI::MenuEnvironment environment;
    environment.host = &host;
    environment.root = &root;
    environment.input = &input;
    UI::SetMenuEnvironment(environment);
  }
  ~ZindleWorld() { UI::ClearMenuEnvironment(); }

  TaskStack* Menus() const { return root.GetMenuStack(); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) root.Update(16);
  }
  // A message box's answer: accept chooses yes, back no.
  void Answer(bool yes) {
    host.buttons.accept = yes;
    host.buttons.back = !yes;
    root.Update(16);
    host.buttons = MenuButtons();
    Frames(2);
  }
  // A pad button (a bit of the frame's pressed set) for one frame.
  void PressPad(uint32_t bit) {
    input.pressed = 1u << bit;
    Frames(1);
    input.Clear();
  }
  std::string TopName() const { return Menus()->GetTop() ? Menus()->GetTop()->GetName().CStr() : "(empty)"; }
  bool Logged(const char* line) const {
    for (const std::string& entry : host.log) {
      if (entry == line) return true;
    }
    return false;
  }
  int Sounds(const char* name) const {
    int count = 0;
    for (const std::string& call : host.audio.calls) count += call == std::string("sfx ") + name ? 1 : 0;
    return count;
  }
  // The Zindle menu on the stack, faded in and waiting; null when it is not.
  UI::ZindleMenuTask* OpenZindleMenu(int32_t stopGame = 0) {
    auto* menu = new UI::ZindleMenuTask(nullptr);
    menu->SetStopGameOnOpen(stopGame);
    if (Menus()->Push(menu) != 0) return nullptr;
    Frames(40);
    return menu->IsInputEnabled() ? menu : nullptr;
  }

  // The save and load menu the Zindle menu chose goes on top as soon as the
  // menu has faded out, as it does once that menu's pictures are loaded (this
  // world has none); null when there is none.
  UI::ZindleSaveLoadMenuTask* PushNextMenu(UI::ZindleMenuTask* menu) {
    for (int i = 0; i < 100 && !menu->IsFadedOut(); ++i) Frames(1);
    auto* next = dynamic_cast<UI::ZindleSaveLoadMenuTask*>(menu->GetNextTask());
    if (!menu->IsFadedOut() || next == nullptr) return nullptr;
    next->AddRef();
    menu->SetNextTask(nullptr);
    if (Menus()->Push(next) != 0) return nullptr;
    Frames(40);
    return next->IsInputEnabled() ? next : nullptr;
  }

  ZindleHost host;
  GameTask root;
  MenuFactory factory{&host, &root};
  TwoDee::UI::Testing::ScriptedInput input;
};

}  // namespace menus_testing
