/*
 * Lets the engine's data check read its files through the host's file shim, and turns a stop of
 * the engine into a file name and a reason for the host to show. Both results rest on the engine's
 * state or the shim at the time of the call, so the stop must be described before that state is
 * reset.
 */
#include "classic/host/classic_data_faults.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "classic/engine/vrask_state.h"
#include "classic/host/classic_file_shim.h"

namespace {

// Takes the size by seeking to the end, then rewinds and reads it all. A short read gives false,
// and the handle is closed either way.
bool ReadThroughShim(const char* name, std::vector<uint8_t>* bytes, void*) {
  ClassicFileHandle* file = ClassicFileShim::Open(name, 0);
  if (file == nullptr) return false;
  ClassicFileShim::Seek(file, 0, 2);
  bytes->resize(ClassicFileShim::Tell(file));
  ClassicFileShim::Seek(file, 0, 0);
  const bool whole = ClassicFileShim::Read(bytes->data(), static_cast<uint32_t>(bytes->size()), file) == bytes->size();
  ClassicFileShim::Close(file);
  return whole;
}

}  // namespace

bool CheckClassicDataFolder(vrask::DataFileFault* fault) {
  return vrask::CheckClassicDataFiles(&ReadThroughShim, nullptr, fault);
}

void DescribeClassicDataStop(std::string* file, std::string* why) {
  const vrask::VraskState& engine = vrask::vraskState();
  // A missing-file report wins over the fatal text.
  if (engine.data.missingFileReports > 0) {
    *file = engine.data.fileName;
    std::replace(file->begin(), file->end(), '\\', '/');
    *why = "the classic game cannot read it (missing, cut short or damaged)";
    return;
  }
  // A fault found in its data files (the index and the disk file): the
  // engine's own words say which.
  *file = "classic/en/quorbant.000, classic/en/quorbant.001";
  *why = std::string("the classic game stopped: ") + engine.fatalText;
}
