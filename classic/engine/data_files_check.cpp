#include "classic/engine/data_files_check.h"

// Sections: helpers, the index, the room files, the resources.

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "classic/engine/classic_data_format.h"
#include "runtime/byte_order.h"

namespace vrask {
namespace {

constexpr char kIndexFile[] = "classic/en/quorbant.000";
constexpr char kLooseRoomSuffix[] = ".lfl";
constexpr uint32_t kRoomNameEntry = 1 + format::kRoomNameLength;
constexpr uint32_t kOffsetEntry = 5;  // room byte and u32 offset in the disk file's room list

// The directories, the MAXS field that sizes each, and the tags its resources carry.
struct Directory {
  uint32_t tag;
  int maxsField;
  const char* name;
  uint32_t resourceTag;
  uint32_t otherTag;  // a second tag the engine accepts (costumes), else the first again
};
constexpr Directory kDirectories[] = {
    {format::kTagDROO, format::kMaxsRooms, "room", format::kTagROOM, format::kTagROOM},
    {format::kTagDSCR, format::kMaxsScripts, "script", format::kTagSCRP, format::kTagSCRP},
    {format::kTagDCHR, format::kMaxsCharsets, "charset", format::kTagCHAR, format::kTagCHAR},
    {format::kTagDCOS, format::kMaxsCostumes, "costume", format::kTagCOST, format::kTagANIM},
    {format::kTagDSOU, format::kMaxsSounds, "sound", format::kTagSOUN, format::kTagSOUN},
};
constexpr uint32_t kIndexTags[format::kIndexBlockCount] = {
    format::kTagRNAM, format::kTagMAXS, format::kTagDOBJ, format::kTagDROO, format::kTagDSCR,
    format::kTagDCHR, format::kTagDCOS, format::kTagDSOU, format::kTagAARY};
// The blocks a disk file (after its "DISK" header) or a loose room file holds, one after the other.
constexpr uint32_t kRoomFileTags[] = {format::kTagROFF, format::kTagROOM, format::kTagSCRP, format::kTagCOST,
                                      format::kTagANIM, format::kTagSOUN, format::kTagCHAR};
constexpr uint32_t kArrayRecordSize = 8;  // "AARY": four u16, variable 0 ends the list

template <size_t N>
bool IsOneOf(uint32_t tag, const uint32_t (&tags)[N]) {
  for (uint32_t t : tags) {
    if (t == tag) return true;
  }
  return false;
}

std::string TagText(uint32_t tag) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
    text += c >= 0x20 && c < 0x7F ? c : '?';
  }
  return text;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char line[200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  return line;
}

// A block header inside a file: tag (little-endian) and big-endian length
// counting the header.
struct BlockHeader {
  uint32_t tag = 0;
  uint32_t length = 0;
};

bool ReadHeader(const std::vector<uint8_t>& bytes, uint64_t at, BlockHeader* header) {
  if (at + format::kBlockHeaderSize > bytes.size()) return false;
  header->tag = qon::LoadLE32(&bytes[at]);
  header->length = qon::LoadBE32(&bytes[at + 4]);
  return true;
}

// Whether a header of one of the tags, whole inside the file, starts after
// `from`: a block whose length runs past the end with such a block behind it
// has a damaged length; the file has its bytes.
template <size_t N>
bool BlockFollows(const std::vector<uint8_t>& bytes, uint64_t from, const uint32_t (&tags)[N]) {
  BlockHeader header;
  for (uint64_t at = from; ReadHeader(bytes, at, &header); ++at) {
    if (IsOneOf(header.tag, tags) && header.length >= format::kBlockHeaderSize && at + header.length <= bytes.size()) {
      return true;
    }
  }
  return false;
}

// Whether the blocks of a room file lie back to back from `from` to its end,
// each of a kind such a file holds.
bool IsLaidOutWhole(const std::vector<uint8_t>& bytes, uint64_t from) {
  BlockHeader header;
  uint64_t at = from;
  for (; ReadHeader(bytes, at, &header); at += header.length) {
    if (!IsOneOf(header.tag, kRoomFileTags) || header.length < format::kBlockHeaderSize ||
        at + header.length > bytes.size()) {
      return false;
    }
  }
  return at == bytes.size();
}

struct DirectoryTable {
  std::vector<uint8_t> rooms;
  std::vector<uint32_t> offsets;
};

class Checker {
 public:
  Checker(DataFileReader read, void* context, DataFileFault* fault) : read_(read), context_(context), fault_(fault) {}

