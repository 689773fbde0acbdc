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

enum class Presence { kMissing, kThere, kNotLooked };

// After a failed open, what its error shows of the name. Only an error that
// comes from what lies there counts as a file being there (no read permission,
// a folder, a named pipe, a device, a socket, a link loop); one that says only
// that the system could not look (no descriptor or memory left, an
// interrupted or failed call) tells nothing either way.
Presence PresenceAfterFailedOpen(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return Presence::kMissing;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EINVAL:
    case ENXIO:
    case ENODEV:
    case ELOOP:
    case EOVERFLOW:
    case EFBIG:
    case ETXTBSY: return Presence::kThere;
    default: return Presence::kNotLooked;
  }
}

// Sets the request's answer after a failed open; a look that failed is logged.
template <typename Request>
void TellFailedOpen(Request* request, int error) {
  const Presence presence = PresenceAfterFailedOpen(error);
  request->unreadable = presence == Presence::kThere;
  request->notLooked = presence == Presence::kNotLooked;
  if (request->notLooked) {
    qon::DebugLog("SaveStorage: could not look at \"%s\" (%s); nothing is known of it\n", request->path,
                  std::strerror(error));
  }
}

}  // namespace

bool SaveStorage::ReadProbe(StorageProbeRequest* request) {
  if (request == nullptr) return false;
  request->unreadable = false;
  request->notLooked = false;
  platform::File file;
  if (!file.Open(request->path, true, false, platform::FileCreation::kOpenExisting)) {
    TellFailedOpen(request, errno);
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
  request->notLooked = false;
  platform::File file;
  if (!file.Open(request->path, true, false, platform::FileCreation::kOpenExisting)) {
    TellFailedOpen(request, errno);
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
    const int why = errno;
    qon::DebugLog("SaveStorage::Save: writing \"%s\" failed (%s); the old file stays\n", request->path,
                     std::strerror(why));
    Complete(kCompletionFailed);
    errno = why;  // the caller tells the player why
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
