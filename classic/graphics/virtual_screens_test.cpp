/*
 * Builds small rooms in memory, or once on disk, and checks how a picture travels from strip data
 * to the back and main buffers and on to the host screen. The in-memory helpers nest tagged blocks
 * into a ROOM resource, which the fixture installs straight into the engine state. Test bodies run
 * inside an engine job, so a fatal stop comes back as a value that the test inspects afterwards.
 * The state is global, so it is reset around tests and between table cases. Many expectations
 * depend on the order of initialising the screens, loading a room, placing the camera, redrawing
 * and then uploading.
 */
#include "classic/graphics/virtual_screens.h"
#include "classic/engine/built_data_loading.h"
#include "classic/graphics/screen_ops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/room_ops.h"
#include "classic/engine/script_state.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/camera_ops.h"
#include "classic/graphics/strip_codecs.h"
#include "classic/host/classic_screen.h"
#include "runtime/byte_order.h"
#include "tools/classic/classic_test_data.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

namespace fmt = vrask::format;
using Bytes = std::vector<uint8_t>;

// Puts an 8-byte header before the contents: the first four characters of the tag, then a
// big-endian size that counts the header itself. Two bytes of contents therefore give a size field
// of 10. The tag must have at least four characters.
Bytes block(const char* tag, const Bytes& contents) {
  Bytes out(8);
  std::memcpy(out.data(), tag, 4);
  qon::StoreBE32(out.data() + 4, static_cast<uint32_t>(contents.size() + 8));
  out.insert(out.end(), contents.begin(), contents.end());
  return out;
}

// "SMAP" with the given strips (each starting with its method byte).
Bytes smap(const std::vector<Bytes>& strips) {
  // The table holds one 4-byte little-endian offset per strip, counted from the start of the
  // block. The first strip thus lies after the header and the table: with 40 strips at 8 + 160 =
  // 168.
  Bytes contents(4 * strips.size());
  uint32_t at = 8 + static_cast<uint32_t>(contents.size());
  for (size_t k = 0; k < strips.size(); ++k) {
    qon::StoreLE32(contents.data() + 4 * k, at);
    at += static_cast<uint32_t>(strips[k].size());
  }
  for (const Bytes& strip : strips) contents.insert(contents.end(), strip.begin(), strip.end());
  return block("SMAP", contents);
}

// Has the same shape as smap but with 2-byte offsets, so the block must stay below 64 KB or the
// stored offsets would wrap. A strip here is pure run data without a method byte.
Bytes zplane(const char* tag, const std::vector<Bytes>& strips) {
  Bytes contents(2 * strips.size());
  uint32_t at = 8 + static_cast<uint32_t>(contents.size());
  for (size_t k = 0; k < strips.size(); ++k) {
    qon::StoreLE16(contents.data() + 2 * k, static_cast<uint16_t>(at));
    at += static_cast<uint32_t>(strips[k].size());
  }
  for (const Bytes& strip : strips) contents.insert(contents.end(), strip.begin(), strip.end());
  return block(tag, contents);
}

// Raw strip whose pixel in row y is colour base + y.
Bytes rawStrip(int height, uint8_t base) {
  // The strip is one method byte followed by eight equal pixels per row, 1 + 8 * height bytes in
  // all. Colours wrap at 256, so expectations must be cast to a byte as well.
  Bytes strip = {kMethodRaw};
  for (int y = 0; y < height; ++y) strip.insert(strip.end(), 8, static_cast<uint8_t>(base + y));
  return strip;
}

// The colour of row 0 is odd for any strip, also after wrapping: strip 199 gives 399 - 256 = 143.
// Neighbours differ by 2, which exposes a strip drawn one place off; strips 128 apart share a
// colour.
uint8_t stripColour(int strip) { return static_cast<uint8_t>(strip * 2 + 1); }

class VirtualScreensTest : public ::testing::Test {
 protected:
  // Engine state outlives a test, so it is reset on both sides. Tests that loop over cases call
  // the reset again themselves, because SetUp runs once per test and not once per case.
  void SetUp() override { resetWholeEngine(); }
  void TearDown() override { resetWholeEngine(); }

