// Damaged saved games, as a player meets them in the program's window (under
// Xvfb) over the demo's data: a real save of the hall is damaged on disk in
// one way or another, and loading it either brings the hall back or says the
// saved game is damaged and leaves the player where a choice is possible (the
// title menu, the load menu, or the game as it was), never a black, still
// picture. The save worker runs on its own clock: its steps get real time.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/front_menus_probe_for_tests.h"
#include "app/program_window_fixture_for_tests.h"
#include "app/window_keys_for_tests.h"
#include "classic/engine/savegame_format.h"
#include "classic/engine/savegame_validation.h"
#include "classic/engine/variables.h"
#include "classic/host/classic_frame_snapshot.h"
#include "game/saves/save_manager.h"
#include "game/saves/save_records.h"
#include "game/shell/game_test_support.h"
#include "game/tasks/task_stack.h"
#include "runtime/byte_order.h"
#include "twodee/ui/button.h"
#include "ui/menus/main_menu_task.h"
#include "ui/menus/message_box_task.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr const char* kDamagedWords = "This saved game is damaged and cannot be loaded.";
using Bytes = std::vector<uint8_t>;

// --- Damaging a slot file ---

// The engine image's stream: where its "SAVE" chunk and the record of the
// resources in use ("USED", the last chunk) lie in the file.
constexpr size_t kStream = saves::kSlotEngineImage;

uint32_t StreamLength(const Bytes& file) { return qon::LoadBE32(file.data() + kStream + 4); }

// The checksum made good again after a change inside the stream: only the
// engine's own checks, run while it loads, can then tell.
void RedoChecksum(Bytes* file) {
  uint8_t* stream = file->data() + kStream;
  const uint32_t checksumAt = vrask::savefmt::kChunkHeader + qon::LoadBE32(stream + 12) - 4;
  qon::StoreLE32(stream + checksumAt, vrask::saveStreamChecksum(stream, StreamLength(*file), checksumAt));
}

size_t UsedChunk(const Bytes& file) {
  size_t at = kStream + vrask::savefmt::kChunkHeader;
  const size_t end = kStream + StreamLength(file);
  while (at + 8 <= end && qon::LoadLE32(file.data() + at) != vrask::savefmt::kTagUSED) {
    at += qon::LoadBE32(file.data() + at + 4);
  }
  return at;
}

Bytes Flipped(Bytes file, size_t at) {
  file[at] ^= 0x04;
  return file;
}

Bytes Zeroed(Bytes file, size_t from, size_t count) {
  const auto first = file.begin() + static_cast<std::ptrdiff_t>(from);
  std::fill(first, first + static_cast<std::ptrdiff_t>(count), 0);
  return file;
}

Bytes Cut(Bytes file, size_t size) {
  file.resize(size);
  return file;
}

// The record of the resources in use names another record type, checksum redone.
Bytes UsedRecordRetyped(Bytes file) {
  const size_t used = UsedChunk(file);
  qon::StoreLE16(file.data() + used + vrask::savefmt::kChunkHeader + 4, 13);
  RedoChecksum(&file);
  return file;
}

// The version word of another game's savegames, checksum made good.
Bytes OtherVersion(Bytes file) {
  uint8_t* version = file.data() + kStream + 2 * vrask::savefmt::kChunkHeader;
  qon::StoreLE16(version, static_cast<uint16_t>(qon::LoadLE16(version) + 0x100));
  RedoChecksum(&file);
  return file;
}

// What a damaged slot does when it is chosen in the load menu.
enum class Outcome {
  kLoads,            // the hall comes back
  kDamagedRow,       // the row shows as damaged; the menu says so and stays
  kRefusedByEngine,  // the row looks sound; the load is refused and said so
};

struct DamagedSlot {
  const char* what;
  std::function<Bytes(const Bytes&)> damage;
  Outcome outcome;
  bool pipe = false;  // a named pipe in the file's place (no one writes into it)
};

// --- The fixture ---

class DamagedSavesWindow : public ProgramWindowTest {
 protected:
  DamagedSavesWindow() : ProgramWindowTest(kWidth, kHeight) {}

  bool TitleTakesReturn() const override { return newGame_; }

