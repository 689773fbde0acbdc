#include "game/saves/save_manager.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "classic/host/classic_file_shim.h"
#include "game/saves/platform_services_block.h"
#include "game/saves/user_files.h"
#include "game/saves/zindle_save_hooks.h"
#include "platform/atomic_file.h"
#include "platform/file.h"
#include "platform/thread.h"
#include "platform/user_folder.h"
#include "runtime/debug_log.h"
#include "runtime/fnv1a.h"
#include "runtime/memory_manager.h"

// Contents: construction / entry points / the save flow / the load flow and
// rescans / the worker's pass / storage completions / save streams.

namespace {
std::atomic<SaveManager*> g_instance{nullptr};
constexpr float kSavingBoxSeconds = 60.0f;
constexpr float kLoadingBoxSeconds = 9999.0f;

// FNV-1a over an engine image; never 0, which marks "none".
uint64_t Fingerprint(const uint8_t* bytes, size_t size) {
  const uint64_t hash = qon::Fnv1a64(bytes, size);
  return hash != 0 ? hash : 1;
}
}  // namespace

// One storage call: the operation, slot and read its completion is for, set
// for the length of the call and put back as they were once it returned. A
// call the storage failed (its completion 8 acts on nothing) leaves nothing
// set behind it, so a later call's completion is never taken for it.
class SaveManager::StorageCall {
 public:
  StorageCall(SaveManager* manager, int32_t op, int32_t slot, const saves::StorageReadRequest* read)
      : manager_(manager), op_(manager->currentOp_), slot_(manager->opSlot_), read_(manager->activeRead_) {
    manager->currentOp_ = op;
    manager->opSlot_ = slot;
    manager->activeRead_ = read;
  }
  ~StorageCall() {
    manager_->currentOp_ = op_;
    manager_->opSlot_ = slot_;
    manager_->activeRead_ = read_;
  }
  StorageCall(const StorageCall&) = delete;
  StorageCall& operator=(const StorageCall&) = delete;

 private:
  SaveManager* manager_;
  int32_t op_, slot_;
  const saves::StorageReadRequest* read_;
};

// --- Construction ---

SaveManager::SaveManager(SaveManagerHost* host, saves::SaveStorage* storage)
    : SaveManager(host, static_cast<saves::SaveStore*>(nullptr)) {
  blockStore_ = saves::BlockSaveStore(storage);
  store_ = storage != nullptr ? &blockStore_ : nullptr;
  RegisterCallbacks();
}

SaveManager::SaveManager(SaveManagerHost* host, saves::SaveStore* store) : host_(host), store_(store) {
  for (int32_t n = 0; n < saves::kGameSlotCount; ++n) {
    slots_[n] = std::make_unique<saves::GameSlotRecord>();
    staging_[n] = std::make_unique<saves::GameSlotRecord>();
    zindle_[n] = std::make_unique<saves::ZindleSlotRecord>();
    saves::ResetGameSlot(slots_[n].get());
    saves::ResetGameSlot(staging_[n].get());
    saves::ResetZindleSlot(zindle_[n].get());
  }
  slotBuffer_ = std::make_unique<saves::SlotReadBuffers>();
  capture_ = std::make_unique<saves::GameSlotRecord>();
  slotWrite_.resize(saves::kGameSlotSize);
  zindleCapture_.resize(saves::kZindleImageSize * saves::kGameSlotCount);
  const int32_t language = host_->DefaultTextLanguage();
  saves::ResetSettings(&live_, language);
  saves::ResetSettings(&stagingSettings_, language);
  g_instance.store(this);
  RegisterCallbacks();
}

SaveManager::SaveManager(std::unique_ptr<SaveManagerHost> host, PlatformServicesBlock* block)
    : SaveManager(host.get(), static_cast<saves::SaveStore*>(nullptr)) {
  ownedHost_ = std::move(host);
  block_ = block;
}

bool SaveManager::Create() {
  if (block_ != nullptr) {
    qon::ScopedLock lock(saveLock_);
    blockStore_ = saves::BlockSaveStore(block_->GetStorage());
    store_ = blockStore_.GetStorage() != nullptr ? &blockStore_ : nullptr;
    RegisterCallbacks();
  }
  return Start(false);
}

void SaveManager::Destroy() {
  Stop();
  if (block_ == nullptr) return;
  // The block goes right after this: nothing of it may be touched again.
  qon::ScopedLock lock(saveLock_);
  if (store_ != nullptr) store_->SetCallbacks(nullptr, nullptr, nullptr);
  store_ = nullptr;
}

SaveManager::~SaveManager() {
  Stop();
  SaveManager* self = this;
  if (g_instance.compare_exchange_strong(self, nullptr)) ClassicFileShim::SetSaveStreamCallbacks(nullptr, nullptr);
  // A block's storage may already be gone here; Destroy let go of it.
  if (store_ != nullptr && block_ == nullptr) store_->SetCallbacks(nullptr, nullptr, nullptr);
}

SaveManager* SaveManager::Get() { return g_instance.load(); }

void SaveManager::RegisterCallbacks() {
  if (store_ != nullptr) store_->SetCallbacks(&OnCompletionThunk, &OnStatusThunk, this);
  ClassicFileShim::SetSaveStreamCallbacks(&GameStreamBuffer, &ZindleStreamBuffer);
}

bool SaveManager::PathOf(int32_t slot, char* path, size_t size) const {
  char name[256];
  return store_ != nullptr && saves::SlotFileName(slot, name, sizeof(name)) && store_->BuildPath(name, path, size);
}

// --- Entry points ---

void SaveManager::ResetSettings() {
  qon::ScopedLock lock(saveLock_);
  saves::ResetSettings(&live_, host_->DefaultTextLanguage());
  RegisterCallbacks();
}

int32_t SaveManager::GetTextLanguage() {
  qon::ScopedLock lock(saveLock_);
  return live_.textLanguage;
}

void SaveManager::SetTextLanguage(int32_t language) {
  qon::ScopedLock lock(saveLock_);
  live_.textLanguage = language;
}

void SaveManager::ChangeLiveSettings(const std::function<void(saves::SaveSettingsBlock&)>& change) {
  qon::ScopedLock lock(saveLock_);
  change(live_);
}

void SaveManager::SetRemasteredArt(uint8_t remastered) {
  qon::ScopedLock lock(saveLock_);
  live_.remasteredArt = remastered;
}

bool SaveManager::IsIdle() { return captureSlot_ < 0; }

int32_t SaveManager::GetCurrentSlot() {
  qon::ScopedLock lock(saveLock_);
  return currentSlot_;
}

void SaveManager::SetCurrentSlot(int32_t slot) {
  qon::ScopedLock lock(saveLock_);
  currentSlot_ = Clamp(slot);
}

void SaveManager::ResetCurrentSlot() {
  qon::ScopedLock lock(saveLock_);
  lastStorageSlot_ = -1;
  currentSlot_ = 0;
  currentOp_ = kNone;
}