  // Runs the body as an engine job with a fresh heap and the two resource types the tests allocate
  // from. The types must be registered before the body calls initVirtualScreens or LoadRoom.
  // Callers have to check the returned exit, since a fatal stop does not fail the test by itself.
  static EngineExit Run(const std::function<void()>& body) {
    return runEngineJob([&] {
      initHeap(1024);
      registerResourceType(kResRoom, fmt::kTagROOM, 10, "room", true);
      registerResourceType(kResBuffer, fmt::kTagNONE, 10, "buffer", false);
      body();
    });
  }

  // Room 1, strips wide and height rows high, whose strip s is raw colour
  // stripColour(s) + row; one z-plane whose strip s is the mask s + 1.
  // extraStrip replaces the last strip.
  static void LoadRoom(int strips, int height, const Bytes& extraStrip = {}) {
    std::vector<Bytes> pixels;
    std::vector<Bytes> masks;
    for (int s = 0; s < strips; ++s) {
      pixels.push_back(rawStrip(height, stripColour(s)));
      Bytes mask;
      for (int rows = height; rows > 0; rows -= 127) {  // runs hold at most 127 rows
        // The high bit marks a repeated row and the low seven bits count the rows. A height of 144
        // becomes the pairs 0xFF (127 rows) and 0x91 (17 rows), each followed by the mask byte.
        mask.push_back(static_cast<uint8_t>(0x80 | (rows < 127 ? rows : 127)));
        mask.push_back(static_cast<uint8_t>(s + 1));
      }
      masks.push_back(mask);
    }
    if (!extraStrip.empty()) pixels.back() = extraStrip;  // the last strip: its data ends at SMAP's end
    Bytes image = smap(pixels);
    const Bytes zp = zplane("ZP01", masks);
    // The z-plane block follows SMAP inside the same IM00 block, so pixels and masks are found
    // from one image offset.
    image.insert(image.end(), zp.begin(), zp.end());
    Bytes header(2);
    qon::StoreLE16(header.data(), 1);
    Bytes rmim = block("RMIH", header);
    const Bytes im00 = block("IM00", image);
    rmim.insert(rmim.end(), im00.begin(), im00.end());
    const Bytes room = block("ROOM", block("RMIM", rmim));
    uint8_t* glob = allocGlob(kResRoom, 1, static_cast<int32_t>(room.size()));
    std::memcpy(glob, room.data(), room.size());
    VraskState& v = vraskState();
    v.currentRoom = 1;
    v.room.resourceRoom = 1;
    v.room.widthPixels = strips * 8;
    v.room.height = height;
    // The RMIH block is 10 bytes long, so the offset is 8 + 8 + 10 = 26, which is where the IM00
    // tag starts within the resource.
    v.room.image = 8 + 8 + static_cast<uint32_t>(block("RMIH", header).size());  // ROOM, RMIM headers, RMIH
    allocZPlaneBuffer();
  }

  // Looks the buffer up again on each call, so the tests need not keep an address across calls
  // that allocate resources.
  static uint8_t* Pixels() { return getGlob(kResBuffer, kMainBuffer); }
  static uint8_t* Back() { return getGlob(kResBuffer, kBackBuffer); }
  static uint8_t* Masks() { return getGlob(kResBuffer, kZPlaneBuffer); }
  // Host rows count from the top of the whole screen, so row y of a virtual screen is found at
  // (topline + y) * 320.
  static const uint8_t* Host() { return vraskState().screen.classicScreen; }
};

