#pragma once
// Game: the application object of the remastered layer. One instance (the
// host's SdlGame) reachable through Game::Get(); it owns the layer's
// subsystems, the Game state word and the frame clock.
//
// Sections of this class (and the files that hold them):
//   life cycle, start-up steps, accessors      game.cpp
//   frame state machine, timing, fiber jobs    game_frame.cpp
//   classic engine and Zindle game control     game_classic_control.cpp
//   rooms and the classic/remastered look      game_rooms.cpp
//
// The virtual operations follow the Game's slot table; the host overrides the
// platform ones. Everything runs on the main thread; fiber jobs (the classic
// engine "Vrask", the start-up steps and room loads "LoadRoom") run inside the
// scheduler passes of Tick, never beside it.

#include <atomic>
#include <cstdint>
#include <string>

#include "game/saves/game_options.h"
#include "game/screen/game_rendering.h"
#include "game/screen/game_rendering_host.h"
#include "game/screen/game_task.h"
#include "game/screen/game_task_host.h"
#include "game/services/shell_services.h"
#include "game/shell/classic_snapshot_access.h"
#include "game/shell/still_frames.h"
#include "render/frame_signature_gl_api.h"
#include "runtime/event_chain.h"
#include "runtime/fiber_manager.h"
#include "runtime/heap.h"
#include "runtime/job.h"
#include "runtime/resource_handle.h"
#include "runtime/sorted_map.h"
#include "runtime/stopwatch.h"
#include "runtime/thread.h"

namespace qon {
class ResourceManager;
}

// The Game state word.
enum GameState : int32_t {
  kGameConstructed = 0,
  kGamePreInitialised = 1,
  kGameInitialised = 2,    // start-up step one not yet started
  kGameMenus = 3,          // step one done: splash and menus run until the menu stack is empty
  kGameRunning = 4,
  kGameJob = 5,            // a fiber job runs; the saved state follows it
  kGameShuttingDown = 6,
  kGameShutDown = 7,
  kGameFrameFailed = 8,    // back to 4 on the next tick
  kGameStartClassic = 9,   // start or resume the classic game on the next tick
};

// The heap sizes the host asks for.
struct GameHeapSizes {
  uint32_t globalRegion = 67108864;  // added to "Global" before anything else
  uint32_t io = 2097152;
  uint32_t resourceManager = 1048576;
  uint32_t localization = 3145728;
  uint32_t classic = 8454144;        // "Vrask", heap id 1, made at every classic start
};

bool IsPairedRoomChange(int32_t newRoom, int32_t oldRoom);

class Game : public GameTaskHost, public GameRenderingHost {
 public:
  using JobBody = int32_t (*)(void* game);

  static constexpr float kMaxFrameSeconds = 1.0f / 30.0f;
  // The menus' frame before a game runs: real time (a loaded machine may take
  // half a second a frame), but a stall (a debugger) counts no more than this.
  static constexpr double kMaxMenuFrameSeconds = 1.0;
  static constexpr double kLoadingFrameSeconds = 0.03333333507180214;  // 1/30 in single precision
  static constexpr double kIndicatorHoldSeconds = 2.0;
  static constexpr float kBlendSeconds = 0.7f;
  static constexpr int32_t kNoRoom = 255;
  static constexpr int32_t kEndRoom = 88;
  static constexpr int32_t kEndActor = 7;
  static constexpr int32_t kEndCostume = 50;

  static Game* Get();  // the one Game, or null

  explicit Game(ShellSubsystems subsystems, const GameHeapSizes& heaps = GameHeapSizes());
  ~Game() override;
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // --- Life cycle ---
  virtual bool PreInit();                  // heaps, the least subsystems, platform; state 1
  void CompleteSubsystems();               // every empty subsystem gets its least version (PreInit does it)
  virtual bool Init(void* nativeWindow);   // only from state 1; state 2. A failure undoes what it set up
  virtual bool Shutdown();                 // state 6, then everything in reverse, state 7
  virtual void Run() {}                    // the host supplies the loop
  bool Tick();                             // one pass of the frame state machine; true in every state

