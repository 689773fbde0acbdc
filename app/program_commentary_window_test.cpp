// The developer commentary, in a real window (under Xvfb): the hall's point
// plays by itself under its subtitle band and ends with the music back up, a
// room whose point waits offers it by a prompt, and a game saved in the
// garden loads without the hall's commentary. The suite's fixture:
// app/program_window_suite_for_tests.h. ctest gives every test its own
// process.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/front_menus_probe_for_tests.h"
#include "app/program_window_suite_for_tests.h"
#include "audio/orvel_client.h"
#include "audio/orvel_client_impl.h"
#include "classic/engine/variables.h"
#include "game/progress/commentary_tracker.h"
#include "game/progress/tracker_snapshot.h"
#include "game/shell/game_test_support.h"
#include "twodee/text/sprite_font.h"
#include "ui/menus/main_menu_task.h"

namespace {

// Pixels at least this bright in all three channels, in a window rectangle.
int CountWhite(const std::vector<uint8_t>& pixels, int width, int height, SDL_Rect area, int least = 200) {
  int white = 0;
  for (int y = std::max(0, area.y); y < std::min(height, area.y + area.h); ++y) {
    for (int x = std::max(0, area.x); x < std::min(width, area.x + area.w); ++x) {
      const Rgb c = ::PixelAt(pixels, width, height, x, y);
      if (c.r >= least && c.g >= least && c.b >= least) ++white;
    }
  }
  return white;
}

// A game saved in the garden, loaded from the title menu of the next start
// with the commentary on: the garden offers none, and the hall's (which runs
// on into the rooms after the hall) is not heard over it. The fresh engine
// shows the hall while the saved game loads.
TEST_F(ProgramWindow, AGameSavedInTheGardenLoadsFromTheTitleWithoutTheHallsCommentary) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  ASSERT_TRUE(PlayIntoTheGarden());
  const std::vector<uint8_t> garden = PlayAndRead(kWidth, kHeight);
  SlotMenu seen;
  ASSERT_TRUE(OpenTheSaveMenu(&seen));
  Press(SDLK_RETURN);  // slot a
  ASSERT_TRUE(PlayInRealTimeUntil([&] { Play(); },
                                  [&] { return SlotMenuWaits(&seen) && seen.firstLine == "a:\\> The garden"; }, 10))
      << "the game was not saved: " << seen.firstLine;

  // The next start, to its title menu.
  StopProgram();
  chooseNewGame_ = false;
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(PlayUntil(TitleMenuWaits, 900));
  game_->GetMutableOptions().SetCommentary(1);
  for (int i = 0; i < 4; ++i) Press(SDLK_RIGHT);  // bonus, options, quit, load
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil([&] { return SlotMenuWaits(&seen) && seen.mode == 1; }, 300)) << "no load menu";
  Press(SDLK_DOWN);  // slot a, under the autosave
  // From the choice on, every frame: what the commentary plays, if anything.
  CommentaryTracker& tracker = CommentaryTracker::Get();
  std::string heard;
  const auto playAndListen = [&] {
    Play();
    if (heard.empty() && tracker.IsPlaying()) {
      heard = "part " + std::to_string(tracker.GetPart()) + " of point " + std::to_string(tracker.GetNode()) +
              " in room " + std::to_string(tracker.Snapshot().Room()) + ": \"" + tracker.GetSubtitle().CStr() + "\"";
    }
  };
  PushKey(SDLK_RETURN);
  ASSERT_TRUE(PlayInRealTimeUntil(playAndListen,
                                  [&] {
                                    ShellSnapshot snapshot;
                                    return game_->ReadLatestSnapshot(&snapshot) && snapshot.ready &&
                                           snapshot.room == 2 && game_->GetState() == kGameRunning &&
                                           !game_->GetTaskRootRef().GetMenuStack()->HasTaskNamed("Save Load Menu");
                                  },
                                  20))
      << "the game did not load into the garden";
  for (int i = 0; i < 90; ++i) playAndListen();
  EXPECT_EQ(heard, "") << "commentary after loading the garden";
  EXPECT_EQ(tracker.GetPoint(), -1) << "the garden offers no commentary";
  // No band over the top of the garden.
  const std::vector<uint8_t> loaded = PlayAndRead(kWidth, kHeight);
  const SDL_Rect band{0, 0, kWidth, kHeight / 5};
  EXPECT_LT(CountWhite(loaded, kWidth, kHeight, band), CountWhite(garden, kWidth, kHeight, band) + 200)
      << "subtitle words over the garden";
}

