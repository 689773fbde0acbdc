#pragma once
// What the progress tracker, the achievement tracker and the art-unlock notice
// need of the rest of the shell: the save manager's records of the running
// game and of the profile, the Game's user state and save rule, the audio
// client's speech, and the platform's achievements service.

#include <cstdint>
#include <functional>

namespace saves {
struct SaveSlotInfo;
struct SaveSettingsBlock;
}  // namespace saves

class TrackerHost {
 public:
  virtual ~TrackerHost() = default;
  virtual saves::SaveSlotInfo* GetRunningGame() = 0;        // null: nothing is recorded
  virtual saves::SaveSettingsBlock* GetLiveSettings() = 0;  // null: nothing is recorded; for reading
  // Changes the profile's fields (milestones, rooms visited, best percent): the
  // save worker copies the block while it writes it, so the change runs under
  // the save lock, as the menus' changes do. Nothing without a block.
  virtual void ChangeLiveSettings(const std::function<void(saves::SaveSettingsBlock&)>& change) = 0;
  virtual void QueueWriteSettings() = 0;
  virtual void Autosave() = 0;
  virtual bool IsSaveAllowed() = 0;
  virtual int32_t GetUserState() = 0;     // 1: the percent complete is not recorded
  virtual int32_t GetActivePad() = 0;     // the user the platform's services are asked for
  virtual bool IsSpeechPlaying() = 0;
  // The score goes to the platform with the user; nothing receives it here.
  virtual void ReportScore(int64_t score, int32_t user) { (void)score, (void)user; }
};

// The platform's achievements service. Ours answers every query with "not
// set" and keeps nothing; a platform with real achievements fills it in.
class AchievementService {
 public:
  virtual ~AchievementService() = default;
  virtual bool IsSet(int32_t achievement, int32_t user) = 0;
  virtual void Set(int32_t achievement, int32_t user) = 0;
};

class EmptyAchievementService : public AchievementService {
 public:
  bool IsSet(int32_t, int32_t) override { return false; }
  void Set(int32_t, int32_t) override {}
};