void SaveManager::ReadSettings() {
  qon::ScopedLock lock(saveLock_);
  if (store_ == nullptr || store_->IsBusy()) return;
  saves::ResetSettings(&stagingSettings_, host_->DefaultTextLanguage());
  saves::StorageReadRequest request;
  if (!PathOf(saves::kSettingsSlot, request.path, sizeof(request.path))) return;
  std::memset(settingsBuffer_, 0, sizeof(settingsBuffer_));
  settingsRefused_ = false;
  request.buffer = settingsBuffer_;
  request.size = sizeof(settingsBuffer_);
  request.slot = saves::kSettingsSlot;
  request.description = "MENU_SETTINGS";
  {
    StorageCall call(this, kReadSettings, saves::kSettingsSlot, &request);
    store_->Load(&request, true);
  }
  if (request.unreadable || request.notLooked) {
    // The player's file all the same (or nothing is known of it): kept aside
    // before the settings are written, never replaced.
    qon::DebugLog("SaveManager: \"global.gsv\" %s; the defaults hold and the file is kept aside before the "
                  "settings are next written\n",
                  request.notLooked ? "could not be looked at" : "is there but could not be read");
    settingsRefused_ = true;
    live_ = stagingSettings_;
  }
  currentSlot_ = stagingSettings_.currentSlot;
}

void SaveManager::ApplySettings() {
  saves::SaveSettingsBlock block;
  {
    qon::ScopedLock lock(saveLock_);
    block = live_;
    for (int32_t n = 0; n < saves::kGameSlotCount; ++n) {
      saves::ResetGameSlot(slots_[n].get());
      damaged_[n] = false;
      slotRead_[n] = false;
    }
  }
  host_->ApplySettings(block);
}

void SaveManager::QueueWriteSettings() {
  qon::ScopedLock lock(saveLock_);
  jobs_.push_back({kJobWriteSettings, saves::kSettingsSlot});
}

void SaveManager::WriteSettings() {
  if (!saveLock_.TryEnter()) {
    pendingSettingsWrite_.store(1);
    return;
  }
  if (enabled_.load() != 0 && store_ != nullptr && !store_->IsBusy()) {
    host_->RequestSaveIndicator();
    stagingSettings_ = live_;
    saves::EncodeSettings(stagingSettings_, settingsWrite_);
    saves::StorageWriteRequest request;
    std::string kept;
    bool written = false;
    int why = 0;
    if (!PathOf(saves::kSettingsSlot, request.path, sizeof(request.path))) {
      qon::DebugLog("SaveManager::WriteSettings: \"global.gsv\" was not written: there is no per-user folder\n");
    } else if (KeepRefusedSettingsAside(request.path, &kept)) {
      request.buffer = settingsWrite_;
      request.size = sizeof(settingsWrite_);
      request.slot = saves::kSettingsSlot;
      request.description = "MENU_SETTINGS";
      {
        StorageCall call(this, kWriteSettings, saves::kSettingsSlot, nullptr);
        written = store_->Save(&request, true) == saves::kSaveWritten;
        why = written ? 0 : errno;
      }
      if (!written) {
        qon::DebugLog("SaveManager::WriteSettings: \"global.gsv\" was not written; the old file stays\n");
        PutRefusedSettingsBack(kept, request.path);
      }
    }
    if (!written) TellSettingsNotKept(request.path[0] != 0 ? request.path : "global.gsv", why);
  }
  saveLock_.Leave();
}

void SaveManager::TellSettingsNotKept(const char* file, int error) {
  // A failure the player must know of has its line whether or not a box can
  // be had; one per file, as the box is one per session.
  const std::string name = file != nullptr && file[0] != 0 ? file : "the settings";
  {
    std::lock_guard<std::mutex> lock(settingsFilesToldLock_);
    if (std::find(settingsFilesTold_.begin(), settingsFilesTold_.end(), name) == settingsFilesTold_.end()) {
      settingsFilesTold_.push_back(name);
      const std::string cause = platform::IsDescriptorShortage(error) ? "too many files are open"
                                : error != 0                         ? std::strerror(error)
                                                                     : "";
      std::fprintf(stderr, "zembrolia: %s: the settings could not be saved%s%s; the changes made in this session "
                   "will not be kept\n", name.c_str(), cause.empty() ? "" : ": ", cause.c_str());
    }
  }
  if (settingsFailureTold_.exchange(true)) return;
  PostToMain([this] { host_->OnSettingsNotKept(); });
}

bool SaveManager::KeepRefusedSettingsAside(const char* path, std::string* kept) {
  kept->clear();
  if (!settingsRefused_) return true;
  if (store_->KeepAside(path, kept)) {
    qon::DebugLog("SaveManager: the refused \"global.gsv\" is kept as \"%s\"; the settings are written anew\n",
                  kept->c_str());
  } else if (errno != ENOENT) {
    // The player's file is not replaced by ours while it cannot be kept.
    qon::DebugLog("SaveManager: the refused \"global.gsv\" could not be kept aside (%s); it is not written over\n",
                  std::strerror(errno));
    return false;
  }
  settingsRefused_ = false;
  return true;
}

void SaveManager::PutRefusedSettingsBack(const std::string& kept, const char* path) {
  if (kept.empty()) return;
  if (store_->PutBack(kept.c_str(), path)) {
    qon::DebugLog("SaveManager: the refused \"global.gsv\" is back under its name\n");
    settingsRefused_ = true;  // kept aside again before the next write
    return;
  }
  qon::DebugLog("SaveManager: the refused \"global.gsv\" could not go back under its name (%s); it stays as \"%s\"\n",
                std::strerror(errno), kept.c_str());
}

bool SaveManager::KeepRefusedSlotAside(const char* path, int32_t slot, std::string* kept) {
  kept->clear();
  if (store_->KeepAside(path, kept)) {
    qon::DebugLog("SaveManager: the damaged file of slot %d is kept as \"%s\"\n", slot, kept->c_str());
    return true;
  }
  kept->clear();
  if (errno == ENOENT) return true;
  qon::DebugLog("SaveManager: the damaged file of slot %d could not be kept aside (%s); it is not written over\n", slot,
                std::strerror(errno));
  return false;
}

bool SaveManager::PutRefusedSlotBack(const std::string& kept, const char* path, int32_t slot) {
  if (kept.empty()) return true;
  if (store_->PutBack(kept.c_str(), path)) {
    qon::DebugLog("SaveManager: the save was not written; the damaged file of slot %d is back under its name\n", slot);
    return true;
  }
  qon::DebugLog("SaveManager: the save was not written, and the damaged file of slot %d could not go back under its "
                "name (%s); it stays as \"%s\"\n",
                slot, std::strerror(errno), kept.c_str());
  lastWriteLeftKept_ = true;
  return false;
}

// --- The save flow ---

void SaveManager::RequestSave(int32_t slot) {
  if (enabled_.load() == 0) return;
  if (slot < 0 || slot >= saves::kGameSlotCount) return;
  {
    qon::ScopedLock lock(saveLock_);
    currentSlot_ = slot;
  }
  BetweenLockTakings();
  BeginSave(slot);
}

