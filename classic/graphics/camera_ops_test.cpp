/*
 * Checks the camera's movement rules with plain numbers: panning, jumping, following, clamping and
 * the call of the camera script. Run loads no room; it writes the room width and the scroll limits
 * straight into the engine state, places the camera and then calls the body inside an engine job.
 * Actors are given just an x, which is all the camera reads of them, and moveCamera is called by
 * hand, once for each pass a test needs.
 */
#include "classic/graphics/camera_ops.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/data_files.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/virtual_screens.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

// Script 5 counts its starts: the camera script of these tests.
const char kCameraScript[] = "script 5 room=1\n  inc v100\n  end_script\nend\n";

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override { resetWholeEngine(); }
  void TearDown() override { resetWholeEngine(); }
  // Runs body in a 640-pixel room (scroll limits 160..480) with the camera at x.
  void Run(int x, const std::function<void()>& body) {
    folder_.Write(classic_asm::BuildScriptData(kCameraScript));
    const EngineExit exit = runEngineJob([&] {
      openBuiltData(256);
      vraskState().room.widthPixels = 640;
      writeVariable(17, 160);
      writeVariable(18, 480);
      placeCamera(x);
      // Brings the visible strips into line with x. The follow window is measured from the first
      // strip, so a body would otherwise start with stale ones.
      clampCamera();
      body();
    });
    ASSERT_FALSE(exit.fatal) << exit.message;
  }
  classic_builder::ScopedDataFolder folder_;
};

TEST_F(CameraTest, PanSettlesOnTheStripAtOrBelowTheDestination) {
  struct Case {
    int start;
    int dest;
    int passes;
    int expected;
  };
  const Case cases[] = {
      {160, 165, 1, 160},  // less than a strip away: no move
      {160, 171, 1, 168},
      {160, 171, 5, 168},  // and stays there
      {200, 185, 1, 192},
      {200, 185, 5, 184},  // from the right onto the strip below the destination
      {160, 400, 3, 184},  // 8 pixels a pass
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("start " + std::to_string(c.start) + " dest " + std::to_string(c.dest));
    // SetUp runs once per test, so each row needs its own reset to lose the camera and variables
    // of the row before.
    resetWholeEngine();
    Run(c.start, [&] {
      panCameraTo(c.dest);
      for (int i = 0; i < c.passes; ++i) moveCamera();
      EXPECT_EQ(cameraX(), c.expected);
      EXPECT_EQ(cameraFirstStrip(), c.expected / 8 - 20);
      EXPECT_EQ(cameraLastStrip(), c.expected / 8 + 19);
    });
  }
}

TEST_F(CameraTest, FastCameraJumpsSoTheActorIsEightyPixelsLeftOfCentre) {
  struct Case {
    int actorX;
    int expected;
  };
  const Case cases[] = {
      {288, 368},  // strip 36: jump ahead
      {280, 160},  // strip 35: outside the follow window, but no jump
      {200, 160},  // inside the window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("actor at " + std::to_string(c.actorX));
    resetWholeEngine();
    Run(160, [&] {
      writeVariable(26, 1);
      // Strip 25 is inside the default window 10..30, so following neither moves the camera nor
      // changes its destination; a jump can then come only from moveCamera after the actor has
      // been moved.
      actorRecord(1).x = 200;
      cameraFollowActor(1);
      actorRecord(1).x = c.actorX;
      moveCamera();
      EXPECT_EQ(cameraX(), c.expected);
    });
  }
}

TEST_F(CameraTest, FollowedActorLeavingTheWindowIsPannedToStripByStrip) {
  Run(160, [] {
    actorRecord(1).x = 200;
    cameraFollowActor(1);
    actorRecord(1).x = 300;  // strip 37
    moveCamera();
    EXPECT_EQ(cameraX(), 168);
    EXPECT_TRUE(cameraState().movingToActor);
    // From 160 to 296 takes 17 passes in all; the remaining ones show that the camera stays there.
    for (int i = 0; i < 20; ++i) moveCamera();
    EXPECT_EQ(cameraX(), 296);  // the strip of the actor
    EXPECT_FALSE(cameraState().movingToActor);
    EXPECT_TRUE(cameraAtDestination());
  });
}

