/*
 * Checks drawing, hit tests and redraw marking, mostly against rooms put together byte by byte in
 * memory. Small builders nest blocks into image chunks, LoadRoom turns a list of TestObject into a
 * room resource with its object table, and Run sets up heap and tables inside an engine job, so
 * that a fatal error comes back as a result to compare. States in the object table are copies:
 * after putState a test must call refreshObjectStates before the room pass or a parent check can
 * see the change. The last test instead builds a data folder and enters its room through
 * startScene.
 */
#include "classic/graphics/object_images.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/classic_data_format.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/engine_tables.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/screen_ops.h"
#include "classic/graphics/strip_codecs.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/engine/data_files.h"
#include "classic/engine/room_ops.h"
#include "classic/engine/script_state.h"
#include "runtime/byte_order.h"
#include "tools/classic/classic_test_data.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

namespace fmt = vrask::format;
using Bytes = std::vector<uint8_t>;

// The big-endian length counts the 8-byte header as well: 4 bytes of contents give 12. Blocks nest
// by passing one as the contents of another.
Bytes block(const char* tag, const Bytes& contents) {
  Bytes out(8);
  std::memcpy(out.data(), tag, 4);
  qon::StoreBE32(out.data() + 4, static_cast<uint32_t>(contents.size() + 8));
  out.insert(out.end(), contents.begin(), contents.end());
  return out;
}

Bytes join(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Puts a table of little-endian strip offsets before the strips. Offsets count from the start of
// the block, header included: with two 65-byte strips the first is at 8 + 2 x 4 = 16 and the
// second at 81.
Bytes smap(const std::vector<Bytes>& strips) {
  Bytes contents(4 * strips.size());
  uint32_t at = 8 + static_cast<uint32_t>(contents.size());
  for (size_t k = 0; k < strips.size(); ++k) {
    qon::StoreLE32(contents.data() + 4 * k, at);
    at += static_cast<uint32_t>(strips[k].size());
  }
  for (const Bytes& strip : strips) contents.insert(contents.end(), strip.begin(), strip.end());
  return block("SMAP", contents);
}

// Raw strip whose pixels are base + row x 8 + column.
Bytes rawStrip(int height, int base) {
  // The method byte comes first, then the rows from the top, so 8 rows make 65 bytes. Values are
  // cut to one byte; keep base + height x 8 at 256 or less, or they wrap.
  Bytes strip = {kMethodRaw};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 8; ++x) strip.push_back(static_cast<uint8_t>(base + y * 8 + x));
  }
  return strip;
}

// An "OBIM" whose state images are given by tag ("IM01", ...).
Bytes obim(int number, const std::vector<std::pair<const char*, Bytes>>& images) {
  // Only the number is filled in, because drawObject takes position and size from the room table.
  // The 22 bytes make a block of 30, so the first image starts at 8 + 30 = 38, which the damage
  // test counts on.
  Bytes header(18 + 4);
  qon::StoreLE16(header.data(), static_cast<uint16_t>(number));
  Bytes contents = block("IMHD", header);
  for (const auto& image : images) {
    const Bytes im = block(image.first, image.second);
    contents.insert(contents.end(), im.begin(), im.end());
  }
  return block("OBIM", contents);
}

// One row of the room-object table, with x and width in strips and y and height in 8-row units.
// parent is a table index counted from 1, not an object number, and 0 means no parent.
struct TestObject {
  int number, x, y, width, height;
  int parent = 0;
  int parentState = 0;  // the state the parent must be in
  Bytes image;          // its OBIM, or empty
};

class ObjectImagesTest : public ::testing::Test {
 protected:
  // Engine state is global, so a test that left its room or queue behind would change the next
  // one.
  void SetUp() override { resetWholeEngine(); }
  void TearDown() override { resetWholeEngine(); }

