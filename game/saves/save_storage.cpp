#include "game/saves/save_storage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/saves/save_records.h"
#include "platform/atomic_file.h"
#include "platform/file.h"
#include "runtime/debug_log.h"

namespace saves {

SaveStorage::SaveStorage(StorageCallbacks* callbacks) : callbacks_(callbacks) {
  callbacks_->completion = nullptr;
  callbacks_->completionContext = nullptr;
  callbacks_->status = nullptr;
  callbacks_->statusContext = nullptr;
}

bool SaveStorage::GetSlotFileName(int32_t slot, char* buffer, size_t size) { return SlotFileName(slot, buffer, size); }

void SaveStorage::Complete(int32_t code) {
  if (callbacks_->completion != nullptr) callbacks_->completion(callbacks_->completionContext, code);
}

namespace {

// After a failed open: whether something is there under the name (a file the
// player may not read, a folder, a named pipe) rather than nothing at all.
bool SomethingIsThere(int error) { return error != ENOENT && error != ENOTDIR; }

}  // namespace

bool SaveStorage::ReadProbe(StorageProbeRequest* request) {
  if (request == nullptr) return false;
  request->unreadable = false;
  platform::File file;
  if (!file.Open(request->path, true, false, platform::FileCreation::kOpenExisting)) {
    request->unreadable = SomethingIsThere(errno);
    return false;
  }
  const uint32_t count = request->count < kProbeSize ? request->count : static_cast<uint32_t>(kProbeSize);
  const uint64_t expected = file.GetSizeAtOpen() < count ? file.GetSizeAtOpen() : count;
  if (file.ReadAt(0, request->bytes, count) < expected) {
    request->unreadable = true;
    return false;
  }
  return true;
}

int32_t SaveStorage::Load(StorageReadRequest* request, bool /*report*/) {
  if (request == nullptr || request->buffer == nullptr || request->size == 0) return kLoadFailed;
  request->unreadable = false;
  platform::File file;
  if (!file.Open(request->path, true, false, platform::FileCreation::kOpenExisting)) {
    request->unreadable = SomethingIsThere(errno);
    Complete(kCompletionFailed);
    if (callbacks_->status != nullptr) callbacks_->status(callbacks_->statusContext, kStatusCannotOpen, 0);
    return kLoadFailed;
  }
  // Never past the buffer's end: a longer file is read up to it, and its true
  // length tells the reader that it was not read whole.
  const uint64_t length = file.GetSizeAtOpen();
  request->fileSize = length;
  const uint64_t count = length < request->size ? length : request->size;
  // A read that falls short (the device refused, or the file shrank) is a
  // file that could not be read, never a record with a hole in it.
  if (count > 0 && file.ReadAt(0, request->buffer, count) != count) {
    qon::DebugLog("SaveStorage::Load: reading \"%s\" fell short\n", request->path);
    request->unreadable = true;
    Complete(kCompletionFailed);
    if (callbacks_->status != nullptr) callbacks_->status(callbacks_->statusContext, kStatusCannotOpen, 0);
    return kLoadFailed;
  }
  file.Close();
  Complete(kCompletionDone);
  return kLoadRead;
}

int32_t SaveStorage::Save(const StorageWriteRequest* request, bool /*report*/) {
  if (request == nullptr || request->buffer == nullptr || request->size == 0) return kSaveFailed;
  if (!platform::WriteFileAtomically(request->path, request->buffer, request->size)) {
    qon::DebugLog("SaveStorage::Save: writing \"%s\" failed (%s); the old file stays\n", request->path,
                     std::strerror(errno));
    Complete(kCompletionFailed);
    return kSaveFailed;
  }
  Complete(kCompletionDone);
  return kSaveWritten;
}

void SaveStorage::SetCompletionCallback(void (*callback)(void*, int32_t), void* context) {
  callbacks_->completion = callback;
  callbacks_->completionContext = context;
}

void SaveStorage::SetStatusCallback(void (*callback)(void*, int32_t, int32_t), void* context) {
  callbacks_->status = callback;
  callbacks_->statusContext = context;
}

void SaveStorage::SetProgressCallback(void (*callback)(void*, int32_t), void* context) {
  callbacks_->progress = callback;
  callbacks_->progressContext = context;
}

}  // namespace saves
