#include "classic/engine/data_files_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "classic/engine/classic_data_format.h"
#include "runtime/byte_order.h"
#include "tools/classic/classic_test_data.h"

namespace vrask {
namespace {

namespace fmt = vrask::format;
using classic_builder::BuildTestData;
using classic_builder::DiskFileName;
using classic_builder::IndexBlocks;
using classic_builder::IndexFileName;
using classic_builder::LooseRoomFileName;
using classic_builder::StandardTestSource;

using Files = std::map<std::string, std::vector<uint8_t>>;

bool ReadFromMap(const char* name, std::vector<uint8_t>* bytes, void* context) {
  const Files& files = *static_cast<const Files*>(context);
  const auto found = files.find(name);
  if (found == files.end()) return false;
  *bytes = found->second;
  return true;
}

// The standard test game's files by their data names: the index, disk 1 and
// the loose cellar.
Files StandardFiles() {
  const classic_builder::ClassicData data = BuildTestData(StandardTestSource());
  Files files;
  files[IndexFileName()] = data.index;
  for (const auto& [disk, bytes] : data.disks) files[DiskFileName(disk)] = bytes;
  for (const auto& [room, bytes] : data.looseRooms) files[LooseRoomFileName(room)] = bytes;
  return files;
}

// Changes a scrambled file through its plain bytes.
void Unscrambled(std::vector<uint8_t>* bytes, const std::function<void(std::vector<uint8_t>&)>& change) {
  for (uint8_t& b : *bytes) b ^= fmt::kDataFileKey;
  change(*bytes);
  for (uint8_t& b : *bytes) b ^= fmt::kDataFileKey;
}

size_t BlockStart(const std::vector<uint8_t>& index, uint32_t tag) {
  for (const auto& block : IndexBlocks(index, fmt::kDataFileKey)) {
    if (block.tag == tag) return block.start;
  }
  ADD_FAILURE() << "no such block";
  return 0;
}

TEST(ClassicDataFilesCheck, TheBuiltGamePasses) {
  Files files = StandardFiles();
  DataFileFault fault;
  EXPECT_TRUE(CheckClassicDataFiles(&ReadFromMap, &files, &fault)) << fault.file << ": " << fault.why;
}

// What the engine would stop on in the middle of a game is found at once,
// naming the file and why.
TEST(ClassicDataFilesCheck, DamagedFilesAreNamedWithWhy) {
  const std::string index = IndexFileName(), disk = DiskFileName(1), cellar = LooseRoomFileName("cellar");
  const struct {
    const char* what;
    std::function<void(Files&)> damage;
    std::string file;
    const char* why;
  } cases[] = {
      {"no index", [&](Files& f) { f.erase(index); }, index, "the file is missing"},
      {"index cut short", [&](Files& f) { f[index].resize(100); }, index, "cut short"},
      {"a block of no known kind",
       [&](Files& f) {
         const size_t at = BlockStart(f[index], fmt::kTagDCHR);
         Unscrambled(&f[index], [&](std::vector<uint8_t>& b) { b[at] = 'X'; });
       },
       index, "unknown block XCHR"},
      {"a directory longer than its MAXS count",
       [&](Files& f) {
         const size_t at = BlockStart(f[index], fmt::kTagDSOU);
         Unscrambled(&f[index], [&](std::vector<uint8_t>& b) { qon::StoreLE16(&b[at + 8], 11); });
       },
       index, "too many sounds (11)"},
      {"no disk file", [&](Files& f) { f.erase(disk); }, disk, "the file is missing"},
      {"disk file cut in half", [&](Files& f) { f[disk].resize(f[disk].size() / 2); }, disk, "cut short"},
      {"a room missing from the disk's list",
       [&](Files& f) { Unscrambled(&f[disk], [](std::vector<uint8_t>& b) { b[fmt::kRoomOffsetCountPosition] = 1; }); },
       disk, "room 2 is not in its room list"},
      {"a script where the index does not put it",
       [&](Files& f) {
         const size_t at = BlockStart(f[index], fmt::kTagDSCR);
         Unscrambled(&f[index], [&](std::vector<uint8_t>& b) {
           const uint32_t count = qon::LoadLE16(&b[at + 8]);
           uint8_t* offset1 = &b[at + 8 + 2 + count + 4];  // script 1's offset
           qon::StoreLE32(offset1, qon::LoadLE32(offset1) + 3);
         });
       },
       disk, "script 1 is not where the index puts it"},
      {"room 1's block not where the disk's list puts it",
       [&](Files& f) {
         Unscrambled(&f[disk], [](std::vector<uint8_t>& b) {
           const uint32_t first = fmt::kRoomOffsetCountPosition + 1;
           for (uint32_t i = 0; i < b[fmt::kRoomOffsetCountPosition]; ++i) {
             if (b[first + 5 * i] == 1) b[qon::LoadLE32(&b[first + 5 * i + 1])] = 'X';
           }
         });
       },
       disk, "room 1 is not where the index puts it"},
      {"no loose room file", [&](Files& f) { f.erase(cellar); }, cellar, "the file is missing"},
      {"loose room file cut short", [&](Files& f) { f[cellar].resize(f[cellar].size() - 10); }, cellar, "cut short"},
      {"a loose room named as a path",
       [&](Files& f) {
         f["../../../.lfl"] = f[cellar];  // the file it would ask for is there: the name alone is refused
         const size_t at = BlockStart(f[index], fmt::kTagRNAM);
         Unscrambled(&f[index], [&](std::vector<uint8_t>& b) {
           for (size_t entry = at + 8; b[entry] != 0; entry += 1 + fmt::kRoomNameLength) {
             if (b[entry] != 3) continue;
             for (int i = 0; i < fmt::kRoomNameLength; ++i) b[entry + 1 + i] = fmt::StoreRoomNameByte("../../../"[i]);
           }
         });
       },
       index, "room 3's name is no plain file name"},
  };
  for (const auto& c : cases) {
    Files files = StandardFiles();
    c.damage(files);
    DataFileFault fault;
    EXPECT_FALSE(CheckClassicDataFiles(&ReadFromMap, &files, &fault)) << c.what;
    EXPECT_EQ(fault.file, c.file) << c.what;
    EXPECT_NE(fault.why.find(c.why), std::string::npos) << c.what << ": " << fault.why;
  }
}

// A loose room's name is any 1-9 bytes that keep its file in the data folder.
TEST(ClassicDataFilesCheck, ARoomNameIsAnyNineBytesThatStayInTheFolder) {
  const struct {
    const char* name;
    bool plain;
  } cases[] = {
      {"cellar", true},     {"hall.1", true},       {"my cellar", true}, {"caf\xE9", true},
      {".cellar", true},    {"...", true},          {"a..b", true},      {"abcdefghi", true},  // nine: the limit
      {"abcdefghij", false},  // one past it
      {"", false},          {"..", false},          {"a/b", false},      {"a\\b", false},
      {"../cellar", false}, {"cell\x01", false},    {"cell\x7F", false}, {"\x1F", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPlainRoomName(c.name), c.plain) << c.name;
}

// The check reads a loose room whose name has a dot, a space or a Latin-1
// letter from that file, as the engine does.
TEST(ClassicDataFilesCheck, ALooseRoomNamedWithADotOrASpaceIsChecked) {
  for (const std::string name : {"hall.1", "my cellar", "caf\xE9", "abcdefghi"}) {
    Files files = StandardFiles();
    const std::string cellar = LooseRoomFileName("cellar");
    files[LooseRoomFileName(name)] = files[cellar];
    files.erase(cellar);
    const size_t at = BlockStart(files[IndexFileName()], fmt::kTagRNAM);
    Unscrambled(&files[IndexFileName()], [&](std::vector<uint8_t>& b) {
      for (size_t entry = at + 8; b[entry] != 0; entry += 1 + fmt::kRoomNameLength) {
        if (b[entry] != 3) continue;
        for (size_t i = 0; i < fmt::kRoomNameLength; ++i) {
          b[entry + 1 + i] = fmt::StoreRoomNameByte(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
        }
      }
    });
    DataFileFault fault;
    EXPECT_TRUE(CheckClassicDataFiles(&ReadFromMap, &files, &fault)) << name << ": " << fault.file << ": " << fault.why;
  }
}

}  // namespace
}  // namespace vrask
