#pragma once
// SaveStore: what the save manager asks of the per-user folder. The storage
// service's calls (with the storage's contract, save_storage.h: callbacks run
// inside the call), and keeping a refused file aside under a name of its own
// and putting it back (with platform::KeepFileAside's contract, errno set on
// failure). The program's is BlockSaveStore, the platform services block's
// storage over the real folder; the save manager's tests put a folder in
// memory in its place, into which they plant faults.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/saves/save_storage.h"
#include "game/saves/user_files.h"
#include "platform/atomic_file.h"

namespace saves {

class SaveStore {
 public:
  using Completion = void (*)(void* context, int32_t code);
  using Status = void (*)(void* context, int32_t code, int32_t value);

  virtual ~SaveStore() = default;
  // The full path of a file of the folder; false when there is none to be had.
  virtual bool BuildPath(const char* name, char* path, size_t size) = 0;
  virtual bool ReadProbe(StorageProbeRequest* request) = 0;
  virtual int32_t Load(StorageReadRequest* request, bool report) = 0;
  virtual int32_t Save(const StorageWriteRequest* request, bool report) = 0;
  virtual bool IsBusy() const = 0;
  virtual void SetCallbacks(Completion completion, Status status, void* context) = 0;  // null: none
  virtual bool KeepAside(const char* path, std::string* keptAs) = 0;
  virtual bool PutBack(const char* keptAs, const char* path) = 0;
  // The full path KeepAside would give path's file now ("" when none is free).
  virtual std::string NameToKeepAside(const char* path) = 0;
};

// The block's storage service (which has no virtual calls: the block lays it
// out by hand) and the real folder.
class BlockSaveStore final : public SaveStore {
 public:
  explicit BlockSaveStore(SaveStorage* storage = nullptr) : storage_(storage) {}
  SaveStorage* GetStorage() const { return storage_; }

  bool BuildPath(const char* name, char* path, size_t size) override { return BuildUserDataPath(name, path, size); }

  bool ReadProbe(StorageProbeRequest* request) override { return storage_->ReadProbe(request); }
  int32_t Load(StorageReadRequest* request, bool report) override { return storage_->Load(request, report); }
  int32_t Save(const StorageWriteRequest* request, bool report) override { return storage_->Save(request, report); }
  bool IsBusy() const override { return storage_->IsBusy(); }
  void SetCallbacks(Completion completion, Status status, void* context) override {
    storage_->SetCompletionCallback(completion, context);
    storage_->SetStatusCallback(status, context);
    storage_->SetProgressCallback(nullptr, nullptr);
  }
  bool KeepAside(const char* path, std::string* keptAs) override { return platform::KeepFileAside(path, keptAs); }
  bool PutBack(const char* keptAs, const char* path) override { return platform::PutKeptFileBack(keptAs, path); }
  std::string NameToKeepAside(const char* path) override { return platform::NameToKeepAside(path); }

 private:
  SaveStorage* storage_;
};

}  // namespace saves