  // --- Host slots (Game's own versions do nothing) ---
  virtual bool IsSoftPauseWanted() { return false; }
  void ToggleFullscreen() override {}
  virtual void AfterFullscreenToggle() {}
  virtual void OnFrameUpdated() {}
  virtual void ReapplyDisplay() {}
  virtual void OnFocusLost() {}
  void SetPointerVisible(bool, bool) override {}
  virtual void SetMouseCaptured(bool) {}
  virtual void SetPointerPosition(float* x, float* y, bool force) { (void)x, (void)y, (void)force; }
  virtual bool IsPointerInWindow() { return false; }
  virtual TwoDee::UI::Event<void>* GetDisplayChangedEvent() { return nullptr; }
  virtual void RaiseDisplayChanged() {}
  virtual void OnMouseEnter(bool) {}
  virtual void OnFocusChanged(bool) {}
  virtual void NotifyDisplayChanged() {}
  virtual bool Present() { return true; }
  // Frames whose picture stands still are only checked, not drawn (see
  // StillFrames); off until the host's run loop turns it on. While the window
  // is not shown (minimised, hidden) every frame is only checked.
  void SetRestWhenStill(bool rest) { restWhenStill_ = rest; }
  void SetWindowShown(bool shown);
  bool IsResting() const { return restWhenStill_ && (!windowShown_ || stillFrames_.IsResting()); }
  // The window's picture went (exposed, resized): the next frame is drawn.
  void RedrawWindow() { stillFrames_.Wake(); }
  virtual void SetOverlayStyle(int32_t) {}
  // The host's mouse events go to the input controller (once there is one).
  void OnMouseButton(int32_t buttons, float x, float y) {
    if (subsystems_.input) subsystems_.input->OnMouseButton(buttons, x, y);
  }
  void OnMouseMove(float x, float y) {
    if (subsystems_.input) subsystems_.input->OnMouseMove(x, y);
  }
  void PrepareNewGame() override;
  virtual void OnUserSignedIn() = 0;
  void Quit() override = 0;
  virtual bool CreateHeaps() = 0;
  virtual bool InitPlatform() = 0;
  virtual bool CreateClassicHeap() = 0;
  virtual bool ReleaseClassicHeap() = 0;
  virtual bool CreatePlatformServices() = 0;
  virtual void DestroyPlatformServices() = 0;
  virtual void UpdatePlatformServices(float milliseconds) = 0;
  virtual void OnHeapsCreated() {}
  virtual void SubscribeDisplayChanged() {}
  virtual void UnsubscribeDisplayChanged() {}
  virtual bool StartAudio();
  // The audio client reads and decodes its banks on a thread of its own from
  // Init on, beside the rest of the start; step one waits for it there.
  void BeginAudioStart();
  bool FinishAudioStart();  // StartAudio's result (run here when no thread ran it)
  virtual int32_t StartupStepOne();
  virtual int32_t StartupStepTwo();
  virtual void ShowFatalStartupError(const char*) {}
  virtual void UpdateJobFrame();

  // --- Start-up failures ---
  // A failure the player must act on (missing or damaged data, no sound): a
  // line on stderr naming the file and why, always; the fatal box with the
  // key's text and the file (the first failure's box only); the start goes no
  // further, and the program ends with status 255 however it is left. file
  // may be empty when no file is at fault.
  void FailStartup(const char* key, const char* file, const char* why, FileFault fault) override;
  bool HasFailedStartup() const { return startupFailed_; }
  const char* GetFailedFile() const { return failedFile_.c_str(); }  // the first failure's
  const char* GetFailedReason() const { return failedWhy_.c_str(); }  // and why it failed
  FileFault GetFailedFault() const { return failedFault_; }             // in a player's words
  const char* GetFailedMember() const { return failedMember_.c_str(); }  // kMemberMissing: the member the archive lacks
  const char* GetFatalText() const { return fatalText_; }  // the fatal box's text; empty before one shows
  // The interface texts again, in this language (the settings' text language):
  // a language whose tables fail is a start-up failure.
  void ReloadTexts(int32_t language);