// The slot is the one asked for: a job of the worker may make another slot
// current before the capture, and the save must not follow it there.
void SaveManager::BeginSave(int32_t slot) {
  bool used, damaged;
  {
    qon::ScopedLock lock(saveLock_);
    if (!slotRead_[slot]) ReadSlotBeforeItsFirstSave(slot);
    if (slot == 0) {
      if (CaptureRunningGame(0)) {
        captured_.push_back({kJobSave, 0, false});
        savesUnwritten_.fetch_add(1);
      } else {
        TellAutosaveFailed(0);
      }
      return;
    }
    used = slots_[slot]->info.valid != 0;
    damaged = damaged_[slot];
    overwriteSlot_ = slot;
  }
  if (used) {
    host_->ShowBox(damaged ? kOverwriteDamagedText : kOverwriteText, 0.0f, true, &OnOverwriteYes, &OnOverwriteNo);
    return;
  }
  BetweenLockTakings();
  SaveConfirmed(slot);
}

void SaveManager::OnOverwriteYes() {
  if (SaveManager* self = Get()) {
    // The slot asked about, whatever an autosave or a load made current meanwhile.
    int32_t slot;
    {
      qon::ScopedLock lock(self->saveLock_);
      slot = self->overwriteSlot_;
    }
    self->BetweenLockTakings();
    self->SaveConfirmed(slot);
  }
}

void SaveManager::OnOverwriteNo() {
  // Nothing stored changes; the answer only goes through the worker's queue.
  if (SaveManager* self = Get()) self->PostDeferredCallback([] {});
}

void SaveManager::SaveConfirmed(int32_t slot) {
  qon::ScopedLock lock(saveLock_);
  currentSlot_ = slot;
  ShowSavingBox();
  if (CaptureRunningGame(slot)) {
    // The saving floppy shows from here, while the save is on its way to the
    // disk, not while the overwrite question waits.
    host_->RequestSaveIndicator();
    captured_.push_back({kJobSave, slot, true});
    savesUnwritten_.fetch_add(1);
    return;
  }
  ReleaseSavingBox();
  TellSaveFailed(slot);
}

// Main thread, under the lock. The capture is made aside and reaches the
// slot's staging copy only whole: a capture the engine could not finish must
// not spoil an earlier one of the slot that waits for its write. The slot
// record changes only once the file holds the new game.
bool SaveManager::CaptureRunningGame(int32_t slot) {
  live_.version = saves::kCurrentVersion;
  live_.currentSlot = slot;
  if (lastStorageSlot_ == -1) lastStorageSlot_ = 0;
  saves::GameSlotRecord& staging = *capture_;
  saves::ResetGameSlot(&staging);
  staging.info = running_;
  staging.info.saveTime = saves::CurrentSaveTime();
  staging.info.room = static_cast<uint8_t>(host_->CurrentRoom());
  char description[32];
  std::snprintf(description, sizeof(description), "User Save %d", slot);
  captureSlot_ = slot;
  const bool saved = host_->SaveEngine(saves::EngineSlotOfGameSlot(slot), description);
  captureSlot_ = -1;
  if (!saved) {
    qon::DebugLog("SaveManager: the classic engine could not save game slot %d; the slot keeps its game\n", slot);
    failedSaves_.fetch_add(1);
    return false;
  }
  staging.info.valid = 1;
  *staging_[slot] = staging;
  return true;
}

void SaveManager::QueueSave(const Job& save) {
  host_->RequestSaveIndicator();
  jobs_.push_back(save);
}

// After the saving box's close, which the same queue carries.
void SaveManager::TellSaveFailed(int32_t slot, bool keptAside) {
  PostToMain([this, slot, keptAside] { host_->OnSaveFailed(slot, keptAside); });
}

void SaveManager::TellAutosaveFailed(int32_t slot, bool keptAside) {
  if (slot != 0 && slot != saves::kZindleSlotBase) return;
  if (autosaveFailureTold_) return;
  autosaveFailureTold_ = true;
  PostToMain([this, slot, keptAside] { host_->OnAutosaveFailed(slot, keptAside); });
}

void SaveManager::ReadSlotBeforeItsFirstSave(int32_t slot) {
  oldSave_ = false;
  // The earlier game's slot of the same number first, as a listing reads it:
  // an old file's part then fills it only when it holds no game.
  if (zindleLooked_[slot] || ListZindleSlot(slot, false) != kFileNotLooked) ListGameSlot(slot);
  currentSlot_ = slot;
}

int32_t SaveManager::WriteSlotFile(int32_t slot) {
  lastWriteLeftKept_ = false;
  if (store_ == nullptr || store_->IsBusy()) return saves::kSaveFailed;
  saves::StorageWriteRequest request;
  if (!PathOf(slot, request.path, sizeof(request.path))) {
    qon::DebugLog("SaveManager: game slot %d was not written: there is no per-user folder\n", slot);
    return saves::kSaveFailed;
  }
  // The capture read the file first (ReadSlotBeforeItsFirstSave); one that
  // could not be looked at may be anything, and is not replaced.
  if (!slotRead_[slot]) {
    qon::DebugLog("SaveManager: game slot %d was not written: its file could not be looked at first\n", slot);
    return saves::kSaveFailed;
  }
  std::string kept;
  if (damaged_[slot] && !KeepRefusedSlotAside(request.path, slot, &kept)) return saves::kSaveFailed;
  saves::EncodeGameSlot(*staging_[slot], slotWrite_.data());
  request.buffer = slotWrite_.data();
  request.size = slotWrite_.size();
  request.slot = slot;
  request.description = "ROOM_NAME_%i";
  lastStorageSlot_ = slot;
  int32_t result;
  {
    StorageCall call(this, kWriteSlot, slot, nullptr);
    result = store_->Save(&request, true);
  }
  if (result == saves::kSaveWritten) {
    *slots_[slot] = *staging_[slot];
    damaged_[slot] = false;
    slotRead_[slot] = true;
    refusedImages_[slot] = 0;
  } else {
    qon::DebugLog("SaveManager: game slot %d was not written; the old file and record stay\n", slot);
    PutRefusedSlotBack(kept, request.path, slot);
  }
  return result;
}

void SaveManager::Autosave() {
  if (!saveLock_.TryEnter()) {
    pendingAutosave_.store(1);
    return;
  }
  if (enabled_.load() != 0) {
    host_->RequestSaveIndicator();
    currentSlot_ = 0;
    BeginSave(0);
  }
  saveLock_.Leave();
}

// --- Zindle slots ---

void SaveManager::QueueZindleSave(int32_t zindleSlot, bool playerAsked) {
  if (zindleSlot < 0 || zindleSlot >= saves::kGameSlotCount) return;
  host_->RequestSaveIndicator();
  qon::ScopedLock lock(saveLock_);
  jobs_.push_back({kJobSave, saves::kZindleSlotBase + zindleSlot, playerAsked});
  savesUnwritten_.fetch_add(1);
}

void SaveManager::SetZindleHooks(ZindleSaveHooks* hooks) { zindleHooks_ = hooks; }

bool SaveManager::ConfirmOverwrite(int32_t zindleSlot) {
  if (zindleSlot < 0 || zindleSlot >= saves::kGameSlotCount) return false;
  pendingZindle_.store(zindleSlot);
  bool used, damaged;
  {
    qon::ScopedLock lock(saveLock_);
    LookBeforeZindleSave(zindleSlot);
    damaged = zindleDamaged_[zindleSlot];
    used = zindle_[zindleSlot]->InUse() || damaged;
  }
  if (used) {
    host_->ShowBox(damaged ? kOverwriteDamagedText : kOverwriteText, 0.0f, true, &OnZindleOverwriteYes,
                   &OnZindleOverwriteNo);
    return true;
  }
  SaveZindleConfirmed();
  return true;
}

