/*
 * Loads a data file whole into a heap-allocated blob the caller owns, and supplies the matching
 * type-erased delete.
 */
#include "runtime/resource_blob.h"

#include <cstdio>

#include "runtime/debug_log.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/ifile.h"
#include "runtime/io/path.h"
#include "runtime/resource_load_context.h"

namespace qon {

ResourceBlob* ReadResourceBlob(const char* name, ResourceLoadContext* context) {
  FileStream stream;
  if (name == nullptr || !stream.Open(Path(name), OpenExisting, AccessRead)) {
    DebugLog("ReadResourceBlob: cannot open %s\n", name != nullptr ? name : "(null)");
    return nullptr;
  }
  const uint32_t size = stream.GetSize();
  std::vector<uint8_t> bytes(size);
  stream.SetPosition(0);
  // An empty file skips the read, so 0 equals 0 below and the result is an empty blob, not null.
  const uint32_t got = size == 0          ? 0
                       : context != nullptr ? context->Read(&stream, bytes.data(), size, 0, nullptr, nullptr)
                                            : stream.Read(bytes.data(), size);
  stream.Close();
  if (got != size) {
    DebugLog("ReadResourceBlob: short read of %s, %u of %u bytes\n", name, got, size);
    // A cancelled load can also land here with 0 bytes, but ReportFault ignores it once cancelled.
    if (context != nullptr) {
      char why[96];
      std::snprintf(why, sizeof(why), "only %u of its %u bytes could be read", got, size);
      context->ReportFault(name, why);
    }
    return nullptr;
  }
  return new ResourceBlob(std::move(bytes));
}

// Null is a no-op; otherwise the pointer must be the ResourceBlob's own address.
void FreeResourceBlob(void* blob) { delete static_cast<ResourceBlob*>(blob); }

}  // namespace qon
