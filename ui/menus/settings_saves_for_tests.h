#pragma once
// Test helper: a save manager that keeps a live settings block and counts the
// writes the menus queue. As with the real one, the menus must change the
// block through ChangeLiveSettings (under the save lock): a change written
// straight through GetLiveSettings lands in `pastTheLock` and never reaches
// `settings`, so the tests that read `settings` see it missing.

#include <cstdint>
#include <functional>

#include "game/saves/save_records.h"
#include "game/services/shell_services.h"

namespace menus_testing {

class SettingsSaves : public SaveManagerService {
 public:
  RunningGameRecord& GetRunningGame() override { return record; }
  bool Create() override { return true; }
  void Destroy() override {}
  void ResetSettings() override {}
  int32_t GetTextLanguage() override { return settings.textLanguage; }
  void SetTextLanguage(int32_t language) override { settings.textLanguage = language; }
  void SetRemasteredArt(uint8_t remastered) override { settings.remasteredArt = remastered; }
  void SetEnabled(uint8_t) override {}
  bool IsIdle() override { return true; }
  bool AreSavesAllowed() override { return true; }
  int32_t GetCurrentSlot() override { return 0; }
  void LoadSlotIntoEngine(int32_t) override {}
  void ResetCurrentSlot() override {}
  saves::SaveSettingsBlock* GetLiveSettings() override {
    pastTheLock = settings;
    return &pastTheLock;
  }
  void ChangeLiveSettings(const std::function<void(saves::SaveSettingsBlock&)>& change) override { change(settings); }
  void QueueWriteSettings() override {
    ++settingsWrites;
    written = settings;
  }

  RunningGameRecord record;
  saves::SaveSettingsBlock settings;
  saves::SaveSettingsBlock pastTheLock;  // what a change made without the lock reaches
  saves::SaveSettingsBlock written;      // the block as the last queued write saw it
  int settingsWrites = 0;
};

}  // namespace menus_testing