// The engine's latest frame, but in the room a test names: the commentary
// tracker then offers that room's point.
class SnapshotInRoom : public TrackerSnapshot {
 public:
  explicit SnapshotInRoom(int32_t room) : room_(room) {}
  bool IsReady() const override { return Latest().IsReady(); }
  int32_t Room() const override { return room_; }
  bool IsWaiting() const override { return Latest().IsWaiting(); }
  int32_t Variable(int32_t n) const override { return Latest().Variable(n); }
  bool BitVariable(int32_t n) const override { return Latest().BitVariable(n); }
  bool IsScriptRunning(int32_t script) const override { return Latest().IsScriptRunning(script); }
  int32_t RunningScriptCount() const override { return Latest().RunningScriptCount(); }
  int32_t RunningScript(int32_t i) const override { return Latest().RunningScript(i); }
  int32_t InventoryCount() const override { return Latest().InventoryCount(); }
  int32_t InventoryObject(int32_t i) const override { return Latest().InventoryObject(i); }
  int32_t InventoryDefaultVerb(int32_t i) const override { return Latest().InventoryDefaultVerb(i); }
  bool HasClass(int32_t object, int32_t cls) const override { return Latest().HasClass(object, cls); }
  int32_t ObjectState(int32_t object) const override { return Latest().ObjectState(object); }
  bool IsDoor(int32_t object) const override { return Latest().IsDoor(object); }
  int32_t ActorCount() const override { return Latest().ActorCount(); }
  int32_t ActorCostume(int32_t i) const override { return Latest().ActorCostume(i); }

 private:
  static const TrackerSnapshot& Latest() { return LatestTrackerSnapshot(); }
  int32_t room_;
};

// The hall is the demo's commentary point that plays by itself: with the
// commentary switched on the player hears its first part and reads it in the
// band across the top of the screen, which darkens the room under it; the
// music and effects drop while it plays.
TEST_F(ProgramWindow, TheHallsCommentaryPlaysUnderItsSubtitleBand) {
  // The parts end as the frames pull the mixer, not as the machine's clock runs.
  listenToTheMixer_ = true;
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  CommentaryTracker& tracker = CommentaryTracker::Get();
  ASSERT_FALSE(tracker.IsPlaying());
  const std::vector<uint8_t> before = PlayAndRead(kWidth, kHeight);
  game_->GetMutableOptions().SetCommentary(1);
  ASSERT_TRUE(PlayUntil([&] { return tracker.IsPlaying() && tracker.GetLength() > 0; }, 60))
      << "the hall's commentary did not start by itself";
  EXPECT_EQ(tracker.GetNode(), 1);
  EXPECT_EQ(tracker.GetPart(), 0);
  EXPECT_STREQ(tracker.GetSubtitle().CStr(),
               "This hall was the first room we built: one door, one key and a table for the light.");
  EXPECT_LE(game_->Subsystems().audio->GetStoredMusicVolume(), 10.0f) << "the music was not lowered";
  const std::vector<uint8_t> during = PlayAndRead(kWidth, kHeight);
  // The band: the top fifth of the window, the whole width. Its words are
  // white; right of them (the last twentieth) only the darkening shows.
  const SDL_Rect band{0, 0, kWidth, kHeight / 5};
  EXPECT_GT(CountWhite(during, kWidth, kHeight, band), CountWhite(before, kWidth, kHeight, band) + 200)
      << "no subtitle words in the band";
  const SDL_Point edge{kWidth - 6, kHeight / 12};
  const Rgb lit = PixelAt(before, kWidth, kHeight, edge), dark = PixelAt(during, kWidth, kHeight, edge);
  EXPECT_LT(dark.r + dark.g + dark.b, (lit.r + lit.g + lit.b) / 2 + 1)
      << "the band does not darken the room: " << Colour(lit) << " then " << Colour(dark);
  // The parts follow each other; the last one's words are in the band too.
  ASSERT_TRUE(PlayUntil([&] { return tracker.GetPart() == 2; }, 600)) << "the third part did not follow";
  EXPECT_STREQ(tracker.GetSubtitle().CStr(),
               "Behind the door waits the garden, twice as wide as this hall, with its falling leaves.");
  const std::vector<uint8_t> last = PlayAndRead(kWidth, kHeight);
  EXPECT_GT(CountWhite(last, kWidth, kHeight, band), CountWhite(before, kWidth, kHeight, band) + 200)
      << "no words of the third part in the band";
}

