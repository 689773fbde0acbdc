// The room data file's validation: a written room passes; damaged copies fail
// cleanly, naming the file and the field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "scene/blob_load.h"
#include "scene/room_data_format.h"
#include "tools/remaster/room_source.h"

namespace {

using namespace room_data;

std::vector<uint8_t> Written() {
  RoomSource room;
  std::string error;
  EXPECT_TRUE(ParseRoomSource(R"(
room 1 hall
picture 1822 985
background 1822 985
part 0 0 textures/a.png 0 0 64 64
object 5
image textures/a.png 0 0 8 8 0 0
frames walk
frame 0 0 picture textures/a.png 0 0 8 8
node ObjectNode 0 5 1
program and (state 5) true
)",
                              &room, &error))
      << error;
  return WriteRoomData(room);
}

bool Check(const std::vector<uint8_t>& bytes, std::string* error) {
  // A copy of exactly the size, so ASan sees any read past it.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
  if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
  return blob::ValidateBytes(exact.get(), static_cast<uint32_t>(bytes.size()), "rooms/hall.room", ValidateRoomData,
                             error);
}

uint32_t Target(const std::vector<uint8_t>& b, uint32_t field) {
  return field + qon::LoadLE32(b.data() + field);
}

// The array at `field` made `count` zeroed records of `size` bytes, put at the file's end.
void PointAtZeroedRecords(std::vector<uint8_t>& b, uint32_t field, uint32_t count, uint32_t size) {
  const uint32_t at = static_cast<uint32_t>(b.size());
  b.resize(b.size() + static_cast<size_t>(count) * size, 0);
  qon::StoreLE32(b.data() + field, count);
  qon::StoreLE32(b.data() + field + 4, at - (field + 4));
}

TEST(RoomDataFormatTest, AWrittenRoomPasses) {
  std::string error;
  EXPECT_TRUE(Check(Written(), &error)) << error;
  // The most records the room keeps are whole.
  for (const uint32_t field : {kObjectGroups, kFrameLists}) {
    std::vector<uint8_t> most = Written();
    PointAtZeroedRecords(most, field, 0xFFFF, field == kObjectGroups ? kGroupSize : kFrameListSize);
    EXPECT_TRUE(Check(most, &error)) << field << ": " << error;
  }
}

TEST(RoomDataFormatTest, RefusesDamagedFiles) {
  struct Case {
    const char* name;
    void (*damage)(std::vector<uint8_t>& b);
    const char* field;
  } cases[] = {
      {"short header", [](std::vector<uint8_t>& b) { b.resize(kHeaderSize - 1); }, "RoomData at byte 0"},
      {"layers past the end",
       [](std::vector<uint8_t>& b) {
         qon::StoreLE32(b.data() + kLayers, 1);
         qon::StoreLE32(b.data() + kLayers + 4, static_cast<uint32_t>(b.size()));
       },
       "RoomData.layers"},
      {"count overflow",
       [](std::vector<uint8_t>& b) { qon::StoreLE32(b.data() + kObjectGroups, 0x80000000u); }, "RoomData.objectGroups"},
      {"unterminated name",
       [](std::vector<uint8_t>& b) {
         // The name points at the last byte of the file, which is not zero.
         b.push_back('x');
         qon::StoreLE32(b.data() + kName, static_cast<uint32_t>(b.size() - 1 - kName));
       },
       "RoomData.name"},
      {"part texture outside",
       [](std::vector<uint8_t>& b) {
         const uint32_t part = Target(b, kBackground + kCompoundParts + 4);
         qon::StoreLE32(b.data() + part + kPartTexture, 0x7FFFFFF0u);
       },
       "CompoundSurfacePartRecord.texture"},
      {"frame picture before the start",
       [](std::vector<uint8_t>& b) {
         const uint32_t list = Target(b, kFrameLists + 4);
         const uint32_t frame = Target(b, list + kFrameListFrames + 4);
         qon::StoreLE32(b.data() + frame + kFramePicture, static_cast<uint32_t>(-static_cast<int32_t>(frame) - 8 - 4));
       },
       "FrameRecord.picture"},
      {"payload past the end",
       [](std::vector<uint8_t>& b) {
         const uint32_t node = Target(b, kNodes + 4);
         qon::StoreLE32(b.data() + node + kNodePayload, 4096);
       },
       "RoomNodeEntry.payload"},
      // Counts the room keeps in 16 bits: one more than those is refused
      // (the records themselves all whole, zeroed).
      {"65,536 object groups",
       [](std::vector<uint8_t>& b) { PointAtZeroedRecords(b, kObjectGroups, 0x10000, kGroupSize); },
       "more than 65,535 object groups"},
      {"65,536 frame lists",
       [](std::vector<uint8_t>& b) { PointAtZeroedRecords(b, kFrameLists, 0x10000, kFrameListSize); },
       "more than 65,535 frame lists"},
      {"program runs past its count",
       [](std::vector<uint8_t>& b) {
         const uint32_t program = Target(b, kPrograms + 4);
         qon::StoreLE32(b.data() + program, 2);  // "and" "state" without the rest
       },
       "RoomData.programs"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = Written();
    c.damage(bytes);
    std::string error;
    EXPECT_FALSE(Check(bytes, &error)) << c.name;
    EXPECT_EQ(error.rfind("rooms/hall.room: ", 0), 0u) << c.name << ": " << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
