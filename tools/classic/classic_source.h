#pragma once
// The readable source of a classic game's data files, as the classic data
// builder reads it (format: docs/formats/classic-source.md). A source is a list
// of lines; ParseClassicSource turns its text into this record and
// ClassicDataBuilder checks it against the engine's limits.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "classic/graphics/walk_box_geometry.h"

namespace classic_builder {

// A walk box of a room; a room's boxes are numbered in order from 0.
struct SourceWalkBox {
  vrask::WalkBox box;
  int line = 0;
};

struct SourceRoom {
  int number = 0;
  std::string name;          // at most nine characters: a-z, 0-9, '_' and '-'
  int disk = 0;              // 1-255; 0 for a loose room
  bool loose = false;        // lives in "<name>.lfl", read without the scramble
  uint16_t width = 320;
  uint16_t height = 200;
  uint16_t objects = 0;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> chunks;  // further children of the ROOM block, in order
  std::vector<SourceWalkBox> walkBoxes;  // written as its "BOXD" and "BOXM" blocks
  int line = 0;
};

// A resource stored with a room: a script, costume, sound or charset.
struct SourceResource {
  int type = 0;              // the engine's resource type number
  int number = 0;
  int room = 0;
  uint32_t tag = 0;          // the block tag (costumes may say "ANIM")
  std::vector<uint8_t> contents;
  int line = 0;
};

struct SourceObject {
  int number = 0;
  int owner = 15;
  int state = 0;
  uint32_t classes = 0;
  int line = 0;
};

struct SourceArray {
  int variable = 0;
  int a = 0;
  int b = 0;
  int kind = 2;              // 1 byte elements, otherwise 16-bit
  int line = 0;
};

struct SourceText {
  std::string key;           // the text as the data files print it
  std::string languages[5];  // 0 the data files' language, 1 French, 2 Italian, 3 German, 4 Spanish
  int line = 0;
};

// A charset shown in place of the data files' charset of the same number
// while the game speaks one of the languages (the classic localisation's
// replacement charsets): the contents of its "CHAR" block.
struct SourceReplacementCharset {
  int charset = 0;             // 1-6
  std::vector<int> languages;  // each 1-4
  std::vector<uint8_t> contents;
  int line = 0;
};

// A palette of a room: one entry of the room's "PALS", 8-bit RGB triplets.
struct SourcePalette {
  int room = 0;
  int index = 0;             // palettes of a room are numbered 0, 1, 2, ... without gaps
  std::vector<uint8_t> rgb;  // at most 256 colours
  int line = 0;
};

// A colour cycle of a room: one record of the room's "CYCL".
struct SourceColorCycle {
  int room = 0;
  int slot = 0;              // 1-16, once per room
  int delay = 0;
  int flags = 0;             // bit 2 (4) rotates backwards
  int first = 0;
  int last = 0;
  int line = 0;
};

struct ClassicSource {
  uint32_t maxs[16] = {};    // fields 1-15
  std::vector<SourceRoom> rooms;
  std::vector<SourceResource> resources;
  std::vector<SourceObject> objects;
  std::vector<SourceArray> arrays;
  std::vector<SourceText> texts;
  std::vector<SourceReplacementCharset> replacementCharsets;
  std::vector<SourcePalette> palettes;
  std::vector<SourceColorCycle> colorCycles;
  std::vector<std::vector<uint8_t>> digitalEffects;  // records of "classic/monster.sou", in line order
};

// Parses source text; baseFolder resolves "file=" paths. False with a message
// naming the line on the first error.
bool ParseClassicSource(const std::string& text, const std::string& baseFolder, ClassicSource* source,
                        std::string* error);

}  // namespace classic_builder
