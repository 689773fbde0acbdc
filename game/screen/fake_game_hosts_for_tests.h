/*
 * Answers the task tree and frame composition from fields a test sets beforehand, and records what
 * they ask for so that the test can compare it afterwards. Requests go as text into the host's
 * log, sound calls into the audio client's own list, and a few frequent calls are only counted.
 * The two lists are separate, so the order between a sound and a host request cannot be read from
 * them. Most requests leave the answering fields alone; starting and stopping Zindle do change
 * one.
 */
#pragma once
// Test helper: a Game stand-in for the task tree and frame composition, with
// every answer a plain field the test sets, and an audio client that records
// the menu-sound calls.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/saves/game_options.h"
#include "game/screen/game_rendering_host.h"
#include "game/screen/game_task.h"
#include "game/screen/game_task_host.h"
#include "game/services/shell_audio.h"
#include "game/tasks/task_factory.h"
#include "game/tasks/task_stack.h"
#include "game/view/transition_mask.h"

// Each recorded call becomes one line of text, with optional words added in a fixed order, such as
// "play theme paused loop". Tests compare these lines literally, so a change of wording here
// breaks them.
class RecordingShellAudio : public SilentShellAudio {
 public:
  // Every stream a name asks for is a distinct fake pointer.
  ShellMusicStream* PlayMusicStream(const char* name, bool paused, bool loop) override {
    calls.push_back("play " + std::string(name) + (paused ? " paused" : "") + (loop ? " loop" : ""));
    names.push_back(name);
    // The handle is the count after the push: the first stream is 1, the second 2, and none is
    // null. Playing the same name twice gives two handles. They are numbers in disguise and must
    // not be dereferenced.
    return reinterpret_cast<ShellMusicStream*>(names.size());
  }
  void SetMusicStreamVolume(ShellMusicStream* s, float volume) override {
    // Three characters of the six-decimal text are kept, cut and not rounded: 0.25 becomes
    // "0.250000" and then "0.2", while 10 becomes "10.".
    calls.push_back("volume " + Name(s) + " " + std::to_string(volume).substr(0, 3));
  }
  void SetMusicStreamPaused(ShellMusicStream* s, bool paused) override {
    calls.push_back(std::string(paused ? "pause " : "unpause ") + Name(s));
  }
  void FadeMusicStream(ShellMusicStream* s, float target, float seconds, bool stop) override {
    calls.push_back("fade " + Name(s) + " " + std::to_string(target).substr(0, 3) + " " +
                    std::to_string(seconds).substr(0, 3) + (stop ? " stop" : ""));
  }
  void FadeOutMusicStream(ShellMusicStream* s) override { calls.push_back("fadeout " + Name(s)); }
  // The three volumes as last set (percent).
  void SetMusicVolume(float percent) override { musicVolume = percent; }
  // The volume setters leave no line in calls; only the last value can be checked.
  void SetSfxVolume(float percent) override { sfxVolume = percent; }
  void SetVoiceVolume(float percent) override { voiceVolume = percent; }
  float musicVolume = 100.0f, sfxVolume = 100.0f, voiceVolume = 100.0f;
  void PlaySfx(const char* name) override { calls.push_back("sfx " + std::string(name)); }
  void PlaySfxVolume(const char* name, float volume) override {
    calls.push_back("sfx " + std::string(name) + " " + std::to_string(volume).substr(0, 3));
  }

  // Turns a handle back into the name it was played under, so handle 2 reads names[1]. Null gives
  // "none"; any other value must come from this object's PlayMusicStream, as the index is not
  // checked.
  std::string Name(ShellMusicStream* s) const {
    const auto index = reinterpret_cast<uintptr_t>(s);
    return index == 0 ? "none" : names[index - 1];
  }
  std::vector<std::string> calls;
  std::vector<std::string> names;
};