  // Runs body with small tables and only the resource types needed here. The limits are filled in
  // before allocEngineTables, and body comes last because it works on those tables. A fatal error
  // ends body at that point and is reported in the returned EngineExit.
  static EngineExit Run(const std::function<void()>& body) {
    return runEngineJob([&] {
      initHeap(1024);
      registerResourceType(kResRoom, fmt::kTagROOM, 10, "room", true);
      registerResourceType(kResBuffer, fmt::kTagNONE, 10, "buffer", false);
      registerResourceType(kResFlobject, fmt::kTagNONE, 4, "flobject", false);
      registerResourceType(kResVerb, fmt::kTagNONE, 10, "verb", false);
      uint16_t* maxs = vraskState().data.maxs;
      maxs[fmt::kMaxsVariables] = 100;
      maxs[fmt::kMaxsBitVariables] = 64;
      maxs[fmt::kMaxsRoomObjects] = 20;
      maxs[fmt::kMaxsArrays] = 4;
      maxs[fmt::kMaxsVerbs] = 10;
      maxs[fmt::kMaxsInventory] = 4;
      maxs[fmt::kMaxsFlobjects] = 4;
      // Hit tests and drawing skip object numbers from this limit up, so rooms made by LoadRoom
      // need numbers below 100.
      maxs[fmt::kMaxsGlobalObjects] = 100;
      allocEngineTables();
      body();
    });
  }

  // Room 1 of the given width holding the objects, in table order from entry 1.
  static void LoadRoom(int widthPixels, const std::vector<TestObject>& objects) {
    Bytes contents;
    std::vector<uint32_t> offsets;
    for (const TestObject& o : objects) {
      // Offsets count from the start of the ROOM block, hence 8 for its header. An object without
      // an image gets 0, which objectImageChunk takes as none.
      offsets.push_back(o.image.empty() ? 0 : 8 + static_cast<uint32_t>(contents.size()));
      contents.insert(contents.end(), o.image.begin(), o.image.end());
    }
    const Bytes room = block("ROOM", contents);
    std::memcpy(allocGlob(kResRoom, 1, static_cast<int32_t>(room.size())), room.data(), room.size());
    VraskState& v = vraskState();
    v.currentRoom = 1;
    v.room.resourceRoom = 1;
    v.room.widthPixels = widthPixels;
    v.room.height = 144;
    v.room.objectCount = static_cast<int>(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
      const TestObject& o = objects[i];
      uint8_t* entry = roomObjectEntry(static_cast<int>(i) + 1);
      qon::StoreLE32(entry, offsets[i]);
      qon::StoreLE16(entry + 8, static_cast<uint16_t>(o.number));
      qon::StoreLE16(entry + 10, static_cast<uint16_t>(o.x));
      qon::StoreLE16(entry + 12, static_cast<uint16_t>(o.y));
      qon::StoreLE16(entry + 14, static_cast<uint16_t>(o.width));
      qon::StoreLE16(entry + 16, static_cast<uint16_t>(o.height));
      entry[19] = static_cast<uint8_t>(o.parent);
      // Stored in the high nibble, the form parentChainHolds compares: state 3 becomes 0x30.
      entry[20] = static_cast<uint8_t>(o.parentState << 4);
      putOwner(o.number, 15);
    }
    initVirtualScreens(0, 144);
    // 160 puts the window's left edge at strip 0 and 168 moves it to strip 1, as the mode test
    // asserts.
    setVisibleStrips(160);
  }

  // Both buffers hold 320 bytes a row: row 8, column 16 is at 8 x 320 + 16 = 2576.
  static const uint8_t* Pixels() { return getGlob(kResBuffer, kMainBuffer); }
  static const uint8_t* Back() { return getGlob(kResBuffer, kBackBuffer); }
};