TEST_F(CameraTest, OutsideTheScrollLimitsTheCameraWalksBackWithoutItsScript) {
  Run(200, [] {
    writeVariable(27, 5);
    writeVariable(17, 240);
    moveCamera();
    EXPECT_EQ(cameraX(), 208);
    writeVariable(26, 1);
    moveCamera();
    EXPECT_EQ(cameraX(), 240);
    // Both moves took the early return for positions outside the limits, so script 5 never ran to
    // raise variable 100.
    EXPECT_EQ(readVariable(100), 0);
  });
}

TEST_F(CameraTest, ClampKeepsTheViewInsideTheRoom) {
  Run(160, [] {
    // In the 640-pixel room 160 and 480 are the outermost centres; at 480 the first strip is 40
    // and the main screen starts at pixel 320.
    for (const auto& [x, expected] : {std::pair{10, 160}, {300, 300}, {700, 480}}) {
      placeCamera(x);
      clampCamera();
      EXPECT_EQ(cameraX(), expected);
      EXPECT_EQ(cameraFirstStrip(), expected / 8 - 20);
      EXPECT_EQ(virtualScreens().firstStrip, expected / 8 - 20);
      EXPECT_EQ(virtualScreens().screens[kMainScreen].xstart, (expected / 8 - 20) * 8);
    }
  });
}

TEST_F(CameraTest, AMoveWritesVariableTwoAndStartsTheCameraScriptOnce) {
  Run(160, [] {
    writeVariable(27, 5);
    panCameraTo(400);
    moveCamera();
    EXPECT_EQ(readVariable(2), 168);
    EXPECT_EQ(readVariable(100), 1);
    panCameraTo(168);
    moveCamera();  // already there
    EXPECT_EQ(readVariable(100), 1);
    // In pan mode nothing holds the view back, so x jumps at once and the script starts a second
    // time.
    setCameraAt(300);
    EXPECT_EQ(readVariable(2), 300);
    EXPECT_EQ(readVariable(100), 2);
  });
}

TEST_F(CameraTest, SetCameraAtClampsToTheScrollLimitsAndSparesAFollowedNearbyView) {
  Run(160, [] {
    setCameraAt(1000);
    EXPECT_EQ(cameraX(), 480);  // the limit, not the room
    // Lifts the limit past the room's edge, which leaves it to clampCamera inside moveCamera to
    // bring x back to 480.
    writeVariable(18, 2000);
    setCameraAt(1000);
    EXPECT_EQ(cameraX(), 1000);  // the room's edge waits for the next move
    moveCamera();
    EXPECT_EQ(cameraX(), 480);
    actorRecord(2).x = 480;
    cameraFollowActor(2);
    setCameraAt(600);  // within 160 of the view: only the destination moves
    EXPECT_EQ(cameraX(), 480);
    EXPECT_EQ(cameraState().destX, 600);
    // 100 is 380 pixels from the view, so x moves this time and is then raised to the lower limit
    // 160.
    setCameraAt(100);
    EXPECT_EQ(cameraX(), 160);
  });
}

TEST_F(CameraTest, FollowingStartsFromAViewOutsideTheWindowAndReportsTheOldActor) {
  Run(160, [] {
    setCameraMargins(15);  // window: strips 15..25
    actorRecord(3).x = 240;  // strip 30, but within 160 pixels: only the destination
    EXPECT_EQ(cameraFollowActor(3), 0);
    EXPECT_EQ(cameraX(), 160);
    EXPECT_EQ(cameraState().destX, 240);
    EXPECT_EQ(cameraState().mode, kCameraFollow);
    actorRecord(4).x = 400;  // strip 50
    // The view is 240 pixels away, beyond the 160 that setCameraAt spares.
    EXPECT_EQ(cameraFollowActor(4), 3);
    EXPECT_EQ(cameraX(), 400);
  });
}

}  // namespace
}  // namespace vrask
