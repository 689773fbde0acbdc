// The earlier game in the program, as a player reaches it (under Xvfb): the
// classic demo's arcade cabinet opens the Zindle menu, which starts the Zindle
// demo; its cottage shows in the window as the interpreter draws it; back
// opens the menu again, which leaves for the classic game in the look it had.
// The Game gets everything ProgramWiring hands it; the player's keys and
// clicks go in through SDL's queue.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/program_window_fixture_for_tests.h"
#include "app/window_keys_for_tests.h"
#include "app/zindle_menus_probe_for_tests.h"
#include "audio/orvel_client_impl.h"
#include "game/input/window_settings.h"
#include "game/saves/save_records.h"
#include "game/shell/game_test_support.h"
#include "game/tasks/task_stack.h"
#include "runtime/countdown_timer.h"
#include "ui/menus/message_box_task.h"
#include "zindle/host_interface.h"
#include "zindle/save_stream.h"
#include "zindle/verbs.h"
#include "zindle/zindle_format.h"
#include "zindle/zindle_state.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// A 5:6:5 pixel widened to 8 bits a channel, as the picture shows it.
Rgb Widen(uint16_t pixel) {
  const int r = pixel >> 11, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
  return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8; }

class ZindleProgramWindow : public ProgramWindowTest {
 protected:
  ZindleProgramWindow() : ProgramWindowTest(kWidth, kHeight) {}

  // The loudest sample of `frames` stereo frames pulled from the program's mixer.
  static float PullLoudness(uint32_t frames) {
    auto* client = static_cast<OrvelClientImpl*>(GetAudioClient());
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    client->Mixer().Mix(samples.data(), frames);
    float loudest = 0.0f;
    for (float v : samples) loudest = std::max(loudest, std::fabs(v));
    return loudest;
  }

  // The room (variable 4) of the game a Zindle slot file holds; -1 when it holds none.
  static int SavedRoom(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != saves::kZindleSlotSize) return -1;
    auto record = std::make_unique<saves::ZindleSlotRecord>();
    saves::DecodeZindleSlot(bytes.data(), record.get());
    std::vector<uint8_t> image(record->image, record->image + saves::kZindleImageSize);
    for (uint8_t& b : image) b ^= zindle::fmt::kDataKey;
    const size_t length = image[0] | (image[1] << 8);
    auto game = std::make_unique<zindle::SavedGame>();
    if (length > image.size() ||
        !zindle::ZindleReadSaveImage(image.data(), length, zindle::zs().index.roomCount, game.get(), nullptr)) {
      return -1;
    }
    return game->vars[4];
  }

  // The Zindle menu's rows, top to bottom when the earlier game runs.
  static constexpr int kStartRow = 0, kResumeRow = 1, kSaveRow = 2, kLoadRow = 3, kExitRow = 4;

  Task* SaveLoadMenu() {
    TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
    return menus != nullptr ? menus->FindByName("Zindle Save Load Menu") : nullptr;
  }

  // Frames with a little real time between them, for the save worker's own clock.
  bool PlayUntilInRealTime(const std::function<bool()>& done, int seconds) {
    return PlayInRealTimeUntil([&] { Play(); }, done, seconds);
  }

  // From the hall: the cabinet, the menu, Return on start; true once the earlier game runs.
  bool StartTheEarlierGame() {
    Press('u');
    ClickOn(36, 88);
    if (!PlayUntil([&] { return zindle_probe::IsWaiting(ZindleMenu()); }, 300)) return false;
    Press(SDLK_RETURN);
    return PlayUntil([&] { return game_->IsZindleGameActive() && !IsMenuOpen("Zindle Menu"); }, 300);
  }

  Task* ZindleMenu() {
    TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
    return menus != nullptr ? menus->FindByName("Zindle Menu") : nullptr;
  }

  std::string TopName() {
    Task* top = game_->GetTaskRootRef().GetMenuStack()->GetTop();
    return top != nullptr ? top->GetName().CStr() : "(none)";
  }

  bool IsMenuOpen(const char* name) {
    TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
    return menus != nullptr && menus->HasTaskNamed(name);
  }

};

