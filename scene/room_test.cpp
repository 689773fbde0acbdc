// Rooms built from room data files the writer makes: the transform, the
// texel-centred rectangles, object visibility, the limits, replacements of
// duplicates, node and program copies, and loading through the resource types
// (at once and inside a loader job).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "runtime/hash_name.h"
#include "runtime/io/async_io.h"
#include "runtime/memory_manager.h"
#include "runtime/thread_manager.h"
#include "runtime/resource_manager.h"
#include "scene/blob_load.h"
#include "scene/custom_game_state_manager.h"
#include "scene/plant_handler.h"
#include "scene/remaster_resource_types.h"
#include "scene/room.h"
#include "scene/room_node_types.h"
#include "scene/room_resources.h"
#include "scene/scene_test_support.h"
#include "scene/volume_lighting_handler.h"
#include "tools/assets/png_file.h"
#include "tools/remaster/room_source.h"
#include "twodee/twodee_test_world.h"

namespace {

class RoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRemasterResourceTypes(&world_.Manager());
    WritePng("textures/t64x32.png", 64, 32);
  }

  static void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(name).parent_path());
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  static void WritePng(const std::string& name, uint32_t w, uint32_t h) {
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(Assets::EncodePng(Assets::AssetImage::Solid(w, h, 0x808080FFu), png, error)) << error;
    WriteFile(name, png);
  }

  // Writes the source as "rooms/<name>.room" and loads its "room" resource at once.
  qon::ResourceHandle Load(const std::string& name, const std::string& source) {
    RoomSource room;
    std::string error;
    EXPECT_TRUE(ParseRoomSource(source, &room, &error)) << error;
    WriteFile("rooms/" + name + ".room", WriteRoomData(room));
    qon::ResourceHandle handle = world_.Manager().GetByClass(RoomType().GetName(), qon::String(("rooms/" + name + ".room").c_str()));
    world_.Manager().EnsureLoaded(handle);
    return handle;
  }

  TwoDee::Testing::TestWorld world_;
};

constexpr const char* kHall = R"(
room 7 hall
picture 1822.9 985
classic 320 144
display-kind 2
background 1822 985
part 0 0 textures/t64x32.png 0 0 64 32
layer 3 100 50
part 10 20 textures/t64x32.png 1 2 30 20
object 5
image textures/t64x32.png 2 4 10 6 120.5 -3
image-layer textures/t64x32.png 0 0 8 8 9
image - 0 0 12 14 0 0
object 6
image textures/missing.png 0 0 16 16 0 0
frames Walk
frame 1.5 2.5 picture textures/t64x32.png 0 0 32 16
frame 0 0 compound 40 30
part 0 0 textures/t64x32.png 0 0 40 30
frame 0 0
frame 0 0 picture - 0 0 11 13
frames WALK
frame 9 9
node ObjectNode 0 5 1
node GlobalsNode 0 1.0 2.0
node ObjectNode 1 6 3
node AnimationNode 0 0 hash:Walk 2.5
program and (state 5) (not (script 7))
program true
)";

TEST_F(RoomTest, TheTransformIsSinglePrecisionAndCentresThePicture) {
  struct Case {
    float w, h, sx, sy, ox;
  } cases[] = {{1822, 985, 0.17543148f, 0.14619289f, 0.18193054f}, {1920, 1080, 0.16000001f, 0.13333334f, 6.399994f}};
  for (const Case& c : cases) {
    const qon::ScaleOffset t = RoomToClassic(c.w, c.h, 320, 144);
    EXPECT_FLOAT_EQ(t.scale.x, c.sx) << c.w;
    EXPECT_FLOAT_EQ(t.scale.y, c.sy) << c.w;
    EXPECT_FLOAT_EQ(t.offset.x, c.ox) << c.w;
    EXPECT_EQ(t.offset.y, 0.0f);
  }
  // The picture's right edge lands on the classic width minus the left margin.
  const qon::ScaleOffset t = RoomToClassic(1822, 985, 320, 144);
  EXPECT_NEAR(t.TransformPoint(qon::Vector2(1822, 985)).x, 320 - 0.18193054f, 1e-4);
  EXPECT_NEAR(t.Inverse().TransformPoint(t.TransformPoint(qon::Vector2(600, 300))).y, 300.0f, 1e-3);
}

