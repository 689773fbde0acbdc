#pragma once
// The Game's subsystems that other layers provide, each behind an interface the
// shell owns: effect handlers, the room asset cache and its rooms, fonts, the
// save manager, localization, the progress and achievement trackers with the
// commentary tracker, the Zindle interpreter, the input controller and the
// platform services. The program hands in the real ones as they are built;
// every member left empty gets its least version (game/shell/least_shell_services.h).
// The task factory, the audio client and the scene have their own headers
// (game/tasks/task_factory.h, shell_audio.h, game_scene.h).
//
// Everything here is called on the main thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "game/services/game_scene.h"
#include "game/services/running_game_record.h"
#include "game/services/shell_audio.h"
#include "game/tasks/task_factory.h"
#include "runtime/resource_handle.h"
#include "scene/room_asset_cache.h"
#include "scene/room_facts.h"

class GameRendering;
class Game;
class IClassicAudioServices;

namespace qon {
class Heap;
class ResourceManager;
}

namespace saves {
struct SaveSlotInfo;
struct SaveSettingsBlock;
}  // namespace saves

// The per-room effect handlers and their manager.
class EffectHandlerManager {
 public:
  virtual ~EffectHandlerManager() = default;
  virtual void Init(Game* game) = 0;
  virtual bool IsInitialized() = 0;
  virtual void Shutdown() = 0;
  virtual void Update(float seconds) = 0;
  // Rebuilds the handlers of a room; an empty handle and no scene drop them.
  virtual void BuildRoomHandlers(const qon::ResourceHandle& room, GameScene* scene) = 0;
  virtual void BroadcastMessage(const uint8_t message[280]) = 0;  // type word, 272 payload bytes, a 0 word
  virtual void BroadcastDrawAfterObjects() = 0;  // the pass after the scene's queue phase
  virtual void ClearHandlers() = 0;
  virtual void SetPaused(bool paused) = 0;
};

// What the shell reads of a loaded room ("room" resource) is RoomFacts
// (scene/room_facts.h): the room's number and display kind.

// The room asset cache (scene/room_asset_cache.h): streams the assets of the
// current and the coming rooms.

// Fonts of the Game's font table.
class FontDirectoryService {
 public:
  virtual ~FontDirectoryService() = default;
  virtual bool Load() = 0;           // "fonts/fonts.dir"
  virtual void Release() = 0;
  // After a Load that failed: the file it could not use and why; empty when
  // it loaded or the service reads no file (the game then has no fonts).
  virtual const char* GetFailedFile() { return ""; }
  virtual const char* GetFailure() { return ""; }
  virtual qon::ResourceHandle FindBestFont(int32_t face, int32_t size) = 0;  // empty when none
};