// The cabinet, the menu, the cottage on screen as the interpreter drew it, its
// tones in the mixer, the autosave of its room change; back and out to the
// hall in the remastered look it had. The menu, like the title's, shows the
// system pointer; the earlier game hides it for the one it draws.
TEST_F(ZindleProgramWindow, TheCabinetPlaysTheEarlierGameAndLeavesForTheHallInItsLook) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  ASSERT_FALSE(game_->IsClassicShown()) << "the hall starts in the remastered look";

  // "u" (use) and a click on the arcade cabinet: its code asks for the menu.
  Press('u');
  ClickOn(36, 88);
  ASSERT_TRUE(PlayUntil([&] { return zindle_probe::IsWaiting(ZindleMenu()); }, 300)) << "no Zindle menu";
  EXPECT_FALSE(game_->IsZindleGameActive());
  EXPECT_TRUE(zindle_probe::RowFocused(ZindleMenu(), kStartRow));
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE) << "the menu shows no system pointer";
  Press(SDLK_RETURN);  // start, after the menu's fade-out
  ASSERT_TRUE(PlayUntil([&] { return game_->IsZindleGameActive() && !IsMenuOpen("Zindle Menu"); }, 300));
  EXPECT_TRUE(game_->IsClassicShown()) << "the earlier game shows through the classic picture";
  // The earlier game draws its own pointer into its picture.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "the system pointer shows over the earlier game's own";

  // The cottage: what the window shows is the interpreter's screen, through
  // its palette, in 5:6:5.
  ASSERT_TRUE(PlayUntil([] { return zindle::zs().host.frames >= 30; }, 600));
  std::vector<uint8_t> window;
  std::vector<uint16_t> uploaded;
  game_->beforePresent = [&] {
    window = ReadBackBuffer(kWidth, kHeight);
    const uint16_t* pixels = game_->GetZindlePixels();
    if (pixels != nullptr) uploaded.assign(pixels, pixels + 320 * 200);
  };
  const std::vector<uint16_t> before(game_->GetZindlePixels(), game_->GetZindlePixels() + 320 * 200);
  Play();
  game_->beforePresent = nullptr;
  ASSERT_EQ(uploaded.size(), 320u * 200u);
  auto record = std::make_unique<zindle::ZindleFrameRecord>();
  zindle::ZindleCopyFrame(record->words, &record->cursorVisible, record->screen, record->palette);
  int differing = 0;
  for (int i = 0; i < 320 * 200; ++i) {
    const uint32_t rgb = record->palette[record->screen[i]];
    const uint16_t own =
        static_cast<uint16_t>((((rgb >> 16) & 0xFF) >> 3) << 11 | (((rgb >> 8) & 0xFF) >> 2) << 5 | (rgb & 0xFF) >> 3);
    if (uploaded[i] != own) ++differing;
  }
  EXPECT_EQ(differing, 0) << "the uploaded frame is not the interpreter's own";
  // Points inside runs of one colour (3 x 3 classic pixels) show that colour
  // in the window, from this frame's picture or the one before.
  int sampled = 0, shown = 0;
  for (int y = 4; y < 196; y += 6) {
    for (int x = 4; x < 316; x += 6) {
      bool flat = true;
      for (int dy = -1; dy <= 1 && flat; ++dy) {
        for (int dx = -1; dx <= 1 && flat; ++dx) {
          flat = uploaded[(y + dy) * 320 + x + dx] == uploaded[y * 320 + x] &&
                 before[(y + dy) * 320 + x + dx] == before[y * 320 + x];
        }
      }
      if (!flat) continue;
      ++sampled;
      const SDL_Point at = WindowPointOver(x, y);
      const Rgb seen = PixelAt(window, kWidth, kHeight, at.x, at.y);
      if (Near(seen, Widen(uploaded[y * 320 + x])) || Near(seen, Widen(before[y * 320 + x]))) ++shown;
    }
  }
  ASSERT_GT(sampled, 200);
  EXPECT_GE(shown * 100 / sampled, 95) << shown << " of " << sampled << " points show the interpreter's colour";

  // The cottage is quiet once the hall's music has faded out (half a second
  // of the mixer's clock, pulled here at once); the door's tune comes through
  // the interpreter's PCM stream into the mixer, pulled here beside the output
  // device. Then the meadow: the interpreter's room change, kept as
  // savegame.100.
  PullLoudness(36000);
  const float quiet = PullLoudness(9600);
  float loudest = 0.0f;
  const std::string autosave = userRoot_ + "/Fallowmere/Zembrolia/savegame.100";
  ASSERT_TRUE(PlayUntil(
      [&] {
        loudest = std::max(loudest, PullLoudness(1600));
        return zindle::zs().scripts.vars[4] == 2;
      },
      3000))
      << "the ego never left the cottage";
  EXPECT_LT(quiet, 0.001f);
  EXPECT_GT(loudest, 0.01f) << "the door's tune was not heard";
  ASSERT_TRUE(PlayUntil([&] { return SavedRoom(autosave) == 2; }, 300))
      << autosave << " does not hold the meadow: room " << SavedRoom(autosave);

  // Back opens the menu over the running game, on resume; its exit row leaves it.
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil([&] { return zindle_probe::IsWaiting(ZindleMenu()); }, 300)) << "back did not open the Zindle menu";
  EXPECT_TRUE(game_->IsZindleGameActive());
  EXPECT_TRUE(zindle_probe::RowFocused(ZindleMenu(), kResumeRow));
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE) << "the menu over the running game shows no system pointer";
  const uint32_t frames = zindle::zs().host.frames;
  Play(10);
  EXPECT_EQ(zindle::zs().host.frames, frames) << "the earlier game ran under its menu";
  for (int i = 0; i < 3; ++i) Press(SDLK_DOWN);  // save, load, exit
  ASSERT_TRUE(zindle_probe::RowFocused(ZindleMenu(), kExitRow));
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil([&] { return !game_->IsZindleGameActive() && !IsMenuOpen("Zindle Menu"); }, 300));
  EXPECT_FALSE(game_->IsClassicShown()) << "the remastered look is back";
  EXPECT_EQ(game_->GetOptions().GetRemasteredArt(), 1);
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  ASSERT_NE(menus->GetTop(), nullptr);
  EXPECT_STREQ(menus->GetTop()->GetName().CStr(), "VraskGameTask");
  // The classic game goes on.
  ShellSnapshot snapshot;
  ASSERT_TRUE(game_->ReadLatestSnapshot(&snapshot));
  const int32_t passes = snapshot.frameCounter;
  Play(30);
  ASSERT_TRUE(game_->ReadLatestSnapshot(&snapshot));
  EXPECT_GT(snapshot.frameCounter, passes);
}

