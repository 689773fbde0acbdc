#include "classic/engine/data_files_check.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Plain offset of resource `number`'s entry in a directory block of the index.
size_t DirectoryOffsetAt(const std::vector<uint8_t>& plainIndex, size_t block, uint32_t number) {
  const uint32_t count = qon::LoadLE16(&plainIndex[block + 8]);
  return block + 8 + 2 + count + 4 * number;
}

// Where script `number` starts in disk 1 (plain bytes): room 1's place in the
// disk's room list plus the script's offset in the index.
size_t ScriptStartInDisk(Files& f, uint32_t number) {
  std::vector<uint8_t> index = f[IndexFileName()], disk = f[DiskFileName(1)];
  for (uint8_t& b : index) b ^= fmt::kDataFileKey;
  for (uint8_t& b : disk) b ^= fmt::kDataFileKey;
  const size_t directory = BlockStart(f[IndexFileName()], fmt::kTagDSCR);
  const uint8_t room = index[directory + 8 + 2 + number];
  const uint32_t offset = qon::LoadLE32(&index[DirectoryOffsetAt(index, directory, number)]);
  const uint32_t first = fmt::kRoomOffsetCountPosition + 1;
  for (uint32_t i = 0; i < disk[fmt::kRoomOffsetCountPosition]; ++i) {
    if (disk[first + 5 * i] == room) return qon::LoadLE32(&disk[first + 5 * i + 1]) + offset;
  }
  ADD_FAILURE() << "script " << number << "'s room is in no list";
  return 0;
}