  bool Run() { return ReadIndex() && CheckRooms() && CheckResources(); }

 private:
  bool Fail(const std::string& file, const std::string& why,
            DataFileFaultKind kind = DataFileFaultKind::kDamaged) {
    fault_->file = file;
    fault_->why = why;
    fault_->kind = kind;
    return false;
  }

  // A file's bytes, unscrambled with the key (0 for none); false and the fault when it cannot be read.
  bool Load(const std::string& name, uint8_t key, std::vector<uint8_t>* bytes) {
    if (!read_(name.c_str(), bytes, context_)) {
      return Fail(name, "the file is missing or cannot be read", DataFileFaultKind::kMissing);
    }
    if (key != 0) {
      for (uint8_t& byte : *bytes) byte ^= key;
    }
    return true;
  }

  // --- The index ---

  bool ReadIndex() {
    if (!Load(kIndexFile, format::kDataFileKey, &index_)) return false;
    std::vector<std::pair<uint32_t, uint64_t>> blocks;  // tag, start of the contents
    std::map<uint32_t, uint32_t> lengths;
    uint64_t at = 0;
    BlockHeader header;
    while (ReadHeader(index_, at, &header)) {
      const std::string tag = TagText(header.tag);
      if (!IsOneOf(header.tag, kIndexTags)) return Fail(kIndexFile, Printf("unknown block %s", tag.c_str()));
      if (header.length < format::kBlockHeaderSize) {
        return Fail(kIndexFile, Printf("block %s has the bad length %" PRIu32, tag.c_str(), header.length));
      }
      if (at + header.length > index_.size()) {
        if (IndexBlockEndsInside(at, header)) {
          return Fail(kIndexFile, Printf("block %s's length %" PRIu32 " runs past the end of the file, which has "
                                         "all its blocks: the length is damaged", tag.c_str(), header.length));
        }
        return Fail(kIndexFile, Printf("block %s runs past the end of the file: it is cut short", tag.c_str()),
                    DataFileFaultKind::kCutShort);
      }
      blocks.emplace_back(header.tag, at + format::kBlockHeaderSize);
      lengths[header.tag] = header.length - format::kBlockHeaderSize;
      at += header.length;
    }
    if (blocks.size() != format::kIndexBlockCount) {
      return Fail(kIndexFile, Printf("%zu blocks instead of %d", blocks.size(), format::kIndexBlockCount));
    }
    const auto contents = [&](uint32_t tag, uint64_t* start, uint32_t* size) {
      for (const auto& block : blocks) {
        if (block.first == tag) *start = block.second;
      }
      *size = lengths.count(tag) != 0 ? lengths[tag] : 0;
      return lengths.count(tag) != 0;
    };
    uint64_t start = 0;
    uint32_t size = 0;
    if (!contents(format::kTagMAXS, &start, &size) || size < 2 * format::kMaxsFieldCount) {
      return Fail(kIndexFile, "the MAXS block is missing or too short");
    }
    for (int field = 1; field <= format::kMaxsFieldCount; ++field) maxs_[field] = qon::LoadLE16(&index_[start + 2 * (field - 1)]);
    const uint32_t objects = maxs_[format::kMaxsGlobalObjects];
    if (contents(format::kTagDOBJ, &start, &size) && size < 2 + 5ull * objects) {
      return Fail(kIndexFile, Printf("the DOBJ block is too short for %" PRIu32 " objects", objects));
    }
    for (const Directory& directory : kDirectories) {
      DirectoryTable& table = tables_[directory.tag];
      if (!contents(directory.tag, &start, &size)) {
        if (directory.tag == format::kTagDROO) return Fail(kIndexFile, "the room directory DROO is missing");
        continue;
      }
      if (size < 2) return Fail(kIndexFile, Printf("the %s directory is too short", directory.name));
      const uint32_t count = qon::LoadLE16(&index_[start]);
      const uint32_t limit = maxs_[directory.maxsField];
      if (count > limit || count > static_cast<uint32_t>(format::kMaxResourceCount)) {
        return Fail(kIndexFile, Printf("too many %ss (%" PRIu32 ") in the directory", directory.name, count));
      }
      if (size < 2 + 5ull * count) return Fail(kIndexFile, Printf("the %s directory is too short", directory.name));
      for (uint32_t i = 0; i < count; ++i) table.rooms.push_back(index_[start + 2 + i]);
      for (uint32_t i = 0; i < count; ++i) table.offsets.push_back(qon::LoadLE32(&index_[start + 2 + count + 4 * i]));
    }
    if (contents(format::kTagRNAM, &start, &size)) ReadRoomNames(start, size);
    return true;
  }

