#pragma once
// The one definition of everything the classic data builder and the engine must
// agree on: file names, the read scramble key, block tags, the room-name
// transform, the disk-file header and the limits of the index. Both sides
// include this header; neither keeps a private copy of any value below.

#include <cstdint>

#include "runtime/byte_order.h"

namespace vrask::format {

// Data files. The path uses the engine's own backslashes; the file layer
// normalises them. Disk files replace the three characters after the dot with
// the disk number ("classic\en\quorbant.001").
inline constexpr char kDataPath[] = "classic\\en\\quorbant";
inline constexpr char kIndexName[] = "classic\\en\\quorbant.000";
inline constexpr char kLooseRoomExtension[] = ".lfl";
inline constexpr char kLocalizationName[] = "Localization/classicloc.bin";
inline constexpr char kReplacementCharsetsName[] = "Localization/classicchr.bin";

// Every byte of the index and of a disk file is stored XORed with this key;
// loose room files are stored plain.
inline constexpr uint8_t kDataFileKey = 0x69;

// Room names in "RNAM" are stored byte by byte XORed with this value (the zero
// padding too), so no name is readable in the index.
inline constexpr uint8_t kRoomNameXor = 0xFF;
inline constexpr int kRoomNameLength = 9;
inline constexpr uint8_t StoreRoomNameByte(uint8_t plain) { return static_cast<uint8_t>(plain ^ kRoomNameXor); }
inline constexpr uint8_t LoadRoomNameByte(uint8_t stored) { return static_cast<uint8_t>(stored ^ kRoomNameXor); }

// Block header: tag (4 bytes, compared as a little-endian u32) and a big-endian
// u32 length that counts the 8 header bytes.
inline constexpr uint32_t kBlockHeaderSize = 8;

// Index blocks, in the order the builder writes them ("RNAM" must be first).
inline constexpr uint32_t kTagRNAM = qon::MakeTag('R', 'N', 'A', 'M');
inline constexpr uint32_t kTagMAXS = qon::MakeTag('M', 'A', 'X', 'S');
inline constexpr uint32_t kTagDOBJ = qon::MakeTag('D', 'O', 'B', 'J');
inline constexpr uint32_t kTagDROO = qon::MakeTag('D', 'R', 'O', 'O');
inline constexpr uint32_t kTagDSCR = qon::MakeTag('D', 'S', 'C', 'R');
inline constexpr uint32_t kTagDCHR = qon::MakeTag('D', 'C', 'H', 'R');
inline constexpr uint32_t kTagDCOS = qon::MakeTag('D', 'C', 'O', 'S');
inline constexpr uint32_t kTagDSOU = qon::MakeTag('D', 'S', 'O', 'U');
inline constexpr uint32_t kTagAARY = qon::MakeTag('A', 'A', 'R', 'Y');
inline constexpr int kIndexBlockCount = 9;

// Resource blocks.
inline constexpr uint32_t kTagROOM = qon::MakeTag('R', 'O', 'O', 'M');
inline constexpr uint32_t kTagSCRP = qon::MakeTag('S', 'C', 'R', 'P');
inline constexpr uint32_t kTagCOST = qon::MakeTag('C', 'O', 'S', 'T');
inline constexpr uint32_t kTagANIM = qon::MakeTag('A', 'N', 'I', 'M');  // accepted for costumes too
inline constexpr uint32_t kTagSOUN = qon::MakeTag('S', 'O', 'U', 'N');
inline constexpr uint32_t kTagCHAR = qon::MakeTag('C', 'H', 'A', 'R');
inline constexpr uint32_t kTagNONE = qon::MakeTag('N', 'O', 'N', 'E');

// Chunks inside a room. "RMIH" is the first child of "RMIM", before "IM00".
inline constexpr uint32_t kTagRMHD = qon::MakeTag('R', 'M', 'H', 'D');
inline constexpr uint32_t kTagRMIM = qon::MakeTag('R', 'M', 'I', 'M');
inline constexpr uint32_t kTagRMIH = qon::MakeTag('R', 'M', 'I', 'H');
inline constexpr uint32_t kTagIM00 = qon::MakeTag('I', 'M', '0', '0');
inline constexpr uint32_t kTagWRAP = qon::MakeTag('W', 'R', 'A', 'P');
inline constexpr uint32_t kTagOFFS = qon::MakeTag('O', 'F', 'F', 'S');
inline constexpr uint32_t kTagOBCD = qon::MakeTag('O', 'B', 'C', 'D');
inline constexpr uint32_t kTagVERB = qon::MakeTag('V', 'E', 'R', 'B');
inline constexpr uint32_t kTagCDHD = qon::MakeTag('C', 'D', 'H', 'D');   // object code header, inside "OBCD"
inline constexpr uint32_t kTagOBNA = qon::MakeTag('O', 'B', 'N', 'A');   // object name, inside "OBCD"
inline constexpr uint32_t kTagOBIM = qon::MakeTag('O', 'B', 'I', 'M');   // object image
inline constexpr uint32_t kTagIMHD = qon::MakeTag('I', 'M', 'H', 'D');   // image header, inside "OBIM"
inline constexpr uint32_t kTagIM01 = qon::MakeTag('I', 'M', '0', '1');   // state-1 picture, inside "OBIM"
inline constexpr uint32_t kTagBOMP = qon::MakeTag('B', 'O', 'M', 'P');   // pre-coded picture, inside "IM01"

// A room's "TRNS" chunk: its byte at +8 is the colour that transparent strips
// (methods 34-38, 44-48, 84-88, 124-128) leave out; a room without one uses
// kDefaultTransparentColour.
inline constexpr uint32_t kTagTRNS = qon::MakeTag('T', 'R', 'N', 'S');
inline constexpr int kDefaultTransparentColour = 255;

// A "VERB" chunk inside "OBCD" holds 3-byte entries (verb byte, u16 offset)
// ended by a verb byte 0; verb 0xFF answers any verb. Each offset counts from
// the first byte of the "VERB" chunk itself (its tag), not from "OBCD".
inline constexpr int kVerbEntrySize = 3;
inline constexpr uint8_t kVerbAnyVerb = 0xFF;

// Disk file: an outer "DISK" block over the whole file; at byte 8 the room
// offset list "ROFF" whose contents (byte 16) are a count byte and that many
// entries of a room byte and a little-endian u32 offset of the room's "ROOM"
// block in the file. Rooms follow the list.
inline constexpr uint32_t kTagDISK = qon::MakeTag('D', 'I', 'S', 'K');
inline constexpr uint32_t kTagROFF = qon::MakeTag('R', 'O', 'F', 'F');
inline constexpr uint32_t kRoomOffsetListPosition = 8;
inline constexpr uint32_t kRoomOffsetCountPosition = 16;
inline constexpr int kMaxRoomsPerDisk = 255;

// "DROO" offsets: 0 = not yet known (read from the disk file), this value = the
// room lives in its loose room file.
inline constexpr uint32_t kLooseRoomOffset = 0xFFFFFFFFu;
// Any other directory: this offset means no file holds the resource.
inline constexpr uint32_t kNoResourceOffset = 0xFFFFFFFFu;

// "MAXS": fifteen little-endian u16 fields, numbered 1-15.
inline constexpr int kMaxsFieldCount = 15;
enum MaxsField : int {
  kMaxsVariables = 1,
  kMaxsReserved = 2,
  kMaxsBitVariables = 3,
  kMaxsRoomObjects = 4,
  kMaxsArrays = 5,
  kMaxsIgnored = 6,
  kMaxsVerbs = 7,
  kMaxsFlobjects = 8,
  kMaxsInventory = 9,
  kMaxsRooms = 10,
  kMaxsScripts = 11,
  kMaxsSounds = 12,
  kMaxsCharsets = 13,
  kMaxsCostumes = 14,
  kMaxsGlobalObjects = 15,
};

// Limits the engine enforces on the index (the builder refuses sources beyond them).
inline constexpr int kMaxResourceCount = 512;      // per resource type
inline constexpr uint32_t kMaxTableBytes = 0xFFFF;  // the global tables are sized in 16 bits
inline constexpr uint32_t kMaxResourceSize = 300000;
inline constexpr int kVerbRecordSize = 30;
inline constexpr int kRoomObjectRecordSize = 24;

// Byte size of each global table for a MAXS value (computed wide; callers
// refuse anything above kMaxTableBytes).
inline constexpr uint32_t InventoryTableBytes(uint32_t slots) { return 2 * slots; }
inline constexpr uint32_t VerbTableBytes(uint32_t verbs) { return kVerbRecordSize * verbs; }
inline constexpr uint32_t RoomObjectTableBytes(uint32_t objects) { return kRoomObjectRecordSize * objects; }
inline constexpr uint32_t VariableTableBytes(uint32_t variables) { return 2 * variables; }
inline constexpr uint32_t ClassTableBytes(uint32_t objects) { return 4 * objects; }

// Charset block ("CHAR"); offsets count from the block's first byte (its tag).
// Bytes 8-13 and 31-32 are not read. A glyph is width, height, signed x
// offset, signed y offset, then width x height pixels of the block's depth,
// most significant bit first, with no filler between rows.
inline constexpr uint32_t kCharsetColoursAt = 14;      // 15 colours for pixel values 1-15
inline constexpr int kCharsetColourCount = 15;
inline constexpr uint32_t kCharsetDepthAt = 29;        // bits per pixel, 1-8; glyph offsets count from here
inline constexpr uint32_t kCharsetFontHeightAt = 30;   // the line height in pixels
inline constexpr uint32_t kCharsetGlyphTableAt = 33;   // one u32 little-endian offset per character code, 0 = none
inline constexpr int kCharsetGlyphCount = 256;
inline constexpr uint32_t kCharsetGlyphHeaderSize = 4;

// "AARY" element kind 1 means byte elements; any other value 16-bit elements.
inline constexpr uint16_t kArrayKindBytes = 1;

// "Localization/classicloc.bin": u32 unused, u32 n (bytes after it), u32 entry
// count, then entries sorted by name hash and their texts. Each entry is a name
// hash and five (offset, length) pairs in the language order below; offsets
// count from the first entry.
inline constexpr int kLocalizationHeaderSize = 12;
inline constexpr int kLocalizationEntrySize = 44;
inline constexpr int kLocalizationLanguages = 5;
// Position of each language's pair in an entry: languages 0, 3, 4, 1, 2.
inline constexpr int kLocalizationPairOfLanguage[kLocalizationLanguages] = {0, 3, 4, 1, 2};

// "Localization/classicchr.bin": the replacement charsets of languages 1-4
// for charsets 1-6. A table of u32 little-endian offsets from the file's
// start, language after language (index (language - 1) x 6 + charset - 1),
// 0 = none; each offset is that of a whole "CHAR" block (tag and big-endian
// length counting its header). Blocks may be shared by several entries.
inline constexpr int kReplacementLanguages = 4;
inline constexpr int kReplacementCharsets = 6;
inline constexpr uint32_t kReplacementTableSize = 4u * kReplacementLanguages * kReplacementCharsets;

}  // namespace vrask::format