// What the engine would stop on in the middle of a game is found at once,
// naming the file and why, and whether it is missing, cut short (it lacks
// bytes) or damaged (it has its bytes, some of them wrong).
TEST(ClassicDataFilesCheck, DamagedFilesAreNamedWithWhy) {
  const std::string index = IndexFileName(), disk = DiskFileName(1), cellar = LooseRoomFileName("cellar");
  constexpr DataFileFaultKind kMissing = DataFileFaultKind::kMissing, kCutShort = DataFileFaultKind::kCutShort,
                              kDamaged = DataFileFaultKind::kDamaged;
  const auto changeIndexBlock = [&](Files& f, uint32_t tag, const std::function<void(std::vector<uint8_t>&, size_t)>& change) {
    const size_t at = BlockStart(f[index], tag);
    Unscrambled(&f[index], [&](std::vector<uint8_t>& b) { change(b, at); });
  };
  const struct {
    const char* what;
    std::function<void(Files&)> damage;
    std::string file;
    const char* why;
    DataFileFaultKind kind;
  } cases[] = {
      {"no index", [&](Files& f) { f.erase(index); }, index, "the file is missing", kMissing},
      {"index cut short", [&](Files& f) { f[index].resize(100); }, index, "cut short", kCutShort},
      {"index cut inside its last block",
       [&](Files& f) { f[index].resize(BlockStart(f[index], fmt::kTagAARY) + 10); }, index, "cut short", kCutShort},
      // Only the last block's records can show where it ends: a directory cut
      // with nothing after it is cut short, whatever zeros its bytes hold.
      {"index cut inside a directory",
       [&](Files& f) { f[index].resize(BlockStart(f[index], fmt::kTagDSCR) + 30); }, index, "cut short", kCutShort},
      {"index of its full size, every byte zero",
       [&](Files& f) { std::fill(f[index].begin(), f[index].end(), 0); }, index, "unknown block", kDamaged},
      {"index of its full size, a block's length too long",
       [&](Files& f) {
         changeIndexBlock(f, fmt::kTagDSCR, [](std::vector<uint8_t>& b, size_t at) { qon::StoreBE32(&b[at + 4], 4000); });
       },
       index, "block DSCR's length 4000 runs past the end of the file, which has all its blocks", kDamaged},
      {"index of its full size, the last block's length too long",
       [&](Files& f) {
         changeIndexBlock(f, fmt::kTagAARY, [](std::vector<uint8_t>& b, size_t at) { qon::StoreBE32(&b[at + 4], 4000); });
       },
       index, "block AARY's length 4000", kDamaged},
      {"a block of no known kind",
       [&](Files& f) { changeIndexBlock(f, fmt::kTagDCHR, [](std::vector<uint8_t>& b, size_t at) { b[at] = 'X'; }); },
       index, "unknown block XCHR", kDamaged},
      {"a directory longer than its MAXS count",
       [&](Files& f) {
         changeIndexBlock(f, fmt::kTagDSOU, [](std::vector<uint8_t>& b, size_t at) { qon::StoreLE16(&b[at + 8], 11); });
       },
       index, "too many sounds (11)", kDamaged},
      // Two bytes of the sound directory's last offset taken out, its block
      // still chaining to the next: its count word and entries do not fit.
      {"a directory two bytes short of its entries",
       [&](Files& f) {
         changeIndexBlock(f, fmt::kTagDSOU, [](std::vector<uint8_t>& b, size_t at) {
           const uint32_t length = qon::LoadBE32(&b[at + 4]);
           b.erase(b.begin() + static_cast<std::ptrdiff_t>(at + length - 2), b.begin() + static_cast<std::ptrdiff_t>(at + length));
           qon::StoreBE32(&b[at + 4], length - 2);
         });
       },
       index, "the sound directory is too short", kDamaged},
      {"no disk file", [&](Files& f) { f.erase(disk); }, disk, "the file is missing", kMissing},
      // Cut inside its room list, the header's length cut to match.
      {"a disk file whose room list runs one byte past its end",
       [&](Files& f) {
         Unscrambled(&f[disk], [](std::vector<uint8_t>& b) {
           const uint32_t rooms = b[fmt::kRoomOffsetCountPosition];
           b.resize(fmt::kRoomOffsetCountPosition + 1 + 5 * rooms - 1);  // 5 bytes a room: number, offset
           qon::StoreBE32(&b[4], static_cast<uint32_t>(b.size()));
         });
       },
       disk, "the room list runs past the end of the file", kDamaged},
      // The game's rooms lie in one disk file, which is there: a room placed
      // on another disk is a damaged byte of the index, not a lost file.
      {"a room the index places on a disk whose file never was",
       [&](Files& f) {
         changeIndexBlock(f, fmt::kTagDROO, [](std::vector<uint8_t>& b, size_t at) { b[at + 8 + 2 + 2] = 255; });
       },
       index, "room 2 is placed on disk 255, whose file classic/en/quorbant.255 is missing, while the disk file "
              "classic/en/quorbant.001 is there", kDamaged},
      {"every room the index places on a disk whose file never was",
       [&](Files& f) {
         changeIndexBlock(f, fmt::kTagDROO, [](std::vector<uint8_t>& b, size_t at) {
           for (uint32_t room = 1; room < qon::LoadLE16(&b[at + 8]); ++room) b[at + 8 + 2 + room] ^= 0xFE;
         });
       },
       index, "room 1 is placed on disk 255", kDamaged},
      {"disk file cut in half", [&](Files& f) { f[disk].resize(f[disk].size() / 2); }, disk, "cut short", kCutShort},
      {"a room missing from the disk's list",
       [&](Files& f) { Unscrambled(&f[disk], [](std::vector<uint8_t>& b) { b[fmt::kRoomOffsetCountPosition] = 1; }); },
       disk, "room 2 is not in its room list", kDamaged},
      // The disk file is whole, block after block: the index's offset is wrong.
      {"a script the index places inside another block",
       [&](Files& f) {
         changeIndexBlock(f, fmt::kTagDSCR, [](std::vector<uint8_t>& b, size_t at) {
           uint8_t* offset1 = &b[DirectoryOffsetAt(b, at, 1)];
           qon::StoreLE32(offset1, qon::LoadLE32(offset1) + 3);
         });
       },
       index, "script 1 is placed at byte", kDamaged},
      {"a script the index places past the end of the disk file",
       [&](Files& f) {
         changeIndexBlock(f, fmt::kTagDSCR, [](std::vector<uint8_t>& b, size_t at) {
           qon::StoreLE32(&b[DirectoryOffsetAt(b, at, 1)], 855656592);
         });
       },
       index, "script 1 is placed at byte", kDamaged},
      // The disk file's own blocks no longer chain: the disk file is damaged.
      {"a script whose tag in the disk file is overwritten",
       [&](Files& f) {
         const size_t at = ScriptStartInDisk(f, 1);
         Unscrambled(&f[disk], [&](std::vector<uint8_t>& b) { b[at] = 'X'; });
       },
       disk, "script 1 is not where the index puts it", kDamaged},
      {"a script's length too long in a disk file that has its bytes",
       [&](Files& f) {
         const size_t at = ScriptStartInDisk(f, 1);
         Unscrambled(&f[disk], [&](std::vector<uint8_t>& b) { qon::StoreBE32(&b[at + 4], 30000); });
       },
       disk, "script 1's length 30000 is damaged", kDamaged},
      {"room 1's block not where the disk's list puts it",
       [&](Files& f) {
         Unscrambled(&f[disk], [](std::vector<uint8_t>& b) {
           const uint32_t first = fmt::kRoomOffsetCountPosition + 1;
           for (uint32_t i = 0; i < b[fmt::kRoomOffsetCountPosition]; ++i) {
             if (b[first + 5 * i] == 1) b[qon::LoadLE32(&b[first + 5 * i + 1])] = 'X';
           }
         });
       },
       disk, "room 1 is not where the index puts it", kDamaged},
      {"no loose room file", [&](Files& f) { f.erase(cellar); }, cellar, "the file is missing", kMissing},
      {"loose room file cut short", [&](Files& f) { f[cellar].resize(f[cellar].size() - 10); }, cellar, "cut short",
       kCutShort},
      {"a loose room named as a path",
       [&](Files& f) {
         f["../../../.lfl"] = f[cellar];  // the file it would ask for is there: the name alone is refused
         changeIndexBlock(f, fmt::kTagRNAM, [](std::vector<uint8_t>& b, size_t at) {
           for (size_t entry = at + 8; b[entry] != 0; entry += 1 + fmt::kRoomNameLength) {
             if (b[entry] != 3) continue;
             for (int i = 0; i < fmt::kRoomNameLength; ++i) b[entry + 1 + i] = fmt::StoreRoomNameByte("../../../"[i]);
           }
         });
       },
       index, "room 3's name is no plain file name", kDamaged},
  };
  for (const auto& c : cases) {
    Files files = StandardFiles();
    c.damage(files);
    DataFileFault fault;
    EXPECT_FALSE(CheckClassicDataFiles(&ReadFromMap, &files, &fault)) << c.what;
    EXPECT_EQ(fault.file, c.file) << c.what << ": " << fault.why;
    EXPECT_NE(fault.why.find(c.why), std::string::npos) << c.what << ": " << fault.why;
    EXPECT_EQ(fault.kind, c.kind) << c.what << ": " << fault.why;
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
