#pragma once
// GameTask: the root of the Game's task tree. It holds the containers every
// screen lives in, builds them at start-up, updates them each frame in a fixed
// order, plays the menu TV sounds, handles back/escape in the game and answers
// the menu-state questions of the pointer, the input and the shell.
//
// Containers: the game stack "Game State" (holds the "Gameplay UI" list), the
// menu render list "Menu Render Tasks" (holds "UI::Menu Render Task", whose
// sprite buffer every menu draws into), the menu stack "Menu State" (the classic
// game task and every menu) and the one-step native menu stack "Native Menu
// State". Main thread only, except RequestSaveIndicator.
//
// The return to the title: StartTitle makes a start-game task; while it is
// pending no stack is updated and the screen and the volumes fade to black;
// once its title is ready and a second of fade has passed, the menu stack pops
// to it.
//
// The autosave: a timer that runs only while saving is allowed asks for an
// autosave after 300 s of such play; the "Autosave" icon pulses for 1.5 s
// whenever the save manager asks for the indicator, and on while it has an
// action pending.

#include <cstdint>
#include <thread>

#include "game/screen/autosave_indicator.h"
#include "game/tasks/message_box.h"
#include "game/view/view_layout.h"
#include "runtime/array.h"
#include "runtime/critical_section.h"
#include "runtime/stopwatch.h"

class CommentaryTask;
class DialogTask;
class GameRendering;
class GameTaskHost;
class GameplayOverlay;
class MenuTask;
class Task;
class TaskFactory;
class TaskList;
class TaskStack;
class ZindleMenuTask;
struct ShellMusicStream;

namespace UI {
class StartGameTask;
}

namespace TwoDee {
class SpriteBuffer;
}

class GameTask {
 public:
  // The room and script whose start opens the controls tutorial once.
  static constexpr int32_t kTutorialRoom = 34;
  static constexpr int32_t kTutorialScript = 55;

  GameTask();
  virtual ~GameTask();
  GameTask(const GameTask&) = delete;
  GameTask& operator=(const GameTask&) = delete;

  // Start-up and shut-down, in the order the Game calls them.
  void BuildTaskTree(GameTaskHost* host, TaskFactory* factory, GameRendering* rendering);  // empty containers
  void PushSplash(const char* bundleName);  // step one: "Splash" for 5 s, then the menu containers are activated
  bool BuildGameplayTasks();                // step two: the render task and the "Gameplay UI" list
  // Step two, inside a fiber job: the first menu and the cached menus. The wait
  // for a menu's bundle ends in a fatal start-up failure when both bundles failed.
  void PrepareStartTasks();
  void ActivateMenus();                     // the menu render list and both menu stacks, those not yet active
  void ReleaseCachedMenus();
  void DestroyTaskTree();

  void Update(uint32_t ms);  // every running frame
  uint32_t GetUpdateCount() const { return updates_; }  // Updates so far (wraps): tells one frame from the next