void SaveManager::OnZindleOverwriteYes() {
  if (SaveManager* self = Get()) self->SaveZindleConfirmed();
}

void SaveManager::OnZindleOverwriteNo() {
  if (SaveManager* self = Get()) self->pendingZindle_.store(0);
}

// Main thread: the interpreter writes its image through its save stream during
// the frame run here; only when that frame really saved does the image reach
// the slot's record and the worker write the file. A frame that did not save
// (a cut-scene, or a game that does not fit) leaves the slot, its file and
// its time as they were.
void SaveManager::SaveZindleConfirmed() {
  const int32_t slot = pendingZindle_.load();
  pendingZindle_.store(0);
  bool saved = false;
  if (zindleHooks_ != nullptr) {
    zindleHooks_->RequestSave(slot);
    saved = zindleHooks_->RunFrame();
  }
  if (!saved) {
    qon::DebugLog("SaveManager: the Zindle game did not save into slot %d; the slot stays as it was\n", slot);
    failedSaves_.fetch_add(1);
    TellSaveFailed(saves::kZindleSlotBase + slot);
    return;
  }
  CommitZindleCapture(slot);
  {
    qon::ScopedLock lock(saveLock_);
    ShowSavingBox();
  }
  QueueZindleSave(slot, true);
}

// A damaged slot is never handed to the interpreter.
bool SaveManager::RequestZindleLoad(int32_t zindleSlot) {
  if (zindleHooks_ != nullptr && zindleSlot >= 0 && zindleSlot < saves::kGameSlotCount &&
      !IsZindleSlotDamaged(zindleSlot)) {
    zindleHooks_->RequestLoad(zindleSlot);
  }
  return true;
}

bool SaveManager::GetZindleSlotState(int32_t zindleSlot, int64_t* saveTime) {
  if (zindleSlot < 0 || zindleSlot >= saves::kGameSlotCount) return false;
  qon::ScopedLock lock(saveLock_);
  const saves::ZindleSlotRecord& record = *zindle_[zindleSlot];
  if (saveTime != nullptr) *saveTime = record.saveTime;
  return record.InUse() || zindleDamaged_[zindleSlot];
}

bool SaveManager::IsZindleSlotDamaged(int32_t zindleSlot) {
  if (zindleSlot < 0 || zindleSlot >= saves::kGameSlotCount) return false;
  qon::ScopedLock lock(saveLock_);
  return zindleDamaged_[zindleSlot];
}

// The interpreter's own save request. Its flag lives with the interpreter on
// the main thread, so the main thread's frame looks at it rather than the
// worker; like every worker step it waits while saving is disabled.
void SaveManager::CheckZindleAutosave() {
  if (zindleHooks_ == nullptr || enabled_.load() == 0 || !zindleHooks_->HasAutosaveRequest()) return;
  {
    qon::ScopedLock lock(saveLock_);
    LookBeforeZindleSave(0);  // before the capture reaches the record the look reads into
  }
  CommitZindleCapture(0);
  QueueZindleSave(0);  // with the save indicator
  zindleHooks_->ClearAutosaveRequest();
}

void SaveManager::LookBeforeZindleSave(int32_t zindleSlot) {
  if (zindleLooked_[zindleSlot]) return;
  const int32_t remembered = currentSlot_;
  ListZindleSlot(zindleSlot, false);
  currentSlot_ = remembered;
}

int32_t SaveManager::WriteZindleSlotFile(int32_t slot) {
  lastStorageSlot_ = slot;
  lastWriteLeftKept_ = false;
  if (enabled_.load() == 0 || store_ == nullptr || store_->IsBusy()) return saves::kSaveFailed;
  const int32_t n = slot - saves::kZindleSlotBase;
  if (n < 0 || n >= saves::kGameSlotCount) return saves::kSaveFailed;
  // A file nobody could look at may be anything (a damaged one, a newer
  // game): it is not replaced unknowingly.
  if (!zindleLooked_[n]) {
    qon::DebugLog("SaveManager: Zindle slot %d was not written: its file could not be looked at first\n", n);
    return saves::kSaveFailed;
  }
  saves::StorageWriteRequest request;
  if (!PathOf(slot, request.path, sizeof(request.path))) return saves::kSaveFailed;
  std::string kept;
  if (zindleDamaged_[n] && !KeepRefusedSlotAside(request.path, slot, &kept)) return saves::kSaveFailed;
  saves::ZindleSlotRecord record = *zindle_[n];
  record.saveTime = saves::CurrentSaveTime();
  uint8_t bytes[saves::kZindleSlotSize];
  saves::EncodeZindleSlot(record, bytes);
  request.buffer = bytes;
  request.size = sizeof(bytes);
  request.slot = slot;
  int32_t result;
  {
    // A write of its own, also inside a read's completion: it acts on nothing.
    StorageCall call(this, kNone, slot, nullptr);
    result = store_->Save(&request, true);
  }
  if (result == saves::kSaveWritten) {
    zindle_[n]->saveTime = record.saveTime;
    zindleDamaged_[n] = false;
  } else {
    PutRefusedSlotBack(kept, request.path, slot);
  }
  return result;
}

bool SaveManager::ReadZindleSlotFile(int32_t slot) {
  if (slot < 0 || slot >= saves::kGameSlotCount) return false;
  return Probe(saves::kZindleSlotBase + slot, nullptr) != kFileMissing;
}

SaveManager::FileProbe SaveManager::Probe(int32_t slot, saves::SaveSlotInfo* dest) const {
  if (store_ == nullptr) return kFileMissing;
  saves::StorageProbeRequest probe;  // a request of its own: no lock is taken
  if (!PathOf(slot, probe.path, sizeof(probe.path))) return kFileMissing;
  probe.slot = slot;
  if (!store_->ReadProbe(&probe)) {
    if (probe.notLooked) return kFileNotLooked;
    return probe.unreadable ? kFileUnreadable : kFileMissing;
  }
  if (dest != nullptr) saves::DecodeSlotInfo(probe.bytes, dest);
  return kFileRead;
}

void SaveManager::MarkZindleSlotUnreadable(int32_t zindleSlot) {
  qon::DebugLog("SaveManager: the file of Zindle slot %d is there but could not be read; it shows as damaged and "
                "stays\n",
                zindleSlot);
  saves::ResetZindleSlot(zindle_[zindleSlot].get());
  zindleDamaged_[zindleSlot] = true;
}

bool SaveManager::ReadZindleSlot(int32_t zindleSlot, bool report) {
  if (store_ == nullptr || store_->IsBusy()) return true;
  saves::StorageReadRequest request;
  if (!PathOf(saves::kZindleSlotBase + zindleSlot, request.path, sizeof(request.path))) return true;
  // What the slot showed, should its file not be looked at after all.
  const saves::ZindleSlotRecord before = *zindle_[zindleSlot];
  const bool damagedBefore = zindleDamaged_[zindleSlot];
  saves::ResetZindleSlot(zindle_[zindleSlot].get());
  zindleDamaged_[zindleSlot] = false;
  std::memset(zindleBuffer_, 0, sizeof(zindleBuffer_));
  request.buffer = zindleBuffer_;
  request.size = sizeof(zindleBuffer_);
  request.slot = saves::kZindleSlotBase + zindleSlot;
  {
    StorageCall call(this, kReadZindle, zindleSlot, &request);
    store_->Load(&request, report);
  }
  if (request.notLooked) {
    *zindle_[zindleSlot] = before;
    zindleDamaged_[zindleSlot] = damagedBefore;
    return false;
  }
  if (request.unreadable) MarkZindleSlotUnreadable(zindleSlot);
  zindleLooked_[zindleSlot] = true;
  return true;
}