TEST_F(RoomTest, BuildsTheRoomFromItsDataFile) {
  qon::ResourceHandle handle = Load("hall", kHall);
  const Room* room = GetReadyRoom(handle);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->GetRoomNumber(), 7);
  EXPECT_EQ(room->GetDisplayKind(), 2);
  EXPECT_STREQ(room->GetName().CStr(), "hall");
  EXPECT_EQ(room->GetPictureWidth(), 1822);  // truncated
  EXPECT_EQ(room->GetClassicHeight(), 144);
  EXPECT_EQ(room->GetData().U32(0), 7u);
  EXPECT_FLOAT_EQ(room->toClassic.scale.y, 0.14619289f);
  EXPECT_FLOAT_EQ(room->toPicture.scale.y, 1.0f / 0.14619289f);

  // Texel-centred rectangle of (2, 4, 10, 6) in 64 x 32 texels, as centre and half size.
  const RoomObject* object = room->FindObject(5);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetImageCount(), 2);
  const RoomObjectImage* image = object->GetImage(0);
  EXPECT_TRUE(image->texture.IsReady());
  EXPECT_FLOAT_EQ(image->uv.centre.x, (2.5f / 64 + 12.5f / 64) / 2);
  EXPECT_FLOAT_EQ(image->uv.centre.y, (4.5f / 32 + 10.5f / 32) / 2);
  EXPECT_FLOAT_EQ(image->uv.halfSize.x, 5.0f / 64);
  EXPECT_FLOAT_EQ(image->uv.halfSize.y, 3.0f / 32);
  EXPECT_EQ(image->GetPosition().x, 120.5f);
  EXPECT_EQ(image->GetSize().y, 6.0f);
  ASSERT_NE(image->FindLayer(9), nullptr);
  EXPECT_EQ(image->FindLayer(8), nullptr);
  // No texture name: no texture, zero rectangle, size kept.
  EXPECT_TRUE(object->GetImage(1)->texture.IsNull());
  EXPECT_EQ(object->GetImage(1)->uv.halfSize.x, 0.0f);
  EXPECT_EQ(object->GetImage(1)->width, 12);
  // A texture that does not load (its surface stays undecoded): zero rectangle, size kept.
  const RoomObjectImage* missing = room->FindObject(6)->GetImage(0);
  EXPECT_EQ(missing->uv.centre.x, 0.0f);
  EXPECT_EQ(missing->width, 16);
  EXPECT_EQ(room->FindObject(4), nullptr);

  EXPECT_TRUE(room->GetBackground().surface.IsReady());
  ASSERT_NE(room->FindBackgroundLayer(3), nullptr);
  EXPECT_TRUE(room->FindBackgroundLayer(3)->surface.IsReady());
  EXPECT_EQ(room->FindBackgroundLayer(4), nullptr);
}

