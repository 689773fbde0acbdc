#pragma once
// SaveManager: the one owner of the settings block, the eleven game slots and
// the eleven Zindle slots. It keeps every record in memory, moves them to and
// from the files through the storage service, hands slot buffers to the
// classic engine's save streams, and runs its queue on the "SaveLoadThread"
// worker, 60 passes a second.
//
// Threads. The save lock (re-entrant) guards every record and the module
// state; the worker holds it for a whole pass. Autosave and WriteSettings only
// try it: when it is busy they leave a pending byte the worker picks up. Work
// of the worker that touches main-thread state (boxes, the classic engine, the
// menus, starting the game, an autosave's capture) goes into one queue that
// the main thread drains at the start of its frame (UpdateMainThread).
//
// Loads and saves run as fiber jobs ("LoadGame", "SaveGame", "SaveZLGame") on
// a fiber manager of the worker's own, each in a scheduling pass of its own as it starts.
//
// Saving never trusts a half-done step: the running game is captured into the
// slot's staging copy, which reaches the slot record only once its file was
// written whole. Each capture waits for the worker's next pass in a queue of
// its own, so a player's save and an autosave captured before that pass are
// both written. A failed engine save or a failed write keeps the old file and
// record, is counted and logged, and the player hears of a save they asked
// for, and of the first autosave of the session that failed. Settings that
// could not be written are told once a session; a refused "global.gsv" kept
// aside for a write that then failed goes back under its name.
//
// A save file that is there but cannot be read (no read permission, a folder
// or a named pipe in its place) or checked shows as damaged, never as empty,
// and is kept aside before a save replaces it; it goes back under its name
// when that save is not written. A file no listing of the session read is
// read as a listing reads it (the earlier game's slot of the same number
// first) before the first save replaces it. When the system cannot look at a
// file (no descriptor left) the slot stays as it showed, and no save replaces
// a file nothing was known of.
//
// Contents: entry points (main thread) / worker / storage completions / state.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/saves/save_file_reader.h"
#include "game/saves/save_manager_host.h"
#include "game/saves/save_records.h"
#include "game/saves/save_storage.h"
#include "game/saves/save_store.h"
#include "game/services/shell_services.h"
#include "runtime/critical_section.h"
#include "runtime/fiber_manager.h"
#include "runtime/job.h"

class PlatformServicesBlock;
class ZindleSaveHooks;

class SaveManager : public SaveManagerService {
 public:
  // Current operations: the storage call whose completion is awaited.
  enum Operation : int32_t {
    kWriteSlot = 0, kWriteSettingsBeforeAutosave = 1, kReadSlot = 2, kReadSettings = 3,
    kWriteSettings = 5, kReadZindle = 6, kNone = 7,
  };
  // Deferred actions the worker carries out on its next pass (the captured
  // saves wait in a queue of their own).
  enum Deferred : int32_t { kWriteSettingsNow = 5, kNoAction = 7 };
  enum JobKind : int32_t { kJobWriteSettings = 1, kJobLoad = 2, kJobSave = 3 };

  // storage may be null: then reads, writes and loads do nothing.
  SaveManager(SaveManagerHost* host, saves::SaveStorage* storage);
  // The same over another folder (the tests' in memory); null: no storage.
  SaveManager(SaveManagerHost* host, saves::SaveStore* store);
  // The program's form: it owns its host and takes the storage out of the
  // platform services block when it is created (the block exists by then).
  SaveManager(std::unique_ptr<SaveManagerHost> host, PlatformServicesBlock* block);
  ~SaveManager() override;
  static SaveManager* Get();  // the instance, or null

  // --- SaveManagerService ---
  RunningGameRecord& GetRunningGame() override { return running_; }
  bool Create() override;
  void Destroy() override;  // stops the worker and lets go of the block's storage
  void ResetSettings() override;
  int32_t GetTextLanguage() override;
  void SetTextLanguage(int32_t language) override;
  void SetRemasteredArt(uint8_t remastered) override;
  void SetEnabled(uint8_t enabled) override { enabled_.store(enabled); }
  bool IsIdle() override;
  bool AreSavesAllowed() override { return allowA_ != 0 && allowB_ != 0; }
  int32_t GetCurrentSlot() override;
  void LoadSlotIntoEngine(int32_t slot) override { TryLoadSlotIntoEngine(slot); }
  int32_t TakeSlotToLoad() override;
  void ResetCurrentSlot() override;