SaveManager::FileProbe SaveManager::ListZindleSlot(int32_t zindleSlot, bool report) {
  // The record holds a save that waits for its write, which replaces the
  // file: reading the file would put the old game back under the new time.
  if (CaptureWaits(saves::kZindleSlotBase + zindleSlot)) return kFileRead;
  FileProbe found = Probe(saves::kZindleSlotBase + zindleSlot, nullptr);
  switch (found) {
    case kFileMissing: zindleLooked_[zindleSlot] = true; break;
    case kFileUnreadable:
      MarkZindleSlotUnreadable(zindleSlot);
      zindleLooked_[zindleSlot] = true;
      break;
    case kFileRead:
      currentSlot_ = zindleSlot;
      // The completion reads the record; a refused file shows as damaged.
      if (!ReadZindleSlot(zindleSlot, report)) found = kFileNotLooked;
      break;
    case kFileNotLooked: break;
  }
  if (found == kFileNotLooked) {
    qon::DebugLog("SaveManager: the file of Zindle slot %d could not be looked at; the slot shows as it did\n",
                  zindleSlot);
  }
  return found;
}

void SaveManager::LoadAllZindleSlots(bool report) {
  qon::ScopedLock lock(saveLock_);
  const int32_t remembered = currentSlot_;
  for (int32_t n = 0; n < saves::kGameSlotCount; ++n) ListZindleSlot(n, report);
  currentSlot_ = remembered;
}

// --- The load flow and rescans ---

void SaveManager::QueueLoadCurrentSlot() {
  qon::ScopedLock lock(saveLock_);
  QueueLoad(currentSlot_);
}

// One taking of the lock: an autosave cannot come between the choice and the job.
void SaveManager::QueueLoad(int32_t slot) {
  qon::ScopedLock lock(saveLock_);
  currentSlot_ = Clamp(slot);
  jobs_.push_back({kJobLoad, currentSlot_});
  loadingBox_ = host_->ShowBox("MENU_WARNING_LOADING_GAME", kLoadingBoxSeconds, false, nullptr, nullptr);
}

int32_t SaveManager::TakeSlotToLoad() {
  qon::ScopedLock lock(saveLock_);
  const int32_t slot = slotToLoad_ >= 0 ? slotToLoad_ : currentSlot_;
  slotToLoad_ = -1;
  return slot;
}

bool SaveManager::TryLoadSlotIntoEngine(int32_t slot) {
  qon::ScopedLock lock(saveLock_);
  if (slot < 0 || slot >= saves::kGameSlotCount) return false;
  if (slots_[slot]->info.valid == 0 || damaged_[slot]) return false;
  RegisterCallbacks();
  runningBeforeLoad_ = running_;
  running_ = slots_[slot]->info;
  if (!host_->StartEngineLoad(saves::EngineSlotOfGameSlot(slot))) {
    qon::DebugLog("SaveManager: the classic game could not be asked to load slot %d; nothing changed\n", slot);
    running_ = runningBeforeLoad_;
    PostToMain([this, slot] { host_->OnLoadFailed(slot, true); });
    return false;
  }
  currentSlot_ = slot;
  return true;
}

void SaveManager::OnEngineLoadRefused(int32_t slot) {
  if (slot < 0 || slot >= saves::kGameSlotCount) return;
  {
    qon::ScopedLock lock(saveLock_);
    qon::DebugLog("SaveManager: the classic game refused the saved game of slot %d; it shows as damaged and the "
                  "file stays\n",
                  slot);
    running_ = runningBeforeLoad_;
    refusedImages_[slot] = Fingerprint(slots_[slot]->engineImage, saves::kEngineImageSize);
    saves::MarkGameSlotDamaged(slots_[slot].get());
    damaged_[slot] = true;
  }
  PostToMain([this, slot] { host_->OnLoadRefused(slot, true); });
}

bool SaveManager::ReadGameSlotFile(int32_t slot, saves::SaveSlotInfo* dest) {
  if (slot < 0 || slot >= saves::kGameSlotCount) return false;
  return Probe(slot, dest) != kFileMissing;
}

bool SaveManager::IsSlotFileDamaged(int32_t slot) {
  if (slot < 0 || slot >= saves::kGameSlotCount) return false;
  qon::ScopedLock lock(saveLock_);
  if (!slotRead_[slot] && !CaptureWaits(slot)) {
    const int32_t remembered = currentSlot_;
    ReadSlotBeforeItsFirstSave(slot);
    currentSlot_ = remembered;
  }
  return damaged_[slot];
}

bool SaveManager::GetNameToKeepAside(int32_t slot, char* name, size_t size) {
  if (slot < 0 || slot >= saves::kGameSlotCount || name == nullptr || size == 0) return false;
  char path[saves::kStoragePathSize];
  if (!PathOf(slot, path, sizeof(path))) return false;
  const std::string kept = store_->NameToKeepAside(path);
  const size_t slash = kept.rfind('/');
  const std::string shown = slash == std::string::npos ? kept : kept.substr(slash + 1);
  if (shown.empty() || shown.size() >= size) return false;
  std::memcpy(name, shown.c_str(), shown.size() + 1);
  return true;
}

void SaveManager::MarkSlotDamaged(int32_t slot, const char* why) {
  qon::DebugLog("SaveManager: game slot %d %s; it shows as damaged and the file stays\n", slot, why);
  saves::MarkGameSlotDamaged(slots_[slot].get());
  damaged_[slot] = true;
}

// 1 read, 3 failed or refused, 0 without storage.
int32_t SaveManager::ReadCurrentSlotFile() {
  lastReadRefused_ = false;
  lastReadNotLooked_ = false;
  lastReadGone_ = false;
  if (store_ == nullptr || store_->IsBusy()) return 0;
  const int32_t slot = currentSlot_;
  // A read passes through the staging copy; a capture that waits for its
  // write there (an autosave before a load of slot 0) comes back after it.
  struct KeepWaitingCapture {
    SaveManager* self;
    int32_t slot;
    std::unique_ptr<saves::GameSlotRecord> kept;
    ~KeepWaitingCapture() {
      if (kept) *self->staging_[slot] = *kept;
    }
  } keep{this, slot, CaptureWaits(slot) ? std::make_unique<saves::GameSlotRecord>(*staging_[slot]) : nullptr};
  saves::ResetGameSlot(staging_[slot].get());
  saves::StorageReadRequest request;
  if (!PathOf(slot, request.path, sizeof(request.path))) {
    // No name to look under: nothing is known of the file.
    lastReadNotLooked_ = true;
    return saves::kLoadFailed;
  }
  std::memset(slotBuffer_->file, 0, sizeof(slotBuffer_->file));
  request.buffer = slotBuffer_->file;
  request.size = sizeof(slotBuffer_->file);
  request.slot = slot;
  request.description = "ROOM_NAME_%i";
  int32_t result;
  {
    StorageCall call(this, kReadSlot, slot, &request);
    result = store_->Load(&request, true);
  }
  if (request.notLooked) {
    // Nothing is known of the file: the slot shows as it did, and no save replaces it unread.
    qon::DebugLog("SaveManager: the file of game slot %d could not be looked at; the slot shows as it did\n", slot);
    lastReadNotLooked_ = true;
    return saves::kLoadFailed;
  }
  if (request.unreadable) {
    MarkSlotDamaged(slot, "is there but could not be read");
  } else if (result != saves::kLoadRead) {
    // Nothing under the name (it went away after the listing or the probe):
    // the slot shows what the folder holds.
    qon::DebugLog("SaveManager: the file of game slot %d is gone; the slot holds no game\n", slot);
    saves::ResetGameSlot(slots_[slot].get());
    damaged_[slot] = false;
    lastReadGone_ = true;
  }
  slotRead_[slot] = true;
  return result == saves::kLoadRead && lastReadRefused_ ? saves::kLoadFailed : result;
}