// The save manager as the shell uses it.
class SaveManagerService {
 public:
  virtual RunningGameRecord& GetRunningGame() = 0;
  virtual ~SaveManagerService() = default;
  virtual bool Create() = 0;         // and start its worker
  virtual void Destroy() = 0;        // joins its worker
  virtual void ResetSettings() = 0;  // the live settings block back to its defaults
  virtual int32_t GetTextLanguage() = 0;
  virtual void SetTextLanguage(int32_t language) = 0;
  virtual void SetRemasteredArt(uint8_t remastered) = 0;  // the settings block's art byte
  virtual void SetEnabled(uint8_t enabled) = 0;
  virtual bool IsIdle() = 0;
  virtual bool AreSavesAllowed() = 0;      // the two flag bytes beside the enabled byte
  virtual int32_t GetCurrentSlot() = 0;
  virtual void LoadSlotIntoEngine(int32_t slot) = 0;  // only when the slot holds a saved game
  // The slot the classic game's start loads into the engine: the one whose
  // load read finished, taken once, else the current slot.
  virtual int32_t TakeSlotToLoad() { return GetCurrentSlot(); }
  virtual void ResetCurrentSlot() = 0;
  // The rest have least versions: a shell without saves keeps nothing.
  virtual void ReadSettings() {}          // the settings file into the live block (the title screen's start)
  virtual void ApplySettings() {}         // the live block to the Game: look, volumes, languages
  virtual void QueueLoadCurrentSlot() {}  // the title hands over to the game with no user signed in
  // The records the progress and achievement trackers keep their data in; null: nothing is tracked.
  virtual saves::SaveSlotInfo* GetRunningSlotInfo() { return nullptr; }
  virtual saves::SaveSettingsBlock* GetLiveSettings() { return nullptr; }
  // Changes the live settings block's fields: the save worker copies the block
  // while it writes it, so the change runs under the save lock. Nothing
  // without a block.
  virtual void ChangeLiveSettings(const std::function<void(saves::SaveSettingsBlock&)>& change) {
    if (saves::SaveSettingsBlock* live = GetLiveSettings()) change(*live);
  }
  virtual void QueueWriteSettings() {}  // the profile changed
  virtual void Autosave() {}            // the percent complete rose and saving is allowed
  virtual void UpdateMainThread() {}      // each frame: the save worker's work that touches the game
  virtual bool IsActionPending() const { return false; }  // a save waits for the worker's next pass
  virtual bool ReadGameSlotFile(int32_t /*slot*/, saves::SaveSlotInfo* /*dest*/) { return false; }  // a readable save
  // Main thread: whether the slot's file is one the program refuses (damaged,
  // or there but unreadable), read now as a listing reads it unless one did.
  // Such a file is kept aside, never written over, when the slot is saved.
  virtual bool IsSlotFileDamaged(int32_t /*slot*/) { return false; }
  // The name, within the save folder, under which the slot's damaged file
  // would be kept aside now; false when there is none to give.
  virtual bool GetNameToKeepAside(int32_t /*slot*/, char* /*name*/, size_t /*size*/) { return false; }
  // Any thread: settings the player changed could not be written to `file`
  // (the window's placement, say), for `error` (an errno; 0 when none
  // applies). The player hears of it in a box once a session; stderr names
  // each file the first time it fails, with the cause.
  virtual void TellSettingsNotKept(const char* /*file*/, int /*error*/) {}
  // The earlier game's eleven slots (0 its autosave), as its menus use them.
  virtual void LoadAllZindleSlots(bool /*report*/) {}   // every slot file there is, read now
  virtual bool ConfirmOverwrite(int32_t /*zindleSlot*/) { return false; }  // asks when used, then saves
  virtual bool RequestZindleLoad(int32_t /*zindleSlot*/) { return false; }
  // True when slot n holds a game, or a damaged one, with its save time
  // (seconds since 1970; 0 for a damaged slot).
  virtual bool GetZindleSlotState(int32_t /*zindleSlot*/, int64_t* /*saveTime*/) { return false; }
  // True when slot n's file was refused: the slot counts as in use, shows as
  // damaged and is not loaded.
  virtual bool IsZindleSlotDamaged(int32_t /*zindleSlot*/) { return false; }
};

// Localization as the shell uses it.
class LocalizationService {
 public:
  virtual ~LocalizationService() = default;
  // A language change: false when the interface texts did not load.
  virtual bool Load(int32_t language, qon::Heap* heap) = 0;
  // The table file the last failed Load could not use, and why ("the file is missing").
  virtual const char* GetFailedFile() { return ""; }
  virtual const char* GetFailure() { return ""; }
  virtual bool IsLoaded() = 0;
  virtual const char* Lookup(const char* key) = 0;     // the text, or the key itself
  virtual const char* LocalizeName(const char* name) = 0;  // a language-specific asset name
  virtual void ResetCache() = 0;
  virtual void Destroy() = 0;
  // The subtitle of the spoken line with this talk key and line number; null
  // for talk key 0 or no such line.
  virtual const char* FindSpokenLine(uint32_t /*talkKey*/, int16_t /*line*/) { return nullptr; }
};

// Progress, achievements and the commentary tracker.
class TrackerService {
 public:
  virtual ~TrackerService() = default;
  virtual void Init() = 0;
  virtual void SetUserEnabled(bool enabled) = 0;  // the achievement tracker's enabled and dirty bytes
  virtual void OnRoomChange(const uint8_t* payload) = 0;
  virtual void OnScriptStarted(const uint8_t* payload) = 0;
  virtual void OnObjectPickedUp(const uint8_t* payload) = 0;
  virtual void OnNameChanged(const uint8_t* payload) = 0;
  virtual void OnObjectStateChanged(const uint8_t* payload) = 0;
  virtual void OnZindleEvent(const uint8_t* payload) = 0;
  virtual void OnZindleStarted() = 0;
  virtual void Update() = 0;                      // achievements and progress, each classic frame
  virtual void MarkRoomVisited(int32_t room) = 0;
  virtual bool IsProfileBitSet(int32_t room) = 0;
  virtual void StopCommentary() = 0;
  virtual bool IsCommentaryPlaying() = 0;
  virtual bool IsCommentaryAutoPlayPoint() = 0;
  virtual void SetZindlePlayed() = 0;
  virtual void OnCutsceneSkipped() {}  // a classic cutscene was skipped
  virtual void OnFinalMilestone() {}   // the end room shows the final scene: progress and achievements
  // What the menus and the condition programs ask of progress.
  virtual bool IsMilestoneReached(int32_t) { return false; }  // 0-3
  virtual bool IsBonusItemUnlocked(int32_t) { return false; } // art items 0-155
  virtual bool IsProgressBitSet(uint32_t) { return false; }   // inventory bit of the running game
  virtual bool HasNewArt() { return false; }
  virtual void ClearNewArt() {}
};