  // --- Worker ---
  // First removes what writes killed midway left in the per-user folder.
  bool Start(bool manualTicks);  // manualTicks: a pass runs only when StepWorker asks (tests)
  void Stop();                   // asks the worker to stop and joins it
  void StepWorker();             // manual mode: one pass on the worker; returns when it is done
  // Tests that walk many sequences: as Start(true), but with no worker
  // thread and no fibers; StepWorker runs the pass on the calling thread,
  // which must be the one that calls everything else too, and the jobs run
  // directly in it, as they do when no fiber can be made.
  bool StartOnThisThread();
  void UpdateMainThread() override;  // main thread, each frame: drains the main-thread queue
  qon::CriticalSection& GetSaveLock() { return saveLock_; }

  // --- Entry points (main thread unless said) ---
  void ReadSettings() override;             // "global.gsv" now
  void ApplySettings() override;            // the live block to localization and the options
  void QueueWriteSettings() override;       // job 1
  void WriteSettings();                     // any thread: now, or pending when the lock is busy
  void SetCurrentSlot(int32_t slot);
  void QueueLoadCurrentSlot() override;     // QueueLoad of the current slot (the settings block's)
  // The load menu: the slot becomes current, and job 2, which carries it to
  // the engine's load whatever is made current meanwhile, and the loading box.
  void QueueLoad(int32_t slot);
  // False, changing nothing, unless the slot holds a loadable game; when the
  // engine cannot be asked for a sound one the host hears it on the next frame.
  bool TryLoadSlotIntoEngine(int32_t slot);
  // Main thread: the classic engine refused the load TryLoadSlotIntoEngine
  // started, and its game is as it was. The running game's description comes
  // back, the slot shows as damaged from now on (its file stays), and the host
  // is told on the next frame.
  void OnEngineLoadRefused(int32_t slot);
  void RequestSave(int32_t slot);           // the save flow; the slot travels with the save to its write
  void Autosave() override;                 // any thread: slot 0, or pending when the lock is busy
  void RescanSlots();  // main thread: a row's room must have a name in the texts
  // Probes, no lock: true when a file is there under the slot's name, one that
  // could not be read included (a save would replace it); dest gets the first
  // 344 bytes of one that could.
  bool ReadGameSlotFile(int32_t slot, saves::SaveSlotInfo* dest) override;
  bool ReadZindleSlotFile(int32_t slot);
  bool IsSlotFileDamaged(int32_t slot) override;  // main thread
  // Main thread: the name (no folder) the slot's damaged file would be kept under now.
  bool GetNameToKeepAside(int32_t slot, char* name, size_t size) override;
  // Any thread: settings were not written; the host hears of the session's first.
  void TellSettingsNotKept(const char* file, int error) override;
  void LoadAllZindleSlots(bool report) override;
  // Job 3 for slot 100 + n; playerAsked: the player hears if it fails.
  void QueueZindleSave(int32_t zindleSlot, bool playerAsked = false);

  // --- The Zindle interpreter's saves (main thread) ---
  // The interpreter hands in its side once it runs; null: no Zindle saves.
  void SetZindleHooks(ZindleSaveHooks* hooks);
  // The Zindle save menu chose slot n: asks first when the slot holds a game,
  // then has the interpreter save and, when that frame saved, queues the
  // file's write. True.
  bool ConfirmOverwrite(int32_t zindleSlot) override;
  bool RequestZindleLoad(int32_t zindleSlot) override;  // the interpreter loads slot n; true
  bool GetZindleSlotState(int32_t zindleSlot, int64_t* saveTime) override;  // under the save lock
  bool IsZindleSlotDamaged(int32_t zindleSlot) override;                   // under the save lock
  int32_t GetPendingZindleSlot() const { return pendingZindle_.load(); }
  // Until the last save asked for has been written (or has failed), not only until its job is queued.
  bool IsActionPending() const override { return deferred_.load() != kNoAction || savesUnwritten_.load() > 0; }

