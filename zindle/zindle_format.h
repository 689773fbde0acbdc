#pragma once
// The Zindle data files as the interpreter reads them and the builder
// (tools/zindle) writes them: names, the scramble key, capacities and the field
// offsets of every record. Both sides take their constants from here only.
// The pages docs/formats/zindle-data.md and zindle-costume.md describe them.

#include <cstdint>

namespace zindle::fmt {

// Every byte of the index, the data files and the saves is XORed with this.
inline constexpr uint8_t kDataKey = 0x5A;

// The index, and data file n (1 to 99) as "Zindle/NN.lfl". The file shim
// lower-cases data names, so on disk the folder is "zindle".
inline constexpr char kIndexName[] = "Zindle/00.lfl";
inline constexpr char kDataNameFormat[] = "Zindle/%02d.lfl";
inline constexpr int kMaxDataFile = 99;

// Capacities of the index tables and what of them can be loaded.
inline constexpr int kMaxObjects = 780;
inline constexpr int kRoomEntries = 64;       // entry r is room r; entry 0 is unused
inline constexpr int kMaxRoom = 60;           // rooms 1 to 60 load
inline constexpr int kCostumeEntries = 48;    // entry c is costume c
inline constexpr int kMaxCostume = 40;        // costumes 1 to 40 load; 0 never does
inline constexpr int kScriptEntries = 192;
inline constexpr int kScripts = 180;          // scripts 0 to 179 load
inline constexpr int kSoundEntries = 128;
inline constexpr int kSounds = 120;           // sounds 1 to 119 load; 0 is the built-in silent sound

// A resource record in a data file: u16 size (header included), a byte that
// must be 0, a byte the loader overwrites with the number, then the data. In
// memory the block keeps the same offsets, so record byte k is block byte k.
inline constexpr int kRecordHeader = 4;
inline constexpr int kMaxRecordSize = 65528;  // the largest block the heap's u16 sizes can hold

// Room record.
inline constexpr int kRoomWidth = 4;          // u16 pixels; columns = width / 8
inline constexpr int kRoomHeight = 6;         // u16 pixels
inline constexpr int kRoomColourStream = 10;  // u16 offset of the background's colour runs
inline constexpr int kRoomMaskStream = 12;    // u16 offset of the background's mask runs
inline constexpr int kRoomObjectCount = 20;
inline constexpr int kRoomBoxes = 21;         // byte offset of the walk-box table
inline constexpr int kRoomSoundCount = 22;
inline constexpr int kRoomScriptCount = 23;
inline constexpr int kRoomExitScript = 24;    // u16 offset, 0 = none
inline constexpr int kRoomEntryScript = 26;   // u16 offset, 0 = none
inline constexpr int kRoomTables = 28;        // n image offsets, n record offsets, then the load lists
inline constexpr int kMaxColumns = 160;
inline constexpr int kViewColumns = 40;
inline constexpr int kRoomRows = 128;         // pixel rows of every room picture

// Object record, offsets from its start.
inline constexpr int kObjSize = 0;
inline constexpr int kObjNumber = 4;
inline constexpr int kObjClass = 6;
inline constexpr int kObjColumn = 7;
inline constexpr int kObjRow = 8;             // bits 0-6 row of 8 pixels, bit 7 the parent's required state
inline constexpr int kObjWidth = 9;
inline constexpr int kObjParent = 10;
inline constexpr int kObjWalkColumn = 11;
inline constexpr int kObjWalkRow = 12;        // bits 0-4 walk-to row / 4, bits 5-7 preposition
inline constexpr int kObjFacingHeight = 13;   // bits 0-2 walk-to facing, bits 3-7 height in rows of 8 pixels
inline constexpr int kObjName = 14;
inline constexpr int kObjVerbs = 15;          // {verb, code offset} byte pairs; verb 0 ends, 255 matches all
inline constexpr int kObjHeader = 15;

// Object picture (at its image offset in the room record): u16 offset of its
// mask runs counted from the picture's start, then its colour runs.
inline constexpr int kImageColourStream = 2;

// Walk boxes: a count, 8 bytes a box, a row-start byte a box, the matrix.
inline constexpr int kBoxBytes = 8;
inline constexpr int kBoxTopY = 0;
inline constexpr int kBoxBottomY = 1;
inline constexpr int kBoxTopLeft = 2;
inline constexpr int kBoxTopRight = 3;
inline constexpr int kBoxBottomLeft = 4;
inline constexpr int kBoxBottomRight = 5;
inline constexpr int kBoxDepth = 6;
inline constexpr int kBoxFlags = 7;

// Costume record.
inline constexpr int kCostHighestAnimation = 4;
inline constexpr int kCostMark = 5;
inline constexpr uint8_t kCostumeMark = 'X';
inline constexpr int kCostRemapToZero = 6;
inline constexpr int kCostFrameTable = 7;     // u16
inline constexpr int kCostLimbTables = 9;     // u16 per limb 0-15
inline constexpr int kCostAnimations = 41;    // u16 per animation 0-highest, 0 = none
inline constexpr int kLimbs = 16;

// Limb picture.
inline constexpr int kLimbWidth = 0;
inline constexpr int kLimbHeight = 2;
inline constexpr int kLimbXOffset = 4;
inline constexpr int kLimbYOffset = 6;
inline constexpr int kLimbXMove = 8;
inline constexpr int kLimbYMove = 10;
inline constexpr int kLimbPixels = 12;
inline constexpr int kLimbXBias = 76;
inline constexpr int kLimbYBias = 102;

// Sound record: u16 priority word at 4, four u16 channel offsets at 14.
inline constexpr int kSoundPriority = 4;
inline constexpr int kSoundChannels = 14;

}  // namespace zindle::fmt