TEST_F(ObjectImagesTest, FindsObjectsByBoxStateParentAndClass) {
  const EngineExit exit = Run([] {
    LoadRoom(320, {
                      {10, 2, 3, 2, 1},              // entry 1: x 16..31, y 24..31
                      {11, 10, 0, 4, 4, 3, 1},       // entry 2: child of entry 3 in state 1
                      {12, 20, 0, 1, 1},             // entry 3
                      {13, 30, 0, 2, 2},             // entry 4: made untouchable below
                      {14, 0, 0, 8, 8},              // entry 5: behind entry 1
                      {15, 36, 0, 1, 1, 7, 0},       // entry 6: child of entry 7 ...
                      {16, 37, 0, 1, 1, 6, 0},       // entry 7: ... which is its child: a loop
                  });
    putClass(13, 32, true);
    refreshObjectStates();
    struct Case {
      int x, y, expected;
    };
    // Point (16, 24) is unit (2, 3), inside both entry 1 and entry 5, and entry 1 is met first.
    // Point (32, 24) is unit (4, 3), past entry 1's last strip 3, so entry 5 gets it.
    const Case cases[] = {
        {16, 24, 10}, {31, 31, 10},  // the first entry that holds the point wins
        {32, 24, 14}, {15, 24, 14},  {0, 0, 14},    {63, 63, 14}, {64, 0, 0},
        {-1, 24, 0},  {16, -1, 0},   // left of and above the room, not in the first unit
        {80, 8, 0},                  // the parent is in state 0, not 1
        {160, 0, 12}, {240, 0, 0},   {248, 8, 0},   // class 32
        {288, 0, 0},  {296, 0, 0},   // the loop of parents never holds
    };
    for (const Case& c : cases) EXPECT_EQ(findObjectAt(c.x, c.y), c.expected) << c.x << "," << c.y;
    putState(12, 1);
    EXPECT_EQ(findObjectAt(80, 8), 0) << "states reach the table once a pass";
    refreshObjectStates();
    EXPECT_EQ(findObjectAt(80, 8), 11);
    // Pixel (111, 31) is unit (13, 3), the last strip and the last row unit of object 11, which
    // covers strips 10 to 13 and row units 0 to 3.
    EXPECT_EQ(objectAtPoint(111, 31), 11);
    putClass(13, 32, false);
    EXPECT_EQ(findObjectAt(248, 8), 13);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(ObjectImagesTest, QueuedObjectIsDrawnIntoItsStripsWithTheImageOfItsState) {
  const EngineExit exit = Run([] {
    const Bytes image = obim(10, {{"IM01", smap({rawStrip(8, 0), rawStrip(8, 100)})},
                                  {"IM03", smap({rawStrip(8, 50), rawStrip(8, 150)})}});
    LoadRoom(320, {{10, 2, 1, 2, 1, 0, 0, image}});
    // This call sets the state as well as queueing the object. No refresh follows, since a queued
    // draw reads the global state and not the table's copy.
    queueObjectDraw(10, 1);
    EXPECT_EQ(getState(10), 1);
    drawQueuedObjects();
    EXPECT_EQ(vraskState().objectDraw.count, 0);
    // Strip 2 holds image strip 0, strip 3 image strip 1, from row 8.
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        const size_t at = static_cast<size_t>(8 + row) * 320;
        // ASSERT leaves the body at the first wrong pixel, where EXPECT could print up to 192
        // failures.
        ASSERT_EQ(Pixels()[at + 16 + col], row * 8 + col);
        ASSERT_EQ(Pixels()[at + 24 + col], 100 + row * 8 + col);
        ASSERT_EQ(Back()[at + 24 + col], 100 + row * 8 + col);
      }
    }
    EXPECT_EQ(Pixels()[7 * 320 + 16], 0);           // above the object: untouched
    EXPECT_EQ(Pixels()[16 * 320 + 16], 0);          // below it
    EXPECT_EQ(Pixels()[8 * 320 + 32], 0);           // right of it
    EXPECT_TRUE(gfxUsageBits()[2] & kUsageObject);
    EXPECT_TRUE(gfxUsageBits()[3] & kUsageObject);
    EXPECT_FALSE(gfxUsageBits()[4] & kUsageObject);
    const VirtScreen& vs = virtualScreens().screens[kMainScreen];
    EXPECT_EQ(vs.tdirty[3], 0);  // the screen started fully dirty
    EXPECT_EQ(vs.bdirty[3], 144);

    queueObjectDraw(10, 3);
    drawQueuedObjects();
    // Column 25 is the second column of strip 3 and row 9 the object's second row, so the value is
    // 150 + 8 + 1. It must still be there after the request for state 2, which has no image.
    EXPECT_EQ(Pixels()[9 * 320 + 25], 150 + 9);
    // A state without an image draws nothing.
    queueObjectDraw(10, 2);
    drawQueuedObjects();
    EXPECT_EQ(Pixels()[9 * 320 + 25], 150 + 9);
    // An object that is not in the room is not queued.
    queueObjectDraw(20, 1);
    EXPECT_EQ(vraskState().objectDraw.count, 0);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(ObjectImagesTest, ModesDrawOnlyTheNewlyVisibleStrip) {
  // The object covers room strips 38-41; the window shows strips 1-40.
  struct Case {
    int mode;
    bool flagged;
    int firstDrawn, lastDrawn;  // -1: nothing
  };
  // Mode 1 allows only window strip 1, which the object does not cover, and mode 2 only strip 40.
  // With the flag set, mode 2 draws all visible strips, 38 to 40; strip 41 is outside the window
  // in every case.
  const Case cases[] = {{0, false, 38, 40}, {1, false, -1, -1}, {2, false, 40, 40}, {2, true, 38, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each case needs a new engine: usage bits and back-buffer pixels left by the case before
    // would look like drawn strips.
    resetWholeEngine();
    const EngineExit exit = Run([&] {
      std::vector<Bytes> strips;
      // A different base for each strip shows which image strip landed where: room strip 38 must
      // hold 10 and strip 40 must hold 30.
      for (int k = 0; k < 4; ++k) strips.push_back(rawStrip(8, 10 * (k + 1)));
      LoadRoom(640, {{10, 38, 0, 4, 1, 0, 0, obim(10, {{"IM01", smap(strips)}})}});
      setVisibleStrips(168);
      ASSERT_EQ(virtualScreens().firstStrip, 1);
      putState(10, 1);
      // The room pass skips entries whose copied state is 0, so without this no case would draw.
      refreshObjectStates();
      virtualScreens().stripsFlagged = c.flagged;
      drawRoomObjects(c.mode);
      for (int s = 37; s <= 41; ++s) {
        const bool drawn = c.firstDrawn >= 0 && s >= c.firstDrawn && s <= c.lastDrawn;
        // Room strip s starts at byte s x 8. With the window at strip 1 the top row runs from byte
        // 8 to byte 327, so strip 40 is still in it, at byte 320.
        EXPECT_EQ(Back()[s * 8], drawn ? 10 * (s - 37) : kBackBufferFill) << s;
        EXPECT_EQ((gfxUsageBits()[s] & kUsageObject) != 0, drawn) << s;
      }
    });
    EXPECT_FALSE(exit.fatal) << exit.message;
  }
}

TEST_F(ObjectImagesTest, RoomObjectsNeedAStateAndTheirParentsState) {
  const EngineExit exit = Run([] {
    // Parent 2 is the table index of object 11, which must be in state 3 before object 10 is
    // drawn.
    LoadRoom(320, {{10, 0, 0, 1, 1, 2, 3, obim(10, {{"IM01", smap({rawStrip(8, 1)})}})},
                   {11, 5, 0, 1, 1, 0, 0, obim(11, {{"IM01", smap({rawStrip(8, 2)})}})},
                   {12, 6, 0, 1, 1, 0, 0, obim(12, {{"IM01", smap({rawStrip(8, 3)})}})}});
    putState(10, 1);
    putState(11, 2);  // not the state 3 that object 10 requires; and no image for it
    refreshObjectStates();
    drawRoomObjects(0);
    EXPECT_EQ(Back()[0], kBackBufferFill);     // hidden by its parent's state
    EXPECT_EQ(Back()[48], kBackBufferFill);    // state 0 is never drawn
    // State 3 has no image for object 11 itself. A parent needs only the right state to release
    // its child, not a picture of its own.
    putState(11, 3);
    refreshObjectStates();
    drawRoomObjects(0);
    EXPECT_EQ(Back()[0], 1);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(ObjectImagesTest, OffScreenQueuedObjectIsDroppedAndMarkingFlagsItsStrips) {
  const EngineExit exit = Run([] {
    // Strips 60 and 61 lie to the right of the window, strips 0 to 39. drawObject returns before
    // it sets a usage bit, and the queue is emptied all the same.
    LoadRoom(640, {{10, 60, 0, 2, 1, 0, 0, obim(10, {{"IM01", smap({rawStrip(8, 5), rawStrip(8, 6)})}})}});
    queueObjectDraw(10, 1);
    drawQueuedObjects();
    EXPECT_EQ(vraskState().objectDraw.count, 0);
    EXPECT_EQ(gfxUsageBits()[60], 0u);
    // Marking does not look at the window, so strips out of view get their bit too. Strips 59 and
    // 62 would show a range that is one too wide.
    markObjectForRedraw(10);
    EXPECT_TRUE(virtualScreens().stripsFlagged);
    EXPECT_EQ(gfxUsageBits()[59], 0u);
    EXPECT_EQ(gfxUsageBits()[60], kUsageBackground);
    EXPECT_EQ(gfxUsageBits()[61], kUsageBackground);
    EXPECT_EQ(gfxUsageBits()[62], 0u);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

// Marking is by the room's own list: an object an actor has taken (its owner
// is no longer the room) still has its place in the picture, and that place
// is drawn again without it; an object the room does not list marks nothing.
TEST_F(ObjectImagesTest, MarkingFlagsTheRoomsPlaceOfTheObjectWhoeverOwnsIt) {
  struct Case {
    const char* name;
    int object, owner;
    bool flagged;
  };
  // Object 11 has no entry in the room table, so markObjectStrips returns before it sets a bit or
  // the flag, although the object's owner is 15.
  const Case cases[] = {{"lying in the room", 10, 15, true},
                        {"taken by actor 1", 10, 1, true},
                        {"not listed in the room", 11, 15, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetWholeEngine();
    const EngineExit exit = Run([&] {
      LoadRoom(320, {{10, 12, 14, 2, 1, 0, 0, obim(10, {{"IM01", smap({rawStrip(8, 5), rawStrip(8, 6)})}})}});
      putOwner(c.object, c.owner);
      markObjectForRedraw(c.object);
      EXPECT_EQ(virtualScreens().stripsFlagged, c.flagged);
      for (int s = 11; s <= 14; ++s) {
        EXPECT_EQ(gfxUsageBits()[s], c.flagged && (s == 12 || s == 13) ? kUsageBackground : 0u) << s;
      }
    });
    EXPECT_FALSE(exit.fatal) << exit.message;
  }
}

TEST_F(ObjectImagesTest, DrawQueueHoldsEightyObjects) {
  const EngineExit exit = Run([] {
    LoadRoom(320, {{10, 0, 0, 1, 1}});
    // Repeated requests are not merged: the same object takes 80 entries, and the next request
    // ends the job.
    for (int i = 0; i < 80; ++i) queueObjectDraw(10, 1);
    EXPECT_EQ(vraskState().objectDraw.count, 80);
    queueObjectDraw(10, 1);
  });
  EXPECT_TRUE(exit.fatal);
  EXPECT_NE(exit.message.find("Draw object que overflow"), std::string::npos) << exit.message;
}

TEST_F(ObjectImagesTest, DamagedImageDataDrawsNothingOrStopsClearly) {
  // The damage functions rely on this layout: IMHD at 8, IM01 at 38, SMAP at 46, its one strip
  // offset at 54 and the strip at 58, 123 bytes in all.
  const Bytes good = obim(10, {{"IM01", smap({rawStrip(8, 7)})}});
  struct Case {
    const char* name;
    std::function<void(Bytes*, uint8_t*)> damage;  // the OBIM bytes, the room-table entry
    bool fatal;
  };
  // In the first two cases blockAt finds that the block does not fit in the room, so the object
  // counts as having no image and the draw ends quietly. Damage further inside the image must end
  // in a fatal error.
  const Case cases[] = {
      {"table offset past the room", [](Bytes*, uint8_t* e) { qon::StoreLE32(e, 0x7FFFFFF0); }, false},
      {"OBIM longer than the room", [](Bytes* b, uint8_t*) { qon::StoreBE32(b->data() + 4, 5000); }, false},
      {"IM01 longer than its OBIM", [](Bytes* b, uint8_t*) { qon::StoreBE32(b->data() + 8 + 30 + 4, 900); }, true},
      {"strip offset past the SMAP", [](Bytes* b, uint8_t*) { qon::StoreLE32(b->data() + 8 + 30 + 8 + 8, 999); }, true},
      {"strip cut short", [](Bytes* b, uint8_t*) { b->resize(b->size() - 20); qon::StoreBE32(b->data() + 4, static_cast<uint32_t>(b->size()));
                                                   // The enclosing lengths are corrected along with the
                                                   // cut, so that only the strip itself is too short:
                                                   // 45 of its 65 bytes remain.
                                                   qon::StoreBE32(b->data() + 38 + 4, static_cast<uint32_t>(b->size() - 38));
                                                   qon::StoreBE32(b->data() + 46 + 4, static_cast<uint32_t>(b->size() - 46)); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetWholeEngine();
    const EngineExit exit = Run([&] {
      Bytes image = good;
      LoadRoom(320, {{10, 0, 0, 1, 1}});
      c.damage(&image, roomObjectEntry(1));
      const Bytes room = block("ROOM", image);
      // The room is replaced after the damage, since its block must be built from the damaged
      // bytes. The object table is kept apart from the room resource, so its entry stays as it was
      // set.
      freeGlob(kResRoom, 1);
      std::memcpy(allocGlob(kResRoom, 1, static_cast<int32_t>(room.size())), room.data(), room.size());
      // LoadRoom left offset 0 for an object without an image. Only the first case sets an offset
      // of its own; the others get 8, right behind the ROOM header.
      if (qon::LoadLE32(roomObjectEntry(1)) == 0) qon::StoreLE32(roomObjectEntry(1), 8);
      queueObjectDraw(10, 1);
      drawQueuedObjects();
      // Reached only when the job has not ended in a fatal error; the picture must then be
      // untouched.
      EXPECT_EQ(Back()[0], kBackBufferFill);
    });
    EXPECT_EQ(exit.fatal, c.fatal) << exit.message;
  }
}

TEST_F(ObjectImagesTest, FlobjectImageComesFromItsResource) {
  const EngineExit exit = Run([] {
    LoadRoom(320, {{10, 4, 0, 1, 1}});
    // The code block is 8 + 4 = 12 bytes long, so the image starts at 8 + 12 = 20 in the resource.
    const Bytes flob = block("FLOB", join({block("OBCD", Bytes(4)), obim(10, {{"IM01", smap({rawStrip(8, 9)})}})}));
    std::memcpy(allocGlob(kResFlobject, 2, static_cast<int32_t>(flob.size())), flob.data(), flob.size());
    // The entry's room offset is 0, so the pixel checked below can come only from the flobject.
    roomObjectEntry(1)[22] = 2;
    queueObjectDraw(10, 1);
    drawQueuedObjects();
    // Strip 4 starts at column 32, and row 1, column 1 of the raw strip holds 9 + 8 + 1 = 18.
    EXPECT_EQ(Back()[32 + 320 + 1], 9 + 8 + 1);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(ObjectImagesTest, ActorsAreFoundWhereTheyWereDrawnThisPass) {
  const EngineExit exit = Run([] {
    LoadRoom(320, {});
    // No actor is drawn here: the bits of actors 2 and 4 are set by hand for strip 5, which is
    // pixels 40 to 47.
    gfxUsageBits()[5] = (1u << 2) | (1u << 4);
    actorRecord(2).top = 50;
    actorRecord(2).bottom = 60;
    actorRecord(4).top = 40;
    actorRecord(4).bottom = 90;
    struct Case {
      int x, y, expected;
    };
    // At y 55 both actors match and the lower number wins; at y 61 actor 2 has ended and actor 4
    // is found. Column 48 is strip 6, which has no bits, and -3 falls in strip -1.
    const Case cases[] = {{40, 55, 2}, {47, 50, 2}, {40, 60, 2}, {40, 61, 4}, {40, 39, 0}, {48, 55, 0}, {-3, 55, 0}};
    for (const Case& c : cases) EXPECT_EQ(findActorAt(c.x, c.y), c.expected) << c.x << "," << c.y;
    // The class takes actor 2 out of the search, which then goes on to actor 4 behind it.
    putClass(2, 32, true);
    EXPECT_EQ(findActorAt(40, 55), 4);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(ObjectImagesTest, VerbImageIsDrawnStraightIntoItsScreen) {
  const EngineExit exit = Run([] {
    LoadRoom(320, {});
    // 16 bytes make a block of 24, the least from which drawVerbImage reads a size. Its offsets
    // include the block header, so the width at 12 here is at 20 there.
    Bytes header(16);
    qon::StoreLE16(header.data(), 7);        // image number
    qon::StoreLE16(header.data() + 12, 16);  // width
    qon::StoreLE16(header.data() + 14, 12);  // height: whole 8-row units are drawn
    const Bytes verb = block("OBIM", join({block("IMHD", header), block("IM01", smap({rawStrip(8, 20), rawStrip(8, 90)}))}));
    std::memcpy(allocGlob(kResVerb, 1, static_cast<int32_t>(verb.size())), verb.data(), verb.size());
    int right = 0, bottom = 0;
    // The verb screen starts at row 144, so y 150 is row 6 of its buffer. The bottom edge is 158
    // because only 8 of the 12 rows are drawn.
    EXPECT_EQ(drawVerbImage(1, 16, 150, &right, &bottom), 0);
    EXPECT_EQ(right, 32);
    EXPECT_EQ(bottom, 158);
    const uint8_t* pixels = getGlob(kResBuffer, kVerbBuffer);
    EXPECT_EQ(pixels[6 * 320 + 16], 20);
    EXPECT_EQ(pixels[13 * 320 + 31], 90 + 63);
    EXPECT_EQ(pixels[14 * 320 + 16], 0);
    EXPECT_EQ(pixels[6 * 320 + 32], 0);
    // No screen holds row 200, so the call returns before it looks for the image.
    EXPECT_EQ(drawVerbImage(1, 16, 200, &right, &bottom), -1);
    const Bytes bare = block("OBIM", block("IMHD", header));
    freeGlob(kResVerb, 1);
    std::memcpy(allocGlob(kResVerb, 1, static_cast<int32_t>(bare.size())), bare.data(), bare.size());
    // Without an IM01 block this call ends the job, so it has to come last; the message is checked
    // outside.
    drawVerbImage(1, 16, 150, &right, &bottom);
  });
  EXPECT_TRUE(exit.fatal);
  EXPECT_NE(exit.message.find("No image for verb 1"), std::string::npos) << exit.message;
}

// The demo's hall: a key and a door, the key with a picture of colour 7.
TEST_F(ObjectImagesTest, BuiltRoomObjectsAreFoundAndDrawnAfterRoomEntry) {
  const std::string source =
      "maxs variables=200 bit-variables=256 room-objects=10 arrays=20 verbs=30 flobjects=4 inventory=20\n"
      "maxs rooms=10 scripts=120 sounds=4 charsets=4 costumes=4 objects=200\n"
      "room 1 name=hall disk=1 width=320 height=144\n"
      "charset 1 room=1 size=300\n"
      "object 100 owner=15\nobject 101 owner=15\n"
      "room-object 100 room=1 x=96 y=112 width=16 height=8 name=\"key\" image-fill=7\n"
      "room-object 101 room=1 x=280 y=40 width=32 height=96 name=\"door\"\n";
  // Declared outside the job, so the folder lasts until the engine has finished with its files.
  classic_builder::ScopedDataFolder folder;
  folder.Write(classic_asm::BuildScriptData("script 1 room=1\n  end_script\nend\n", source));
  const EngineExit exit = runEngineJob([] {
    openBuiltData(256);
    initVirtualScreens(0, 144);
    startScene(1, 0, 0);
    struct Case {
      int x, y, expected;
    };
    // The source text gives pixels: the key covers columns 96 to 111 and rows 112 to 119. Point
    // (112, 119) is one column too far right and (100, 111) one row too high.
    const Case cases[] = {{96, 112, 100}, {111, 119, 100}, {112, 119, 0}, {100, 111, 0},
                          {280, 40, 101}, {311, 135, 101}, {312, 100, 0}, {0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(objectAtPoint(c.x, c.y), c.expected) << c.x << "," << c.y;
    // The hit cases above need no state, but the room pass draws the key only once its table copy
    // is non-zero, hence the refresh before the redraw.
    putState(100, 1);
    refreshObjectStates();
    scriptState().fullRedraw = true;
    redrawBackground();
    const uint8_t* pixels = getGlob(kResBuffer, kMainBuffer);
    EXPECT_EQ(pixels[112 * 320 + 96], 7);
    EXPECT_EQ(pixels[119 * 320 + 111], 7);
    EXPECT_NE(pixels[119 * 320 + 112], 7);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

}  // namespace
}  // namespace vrask