  // --- Frame state machine and timing ---
  int32_t GetState() const { return state_; }
  void RequestStartClassicGame() override { state_ = kGameStartClassic; }
  void StartJob(JobBody body, int32_t savedState);
  void FinishJob();
  void MeasureFrameTime();
  void UpdateFrame();
  uint32_t GetFrameMilliseconds() const { return frameMs_; }
  // What the task tree is advanced by this frame: the frame milliseconds while
  // a game runs (classic or Zindle); before one runs, and while a pausing menu
  // holds it, the real time of the frame, so that the splash, the title and
  // the menus' fades keep their seconds on a machine that draws fewer than 30
  // frames a second.
  uint32_t GetTaskMilliseconds();
  bool IsGamePlaying();  // the classic or the Zindle game runs
  float GetFrameSeconds() const { return frameSeconds_; }
  int32_t GetFrameTicks() const { return frameTicks_; }
  // Seconds since this frame's time was measured (the frame stopwatch).
  double GetSecondsIntoFrame() const { return frameWatch_.GetElapsedSeconds(); }
  // Test clock: the frame, job and loading-frame stopwatches run on manual time
  // that AdvanceClock moves.
  void UseManualClock();
  void AdvanceClock(double seconds);

  // --- Classic engine and Zindle game ---
  bool StartClassicFiber() override;
  bool StopClassicFiber() override;
  void PauseClassicFiber() override;
  void ResumeClassicFiber() override;
  bool IsClassicGameRunning() override;
  bool IsClassicGameUnpaused() override;
  bool IsClassicFiberWaiting() override;
  void PumpClassicTimer();
  bool IsZindleGameActive() override;
  void StartZindleGame() override;
  void StopZindleGame(bool resumeClassic) override;
  bool IsZindleInCutScene() override;
  const uint16_t* GetZindlePixels() const;  // the last Zindle frame in 5:6:5, null before the first
  bool IsGameplayInputAllowed();
  void SetGameplayActive(bool active) override;
  bool IsGameplayActive() const { return gameplayActive_; }
  bool IsSaveAllowed() override;
  bool IsSaveBlockedInRoom();
  // The job body of the classic game; tests hand in an interpreter of their own.
  void SetClassicJobEntry(qon::JobEntry entry) { classicEntry_ = entry; }

  // --- Rooms and look ---
  bool CheckRoomChange();
  void SetRoomData(const qon::ResourceHandle& room);
  static int32_t LoadRoomJob(void* game);
  void SetArtMode(bool classic) override;
  void ApplyArtMode();
  void UpdateArtBlend();
  bool IsRoomArtClassicOnly();
  bool ShowsClassicOnlyRoom();
  bool IsArtBlendRunning() const;
  int32_t GetCurrentRoom() const { return currentRoom_; }
  qon::ResourceHandle GetCurrentRoomData() const { return roomData_; }
  bool IsClassicPictureUpdated() const { return classicPictureUpdated_; }
  float GetBlendTarget() const { return blendTarget_; }
  bool IsRoomDataMissing() const { return missingRoom_ >= 0; }
  // Without a room renderer of the room presentation, frame composition shows
  // the classic picture's room rows as the remastered room: the picture is then
  // published and uploaded in every look.
  bool SceneShowsClassicPicture() const { return subsystems_.scenes == nullptr; }
  // Set by a room change between paired rooms (7/8, 73 to 95, 54/55, 36/87):
  // the scene keeps the last frame of the old room until the new one is drawn.
  bool IsTransitionHeld() const { return transitionHold_; }

