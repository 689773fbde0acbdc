#pragma once
// qon::ResourceBlob: a data file read whole into one block, the form in which
// the remastered design data and several tables are kept. The block stays as
// the file has it: offsets inside it are resolved on access by the typed
// readers, after they validated the whole block at load.

#include <cstdint>
#include <vector>

namespace qon {

class ResourceLoadContext;

class ResourceBlob {
 public:
  explicit ResourceBlob(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  virtual ~ResourceBlob() = default;
  ResourceBlob(const ResourceBlob&) = delete;
  ResourceBlob& operator=(const ResourceBlob&) = delete;

  const uint8_t* Data() const { return bytes_.data(); }
  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads the named data file whole (through the load's context when there is
// one, so a loader job yields while it waits). Null, with a debug message,
// when the file is absent or the read comes up short; a short read is also
// reported to the context as the file's fault.
ResourceBlob* ReadResourceBlob(const char* name, ResourceLoadContext* context);

// The free callback of every whole-file blob type.
void FreeResourceBlob(void* blob);

}  // namespace qon