// Every texture the room names must be there: one that is missing or does
// not decode leaves its picture untextured, and the room's load says so as
// the data's fault, naming it, wherever the room names it (the hall played
// over black, the key could be taken unseen). The room itself still builds.
TEST_F(RoomTest, ATextureTheRoomNamesThatCannotBeHadIsTheDataFault) {
  WriteFile("textures/garbage.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
  const struct {
    const char* where;
    const char* lines;
    const char* texture;
    const char* why;
  } cases[] = {
      {"the background", "background 64 32\npart 0 0 textures/gone.png 0 0 64 32\n", "textures/gone.png",
       "the picture is missing"},
      {"a background layer", "layer 3 64 32\npart 0 0 textures/gone.png 0 0 64 32\n", "textures/gone.png",
       "the picture is missing"},
      {"an object's image", "object 5\nimage textures/gone.png 0 0 16 16 0 0\n", "textures/gone.png",
       "the picture is missing"},
      {"an image's layer", "object 5\nimage textures/t64x32.png 0 0 16 16 0 0\nimage-layer textures/gone.png 0 0 8 8 9\n",
       "textures/gone.png", "the picture is missing"},
      {"a frame's picture", "frames f\nframe 0 0 picture textures/gone.png 0 0 32 16\n", "textures/gone.png",
       "the picture is missing"},
      {"a frame's part", "frames f\nframe 0 0 compound 40 30\npart 0 0 textures/gone.png 0 0 40 30\n",
       "textures/gone.png", "the picture is missing"},
      {"a named picture", "named-picture sign 64 32\npart 0 0 textures/gone.png 0 0 64 32\n", "textures/gone.png",
       "the picture is missing"},
      {"an image that does not decode", "object 5\nimage textures/garbage.png 0 0 16 16 0 0\n",
       "textures/garbage.png", "the picture cannot be decoded"},
  };
  std::string file, why;
  world_.Manager().TakeLoadFault(&file, &why);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const qon::ResourceHandle handle = Load("case" + std::to_string(n++), std::string("room 1 r\npicture 1822 985\n") + c.lines);
    EXPECT_NE(GetReadyRoom(handle), nullptr) << "the room builds all the same";
    ASSERT_TRUE(world_.Manager().TakeLoadFault(&file, &why)) << "no fault told";
    // A picture that is there but does not decode has said so itself, first;
    // else the room's own file is named, the texture in the why.
    if (std::strcmp(c.why, "the picture cannot be decoded") == 0) {
      EXPECT_EQ(file, c.texture);
      EXPECT_EQ(why, c.why);
    } else {
      EXPECT_EQ(file, "rooms/case" + std::to_string(n - 1) + ".room");
      EXPECT_EQ(why, std::string("the picture ") + c.texture + " it names " + (c.why + std::strlen("the picture ")));
    }
  }
  // Every texture there: no fault.
  EXPECT_NE(GetReadyRoom(Load("whole", "room 1 r\npicture 1822 985\nbackground 64 32\n"
                                       "part 0 0 textures/t64x32.png 0 0 64 32\nobject 5\n"
                                       "image textures/t64x32.png 0 0 16 16 0 0\n")),
            nullptr);
  EXPECT_FALSE(world_.Manager().TakeLoadFault(&file, &why)) << file << ": " << why;
}

// Of several pictures that cannot be had, the first the room names is told:
// the one a player meets first, and the same one at every load.
TEST_F(RoomTest, TheFirstUnusablePictureIsTheOneTold) {
  std::string file, why;
  world_.Manager().TakeLoadFault(&file, &why);
  const qon::ResourceHandle handle = Load("two", "room 1 r\npicture 1822 985\nbackground 64 32\n"
                                                 "part 0 0 textures/first.png 0 0 32 32\n"
                                                 "part 32 0 textures/second.png 0 0 32 32\n"
                                                 "object 5\nimage textures/third.png 0 0 16 16 0 0\n");
  const Room* room = GetReadyRoom(handle);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->GetUnusablePicture(), "textures/first.png");
  ASSERT_TRUE(world_.Manager().TakeLoadFault(&file, &why));
  EXPECT_EQ(file, "rooms/two.room");
  EXPECT_EQ(why, "the picture textures/first.png it names is missing");
}