  // --- Cutscene skip (game_cutscene_skip.cpp) ---
  // Holding the skip button for half a second during a cutscene (or in the end
  // room) readies the skip; the input controller then calls SkipCutscene.
  static constexpr float kSkipHoldSeconds = 0.5f;
  void UpdateCutsceneSkip(bool cutscene);  // every running frame, after the task tree
  void UpdateSkipPrompt();
  void SkipCutscene();
  // Per classic frame: the end-room flag; in room 88 with actor 7 in costume 50
  // the final milestone, and a button or click returns to the title.
  void CheckEndRoom();
  bool WasCutsceneSkipped() const { return cutsceneSkipped_; }
  void SetSkipButtonHeld(bool held) { skipHeldNow_ = held; }
  bool IsSkipReady() const { return skipCompleted_; }
  bool IsEndRoom() const { return endRoom_; }
  // Called with the cutscene flag once per running frame (the classic game task sets it).
  void SetCutsceneStateCallback(void (*callback)(uint8_t)) { cutsceneCallback_ = callback; }
  // The latest snapshot as the shell reads it (scripted in tests).
  bool ReadLatestSnapshot(ShellSnapshot* out) const { return ReadSnapshot(out); }

  // --- Other accessors ---
  float GetBlendedValue() const;
  void SetUserState(int32_t state);
  void SetTextLanguage(int32_t language) override;
  // The settings menu's language change: the localization again, in the
  // localization heap; false when its interface texts did not load.
  bool ReloadLocalization(int32_t language) override;
  void LoadFonts();
  void ReleaseFonts();
  const qon::ResourceHandle& GetFont(int index) const { return fonts_[index]; }
  void ClearClassicObjectMap();
  GameRendering& GetRendering() { return rendering_; }
  GameTask& GetTaskRootRef() { return taskRoot_; }
  GameOptions& GetMutableOptions() { return options_; }
  ShellSubsystems& Subsystems() { return subsystems_; }
  qon::ResourceManager* GetResourceManager() const { return resources_; }
  const char* GetPendingFatalMessage() const { return pendingFatal_; }
  bool IsQuitRequested() const { return quit_; }
  void ProjectToScreen(float* x, float* y) override;
  float GetInterfaceScale() override { return layoutScale_; }
  const float* GetPlayAreaScreenRect() const { return screenRect_; }
  const float* GetPlayAreaClassicRect() const { return classicRect_; }
  float GetLayoutScale() const { return layoutScale_; }

  // --- GameTaskHost ---
  int32_t GetGameState() override { return state_; }
  bool IsClassicEnteringRoom() override;
  bool IsZindleGameOver() override;
  ClassicSnapshotFacts GetSnapshotFacts() override;
  bool GetControlsModeBit() override;
  ShellAudio* GetAudio() override { return subsystems_.audio.get(); }
  MenuButtons GetMenuButtons() override;
  int32_t GetUserState() override { return userState_; }
  const char* LocalizeName(const char* name) override { return subsystems_.localization->LocalizeName(name); }
  void ReadAndApplySettings() override;
  void QueueLoadCurrentSlot() override { subsystems_.saves->QueueLoadCurrentSlot(); }
  void ClearEffectHandlers() override { subsystems_.effects->ClearHandlers(); }
  void EnableSaves() override { subsystems_.saves->SetEnabled(1); }
  bool IsSaveActionPending() override { return subsystems_.saves->IsActionPending(); }
  void PostAutosaveCommand() override;  // classic command 0; its callback runs the save manager's autosave
  void* AddDisplayChangedHandler(void (*fn)(void* data), void* data) override;  // on GetDisplayChangedEvent
  void RemoveDisplayChangedHandler(void* token) override;
  GameOptions* GetWritableOptions() override { return &options_; }
  SaveManagerService* GetSaveManager() override { return subsystems_.saves.get(); }
  TrackerService* GetTrackers() override { return subsystems_.trackers.get(); }

