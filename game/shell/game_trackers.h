#pragma once
// GameTrackers: the shell's tracker service: the progress tracker, the
// achievement tracker and the art-unlock notice over the save manager's
// records, fed by the Game's classic messages and frames. The commentary hooks
// go to the one CommentaryTracker (game/progress/commentary_tracker.h), which
// the program's trackers give a host over the Game.

#include <cstdint>
#include <memory>

#include "game/progress/achievement_tracker.h"
#include "game/progress/commentary_tracker.h"
#include "game/progress/art_unlocks.h"
#include "game/progress/progress_tracker.h"
#include "game/progress/tracker_host.h"
#include "game/progress/tracker_snapshot.h"
#include "game/services/shell_services.h"

class GameTrackers : public TrackerService {
 public:
  // The host and the service are not owned; snapshot null: the engine's latest.
  GameTrackers(TrackerHost* host, AchievementService* achievements, const TrackerSnapshot* snapshot = nullptr);

  void Init() override;
  void SetUserEnabled(bool enabled) override;
  void OnRoomChange(const uint8_t* payload) override;
  void OnScriptStarted(const uint8_t* payload) override;
  void OnObjectPickedUp(const uint8_t* payload) override;
  void OnNameChanged(const uint8_t* payload) override;
  void OnObjectStateChanged(const uint8_t* payload) override;
  void OnZindleEvent(const uint8_t* payload) override;
  void OnZindleStarted() override;
  void Update() override;
  void MarkRoomVisited(int32_t room) override;
  bool IsProfileBitSet(int32_t room) override;
  void StopCommentary() override { CommentaryTracker::Get().Stop(); }
  bool IsCommentaryPlaying() override { return CommentaryTracker::Get().IsPlaying(); }
  bool IsCommentaryAutoPlayPoint() override { return CommentaryTracker::Get().IsAutoPlayPoint(); }
  void SetZindlePlayed() override { CommentaryTracker::Get().SetZindlePlayed(); }
  void OnCutsceneSkipped() override;
  void OnFinalMilestone() override;
  bool IsMilestoneReached(int32_t n) override { return progress_.IsMilestoneReached(n); }
  bool IsBonusItemUnlocked(int32_t item) override { return ::IsBonusItemUnlocked(progress_, item); }
  bool IsProgressBitSet(uint32_t n) override { return progress_.IsProgressBitSet(n); }
  bool HasNewArt() override { return art_.HasNewArt(); }
  void ClearNewArt() override { art_.ClearNewArt(); }

 private:
  const TrackerSnapshot& Snapshot() const { return snapshot_ != nullptr ? *snapshot_ : LatestTrackerSnapshot(); }

  TrackerHost* host_;
  const TrackerSnapshot* snapshot_;
  ArtUnlockNotifier art_;
  ProgressTracker progress_;
  AchievementTracker achievements_;
};

// The program's trackers: a host over the running Game and its save manager,
// the platform's empty achievements service.
std::unique_ptr<TrackerService> MakeGameTrackers();
