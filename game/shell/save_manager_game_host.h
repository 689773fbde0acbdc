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
  void StartEngineLoad(int32_t engineSlot) override;
  void StartClassicGame() override;
  bool IsSaveLoadMenuOpen() override;  // the Zindle save and load menu is on the menu stack
  void OnSlotsChanged() override;       // it lists the slots again
  void ApplySettings(const saves::SaveSettingsBlock& block) override;

 private:
  std::map<int32_t, Task*> boxes_;  // each holds a reference
  int32_t nextBox_ = 0;
};

// The program's save manager over the Game and the platform services block.
std::unique_ptr<SaveManagerService> MakeGameSaveManager(PlatformServicesBlock* block);