  // --- GameRenderingHost ---
  float GetClassicPictureWeight() override { return classicWeight_; }
  float GetSecondHalfWeight() override { return secondHalfWeight_; }
  bool IsClassicShown() override { return classicShown_; }
  float GetCurrentArtBlend() override { return currentBlend_; }
  float GetDisplayScale() override { return GetBlendedValue(); }
  float GetSkipPromptAlpha() override { return promptAlpha_; }
  int32_t GetRoomDisplayKind() override;
  const GameOptions& GetOptions() override { return options_; }
  GameTask* GetTaskRoot() override { return taskTreeBuilt_ ? &taskRoot_ : nullptr; }
  bool GetLatestTransition(ClassicTransitionRecord* out) override;
  bool IsLatestSnapshotReady() override;
  int32_t GetClassicShakeOffset() override;
  void SetPlayAreaScreenRect(float x, float y, float width, float height) override;
  void SetPlayAreaClassicRect(float x, float y, float width, float height) override;
  void SetLayoutScale(float scale) override { layoutScale_ = scale; }
  int32_t GetCurrentRoomNumber() override { return currentRoom_; }
  const TwoDee::Text::SpriteFont* GetTextFont(int32_t index) override;  // the font table's entry, when loaded
  // A key's text; the few keys the program carries in English (the fatal and
  // message boxes') fall back on that text when the tables lack them.
  const char* LookupText(const char* key) override;
  const TwoDee::Text::SpriteFont* GetInterfaceFont() override { return GetTextFont(0); }
  PresentationSprites* GetSprites() override { return subsystems_.sprites.get(); }
  // The effect handlers' pass after the scene's queue phase.
  void BroadcastDrawAfterObjects() override { subsystems_.effects->BroadcastDrawAfterObjects(); }

 protected:
  // The latest snapshot as the shell reads it; tests give scripted ones.
  virtual bool ReadSnapshot(ShellSnapshot* out) const { return classic_snapshot::ReadLatest(out); }
  void OnClassicGameStateMessage(int32_t type, const uint8_t* payload);
  static void DrainMessage(int type, const uint8_t* payload, void* game);

  int32_t state_ = kGameConstructed;
  bool quit_ = false;
  GameHeapSizes heapSizes_;
  qon::Heap ioHeap_;
  qon::Heap resourceHeap_;
  qon::Heap localizationHeap_;
  qon::Heap classicHeap_;
  const char* pendingFatal_ = nullptr;
  bool startupFailed_ = false;
  std::string failedFile_;
  std::string failedWhy_;
  FileFault failedFault_ = FileFault::kNone;
  std::string failedMember_;
  bool archiveMounted_ = false;
  char fatalText_[513] = {};  // the host fills it when the fatal box shows

 private:
  // For a kInData fault: the file the player has in place of the data name, and how it fails.
  void NameTheFilePlayersHave(std::string* shown, std::string* detail, FileFault* fault) const;
  struct TimingState;
  void RunningFrame();
  void DrawFatalTextWithoutData();
  void CheckFrameResources();
  bool ReadClassicFiles();  // into memory, then checked whole; false after failing the start
  // Start-up work the splash does not need, one piece a call: the font
  // directory and table, the effect handlers' manager, the classic files.
  // The splash's frames do it (their seconds are real time, so it costs the
  // start nothing), step two what is left. False when nothing is left.
  bool DoNextStartupChore();
  void InitEffects();  // once
  void CheckClassicFailure();
  // A data file that is there but cannot be read safely ends the game with
  // the fatal box: the first one any resource load reported, or a room's data
  // file the root index names (found by the room-load job).
  void CheckDataFaults();
  void JobFrame();
  void StartClassicGameFrame();
  void CheckSoftPause();
  void PumpZindleTimer();
  void ForceClassicLook();
  void ApplyLook(bool classic, bool settleBlend);
  void ApplyAudioQualityForLook(bool classic);
  float EffectiveBlendTarget() const;
  int32_t ClassicRoomForLook() const;
  bool RoomDataReady(int32_t* room, int32_t* displayKind) const;
  void DropRoomData();
  void UndoInit();
  static int32_t StepOneJob(void* game);
  static int32_t StepTwoJob(void* game);
  static int32_t ClassicJobEntry(void* game);
  static int32_t AudioStartEntry(void* game);