TEST_F(VirtualScreensTest, InitLaysOutTheFourScreensAndFindsThemByRow) {
  const EngineExit exit = Run([] {
    initVirtualScreens(16, 144);
    const VirtualScreenState& v = virtualScreens();
    const VirtScreen& main = v.screens[kMainScreen];
    EXPECT_EQ(main.topline, 16);
    EXPECT_EQ(main.height, 128);
    // The buffer holds the visible rows plus 1280 spare bytes. That is 160 strips of 8 pixels, the
    // distance the last window of a 200-strip room is shifted to the right.
    EXPECT_EQ(getGlobSize(kResBuffer, kMainBuffer), 128u * 320 + 1280);
    EXPECT_EQ(Back()[0], kBackBufferFill);
    // Index 128 * 320 + 1279 is the last byte, so the fill has to cover the spare area too.
    EXPECT_EQ(Back()[128 * 320 + 1279], kBackBufferFill);
    EXPECT_EQ(v.screens[kTextScreen].height, 16);
    EXPECT_EQ(v.screens[kVerbScreen].topline, 144);
    EXPECT_EQ(v.screens[kVerbScreen].height, 56);
    EXPECT_EQ(v.screens[kOverlayScreen].topline, 80);
    EXPECT_EQ(getGlobSize(kResBuffer, kOverlayBuffer), 4160u);
    // The main screen starts fully dirty, the others clean.
    EXPECT_EQ(main.tdirty[7], 0);
    EXPECT_EQ(main.bdirty[7], 128);
    // A clean strip is stored as an inverted range, top at the height and bottom at 0. The first
    // rectangle marked on it then sets the range to exactly its own rows.
    EXPECT_EQ(v.screens[kVerbScreen].tdirty[0], 56);
    EXPECT_EQ(v.screens[kVerbScreen].bdirty[0], 0);
    // The table probes the first and last row of three screens plus one row beyond either end,
    // where -1 means that no screen owns the row.
    const int rows[][2] = {{0, kTextScreen}, {15, kTextScreen}, {16, kMainScreen}, {143, kMainScreen},
                           {144, kVerbScreen}, {199, kVerbScreen}, {200, -1}, {-1, -1}};
    for (const auto& row : rows) EXPECT_EQ(findVirtScreen(row[0]), row[1]) << row[0];

    // With no text area, screen 1 has height 0 and is never found.
    initVirtualScreens(0, 200);
    EXPECT_EQ(findVirtScreen(0), kMainScreen);
    EXPECT_EQ(findVirtScreen(85), kMainScreen);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(VirtualScreensTest, MarkDirtyRectWidensVisibleStripsAndSetsUsageWords) {
  struct Case {
    const char* name;
    int left, right, top, bottom;
    int firstDirty, lastDirty, dirtyTop, dirtyBottom;  // -1: no strip gets dirty
    int firstUsage, lastUsage;                          // room strips whose word gets the bits; -1 none
  };
  // Columns are relative to the window while usage words belong to room strips. In the case left
  // of the window, -20 / 8 and -9 / 8 truncate towards zero to -2 and -1, giving room strips 98
  // and 99. Strips beside the window still get their usage bits, but a rectangle wholly above or
  // below the screen sets none.
  const Case cases[] = {
      {"inside", 10, 25, 5, 20, 1, 3, 5, 20, 101, 103},
      {"rows clipped to the screen", 0, 7, -4, 300, 0, 0, 0, 128, 100, 100},
      {"left of the window", -20, -9, 0, 10, -1, -1, 0, 0, 98, 99},
      {"right of the window", 320, 400, 0, 10, -1, -1, 0, 0, 140, 150},
      {"below the screen", 0, 319, 129, 140, -1, -1, 0, 0, -1, -1},
      {"above the screen", 0, 319, -10, -1, -1, -1, 0, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetWholeEngine();
    const EngineExit exit = Run([&] {
      vraskState().room.widthPixels = 1600;
      initVirtualScreens(16, 144);
      // The argument is the centre of the window in pixels: 960 / 8 - 20 = 100 is the first
      // visible strip.
      setVisibleStrips(960);  // strips 100..139
      // Initialisation leaves the main screen fully dirty, which would hide the effect of the
      // mark, so the strips are made clean first.
      setScreenDirtyRows(kMainScreen, 128, 0);
      markDirtyRect(kMainScreen, c.left, c.right, c.top, c.bottom, 1u << 3);
      const VirtScreen& vs = virtualScreens().screens[kMainScreen];
      for (int t = 0; t < kVisibleStrips; ++t) {
        // With -1 for both bounds the condition is false for all t from 0 up, so such a case
        // expects a clean screen. The usage check below uses the same trick.
        const bool dirty = t >= c.firstDirty && t <= c.lastDirty;
        EXPECT_EQ(vs.tdirty[t], dirty ? c.dirtyTop : 128) << t;
        EXPECT_EQ(vs.bdirty[t], dirty ? c.dirtyBottom : 0) << t;
      }
      for (int s = 0; s < kRoomStripLimit; ++s) {
        const bool used = s >= c.firstUsage && s <= c.lastUsage;
        EXPECT_EQ(gfxUsageBits()[s], used ? 1u << 3 : 0u) << s;
      }
    });
    EXPECT_FALSE(exit.fatal) << exit.message;
  }
}

TEST_F(VirtualScreensTest, UploadCopiesOnlyDirtyRunsAndMergesOverlappingStrips) {
  const EngineExit exit = Run([] {
    initVirtualScreens(16, 144);
    // The values run from 1 to 251, so a zero on the host can only mean a pixel that was not
    // copied. Since 320 is not a multiple of 251, consecutive rows differ and a copy from the
    // wrong row shows up.
    for (int i = 0; i < 128 * 320; ++i) Pixels()[i] = static_cast<uint8_t>(1 + i % 251);
    std::memset(vraskState().screen.classicScreen, 0, sizeof(vraskState().screen.classicScreen));
    VirtScreen& vs = virtualScreens().screens[kMainScreen];
    setScreenDirtyRows(kMainScreen, 128, 0);
    // The bottom row is exclusive while the right column is inclusive: rows 10 to 19 and columns
    // 16 to 31 go up.
    markDirtyRect(kMainScreen, 16, 31, 10, 20, 0);  // strips 2-3
    markDirtyRect(kMainScreen, 32, 39, 30, 40, 0);  // strip 4: rows disjoint, a run of its own
    markDirtyRect(kMainScreen, 160, 167, 10, 20, 0);  // strip 20
    markDirtyRect(kMainScreen, 168, 175, 15, 30, 0);  // strip 21 overlaps: one run, rows 10-30
    updateDirtyScreen(kMainScreen);
    // Compares in two coordinate systems: the main screen starts at host row 16, so buffer row y
    // is host row 16 + y.
    auto uploaded = [](int x, int y) {
      return Host()[(16 + y) * 320 + x] == Pixels()[y * 320 + x] && Host()[(16 + y) * 320 + x] != 0;
    };
    auto untouched = [](int x, int y) { return Host()[(16 + y) * 320 + x] == 0; };
    EXPECT_TRUE(uploaded(16, 10));
    EXPECT_TRUE(uploaded(31, 19));
    EXPECT_TRUE(untouched(16, 20));
    EXPECT_TRUE(untouched(32, 10));   // strip 4 only its own rows
    EXPECT_TRUE(uploaded(32, 30));
    EXPECT_TRUE(uploaded(39, 39));
    EXPECT_TRUE(untouched(16, 35));   // strips 2-3 not widened to strip 4's rows
    EXPECT_TRUE(uploaded(160, 25));   // strip 20 joined with strip 21's rows
    EXPECT_TRUE(uploaded(175, 10));
    EXPECT_TRUE(untouched(160, 30));
    EXPECT_TRUE(untouched(176, 15));
    EXPECT_TRUE(untouched(0, 0));
    // Uploading must also return the strips to the clean state, or the same rows would be copied
    // again on the next update.
    for (int t = 0; t < kVisibleStrips; ++t) {
      EXPECT_EQ(vs.tdirty[t], 128);
      EXPECT_EQ(vs.bdirty[t], 0);
    }
    // Nothing left dirty: a second upload copies nothing.
    std::memset(vraskState().screen.classicScreen, 0, sizeof(vraskState().screen.classicScreen));
    updateDirtyScreen(kMainScreen);
    // A fatal assertion leaves the body at the first wrong pixel instead of reporting thousands of
    // them. It may be used here because the lambda returns void.
    for (uint8_t pixel : vraskState().screen.classicScreen) ASSERT_EQ(pixel, 0);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(VirtualScreensTest, WideRoomStripsWrapIntoFollowingRowsAndTheWindowUploadsFromXstart) {
  const EngineExit exit = Run([] {
    initVirtualScreens(0, 144);
    LoadRoom(200, 144);
    // The room is 1600 pixels wide, so 1440 is the furthest centre that keeps the 320-pixel window
    // inside it, and 1440 / 8 - 20 = 160.
    placeCamera(1440);  // the last window: strips 160-199
    clampCamera();
    scriptState().fullRedraw = true;
    scriptState().lastCameraX = 1440;
    redrawBackground();
    EXPECT_EQ(virtualScreens().firstStrip, 160);
    EXPECT_EQ(virtualScreens().screens[kMainScreen].xstart, 1280);
    // Room strip 199, row 143 lies in the spare bytes after the visible area.
    EXPECT_EQ(Back()[143 * 320 + 199 * 8 + 7], static_cast<uint8_t>(stripColour(199) + 143));
    EXPECT_EQ(Pixels()[143 * 320 + 199 * 8 + 7], static_cast<uint8_t>(stripColour(199) + 143));
    // Rows keep a pitch of 320 even in wide rooms, so strip 160 of row 5 starts at 1600 + 1280 =
    // 2880, the same byte as column 0 of row 9. This works because just 40 neighbouring strips are
    // held at a time.
    EXPECT_EQ(Pixels()[5 * 320 + 160 * 8], static_cast<uint8_t>(stripColour(160) + 5));
    scriptState().lastCameraX = 0;  // the camera moved: the whole window goes up
    updateScreen();
    for (int y : {0, 77, 143}) {
      for (int t : {0, 13, 39}) {
        EXPECT_EQ(Host()[y * 320 + t * 8 + 3], static_cast<uint8_t>(stripColour(160 + t) + y)) << y << " " << t;
      }
    }
    // Z-plane 1: one mask byte per strip and row, at the absolute strip.
    const uint32_t plane = 144 * 40 + 200;
    EXPECT_EQ(Masks()[plane + 143 * 40 + 199], 200);
    EXPECT_EQ(Masks()[plane + 0 * 40 + 160], 161);
    EXPECT_EQ(Masks()[plane + 0 * 40 + 159], 0);  // strips left of the window are not drawn
    EXPECT_EQ(Masks()[0 * 40 + 160], 0);          // plane 0 (the text mask) is not touched
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(VirtualScreensTest, CameraMoveOfOneStripRedrawsOnlyTheNewStrip) {
  struct Case {
    int from, to;
    int firstDrawn, lastDrawn;  // visible strips redrawn
  };
  // One strip of movement brings in the strip at the edge the camera moves towards. Moving by 16
  // pixels is two strips and redraws the whole window, and an unmoved camera draws nothing.
  const Case cases[] = {{480, 488, 39, 39}, {488, 480, 0, 0}, {480, 496, 0, 39}, {480, 480, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    resetWholeEngine();
    const EngineExit exit = Run([&] {
      initVirtualScreens(0, 144);
      LoadRoom(100, 144);
      placeCamera(c.to);
      clampCamera();
      scriptState().lastCameraX = c.from;
      // 0xEE is even and row 0 of the room strips has odd colours, so this filler cannot be
      // mistaken for drawn pixels.
      std::memset(Back(), 0xEE, getGlobSize(kResBuffer, kBackBuffer));
      redrawBackground();
      // The first visible room strip is the centre in strips less half a window: 488 / 8 - 20 =
      // 41, which makes room strip 80 the new one at position 39.
      const int first = c.to / 8 - 20;
      for (int t = 0; t < kVisibleStrips; ++t) {
        const bool drawn = t >= c.firstDrawn && t <= c.lastDrawn;
        EXPECT_EQ(Back()[(first + t) * 8] != 0xEE, drawn) << t;
        EXPECT_EQ((gfxUsageBits()[first + t] & kUsageBackground) != 0, drawn) << t;
      }
    });
    EXPECT_FALSE(exit.fatal) << exit.message;
  }
}

TEST_F(VirtualScreensTest, ObjectZPlanesAreOredOnlyUnderTransparentStrips) {
  struct Case {
    uint8_t method;
    bool isObject;
    uint8_t expected;
  };
  // The plane already holds 0x0F; the image's mask is 0xF0.
  const Case cases[] = {{kMethodCodeBRowsTransparent, true, 0xFF},
                        {kMethodCodeBRows, true, 0xF0},
                        {kMethodCodeBRowsTransparent, false, 0xF0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.method) * 10 + c.isObject);
    resetWholeEngine();
    const EngineExit exit = Run([&] {
      initVirtualScreens(0, 144);
      LoadRoom(40, 144);
      Bytes image = smap({{c.method, 9, 0, 0, 0, 0, 0, 0, 0, 0}});
      // The byte 0x88 is a run of eight rows, matching the destination height, and 0xF0 is the
      // mask repeated in them.
      const Bytes zp = zplane("ZP01", {{0x88, 0xF0}});
      image.insert(image.end(), zp.begin(), zp.end());
      image = block("IM00", image);
      const uint32_t plane = 144 * 40 + 200;
      // Seeds rows 16 to 23 of plane 1 at strip 5, exactly the cells the image will cover, so that
      // replacing and merging give different results.
      for (int y = 0; y < 8; ++y) Masks()[plane + (16 + y) * 40 + 5] = 0x0F;
      StripDestination d;
      d.strip = 5;
      d.top = 16;
      d.height = 8;
      drawStrips(image.data(), static_cast<uint32_t>(image.size()), 0, 1, c.isObject, "Object", 7, d);
      for (int y = 0; y < 8; ++y) EXPECT_EQ(Masks()[plane + (16 + y) * 40 + 5], c.expected) << y;
      // Row 24 is the first one below the destination and must stay untouched.
      EXPECT_EQ(Masks()[plane + 24 * 40 + 5], 0);
    });
    EXPECT_FALSE(exit.fatal) << exit.message;
  }
}

TEST_F(VirtualScreensTest, DamagedImagesAndBadDestinationsStopTheEngineWithAClearMessage) {
  struct Case {
    const char* name;
    std::function<void()> body;
    const char* message;
  };
  // Each body ends in a call that must stop the engine. Other steps have to succeed, or the
  // message would not match.
  const Case cases[] = {
      {"screen taller than the room",
       [] {
         initVirtualScreens(0, 144);
         LoadRoom(40, 100);
         drawRoomStrips(0, 40);
       },
       "Screen Y size 144 > Room height 100"},
      {"strip below the window",
       [] {
         initVirtualScreens(0, 144);
         LoadRoom(40, 144);
         const Bytes image = block("IM00", smap({rawStrip(8, 1)}));
         StripDestination d;
         // An 8-row strip from row 140 would end at 148, four rows past the window.
         d.top = 140;
         d.height = 8;
         drawStrips(image.data(), static_cast<uint32_t>(image.size()), 0, 1, true, "Object", 12, d);
       },
       "Object 12 strip drawn to 148 below window bottom 144"},
      {"truncated strip",
       [] {
         initVirtualScreens(0, 144);
         // A raw strip of 144 rows needs 1152 bytes after its method byte, and this one has three.
         // As the last strip it meets the end of SMAP, where a middle strip would run into its
         // neighbour's data.
         LoadRoom(40, 144, {kMethodRaw, 1, 2, 3});
         drawRoomStrips(0, 40);
       },
       "Room 1 strip 39 is truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetWholeEngine();
    const EngineExit exit = Run(c.body);
    EXPECT_TRUE(exit.fatal);
    // Searches for the text as a substring, so the engine may add other words around it.
    EXPECT_NE(exit.message.find(c.message), std::string::npos) << exit.message;
  }
}

TEST_F(VirtualScreensTest, ActorsSharingAStripAreRedrawnOverTheirRestoredBackground) {
  const EngineExit exit = Run([] {
    initVirtualScreens(0, 144);
    LoadRoom(40, 144);
    drawRoomStrips(0, 40);
    uint32_t* usage = gfxUsageBits();
    // Drawing the room leaves usage bits behind, so the words are cleared to give the strips a
    // known set of users.
    for (int s = 0; s < kRoomStripLimit; ++s) usage[s] = 0;
    usage[2] = 1u << 2;                  // actor 2 alone
    usage[3] = (1u << 3) | (1u << 4);    // actors 3 and 4 together
    usage[5] = (1u << 5) | kUsageObject;  // actor 5 under an object
    // An actor alone on its strips keeps its state. Sharing a strip with another actor or with an
    // object is what asks for a background reset.
    markActorsForRedraw();
    EXPECT_FALSE(actorRecord(2).needBgReset);
    EXPECT_TRUE(actorRecord(3).needBgReset && actorRecord(3).needRedraw);
    EXPECT_TRUE(actorRecord(4).needBgReset);
    EXPECT_TRUE(actorRecord(5).needBgReset);

    // Actor 3 drew rows 10-20 of strip 3; text covers the left half of row 12.
    ActorRecord& a = actorRecord(3);
    a.top = 10;
    a.bottom = 20;
    // Strip 3 starts at column 24. The filler stands for the drawn actor and must be gone after
    // the restore, except under the text.
    for (int y = 10; y < 20; ++y) std::memset(Pixels() + y * 320 + 24, 0x77, 8);
    virtualScreens().textMaskActive = true;
    virtualScreens().textLeft = 0;
    virtualScreens().textRight = 100;
    virtualScreens().textTop = 12;
    virtualScreens().textBottom = 12;
    // The most significant bit is the leftmost pixel, so 0xF0 protects columns 24 to 27 of row 12.
    Masks()[12 * 40 + 3] = 0xF0;
    // Starts from clean strips so that the dirty rows checked below can come from the restore
    // alone.
    setScreenDirtyRows(kMainScreen, 144, 0);
    restoreActorBackgrounds();
    for (int y = 10; y < 20; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool text = y == 12 && x < 4;
        EXPECT_EQ(Pixels()[y * 320 + 24 + x], text ? 0x77 : stripColour(3) + y) << y << " " << x;
      }
    }
    const VirtScreen& vs = virtualScreens().screens[kMainScreen];
    EXPECT_EQ(vs.tdirty[3], 10);
    EXPECT_EQ(vs.bdirty[3], 20);
    EXPECT_EQ(usage[3], 1u << 4);  // actor 4 drew nothing (top 255): its bit stays
    EXPECT_EQ(usage[5] & kUsageObject, 0u);
    // The reset request is cleared for both actors, including actor 4, for which there was nothing
    // to restore.
    EXPECT_FALSE(actorRecord(3).needBgReset);
    EXPECT_FALSE(actorRecord(4).needBgReset);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(VirtualScreensTest, HiddenMainScreenIsNotUploadedButTheVerbAreaIs) {
  const EngineExit exit = Run([] {
    initVirtualScreens(16, 144);
    std::memset(Pixels(), 5, 128 * 320);
    std::memset(getGlob(kResBuffer, kVerbBuffer), 6, 56 * 320);
    // The verb screen starts clean, unlike the main screen, so it must be marked before an update
    // will copy it.
    markDirtyRect(kVerbScreen, 0, 319, 0, 56, 0);
    virtualScreens().screenShown = false;
    updateScreen();
    EXPECT_EQ(Host()[16 * 320], 0);
    EXPECT_EQ(Host()[144 * 320], 6);
    EXPECT_EQ(Host()[199 * 320 + 319], 6);
    // Nothing is drawn or marked between the two updates, so hiding the main screen may delay its
    // picture but must not lose it.
    virtualScreens().screenShown = true;
    updateScreen();
    EXPECT_EQ(Host()[16 * 320], 5);
    EXPECT_EQ(Host()[143 * 320 + 319], 5);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(VirtualScreensTest, BuiltRoomPictureReachesTheHostAfterRoomEntry) {
  // Room 2 is 640 wide: a picture whose column x has colour x / 8 (strip
  // number), with a mask over its first row.
  classic_builder::ScopedDataFolder folder;
  Bytes picture, mask(640 * 144, 0);
  for (int y = 0; y < 144; ++y) {
    for (int x = 0; x < 640; ++x) picture.push_back(static_cast<uint8_t>(x / 8));
  }
  for (int x = 0; x < 640; ++x) mask[x] = 1;
  // Wraps raw pixels as a binary PGM. With a maximum value of 255 one pixel is one byte, so the
  // picture can be appended unchanged.
  auto pgm = [](const Bytes& pixels) {
    const std::string header = "P5\n640 144\n255\n";
    Bytes bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
  };
  folder.WriteFile("wide.pgm", pgm(picture));
  folder.WriteFile("wide-mask.pgm", pgm(mask));
  const std::string source = std::string(classic_asm::ScriptTestSource()) +
                             "room-image 2 file=" + folder.path() + "/wide.pgm zplane=" + folder.path() +
                             "/wide-mask.pgm\n";
  folder.Write(classic_asm::BuildScriptData("script 1 room=1\n  end_script\nend\n", source));
  // Calls the job runner directly instead of Run, because this test opens built data rather than
  // installing a room by hand.
  const EngineExit exit = runEngineJob([] {
    openBuiltData(512);
    initVirtualScreens(16, 144);
    startScene(2, 0, 0);
    transitionIn(0);   // the main loop reveals the new room in its next pass
    setCameraAt(480);  // strips 40-79
    clampCamera();
    scriptState().fullRedraw = true;
    redrawBackground();
    updateScreen();
    for (int y : {16, 80, 143}) {
      // The colour depends on the column alone, so host rows can be checked without subtracting
      // the topline of 16.
      for (int t : {0, 20, 39}) EXPECT_EQ(Host()[y * 320 + t * 8 + 5], 40 + t) << y << " " << t;
    }
    // The plane size follows the 144 rows of the room, not the 128 rows of the main screen.
    const uint32_t plane = 144 * 40 + 200;
    // Eight masked pixels in row 0 pack into one full byte, while row 1 has no masked pixels.
    EXPECT_EQ(Masks()[plane + 0 * 40 + 79], 0xFF);
    EXPECT_EQ(Masks()[plane + 1 * 40 + 79], 0);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(VirtualScreensTest, ShakeFollowsItsPatternAndUploadsTheWholeScreenWhileItRuns) {
  const EngineExit exit = Run([] {
    initVirtualScreens(16, 144);
    setShake(1);
    const int pattern[] = {0, 3, -1, 0, -2, 1, -3, 2, 0};
    for (int offset : pattern) {
      EXPECT_TRUE(shakeStep());
      EXPECT_EQ(shakeOffset(), offset);
    }
    // The first step after stopping still returns true, with offset 0, so that the picture is put
    // back in place once. The following step returns false.
    setShake(-1);  // a transition pauses it; the script's setting stays
    EXPECT_TRUE(shakeStep());
    EXPECT_EQ(shakeOffset(), 0);
    EXPECT_FALSE(shakeStep());
    EXPECT_TRUE(virtualScreens().shakeRequested);
    setShake(1);
    // Makes the camera count as unmoved, so the changed lastCameraX checked below must come from
    // the shake.
    scriptState().lastCameraX = cameraX();
    updateScreen();  // shaking: the camera counts as moved, the whole window goes up
    EXPECT_EQ(scriptState().lastCameraX, cameraX() - 1);
    EXPECT_EQ(virtualScreens().screens[kMainScreen].bdirty[0], 0);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

}  // namespace
}  // namespace vrask