  // Whether the index's block at `at`, whose length runs past the end, in
  // fact ends inside the file: another block follows it, or (the last block,
  // "AARY") its records reach their end marker.
  bool IndexBlockEndsInside(uint64_t at, const BlockHeader& header) const {
    if (BlockFollows(index_, at + format::kBlockHeaderSize, kIndexTags)) return true;
    if (header.tag != format::kTagAARY) return false;
    for (uint64_t record = at + format::kBlockHeaderSize; record + 2 <= index_.size(); record += kArrayRecordSize) {
      if (qon::LoadLE16(&index_[record]) == 0) return true;
    }
    return false;
  }

  void ReadRoomNames(uint64_t start, uint32_t size) {
    for (uint32_t entry = 0; entry + kRoomNameEntry <= size && index_[start + entry] != 0; entry += kRoomNameEntry) {
      std::string name;
      for (uint32_t i = 1; i < kRoomNameEntry; ++i) {
        const char c = static_cast<char>(format::LoadRoomNameByte(index_[start + entry + i]));
        if (c == 0) break;
        name += c;
      }
      roomNames_[index_[start + entry]] = name;
    }
  }

  // --- The room files ---

  // Where room `room` lies: its file's bytes, the file's name and the room's offset in it.
  struct RoomPlace {
    const std::vector<uint8_t>* bytes = nullptr;
    std::string file;
    uint32_t offset = 0;
    uint64_t blocksFrom = 0;  // where its blocks begin: after a disk file's header
  };

  bool FindRoom(uint32_t room, RoomPlace* place) {
    const DirectoryTable& rooms = tables_[format::kTagDROO];
    if (room >= rooms.rooms.size()) return Fail(kIndexFile, Printf("room %" PRIu32 " is in no file", room));
    if (rooms.offsets[room] == format::kLooseRoomOffset) {
      const auto name = roomNames_.find(room);
      if (name == roomNames_.end() || name->second.empty()) {
        return Fail(kIndexFile, Printf("room %" PRIu32 " lives in a loose file but has no name", room));
      }
      if (!IsPlainRoomName(name->second.c_str())) {
        return Fail(kIndexFile, Printf("room %" PRIu32 "'s name is no plain file name", room));
      }
      place->file = name->second + kLooseRoomSuffix;
      auto loaded = files_.find(place->file);
      if (loaded == files_.end()) {
        std::vector<uint8_t> bytes;
        if (!Load(place->file, 0, &bytes)) return false;
        loaded = files_.emplace(place->file, std::move(bytes)).first;
      }
      place->bytes = &loaded->second;
      place->offset = 0;
      return true;
    }
    if (rooms.rooms[room] == 0) return Fail(kIndexFile, Printf("room %" PRIu32 " is in no file", room));
    place->file = DiskFileName(rooms.rooms[room]);
    if (!LoadDisk(place->file)) {
      return fault_->kind == DataFileFaultKind::kMissing ? BlameIndexForMissingDisk(room, rooms.rooms[room]) : false;
    }
    const std::map<uint32_t, uint32_t>& list = diskRooms_[place->file];
    const auto found = list.find(room);
    if (found == list.end() || found->second == format::kRoomOffsetListPosition) {
      return Fail(place->file, Printf("room %" PRIu32 " is not in its room list", room));
    }
    place->bytes = &files_[place->file];
    place->offset = found->second;
    place->blocksFrom = format::kBlockHeaderSize;
    return true;
  }