  ShellSubsystems subsystems_;

  // Frame clock.
  qon::Stopwatch frameWatch_;
  uint32_t frameMs_ = 16;
  float frameSeconds_ = 1.0f / 60.0f;
  int32_t frameTicks_ = 0;
  uint32_t classicTicks_ = 0;
  uint32_t secondTicks_ = 0;
  uint32_t zindleTicks_ = 0;
  int32_t lastClassicFrame_ = -1;
  float tickFraction_ = 0.0f;
  float msFraction_ = 0.0f;
  uint32_t menuMs_ = 16;         // the frame's real time, kMaxMenuFrameSeconds at most
  double menuMsFraction_ = 0.0;  // carried like the frame milliseconds' fraction
  qon::Stopwatch jobWatch_;
  qon::Stopwatch loadingWatch_;

  // Classic job.
  qon::JobHandle classicJob_;
  qon::FiberManager classicScheduler_;
  qon::JobEntry classicEntry_;

  // Look: 0 the remastered look, 1 the classic look.
  bool classicShown_ = false;
  float blendDuration_ = kBlendSeconds;
  float currentBlend_ = 0.0f;
  float blendTarget_ = 0.0f;
  float classicWeight_ = 0.0f;
  float secondHalfWeight_ = 0.0f;
  bool classicPictureUpdated_ = false;
  bool previousClassicPictureUpdated_ = false;
  float promptAlpha_ = 0.0f;

  float screenRect_[4] = {0, 0, 320, 200};
  float classicRect_[4] = {0, 0, 320, 200};
  float layoutScale_ = 1.0f;

  GameRendering rendering_;
  Renderer::FrameSignatureGlApi signature_;
  StillFrames stillFrames_;
  bool restWhenStill_ = false;
  bool windowShown_ = true;
  bool restoreRemastered_ = false;
  int32_t userState_ = 1;
  bool gameplayActive_ = false;
  bool classicRunning_ = false;

  int32_t currentRoom_ = kNoRoom;
  qon::ResourceHandle roomData_;
  int32_t missingRoom_ = -1;  // the room whose data failed to load; it plays in the classic look
  std::string roomFaultFile_, roomFaultWhy_;  // a named room data file that cannot be read, and why
  bool transitionHold_ = false;

  GameTask taskRoot_;
  bool taskTreeBuilt_ = false;
  qon::ResourceHandle fonts_[8];
  qon::FiberManager jobScheduler_;
  int32_t savedState_ = kGameRunning;
  GameOptions options_;
  bool endRoom_ = false;
  // Cutscene skip.
  bool skipHeldNow_ = false;
  bool skipHeldLast_ = false;
  bool previousCutscene_ = false;
  bool skipCompleted_ = false;
  bool promptFadingOut_ = true;
  float skipHoldSeconds_ = 0.0f;
  float promptSeconds_ = 0.0f;
  bool cutsceneSkipped_ = false;
  void (*cutsceneCallback_)(uint8_t) = nullptr;
  bool initStarted_ = false;
  int32_t choresDone_ = 0;
  qon::ThreadHandle audioStart_;     // valid from BeginAudioStart to FinishAudioStart
  std::atomic<bool> audioStarted_{false};
  std::atomic<bool> audioStartResult_{false};
  qon::ResourceManager* resources_ = nullptr;
  qon::SortedMap<uint32_t, int32_t> classicObjectMap_;
  ZindleFrame* zindleFrame_ = nullptr;  // scratch of the Zindle frame conversion
  uint16_t* zindlePixels_ = nullptr;    // the Zindle frame in 5:6:5, shown as the classic picture
};
