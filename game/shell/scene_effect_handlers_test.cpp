// The Game as the room presentation's host: the answers the hotspot
// highlights and the special subtitles read through it, and the classic
// engine's speech wait holding while the special subtitle shows.
#include "game/shell/scene_effect_handlers.h"

#include <gtest/gtest.h>

#include "classic/host/classic_host_services.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/host_hooks.h"
#include "game/saves/save_records.h"
#include "game/shell/game_classic_services.h"
#include "game/shell/game_test_support.h"
#include "game/shell/least_shell_services.h"
#include "runtime/byte_order.h"
#include "scene/special_subtitles_handler.h"

namespace {

class RevealInput : public LeastInput {
 public:
  bool IsHotspotRevealHeld() override { return held; }
  bool held = false;
};

// A save manager without a running game record.
class NoRecordSaves : public LeastSaveManager {
 public:
  saves::SaveSlotInfo* GetRunningSlotInfo() override { return nullptr; }
};

TEST(GameSceneHostTest, AnswersWhatTheHighlightsAskOfTheGame) {
  ShellSubsystems subsystems;
  auto* input = new RevealInput;
  subsystems.input.reset(input);
  TestGame game(std::move(subsystems));
  game.CompleteSubsystems();
  GameSceneHost host(&game);
  EXPECT_FALSE(host.IsHotspotRevealHeld());
  input->held = true;
  EXPECT_TRUE(host.IsHotspotRevealHeld());
  // No task tree yet: no dialogue, no overlay.
  EXPECT_FALSE(host.IsDialogShowing());
  EXPECT_FALSE(host.IsOverlayWheelOpen());
  EXPECT_FALSE(host.IsOverlayInventoryOpen());
  EXPECT_EQ(host.GetHighlightFlag(), 1);
  game.GetMutableOptions().SetHighlightFlag(0);
  EXPECT_EQ(host.GetHighlightFlag(), 0);
  saves::SaveSlotInfo* info = game.Subsystems().saves->GetRunningSlotInfo();
  ASSERT_NE(info, nullptr);
  const uint32_t before = info->hotspotReveals;
  host.CountHotspotReveal();
  host.CountHotspotReveal();
  EXPECT_EQ(info->hotspotReveals, before + 2);
  const qon::Vector2 corner = host.ClassicToRemasteredPoint(qon::Vector2(320, 200), false);
  EXPECT_NEAR(corner.x, 1313.3f, 0.05f);
  EXPECT_NEAR(corner.y, 985.0f, 0.05f);
  EXPECT_EQ(host.GetTextFont(0), nullptr);  // fonts are not loaded
}

TEST(GameSceneHostTest, ARevealWithoutARunningGameRecordCountsNothing) {
  ShellSubsystems subsystems;
  subsystems.saves = std::make_unique<NoRecordSaves>();
  TestGame game(std::move(subsystems));
  game.CompleteSubsystems();
  GameSceneHost host(&game);
  host.CountHotspotReveal();  // no record: nothing to count, nothing touched
  EXPECT_EQ(game.Subsystems().saves->GetRunningSlotInfo(), nullptr);
}

TEST(GameSceneHostTest, TheSpeechWaitHoldsWhileTheSpecialSubtitleShows) {
  TestGame game;
  game.CompleteSubsystems();
  InstallClassicHostServices(&game);
  float seconds = -1.0f;
  EXPECT_FALSE(ClassicPresentation().SpecialSubtitlesTime(&seconds));
  EXPECT_EQ(vrask::hostSpeechIdle(), 1);
  {
    CustomGameStateManager manager;
    SpecialSubtitlesHandler* handler = new SpecialSubtitlesHandler(&manager);
    manager.RegisterHandler(handler);
    vrask::ClassicMessage message;
    message.type = SpecialSubtitlesHandler::kMessageType;
    std::memcpy(message.payload, "Hush", 5);
    qon::StoreLEFloat(message.payload + 268, 1.5f);
    manager.BroadcastMessage(&message);
    ASSERT_TRUE(ClassicPresentation().SpecialSubtitlesTime(&seconds));
    EXPECT_FLOAT_EQ(seconds, 1.5f);
    EXPECT_EQ(vrask::hostSpeechIdle(), 0);
    manager.Update(2.0f);
    EXPECT_EQ(vrask::hostSpeechIdle(), 1);
  }  // the manager deletes the handler, which stops being the current one
  EXPECT_FALSE(ClassicPresentation().SpecialSubtitlesTime(&seconds));
  RemoveClassicHostServices(&game);
}

}  // namespace