// A texture name zeroed to nothing (its text there, empty) names no file
// anyone could have: the room's file is told, as for a missing picture, and
// not read as "no texture" (the writer gives none by a 0 offset).
TEST_F(RoomTest, AnEmptyTextureNameCountsAsAPictureThatCannotBeHad) {
  std::string file, why;
  world_.Manager().TakeLoadFault(&file, &why);
  int n = 0;
  for (const char* lines : {"background 64 32\npart 0 0 textures/t64x32.png 0 0 64 32\n",
                            "object 5\nimage textures/t64x32.png 0 0 16 16 0 0\n",
                            "frames f\nframe 0 0 picture textures/t64x32.png 0 0 32 16\n"}) {
    SCOPED_TRACE(lines);
    RoomSource source;
    std::string error;
    ASSERT_TRUE(ParseRoomSource(std::string("room 1 r\npicture 1822 985\n") + lines, &source, &error)) << error;
    std::vector<uint8_t> bytes = WriteRoomData(source);
    const std::string name = "textures/t64x32.png";
    const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    std::fill(at, at + static_cast<std::ptrdiff_t>(name.size()), 0);
    const std::string room = "rooms/emptied" + std::to_string(n++) + ".room";
    WriteFile(room, bytes);
    qon::ResourceHandle handle = world_.Manager().GetByClass(RoomType().GetName(), qon::String(room.c_str()));
    world_.Manager().EnsureLoaded(handle);
    EXPECT_NE(GetReadyRoom(handle), nullptr) << "the room builds all the same";
    ASSERT_TRUE(world_.Manager().TakeLoadFault(&file, &why)) << "no fault told";
    EXPECT_EQ(file, room);
    EXPECT_EQ(why, "a picture it holds names a texture by an empty name");
  }
}

// A plant's variant names a frame list of the room: one the room lacks or
// that holds no frame (its name or its frames' offset zeroed: the garden's
// bed grew no plants, untold) is told as the room file's fault.
TEST_F(RoomTest, APlantVariantNamingNoFramesIsTheRoomsFault) {
  const struct {
    const char* variant;
    const char* why;  // null: nothing told
  } cases[] = {
      {"Plant_0", nullptr},
      {"Gone", "which the room does not hold"},
      {"Empty", "which holds no frame"},
  };
  std::string file, why;
  world_.Manager().TakeLoadFault(&file, &why);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    const std::string name = "plants" + std::to_string(n++);
    const qon::ResourceHandle handle =
        Load(name, std::string("room 1 r\npicture 1822 985\nframes Plant_0\n"
                               "frame 0 0 picture textures/t64x32.png 0 0 32 16\nframes Empty\n"
                               "node PlantNode 7 0 0 900.0 930.0 hash:Plant_0 hash:Plant_0 hash:Plant_0 hash:") +
                       c.variant + " hash:Plant_0 1234 12 900.0 70.0 0.6 1.0 1.7 0.08 1.1 0.01 1.0\n");
    ASSERT_NE(GetReadyRoom(handle), nullptr) << "the room builds all the same";
    if (c.why == nullptr) {
      EXPECT_FALSE(world_.Manager().TakeLoadFault(&file, &why)) << file << ": " << why;
      continue;
    }
    ASSERT_TRUE(world_.Manager().TakeLoadFault(&file, &why)) << "no fault told";
    EXPECT_EQ(file, "rooms/" + name + ".room");
    char hash[16];
    std::snprintf(hash, sizeof(hash), "0x%08x", qon::HashName(c.variant));
    EXPECT_EQ(why, std::string("plant node 7's variant 3 names frame list ") + hash + ", " + c.why);
  }
}

TEST_F(RoomTest, FrameListsByHashWithTheLaterOfEqualNamesKept) {
  const Room* room = GetReadyRoom(Load("hall", kHall));
  ASSERT_NE(room, nullptr);
  // "Walk" and "WALK" hash alike: the later list (one frame) is found.
  const SpriteFrameList* list = room->FindFrameList(static_cast<int32_t>(qon::HashName("walk")));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 1u);
  EXPECT_EQ(list->At(0)->GetX(), 9.0f);
  EXPECT_EQ(room->FindFrameList(static_cast<int32_t>(qon::HashName("run"))), nullptr);
}