void SaveManager::RescanSlots() {
  qon::ScopedLock lock(saveLock_);
  RescanAllSlots();
}

void SaveManager::RescanAllSlots() {
  oldSave_ = false;
  LoadAllZindleSlots(false);
  const int32_t remembered = currentSlot_;
  for (int32_t n = 0; n < saves::kGameSlotCount; ++n) ListGameSlot(n);
  currentSlot_ = remembered;
}

bool SaveManager::CaptureWaits(int32_t slot) const {
  for (const std::deque<Job>* queue : {&captured_, &jobs_}) {
    for (const Job& job : *queue) {
      if (job.kind == kJobSave && job.slot == slot) return true;
    }
  }
  return false;
}

void SaveManager::ListGameSlot(int32_t n) {
  // A read goes through the staging copy, which holds a capture that waits
  // for its write: that slot's file is about to be replaced and is not read.
  if (CaptureWaits(n)) return;
  switch (Probe(n, nullptr)) {
    case kFileMissing:
      saves::ResetGameSlot(slots_[n].get());
      damaged_[n] = false;
      slotRead_[n] = true;
      break;
    case kFileUnreadable:
      MarkSlotDamaged(n, "is there but could not be read");
      slotRead_[n] = true;
      break;
    case kFileNotLooked:
      qon::DebugLog("SaveManager: the file of game slot %d could not be looked at; the slot shows as it did\n", n);
      break;
    case kFileRead:
      currentSlot_ = n;
      ReadCurrentSlotFile();
      if (oldSave_) {
        // Only over a file of the earlier game's slot that was looked at:
        // never over one nothing is known of.
        if (zindleLooked_[n]) WriteZindleSlotFile(saves::kZindleSlotBase + n);
        oldSave_ = false;
      }
      // A row shows its room by name: a room the texts do not name is none
      // the game has, so the description is damaged.
      if (!lastReadNotLooked_ && !damaged_[n] && slots_[n]->info.valid != 0 &&
          !host_->NamesRoom(slots_[n]->info.room)) {
        MarkSlotDamaged(n, "names a room the game does not have");
      }
      break;
  }
}

// --- Queues ---

void SaveManager::PostToMain(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(mainLock_);
  mainQueue_.push_back(std::move(work));
}

void SaveManager::PostDeferredCallback(std::function<void()> callback) {
  std::lock_guard<std::mutex> lock(callbackLock_);
  callbacks_.push_back(std::move(callback));
}

void SaveManager::UpdateMainThread() {
  CheckZindleAutosave();
  std::deque<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(mainLock_);
    work.swap(mainQueue_);
  }
  for (auto& item : work) item();
}

void SaveManager::CloseBoxLater(int32_t* box) {
  const int32_t id = *box;
  *box = 0;
  if (id != 0) PostToMain([this, id] { host_->CloseBox(id); });
}

// A second save asked for before the first was written adds no box of its
// own: a box replaced here would never be closed and would stay up for its
// whole time.
void SaveManager::ShowSavingBox() {
  if (savingBoxSaves_++ == 0 || savingBox_ == 0) {
    CloseBoxLater(&savingBox_);
    savingBox_ = host_->ShowBox("MENU_INGAME_SAVE_GAMESAVINGSHORT", kSavingBoxSeconds, false, nullptr, nullptr);
  }
}

void SaveManager::ReleaseSavingBox() {
  if (savingBoxSaves_ > 0 && --savingBoxSaves_ > 0) return;
  CloseBoxLater(&savingBox_);
}

// --- The worker ---

bool SaveManager::StartOnThisThread() {
  if (thread_.joinable() || onThisThread_) return true;
  PrepareStart();
  stop_ = false;
  onThisThread_ = true;  // no fiber manager: the jobs run directly in the pass, as when none can be made
  return true;
}

bool SaveManager::Start(bool manualTicks) {
  if (thread_.joinable() || onThisThread_) return true;
  PrepareStart();
  stop_ = false;
  manual_ = manualTicks;
  thread_ = std::thread([this] { ThreadMain(); });
  return true;
}

void SaveManager::PrepareStart() {
  RemoveInterruptedWrites();
  {
    qon::ScopedLock lock(saveLock_);
    const int32_t language = host_->DefaultTextLanguage();
    saves::ResetSettings(&live_, language);
    saves::ResetSettings(&stagingSettings_, language);
    for (auto& slot : zindle_) saves::ResetZindleSlot(slot.get());
    for (bool& damaged : zindleDamaged_) damaged = false;
    for (bool& looked : zindleLooked_) looked = false;
  }
}

void SaveManager::RemoveInterruptedWrites() {
  char folder[saves::kStoragePathSize];
  if (!platform::GetUserFolder(folder, sizeof(folder))) return;
  const int32_t removed = platform::RemoveStaleTemporaryFiles(folder);
  if (removed > 0) {
    qon::DebugLog("SaveManager: %d temporary file(s) of interrupted writes removed from \"%s\"\n", removed, folder);
  }
}

void SaveManager::Stop() {
  {
    std::lock_guard<std::mutex> lock(tickLock_);
    stop_ = true;
  }
  tickSignal_.notify_all();
  if (thread_.joinable()) thread_.join();
  onThisThread_ = false;
}

void SaveManager::StepWorker() {
  if (onThisThread_) {
    Tick();
    return;
  }
  std::unique_lock<std::mutex> lock(tickLock_);
  const uint64_t target = ++stepsAsked_;
  tickSignal_.notify_all();
  tickSignal_.wait(lock, [&] { return stepsDone_ >= target || stop_; });
}

void SaveManager::InitializeFibers() {
  if (!fibers_.Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), "SaveLoadThread",
                          qon::FiberManager::kDefaultStackSize)) {
    qon::DebugLog("SaveManager: no fiber manager; load and save jobs run directly in the pass\n");
  }
}

