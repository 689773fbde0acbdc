#pragma once
// The root index file ("index" resource, one per resource root; the game's is
// "root.vrask.xml"): which room and costume resources belong to which classic
// room and costume number, what each room wants loaded ahead of time, and
// which bundle resource carries a bundle name. A remastered data blob
// (scene/blob_schema.h); the page is docs/formats/root-index.md.

#include <cstdint>

#include "scene/blob_schema.h"

namespace index_file {

// Header (at byte 0).
inline constexpr uint32_t kHeaderSize = 32;
inline constexpr uint32_t kRooms = 0;        // count R, offset: RoomRecord (record r = classic room r)
inline constexpr uint32_t kCostumes = 8;     // count C, offset: CostumeRecord (record c = classic costume c)
inline constexpr uint32_t kBundleNames = 16; // count B (at most 65,535), offset: BundleNameRecord
inline constexpr uint32_t kTableSize = 24;   // i32 N
inline constexpr uint32_t kTable = 28;       // offset: N x N u16 (nothing reads them)

// RoomRecord.
inline constexpr uint32_t kRoomSize = 20;
inline constexpr uint32_t kRoomUnread = 0;    // u32, not read
inline constexpr uint32_t kRoomName = 4;      // text: the "room" resource name; 0 = no such room
inline constexpr uint32_t kRoomPurge = 8;     // u32: non-zero = entering the room releases every aged asset
inline constexpr uint32_t kRoomRequests = 12; // count Q, offset: RequestRecord

// RequestRecord.
inline constexpr uint32_t kRequestSize = 20;
inline constexpr uint32_t kRequestKind = 0;       // u32: 0 room, 1 costume
inline constexpr uint32_t kRequestId = 4;         // u32: classic room or costume number
inline constexpr uint32_t kRequestPriority = 8;   // u32: priority offset
inline constexpr uint32_t kRequestCondition = 12; // count W, offset: W condition words (0: unconditional)

// CostumeRecord.
inline constexpr uint32_t kCostumeSize = 8;
inline constexpr uint32_t kCostumeUnread = 0;  // u32, not read
inline constexpr uint32_t kCostumeName = 4;    // text: the "costume" resource name; 0 = none

// BundleNameRecord.
inline constexpr uint32_t kBundleNameSize = 8;
inline constexpr uint32_t kBundleHash = 0;  // u32: HashName of the bundle's name
inline constexpr uint32_t kBundleName = 4;  // text: the "bundle" resource name

inline constexpr uint32_t kMaxBundleNames = 0xFFFF;

extern const blob::RecordSpec kIndexRecord;

// The walk above, the N x N table's size, at most 65,535 bundle names, and
// every request condition checked as the evaluator would run it.
bool ValidateIndex(blob::Checker& checker);

}  // namespace index_file