TEST_F(RoomTest, FramesOfEveryKind) {
  const Room* room = GetReadyRoom(Load("frames", R"(
room 1 frames
picture 1822 985
frames f
frame 1.5 2.5 picture textures/t64x32.png 0 0 32 16
frame 0 0 compound 40 30
part 0 0 textures/t64x32.png 0 0 40 30
frame 0 0
frame 0 0 picture - 0 0 11 13
)"));
  ASSERT_NE(room, nullptr);
  const SpriteFrameList* list = room->FindFrameList(static_cast<int32_t>(qon::HashName("F")));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 4u);
  float u0, v0, u1, v1;
  list->At(0)->GetUV(&u0, &v0, &u1, &v1);
  EXPECT_FLOAT_EQ(u0, 0.5f / 64);
  EXPECT_FLOAT_EQ(v1, 16.5f / 32);
  EXPECT_EQ(list->At(0)->GetWidth(), 32);
  EXPECT_TRUE(list->At(0)->GetTexture().IsReady());
  // A compound frame: the compound's size, no texture.
  EXPECT_TRUE(list->At(1)->GetTexture().IsNull());
  EXPECT_TRUE(list->At(1)->GetCompoundSurface().IsReady());
  EXPECT_EQ(list->At(1)->GetWidth(), 40);
  EXPECT_EQ(list->At(1)->GetHeight(), 30);
  // Neither: empty.
  EXPECT_TRUE(list->At(2)->GetTexture().IsNull());
  EXPECT_TRUE(list->At(2)->GetCompoundSurface().IsNull());
  EXPECT_EQ(list->At(2)->GetWidth(), 0);
  // A picture without a texture name keeps its size.
  EXPECT_TRUE(list->At(3)->GetTexture().IsNull());
  EXPECT_EQ(list->At(3)->GetWidth(), 11);
  EXPECT_EQ(list->At(3)->GetHeight(), 13);
}

TEST_F(RoomTest, ObjectVisibilityFollowsTheObjectNodeMode) {
  const Room* room = GetReadyRoom(Load("modes", R"(
room 2 modes
picture 1822 985
object 1
object 2
object 3
object 4
object 5
node ObjectNode 0 2 1
node ObjectNode 0 3 2
node ObjectNode 0 4 3
node ObjectNode 0 5 7
)"));
  ASSERT_NE(room, nullptr);
  struct Case {
    uint32_t object;
    bool drawnAt0, drawnAt1;
  } cases[] = {{1, false, true}, {2, true, false}, {3, true, true}, {4, false, false}, {5, false, true}};
  for (const Case& c : cases) {
    const RoomObject* object = room->FindObject(c.object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->IsDrawn(0), c.drawnAt0) << c.object;
    EXPECT_EQ(object->IsDrawn(1), c.drawnAt1) << c.object;
  }
}

TEST_F(RoomTest, BuildsAtMostTheLimitsAndLaterGroupsReplaceEarlierOnes) {
  std::string source = "room 3 limits\npicture 1822 985\nobject 9\nimage - 0 0 1 1 0 0\nobject 9\n";
  for (int i = 0; i < 18; ++i) {
    source += "image - 0 0 " + std::to_string(i + 1) + " 1 0 0\n";
    if (i == 15) {
      for (int l = 0; l < 6; ++l) source += "image-layer - 0 0 1 1 " + std::to_string(l) + "\n";
    }
  }
  for (int i = 0; i < 6; ++i) source += "layer " + std::to_string(i) + " 1 1\n";
  const Room* room = GetReadyRoom(Load("limits", source));
  ASSERT_NE(room, nullptr);
  const RoomObject* object = room->FindObject(9);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetImageCount(), 16);
  EXPECT_EQ(object->GetImage(0)->width, 1);  // the second group's first image
  EXPECT_EQ(object->GetImage(15)->width, 16);
  EXPECT_EQ(object->GetImage(15)->layerCount, 4u);
  EXPECT_EQ(room->GetBackground().layerCount, 4u);
  EXPECT_EQ(room->FindBackgroundLayer(4), nullptr);
  EXPECT_NE(room->FindBackgroundLayer(3), nullptr);
}