// One object serves both interfaces, so a field such as classicRunning steers the tasks and the
// rendering alike.
class FakeGameHost : public GameTaskHost, public GameRenderingHost {
 public:
  // GameTaskHost
  int32_t GetGameState() override { return state; }
  void SetPointerVisible(bool, bool) override { ++pointerRefreshes; }
  bool IsClassicGameRunning() override { return classicRunning; }
  bool IsClassicFiberWaiting() override { return classicWaiting; }
  bool IsClassicEnteringRoom() override { return enteringRoom; }
  bool IsZindleGameActive() override { return zindleActive; }
  bool IsZindleGameOver() override { return zindleOver; }
  // Sets the flag as well as logging, so that a task asking IsZindleGameActive afterwards sees the
  // game it started.
  void StartZindleGame() override {
    log.push_back("start zindle");
    zindleActive = true;
  }
  void StopZindleGame(bool resumeClassic) override {
    log.push_back(resumeClassic ? "stop zindle, resume classic" : "stop zindle");
    zindleActive = false;
  }
  ClassicSnapshotFacts GetSnapshotFacts() override { return facts; }
  bool GetControlsModeBit() override { return false; }
  ShellAudio* GetAudio() override { return &audio; }
  // The classic fiber calls only log: classicRunning stays as it was, and a test that needs the
  // game running or stopped must set it itself.
  bool StartClassicFiber() override {
    log.push_back("start classic");
    return true;
  }
  void PauseClassicFiber() override { log.push_back("pause classic"); }
  void ResumeClassicFiber() override { log.push_back("resume classic"); }
  bool StopClassicFiber() override {
    log.push_back("stop classic");
    return true;
  }
  void PrepareNewGame() override { log.push_back("prepare new game"); }
  // As the Game's next tick in state 9 does: the classic game task, found or
  // made, is queued for a pop-to on the menu stack.
  void RequestStartClassicGame() override {
    log.push_back("request start classic");
    // The test must have set root by now, and the root must have its menu stack.
    TaskStack* menus = root->GetMenuStack();
    Task* task = menus->FindByName("VraskGameTask");
    if (task != nullptr) {
      // Only a task already on the stack is started and given another reference here; a new one is
      // queued just as the factory returned it.
      task->Start();
      task->AddRef();
    } else {
      task = root->GetFactory()->CreateClassicGameTask(root->GetMainSpriteBuffer());
    }
    menus->QueuePopTo(task);
  }
  void SetGameplayActive(bool active) override { log.push_back(active ? "gameplay on" : "gameplay off"); }
  MenuButtons GetMenuButtons() override { return buttons; }
  void Quit() override { log.push_back("quit"); }
  int32_t GetUserState() override { return userState; }
  PresentationSprites* GetSprites() override { return sprites; }
  void ReadAndApplySettings() override { log.push_back("settings"); }
  void QueueLoadCurrentSlot() override { log.push_back("load slot"); }
  void ClearEffectHandlers() override { log.push_back("clear handlers"); }
  void EnableSaves() override { log.push_back("enable saves"); }
  bool IsSaveAllowed() override { return saveAllowed; }
  bool IsSaveActionPending() override { return saveActionPending; }
  void PostAutosaveCommand() override { ++autosaveCommands; }
  void FailStartup(const char* key, const char* file, const char* why, FileFault fault) override {
    log.push_back(std::string("fail ") + key + " " + file + ": " + why);
    // Kept apart because the log line carries the key, file and reason but not the kind of fault.
    failedFault = fault;
  }

