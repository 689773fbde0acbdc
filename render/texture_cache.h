#pragma once
// Renderer::TextureCache: turns in-memory DXT pictures (costume frames) into GL
// surfaces without stalling the frame. Two worker threads decode queued
// pictures; the main thread uploads at most two decoded pictures per frame and
// keeps the uploaded bytes within a budget by evicting pictures that were not
// drawn in the last two frames.
//
// Entries are keyed by (owner, descriptor), both compared by address. Entry
// life: queued -> decoding (a worker claimed it) -> decoded -> uploaded ->
// removed (eviction or release). A removed picture asked for again starts over.
//
// Threads: every public operation is for the main thread (GL and the resource
// manager live there). The lock guards claiming, appending and removing; the
// main thread is the only one that changes the array, so it reads it unlocked.
// Ages and the byte total are main-thread only.
//
// Choices made here:
// - The workers end when the cache is destroyed (DestroyInstance for the
//   singleton): a stop flag, one wake-up per worker, then both are joined.
//   Work still queued is dropped with its entry; a picture being decoded is
//   finished first.
// - A picture that does not decode becomes an uploaded entry with an empty
//   surface and size 0: callers get an empty handle, nothing counts against
//   the budget, and it is not decoded again until its owner releases it.
//   When its descriptor names its file, the render resource manager is told
//   the fault (its first one stands), so that the program names the file:
//   the picture is decoded once, here, and not a second time at its load.
// - A surface that cannot be created likewise counts 0 bytes.
// - Pictures keep their decoded byte size (all levels plus the reader's 8
//   spare bytes) against the budget, compared in 64 bits so a huge picture
//   cannot wrap the sum.
// - The budget is a constructor argument so tests and benchmarks can use a
//   small one; the singleton uses kDefaultBudget. So is the worker count:
//   tests start none to hold pictures queued.
// - A queued picture counts as work in UploadDecodedIsBusy: a room must not be
//   reported ready while its atlases still wait for a worker (drawing would
//   then block on their decode).

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/critical_section.h"
#include "runtime/resource_handle.h"
#include "runtime/semaphore.h"
#include "runtime/thread.h"

namespace Renderer {

namespace Imaging {
class DxtReader;
}

// The requester's in-memory record of one DXT picture: a complete DXT file
// image of `size` bytes at `bytes`. The record and the bytes must outlive every
// cache entry keyed on the record (ReleaseOwner before freeing them).
struct TextureDescriptor {
  uint32_t size = 0;
  const uint8_t* bytes = nullptr;
  // The data file that holds the picture and the byte of its field there
  // (null: none): a picture that does not decode is told as that file's
  // fault when it is decoded to be drawn. The text must outlive the record.
  const char* file = nullptr;
  uint32_t fileAt = 0;
};

struct TextureCacheEntry {
  enum State : uint32_t { kQueued = 0, kDecoding = 1, kDecoded = 2, kUploaded = 3 };

  std::atomic<uint32_t> state{kQueued};  // a worker stores kDecoded (release) after `decoder`
  const void* owner = nullptr;
  const TextureDescriptor* descriptor = nullptr;
  std::unique_ptr<Imaging::DxtReader> decoder;  // the decoded picture while decoded; null when it failed
  qon::ResourceHandle surface;                  // empty until uploaded
  uint32_t size = 0;                            // bytes counted against the budget
  uint32_t age = 0;                             // frames since last drawn

  ~TextureCacheEntry();
};

class TextureCache {
 public:
  static constexpr uint64_t kDefaultBudget = 0x20000000;  // 512 MiB of decoded data
  static constexpr uint32_t kUploadsPerFrame = 2;
  static constexpr uint32_t kWorkerCount = 2;
  static constexpr uint32_t kAbsent = 0xFFFFFFFF;  // GetState of a picture the cache does not hold

  static TextureCache& Get();     // the process-wide cache, created with its workers on first use
  // Joins the singleton's workers and drops every entry (process exit). Call it
  // before the thread manager is deinitialised: the workers wait on the cache's
  // semaphore, not on a thread stop request.
  static void DestroyInstance();

  explicit TextureCache(uint64_t budget = kDefaultBudget, uint32_t workers = kWorkerCount);
  ~TextureCache();  // stops and joins the workers, then drops every entry
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  void Request(const void* owner, const TextureDescriptor* descriptor);  // queues the picture unless held
  qon::ResourceHandle GetTexture(const void* owner, const TextureDescriptor* descriptor);  // waits and uploads now
  // Finds or queues the entry, waits while it is queued or decoding, then uploads
  // it (uploadNow) or discards the decoded data (on the way to releasing it).
  // May return an empty handle (bad picture, or uploadNow false).
  qon::ResourceHandle Acquire(const void* owner, const TextureDescriptor* descriptor, bool uploadNow);
  void Touch(const void* owner, const TextureDescriptor* descriptor);  // drawn this frame: age 0
  void AgeUploaded();              // once per frame: every uploaded entry one frame older
  void UploadDecoded();            // once per frame: up to two decoded entries, in array order
  bool UploadDecodedIsBusy();      // as UploadDecoded; true while an entry is queued, decoding or still decoded
  void ReleaseOwner(const void* owner);  // drops the owner's entries, waiting for their decodes
  void ReleaseAll();
  void EvictUnused();              // drops every uploaded entry older than one frame, oldest first
  // Linear search; with `add`, appends a new queued entry under the lock when absent.
  TextureCacheEntry* FindOrAdd(const void* owner, const TextureDescriptor* descriptor, bool add);

  uint32_t GetState(const void* owner, const TextureDescriptor* descriptor) const;  // a State or kAbsent
  uint64_t GetTotalBytes() const { return total_; }
  uint64_t GetBudget() const { return budget_; }
  size_t GetEntryCount() const { return entries_.size(); }

 private:
  static int32_t WorkerMain(void* data);
  void WorkerLoop();
  static void Decode(TextureCacheEntry& entry);  // fills the decoder, then publishes kDecoded
  void Upload(TextureCacheEntry& entry, bool uploadNow);
  static void TellUndecoded(const TextureDescriptor& descriptor);  // to the render resource manager
  bool UploadFirstDecoded();
  void Remove(TextureCacheEntry* entry);  // releases the surface, subtracts its size, deletes it

  qon::Semaphore work_;  // one unit per queued request, plus nudges from waiting callers
  qon::CriticalSection lock_;
  std::vector<std::unique_ptr<TextureCacheEntry>> entries_;  // insertion order
  qon::ThreadHandle workers_[kWorkerCount];
  bool stopping_ = false;  // under lock_
  uint64_t total_ = 0;
  uint64_t budget_;
};

}  // namespace Renderer