TEST_F(RoomTest, NodesAndProgramsAreCopied) {
  const Room* room = GetReadyRoom(Load("hall", kHall));
  ASSERT_NE(room, nullptr);
  std::vector<const uint8_t*> nodes;
  const uint32_t id = room->CollectNodes(*FindRoomNodeType("objectnode"), &nodes);
  EXPECT_EQ(id, qon::HashName("ObjectNode"));
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(qon::LoadLE32(nodes[1]), 6u);
  EXPECT_EQ(room->FindNode(*FindRoomNodeType("ObjectNode"), 1), nodes[1]);
  const uint8_t* globals = room->FindNode(*FindRoomNodeType("GlobalsNode"), 0);
  ASSERT_NE(globals, nullptr);
  EXPECT_EQ(qon::LoadLEFloat(globals + 4), 2.0f);
  EXPECT_EQ(qon::LoadLE32(globals + 68), 0u);  // padded to the type's 72 bytes
  EXPECT_EQ(room->FindNode(*FindRoomNodeType("PlantNode"), 0), nullptr);
  // A "hash:" word names a frame list by its name hash, whatever the letter case.
  const uint8_t* animation = room->FindNode(*FindRoomNodeType("AnimationNode"), 0);
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(qon::LoadLE32(animation + 4), qon::HashName("walk"));
  EXPECT_NE(room->FindFrameList(static_cast<int32_t>(qon::LoadLE32(animation + 4))), nullptr);
  EXPECT_EQ(qon::LoadLEFloat(animation + 8), 2.5f);

  EXPECT_EQ(room->GetConditionProgram(-1), nullptr);
  EXPECT_EQ(room->GetConditionProgram(2), nullptr);
  ASSERT_NE(room->GetConditionProgram(0), nullptr);
  EXPECT_EQ((*room->GetConditionProgram(0))[0], 0u);  // "and"
  ASSERT_EQ(room->GetConditionProgram(1)->Count(), 1u);
  EXPECT_EQ((*room->GetConditionProgram(1))[0], 12u);  // "true"
}

TEST_F(RoomTest, ANodeShorterThanItsTypeIsLeftOutAlone) {
  RoomSource source;
  std::string error;
  ASSERT_TRUE(ParseRoomSource("room 4 short\npicture 1822 985\nobject 2\nnode ObjectNode 0 2 3\n", &source, &error));
  source.nodes.push_back({qon::HashName("GlobalsNode"), 0, std::vector<uint8_t>(8)});  // needs 72 bytes
  source.nodes.push_back({0x1234u, 0, std::vector<uint8_t>(2)});                        // unknown type: any size
  WriteFile("rooms/short.room", WriteRoomData(source));
  qon::ResourceHandle handle = world_.Manager().GetByClass("Room", qon::String("rooms/short.room"));
  world_.Manager().EnsureLoaded(handle);
  const Room* room = GetReadyRoom(handle);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->GetNodeCount(), 2u);
  EXPECT_EQ(room->FindNode(*FindRoomNodeType("GlobalsNode"), 0), nullptr);
  EXPECT_FALSE(room->FindObject(2)->IsDrawn(1));  // its ObjectNode (mode 3) still applies
}

TEST_F(RoomTest, ALoaderJobReadsTheRoomAndItsTexturesWhileYielding) {
  RoomSource source;
  std::string error;
  ASSERT_TRUE(ParseRoomSource(kHall, &source, &error)) << error;
  WriteFile("rooms/job.room", WriteRoomData(source));
  if (!qon::ThreadManager::Instance().IsInitialized()) {
    ASSERT_TRUE(qon::ThreadManager::Instance().Initialize());
  }
  ASSERT_TRUE(qon::AsyncIO::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap()));
  qon::ResourceManager* manager = &world_.Manager();
  {
    qon::ResourceHandle handle = manager->GetByClass("Room", qon::String("rooms/job.room"));
    ASSERT_TRUE(manager->LoadLocked(handle, qon::ResourceManager::kBackground));
    int updates = 0;
    while (updates < 100000 && !handle.IsReady()) {
      manager->Update();
      ++updates;
    }
    EXPECT_GT(updates, 1);  // the job yielded at least once
    const Room* room = GetReadyRoom(handle);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->FindObject(5)->GetImage(0)->texture.IsReady());
    EXPECT_FLOAT_EQ(room->FindObject(5)->GetImage(0)->uv.halfSize.x, 5.0f / 64);
  }
  manager->Update();
  qon::AsyncIO::Instance().Shutdown();
  qon::ThreadManager::Instance().ReleaseFinishedThreads();
}