  // --- Reading the records (tests, menus) ---
  const saves::GameSlotRecord& GetSlot(int32_t slot) const { return *slots_[Clamp(slot)]; }
  bool IsSlotDamaged(int32_t slot) const { return damaged_[Clamp(slot)]; }
  const saves::ZindleSlotRecord& GetZindleSlot(int32_t slot) const { return *zindle_[Clamp(slot)]; }
  saves::SaveSettingsBlock* GetLiveSettings() override { return &live_; }
  void ChangeLiveSettings(const std::function<void(saves::SaveSettingsBlock&)>& change) override;  // under the save lock
  saves::SaveSlotInfo* GetRunningSlotInfo() override { return &running_; }
  uint32_t GetFailedSaveCount() const { return failedSaves_.load(); }

 protected:
  // The main thread's flows let the save lock go here and take it again: any
  // other thread may act in between (an autosave). Nothing; a test's subclass
  // acts here.
  virtual void BetweenLockTakings() {}

 private:
  struct Job {
    int32_t kind;
    int32_t slot;
    bool playerAsked = false;  // a save the player chose: a failure is told
  };
  // kFileNotLooked: the system could not look (no descriptor left); nothing is known.
  enum FileProbe : int32_t { kFileMissing, kFileRead, kFileUnreadable, kFileNotLooked };
  // A fiber job of the worker's own manager; when no fiber can be made the
  // body runs at once in the pass and its result is kept here.
  struct WorkerJob {
    qon::JobHandle handle;
    bool ranInline = false;
    int32_t inlineResult = 0;
    bool IsValid() const { return ranInline || handle.IsValid(); }
    bool IsDone() const { return ranInline || handle.IsDone(); }
    int32_t GetResult() const { return ranInline ? inlineResult : handle.GetResult(); }
    void Release() { handle.Reset(), ranInline = false, inlineResult = 0; }
  };

  void RemoveInterruptedWrites();  // stale temporary files of dead writers in the per-user folder
  // A "global.gsv" the last read refused goes aside under a name of its own
  // before the first write replaces it; false when it could not be moved (the
  // write must not happen then). kept gets the name it went to (empty when
  // none). Under the save lock.
  bool KeepRefusedSettingsAside(const char* path, std::string* kept);
  // The write it made way for failed: the refused file goes back under its
  // name, to be kept aside again before the next write.
  void PutRefusedSettingsBack(const std::string& kept, const char* path);
  // The same for a slot file the program refused (damaged): false when it is
  // still there and could not be moved. kept gets the name it went to (empty
  // when there was nothing to move).
  bool KeepRefusedSlotAside(const char* path, int32_t slot, std::string* kept);
  // The write the kept file made way for failed: it goes back under its name.
  // False when it could not (it stays kept aside, and lastWriteLeftKept_ says so).
  bool PutRefusedSlotBack(const std::string& kept, const char* path, int32_t slot);
  // The engine image read into the slot's staging copy: refused when the host's
  // check or an earlier refusal by the engine tells it is damaged.
  bool EngineImageLoadable(int32_t slot, const char** reason);
  static int32_t Clamp(int32_t slot) { return slot < 0 ? 0 : (slot >= saves::kGameSlotCount ? saves::kGameSlotCount - 1 : slot); }
  static void OnCompletionThunk(void* self, int32_t code);
  static void OnStatusThunk(void* self, int32_t code, int32_t value);
  static bool GameStreamBuffer(int slot, char** buffer, uint32_t* size);
  static bool ZindleStreamBuffer(int slot, char** buffer, uint32_t* size);
  static void OnOverwriteYes();
  static void OnOverwriteNo();
  static void OnZindleOverwriteYes();
  static void OnZindleOverwriteNo();
  static int32_t LoadJobBody(void* self);
  static int32_t SaveJobBody(void* self);
  static int32_t SaveZindleJobBody(void* self);

