/*
 * Builds the requested services inside one zeroed allocation and hands out pointers into it.
 * Create counts the flags, allocates, then constructs each service at the next free area; Destroy
 * frees the whole block at once, which ends the life of every service pointer given out.
 */
#include "game/saves/platform_services_block.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

// A service without behaviour: its only field points at its (unused) private half.
struct PlatformServicesBlock::EmptyService {
  explicit EmptyService(void* privateData) : privateData_(privateData) {}
  void* privateData_;
};

// Each service object must end before byte 128 of its area, where its private data begins.
static_assert(sizeof(saves::SaveStorage) <= PlatformServicesBlock::kPrivateOffset);
static_assert(std::is_trivially_destructible_v<saves::SaveStorage> && std::is_trivially_destructible_v<saves::StorageCallbacks>);
static_assert(sizeof(saves::StorageCallbacks) <= PlatformServicesBlock::kAreaSize - PlatformServicesBlock::kPrivateOffset);

bool PlatformServicesBlock::Create(uint32_t flags) {
  // A repeated Create drops the earlier block, so pointers taken from it are no longer valid.
  Destroy();
  size_t areas = 0;
  // Flags 5 (general and storage) give two areas, 512 bytes; unknown bits are ignored.
  for (uint32_t flag = kGeneral; flag <= kFourth; flag <<= 1) areas += (flags & flag) != 0 ? 1 : 0;
  if (areas == 0) return true;
  size_ = areas * kAreaSize;
  // aligned_alloc wants a size that is a multiple of the alignment, which whole 256-byte areas
  // meet.
  block_ = static_cast<uint8_t*>(std::aligned_alloc(kAlignment, size_));
  if (block_ == nullptr) {
    size_ = 0;
    return false;
  }
  std::memset(block_, 0, size_);
  uint8_t* area = block_;
  // Absent services take no area, so with flags 5 the storage starts at byte 256. The calls below
  // must stay in flag order.
  const auto place = [&](uint32_t flag) -> uint8_t* {
    if ((flags & flag) == 0) return nullptr;
    uint8_t* here = area;
    area += kAreaSize;
    return here;
  };
  if (uint8_t* a = place(kGeneral)) general_ = new (a) EmptyService(a + kPrivateOffset);
  if (uint8_t* a = place(kAchievements)) achievements_ = new (a) EmptyService(a + kPrivateOffset);
  if (uint8_t* a = place(kStorage)) {
    // The callbacks are built first because the storage's constructor takes their address.
    auto* callbacks = new (a + kPrivateOffset) saves::StorageCallbacks();
    storage_ = new (a) saves::SaveStorage(callbacks);
  }
  if (uint8_t* a = place(kFourth)) fourth_ = new (a) EmptyService(a + kPrivateOffset);
  return true;
}

void PlatformServicesBlock::Destroy() {
  // Every object in the block is trivially destructible.
  std::free(block_);
  // Nulling the pointer makes a second Destroy harmless, since free ignores null.
  block_ = nullptr;
  size_ = 0;
  general_ = achievements_ = fourth_ = nullptr;
  storage_ = nullptr;
}

void PlatformServicesBlock::Update(float /*milliseconds*/) {}

bool PlatformServicesBlock::IsBusy() const { return storage_ != nullptr && storage_->IsBusy(); }

bool PlatformServicesBlock::AchievementCall(int32_t /*entry*/, int32_t /*user*/) { return false; }

const void* PlatformServicesBlock::GetService(uint32_t flag) const {
  switch (flag) {
    case kGeneral: return general_;
    case kAchievements: return achievements_;
    case kStorage: return storage_;
    case kFourth: return fourth_;
    default: return nullptr;
  }
}
