#pragma once
// What semaphores and events share: the system object, the process-wide id and
// the list of listeners told about every successful release or set.

#include <cstdint>

#include "platform/wait_object.h"
#include "runtime/critical_section.h"
#include "runtime/waitable.h"

namespace qon::impl {

class WaitableBase : public IWaitableInternal {
 public:
  void AddListener(WaitListener* listener) override;     // pushed at the head
  void RemoveListener(WaitListener* listener) override;
  uint32_t GetId() const override { return id_; }
  bool IsInitialized() const { return initialized_; }

  // Seconds to the system's milliseconds: kWaitForever is no limit; NaN and
  // negatives are 0; fractions are cut; anything beyond the largest finite
  // millisecond count is clamped to it.
  static uint32_t ToMilliseconds(double seconds);

 protected:
  WaitableBase() = default;
  ~WaitableBase() override = default;

  void Open(platform::WaitObject* object);  // a fresh listener list and a new id around a created object
  void Close();                             // closes the object and forgets the listeners
  void NotifyListeners(uint32_t kind);      // every listener not yet signalled is signalled with this kind
  int32_t WaitObject(double seconds);
  platform::WaitObject* GetObject() const { return object_; }

 private:
  WaitListener* listeners_ = nullptr;
  CriticalSection listenerLock_;
  uint32_t id_ = 0;
  bool initialized_ = false;
  platform::WaitObject* object_ = nullptr;
};

}  // namespace qon::impl