void SaveManager::ThreadMain() {
  platform::SetCurrentThreadName("SaveLoadThread");
  // The fiber manager belongs to this thread: jobs are made and run only here.
  InitializeFibers();
  struct ShutDownOnExit {
    qon::FiberManager& fibers;
    ~ShutDownOnExit() { fibers.Shutdown(); }
  } shutDown{fibers_};
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(tickLock_);
      if (manual_) {
        tickSignal_.wait(lock, [&] { return stop_ || stepsAsked_ > stepsDone_; });
      } else {
        tickSignal_.wait_for(lock, std::chrono::microseconds(16667), [&] { return stop_; });
      }
      if (stop_) return;
    }
    Tick();
    {
      std::lock_guard<std::mutex> lock(tickLock_);
      ++stepsDone_;
    }
    tickSignal_.notify_all();
  }
}

void SaveManager::ProcessJobs() {
  while (!jobs_.empty()) {
    const Job job = jobs_.front();
    jobs_.pop_front();
    RunJob(job);
    // The body runs before the next job starts: it reads the slot its job was
    // started for, and a later job of its kind sets that slot anew.
    if (fibers_.IsInitialized()) fibers_.RunOnce();
  }
}

// A job that holds an earlier one replaces it. The bodies run in a fiber pass
// right after they start (steps 4 and 5), on the worker, under the save lock
// the pass holds.
void SaveManager::RunJob(const Job& job) {
  switch (job.kind) {
    case kJobWriteSettings: WriteSettings(); break;
    case kJobLoad:
      loadJobSlot_ = Clamp(job.slot);
      StartWorkerJob(&loadJob_, "LoadGame", &LoadJobBody);
      break;
    case kJobSave:
      // A save that finished earlier in this pass still counts as saved before
      // the new job takes its handle.
      FinishSaveJob();
      if (saveJob_.IsValid()) savesUnwritten_.fetch_sub(1);  // never finished: no longer on its way
      saveJobSlot_ = job.slot;
      saveJobAsked_ = job.playerAsked;
      if (job.slot < saves::kZindleSlotBase) {
        StartWorkerJob(&saveJob_, "SaveGame", &SaveJobBody);
      } else {
        StartWorkerJob(&saveJob_, "SaveZLGame", &SaveZindleJobBody);
      }
      break;
    default: break;
  }
}

void SaveManager::StartWorkerJob(WorkerJob* job, const char* name, qon::JobEntry body) {
  job->Release();
  if (fibers_.IsInitialized()) job->handle = fibers_.CreateJob(name, body, this);
  if (job->handle.IsValid()) return;
  job->ranInline = true;
  job->inlineResult = body(this);
}

int32_t SaveManager::LoadJobBody(void* self) {
  auto* manager = static_cast<SaveManager*>(self);
  manager->currentSlot_ = manager->loadJobSlot_;
  const int32_t result = manager->ReadCurrentSlotFile();
  manager->loadJobNotLooked_ = manager->lastReadNotLooked_;
  manager->loadJobGone_ = manager->lastReadGone_;
  return result;
}

int32_t SaveManager::SaveJobBody(void* self) {
  auto* manager = static_cast<SaveManager*>(self);
  if (manager->enabled_.load() == 0) return saves::kSaveFailed;
  manager->WriteSettings();
  const int32_t result = manager->WriteSlotFile(Clamp(manager->saveJobSlot_));
  manager->saveJobLeftKept_ = manager->lastWriteLeftKept_;
  return result;
}

int32_t SaveManager::SaveZindleJobBody(void* self) {
  auto* manager = static_cast<SaveManager*>(self);
  const int32_t result = manager->WriteZindleSlotFile(manager->saveJobSlot_);
  manager->saveJobLeftKept_ = manager->lastWriteLeftKept_;
  return result;
}

// A finished save: the menus are refreshed after a user slot was written, and
// the saving box closes. A save that was not written counts as failed, and the
// player hears of one they asked for.
void SaveManager::FinishSaveJob() {
  if (!saveJob_.IsValid() || !saveJob_.IsDone()) return;
  const bool written = saveJob_.GetResult() == saves::kSaveWritten;
  if (written && lastStorageSlot_ != 0 && lastStorageSlot_ != saves::kZindleSlotBase) refreshWanted_ = true;
  // The saving box is the player's saves': an autosave's job leaves it up.
  if (saveJobAsked_) ReleaseSavingBox();
  if (!written) {
    failedSaves_.fetch_add(1);
    if (saveJobAsked_) {
      TellSaveFailed(saveJobSlot_, saveJobLeftKept_);
    } else {
      TellAutosaveFailed(saveJobSlot_, saveJobLeftKept_);
    }
  }
  saveJob_.Release();
  savesUnwritten_.fetch_sub(1);
}

void SaveManager::Tick() {
  qon::ScopedLock lock(saveLock_);
  // 1.
  if (enabled_.load() == 0) return;
  // 2.
  if (pendingSettingsWrite_.exchange(0) != 0) WriteSettings();
  // 3. The autosave's test and capture touch the game: the main thread does them.
  if (pendingAutosave_.load() != 0) {
    PostToMain([this] {
      if (pendingAutosave_.load() != 0 && host_->IsSaveAllowed()) {
        pendingAutosave_.store(0);
        Autosave();
      }
    });
  }
  // 4. and 5.
  ProcessJobs();
  // 6.
  if (loadJob_.IsValid() && loadJob_.IsDone()) {
    const int32_t result = loadJob_.GetResult();
    const int32_t slot = loadJobSlot_;
    if (result == saves::kLoadRead) {
      lastStorageSlot_ = slot;
      // The game's start loads this slot, whatever an autosave makes current
      // before it.
      slotToLoad_ = slot;
      PostToMain([this] { host_->StartClassicGame(); });
    } else if (result == saves::kLoadFailed && !loadJobNotLooked_ && !loadJobGone_) {
      refreshWanted_ = true;
      PostToMain([this, slot] { host_->OnLoadRefused(slot, false); });
    } else {
      // The file could not be looked at or was gone, or the storage took no
      // read (none, or busy): nothing shows the saved game is damaged.
      if (result == saves::kLoadFailed) refreshWanted_ = true;
      PostToMain([this, slot] { host_->OnLoadFailed(slot, false); });
    }
    currentOp_ = kNone;
    CloseBoxLater(&loadingBox_);
    loadJob_.Release();
  }
  // 7.
  FinishSaveJob();
  // 8.
  {
    std::deque<std::function<void()>> run;
    {
      std::lock_guard<std::mutex> callbacks(callbackLock_);
      run.swap(callbacks_);
    }
    for (auto& callback : run) callback();
  }
  // 9. One status a pass. The storage's only status is a file that could not
  // be opened: nothing is shown, and a missing "global.gsv" is written anew.
  PostedStatus status{0, kNone};
  {
    std::lock_guard<std::mutex> statuses(statusLock_);
    if (!statuses_.empty()) {
      status = statuses_.front();
      statuses_.pop_front();
    }
  }
  if (status.code == saves::kStatusCannotOpen && status.op == kReadSettings) deferred_.store(kWriteSettingsNow);
  // 10.
  if (refreshWanted_) {
    refreshWanted_ = false;
    PostToMain([this] {
      if (host_->IsSaveLoadMenuOpen()) {
        RescanSlots();
        host_->OnSlotsChanged();
      }
    });
  }
  // 11. Every save captured since the last pass, in order (a player's save
  // and an autosave made before this pass are both written), then the
  // settings when they wait.
  std::deque<Job> captured;
  captured.swap(captured_);
  for (const Job& save : captured) QueueSave(save);
  const int32_t action = deferred_.exchange(kNoAction);
  if (action == kWriteSettingsNow && store_ != nullptr && !store_->IsBusy()) WriteSettings();
  // 12. The Zindle interpreter's own save request: its flag is the
  // interpreter's, so the main thread's frame looks at it (CheckZindleAutosave).
}

