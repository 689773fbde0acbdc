/*
 * Turns a parsed ClassicSource into the bytes of the classic data files and writes them to a
 * folder. BuildClassicData checks the counts, rooms, palettes and resources, then builds one image
 * per room; that step also records where each resource landed, and the index directories are
 * filled from those records, so the rooms have to be built before the index. MakeBlock frames
 * nearly everything, and blocks nest by passing one block's bytes as another's contents. Disk
 * files and the index are scrambled as a last step, while loose rooms and the localisation tables
 * stay plain. Failures return false with a message, and WriteClassicData expects the data of a
 * successful build.
 */
#include "tools/classic/classic_data_builder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/resource_memory.h"
#include "classic/graphics/palette_format.h"
#include "classic/sound/sound_format.h"
#include "runtime/byte_order.h"
#include "runtime/hash_name.h"
#include "tools/classic/sound_source.h"
#include "tools/classic/walk_box_chunks.h"

namespace classic_builder {

// Sections: byte helpers, checks, palettes and colour cycles, index, disk and
// loose files, localisation, files.

namespace {

namespace fmt = vrask::format;

// Keeps the low byte and drops the rest, so a caller has to know that its value fits. The same
// holds for putU16 and its low 16 bits.
void putU8(std::vector<uint8_t>* out, uint32_t v) { out->push_back(static_cast<uint8_t>(v)); }
void putU16(std::vector<uint8_t>* out, uint32_t v) {
  uint8_t b[2];
  qon::StoreLE16(b, static_cast<uint16_t>(v));
  out->insert(out->end(), b, b + 2);
}
void putU32(std::vector<uint8_t>* out, uint32_t v) {
  uint8_t b[4];
  qon::StoreLE32(b, v);
  out->insert(out->end(), b, b + 4);
}
void append(std::vector<uint8_t>* out, const std::vector<uint8_t>& bytes) {
  out->insert(out->end(), bytes.begin(), bytes.end());
}
// XOR with one key byte is its own inverse and keeps the length, so the sizes and offsets computed
// on the plain bytes still hold afterwards. Running it twice would undo it.
void scramble(std::vector<uint8_t>* bytes) {
  for (uint8_t& b : *bytes) b ^= fmt::kDataFileKey;
}

std::string at(int line) { return "line " + std::to_string(line) + ": "; }

// The directory each resource type is written to, with its MAXS count field.
struct DirectoryKind {
  int type;
  uint32_t tag;
  // Index into ClassicSource::maxs. The count found there is both the limit for this type's
  // resource numbers and the length of its directory.
  int maxsField;
  const char* name;
};
// The order here is the order in which the directory blocks are written to the index.
const DirectoryKind kDirectories[] = {
    {vrask::kResScript, fmt::kTagDSCR, fmt::kMaxsScripts, "script"},
    {vrask::kResCharset, fmt::kTagDCHR, fmt::kMaxsCharsets, "charset"},
    {vrask::kResCostume, fmt::kTagDCOS, fmt::kMaxsCostumes, "costume"},
    {vrask::kResSound, fmt::kTagDSOU, fmt::kMaxsSounds, "sound"},
};

// Gives null for a type that has no directory in the table above.
const DirectoryKind* directoryOf(int type) {
  for (const DirectoryKind& kind : kDirectories) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

// The length limit comes from the fixed-width name field in RNAM. Upper case, dots and slashes are
// refused, which lets LooseRoomFileName use the name unchanged as a file name.
bool validRoomName(const std::string& name) {
  if (name.empty() || name.size() > static_cast<size_t>(fmt::kRoomNameLength)) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// Runs before BuildClassicData sizes any vector by these counts, so an oversized count ends in a
// message and not in a huge directory.
bool checkMaxs(const ClassicSource& source, std::string* error) {
  const uint32_t* m = source.maxs;
  struct Counted {
    int field;
    const char* name;
  };
  // Counts that become resource tables of at most 512 entries.
  for (const Counted& c : {Counted{fmt::kMaxsRooms, "rooms"}, Counted{fmt::kMaxsScripts, "scripts"},
                           Counted{fmt::kMaxsCostumes, "costumes"}, Counted{fmt::kMaxsSounds, "sounds"},
                           Counted{fmt::kMaxsCharsets, "charsets"}, Counted{fmt::kMaxsInventory, "inventory"},
                           Counted{fmt::kMaxsArrays, "arrays"}, Counted{fmt::kMaxsVerbs, "verbs"},
                           Counted{fmt::kMaxsFlobjects, "flobjects"}}) {
    if (m[c.field] > static_cast<uint32_t>(fmt::kMaxResourceCount)) {
      *error = "maxs " + std::string(c.name) + " " + std::to_string(m[c.field]) + " is above " +
               std::to_string(fmt::kMaxResourceCount);
      return false;
    }
  }
  // Here the limit is on the bytes of the whole table and not on its number of entries, which is
  // why inventory and verbs are tested in both loops.
  struct Table {
    uint32_t bytes;
    const char* name;
  };
  for (const Table& t : {Table{fmt::InventoryTableBytes(m[fmt::kMaxsInventory]), "inventory"},
                         Table{fmt::VerbTableBytes(m[fmt::kMaxsVerbs]), "verbs"},
                         Table{fmt::RoomObjectTableBytes(m[fmt::kMaxsRoomObjects]), "room-objects"},
                         Table{fmt::VariableTableBytes(m[fmt::kMaxsVariables]), "variables"},
                         Table{fmt::ClassTableBytes(m[fmt::kMaxsGlobalObjects]), "objects"}}) {
    if (t.bytes > fmt::kMaxTableBytes) {
      *error = "maxs " + std::string(t.name) + " makes a table of " + std::to_string(t.bytes) +
               " bytes, more than 16 bits can size";
      return false;
    }
  }
  return true;
}

// --- palettes and colour cycles ---

// Every palette and cycle names a declared room; a room's palettes are
// numbered 0..n-1 once each, and a cycle slot is used once per room.
bool checkPalettesAndCycles(const ClassicSource& source, const std::map<int, const SourceRoom*>& rooms,
                            std::string* error) {
  // The palette numbers seen so far for each room. Gaps can be judged only once every palette has
  // been read, hence the second loop.
  std::map<int, std::set<int>> indices;
  std::map<int, int> lastLine;
  for (const SourcePalette& palette : source.palettes) {
    if (!rooms.count(palette.room)) {
      *error = at(palette.line) + "room " + std::to_string(palette.room) + " is not declared";
      return false;
    }
    if (!indices[palette.room].insert(palette.index).second) {
      *error = at(palette.line) + "palette " + std::to_string(palette.index) + " of room " +
               std::to_string(palette.room) + " is declared twice";
      return false;
    }
    // A gap belongs to no single line, so its message points at the last palette line of the room.
    lastLine[palette.room] = palette.line;
  }
  for (const auto& [room, numbers] : indices) {
    // A set of n numbers from 0 has no gap exactly when its largest is n - 1.
    if (*numbers.rbegin() != static_cast<int>(numbers.size()) - 1) {
      // Finds the lowest free number. With palettes 0 and 2 the set has two members but its
      // largest is 2, not 1, and the search stops at 1.
      int missing = 0;
      while (numbers.count(missing)) ++missing;
      *error = at(lastLine[room]) + "room " + std::to_string(room) + " has no palette " + std::to_string(missing) +
               "; palettes are numbered from 0 without gaps";
      return false;
    }
  }
  // Keyed by room and slot together, so two rooms may each use the same slot number.
  std::set<std::pair<int, int>> slots;
  for (const SourceColorCycle& cycle : source.colorCycles) {
    if (!rooms.count(cycle.room)) {
      *error = at(cycle.line) + "room " + std::to_string(cycle.room) + " is not declared";
      return false;
    }
    if (!slots.insert({cycle.room, cycle.slot}).second) {
      *error = at(cycle.line) + "color-cycle slot " + std::to_string(cycle.slot) + " of room " +
               std::to_string(cycle.room) + " is declared twice";
      return false;
    }
  }
  return true;
}

// The room's "PALS" (a WRAP holding the OFFS list and one APAL block per
// index, each offset counted from the OFFS chunk's first byte) and its "CYCL"
// (the records, then an all-zero record that ends them), when it has any.
void appendPalettesAndCycles(const ClassicSource& source, int room, std::vector<uint8_t>* contents) {
  // The map sorts by palette index, so the offsets come out in index order however the source
  // orders its palette lines. This relies on checkPalettesAndCycles having refused gaps and
  // duplicates.
  std::map<int, const SourcePalette*> palettes;
  for (const SourcePalette& palette : source.palettes) {
    if (palette.room == room) palettes[palette.index] = &palette;
  }
  if (!palettes.empty()) {
    std::vector<uint8_t> offsets;
    std::vector<uint8_t> blocks;
    // The list's size has to be known before the first offset is written, because the blocks
    // follow the list directly. With two palettes and the 8-byte header it is 8 + 4 * 2 = 16, so
    // the first APAL block gets offset 16 and the second 16 plus the size of the first.
    const uint32_t listSize = fmt::kBlockHeaderSize + 4 * static_cast<uint32_t>(palettes.size());
    for (const auto& [index, palette] : palettes) {
      putU32(&offsets, listSize + static_cast<uint32_t>(blocks.size()));
      append(&blocks, MakeBlock(fmt::kTagAPAL, palette->rgb));
    }
    std::vector<uint8_t> wrap = MakeBlock(fmt::kTagOFFS, offsets);
    append(&wrap, blocks);
    append(contents, MakeBlock(fmt::kTagPALS, MakeBlock(fmt::kTagWRAP, wrap)));
  }
  std::vector<uint8_t> records;
  for (const SourceColorCycle& cycle : source.colorCycles) {
    if (cycle.room != room) continue;
    // Zeroed first, so that bytes which no field below covers are written as 0. Delay and flags
    // are big-endian, unlike the little-endian values putU16 writes elsewhere.
    uint8_t record[fmt::kCycleRecordSize] = {};
    record[0] = static_cast<uint8_t>(cycle.slot);
    qon::StoreBE16(record + fmt::kCycleDelayAt, static_cast<uint16_t>(cycle.delay));
    qon::StoreBE16(record + fmt::kCycleFlagsAt, static_cast<uint16_t>(cycle.flags));
    record[fmt::kCycleFirstAt] = static_cast<uint8_t>(cycle.first);
    record[fmt::kCycleLastAt] = static_cast<uint8_t>(cycle.last);
    records.insert(records.end(), record, record + fmt::kCycleRecordSize);
  }
  // A room without cycles gets no CYCL block at all, not one holding just the end record.
  if (!records.empty()) {
    records.insert(records.end(), fmt::kCycleRecordSize, 0);
    append(contents, MakeBlock(fmt::kTagCYCL, records));
  }
}

// A disk or loose room: the ROOM block followed by the room's resources; every
// resource offset counts from the ROOM block's first byte.
struct RoomImage {
  std::vector<uint8_t> bytes;
};

// Builds the ROOM block from the header, the source's own chunks in their given order, the walk
// boxes and the palettes, then appends the room's resources in source order. Besides the image it
// adds an entry to resourceOffsets for each resource, which BuildClassicData later copies into the
// directories.
bool buildRoomImage(const ClassicSource& source, const SourceRoom& room,
                    std::map<std::pair<int, int>, uint32_t>* resourceOffsets, RoomImage* image, std::string* error) {
  std::vector<uint8_t> contents;
  std::vector<uint8_t> header;
  putU16(&header, static_cast<uint16_t>(room.width / 8));  // stored in 8-pixel units
  putU16(&header, room.height);
  putU16(&header, room.objects);
  append(&contents, MakeBlock(fmt::kTagRMHD, header));
  for (const auto& chunk : room.chunks) append(&contents, MakeBlock(chunk.first, chunk.second));
  if (!AppendWalkBoxChunks(room, &contents, error)) return false;
  appendPalettesAndCycles(source, room.number, &contents);
  image->bytes = MakeBlock(fmt::kTagROOM, contents);
  // The limit applies to the ROOM block by itself and below to each resource block by itself, not
  // to their sum.
  if (image->bytes.size() > fmt::kMaxResourceSize) {
    *error = at(room.line) + "room " + std::to_string(room.number) + " is " + std::to_string(image->bytes.size()) +
             " bytes, above the " + std::to_string(fmt::kMaxResourceSize) + " a resource may have";
    return false;
  }
  for (const SourceResource& resource : source.resources) {
    if (resource.room != room.number) continue;
    std::vector<uint8_t> block = MakeBlock(resource.tag, resource.contents);
    if (block.size() > fmt::kMaxResourceSize) {
      *error = at(resource.line) + "resource is " + std::to_string(block.size()) + " bytes, above " +
               std::to_string(fmt::kMaxResourceSize);
      return false;
    }
    (*resourceOffsets)[{resource.type, resource.number}] = static_cast<uint32_t>(image->bytes.size());
    // The offset was taken before this append, so it points at the block's first byte. After a
    // ROOM block of 100 bytes, a first resource of 30 bytes gets offset 100 and the next one 130.
    append(&image->bytes, block);
  }
  return true;
}

}  // namespace

// The tag is stored little-endian but the size big-endian, and the size includes the header
// itself: 6 bytes of contents give a size field of 14.
std::vector<uint8_t> MakeBlock(uint32_t tag, const std::vector<uint8_t>& contents) {
  std::vector<uint8_t> block(fmt::kBlockHeaderSize);
  qon::StoreLE32(block.data(), tag);
  qon::StoreBE32(block.data() + 4, static_cast<uint32_t>(contents.size() + fmt::kBlockHeaderSize));
  append(&block, contents);
  return block;
}

// Clears data first and fills it as it goes, so after a failure it may hold part of a build and
// should not be written. The steps depend on each other: the checks make the later unchecked
// indexing valid, and the room images supply the offsets for the index.
bool BuildClassicData(const ClassicSource& source, ClassicData* data, std::string* error) {
  *data = ClassicData{};
  // Built whether or not the source has effects, since the engine needs the file to exist.
  data->digitalSoundFile = BuildDigitalSoundFile(source.digitalEffects);
  if (!checkMaxs(source, error)) return false;
  const uint32_t* m = source.maxs;

  // Rooms.
  std::map<int, const SourceRoom*> rooms;
  std::set<std::string> names;
  for (const SourceRoom& room : source.rooms) {
    // The cast turns a negative number into a very large one, so this single comparison refuses
    // both ends of the range.
    if (static_cast<uint32_t>(room.number) >= m[fmt::kMaxsRooms]) {
      *error = at(room.line) + "room " + std::to_string(room.number) + " is not below maxs rooms " +
               std::to_string(m[fmt::kMaxsRooms]);
      return false;
    }
    if (!validRoomName(room.name)) {
      *error = at(room.line) + "room name '" + room.name + "' must be 1-9 characters of a-z, 0-9, '_' or '-'";
      return false;
    }
    // Equal means both or neither were given: a loose room with disk 3 compares true with true,
    // and a room with no disk that is not loose compares false with false. Either way the room has
    // no single place to go.
    if (room.loose == (room.disk != 0)) {
      *error = at(room.line) + "room " + std::to_string(room.number) + " needs either disk=<1-255> or loose";
      return false;
    }
    // The map keeps pointers into source.rooms, which must therefore stay unchanged until the
    // build ends. Names have to be unique because loose rooms are stored by name, and a second one
    // would replace the first.
    if (!rooms.emplace(room.number, &room).second || !names.insert(room.name).second) {
      *error = at(room.line) + "room " + std::to_string(room.number) + " or its name is declared twice";
      return false;
    }
  }

  // Needs the complete map of rooms, so it cannot run inside the loop above.
  if (!checkPalettesAndCycles(source, rooms, error)) return false;

  // Resources: known rooms, numbers inside their directory, no duplicates.
  std::set<std::pair<int, int>> seen;
  // The directory loop further down indexes its vectors by resource number without a check and
  // relies on this one. Duplicates are counted per type, so script 5 and sound 5 may coexist, but
  // script 5 in two rooms is refused because its directory has one entry for it.
  for (const SourceResource& resource : source.resources) {
    const DirectoryKind* kind = directoryOf(resource.type);
    if (static_cast<uint32_t>(resource.number) >= m[kind->maxsField]) {
      *error = at(resource.line) + kind->name + " " + std::to_string(resource.number) + " is not below maxs " +
               kind->name + "s " + std::to_string(m[kind->maxsField]);
      return false;
    }
    if (!rooms.count(resource.room)) {
      *error = at(resource.line) + "room " + std::to_string(resource.room) + " is not declared";
      return false;
    }
    if (!seen.insert({resource.type, resource.number}).second) {
      *error = at(resource.line) + kind->name + " " + std::to_string(resource.number) + " is declared twice";
      return false;
    }
  }

  // Room files: one image per room, gathered per disk.
  std::map<std::pair<int, int>, uint32_t> resourceOffsets;
  // For each disk number, its rooms with their finished images.
  std::map<int, std::vector<std::pair<int, RoomImage>>> disks;
  // The map goes through rooms by ascending number, so the rooms on a disk are laid out in that
  // order, not in the source's.
  for (const auto& [number, room] : rooms) {
    RoomImage image;
    if (!buildRoomImage(source, *room, &resourceOffsets, &image, error)) return false;
    if (room->loose) {
      // Stored as built: scramble is applied to whole disk files and to the index, not to loose
      // rooms.
      data->looseRooms[room->name] = std::move(image.bytes);
    } else {
      disks[room->disk].emplace_back(number, std::move(image));
    }
  }
  for (auto& [disk, diskRooms] : disks) {
    // The number of rooms is written as a single byte below.
    if (diskRooms.size() > static_cast<size_t>(fmt::kMaxRoomsPerDisk)) {
      *error = "disk " + std::to_string(disk) + " holds more than " + std::to_string(fmt::kMaxRoomsPerDisk) + " rooms";
      return false;
    }
    std::vector<uint8_t> list;
    putU8(&list, static_cast<uint32_t>(diskRooms.size()));
    // Each room adds 5 bytes to the list, one for its number and four for its offset. At this
    // point the list holds just the count byte, so two rooms give 8 + 1 + 10 = 19. This has to be
    // computed before the loop below makes the list grow.
    const uint32_t listBlock = fmt::kBlockHeaderSize + static_cast<uint32_t>(list.size() + 5 * diskRooms.size());
    // Room offsets count from the start of the disk file, so the first room lies right behind the
    // ROFF block. The sum is kept in 64 bits so that it cannot wrap before the size check after
    // the loop.
    uint64_t offset = fmt::kRoomOffsetListPosition + listBlock;
    std::vector<uint8_t> body;
    for (auto& [number, image] : diskRooms) {
      putU8(&list, static_cast<uint32_t>(number));
      putU32(&list, static_cast<uint32_t>(offset));
      offset += image.bytes.size();
      // The images must be joined in the same order as the list entries, or the offsets would
      // point into other rooms.
      append(&body, image.bytes);
    }
    // The offset now marks the end of the last room and is the largest of them, so this one test
    // also covers the offsets already cast to 32 bits.
    if (offset > 0x7FFFFFFFu) {
      *error = "disk " + std::to_string(disk) + " is larger than 2 GB";
      return false;
    }
    std::vector<uint8_t> contents = MakeBlock(fmt::kTagROFF, list);
    append(&contents, body);
    std::vector<uint8_t> file = MakeBlock(fmt::kTagDISK, contents);
    // Comes last because it covers the headers too; nothing may be appended or patched after it.
    scramble(&file);
    data->disks[disk] = std::move(file);
  }

  // Index: RNAM.
  std::vector<uint8_t> index;
  {
    std::vector<uint8_t> contents;
    // Each record is the room number followed by a name field of fixed width.
    for (const auto& [number, room] : rooms) {
      putU8(&contents, static_cast<uint32_t>(number));
      for (int i = 0; i < fmt::kRoomNameLength; ++i) {
        // Short names are filled up with zeros, and the filling passes through StoreRoomNameByte
        // like the letters do.
        const uint8_t plain = i < static_cast<int>(room->name.size()) ? static_cast<uint8_t>(room->name[i]) : 0;
        putU8(&contents, fmt::StoreRoomNameByte(plain));
      }
    }
    // A zero where the next room number would stand ends the list.
    putU8(&contents, 0);
    append(&index, MakeBlock(fmt::kTagRNAM, contents));
  }
  // MAXS.
  {
    std::vector<uint8_t> contents;
    // The fields are numbered from 1, so element 0 of maxs is not written.
    for (int field = 1; field <= fmt::kMaxsFieldCount; ++field) putU16(&contents, m[field]);
    append(&index, MakeBlock(fmt::kTagMAXS, contents));
  }
  // DOBJ: owner/state bytes (state in the high nibble) then class words.
  {
    const uint32_t count = m[fmt::kMaxsGlobalObjects];
    // Objects that the source does not mention get owner 15 and state 0, with no class bits set.
    std::vector<uint8_t> owners(count, 0x0F);
    std::vector<uint32_t> classes(count, 0);
    for (const SourceObject& object : source.objects) {
      if (static_cast<uint32_t>(object.number) >= count) {
        *error = at(object.line) + "object " + std::to_string(object.number) + " is not below maxs objects " +
                 std::to_string(count);
        return false;
      }
      // State 1 with owner 15 gives 0x1F. The owner has to fit in the low four bits, or it would
      // run into the state. If two entries name the same object, the later one wins.
      owners[object.number] = static_cast<uint8_t>((object.state << 4) | object.owner);
      classes[object.number] = object.classes;
    }
    std::vector<uint8_t> contents;
    putU16(&contents, count);
    append(&contents, owners);
    for (uint32_t word : classes) putU32(&contents, word);
    append(&index, MakeBlock(fmt::kTagDOBJ, contents));
  }
  // DROO: disk number and 0 (read from the disk file) or the loose marker.
  {
    // Two arrays follow the count, first a byte for every room number and then a 32-bit value for
    // each. Numbers with no declared room are written too, as 0 in both, since the position in the
    // array is the room number.
    const uint32_t count = m[fmt::kMaxsRooms];
    std::vector<uint8_t> contents;
    putU16(&contents, count);
    for (uint32_t r = 0; r < count; ++r) {
      const auto it = rooms.find(static_cast<int>(r));
      // A loose room has 0 here just like an undeclared one; the marker in the second array is
      // what tells them apart.
      putU8(&contents, it == rooms.end() || it->second->loose ? 0 : static_cast<uint32_t>(it->second->disk));
    }
    for (uint32_t r = 0; r < count; ++r) {
      const auto it = rooms.find(static_cast<int>(r));
      putU32(&contents, it != rooms.end() && it->second->loose ? fmt::kLooseRoomOffset : 0);
    }
    append(&index, MakeBlock(fmt::kTagDROO, contents));
  }
  // DSCR, DCHR, DCOS, DSOU.
  for (const DirectoryKind& kind : kDirectories) {
    const uint32_t count = m[kind.maxsField];
    // Numbers without a resource keep room 0 and offset 0.
    std::vector<uint8_t> roomBytes(count, 0);
    std::vector<uint32_t> offsets(count, 0);
    for (const SourceResource& resource : source.resources) {
      if (resource.type != kind.type) continue;
      roomBytes[resource.number] = static_cast<uint8_t>(resource.room);
      // The entry exists for each resource: its room was checked to be declared, and each declared
      // room went through buildRoomImage. The offset is relative to the room's ROOM block, so it
      // is the same for disk and loose rooms.
      offsets[resource.number] = resourceOffsets.at({resource.type, resource.number});
    }
    std::vector<uint8_t> contents;
    putU16(&contents, count);
    append(&contents, roomBytes);
    for (uint32_t offset : offsets) putU32(&contents, offset);
    append(&index, MakeBlock(kind.tag, contents));
  }
  // AARY.
  {
    if (source.arrays.size() + 1 > m[fmt::kMaxsArrays]) {
      *error = std::to_string(source.arrays.size()) + " arrays need maxs arrays of at least " +
               std::to_string(source.arrays.size() + 1);
      return false;
    }
    std::vector<uint8_t> contents;
    for (const SourceArray& array : source.arrays) {
      if (static_cast<uint32_t>(array.variable) >= m[fmt::kMaxsVariables]) {
        *error = at(array.line) + "array variable " + std::to_string(array.variable) + " is not below maxs variables";
        return false;
      }
      const uint64_t bits = array.kind == fmt::kArrayKindBytes ? 8 : 16;
      // The dimensions a and b are highest indices, so the array has (a + 1) * (b + 1) elements.
      // With a = 9, b = 4 and 16-bit elements this is 12 + 16 * 10 * 5 / 8 = 112 bytes. The 1ull
      // constants make the product 64-bit, so large dimensions do not wrap below the limit.
      if (12 + bits * (array.a + 1ull) * (array.b + 1ull) / 8 > fmt::kMaxResourceSize) {
        *error = at(array.line) + "array is larger than a resource may be";
        return false;
      }
      putU16(&contents, static_cast<uint32_t>(array.variable));
      putU16(&contents, static_cast<uint32_t>(array.a));
      putU16(&contents, static_cast<uint32_t>(array.b));
      putU16(&contents, static_cast<uint32_t>(array.kind));
    }
    // Takes the place of the next record's variable number and ends the list.
    putU16(&contents, 0);
    append(&index, MakeBlock(fmt::kTagAARY, contents));
  }
  // Done once over the joined blocks; scrambling them one by one and again here would cancel out.
  scramble(&index);
  data->index = std::move(index);

  // Without texts the localisation stays empty, which WriteClassicData takes as the sign to remove
  // a file left from an earlier build.
  if (!source.texts.empty() && !BuildClassicLocalization(source.texts, &data->localization, error)) return false;
  if (!source.replacementCharsets.empty()) data->replacementCharsets = BuildReplacementCharsets(source.replacementCharsets);
  return true;
}

// The result starts with a table of file offsets, one per language and charset, where 0 means no
// replacement. The CHAR blocks follow, and languages listed for the same charset share one block.
// Languages and charsets both count from 1 and must lie within the table.
std::vector<uint8_t> BuildReplacementCharsets(const std::vector<SourceReplacementCharset>& charsets) {
  std::vector<uint8_t> out(fmt::kReplacementTableSize, 0);
  for (const SourceReplacementCharset& charset : charsets) {
    // Taken before the append, so it is the position of the block about to be added, counted from
    // the start of the file.
    const uint32_t offset = static_cast<uint32_t>(out.size());
    append(&out, MakeBlock(fmt::kTagCHAR, charset.contents));
    for (int language : charset.languages) {
      // Entries are grouped by language: language 1 with charset 1 is entry 0, and language 2 with
      // charset 1 is entry kReplacementCharsets.
      const int entry = (language - 1) * fmt::kReplacementCharsets + charset.charset - 1;
      qon::StoreLE32(out.data() + 4 * entry, offset);
    }
  }
  return out;
}

// Writes a table sorted by the hash of each text's key, followed by a pool of the zero-terminated
// translations. The output is touched only after the entries have passed the check for equal keys.
bool BuildClassicLocalization(const std::vector<SourceText>& texts, std::vector<uint8_t>* out, std::string* error) {
  struct Entry {
    uint32_t key;
    // Points into the texts argument, so sorting moves small entries and not the strings.
    const SourceText* text;
  };
  std::vector<Entry> entries;
  for (const SourceText& text : texts) {
    // The engine hashes the bytes it prints including their terminating zero.
    const std::string bytes = text.key + std::string(1, '\0');
    entries.push_back({qon::HashNameBytes(bytes.data(), bytes.size()), &text});
  }
  // Besides ordering the table, this puts equal keys side by side, so comparing neighbours is
  // enough to find them.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  for (size_t i = 1; i < entries.size(); ++i) {
    // Catches a text given twice as well as two different texts whose hashes collide, because the
    // table has no way to tell them apart. The sort does not preserve the order of equal keys, so
    // either of the two lines may be named first.
    if (entries[i].key == entries[i - 1].key) {
      *error = at(entries[i].text->line) + "text \"" + entries[i].text->key + "\" has the same key as line " +
               std::to_string(entries[i - 1].text->line);
      return false;
    }
  }
  // Text offsets count from the start of the table, so the pool begins at this value. It holds
  // only while kLocalizationEntrySize equals the bytes the loop writes per entry: the key and two
  // 32-bit values for each language.
  const uint32_t tableBytes = static_cast<uint32_t>(entries.size() * fmt::kLocalizationEntrySize);
  std::vector<uint8_t> table;
  std::vector<uint8_t> pool;
  for (const Entry& entry : entries) {
    putU32(&table, entry.key);
    uint32_t pairs[fmt::kLocalizationLanguages][2];
    for (int language = 0; language < fmt::kLocalizationLanguages; ++language) {
      const std::string& text = entry.text->languages[language];
      // The strings go into the pool in language order, but their offset and length pairs are
      // stored in the order this mapping gives. It has to reach each pair once, or one would be
      // written uninitialised.
      const int pair = fmt::kLocalizationPairOfLanguage[language];
      pairs[pair][0] = tableBytes + static_cast<uint32_t>(pool.size());
      // "Use" counts as 4 and moves the pool on by 4 bytes; an empty translation still takes 1.
      pairs[pair][1] = static_cast<uint32_t>(text.size() + 1);  // the zero is counted
      pool.insert(pool.end(), text.begin(), text.end());
      pool.push_back(0);
    }
    for (const auto& pair : pairs) {
      putU32(&table, pair[0]);
      putU32(&table, pair[1]);
    }
  }
  out->clear();
  putU32(out, 0);
  // Counts what follows this field: the 4 bytes of the entry count, the table and the pool. The
  // table itself therefore starts at byte 12 of the file.
  putU32(out, static_cast<uint32_t>(4 + table.size() + pool.size()));
  putU32(out, static_cast<uint32_t>(entries.size()));
  append(out, table);
  append(out, pool);
  return true;
}

namespace {
// The engine's names as the file layer normalises them: '/' and lower case.
std::string normalised(std::string name) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char above 127 can have.
  for (char& c : name) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}
}  // namespace

std::string IndexFileName() { return normalised(fmt::kIndexName); }

std::string DiskFileName(int disk) {
  char name[64];
  // Pads the number to three digits, so disk 7 gets the extension .007.
  std::snprintf(name, sizeof(name), "%s.%03d", fmt::kDataPath, disk);
  return normalised(name);
}

std::string LooseRoomFileName(const std::string& roomName) { return roomName + fmt::kLooseRoomExtension; }

std::string LocalizationFileName() { return normalised(fmt::kLocalizationName); }

std::string ReplacementCharsetsFileName() { return normalised(fmt::kReplacementCharsetsName); }

std::string DigitalSoundFileName() { return normalised(vrask::sound_format::kDigitalSoundFileName); }

// Stops at the first file that cannot be written; files written before it stay in the folder.
bool WriteClassicData(const ClassicData& data, const std::string& folder, std::string* error) {
  auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    // A folder that could not be created is not reported here, because opening the file below then
    // fails and gives the message with the path. A folder that already exists is no error.
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened also fails this test, since the write on it leaves the
    // stream in a failed state.
    if (!file) {
      *error = "cannot write '" + path.string() + "'";
      return false;
    }
    return true;
  };
  if (!write(IndexFileName(), data.index)) return false;
  for (const auto& [disk, bytes] : data.disks) {
    if (!write(DiskFileName(disk), bytes)) return false;
  }
  for (const auto& [name, bytes] : data.looseRooms) {
    if (!write(LooseRoomFileName(name), bytes)) return false;
  }
  // A table the source no longer gives must not outlive it in the folder.
  const auto writeOrRemove = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    // An empty vector stands for a table the source does not have, as BuildClassicData leaves it
    // in that case.
    if (!bytes.empty()) return write(name, bytes);
    std::error_code ignored;
    // Removing a file that does not exist is no error, so the first build into a new folder passes
    // here too.
    std::filesystem::remove(std::filesystem::path(folder) / name, ignored);
    return true;
  };
  if (!writeOrRemove(LocalizationFileName(), data.localization)) return false;
  if (!writeOrRemove(ReplacementCharsetsFileName(), data.replacementCharsets)) return false;
  // The engine opens the effects file at start-up: it is written even without effects.
  const std::vector<uint8_t> effects =
      data.digitalSoundFile.empty() ? BuildDigitalSoundFile({}) : data.digitalSoundFile;
  if (!write(DigitalSoundFileName(), effects)) return false;
  return true;
}

}  // namespace classic_builder
