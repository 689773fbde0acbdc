// The host's own slots that need no window.
#include "game/shell/sdl_game.h"

#include <gtest/gtest.h>

#include "game/shell/game_test_support.h"

namespace {

int ChainLength(TwoDee::UI::Event<void>* event) {
  int length = 0;
  for (auto* handler = event->GetHead(); handler != nullptr; handler = handler->GetNext()) ++length;
  return length;
}

TEST(SdlGame, ASecondDisplaySubscriptionKeepsTheOneHandler) {
  TestGame game;
  TwoDee::UI::Event<void>* event = game.GetDisplayChangedEvent();
  game.SubscribeDisplayChanged();
  auto* first = event->GetHead();
  ASSERT_NE(first, nullptr);
  game.SubscribeDisplayChanged();
  EXPECT_EQ(event->GetHead(), first) << "the first handler was dropped";
  EXPECT_EQ(ChainLength(event), 1) << "a second handler was added";
  game.UnsubscribeDisplayChanged();
  EXPECT_EQ(ChainLength(event), 0);
  EXPECT_FALSE(game.IsDisplaySubscribed());
  game.UnsubscribeDisplayChanged();  // harmless when not subscribed
}

TEST(SdlGame, InitRefusesEveryStateButPreInitialised) {
  TestGame game;
  EXPECT_FALSE(game.Init(nullptr));
  EXPECT_EQ(game.GetState(), kGameConstructed);
}

}  // namespace