  // The game's rooms lie in one disk file: a room placed on a disk whose file
  // is missing while another disk the index names (or, with every disk
  // number damaged alike, the first disk) is there is the index's fault, a
  // damaged disk number, not a file that was lost. False with the fault
  // either way.
  bool BlameIndexForMissingDisk(uint32_t room, uint32_t disk) {
    const DirectoryTable& rooms = tables_[format::kTagDROO];
    std::vector<uint32_t> candidates;
    for (uint32_t other = 1; other < rooms.rooms.size(); ++other) {
      if (rooms.rooms[other] != 0 && rooms.offsets[other] != format::kLooseRoomOffset) {
        candidates.push_back(rooms.rooms[other]);
      }
    }
    candidates.push_back(1);
    for (const uint32_t found : candidates) {
      if (found == disk) continue;
      const std::string there = DiskFileName(found);
      std::vector<uint8_t> bytes;
      if (files_.count(there) == 0 && !read_(there.c_str(), &bytes, context_)) continue;
      return Fail(kIndexFile, Printf("room %" PRIu32 " is placed on disk %" PRIu32 ", whose file %s is missing, while "
                                     "the disk file %s is there: the disk number is damaged",
                                     room, disk, DiskFileName(disk).c_str(), there.c_str()));
    }
    return false;
  }

  static std::string DiskFileName(uint32_t disk) {
    char name[40];
    std::snprintf(name, sizeof(name), "classic/en/quorbant.%03u", static_cast<unsigned>(disk % 1000));
    return name;
  }

  bool LoadDisk(const std::string& file) {
    if (files_.count(file) != 0) return true;
    std::vector<uint8_t> bytes;
    if (!Load(file, format::kDataFileKey, &bytes)) return false;
    BlockHeader disk;
    if (ReadHeader(bytes, 0, &disk) && disk.tag == format::kTagDISK && disk.length > bytes.size()) {
      return Fail(file, Printf("the file is cut short: its header says %" PRIu32 " bytes, it has %zu", disk.length,
                               bytes.size()), DataFileFaultKind::kCutShort);
    }
    if (bytes.size() < format::kRoomOffsetCountPosition + 1ull) return Fail(file, "the file is too short for its room list");
    const uint32_t count = bytes[format::kRoomOffsetCountPosition];
    const uint64_t first = format::kRoomOffsetCountPosition + 1ull;
    if (first + kOffsetEntry * count > bytes.size()) return Fail(file, "the room list runs past the end of the file");
    std::map<uint32_t, uint32_t>& list = diskRooms_[file];
    for (uint32_t i = 0; i < count; ++i) list[bytes[first + kOffsetEntry * i]] = qon::LoadLE32(&bytes[first + kOffsetEntry * i + 1]);
    files_.emplace(file, std::move(bytes));
    return true;
  }

