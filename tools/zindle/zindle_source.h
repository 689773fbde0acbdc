#pragma once
// The readable source of a Zindle game's data files, as the Zindle builder
// reads it (format: docs/formats/zindle-source.md). ParseZindleSource turns
// its text into this record; BuildZindleData (zindle_data_builder.h) checks it
// against the interpreter's limits and lays the files out.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zindle_builder {

// A picture as text: one character a pixel, a hex digit its colour and '.' a
// pixel left out (transparent in costumes and object pictures, untouched when
// painting a room).
struct ArtPicture {
  int width = 0;
  int height = 0;
  std::vector<int8_t> pixels;  // row by row; -1 for '.'
  int line = 0;
};

struct SourceObjectFlags {
  int number = 0;
  uint8_t flags = 0;
  int line = 0;
};

// One step of painting a room's background or foreground mask, in pixels.
struct PaintStep {
  enum Kind { kFill, kRect, kArt };
  Kind kind = kFill;
  int x = 0, y = 0, width = 0, height = 0;
  int colour = 0;            // kFill and kRect (masks: ignored)
  std::string art;           // kArt
  int line = 0;
};

struct SourceBox {
  int index = 0;
  int top = 0, bottom = 0, topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;
  int depth = 0, flags = 0;
  int line = 0;
};

struct SourceRoomObject {
  int room = 0;
  int number = 0;
  int column = 0, row = 0, width = 0, height = 0;  // in columns and rows of 8 pixels
  int walkColumn = 0, walkY = 0;                   // walk-to point; y in pairs of pixel rows, a multiple of 4
  int facing = 0, preposition = 0, classes = 0;
  int parent = 0, parentState = 0;
  std::string name;
  std::string picture;       // art name; empty: none (unless fill)
  int fill = -1;             // a picture of one colour
  std::string mask;          // art name; empty: no mask bits
  std::vector<std::pair<std::vector<int>, std::vector<uint8_t>>> verbs;  // verbs sharing one body of code
  int line = 0;
};

struct SourceRoom {
  int number = 0;
  int width = 320;
  int height = 128;
  int disk = 1;
  std::vector<int> sounds;   // loaded on entry
  std::vector<int> scripts;
  std::vector<PaintStep> paint;
  std::vector<PaintStep> mask;
  std::vector<SourceBox> boxes;
  std::vector<std::pair<int, int>> links;  // boxes a walker may cross between
  std::vector<uint8_t> entryCode;
  std::vector<uint8_t> exitCode;
  int line = 0;
};

struct SourceLimbPicture {
  int limb = 0;
  int index = 0;
  std::string art;
  int x = 0, y = 0;          // offset of the picture's corner from the actor's drawing point
  int moveX = 0, moveY = 0;  // moves of the drawing point for the limbs after this one
  int line = 0;
};

struct SourceLimbStart {
  int limb = 0;
  bool stop = false;
  int start = 0, length = 0;
  bool once = false;
};

struct SourceCostume {
  int number = 0;
  int file = 0;
  int remapToZero = 0;
  std::map<int, uint8_t> frames;  // frame position -> picture index (bit 7: sound cue)
  std::vector<SourceLimbPicture> pictures;
  std::map<int, std::vector<SourceLimbStart>> animations;
  int line = 0;
};

struct SourceResource {
  int number = 0;
  int file = 0;
  std::vector<uint8_t> data;  // the record's data after its 4-byte header
  int line = 0;
};

struct ZindleSource {
  int objectCount = 0;
  std::vector<SourceObjectFlags> objects;
  std::vector<SourceRoom> rooms;
  std::vector<SourceRoomObject> roomObjects;
  std::vector<SourceCostume> costumes;
  std::vector<SourceResource> scripts;
  std::vector<SourceResource> sounds;
  std::map<std::string, ArtPicture> art;

  SourceRoom* FindRoom(int number);
  SourceRoomObject* FindRoomObject(int room, int number);
  SourceResource* FindScript(int number);
};

// Parses source text; art files named by the source are read from baseFolder.
bool ParseZindleSource(const std::string& text, const std::string& baseFolder, ZindleSource* source,
                       std::string* error);
// Parses picture text (rows of hex digits and '.'); false when rows differ in length.
bool ParseArtText(const std::string& text, ArtPicture* art, std::string* error);

}  // namespace zindle_builder