// --- Storage completions ---

void SaveManager::OnCompletionThunk(void* self, int32_t code) { static_cast<SaveManager*>(self)->OnStorageDone(code); }

void SaveManager::OnStatusThunk(void* self, int32_t code, int32_t /*value*/) {
  static_cast<SaveManager*>(self)->PostStatus(code);
}

void SaveManager::OnStorageDone(int32_t code) {
  qon::ScopedLock lock(saveLock_);
  if (code != saves::kCompletionDone) return;
  switch (currentOp_) {
    case kReadSettings: OnSettingsRead(); break;
    case kReadSlot: OnGameSlotRead(); break;
    case kReadZindle: OnZindleSlotRead(); break;
    default: break;  // a write is done
  }
  currentOp_ = kNone;
}

void SaveManager::PostStatus(int32_t code) {
  // Inside the storage call, on its thread, under the save lock it holds.
  const int32_t op = currentOp_;
  std::lock_guard<std::mutex> lock(statusLock_);
  statuses_.push_back({code, op});
}

void SaveManager::OnSettingsRead() {
  // The storage wrote the file's bytes into the zeroed buffer; its length tells
  // an over-size file, which is refused whole like any bad one.
  const char* reason = nullptr;
  saves::ReadOutcome outcome =
      saves::ReadSettingsBuffer(settingsBuffer_, ActiveReadSize(), host_->DefaultTextLanguage(), &stagingSettings_, &reason);
  if (outcome == saves::ReadOutcome::kRefused) {
    qon::DebugLog("SaveManager: \"global.gsv\" refused (%s); the defaults hold and the file is kept aside before "
                  "the settings are next written\n",
                  reason != nullptr ? reason : "?");
  }
  settingsRefused_ = outcome == saves::ReadOutcome::kRefused;
  live_ = stagingSettings_;
}

void SaveManager::OnGameSlotRead() {
  const int32_t slot = opSlot_;
  // A damaged earlier-game slot shows as used, and its file may well hold a
  // newer game than the old file's part: that part does not fill it.
  saves::GameSlotReadResult result =
      saves::ReadGameSlotBuffer(slotBuffer_.get(), ActiveReadSize(), staging_[slot].get(),
                                zindleDamaged_[slot] ? nullptr : zindle_[slot].get());
  if (result.outcome != saves::ReadOutcome::kRefused && !EngineImageLoadable(slot, &result.reason)) {
    result.outcome = saves::ReadOutcome::kRefused;
  }
  if (result.outcome == saves::ReadOutcome::kRefused) {
    qon::DebugLog("SaveManager: game slot %d refused (%s); it shows as damaged and the file stays\n", slot,
                  result.reason != nullptr ? result.reason : "?");
    saves::MarkGameSlotDamaged(staging_[slot].get());
    damaged_[slot] = true;
    lastReadRefused_ = true;
  } else {
    damaged_[slot] = false;
    if (result.zindleFilled) oldSave_ = true;
    // A Zindle game that came through a migration without a save time gets
    // one: its file is written now, and the write stamps the current time.
    if (result.outcome == saves::ReadOutcome::kMigrated && zindleLooked_[slot] && zindle_[slot]->InUse() &&
        zindle_[slot]->saveTime == 0 && WriteZindleSlotFile(saves::kZindleSlotBase + slot) == saves::kSaveWritten) {
      oldSave_ = false;  // on disk already: a rescan need not write it again
    }
  }
  *slots_[slot] = *staging_[slot];
}

// A slot that holds no game has no image to check.
bool SaveManager::EngineImageLoadable(int32_t slot, const char** reason) {
  const saves::GameSlotRecord& read = *staging_[slot];
  if (read.info.valid == 0) return true;
  if (refusedImages_[slot] != 0 && refusedImages_[slot] == Fingerprint(read.engineImage, saves::kEngineImageSize)) {
    *reason = "the classic game refused this saved game";
    return false;
  }
  imageFault_[0] = 0;
  if (host_->CheckEngineImage(read.engineImage, saves::kEngineImageSize, imageFault_, sizeof(imageFault_))) return true;
  *reason = imageFault_[0] != 0 ? imageFault_ : "the engine image is damaged";
  return false;
}

void SaveManager::OnZindleSlotRead() {
  const int32_t slot = opSlot_;
  std::string why;
  if (saves::ReadZindleSlotBuffer(zindleBuffer_, ActiveReadSize(), zindle_[slot].get()) ==
      saves::ReadOutcome::kRefused) {
    why = "longer than 8,216 bytes";
  } else if (zindle_[slot]->InUse() && zindleHooks_ != nullptr &&
             !zindleHooks_->CheckImage(zindle_[slot]->image, saves::kZindleImageSize, &why)) {
    if (why.empty()) why = "the earlier game cannot read it";
  } else {
    return;
  }
  qon::DebugLog("SaveManager: Zindle slot %d refused (%s); it shows as damaged and the file stays\n", slot,
                why.c_str());
  saves::ResetZindleSlot(zindle_[slot].get());
  zindleDamaged_[slot] = true;
}

// --- Save streams ---

bool SaveManager::GameStreamBuffer(int slot, char** buffer, uint32_t* size) {
  SaveManager* self = Get();
  const int32_t gameSlot = saves::GameSlotOfEngineSlot(slot);
  if (self == nullptr || gameSlot < 0 || gameSlot >= saves::kGameSlotCount) return false;
  // A capture fills the capture record; everything else reads the slot itself.
  saves::GameSlotRecord& record = gameSlot == self->captureSlot_ ? *self->capture_ : *self->slots_[gameSlot];
  *buffer = reinterpret_cast<char*>(record.engineImage);
  *size = static_cast<uint32_t>(saves::kEngineImageSize);
  return true;
}

// The interpreter never reaches a live record: every open gets the slot's
// capture buffer, filled from the record under the lock, and what it writes
// there reaches the record whole once the save is known to have run
// (CommitZindleCapture), while the worker may be copying records for a write.
bool SaveManager::ZindleStreamBuffer(int slot, char** buffer, uint32_t* size) {
  SaveManager* self = Get();
  if (self == nullptr || slot < 0 || slot >= saves::kGameSlotCount) return false;
  uint8_t* capture = self->ZindleCapture(slot);
  {
    qon::ScopedLock lock(self->saveLock_);
    std::memcpy(capture, self->zindle_[slot]->image, saves::kZindleImageSize);
  }
  *buffer = reinterpret_cast<char*>(capture);
  *size = static_cast<uint32_t>(saves::kZindleImageSize);
  return true;
}

void SaveManager::CommitZindleCapture(int32_t slot) {
  if (slot < 0 || slot >= saves::kGameSlotCount) return;
  qon::ScopedLock lock(saveLock_);
  std::memcpy(zindle_[slot]->image, ZindleCapture(slot), saves::kZindleImageSize);
}