// Saving and loading through the earlier game's own menus, by the keys: the
// cottage saved into slot a, the game played on into the meadow, then slot a
// loaded over it (after the question a running game asks) puts the ego back
// in the cottage with both menus closed.
TEST_F(ZindleProgramWindow, SlotASavesTheCottageAndLoadingItBringsItBack) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  ASSERT_TRUE(StartTheEarlierGame());
  ASSERT_TRUE(PlayUntil([] { return zindle::zs().host.frames >= 30; }, 600));
  ASSERT_EQ(zindle::zs().scripts.vars[4], 1) << "not in the cottage";

  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil([&] { return zindle_probe::IsWaiting(ZindleMenu()); }, 300));
  Press(SDLK_DOWN);
  ASSERT_TRUE(zindle_probe::RowFocused(ZindleMenu(), kSaveRow)) << "the save row is not focusable";
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil([&] { return zindle_probe::IsWaiting(SaveLoadMenu()); }, 300)) << "no save screen";
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE) << "the save screen shows no system pointer";
  EXPECT_EQ(zindle_probe::Label(SaveLoadMenu(), 0), "a:\\> [Empty]");
  zindle_probe::FocusLine(SaveLoadMenu(), 0);
  Press(SDLK_RETURN);
  const std::string slotA = userRoot_ + "/Fallowmere/Zembrolia/savegame.101";
  ASSERT_TRUE(PlayUntilInRealTime([&] { return zindle_probe::Label(SaveLoadMenu(), 0) == "a:\\> SAVEGAME._A_"; }, 10))
      << "the line did not follow the save: " << zindle_probe::Label(SaveLoadMenu(), 0);
  EXPECT_EQ(SavedRoom(slotA), 1) << slotA << " does not hold the cottage";
  // The saving box goes once the write is done.
  ASSERT_TRUE(PlayUntilInRealTime([&] { return TopName() == "Zindle Save Load Menu"; }, 10)) << "top " << TopName();

  // Back to the menu, resume, and on into the meadow.
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil([&] { return zindle_probe::IsWaiting(ZindleMenu()); }, 300))
      << "top " << TopName() << ", save screen " << (SaveLoadMenu() != nullptr) << " waiting "
      << zindle_probe::IsWaiting(SaveLoadMenu());
  Press(SDLK_ESCAPE);  // resumes the running game
  ASSERT_TRUE(PlayUntil([&] { return !IsMenuOpen("Zindle Menu"); }, 300));
  ASSERT_TRUE(PlayUntil([] { return zindle::zs().scripts.vars[4] == 2; }, 3000)) << "the ego never left the cottage";

  // Load slot a: the running game asks first; "No" is focused, left is "Yes".
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil([&] { return zindle_probe::IsWaiting(ZindleMenu()); }, 300));
  Press(SDLK_DOWN);
  Press(SDLK_DOWN);
  ASSERT_TRUE(zindle_probe::RowFocused(ZindleMenu(), kLoadRow));
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil([&] { return zindle_probe::IsWaiting(SaveLoadMenu()); }, 300)) << "no load screen";
  EXPECT_EQ(zindle_probe::Label(SaveLoadMenu(), 1), "a:\\> SAVEGAME._A_");
  zindle_probe::FocusLine(SaveLoadMenu(), 1);
  Press(SDLK_RETURN);
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  ASSERT_TRUE(PlayUntil([&] { return menus->HasTaskNamed("Message Box"); }, 60)) << "no question";
  Play(20);
  Press(SDLK_LEFT);
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil([&] { return !IsMenuOpen("Zindle Save Load Menu") && !IsMenuOpen("Zindle Menu"); }, 300))
      << "the menus stayed open";
  EXPECT_TRUE(game_->IsZindleGameActive());
  EXPECT_TRUE(PlayUntil([] { return zindle::zs().scripts.vars[4] == 1; }, 60)) << "the cottage did not come back";
}