// The demo's hall has three parts of the opening sequence the real game
// runs on for 64: after the third the commentary is over. The frame after it
// ends the band is gone, nothing waits paused ("(...)") and the music is up
// again.
TEST_F(ProgramWindow, TheHallsCommentaryEndsWithItsLastPartAndTheMusicComesBackUp) {
  listenToTheMixer_ = true;
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  CommentaryTracker& tracker = CommentaryTracker::Get();
  auto* client = static_cast<OrvelClientImpl*>(GetAudioClient());
  const float music = game_->Subsystems().audio->GetStoredMusicVolume();
  ASSERT_GT(music, 10.0f);
  const std::vector<uint8_t> before = PlayAndRead(kWidth, kHeight);
  game_->GetMutableOptions().SetCommentary(1);
  ASSERT_TRUE(PlayUntil([&] { return tracker.GetPart() == 2 && tracker.GetLength() > 0; }, 1200))
      << "the third part did not follow";
  ASSERT_TRUE(PlayUntil([&] { return !client->IsCommentaryPlaying(); }, 600)) << "the third part does not end";
  Play(2);
  EXPECT_FALSE(tracker.IsPlaying()) << "still on at part " << tracker.GetPart() << " of variant " << tracker.GetVariant();
  EXPECT_FALSE(client->IsCommentaryPaused()) << "a part the demo lacks waits paused";
  EXPECT_EQ(game_->Subsystems().audio->GetStoredMusicVolume(), music) << "the music stays low";
  const std::vector<uint8_t> after = PlayAndRead(kWidth, kHeight);
  const SDL_Point edge{kWidth - 6, kHeight / 12};
  const Rgb lit = PixelAt(before, kWidth, kHeight, edge), now = PixelAt(after, kWidth, kHeight, edge);
  EXPECT_GT(now.r + now.g + now.b, (lit.r + lit.g + lit.b) * 3 / 4)
      << "the band still darkens the room: " << Colour(lit) << " then " << Colour(now);
}

// In a room whose point waits for the player, the prompt offers commentary:
// its words with the picture of the key between them, at the top left, for
// five seconds; then it fades. (The demo's two rooms have no such point, so
// the tracker is shown the hall as such a room.)
TEST_F(ProgramWindow, ThePromptOffersCommentaryWithTheKeysPictureAndFades) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  const SnapshotInRoom room(21);
  CommentaryTracker::Get().SetSnapshot(&room);
  struct Restore {
    ~Restore() { CommentaryTracker::Get().SetSnapshot(nullptr); }
  } restore;
  const std::vector<uint8_t> before = PlayAndRead(kWidth, kHeight);
  game_->GetMutableOptions().SetCommentary(1);
  Play(3);
  const std::vector<uint8_t> shown = PlayAndRead(kWidth, kHeight);
  const TwoDee::Text::SpriteFont* font = game_->GetInterfaceFont();
  ASSERT_NE(font, nullptr);
  // Where the prompt draws: its first words, then the key's picture.
  const qon::Vector2 begin = font->MeasureString(game_->LookupText("COMMENTARY_PRESS_BEGIN"));
  float x = 0.06f * kWidth, y = 0.025f * kHeight + begin.y;
  game_->ProjectToScreen(&x, &y);
  // The anchor is the words' line (their top or their base): a rectangle a line above and below it.
  const SDL_Rect words{static_cast<int>(x), static_cast<int>(y - begin.y), static_cast<int>(begin.x),
                       static_cast<int>(2 * begin.y)};
  EXPECT_GT(CountWhite(shown, kWidth, kHeight, words, 230), CountWhite(before, kWidth, kHeight, words, 230) + 20)
      << "no prompt words at " << Text({words.x, words.y});
  const float s = game_->GetInterfaceScale();
  const SDL_Rect key{static_cast<int>(x + begin.x), static_cast<int>(y - std::max(begin.y, 48 * s)),
                     static_cast<int>(48 * s), static_cast<int>(2 * std::max(begin.y, 48 * s))};
  EXPECT_GT(CountWhite(shown, kWidth, kHeight, key, 190), CountWhite(before, kWidth, kHeight, key, 190) + 40)
      << "no key picture at " << Text({key.x, key.y});
  Play(static_cast<int>(5.6 / kFrameSeconds));
  const std::vector<uint8_t> later = PlayAndRead(kWidth, kHeight);
  EXPECT_LE(CountWhite(later, kWidth, kHeight, words, 230), CountWhite(before, kWidth, kHeight, words, 230) + 5)
      << "the prompt did not fade after five seconds";
}

}  // namespace