  std::string SlotPath(int slot) const {
    char name[32];
    std::snprintf(name, sizeof(name), "savegame.%03d", slot);
    return userRoot_ + "/Fallowmere/Zembrolia/" + name;
  }
  Bytes ReadFile(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void WriteFile(const std::string& path, const Bytes& bytes) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  TaskStack* Menus() { return game_->GetTaskRootRef().GetMenuStack(); }
  Task* Top() { return Menus()->GetTop(); }
  std::string TopName() {
    Task* top = Top();
    return top != nullptr ? top->GetName().CStr() : "(none)";
  }

  bool LoadMenuWaits() {
    int mode = -1;
    std::string line;
    float scale = 0.0f;
    return front_menus_probe::SlotMenuWaits(Top(), &mode, &line, &scale) && mode == 1;
  }
  // The words of the message box on top once it takes input; "" for none.
  std::string BoxWords() {
    auto* box = dynamic_cast<UI::MessageBoxTask*>(Top());
    if (box == nullptr || !box->IsInputEnabled() || box->GetText() == nullptr) return "";
    return box->GetText()->GetText().CStr();
  }

  // The hall, and a save of it in slot a through the save manager; its bytes.
  Bytes SaveTheHall() {
    newGame_ = true;
    EXPECT_TRUE(StartProgram());
    PlayIntoTheHall();
    EXPECT_TRUE(PlayUntil([&] { return game_->IsSaveAllowed(); }, 100)) << "the hall should allow saving";
    SaveManager::Get()->RequestSave(1);
    const auto written = [&] {
      return std::filesystem::exists(SlotPath(1)) && !SaveManager::Get()->IsActionPending();
    };
    EXPECT_TRUE(PlayInRealTimeUntil([&] { Play(); }, written, 10));
    PlayInRealTimeUntil([&] { Play(); }, [&] { return TopName() == "VraskGameTask"; }, 10);
    newGame_ = false;
    return ReadFile(SlotPath(1));
  }

  void Restart() { StopProgram(); }

  // The title's load menu with slot a in its second row, under the autosave;
  // the row's first line.
  std::string OpenTheLoadMenuAtTheTitle() {
    EXPECT_TRUE(StartProgram());
    // Return skips the maker's logo, as a player may.
    int frame = 0;
    const bool title = PlayUntil(
        [&] {
          if (TopName() == "Splash" && ++frame % 10 == 0) PushKey(SDLK_RETURN);
          return TitleMenuWaits();
        },
        900);
    EXPECT_TRUE(title) << "no title menu";
    for (int i = 0; i < 4; ++i) Press(SDLK_RIGHT);  // bonus, options, quit, load
    Press(SDLK_RETURN);
    EXPECT_TRUE(PlayUntil([&] { return LoadMenuWaits(); }, 300)) << "no load menu";
    Press(SDLK_DOWN);
    return front_menus_probe::SlotMenuRowText(Top(), 1, 0);
  }

  // The game runs and shows the hall as the engine publishes it.
  bool HallPlays() {
    ShellSnapshot snapshot;
    return game_->ReadLatestSnapshot(&snapshot) && snapshot.ready && snapshot.room == 1 &&
           game_->GetState() == kGameRunning && !Menus()->HasTaskNamed("Save Load Menu") &&
           !Menus()->HasTaskNamed("Message Box");
  }

  // Pixels of a frame that are not black, in a hundredth of the window's
  // columns from `left` to `right`.
  static int LitPercent(const std::vector<uint8_t>& pixels, int left = 0, int right = kWidth) {
    size_t lit = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = left; x < right; ++x) {
        const Rgb c = PixelAt(pixels, kWidth, kHeight, x, y);
        lit += c.r + c.g + c.b > 24 ? 1 : 0;
      }
    }
    return static_cast<int>(lit * 100 / (static_cast<size_t>(right - left) * kHeight));
  }

  bool newGame_ = false;
};

