#pragma once
// The block of platform services: a general service (flag 1), achievements
// (flag 2), storage (flag 4) and a fourth service (flag 8), each optional. The
// services given lie in consecutive 256-byte areas of one 128-aligned
// allocation, in flag order; each service's first word points 128 bytes into
// its own area, where its private data lies (for the storage, its callbacks).
//
// Only the storage does work here. The others are empty: their calls do
// nothing and their queries answer "no" (an achievement is never set).

#include <cstddef>
#include <cstdint>

#include "game/saves/save_storage.h"
#include "game/services/shell_services.h"

class PlatformServicesBlock : public PlatformServices {
 public:
  static constexpr size_t kAreaSize = 256;
  static constexpr size_t kPrivateOffset = 128;
  static constexpr size_t kAlignment = 128;
  static constexpr uint32_t kGeneral = 1, kAchievements = 2, kStorage = 4, kFourth = 8;

  ~PlatformServicesBlock() override { Destroy(); }

  bool Create(uint32_t flags) override;  // false when the block cannot be allocated
  void Destroy() override;               // frees the block; every pointer null after
  void Update(float milliseconds) override;  // every service ignores it

  bool IsBusy() const;                                 // never: no service reports busy
  bool AchievementCall(int32_t entry, int32_t user);  // query and set in one: always "not set"
  saves::SaveStorage* GetStorage() const { return storage_; }  // null without flag 4

  // What tests read of the layout.
  size_t GetBlockSize() const { return size_; }
  const void* GetBlock() const { return block_; }
  const void* GetService(uint32_t flag) const;  // null when not given

 private:
  struct EmptyService;
  EmptyService* general_ = nullptr;
  EmptyService* achievements_ = nullptr;
  saves::SaveStorage* storage_ = nullptr;
  EmptyService* fourth_ = nullptr;
  uint8_t* block_ = nullptr;
  size_t size_ = 0;
};
