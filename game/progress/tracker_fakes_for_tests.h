#pragma once
// Test helpers for the trackers: a snapshot a test scripts field by field, a
// host over records the test owns that logs what it is asked to do, and an
// achievements service that records its calls.
//
// As with the save manager, the trackers must change the settings block
// through ChangeLiveSettings (under the save lock): a change written straight
// through GetLiveSettings lands in `pastTheLock` and never reaches `settings`.

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/progress/tracker_host.h"
#include "game/progress/tracker_snapshot.h"
#include "game/saves/save_records.h"

class ScriptedTrackerSnapshot : public TrackerSnapshot {
 public:
  bool IsReady() const override { return ready; }
  int32_t Room() const override { return room; }
  bool IsWaiting() const override { return waiting; }
  int32_t Variable(int32_t n) const override {
    const auto it = variables.find(n);
    return it != variables.end() ? it->second : 0;
  }
  bool BitVariable(int32_t n) const override { return bitVariables.count(n) != 0; }
  bool IsScriptRunning(int32_t script) const override {
    return std::find(scripts.begin(), scripts.end(), script) != scripts.end();
  }
  int32_t RunningScriptCount() const override { return static_cast<int32_t>(scripts.size()); }
  int32_t RunningScript(int32_t i) const override { return scripts[static_cast<size_t>(i)]; }
  int32_t InventoryCount() const override { return static_cast<int32_t>(inventory.size()); }
  int32_t InventoryObject(int32_t i) const override { return inventory[static_cast<size_t>(i)].first; }
  int32_t InventoryDefaultVerb(int32_t i) const override { return inventory[static_cast<size_t>(i)].second; }
  bool HasClass(int32_t object, int32_t cls) const override { return classes.count({object, cls}) != 0; }
  int32_t ObjectState(int32_t object) const override {
    const auto it = states.find(object);
    return it != states.end() ? it->second : 0;
  }
  bool IsDoor(int32_t object) const override { return doors.count(object) != 0; }
  int32_t ActorCount() const override { return static_cast<int32_t>(costumes.size()); }
  int32_t ActorCostume(int32_t i) const override { return costumes[static_cast<size_t>(i)]; }
  int32_t CurrentScript() const override { return currentScript; }
  bool FindRoomObject(int32_t object, uint32_t* stateField) const override {
    const auto it = roomObjects.find(object);
    if (it == roomObjects.end()) return false;
    if (stateField != nullptr) *stateField = it->second;
    return true;
  }
  int32_t DialogChoiceCount() const override { return dialogChoices; }

  bool ready = true;
  int32_t room = 1;
  bool waiting = false;
  std::map<int32_t, int32_t> variables;
  std::set<int32_t> bitVariables;
  std::vector<int32_t> scripts;
  std::vector<std::pair<int32_t, int32_t>> inventory;  // object, default verb (kNoEntry: none)
  std::set<std::pair<int32_t, int32_t>> classes;       // object, class
  std::map<int32_t, int32_t> states;
  std::set<int32_t> doors;
  std::vector<int32_t> costumes;
  int32_t currentScript = 0;
  std::map<int32_t, uint32_t> roomObjects;  // object, state field
  int32_t dialogChoices = 0;
};

class RecordingTrackerHost : public TrackerHost {
 public:
  saves::SaveSlotInfo* GetRunningGame() override { return haveRecords ? &game : nullptr; }
  saves::SaveSettingsBlock* GetLiveSettings() override {
    if (!haveRecords) return nullptr;
    pastTheLock = settings;
    return &pastTheLock;
  }
  void ChangeLiveSettings(const std::function<void(saves::SaveSettingsBlock&)>& change) override {
    if (haveRecords) change(settings);
  }
  void QueueWriteSettings() override { calls.push_back("write settings"); }
  void Autosave() override { calls.push_back("autosave"); }
  bool IsSaveAllowed() override { return saveAllowed; }
  int32_t GetUserState() override { return userState; }
  int32_t GetActivePad() override { return 0; }
  bool IsSpeechPlaying() override { return speech; }
  void ReportScore(int64_t score, int32_t) override { scores.push_back(score); }

  bool haveRecords = true;
  saves::SaveSlotInfo game;
  saves::SaveSettingsBlock settings;
  saves::SaveSettingsBlock pastTheLock;  // what a change made without the lock reaches
  bool saveAllowed = true;
  int32_t userState = 0;
  bool speech = false;
  std::vector<std::string> calls;
  std::vector<int64_t> scores;
};

class RecordingAchievements : public AchievementService {
 public:
  bool IsSet(int32_t achievement, int32_t) override {
    ++queries;
    return set.count(achievement) != 0;
  }
  void Set(int32_t achievement, int32_t) override {
    sets.push_back(achievement);
    if (keep) set.insert(achievement);
  }
  bool keep = true;     // false: like the platform's own service, nothing is kept
  int queries = 0;
  std::set<int32_t> set;
  std::vector<int32_t> sets;  // every Set call, in order
};