TEST_F(RoomTest, AFileThatIsMissingOrMalformedFailsTheLoad) {
  WriteFile("rooms/bad.room", std::vector<uint8_t>(40, 0));  // shorter than the header
  std::string file, why;
  world_.Manager().TakeLoadFault(&file, &why);
  for (const char* name : {"rooms/bad.room", "rooms/absent.room"}) {
    qon::ResourceHandle handle = world_.Manager().GetByClass("Room", qon::String(name));
    EXPECT_FALSE(world_.Manager().EnsureLoaded(handle)) << name;
    EXPECT_EQ(GetReadyRoom(handle), nullptr);
  }
  // The malformed one is told against its file, the field in the why; one
  // that is not there is told by whoever needed it, as missing.
  ASSERT_TRUE(world_.Manager().TakeLoadFault(&file, &why)) << "the malformed room was not told";
  EXPECT_EQ(file, "rooms/bad.room");
  EXPECT_EQ(why.rfind("RoomData at byte 0", 0), 0u) << why;
  EXPECT_FALSE(world_.Manager().TakeLoadFault(&file, &why)) << file << ": " << why;
  EXPECT_TRUE(FindRoomDataFault("rooms/absent.room", &why));
  EXPECT_EQ(why, "the file is missing");
}

// A ready handle of another kind of resource (the effect handlers ask for the
// host's current room, whatever it holds) is no room, and nothing looks into it.
TEST_F(RoomTest, AReadyHandleOfAnotherKindIsNoRoom) {
  scene_test::ReadyHandles other;
  const qon::ResourceHandle handle = other.Make("rooms/hall.room");
  ASSERT_TRUE(handle.IsReady());
  EXPECT_EQ(GetReadyRoom(handle), nullptr);
}

// The effect handlers of a loaded room come from its own nodes: the plants in
// rising y, the volume lighting named after the room's number and name.
TEST_F(RoomTest, TheEffectHandlersAreBuiltFromTheLoadedRoomsNodes) {
  const qon::ResourceHandle handle = Load("lit", R"(
room 7 hall
picture 1822 985
node PlantNode 0 0 0 0 5.0
node PlantNode 1 0 0 0 1.0
node VolumeLightingSettingsNode 0 0
)");
  ASSERT_NE(GetReadyRoom(handle), nullptr);
  scene_test::RecordingHost host;
  host.room = handle;
  CustomGameStateManager manager;
  manager.Init(&host);
  manager.BuildRoomHandlers(handle, nullptr);
  std::vector<uint32_t> plants;
  std::string volumeTexture;
  for (uint32_t i = 0; i < manager.GetHandlerCount(); ++i) {
    if (auto* plant = dynamic_cast<PlantHandler*>(manager.GetHandler(i))) plants.push_back(plant->GetNode().nodeId);
    if (auto* volume = dynamic_cast<VolumeLightingHandler*>(manager.GetHandler(i))) volumeTexture = volume->GetTexturePath();
  }
  EXPECT_EQ(plants, (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(volumeTexture, "textures/lighting/007-hall.png");
  EXPECT_EQ(manager.GetHandlerCount(), 6u);  // with the sound nodes, highlighting and palette handlers

  RoomNodeSource source;
  EXPECT_FALSE(ReadRoomNodeSource(qon::ResourceHandle(), &source));
  manager.Shutdown();
}

}  // namespace
