// The classic look's pointer in the demo: the engine's own crosshair, drawn
// into the converted frame in the room's palette. Its middle lines must show
// wherever the player points, over the black verb grid and the questions as
// over the room.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "classic/engine/vrask_state.h"
#include "classic/host/classic_host_services.h"
#include "classic/host/classic_screen.h"
#include "classic/host/headless_host.h"
#include "classic/host/host_hooks.h"
#include "classic/host/running_engine_test_support.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

using test_support::RunningEngine;

// Each RGB565 component at least three quarters of its full value.
bool IsLight(uint16_t pixel) {
  return (pixel >> 11) >= 24 && ((pixel >> 5) & 0x3F) >= 48 && (pixel & 0x1F) >= 24;
}

TEST(DemoCursor, TheCrosshairsMiddleLinesShowOverTheVerbGridAndTheRoom) {
  HeadlessClassicShell shell;
  SetClassicHostServices({&shell, nullptr, nullptr});
  {
    RunningEngine engine(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
    ASSERT_TRUE(engine.started());
    engine.Frames(10);
    const struct {
      const char* where;
      int x, y;
    } points[] = {{"the verb grid", 60, 176}, {"the room", 160, 60}};
    for (const auto& p : points) {
      SCOPED_TRACE(p.where);
      hostSetMousePos(p.x, p.y);
      engine.Frames(2);
      convertClassicFrame();
      const ClassicScreenState& s = vraskState().screen;
      ASSERT_TRUE(s.cursorEnabled && hostClassicCursorVisible()) << "no cursor is drawn";
      // The crosshair's middle row and column, a few pixels from the point.
      std::string dark;
      for (int d = 3; d <= 6; ++d) {
        for (const auto& [x, y] : {std::pair{p.x - d, p.y}, std::pair{p.x + d, p.y}, std::pair{p.x, p.y - d},
                                   std::pair{p.x, p.y + d}}) {
          if (!IsLight(s.classicFrame[y * kClassicWidth + x])) {
            dark += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
          }
        }
      }
      EXPECT_EQ(dark, "") << "the crosshair's middle lines are dark at";
    }
  }
  SetClassicHostServices({});
}

}  // namespace
}  // namespace vrask
