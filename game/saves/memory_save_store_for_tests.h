#pragma once
// A per-user folder in memory for the save manager's tests, with faults to
// plant. It keeps the storage service's contract (save_storage.h) and the
// kept-aside names of platform::KeepFileAside, so that a test can walk many
// sequences quickly and put a fault into any one call: a look the system
// could not make (EMFILE), a file there but not readable (EACCES), a read
// that falls short, a file replaced between its probe and its read, a write
// or a rename that fails, a kept file that cannot go back.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/saves/save_store.h"

class MemorySaveStore : public saves::SaveStore {
 public:
  using Bytes = std::vector<uint8_t>;
  struct Entry {
    bool readable = true;  // false: something is there that cannot be read (a folder, no permission)
    Bytes bytes;
    // Each entry made gets an id of its own and keeps it when it is moved or
    // copied: two entries with one id are one file's content.
    uint64_t id = NextId();
  };
  enum class Call { kProbe, kLoad, kSave, kPutBack };
  // What a planted fault does to the next call of its kind on its name.
  enum class Fault {
    kCannotLook,    // the open fails with EMFILE: nothing is known
    kNotReadable,   // the open fails with EACCES: something is there
    kShortRead,     // the read gives less than the file's stated length
    kReplaced,      // the read finds `replacement` in place of what the probe saw
    kWriteFails,    // the write or its rename fails; the old file stays
    kCannotPutBack  // the kept file cannot go back under its name
  };

  std::map<std::string, Entry> files;  // by name within the folder
  struct Fired {
    Call call;
    std::string name;
    Fault fault;
    bool removed = false;  // kReplaced with nothing: the file went away
  };
  std::vector<Fired> fired;  // every planted fault that acted, in order
  bool busy = false;    // true: the storage takes no call just now
  bool noPaths = false;  // true: no path can be built (no per-user folder)

  void Plant(Call call, const std::string& name, Fault fault, Bytes replacement = {}) {
    planted_.push_back({call, name, fault, std::move(replacement)});
  }
  void ClearFaults() { planted_.clear(); }
  bool Has(const std::string& name) const { return files.count(name) != 0; }

  bool BuildPath(const char* name, char* path, size_t size) override {
    if (noPaths) return false;
    return std::snprintf(path, size, "/memory/%s", name) < static_cast<int>(size);
  }

  bool ReadProbe(saves::StorageProbeRequest* request) override {
    request->unreadable = false;
    request->notLooked = false;
    const std::string name = NameOf(request->path);
    Planted fault;
    if (Take(Call::kProbe, name, &fault) && FailOpen(fault.fault, request)) return false;
    auto at = files.find(name);
    if (at == files.end()) return false;
    if (!at->second.readable) {
      request->unreadable = true;
      return false;
    }
    const size_t count = std::min<size_t>(request->count, saves::kProbeSize);
    const size_t have = std::min(count, at->second.bytes.size());
    if (have > 0) std::memcpy(request->bytes, at->second.bytes.data(), have);
    return true;
  }

  int32_t Load(saves::StorageReadRequest* request, bool /*report*/) override {
    if (request == nullptr || request->buffer == nullptr || request->size == 0) return saves::kLoadFailed;
    request->unreadable = false;
    request->notLooked = false;
    const std::string name = NameOf(request->path);
    Planted fault;
    const bool faulted = Take(Call::kLoad, name, &fault);
    if (faulted && FailOpen(fault.fault, request)) return Failed();
    if (faulted && fault.fault == Fault::kReplaced) {
      if (fault.replacement.empty()) {
        files.erase(name);
      } else {
        files[name] = Entry{true, fault.replacement};
      }
    }
    auto at = files.find(name);
    if (at == files.end()) {
      request->unreadable = false;
      return Failed();
    }
    if (!at->second.readable) {
      request->unreadable = true;
      return Failed();
    }
    const Bytes& bytes = at->second.bytes;
    request->fileSize = bytes.size();
    if (faulted && fault.fault == Fault::kShortRead && !bytes.empty()) {
      request->fileSize = bytes.size() + 4096;  // a stated size larger than what reads
      request->unreadable = true;
      return Failed();
    }
    const size_t count = std::min<size_t>(bytes.size(), request->size);
    if (count > 0) std::memcpy(request->buffer, bytes.data(), count);
    Complete(saves::kCompletionDone);
    return saves::kLoadRead;
  }