  void RegisterCallbacks();
  void ThreadMain();
  void InitializeFibers();  // on the thread that runs the passes
  void PrepareStart();      // the records and the folder as a start finds them
  void Tick();
  void ProcessJobs();
  void RunJob(const Job& job);
  void StartWorkerJob(WorkerJob* job, const char* name, qon::JobEntry body);
  void FinishSaveJob();  // the pass's step for a finished save job
  void SaveZindleConfirmed();
  void CheckZindleAutosave();
  uint8_t* ZindleCapture(int32_t slot) { return zindleCapture_.data() + slot * saves::kZindleImageSize; }
  void CommitZindleCapture(int32_t slot);  // main thread: the slot's capture into its record, under the lock
  void PostToMain(std::function<void()> work);
  void PostDeferredCallback(std::function<void()> callback);
  void BeginSave(int32_t slot);
  void SaveConfirmed(int32_t slot);
  bool CaptureRunningGame(int32_t slot);
  void QueueSave(const Job& save);    // job 3 for a captured save
  // The host's word of it, on the main thread's next frame. keptAside: the
  // slot's damaged file could not go back under its name.
  void TellSaveFailed(int32_t slot, bool keptAside = false);
  void TellAutosaveFailed(int32_t slot, bool keptAside = false);  // the session's first failed autosave only
  // Main thread, under the lock: a slot whose file no read of this session
  // looked at is read now as a listing reads it (an autosave before the
  // slots were ever listed), so that a save never replaces a damaged file or
  // an earlier game's newer save unknowingly.
  void ReadSlotBeforeItsFirstSave(int32_t slot);
  void ListGameSlot(int32_t slot);        // one slot of a listing; under the lock
  bool CaptureWaits(int32_t slot) const;  // a captured save of the slot waits for its write
  FileProbe ListZindleSlot(int32_t zindleSlot, bool report);  // the same for the earlier game's
  // Under the lock: the earlier game's slot file is read as a listing reads it
  // before the first save of the session replaces it (its menu may never
  // have listed it: the earlier game's own autosave).
  void LookBeforeZindleSave(int32_t zindleSlot);
  FileProbe Probe(int32_t slot, saves::SaveSlotInfo* dest) const;  // any slot number; no lock
  void MarkSlotDamaged(int32_t slot, const char* why);  // its file stays; under the lock
  void MarkZindleSlotUnreadable(int32_t zindleSlot);
  int32_t WriteSlotFile(int32_t slot);  // from the slot's staging copy
  int32_t ReadCurrentSlotFile();
  int32_t WriteZindleSlotFile(int32_t slot);
  bool ReadZindleSlot(int32_t zindleSlot, bool report);  // false: the file could not be looked at
  void RescanAllSlots();
  void OnStorageDone(int32_t code);
  void PostStatus(int32_t code);  // inside a storage call: the status is that call's
  void OnSettingsRead();
  void OnGameSlotRead();
  void OnZindleSlotRead();
  void CloseBoxLater(int32_t* box);
  void ShowSavingBox();     // one box for every player's save on its way; under the lock
  void ReleaseSavingBox();  // a player's save is done: the box closes after the last
  bool PathOf(int32_t slot, char* path, size_t size) const;

  std::unique_ptr<SaveManagerHost> ownedHost_;
  SaveManagerHost* host_;
  PlatformServicesBlock* block_ = nullptr;
  saves::BlockSaveStore blockStore_;  // the block's storage, when that is the one used
  saves::SaveStore* store_;          // null: no storage

  std::atomic<uint8_t> enabled_{1};
  uint8_t allowA_ = 1, allowB_ = 1;
  std::atomic<uint8_t> pendingSettingsWrite_{0};
  std::atomic<uint8_t> pendingAutosave_{0};

  saves::SaveSlotInfo running_;
  std::unique_ptr<saves::GameSlotRecord> slots_[saves::kGameSlotCount];
  std::unique_ptr<saves::GameSlotRecord> staging_[saves::kGameSlotCount];
  bool damaged_[saves::kGameSlotCount] = {};
  bool slotRead_[saves::kGameSlotCount] = {};  // the slot's record says what its file held (or that there is none)
  // Fingerprints of engine images the classic engine refused to load (0: none):
  // a read of the same bytes shows the slot as damaged again.
  uint64_t refusedImages_[saves::kGameSlotCount] = {};
  saves::SaveSlotInfo runningBeforeLoad_;  // the running game's description before an engine load
  bool zindleDamaged_[saves::kGameSlotCount] = {};
  // The earlier game's slot file was looked at this session: only then may a
  // migrated old part be written as its file (it never replaces one unread).
  bool zindleLooked_[saves::kGameSlotCount] = {};
  char imageFault_[160] = {};  // why the last engine image check failed (under the save lock)
  std::unique_ptr<saves::ZindleSlotRecord> zindle_[saves::kGameSlotCount];
  saves::SaveSettingsBlock live_;
  saves::SaveSettingsBlock stagingSettings_;
  uint8_t settingsBuffer_[saves::kSettingsReadBufferSize] = {};
  uint8_t settingsWrite_[saves::kSettingsBlockSize] = {};
  std::unique_ptr<saves::SlotReadBuffers> slotBuffer_;
  std::unique_ptr<saves::GameSlotRecord> capture_;  // the engine's save goes here first
  std::vector<uint8_t> slotWrite_;
  uint8_t zindleBuffer_[saves::kZindleSlotSize] = {};
  // The interpreter's save streams, one image per Zindle slot (main thread only).
  std::vector<uint8_t> zindleCapture_;
  // The storage call in flight (StorageCall): its operation, the slot and the
  // read it is for. Its completion acts for it alone; once the call returned,
  // whatever it answered, they are as they were before it.
  class StorageCall;
  const saves::StorageReadRequest* activeRead_ = nullptr;
  int32_t opSlot_ = 0;
  uint64_t ActiveReadSize() const { return activeRead_ != nullptr ? activeRead_->fileSize : 0; }

