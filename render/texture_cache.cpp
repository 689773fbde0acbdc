/*
 * Decodes pictures on worker threads and uploads them on the main thread, with each entry's state
 * as the hand-over between the two. A request appends an entry and adds a unit to the semaphore; a
 * worker claims the entry under the lock, decodes without it and publishes the result. The main
 * thread then uploads, a few per frame or at once for a caller of GetTexture. An entry that a
 * running worker may hold must not be removed, so releasing waits for the decode and eviction
 * passes such entries over.
 */
#include "render/texture_cache.h"

#include <algorithm>
#include <string>

#include "render/imaging/dxt_reader.h"
#include "render/render_resources.h"
#include "runtime/debug_log.h"
#include "runtime/io/memory_stream.h"
#include "runtime/resource_manager.h"
#include "runtime/thread_manager.h"

namespace Renderer {

namespace {
TextureCache* gInstance = nullptr;
}  // namespace

TextureCacheEntry::~TextureCacheEntry() {
  if (decoder) decoder->Close();  // a reader must be closed before it is destroyed
}

// Creation takes no lock, so the first call must not race with another thread. A call after
// DestroyInstance builds a new cache with new workers.
TextureCache& TextureCache::Get() {
  if (gInstance == nullptr) gInstance = new TextureCache();
  return *gInstance;
}

void TextureCache::DestroyInstance() {
  delete gInstance;
  gInstance = nullptr;
}

TextureCache::TextureCache(uint64_t budget, uint32_t workers) : budget_(budget) {
  work_.Create(0, qon::Semaphore::kLargestMaximum);
  for (qon::ThreadHandle& worker : workers_) {
    // Counts the request down as handles are filled: 1 creates one thread and breaks on the second
    // pass, 0 creates none, and anything above kWorkerCount is capped by the array.
    if (workers-- == 0) break;
    worker = qon::ThreadManager::Instance().CreateThread("TextureCache Worker", &TextureCache::WorkerMain, this);
    if (worker.Get() == nullptr) {
      qon::DebugLog("Renderer::TextureCache: no thread record left for a worker\n");
      continue;
    }
    worker.SetPriority(qon::Thread::kPriorityAboveNormal);  // best effort: refused without privileges
    worker.WakeOnStop(&work_);  // a thread stop (the manager's, at exit) wakes a worker waiting for work
    worker.Start();
  }
}

TextureCache::~TextureCache() {
  {
    qon::ScopedLock lock(lock_);
    stopping_ = true;
  }
  // All wakes are handed out, after the flag is set, before the first join. The semaphore does not
  // choose who takes a unit, so releasing and joining one worker at a time could wait on a
  // sleeping worker whose wake went to the other.
  for (qon::ThreadHandle& worker : workers_) {
    if (worker.Get() != nullptr) work_.Release();
  }
  for (qon::ThreadHandle& worker : workers_) {
    if (worker.Get() != nullptr) worker.Join();
    worker = qon::ThreadHandle();
  }
  qon::ThreadManager::Instance().ReleaseFinishedThreads();  // the joined workers' records are free again
  // The workers are gone: entries drop without waiting, their readers closed.
  entries_.clear();
}

int32_t TextureCache::WorkerMain(void* data) {
  static_cast<TextureCache*>(data)->WorkerLoop();
  return 0;
}

// Looks for work before it waits, so units and pictures need not match: a surplus unit costs one
// empty scan, and after a decode the next scan runs without waiting.
void TextureCache::WorkerLoop() {
  for (;;) {
    if (!qon::Thread::CheckPoint()) {
      // The workers share one semaphore: the wake of a stop may have been taken
      // by a worker not yet asked to stop, so each one leaving passes a wake on.
      work_.Release();
      return;
    }
    TextureCacheEntry* claimed = nullptr;
    {
      // The lock keeps two workers from claiming the same entry and the array from changing during
      // the scan. The claimed pointer is used after unlocking, which works because entries live on
      // the heap and are not removed before their decode ends.
      qon::ScopedLock lock(lock_);
      if (stopping_) return;
      for (const auto& entry : entries_) {
        if (entry->state.load(std::memory_order_acquire) == TextureCacheEntry::kQueued) {
          entry->state.store(TextureCacheEntry::kDecoding, std::memory_order_release);
          claimed = entry.get();
          break;
        }
      }
    }
    if (claimed == nullptr) {
      work_.Wait();
      continue;
    }
    Decode(*claimed);
  }
}

void TextureCache::Decode(TextureCacheEntry& entry) {
  auto reader = std::make_unique<Imaging::DxtReader>();
  const TextureDescriptor* descriptor = entry.descriptor;
  // The stream only borrows the requester's bytes; the reader owns the stream.
  auto* stream = new qon::MemoryStream(const_cast<char*>(reinterpret_cast<const char*>(descriptor->bytes)),
                                       descriptor->bytes != nullptr ? descriptor->size : 0, false);
  if (!reader->SetStream(stream)) {
    qon::DebugLog("Renderer::TextureCache: the picture at %p (%u bytes) does not decode\n",
                  static_cast<const void*>(descriptor->bytes), descriptor->size);
    reader->Close();
    reader.reset();
  }
  // A failed decode is published as well, with a null decoder, because a waiting Acquire is
  // released only by the change of state.
  entry.decoder = std::move(reader);
  // Pairs with the main thread's acquire loads: whoever reads kDecoded also sees the decoder
  // stored above. The worker must not touch the entry after this, since the main thread may upload
  // and remove it.
  entry.state.store(TextureCacheEntry::kDecoded, std::memory_order_release);
}

TextureCacheEntry* TextureCache::FindOrAdd(const void* owner, const TextureDescriptor* descriptor, bool add) {
  for (const auto& entry : entries_) {
    if (entry->owner == owner && entry->descriptor == descriptor) return entry.get();
  }
  if (!add) return nullptr;
  auto created = std::make_unique<TextureCacheEntry>();
  created->owner = owner;
  created->descriptor = descriptor;
  TextureCacheEntry* result = created.get();
  // Workers scan the array, and growing it moves its pointers, so the change needs the lock. The
  // entries themselves do not move, so the returned address stays valid until the entry is
  // removed.
  qon::ScopedLock lock(lock_);
  if (entries_.size() == entries_.capacity()) entries_.reserve(std::max<size_t>(1, entries_.capacity() * 2));
  entries_.push_back(std::move(created));
  return result;
}

void TextureCache::Request(const void* owner, const TextureDescriptor* descriptor) {
  TextureCacheEntry* entry = FindOrAdd(owner, descriptor, true);
  if (entry->state.load(std::memory_order_acquire) == TextureCacheEntry::kQueued) work_.Release();
}

qon::ResourceHandle TextureCache::GetTexture(const void* owner, const TextureDescriptor* descriptor) {
  return Acquire(owner, descriptor, true);
}

qon::ResourceHandle TextureCache::Acquire(const void* owner, const TextureDescriptor* descriptor, bool uploadNow) {
  TextureCacheEntry* entry = FindOrAdd(owner, descriptor, false);
  if (entry == nullptr) {
    entry = FindOrAdd(owner, descriptor, true);
    work_.Release();
  }
  if (entry->state.load(std::memory_order_acquire) != TextureCacheEntry::kUploaded) {
    for (uint32_t round = 0;; ++round) {
      const uint32_t state = entry->state.load(std::memory_order_acquire);
      if (state != TextureCacheEntry::kQueued && state != TextureCacheEntry::kDecoding) break;
      // The first two rounds add a wake each, and later ones just yield so that units do not pile
      // up. The wait needs a running worker, as nothing else moves the entry out of these two
      // states.
      if (round < 2) work_.Release();
      qon::Thread::YieldTimeSlice();
    }
    if (entry->state.load(std::memory_order_acquire) == TextureCacheEntry::kDecoded) Upload(*entry, uploadNow);
  }
  return entry->surface;
}

void TextureCache::Touch(const void* owner, const TextureDescriptor* descriptor) {
  if (TextureCacheEntry* entry = FindOrAdd(owner, descriptor, false)) entry->age = 0;
}

void TextureCache::AgeUploaded() {
  for (const auto& entry : entries_) {
    if (entry->state.load(std::memory_order_acquire) == TextureCacheEntry::kUploaded) ++entry->age;
  }
}

void TextureCache::Upload(TextureCacheEntry& entry, bool uploadNow) {
  if (entry.decoder == nullptr) TellUndecoded(*entry.descriptor);
  if (entry.decoder != nullptr && uploadNow) {
    const Imaging::DxtReader& reader = *entry.decoder;
    const uint32_t size = reader.GetDecodedSize();
    // The budget is a soft limit. With a budget of 100, 80 held and 30 arriving, 110 exceeds it
    // and every unused picture goes; if all were drawn recently, nothing is freed and the upload
    // still proceeds.
    if (size + total_ > budget_) EvictUnused();
    entry.surface = CreateSurfaceResource(reader.GetWidth(), reader.GetHeight(), reader.GetLevelCount(),
                                          reader.GetFormat(), reader.GetDecodedData(), size);
    if (!entry.surface.IsNull()) {
      entry.size = size;
      total_ += size;
    }
  }
  if (entry.decoder != nullptr) {
    entry.decoder->Close();
    entry.decoder.reset();
  }
  entry.state.store(TextureCacheEntry::kUploaded, std::memory_order_release);
}

// Main thread (the manager's fault is read there, each frame).
void TextureCache::TellUndecoded(const TextureDescriptor& descriptor) {
  qon::ResourceManager* manager = GetRenderResourceManager();
  if (descriptor.file == nullptr || manager == nullptr) return;
  const std::string why = "TextureDescriptor.image at byte " + std::to_string(descriptor.fileAt) +
                          ": the picture does not decode";
  manager->ReportFault(descriptor.file, why.c_str());
}

bool TextureCache::UploadFirstDecoded() {
  for (const auto& entry : entries_) {
    if (entry->state.load(std::memory_order_acquire) == TextureCacheEntry::kDecoded) {
      Upload(*entry, true);
      // Leaves the loop at once because the upload may have evicted entries, erasing from the
      // array being walked.
      return true;
    }
  }
  return false;
}

void TextureCache::UploadDecoded() {
  for (uint32_t i = 0; i < kUploadsPerFrame; ++i) {
    if (!UploadFirstDecoded()) return;
  }
}

// With three decoded pictures and nothing else pending, this call uploads two and returns true for
// the third; the next call uploads that one and returns false.
bool TextureCache::UploadDecodedIsBusy() {
  UploadDecoded();
  for (const auto& entry : entries_) {
    const uint32_t state = entry->state.load(std::memory_order_acquire);
    if (state != TextureCacheEntry::kUploaded) return true;
  }
  return false;
}

void TextureCache::Remove(TextureCacheEntry* entry) {
  entry->surface.Reset();
  // Clamped so that the unsigned total cannot wrap below zero.
  total_ -= std::min<uint64_t>(total_, entry->size);
  qon::ScopedLock lock(lock_);
  auto found = std::find_if(entries_.begin(), entries_.end(),
                            [entry](const std::unique_ptr<TextureCacheEntry>& e) { return e.get() == entry; });
  if (found != entries_.end()) entries_.erase(found);
}

void TextureCache::EvictUnused() {
  // Only uploaded entries have a size, so entries a worker may hold are never picked.
  for (;;) {
    TextureCacheEntry* oldest = nullptr;
    for (const auto& entry : entries_) {
      // On equal ages the later entry wins. Ages 3, 5, 5, 1 in array order lose the third entry
      // first, then the second, then the first; the one of age 1 stays.
      if (entry->age > 1 && entry->size != 0 && (oldest == nullptr || entry->age >= oldest->age)) {
        oldest = entry.get();
      }
    }
    if (oldest == nullptr) return;
    Remove(oldest);
  }
}

// Works from the owner's newest entry back and searches afresh each time, because removing an
// entry invalidates the iterators.
void TextureCache::ReleaseOwner(const void* owner) {
  for (;;) {
    TextureCacheEntry* last = nullptr;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if ((*it)->owner == owner) {
        last = it->get();
        break;
      }
    }
    if (last == nullptr) return;
    // A worker may still hold a queued or decoding entry: let it finish first.
    if (last->state.load(std::memory_order_acquire) != TextureCacheEntry::kUploaded) {
      // Passing false discards the decoded data without making a surface, which leaves the entry
      // marked uploaded with size 0 and ready to remove.
      Acquire(owner, last->descriptor, false);
    }
    Remove(last);
  }
}

void TextureCache::ReleaseAll() {
  while (!entries_.empty()) ReleaseOwner(entries_.front()->owner);
}

uint32_t TextureCache::GetState(const void* owner, const TextureDescriptor* descriptor) const {
  for (const auto& entry : entries_) {
    if (entry->owner == owner && entry->descriptor == descriptor) return entry->state.load(std::memory_order_acquire);
  }
  return kAbsent;
}

}  // namespace Renderer
