#include "game/shell/save_manager_game_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>

#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_frame_snapshot.h"
#include "game/shell/game_test_support.h"
#include "game/shell/least_shell_services.h"

namespace {

// A load whose command the engine's ring cannot take never starts: the held
// frames are let go again, or the game would show its last picture for good.
// The hold posts a command of its own first, so the ring must have room for two.
TEST(GameSaveManagerHost, ALoadTheCommandRingCannotTakeLetsTheFramesGo) {
  enum Ring { kNone, kFull, kOneFree, kRoom };
  const struct {
    const char* what;
    Ring ring;
    bool started;
  } cases[] = {
      {"no command ring", kNone, false},
      {"a full ring", kFull, false},
      {"one free entry, which the hold's own command takes", kOneFree, false},
      {"room for both", kRoom, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vrask::ClassicFrameSnapshot::Reset();
    vrask::ClassicCommandRing::Destroy();
    if (c.ring != kNone) vrask::ClassicCommandRing::Create();
    if (c.ring == kFull || c.ring == kOneFree) {
      while (vrask::ClassicCommandRing::Post(vrask::kCmdRedrawVerbs, 0, nullptr)) {
      }
    }
    if (c.ring == kOneFree) {
      vrask::ClassicCommand taken;
      ASSERT_TRUE(vrask::ClassicCommandRing::Instance()->Pop(&taken));
    }
    GameSaveManagerHost host;
    EXPECT_EQ(host.StartEngineLoad(3), c.started);
    EXPECT_EQ(vrask::ClassicFrameSnapshot::IsHeld(), c.started);
    vrask::ClassicFrameSnapshot::SetHold(false);
  }
  vrask::ClassicCommandRing::Destroy();
  vrask::ClassicFrameSnapshot::DestroyAll();
}

// Texts that name room 1 only.
class RoomOneTexts : public LeastLocalization {
 public:
  const char* Lookup(const char* key) override { return std::strcmp(key, "ROOM_NAME_1") == 0 ? "Hall" : key; }
};

// A room the texts do not name (their lookup gives the key back) is none the
// game has: a slot that names it shows as damaged.
TEST(GameSaveManagerHost, ARoomIsNamedOnlyWhenTheTextsHaveItsName) {
  ASSERT_TRUE(GlobalMemoryUpForTests());
  ShellSubsystems subsystems;
  subsystems.localization = std::make_unique<RoomOneTexts>();
  TestGame game(std::move(subsystems));
  game.CompleteSubsystems();
  GameSaveManagerHost host;
  EXPECT_TRUE(host.NamesRoom(1));
  EXPECT_FALSE(host.NamesRoom(2));
}

}  // namespace
