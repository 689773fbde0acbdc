// The shell's Zindle menu without its pictures: what it does with the earlier
// game on opening, on accept and on back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screen/fake_game_hosts_for_tests.h"
#include "game/screen/stand_in_tasks.h"
#include "game/tasks/ui_task_interfaces.h"

namespace {

// Each case opens the menu, lets one frame pass without input, presses its buttons and then checks
// the host's log and the state of the game.
TEST(StandInZindleMenu, StartsResumesOrLeavesTheEarlierGame) {
  struct Case {
    const char* name;
    int32_t stopOnOpen;
    bool running;
    bool accept, back;
    // The exact host calls in order. An empty list means that accept only closed the menu.
    std::vector<std::string> log;
    bool runningAfter;
  };
  const Case cases[] = {
      {"accept starts a game", 0, false, true, false, {"start zindle"}, true},
      {"accept resumes the running game", 0, true, true, false, {}, true},
      {"back leaves the running game for the classic one", 0, true, false, true, {"stop zindle, resume classic"}, false},
      {"back without a game only closes", 0, false, false, true, {"stop zindle, resume classic"}, false},
      {"after the game-over box the game stops on opening", 1, true, true, false, {"stop zindle", "start zindle"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeGameHost host;
    host.zindleActive = c.running;
    // A null root will do, because the Zindle menu is given only the host.
    StandInTaskFactory factory(&host, nullptr);
    MenuTask* menu = factory.CreateZindleMenu(nullptr);
    ASSERT_NE(menu, nullptr);
    // MenuTask and ZindleMenuTask are separate bases of the menu, so reaching one from the other
    // takes a dynamic cast.
    auto* zindleMenu = dynamic_cast<ZindleMenuTask*>(menu);
    ASSERT_NE(zindleMenu, nullptr);
    zindleMenu->SetStopGameOnOpen(c.stopOnOpen);
    menu->Start();
    menu->Update(16);
    EXPECT_FALSE(menu->IsFinished()) << "nothing pressed yet";
    host.buttons.accept = c.accept;
    host.buttons.back = c.back;
    menu->Update(16);
    EXPECT_TRUE(menu->IsFinished());
    host.buttons = MenuButtons();
    // One more update after closing must add nothing to the log compared below.
    menu->Update(16);
    EXPECT_EQ(host.log, c.log);
    EXPECT_EQ(host.zindleActive, c.runningAfter);
    menu->Stop();
    // Tasks are given back with Release, not deleted.
    menu->Release();
  }
}

}  // namespace