// A damaged autosave of the earlier game (savegame.100 of random bytes, as a
// failing disk leaves one): its load screen shows it as damaged, with no date
// of its own, and choosing it says so and starts nothing; the screen waits
// for another choice.
TEST_F(ZindleProgramWindow, ARandomAutosaveShowsAsDamagedAndIsNotLoaded) {
  std::mt19937 random(100);
  std::vector<uint8_t> noise(saves::kZindleSlotSize);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  noise[saves::kZindleImage] |= 1;  // a slot whose first image byte is 0 reads as empty
  const std::filesystem::path folder = std::filesystem::path(userRoot_) / "Fallowmere" / "Zembrolia";
  std::filesystem::create_directories(folder);
  const std::string autosave = (folder / "savegame.100").string();
  {
    std::ofstream out(autosave, std::ios::binary);
    out.write(reinterpret_cast<const char*>(noise.data()), static_cast<std::streamsize>(noise.size()));
  }
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  Press('u');
  ClickOn(36, 88);  // the arcade cabinet
  ASSERT_TRUE(PlayUntil([&] { return zindle_probe::IsWaiting(ZindleMenu()); }, 300)) << "no Zindle menu";
  zindle_probe::ClickRow(ZindleMenu(), kLoadRow);
  ASSERT_TRUE(PlayUntil([&] { return zindle_probe::IsWaiting(SaveLoadMenu()); }, 300)) << "no load screen";
  EXPECT_EQ(zindle_probe::Label(SaveLoadMenu(), 0), "Autosave:\\> 0xDEADC0DE");
  EXPECT_EQ(zindle_probe::Date(SaveLoadMenu(), 0), "99/99/9999 99:99");

  zindle_probe::FocusLine(SaveLoadMenu(), 0);
  Press(SDLK_RETURN);
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  ASSERT_TRUE(PlayUntil([&] { return TopName() == "Message Box"; }, 60)) << "no box: top " << TopName();
  auto* box = dynamic_cast<UI::MessageBoxTask*>(menus->GetTop());
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(PlayUntil([&] { return box->IsInputEnabled(); }, 60));
  EXPECT_STREQ(box->GetText()->GetText().CStr(), "This saved game is damaged and cannot be loaded.");
  EXPECT_FALSE(game_->IsZindleGameActive()) << "the earlier game was started";
  Press(SDLK_RETURN);  // OK
  ASSERT_TRUE(PlayUntil([&] { return zindle_probe::IsWaiting(SaveLoadMenu()); }, 300)) << "top " << TopName();
  Play(30);
  EXPECT_FALSE(game_->IsZindleGameActive()) << "the earlier game was started";
  std::ifstream in(autosave, std::ios::binary);
  EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), noise)
      << "the player's file changed";
}