  TaskStack* GetGameStack() const { return gameStack_; }
  TaskStack* GetMenuStack() const { return menuStack_; }
  TaskStack* GetNativeMenuStack() const { return nativeMenuStack_; }
  TaskList* GetMenuRenderTasks() const { return menuRenderTasks_; }
  TaskList* GetGameplayList() const { return gameplayList_; }
  Task* GetRenderTask() const { return renderTask_; }
  GameplayOverlay* GetOverlay() const { return overlay_; }
  DialogTask* GetDialog() const { return dialog_; }
  CommentaryTask* GetCommentary() const { return commentary_; }
  TwoDee::SpriteBuffer* GetMainSpriteBuffer() const { return mainBuffer_; }
  TaskFactory* GetFactory() const { return factory_; }
  GameTaskHost* GetHost() const { return host_; }
  UI::StartGameTask* GetPendingStartGame() const { return startGame_; }
  float GetTitleFade() const { return titleFade_; }
  // Where the menus lay themselves out: frame composition's display rectangle,
  // or the whole viewport without frame composition.
  DisplayRect GetDisplayRect() const;
  bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }  // the tree's builder

  int32_t CloseOverlayMenus();  // closes the overlay's wheel and inventory at once; 0
  bool IsDialogShowing() const;
  bool IsMainMenuOpen() const;
  virtual bool IsPausingMenuOpen() const;  // main or pause menu, Zindle menu, or a long soft pause
  virtual bool IsCreditsMenuOpen() const;
  bool IsControlsMenuOpen() const;
  bool IsMessageBoxOpen() const;
  bool IsStartGamePending() const { return startGame_ != nullptr; }

  virtual void OnBack();                 // back/escape in the game
  void OpenZindleMenu(int32_t mode);
  // fade: the screen fades to black over a second first. boxAfter, when
  // given, is shown over the title menu once the title hands over to it.
  void StartTitle(bool fade, const MessageBoxRequest* boxAfter = nullptr);
  void RequestTitleCrossFade();          // the title screen's cross-fade to the classic title, when it shows
  void RequestSaveIndicator();           // any thread
  bool TakeSaveIndicatorRequest();       // read and clear
  double GetAutosaveSeconds() const { return autosaveTimer_.GetElapsedSeconds(); }
  // As much saveable play, at once (tests: the 300 s without 9,000 frames).
  void AdvanceAutosaveTimer(double seconds) { autosaveTimer_.Advance(seconds); }
  const AutosaveIndicator& GetAutosaveIndicator() const { return indicator_; }
  static constexpr double kAutosaveSeconds = 300.0;

  // Queues a message box on the menu stack under the message-box lock; the
  // box, or null (a kind the box does not know). From another thread the box
  // waits under the lock until the main thread's next update takes it, before
  // the menu stack's queue runs.
  Task* ShowMessageBox(const MessageBoxRequest& request);
  // Asks the box to close without a choice, only while it is on the menu
  // stack, in its queue or waiting to get there: a box that is gone (a stale
  // handle) is never touched. From another thread the request waits for the
  // main thread's next update, like a box shown there.
  void CloseMessageBox(const Task* box);
  void CloseOpenMessageBox();  // the lowest box on the menu stack, when there is one

  // Menu sounds.
  void StartMenuMusic();
  void RestartMenuTvLoops();
  void StopMenuMusic(bool switchSound);
  void SwitchMenuTvChannel(int32_t n);
  void SetMenuTvSoundParameter(float volume, float seconds);
  float GetTvSoundVolume() const { return tvVolume_; }
  float GetNextChannelSwitchDelay() const { return nextSwitchDelay_; }

 private:
  void CheckControlsTutorial();
  void PrepareMainMenu();
  void PrepareZindleMenu();
  void UpdateTvChannelTimer(uint32_t ms);
  bool UpdateTitleFade(uint32_t ms);  // true while the start-game task is pending: the stacks wait
  void SetFadedVolumes(float a);      // the options' volumes x (1 - a); 0 restores them
  void TakePendingBoxes();            // boxes shown and closes asked for off the main thread, carried out
  void CloseOpenBoxNow();             // under the message-box lock, main thread
  Task* FindLiveBox(const Task* box) const;  // under the message-box lock
  void UpdateAutosaveTimer(uint32_t ms);
  void DrawAutosaveIndicator(uint32_t ms);
  static void RefreshPointer(void* root);

  GameTaskHost* host_ = nullptr;
  TaskFactory* factory_ = nullptr;
  GameRendering* rendering_ = nullptr;

  TaskStack* gameStack_ = nullptr;
  TaskList* menuRenderTasks_ = nullptr;
  CommentaryTask* commentary_ = nullptr;
  Task* renderTask_ = nullptr;
  GameplayOverlay* overlay_ = nullptr;
  DialogTask* dialog_ = nullptr;
  TaskList* gameplayList_ = nullptr;  // held by the game stack once its push ran
  TaskStack* menuStack_ = nullptr;
  TaskStack* nativeMenuStack_ = nullptr;
  TwoDee::SpriteBuffer* mainBuffer_ = nullptr;
  MenuTask* cachedMainMenu_ = nullptr;
  MenuTask* cachedZindleMenu_ = nullptr;  // implements ZindleMenuTask

  UI::StartGameTask* startGame_ = nullptr;  // the pending one, held until the menu stack takes it
  float titleFade_ = 0.0f;

  ShellMusicStream* medley_ = nullptr;
  ShellMusicStream* tvLoop_ = nullptr;
  ShellMusicStream* tvAmbience_ = nullptr;
  bool tvChannelFlag_ = false;  // set while the ambience is the audible one
  float tvVolume_ = 1.0f;
  qon::Stopwatch tvTimer_{qon::Stopwatch::kManual};
  float nextSwitchDelay_ = 0.0f;

  bool tutorialShown_ = false;

  std::thread::id mainThread_ = std::this_thread::get_id();
  // Under the message-box lock: boxes shown and closes asked for off the main
  // thread, which the main thread's next update carries out.
  qon::Array<Task*> pendingBoxes_;
  qon::Array<const Task*> pendingCloses_;
  bool pendingCloseOpen_ = false;

  qon::CriticalSection saveIndicatorLock_;
  bool saveIndicatorRequested_ = false;
  uint32_t updates_ = 0;

  qon::Stopwatch autosaveTimer_{qon::Stopwatch::kManual};
  AutosaveIndicator indicator_;
  qon::ResourceHandle autosaveSheet_;  // the "Autosave" bundle; its "icon" is drawn
};