  qon::CriticalSection saveLock_;
  int32_t currentSlot_ = 0;
  int32_t currentOp_ = kNone;  // kNone whenever no storage call is in flight
  std::atomic<int32_t> deferred_{kNoAction};
  int32_t lastStorageSlot_ = -1;
  int32_t captureSlot_ = -1;  // the slot whose capture the engine's save stream fills
  int32_t loadingBox_ = 0;
  int32_t savingBox_ = 0;
  int32_t savingBoxSaves_ = 0;  // the player's saves the saving box waits for
  std::atomic<int32_t> pendingZindle_{0};
  ZindleSaveHooks* zindleHooks_ = nullptr;  // main thread only
  bool refreshWanted_ = false;
  bool oldSave_ = false;
  bool lastReadRefused_ = false;
  bool lastReadNotLooked_ = false;  // the last slot read could not look at its file
  bool lastReadGone_ = false;       // the last slot read found no file: the slot holds no game
  bool autosaveFailureTold_ = false;  // the session's first failed autosave was told
  std::atomic<bool> settingsFailureTold_{false};  // the session's first unwritten settings were told
  std::mutex settingsFilesToldLock_;
  std::vector<std::string> settingsFilesTold_;  // the files whose failed write stderr named
  bool settingsRefused_ = false;  // the last read of "global.gsv" refused it; it still lies there
  std::deque<Job> jobs_;
  std::deque<Job> captured_;  // saves captured for the worker's next pass, in order
  std::atomic<int32_t> savesUnwritten_{0};  // saves captured or queued whose job has not finished
  qon::FiberManager fibers_;  // the worker's: made, driven and shut down on it
  WorkerJob loadJob_, saveJob_;
  int32_t loadJobSlot_ = 0, saveJobSlot_ = 0;  // the slots the job bodies work on
  bool saveJobAsked_ = false;                   // the save job is one the player chose
  bool lastWriteLeftKept_ = false;  // the last slot write failed and its kept damaged file could not go back
  bool saveJobLeftKept_ = false;    // the same, for the save job
  bool loadJobNotLooked_ = false;               // the load job could not look at its file
  bool loadJobGone_ = false;                    // the load job found no file
  int32_t slotToLoad_ = -1;  // the slot whose load read finished, for the engine's load (-1: none)
  int32_t overwriteSlot_ = 0;                   // the slot the overwrite question asks about
  std::atomic<uint32_t> failedSaves_{0};

  std::mutex statusLock_;
  struct PostedStatus {
    int32_t code;
    int32_t op;  // the operation of the storage call that posted it
  };
  std::deque<PostedStatus> statuses_;  // the values the storage gives are not used

  std::mutex callbackLock_;
  std::deque<std::function<void()>> callbacks_;

  std::mutex mainLock_;
  std::deque<std::function<void()>> mainQueue_;

  // The worker.
  std::thread thread_;
  std::mutex tickLock_;
  std::condition_variable tickSignal_;
  bool stop_ = false;
  bool manual_ = false;
  bool onThisThread_ = false;  // StartOnThisThread: the passes run on the caller's thread
  uint64_t stepsAsked_ = 0, stepsDone_ = 0;
};
