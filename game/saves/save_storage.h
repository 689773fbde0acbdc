#pragma once
// The storage service: moves whole save files between the per-user folder and
// the caller's buffers. It knows nothing of the records inside. Every call runs
// on the caller's thread, and its callbacks run inside the call, before it
// returns.
//
//   Load:  opened -> the file's bytes into the buffer (never past its end; the
//          file's true length goes back in the request), completion 5, result 1;
//          exactly min(length, size) bytes were written then, so a caller may
//          zero only the rest of its buffer;
//          not opened, or the read fell short -> completion 8, then status
//          (7, 0), result 3.
//   Save:  through the atomic writer (a temporary file, flushed, renamed over
//          the old one): completion 5, result 0; a failed step keeps the old
//          file and answers completion 8, result 3.
//   Both:  a missing request, buffer or size answers 3 at once and calls nothing.
//   Only a regular file is read. A failed read or probe says in the request's
//   `unreadable` whether something is there under the name all the same (a
//   file the player may not read, a folder, a named pipe, a read error): the
//   caller then has a file it must not take for a missing one. Only an answer
//   that shows a file is there counts as one: when the system could not look
//   (no file descriptor or memory left) `notLooked` is set instead, and the
//   name is neither missing nor unreadable; nothing is known of it.

#include <cstddef>
#include <cstdint>

namespace saves {

inline constexpr size_t kStoragePathSize = 1024;  // the per-user folder has no fixed depth
inline constexpr size_t kProbeSize = 344;

inline constexpr int32_t kCompletionDone = 5;
inline constexpr int32_t kCompletionFailed = 8;
inline constexpr int32_t kStatusCannotOpen = 7;

inline constexpr int32_t kLoadRead = 1;
inline constexpr int32_t kLoadFailed = 3;
inline constexpr int32_t kSaveWritten = 0;
inline constexpr int32_t kSaveFailed = 3;

struct StorageReadRequest {
  char path[kStoragePathSize] = {};
  uint8_t* buffer = nullptr;
  uint64_t size = 0;
  int32_t slot = 0;
  const char* description = nullptr;  // carried for back-ends that show saves; unused here
  const char* title = nullptr;
  uint64_t fileSize = 0;  // out: the file's whole length (may exceed size: then only size bytes came)
  bool unreadable = false;  // out: something is there under the name, but it could not be read whole
  bool notLooked = false;   // out: the system could not tell whether anything is there
};

struct StorageProbeRequest {
  char path[kStoragePathSize] = {};
  int32_t slot = 0;
  uint8_t bytes[kProbeSize] = {};
  uint32_t count = kProbeSize;  // at most kProbeSize
  bool unreadable = false;  // out: something is there under the name, but it could not be read
  bool notLooked = false;   // out: the system could not tell whether anything is there
};

struct StorageWriteRequest {
  const char* description = nullptr;
  char path[kStoragePathSize] = {};
  const char* title = nullptr;
  const uint8_t* buffer = nullptr;
  uint64_t size = 0;
  int32_t slot = 0;
};

// Callbacks carry the registering object as their context.
struct StorageCallbacks {
  void (*completion)(void* context, int32_t code) = nullptr;
  void (*status)(void* context, int32_t code, int32_t value) = nullptr;
  void (*progress)(void* context, int32_t value) = nullptr;  // stored, never called
  void* completionContext = nullptr;
  void* statusContext = nullptr;
  void* progressContext = nullptr;
};

class SaveStorage {
 public:
  // callbacks: the record the service keeps its callbacks in (it lies beside
  // the service in the platform services block); cleared here but the progress one.
  explicit SaveStorage(StorageCallbacks* callbacks);

  // "global.gsv" for 255, else "savegame.%03i"; false when it does not fit.
  static bool GetSlotFileName(int32_t slot, char* buffer, size_t size);

  bool ReadProbe(StorageProbeRequest* request);                // no callback
  int32_t Load(StorageReadRequest* request, bool report);      // 1 read, 3 failed
  int32_t Save(const StorageWriteRequest* request, bool report);  // 0 written, 3 failed
  bool IsBusy() const { return false; }

  void SetCompletionCallback(void (*callback)(void*, int32_t), void* context);
  void SetStatusCallback(void (*callback)(void*, int32_t, int32_t), void* context);
  void SetProgressCallback(void (*callback)(void*, int32_t), void* context);

 private:
  void Complete(int32_t code);

  StorageCallbacks* callbacks_;
};

}  // namespace saves
