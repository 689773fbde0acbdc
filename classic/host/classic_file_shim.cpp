/*
 * Gives C-style file calls over three sources: save slots in buffers supplied by callbacks, files
 * copied into memory beforehand, and real files. Open picks the source from the name and mode and
 * points the handle's active stream at it; the other calls then work through that pointer without
 * knowing the source. The registered copies, the callbacks and the count of open handles sit in
 * one shared state, so callbacks and copies must be set before the opens that rely on them.
 */
#include "classic/host/classic_file_shim.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/io/async_read_ref.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/ifile.h"
#include "runtime/io/memory_stream.h"
#include "runtime/io/path.h"
#include "runtime/job.h"

// A handle holds both kinds of stream; `active` is the one in use.
class ClassicFileHandle {
 public:
  qon::FileStream file;
  qon::MemoryStream memory;
  // Points into this same object, so it lasts exactly as long as the handle.
  qon::IStream* active = nullptr;
};

namespace {

constexpr uint32_t kRegisterPriority = 0x80000000u;  // an ordinary start-up read

// A file registered in memory at start-up; newest first.
struct MemoryFileNode {
  MemoryFileNode* next = nullptr;
  qon::Path name;
  uint32_t size = 0;
  std::unique_ptr<char[]> bytes;
};

struct ShimState {
  MemoryFileNode* memoryFiles = nullptr;
  SaveStreamCallback classicSlots = nullptr;
  SaveStreamCallback earlierGameSlots = nullptr;
  int openHandles = 0;
};

ShimState& shim() {
  static ShimState state;
  return state;
}

// Opens a save slot named `name` with `pattern` through `callback`.
bool openSaveSlot(ClassicFileHandle* handle, const char* name, const char* pattern, SaveStreamCallback callback) {
  // "SAVE:Slot7" converts one item and passes; "SAVE:Slot7x" also fills `rest`, giving two, and is
  // refused. sscanf matches from the first character, so text before the prefix is refused too.
  int slot = 0;
  char rest = 0;
  // The whole name must be the pattern: nothing may follow the number.
  if (std::sscanf(name, pattern, &slot, &rest) != 1 || !callback) return false;
  char* buffer = nullptr;
  uint32_t size = 0;
  // The callback must both succeed and supply a buffer. The buffer stays the save manager's and is
  // not freed here.
  if (!callback(slot, &buffer, &size) || !buffer) return false;
  handle->memory.Open(buffer, size, false, true);
  handle->active = &handle->memory;
  return true;
}

// The first match wins, so a name registered twice is read from its latest copy.
MemoryFileNode* findMemoryFile(const qon::Path& path) {
  for (MemoryFileNode* node = shim().memoryFiles; node; node = node->next) {
    if (node->name == path) return node;
  }
  return nullptr;
}

}  // namespace

ClassicFileHandle* ClassicFileShim::Open(const char* name, int mode) {
  if (!name) return nullptr;
  auto handle = std::make_unique<ClassicFileHandle>();
  bool opened = false;
  // Slots open the same way whatever the mode. A name with a slot prefix that fails to parse does
  // not fall back to a real file.
  if (std::strstr(name, "SAVE:")) {
    opened = openSaveSlot(handle.get(), name, "SAVE:Slot%d%c", shim().classicSlots);
  } else if (std::strstr(name, "SAVE_ZL:")) {
    opened = openSaveSlot(handle.get(), name, "SAVE_ZL:%d%c", shim().earlierGameSlots);
  } else {
    const qon::Path path(name);
    // Only reads use the registered copy. A write goes to the real file and leaves the copy as it
    // was, so later reads still see the old bytes.
    if (mode == 0) {
      if (MemoryFileNode* node = findMemoryFile(path)) {
        handle->memory.Open(node->bytes.get(), node->size, false);
        handle->active = &handle->memory;
        opened = true;
      }
    }
    if (!opened) {
      const int32_t how = mode == 0 ? qon::OpenExisting : qon::CreateAlways;
      const int32_t access = mode == 0 ? qon::AccessRead : qon::AccessWrite;
      opened = handle->file.Open(path, how, access);
      handle->active = &handle->file;
    }
  }
  if (!opened) return nullptr;
  // Counted only once the open has succeeded, so each increment is matched by the decrement in
  // Close; a failed handle is freed by its unique_ptr.
  ++shim().openHandles;
  return handle.release();
}