// One frame of the Zindle interpreter.
struct ZindleFrame {
  int32_t words[2] = {};
  uint8_t flag = 0;
  uint8_t screen[320 * 200] = {};
  uint32_t palette[256] = {};  // 0x00RRGGBB
};

// The earlier game's interpreter.
class ZindleService {
 public:
  virtual ~ZindleService() = default;
  virtual bool IsRunning() = 0;
  virtual bool IsGameOver() = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void (*GetTickCallback())() = 0;  // null when no timer is installed
  virtual int32_t GetTickRate() = 0;
  virtual int16_t GetSpeed() = 0;
  virtual void StepAndCopyFrame(ZindleFrame* frame) = 0;  // one scheduler pass, then the frame
  virtual void ClearPendingRequests() = 0;
  // The game is in one of its cut-scenes: a save would not run now (the Zindle
  // menu dims its save row).
  virtual bool IsInCutScene() { return false; }
};

// The input controller as the shell drives it.
class InputService {
 public:
  virtual ~InputService() = default;
  virtual void Init() = 0;
  virtual void Shutdown() = 0;
  virtual void Update(float seconds) = 0;     // once per run-loop pass without events
  virtual void OnSnapshot() = 0;              // per classic frame with a valid snapshot
  virtual void CheckPadSequences() = 0;
  virtual bool GetControlsModeBit() = 0;
  virtual bool TakeAcceptPress() = 0;         // presses of this frame for the least menus
  virtual bool TakeBackPress() = 0;
  virtual bool TakeClick() { return false; }  // a left-button press of this frame, taken once
  virtual void OnMouseButton(int32_t buttons, float x, float y) = 0;
  virtual void OnMouseMove(float x, float y) = 0;
  virtual void SetPadsEnabled(bool enabled) = 0;
  virtual uint32_t GetPressedButtons() { return 0; }  // the frame's pressed button set
  virtual bool IsMouseButtonDown() { return false; }  // the controller's mouse-button byte
  virtual bool IsHotspotRevealHeld() { return false; }  // the hotspot-reveal key, pad button or touch hold
};

// Sprite bundles of the presentation index, as the shell draws them (the
// title screen, the skip prompt's button icon).
class PresentationSprites {
 public:
  virtual ~PresentationSprites() = default;
  // The bundle of that name (its load started); empty when the index has none.
  virtual qon::ResourceHandle FindBundle(const char* name) = 0;
  virtual bool HasBundleFailed(const qon::ResourceHandle& bundle) = 0;  // its load ended without a bundle
  // An image of a ready bundle (TwoDee::GetReadyImage reads it); empty when missing.
  virtual qon::ResourceHandle FindImage(const qon::ResourceHandle& bundle, const char* name) = 0;
};

// The platform services block.
class PlatformServices {
 public:
  virtual ~PlatformServices() = default;
  virtual bool Create(uint32_t flags) = 0;
  virtual void Destroy() = 0;
  virtual void Update(float milliseconds) = 0;
};

// The subsystems a Game is built with; empty members get their least versions.
struct ShellSubsystems {
  std::unique_ptr<ShellAudio> audio;
  std::unique_ptr<TaskFactory> tasks;         // made by the Game when empty (it needs the Game)
  // Makes the task factory when tasks is empty; null: the shell's stand-in tasks.
  std::unique_ptr<TaskFactory> (*makeTasks)(Game* game) = nullptr;
  std::unique_ptr<SceneFactory> scenes;       // empty: frame composition's classic-picture stand-in
  std::unique_ptr<EffectHandlerManager> effects;
  std::unique_ptr<RoomAssetCache> rooms;
  std::unique_ptr<FontDirectoryService> fonts;
  std::unique_ptr<SaveManagerService> saves;
  std::unique_ptr<LocalizationService> localization;
  std::unique_ptr<TrackerService> trackers;
  std::unique_ptr<ZindleService> zindle;
  std::unique_ptr<InputService> input;
  std::unique_ptr<PlatformServices> platform;
  std::unique_ptr<PresentationSprites> sprites;
  IClassicAudioServices* classicAudio = nullptr;  // not owned; null: the classic engine's audio is silent
  // Registers the resource types of the upper layers on the Game's manager,
  // before the shell's own stand-ins (a type registered twice keeps the first).
  void (*registerResourceTypes)(qon::ResourceManager* manager) = nullptr;
  // Releases what that registration holds in the manager (the root indexes),
  // just before the manager goes.
  void (*releaseResources)() = nullptr;
  // The data lives in the packed archive "quorb.ant" (the texts, the root
  // index, the bundles): a folder without it cannot show anything, and the
  // start fails naming it. False for setups that give their data loose.
  bool needsArchive = false;
};

