#pragma once
// The readable source of a room data file and its writer. The language is on
// docs/formats/room-data.md ("Source"); every statement is one line:
//
//   room 1 hall                      # classic number, name
//   picture 1822 985                 # high-resolution picture size
//   classic 320 144                  # classic room size
//   background 1822 985              # then its parts:
//   part 0 0 textures/rooms/hall_bg.dxt 0 0 1822 985
//   object 5                         # images of classic object 5:
//   image textures/rooms/hall_objects.dxt 0 0 64 128 120.5 300
//   node ObjectNode 0 5 1            # type, node id, payload words
//   program and (state 5) (not (script 7))

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace blob {
class Writer;
}

struct CompoundPartSource {
  int32_t x = 0, y = 0;
  std::string texture;  // "-" in the source: no name
  bool hasTexture = true;
  int32_t sourceX = 0, sourceY = 0, width = 0, height = 0;
};

struct CompoundSource {
  uint32_t width = 0, height = 0;
  std::vector<CompoundPartSource> parts;
};

struct RectSource {
  std::string texture;
  bool hasTexture = true;
  int32_t sourceX = 0, sourceY = 0, width = 0, height = 0;
};

struct ImageLayerSource {
  RectSource rect;
  uint32_t key = 0;
};

struct ObjectImageSource {
  RectSource rect;
  float x = 0.0f, y = 0.0f;
  std::vector<ImageLayerSource> layers;
};

struct ObjectGroupSource {
  uint32_t object = 0;
  std::vector<ObjectImageSource> images;
};

struct FrameSource {
  float x = 0.0f, y = 0.0f;
  std::optional<RectSource> picture;
  std::optional<CompoundSource> compound;
};

struct FrameListSource {
  std::string name;
  std::vector<FrameSource> frames;
};

struct NodeSource {
  uint32_t typeId = 0;
  uint32_t id = 0;
  std::vector<uint8_t> payload;
};

struct LayerSource {
  uint32_t key = 0;
  CompoundSource picture;
};

struct NamedPictureSource {
  std::string name;
  CompoundSource picture;
};

struct RoomSource {
  uint32_t number = 0;
  std::string name;
  uint32_t headerWord8 = 0, headerWord12 = 0;
  float pictureWidth = 0.0f, pictureHeight = 0.0f;
  int32_t classicWidth = 320, classicHeight = 144;
  uint32_t displayKind = 0;
  CompoundSource background;
  std::vector<LayerSource> layers;
  std::vector<ObjectGroupSource> objects;
  std::vector<NamedPictureSource> namedPictures;
  std::vector<FrameListSource> frameLists;
  std::vector<NodeSource> nodes;
  std::vector<std::vector<uint32_t>> programs;
};

// False with "line N: ..." for a statement the language does not have, a
// missing or malformed number, or a condition that does not assemble.
bool ParseRoomSource(const std::string& text, RoomSource* room, std::string* error);

// The room data file of the source (records in source order).
std::vector<uint8_t> WriteRoomData(const RoomSource& room);

// A compound-surface record at `at` (its 16 bytes already laid out): its size,
// then its parts array and each part's texture name. Room data and the
// presentation bundles share the record.
void WriteCompoundSurface(blob::Writer& w, uint32_t at, const CompoundSource& compound);