  int32_t Save(const saves::StorageWriteRequest* request, bool /*report*/) override {
    if (request == nullptr || request->buffer == nullptr || request->size == 0) return saves::kSaveFailed;
    const std::string name = NameOf(request->path);
    Planted fault;
    const bool fails = (Take(Call::kSave, name, &fault) && fault.fault == Fault::kWriteFails) ||
                       (Has(name) && !files[name].readable);  // a folder in the way takes no rename
    if (fails) {
      Complete(saves::kCompletionFailed);
      return saves::kSaveFailed;
    }
    files[name] = Entry{true, Bytes(request->buffer, request->buffer + request->size)};
    Complete(saves::kCompletionDone);
    return saves::kSaveWritten;
  }

  bool IsBusy() const override { return busy; }
  void SetCallbacks(Completion completion, Status status, void* context) override {
    completion_ = completion;
    status_ = status;
    context_ = context;
  }

  bool KeepAside(const char* path, std::string* keptAs) override {
    const std::string name = NameOf(path);
    if (!Has(name)) {
      errno = ENOENT;
      return false;
    }
    std::string kept = name + ".refused";
    for (int n = 2; Has(kept); ++n) kept = name + ".refused-" + std::to_string(n);
    files[kept] = files[name];
    files.erase(name);
    *keptAs = FolderOf(path) + kept;
    return true;
  }

  std::string NameToKeepAside(const char* path) override {
    const std::string name = NameOf(path);
    std::string kept = name + ".refused";
    for (int n = 2; Has(kept); ++n) kept = name + ".refused-" + std::to_string(n);
    return FolderOf(path) + kept;
  }

  bool PutBack(const char* keptAs, const char* path) override {
    const std::string kept = NameOf(keptAs), name = NameOf(path);
    Planted fault;
    if (Take(Call::kPutBack, name, &fault)) {
      errno = EACCES;
      return false;
    }
    if (Has(name) || !Has(kept)) {
      errno = Has(name) ? EEXIST : ENOENT;
      return false;
    }
    files[name] = files[kept];
    files.erase(kept);
    return true;
  }

 private:
  static uint64_t NextId() {
    static uint64_t last = 0;
    return ++last;
  }
  struct Planted {
    Call call;
    std::string name;
    Fault fault;
    Bytes replacement;
  };
  static std::string NameOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
  }
  static std::string FolderOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? std::string(path, slash + 1) : std::string();
  }
  bool Take(Call call, const std::string& name, Planted* out) {
    for (auto it = planted_.begin(); it != planted_.end(); ++it) {
      if (it->call == call && it->name == name) {
        fired.push_back({call, name, it->fault, it->fault == Fault::kReplaced && it->replacement.empty()});
        *out = *it;
        planted_.erase(it);
        return true;
      }
    }
    return false;
  }
  template <typename Request>
  static bool FailOpen(Fault fault, Request* request) {
    if (fault == Fault::kCannotLook) request->notLooked = true;
    if (fault == Fault::kNotReadable) request->unreadable = true;
    return fault == Fault::kCannotLook || fault == Fault::kNotReadable;
  }
  void Complete(int32_t code) {
    if (completion_ != nullptr) completion_(context_, code);
  }
  int32_t Failed() {
    Complete(saves::kCompletionFailed);
    if (status_ != nullptr) status_(context_, saves::kStatusCannotOpen, 0);
    return saves::kLoadFailed;
  }

  std::vector<Planted> planted_;
  Completion completion_ = nullptr;
  Status status_ = nullptr;
  void* context_ = nullptr;
};