// Closes both streams whichever was in use; the handle is gone afterwards.
void ClassicFileShim::Close(ClassicFileHandle* handle) {
  if (!handle) return;
  handle->memory.Close();
  handle->file.Close();
  delete handle;
  --shim().openHandles;
}

uint32_t ClassicFileShim::Read(void* buffer, uint32_t size, ClassicFileHandle* handle) {
  return handle && handle->active ? handle->active->Read(buffer, size) : 0;
}

uint32_t ClassicFileShim::Write(const void* buffer, uint32_t size, ClassicFileHandle* handle) {
  return handle && handle->active ? handle->active->Write(buffer, size) : 0;
}

void ClassicFileShim::Seek(ClassicFileHandle* handle, int32_t offset, int origin) {
  if (!handle || !handle->active || !handle->active->CanSeek()) return;
  const qon::SeekOrigin origins[] = {qon::SeekOrigin::Begin, qon::SeekOrigin::Current, qon::SeekOrigin::End};
  // Must come before the lookup, as origin indexes a table of three.
  if (origin < 0 || origin > 2) return;
  handle->active->Seek(offset, origins[origin]);
}

uint32_t ClassicFileShim::Tell(ClassicFileHandle* handle) {
  return handle && handle->active ? handle->active->Tell() : 0;
}

uint32_t ClassicFileShim::Capacity(ClassicFileHandle* handle) {
  if (!handle || !handle->active) return 0;
  // The handle's own memory stream tells a bounded buffer from a real file.
  if (handle->active == &handle->memory) return handle->memory.GetCapacity();
  return 0xFFFFFFFFu;
}

bool ClassicFileShim::Eof(ClassicFileHandle* handle) {
  // A null handle counts as ended, so a loop that reads until the end stops.
  if (!handle || !handle->active || !handle->active->IsOpen()) return true;
  return handle->active->Tell() >= handle->active->GetSize();
}

bool ClassicFileShim::RegisterMemoryFile(const char* name) {
  qon::FileStream file;
  const qon::Path path(name);
  if (!file.Open(path, qon::OpenExisting, qon::AccessRead)) return false;
  auto node = std::make_unique<MemoryFileNode>();
  node->name = path;
  node->size = file.GetSize();
  // An empty file gets one byte of storage while its size stays 0.
  node->bytes = std::make_unique<char[]>(node->size ? node->size : 1);
  // Inside a job the read goes to the I/O service and the job yields until it is
  // done; outside one it is transferred at once on this thread. Without a
  // running service (tools, tests) the stream is read directly. A short
  // transfer refuses the registration.
  const bool inJob = qon::Job::GetCurrent().GetState() != 0;
  const qon::AsyncReadRef request = file.ReadAsync(node->bytes.get(), node->size, 0,
                                                   inJob ? kRegisterPriority : qon::kAsyncImmediate, nullptr, nullptr);
  while (inJob && !request.IsNull() && request.IsPending()) qon::Job::Yield();
  // Both paths demand the full size: a null request falls back to a direct read, any other must
  // have finished with every byte transferred.
  const bool complete =
      request.IsNull() ? file.Read(node->bytes.get(), node->size) == node->size
                       : request.GetState() == qon::AsyncRequest::kDone && request.BytesTransferred() == node->size;
  file.Close();
  if (!complete) return false;
  // Linked in only when complete, at the head, where it hides an older copy of that name. The list
  // owns the node from here until FreeMemoryFiles.
  node->next = shim().memoryFiles;
  shim().memoryFiles = node.release();
  return true;
}

// Open hands streams a pointer to a node's bytes, so handles on registered names should be closed
// first.
void ClassicFileShim::FreeMemoryFiles() {
  while (MemoryFileNode* node = shim().memoryFiles) {
    // The head moves on before the delete, because the link is inside the node.
    shim().memoryFiles = node->next;
    delete node;
  }
}

// Replaces both callbacks at once; a null one makes opens of its slots fail.
void ClassicFileShim::SetSaveStreamCallbacks(SaveStreamCallback classicSlots, SaveStreamCallback earlierGameSlots) {
  shim().classicSlots = classicSlots;
  shim().earlierGameSlots = earlierGameSlots;
}

int ClassicFileShim::OpenHandleCount() { return shim().openHandles; }