// The flower picked up with the earlier game's own keys and a click: it goes
// into the inventory, whose row (screen rows 176 to 183, under the verbs)
// shows its name in the window as the interpreter drew it.
TEST_F(ZindleProgramWindow, APickedFlowerShowsInTheInventoryRowOfTheWindow) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  ASSERT_TRUE(StartTheEarlierGame());
  // The demo's own tour: the ego walks out into the meadow, to its far end and back.
  ASSERT_TRUE(PlayUntil([] { return zindle::zs().scripts.vars[200] == 1; }, 6000)) << "the tour did not end";
  int still = 0;  // frames the camera has not moved
  ASSERT_TRUE(PlayUntil(
      [&, centre = -1]() mutable {
        still = zindle::zs().view.centre == centre ? still + 1 : 0;
        centre = zindle::zs().view.centre;
        return still >= 30;
      },
      600))
      << "the camera did not come to rest";
  ASSERT_EQ(zindle::ZindleCountInventory(), 0);
  Press('e');             // pick up
  ClickOn(220, 114 + 7);  // the flower, under the pointer's tip
  ASSERT_TRUE(PlayUntil([] { return zindle::ZindleCountInventory() == 1; }, 600))
      << "the flower was not picked up; sentence verb " << zindle::zs().scripts.vars[26];
  Play(30);

  std::vector<uint8_t> window;
  std::vector<uint16_t> uploaded;
  game_->beforePresent = [&] {
    window = ReadBackBuffer(kWidth, kHeight);
    uploaded.assign(game_->GetZindlePixels(), game_->GetZindlePixels() + 320 * 200);
  };
  Play();
  game_->beforePresent = nullptr;
  ASSERT_EQ(uploaded.size(), 320u * 200u);
  // The first item's cells: the interpreter drew the name's letters there,
  // and the window shows them over the same place (letters are thin: their
  // pixels are counted where the window is lit, not matched one by one).
  int lit = 0;
  for (int y = 176; y < 184; ++y) {
    for (int x = 0; x < 18 * 8; ++x) lit += uploaded[y * 320 + x] != 0 ? 1 : 0;
  }
  const SDL_Point topLeft = WindowPointOver(0, 176), bottomRight = WindowPointOver(18 * 8 - 1, 183);
  int shown = 0;
  for (int y = topLeft.y; y <= bottomRight.y; ++y) {
    for (int x = topLeft.x; x <= bottomRight.x; ++x) {
      const Rgb c = PixelAt(window, kWidth, kHeight, x, y);
      shown += c.r + c.g + c.b > 96 ? 1 : 0;
    }
  }
  EXPECT_GT(lit, 40) << "the interpreter drew no name in the inventory row";
  EXPECT_GE(shown, lit / 2) << "the window shows " << shown << " lit pixels where the inventory row has " << lit;
}

}  // namespace