// Each damaged slot a, loaded from the title menu of a fresh start: it loads
// and the hall plays, or the box says the saved game is damaged and, once
// answered, the player is at the title menu (or still in the load menu, for a
// slot that showed as damaged there), over a picture that is not black. A
// named pipe in the file's place is such a row too: listing it waits for
// nothing.
TEST_F(DamagedSavesWindow, EveryDamagedSlotLoadsOrIsRefusedWithTheBoxFromTheTitle) {
  const Bytes good = SaveTheHall();
  ASSERT_EQ(good.size(), saves::kGameSlotSize);
  const size_t used = UsedChunk(good);
  const size_t end = kStream + StreamLength(good);
  ASSERT_LT(used, end) << "the hall's save has no USED chunk";
  Restart();

  const DamagedSlot cases[] = {
      {"as saved", [](const Bytes& b) { return b; }, Outcome::kLoads},
      {"a bit flipped at byte 5025", [](const Bytes& b) { return Flipped(b, 5025); }, Outcome::kDamagedRow},
      {"81,920 zero bytes from 352", [](const Bytes& b) { return Zeroed(b, 352, 81920); }, Outcome::kDamagedRow},
      {"4,096 zero bytes in the stream", [](const Bytes& b) { return Zeroed(b, 352 + 600, 4096); },
       Outcome::kDamagedRow},
      {"a bit flipped behind the stream", [end](const Bytes& b) { return Flipped(b, end + 100); }, Outcome::kLoads},
      {"cut in the engine image", [](const Bytes& b) { return Cut(b, 40000); }, Outcome::kDamagedRow},
      {"the record of resources in use retyped, checksum made good", UsedRecordRetyped, Outcome::kRefusedByEngine},
      {"another game's version, checksum made good", OtherVersion, Outcome::kRefusedByEngine},
      // Last: a file written into a pipe would wait for a reader.
      {"a named pipe", [](const Bytes& b) { return b; }, Outcome::kDamagedRow, true},
  };
  for (const DamagedSlot& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.pipe) {
      std::filesystem::remove(SlotPath(1));
      ASSERT_EQ(mkfifo(SlotPath(1).c_str(), 0600), 0);
    } else {
      WriteFile(SlotPath(1), c.damage(good));
    }
    const std::string row = OpenTheLoadMenuAtTheTitle();
    EXPECT_EQ(row == "a:\\> 0xDEADC0DE", c.outcome == Outcome::kDamagedRow) << "row " << row;
    Press(SDLK_RETURN);
    bool loaded = false;
    std::string words;
    const bool answered = PlayInRealTimeUntil([&] { Play(); },
                                              [&] {
                                                loaded = HallPlays() && vrask::readVariable(71) == 203;
                                                words = BoxWords();
                                                return loaded || !words.empty();
                                              },
                                              20);
    ASSERT_TRUE(answered) << "neither the hall nor a box: top " << TopName() << ", frames held "
                          << vrask::ClassicFrameSnapshot::IsHeld();
    if (c.outcome == Outcome::kLoads) {
      EXPECT_TRUE(loaded) << "refused: " << words;
    } else {
      EXPECT_EQ(words, kDamagedWords);
      Press(SDLK_RETURN);  // OK
      const bool choice =
          PlayUntil([&] { return c.outcome == Outcome::kDamagedRow ? LoadMenuWaits() : TitleMenuWaits(); }, 600);
      EXPECT_TRUE(choice) << "no choice after the box: top " << TopName();
      EXPECT_FALSE(Menus()->HasTaskNamed("VraskGameTask")) << "a game nobody chose runs";
    }
    EXPECT_GT(LitPercent(Read()), 20) << "a black picture";
    // The player's file is never written over by the attempt.
    if (c.pipe) {
      EXPECT_TRUE(std::filesystem::is_fifo(SlotPath(1)));
    } else {
      EXPECT_EQ(ReadFile(SlotPath(1)), c.damage(good));
    }
    Restart();
  }
}

// In the hall, slot a (saved there) is damaged in a way only the engine's own
// checks see; loaded from the pause menu, the engine refuses it: the box says
// so over the hall, and after it the game goes on as it was, its frames
// moving and its play time its own.
TEST_F(DamagedSavesWindow, ARefusedLoadInTheGameLeavesTheGameAsItWas) {
  const Bytes good = SaveTheHall();
  ASSERT_EQ(good.size(), saves::kGameSlotSize);
  WriteFile(SlotPath(1), UsedRecordRetyped(good));
  Play(30);
  const float played = SaveManager::Get()->GetRunningGame().playSeconds;

  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil(PauseMenuWaits, 100));
  Press(SDLK_RIGHT);  // load
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil([&] { return LoadMenuWaits(); }, 300)) << "no load menu";
  Press(SDLK_DOWN);
  EXPECT_EQ(front_menus_probe::SlotMenuRowText(Top(), 1, 0), "a:\\> The hall");
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil([&] { return Menus()->HasTaskNamed("Message Box"); }, 60)) << "no question";
  Play(20);
  Press(SDLK_LEFT);  // yes
  Press(SDLK_RETURN);
  std::string words;
  ASSERT_TRUE(PlayInRealTimeUntil([&] { Play(); }, [&] { return !(words = BoxWords()).empty(); }, 20))
      << "no box: top " << TopName() << ", frames held " << vrask::ClassicFrameSnapshot::IsHeld();
  EXPECT_EQ(words, kDamagedWords);
  EXPECT_FALSE(vrask::ClassicFrameSnapshot::IsHeld());
  Play(10);
  const std::vector<uint8_t> box = Read();
  EXPECT_GT(LitPercent(box, 0, kWidth / 6), 20) << "the box stands over black, not over the hall";
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil([&] { return HallPlays(); }, 300)) << "top " << TopName();
  ShellSnapshot snapshot;
  ASSERT_TRUE(game_->ReadLatestSnapshot(&snapshot));
  const uint32_t frame = snapshot.frameCounter;
  Play(30);
  ASSERT_TRUE(game_->ReadLatestSnapshot(&snapshot));
  EXPECT_GT(snapshot.frameCounter, frame) << "the game stands still";
  EXPECT_GE(SaveManager::Get()->GetRunningGame().playSeconds, played) << "the refused slot's play time came in";
  EXPECT_GT(LitPercent(Read()), 20) << "a black picture";

  // The slot shows as damaged now, and choosing it only says so again.
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil(PauseMenuWaits, 100));
  Press(SDLK_RIGHT);
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil([&] { return LoadMenuWaits(); }, 300)) << "no load menu";
  EXPECT_EQ(front_menus_probe::SlotMenuRowText(Top(), 1, 0), "a:\\> 0xDEADC0DE");
}

}  // namespace
