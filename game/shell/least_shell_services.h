#pragma once
// The least versions of the Game's subsystems, used until the real ones are
// built (and by tests): enough for the shell to start, load rooms and run the
// classic game.
//   - effect handlers: none;
//   - room asset cache: every room's data is ready at once (display kind 0);
//   - fonts: the demo's font for every face and size; sprites: no bundle;
//   - save manager: the default settings block, nothing saved;
//   - localization: every key comes back as its text; trackers: nothing tracked;
//   - Zindle: never runs; input: no presses; platform services: nothing.

#include <string>

#include "game/saves/save_records.h"
#include "game/services/shell_services.h"
#include "game/text/localization_text.h"

class LeastEffectHandlerManager : public EffectHandlerManager {
 public:
  void Init(Game*) override { initialized_ = true; }
  bool IsInitialized() override { return initialized_; }
  void Shutdown() override { initialized_ = false; }
  void Update(float) override {}
  void BuildRoomHandlers(const qon::ResourceHandle&, GameScene*) override {}
  void BroadcastMessage(const uint8_t[280]) override {}
  void BroadcastDrawAfterObjects() override {}
  void ClearHandlers() override {}
  void SetPaused(bool) override {}

 private:
  bool initialized_ = false;
};

// A room with nothing but its number.
class LeastRoom : public RoomFacts {
 public:
  LeastRoom(int32_t number, int32_t displayKind) : number_(number), displayKind_(displayKind) {}
  int32_t GetRoomNumber() const override { return number_; }
  int32_t GetDisplayKind() const override { return displayKind_; }

 private:
  int32_t number_;
  int32_t displayKind_;
};

// Frees the RoomFacts held by a "room" resource entry.
void FreeRoomFacts(void* room);

// Every room is ready at once: its "room" entry ("dynamic:room-N") holds a
// LeastRoom of display kind 0.
class LeastRoomAssetCache : public RoomAssetCache {
 public:
  explicit LeastRoomAssetCache(qon::ResourceManager* manager = nullptr) : manager_(manager) {}
  void SetResourceManager(qon::ResourceManager* manager) override { manager_ = manager; }
  void SetCurrentRoom(int32_t room) override;
  bool IsReady() override { return current_.IsReady(); }
  bool HasFailed() override { return room_ >= 0 && !current_.IsReady(); }
  qon::ResourceHandle GetFrontAsset() override { return current_; }
  void Update() override {}
  void Shutdown() override {
    current_.Reset();
    manager_ = nullptr;
  }

 private:
  qon::ResourceManager* manager_;
  int32_t room_ = -1;
  qon::ResourceHandle current_;
};

// Every face and size is the demo's font.
class LeastFontDirectory : public FontDirectoryService {
 public:
  static constexpr const char* kFontName = "fonts/demo.font";
  bool Load() override { return true; }
  void Release() override {}
  qon::ResourceHandle FindBestFont(int32_t, int32_t) override;
};

class LeastSaveManager : public SaveManagerService {
 public:
  RunningGameRecord& GetRunningGame() override { return slotInfo_; }
  bool Create() override { return true; }
  void Destroy() override {}
  // A fresh settings block speaks the user's language.
  void ResetSettings() override { textLanguage_ = GetDefaultLanguage(); remasteredArt_ = 1; }
  int32_t GetTextLanguage() override { return textLanguage_; }
  void SetTextLanguage(int32_t language) override { textLanguage_ = language; }
  void SetRemasteredArt(uint8_t remastered) override { remasteredArt_ = remastered; }
  void SetEnabled(uint8_t enabled) override { enabled_ = enabled; }
  bool IsIdle() override { return true; }
  bool AreSavesAllowed() override { return false; }
  int32_t GetCurrentSlot() override { return 0; }
  void LoadSlotIntoEngine(int32_t) override {}
  void ResetCurrentSlot() override {}

  // The running game's and the profile's records live in memory only.
  saves::SaveSlotInfo* GetRunningSlotInfo() override { return &slotInfo_; }
  saves::SaveSettingsBlock* GetLiveSettings() override { return &settings_; }

  uint8_t GetRemasteredArt() const { return remasteredArt_; }
  uint8_t GetEnabled() const { return enabled_; }

 private:
  saves::SaveSlotInfo slotInfo_;
  saves::SaveSettingsBlock settings_;
  int32_t textLanguage_ = 0;
  uint8_t remasteredArt_ = 1;
  uint8_t enabled_ = 0;
};

class LeastLocalization : public LocalizationService {
 public:
  bool Load(int32_t, qon::Heap*) override { loaded_ = true; return true; }
  bool IsLoaded() override { return loaded_; }
  const char* Lookup(const char* key) override { return key != nullptr ? key : ""; }
  const char* LocalizeName(const char* name) override { return name != nullptr ? name : ""; }
  void ResetCache() override {}
  void Destroy() override { loaded_ = false; }

 private:
  bool loaded_ = false;
};

class LeastTrackers : public TrackerService {
 public:
  void Init() override {}
  void SetUserEnabled(bool) override {}
  void OnRoomChange(const uint8_t*) override {}
  void OnScriptStarted(const uint8_t*) override {}
  void OnObjectPickedUp(const uint8_t*) override {}
  void OnNameChanged(const uint8_t*) override {}
  void OnObjectStateChanged(const uint8_t*) override {}
  void OnZindleEvent(const uint8_t*) override {}
  void OnZindleStarted() override {}
  void Update() override {}
  void MarkRoomVisited(int32_t) override {}
  bool IsProfileBitSet(int32_t) override { return false; }
  void StopCommentary() override {}
  bool IsCommentaryPlaying() override { return false; }
  bool IsCommentaryAutoPlayPoint() override { return false; }
  void SetZindlePlayed() override {}
};

class LeastZindle : public ZindleService {
 public:
  bool IsRunning() override { return false; }
  bool IsGameOver() override { return false; }
  void Start() override {}
  void Stop() override {}
  void (*GetTickCallback())() override { return nullptr; }
  int32_t GetTickRate() override { return 0; }
  int16_t GetSpeed() override { return 0; }
  void StepAndCopyFrame(ZindleFrame*) override {}
  void ClearPendingRequests() override {}
};

class LeastInput : public InputService {
 public:
  void Init() override {}
  void Shutdown() override {}
  void Update(float) override {}
  void OnSnapshot() override {}
  void CheckPadSequences() override {}
  bool GetControlsModeBit() override { return false; }
  bool TakeAcceptPress() override { return Take(&accept_); }
  bool TakeBackPress() override { return Take(&back_); }
  void OnMouseButton(int32_t, float, float) override {}
  void OnMouseMove(float, float) override {}
  void SetPadsEnabled(bool) override {}

  void PressAccept() { accept_ = true; }  // the presses the least menus read next
  void PressBack() { back_ = true; }

 private:
  static bool Take(bool* flag) {
    const bool was = *flag;
    *flag = false;
    return was;
  }
  bool accept_ = false;
  bool back_ = false;
};

// The presentation index is not there: no bundle is found.
class LeastPresentationSprites : public PresentationSprites {
 public:
  qon::ResourceHandle FindBundle(const char*) override { return {}; }
  bool HasBundleFailed(const qon::ResourceHandle&) override { return false; }
  qon::ResourceHandle FindImage(const qon::ResourceHandle&, const char*) override { return {}; }
};

class LeastPlatformServices : public PlatformServices {
 public:
  bool Create(uint32_t) override { return true; }
  void Destroy() override {}
  void Update(float) override {}
};

// Fills every empty member but the task factory with its least version.
void FillLeastSubsystems(ShellSubsystems* subsystems);
