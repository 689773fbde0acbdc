#pragma once
// GameTaskHost: what the task tree and the tasks the shell makes ask of the
// Game. The Game implements it; tests hand in a stand-in. Main thread only.

#include <cstdint>

class GameOptions;
class PresentationSprites;
class SaveManagerService;
class ShellAudio;
class TrackerService;
namespace TwoDee::Text {
class SpriteFont;
}

// What the task root reads of the latest classic frame snapshot.
struct ClassicSnapshotFacts {
  bool exists = false;     // a snapshot has been published
  int32_t room = 0;        // current room number
  int32_t entryScript = 0; // the script that ran when the engine last entered a room
  bool waiting = false;    // a running script slot has its wait flag set
};

// What the fatal box tells the player of the file at fault. kInData: a piece
// of the game's data (a table, a bundle, a room), given by its data name, is
// missing or damaged: the box names the file the player has, the loose file
// that serves the name or the archive that holds it (or lacks it), and says
// which.
// kUnreadableInData: a piece of the data by its data name, there but not
// readable now (no file descriptor left, an I/O error): not called damaged.
// kMemberMissing: the archive lacks a member the data names (the box names
// the archive and the member, and says it is missing, as stderr does).
// kNoDescriptors: set by the report itself, never given: the file could not be
// opened for want of file descriptors; it may well be whole.
enum class FileFault {
  kNone,
  kMissing,
  kCutShort,
  kDamaged,
  kInData,
  kUnreadable,
  kUnreadableInData,
  kMemberMissing,
  kNoDescriptors
};

// Menu presses of this frame, for the stand-in menus and message boxes.
struct MenuButtons {
  bool accept = false;
  bool back = false;
  bool click = false;  // a left-button press anywhere
};

class GameTaskHost {
 public:
  virtual ~GameTaskHost() = default;

  virtual int32_t GetGameState() = 0;
  virtual void SetPointerVisible(bool forced, bool forcedToo) = 0;  // (false, false): follow the menu state
  virtual bool IsClassicGameRunning() = 0;
  virtual bool IsClassicFiberWaiting() = 0;  // true when there is no classic job or it is suspended
  virtual bool IsClassicEnteringRoom() = 0;  // a room entry is in progress
  virtual bool IsZindleGameActive() = 0;
  virtual bool IsZindleGameOver() = 0;
  // The earlier game starts, or stops (the classic game resumed when asked).
  virtual void StartZindleGame() {}
  virtual void StopZindleGame(bool resumeClassic) { (void)resumeClassic; }
  virtual ClassicSnapshotFacts GetSnapshotFacts() = 0;
  virtual bool GetControlsModeBit() = 0;     // bit 5 of the input controller's mode word
  virtual ShellAudio* GetAudio() = 0;        // never null (a silent client at least)

  // Used by the classic game task and the menus.
  virtual bool StartClassicFiber() = 0;
  virtual void PauseClassicFiber() = 0;
  virtual void ResumeClassicFiber() = 0;
  virtual bool StopClassicFiber() = 0;
  virtual void PrepareNewGame() = 0;
  // Starts (or resumes) the classic game on the next tick: the classic game
  // task goes on top of the menu stack and the look is applied.
  virtual void RequestStartClassicGame() = 0;
  virtual void SetGameplayActive(bool active) = 0;
  virtual MenuButtons GetMenuButtons() = 0;  // presses of this frame; the top menu task reads them
  virtual void Quit() = 0;

  // The least message box's words: a key's text (a text that is no key comes
  // back as it is) and the interface font (null while none is loaded).
  virtual const char* LookupText(const char* key) { return key; }
  virtual const TwoDee::Text::SpriteFont* GetInterfaceFont() { return nullptr; }
  // A failure the player must act on (a bundle the start cannot do without):
  // the fatal box with the key's text naming the file and what is wrong with
  // it in a player's words, a line on stderr naming it with why (the technical
  // detail), the program's end with status 255.
  virtual void FailStartup(const char* key, const char* file, const char* why, FileFault fault) {
    (void)key, (void)file, (void)why, (void)fault;
  }

  // The title screen and the return to it.
  virtual const GameOptions& GetOptions() = 0;  // the volumes the title fade scales
  virtual int32_t GetUserState() { return 0; }  // 1: no user signed in
  virtual const char* LocalizeName(const char* name) { return name; }  // a language-specific asset name
  virtual PresentationSprites* GetSprites() { return nullptr; }
  virtual void ReadAndApplySettings() {}   // the save manager's settings file, applied to the Game
  virtual void QueueLoadCurrentSlot() {}
  virtual void ClearEffectHandlers() {}
  virtual void EnableSaves() {}            // the save manager's enabled byte

  // The autosave: its timer runs only while saving is allowed; at its end the
  // classic engine is asked to save when it next takes commands, and the save
  // manager's autosave follows from that command's callback.
  virtual bool IsSaveAllowed() { return false; }
  virtual bool IsSaveActionPending() { return false; }  // the icon keeps pulsing while true
  virtual void PostAutosaveCommand() {}

  // What the menus reach of the Game. A display change (a resize, the
  // fullscreen switch) calls fn(data) first of the display-changed handlers
  // until the token is removed; null: no such event (nothing is called).
  virtual void* AddDisplayChangedHandler(void (*fn)(void* data), void* data) {
    (void)fn, (void)data;
    return nullptr;
  }
  virtual void RemoveDisplayChangedHandler(void* token) { (void)token; }
  virtual GameOptions* GetWritableOptions() { return nullptr; }       // the commentary choice goes here
  virtual SaveManagerService* GetSaveManager() { return nullptr; }
  virtual TrackerService* GetTrackers() { return nullptr; }
  // Frame units (the composed room's) to screen pixels; as they are without frame composition.
  virtual void ProjectToScreen(float* x, float* y) { (void)x, (void)y; }
  virtual float GetInterfaceScale() { return 1.0f; }  // the play area's height over its reference height

  // The earlier game plays a cut-scene with its interface off: it cannot be saved.
  virtual bool IsZindleInCutScene() { return false; }

  // What the settings menu changes in the Game. SetArtMode switches the look
  // (the Game keeps the options, the settings block and the audio in step; the
  // remastered look is refused while the Zindle game runs). ReloadLocalization
  // builds the localization again in that language in the Game's localization
  // heap: false when its interface texts did not load (lookups then answer with
  // their keys). SetTextLanguage tells the save manager and the classic engine.
  virtual void SetArtMode(bool classic) { (void)classic; }
  virtual bool IsClassicShown() { return false; }  // the classic look is the one shown
  virtual void ToggleFullscreen() {}
  virtual bool ReloadLocalization(int32_t language) {
    (void)language;
    return false;
  }
  virtual void SetTextLanguage(int32_t language) { (void)language; }
};