  // A block of one of the tags at the place, whole inside its file. The file
  // at fault: a resource (`fromIndex`) the index places where a file laid out
  // whole has no block of its kind is the index's; else the room file's.
  bool CheckBlock(const RoomPlace& place, uint64_t at, const Directory& directory, uint32_t number, bool fromIndex) {
    BlockHeader header;
    const bool inside = ReadHeader(*place.bytes, at, &header);
    if (!inside || (header.tag != directory.resourceTag && header.tag != directory.otherTag)) {
      if (fromIndex && IsLaidOutWhole(*place.bytes, place.blocksFrom)) {
        return Fail(kIndexFile, Printf("%s %" PRIu32 " is placed at byte %" PRIu64 " of %s, where no %s starts",
                                       directory.name, number, at, place.file.c_str(), directory.name));
      }
      return Fail(place.file, Printf("%s %" PRIu32 " is not where the index puts it (%" PRIu64 ")", directory.name, number,
                                     at));
    }
    if (header.length < format::kBlockHeaderSize || at + header.length > place.bytes->size()) {
      // The file lacks bytes only when nothing it should hold follows the block.
      if (header.length >= format::kBlockHeaderSize &&
          !BlockFollows(*place.bytes, at + format::kBlockHeaderSize, kRoomFileTags)) {
        return Fail(place.file, Printf("%s %" PRIu32 " runs past the end of the file: it is cut short", directory.name,
                                       number), DataFileFaultKind::kCutShort);
      }
      return Fail(place.file, Printf("%s %" PRIu32 "'s length %" PRIu32 " is damaged", directory.name, number,
                                     header.length));
    }
    return true;
  }

  bool CheckRooms() {
    const DirectoryTable& rooms = tables_[format::kTagDROO];
    for (uint32_t room = 1; room < rooms.rooms.size(); ++room) {
      // A room on no disk and in no loose file is not part of the game.
      if (rooms.rooms[room] == 0 && rooms.offsets[room] != format::kLooseRoomOffset) continue;
      RoomPlace place;
      if (!FindRoom(room, &place) || !CheckBlock(place, place.offset, kDirectories[0], room, false)) return false;
    }
    return true;
  }

  // --- The resources ---

  bool CheckResources() {
    for (size_t d = 1; d < sizeof(kDirectories) / sizeof(kDirectories[0]); ++d) {
      const Directory& directory = kDirectories[d];
      const DirectoryTable& table = tables_[directory.tag];
      for (uint32_t number = 0; number < table.rooms.size(); ++number) {
        if (table.rooms[number] == 0 || table.offsets[number] == format::kNoResourceOffset) continue;
        RoomPlace place;
        if (!FindRoom(table.rooms[number], &place)) return false;
        if (!CheckBlock(place, static_cast<uint64_t>(place.offset) + table.offsets[number], directory, number, true)) {
          return false;
        }
      }
    }
    return true;
  }

  DataFileReader read_;
  void* context_;
  DataFileFault* fault_;
  std::vector<uint8_t> index_;
  uint32_t maxs_[format::kMaxsFieldCount + 1] = {};
  std::map<uint32_t, DirectoryTable> tables_;
  std::map<uint32_t, std::string> roomNames_;
  std::map<std::string, std::vector<uint8_t>> files_;               // disk and loose room files, read once
  std::map<std::string, std::map<uint32_t, uint32_t>> diskRooms_;  // each disk file's room list
};

}  // namespace

bool IsPlainRoomName(const char* name) {
  int length = 0;
  for (; name[length] != 0; ++length) {
    const auto c = static_cast<unsigned char>(name[length]);
    if (length >= format::kRoomNameLength || c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  }
  return length > 0 && std::strcmp(name, "..") != 0;
}

bool CheckClassicDataFiles(DataFileReader read, void* context, DataFileFault* fault) {
  DataFileFault ignored;
  Checker checker(read, context, fault != nullptr ? fault : &ignored);
  return checker.Run();
}

}  // namespace vrask
