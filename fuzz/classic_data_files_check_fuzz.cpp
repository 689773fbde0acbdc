// Feeds arbitrary bytes to the start-up check of the classic data files as one
// of the small test game's files, the others staying as built. The first byte
// chooses which: 0 the index, 1 the disk file, 2 the loose room file (the byte
// modulo 3); the rest is the file's plain bytes (the index and the disk file
// are scrambled before the check reads them). Every input must end in a pass
// or a fault that names a file and why, and the check only ever asks for the
// index, a disk file or a loose room file of a plain name: never a path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/data_files_check.h"
#include "tools/classic/classic_test_data.h"

namespace {

using Files = std::map<std::string, std::vector<uint8_t>>;

const Files& StandardFiles() {
  static const Files files = [] {
    const classic_builder::ClassicData data = classic_builder::BuildTestData(classic_builder::StandardTestSource());
    Files built;
    built[classic_builder::IndexFileName()] = data.index;
    for (const auto& [disk, bytes] : data.disks) built[classic_builder::DiskFileName(disk)] = bytes;
    for (const auto& [room, bytes] : data.looseRooms) built[classic_builder::LooseRoomFileName(room)] = bytes;
    return built;
  }();
  return files;
}

// The names a data file may have: the index, "classic/en/quorbant." and three
// digits, or a plain room name and ".lfl".
bool IsDataFileName(const std::string& name) {
  const std::string disk = "classic/en/quorbant.";
  if (name.size() == disk.size() + 3 && name.compare(0, disk.size(), disk) == 0) {
    for (size_t i = disk.size(); i < name.size(); ++i) {
      if (name[i] < '0' || name[i] > '9') return false;
    }
    return true;
  }
  const std::string suffix = vrask::format::kLooseRoomExtension;
  if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  return vrask::IsPlainRoomName(name.substr(0, name.size() - suffix.size()).c_str());
}

bool Read(const char* name, std::vector<uint8_t>* bytes, void* context) {
  if (!IsDataFileName(name)) std::abort();
  const Files& files = *static_cast<const Files*>(context);
  const auto found = files.find(name);
  if (found == files.end()) return false;
  *bytes = found->second;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Files files = StandardFiles();
  std::vector<uint8_t> bytes(data + 1, data + size);
  switch (data[0] % 3) {
    case 0:
      for (uint8_t& b : bytes) b ^= vrask::format::kDataFileKey;
      files[classic_builder::IndexFileName()] = std::move(bytes);
      break;
    case 1:
      for (uint8_t& b : bytes) b ^= vrask::format::kDataFileKey;
      files[classic_builder::DiskFileName(1)] = std::move(bytes);
      break;
    default:
      files[classic_builder::LooseRoomFileName("cellar")] = std::move(bytes);
      break;
  }
  vrask::DataFileFault fault;
  if (!vrask::CheckClassicDataFiles(&Read, &files, &fault) && (fault.file.empty() || fault.why.empty())) std::abort();
  return 0;
}
