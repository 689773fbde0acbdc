#pragma once
// The save manager's host over the running Game: message boxes on the menu
// stack, the save indicator of the task tree, the classic engine's save and
// load, starting the classic game and the options model. Main thread, as the
// save manager's main-thread queue calls it.

#include <map>
#include <memory>

#include "game/saves/save_manager_host.h"

class PlatformServicesBlock;
class SaveManagerService;
class Task;

class GameSaveManagerHost : public SaveManagerHost {
 public:
  int32_t ShowBox(const char* key, float seconds, bool yesNo, BoxCallback yes, BoxCallback no) override;
  void CloseBox(int32_t box) override;
  void RequestSaveIndicator() override;
  int32_t DefaultTextLanguage() override;
  bool IsSaveAllowed() override;
  bool SaveEngine(int32_t engineSlot, const char* description) override;
  int32_t CurrentRoom() override;
  bool StartEngineLoad(int32_t engineSlot) override;
  void StartClassicGame() override;
  bool IsSaveLoadMenuOpen() override;  // a menu that lists the slots is on the menu stack
  void OnSlotsChanged() override;      // each such menu refreshes its rows now
  void ApplySettings(const saves::SaveSettingsBlock& block) override;
  bool CheckEngineImage(const uint8_t* image, size_t size, char* why, size_t whySize) override;
  // The box that says the saved game is damaged: over the game as it was, or,
  // when the classic game was started for the load, over the title menu the
  // player returns to.
  void OnLoadRefused(int32_t slot, bool engineRefused) override;
  // The box that says the game could not be loaded, where the damaged one goes.
  void OnLoadFailed(int32_t slot, bool gameStarted) override;
  void OnSaveFailed(int32_t slot, bool keptAside) override;      // a box with words and OK over whatever shows
  void OnAutosaveFailed(int32_t slot, bool keptAside) override;  // the same, with the autosave's words
  void OnSettingsNotKept() override;                             // the same, with the settings' words
  bool NamesRoom(int32_t room) override;

 private:
  void TellLoadDidNotHappen(const char* text, bool gameStarted);
  void ShowOkBox(const char* text);
  // The engine ran the load command: a refusal goes to the save manager.
  static void OnEngineLoadRun(int code, int engineSlot);

  std::map<int32_t, Task*> boxes_;  // each holds a reference
  int32_t nextBox_ = 0;
  bool loadStartsGame_ = false;  // the last load started the classic game afresh (no game ran)
};

// The program's save manager over the Game and the platform services block.
std::unique_ptr<SaveManagerService> MakeGameSaveManager(PlatformServicesBlock* block);