  // GameRenderingHost
  float GetClassicPictureWeight() override { return pictureWeight; }
  float GetSecondHalfWeight() override { return secondHalf; }
  bool IsClassicShown() override { return classicShown; }
  float GetCurrentArtBlend() override { return artBlend; }
  float GetDisplayScale() override { return 1.0f; }
  int32_t GetRoomDisplayKind() override { return displayKind; }
  // Needs both fields: unpaused starts out true, so without the first test a game that never
  // started would count as unpaused.
  bool IsClassicGameUnpaused() override { return classicRunning && unpaused; }
  const GameOptions& GetOptions() override { return options; }
  GameTask* GetTaskRoot() override { return root; }
  // Always succeeds, so until the test fills in transition the caller gets a default record.
  bool GetLatestTransition(ClassicTransitionRecord* out) override {
    *out = transition;
    return true;
  }
  bool IsLatestSnapshotReady() override { return true; }
  int32_t GetClassicShakeOffset() override { return shake; }
  void SetPlayAreaScreenRect(float x, float y, float w, float h) override {
    playArea[0] = x, playArea[1] = y, playArea[2] = w, playArea[3] = h;
  }
  void SetPlayAreaClassicRect(float x, float y, float w, float h) override {
    classicRect[0] = x, classicRect[1] = y, classicRect[2] = w, classicRect[3] = h;
  }
  void SetLayoutScale(float scale) override { layoutScale = scale; }
  void BroadcastDrawAfterObjects() override { ++drawAfterObjectsBroadcasts; }
  float GetSkipPromptAlpha() override { return promptAlpha; }
  int32_t GetCurrentRoomNumber() override { return currentRoom; }
  // An index outside 0 to 7 gives null, and so does a slot for which the test set no font.
  const TwoDee::Text::SpriteFont* GetTextFont(int32_t index) override {
    return index >= 0 && index < 8 ? fonts[index] : nullptr;
  }
  // Display-changed handlers: kept in order; a removed one is forgotten.
  void* AddDisplayChangedHandler(void (*fn)(void* data), void* data) override {
    // The counter rises before use and never falls on removal, so the first token is 1, none is
    // null, and a removed handler's token is not given out again.
    displayHooks.push_back(DisplayHook{fn, data, ++lastDisplayHook});
    return reinterpret_cast<void*>(static_cast<uintptr_t>(lastDisplayHook));
  }
  void RemoveDisplayChangedHandler(void* token) override {
    // Tokens are unique, so the search ends at the first match, before the erased element's
    // shifted neighbours are looked at. An unknown or already removed token changes nothing.
    for (size_t i = 0; i < displayHooks.size(); ++i) {
      if (displayHooks[i].token == reinterpret_cast<uintptr_t>(token)) {
        displayHooks.erase(displayHooks.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }
  void RaiseDisplayChanged() {
    // Runs over a copy, since a handler may add or remove handlers and so move the vector's
    // elements. A handler removed during the round is therefore still called in it, and one added
    // waits for the next.
    const std::vector<DisplayHook> hooks = displayHooks;
    for (const DisplayHook& hook : hooks) hook.fn(hook.data);
  }

  // The classic look over a running, unpaused game.
  void ShowClassicLook() {
    // The weights and classicShown are separate answers to the renderer, so both look helpers set
    // them together; setting one alone would describe a half-switched picture.
    pictureWeight = secondHalf = artBlend = 1.0f;
    classicShown = true;
  }
  void ShowRemasteredLook() {
    pictureWeight = secondHalf = artBlend = 0.0f;
    classicShown = false;
  }

  int32_t state = 4;
  int pointerRefreshes = 0;
  bool classicRunning = false;
  bool classicWaiting = false;
  bool enteringRoom = false;
  bool zindleActive = false;
  bool zindleOver = false;
  bool unpaused = true;
  ClassicSnapshotFacts facts;
  MenuButtons buttons;
  RecordingShellAudio audio;
  std::vector<std::string> log;
  FileFault failedFault = FileFault::kNone;  // the kind the last FailStartup gave

  float pictureWeight = 0.0f, secondHalf = 0.0f, artBlend = 0.0f;
  bool classicShown = false;
  int32_t displayKind = 0;
  int32_t shake = 0;
  GameOptions options{nullptr};
  // Borrowed: the test owns the task tree and must keep it alive while the host is used.
  GameTask* root = nullptr;
  ClassicTransitionRecord transition;
  // Both hold x, y, width, height as last reported by the renderer, and stay zero until a frame
  // has been laid out.
  float playArea[4] = {}, classicRect[4] = {};
  float layoutScale = 0.0f;
  int drawAfterObjectsBroadcasts = 0;
  int32_t userState = 0;
  bool saveAllowed = false;
  bool saveActionPending = false;
  int autosaveCommands = 0;
  PresentationSprites* sprites = nullptr;
  float promptAlpha = 0.0f;
  int32_t currentRoom = 255;
  const TwoDee::Text::SpriteFont* fonts[8] = {};
  struct DisplayHook {
    void (*fn)(void* data);
    void* data;
    uintptr_t token;
  };
  std::vector<DisplayHook> displayHooks;
  uintptr_t lastDisplayHook = 0;
};
