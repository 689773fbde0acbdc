// The Game's Zindle pump over the real interpreter playing its demo (the demo's
// data folder holds "zindle/"): the frames it steps, the game-over box, and
// the saves the save manager asks of it. The demo's own input goes in through
// the classic host words, as the shell routes keys and clicks there.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "classic/engine/vrask_state.h"
#include "classic/host/host_hooks.h"
#include "game/saves/platform_services_block.h"
#include "game/saves/save_manager.h"
#include "game/saves/save_records.h"
#include "game/screen/stand_in_tasks.h"
#include "game/shell/game_test_support.h"
#include "game/shell/least_shell_services.h"
#include "game/shell/save_manager_game_host.h"
#include "game/tasks/task_stack.h"
#include "zindle/host/zindle_interpreter_service.h"
#include "zindle/host_interface.h"
#include "zindle/save_stream.h"
#include "zindle/zindle_format.h"
#include "zindle/zindle_state.h"

namespace {

class RecordingFactory : public StandInTaskFactory {
 public:
  using StandInTaskFactory::StandInTaskFactory;
  Task* CreateMessageBox(const MessageBoxRequest& request, TwoDee::SpriteBuffer* buffer) override {
    texts.push_back(request.text);
    defaultButtons.push_back(request.defaultButton);
    return StandInTaskFactory::CreateMessageBox(request, buffer);
  }
  std::vector<std::string> texts;
  std::vector<int32_t> defaultButtons;
};

uint32_t InterpreterFrames() { return zindle::zs().host.frames; }
int Variable(int n) { return zindle::zs().scripts.vars[n]; }

class ZindleDemoGame : public GameWindowTest {
 protected:
  // The game plays in the hall; then the Zindle demo starts. With saves, the
  // save manager is the program's, over the platform services block.
  void StartAndPlay(bool saves = false) {
    auto zindle = std::make_unique<ZindleInterpreterService>();
    zindle_ = zindle.get();
    ShellSubsystems subsystems;
    if (saves) {
      auto platform = std::make_unique<PlatformServicesBlock>();
      subsystems.saves = MakeGameSaveManager(platform.get());
      subsystems.platform = std::move(platform);
      zindle->RegisterSaveHooks(static_cast<SaveManager*>(subsystems.saves.get()));
    }
    subsystems.zindle = std::move(zindle);
    ASSERT_TRUE(Start(std::move(subsystems), [&](TestGame* game) {
      auto factory = std::make_unique<RecordingFactory>(game, &game->GetTaskRootRef());
      factory_ = factory.get();
      game->Subsystems().tasks = std::move(factory);
    }));
    ASSERT_TRUE(RunUntil([&] { return game_->GetState() == kGameRunning && game_->GetCurrentRoom() == 1; }, 3000));
    game_->StartZindleGame();
    ASSERT_TRUE(game_->IsZindleGameActive());
  }

  // Game frames until the interpreter has run `count` more frames of its own.
  ::testing::AssertionResult PlayInterpreterFrames(uint32_t count) {
    const uint32_t until = InterpreterFrames() + count;
    for (int i = 0; i < 40 * static_cast<int>(count) + 100; ++i) {
      if (InterpreterFrames() >= until) return ::testing::AssertionSuccess();
      Frame();
    }
    return ::testing::AssertionFailure() << "the interpreter ran " << InterpreterFrames() << " frames, not " << until;
  }

  // Game frames until the predicate holds.
  ::testing::AssertionResult PlayUntil(const std::function<bool()>& done, int limit, const char* what) {
    if (RunUntil(done, limit)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " after " << limit << " frames; room v4=" << Variable(4)
                                         << " tour v200=" << Variable(200);
  }

  // A key, then a click at a point of the interpreter's screen, as the runner gives them.
  void KeyThenClick(int key, int x, int y) {
    vrask::hostPostKey(key);
    ASSERT_TRUE(PlayInterpreterFrames(10));
    vrask::hostSetMousePos(x, y);
    vrask::vraskState().host.latchedButtons |= 1;
    ASSERT_TRUE(PlayInterpreterFrames(10));
  }

  SaveManager* Saves() { return static_cast<SaveManager*>(game_->Subsystems().saves.get()); }

  std::string UserFile(const char* name) const { return userRoot_ + "/Fallowmere/Zembrolia/" + name; }

  // The game a Zindle slot file holds, read and checked as the interpreter
  // reads its save stream; false when the file holds none.
  bool ReadSavedGame(const char* name, zindle::SavedGame* game) {
    std::ifstream in(UserFile(name), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != saves::kZindleSlotSize) return false;
    auto record = std::make_unique<saves::ZindleSlotRecord>();
    saves::DecodeZindleSlot(bytes.data(), record.get());
    std::vector<uint8_t> image(record->image, record->image + saves::kZindleImageSize);
    for (uint8_t& b : image) b ^= zindle::fmt::kDataKey;
    const size_t length = image[0] | (image[1] << 8);
    std::string why;
    const bool read = length <= image.size() &&
                      zindle::ZindleReadSaveImage(image.data(), length, zindle::zs().index.roomCount, game, &why);
    EXPECT_TRUE(read) << name << ": " << why;
    return read;
  }

  ZindleInterpreterService* zindle_ = nullptr;
  RecordingFactory* factory_ = nullptr;
};

// The demo's own path to its end: the tour, the flower picked up and opened.
// The box opens on the frame that ends the game, once; from then on the
// interpreter is not stepped, before or after the box is answered.
TEST_F(ZindleDemoGame, TheDemosGameOverOpensTheBoxOnceAndStopsTheSteps) {
  StartAndPlay();
  ASSERT_TRUE(PlayUntil([] { return Variable(200) == 1; }, 4000, "the tour did not end"));
  KeyThenClick('e', 220, 114);  // pick up the flower
  ASSERT_TRUE(PlayUntil(
      [] {
        for (uint32_t item : zindle::zs().tables.inventory) {
          if (item != 0) return true;
        }
        return false;
      },
      2000, "the flower was not picked up"));
  KeyThenClick('q', 20, 170);  // open it in the inventory
  ASSERT_TRUE(PlayUntil([&] { return game_->IsZindleGameOver(); }, 2000, "no game over"));
  EXPECT_EQ(factory_->texts, std::vector<std::string>{"MENU_ZL_GAME_OVER"});
  const uint32_t frames = InterpreterFrames();
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(InterpreterFrames(), frames) << "stepped with the box open";
  static_cast<LeastInput*>(game_->Subsystems().input.get())->PressAccept();  // closes the box
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(InterpreterFrames(), frames) << "stepped after the game was over";
  EXPECT_EQ(factory_->texts.size(), 1u);

  // The box's answer opens the Zindle menu, which stops the finished game;
  // accept there starts a new one, which plays from its start.
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  ASSERT_TRUE(RunUntil([&] { return menus->HasTaskNamed("Zindle Menu"); }, 10));
  EXPECT_FALSE(game_->IsZindleGameActive());
  static_cast<LeastInput*>(game_->Subsystems().input.get())->PressAccept();
  ASSERT_TRUE(RunUntil([&] { return game_->IsZindleGameActive() && !menus->HasTaskNamed("Zindle Menu"); }, 10));
  EXPECT_FALSE(game_->IsZindleGameOver());
  ASSERT_TRUE(PlayInterpreterFrames(10));
  EXPECT_EQ(Variable(4), 1) << "the new game starts in the cottage";
  EXPECT_EQ(Variable(200), 0);
}

// Any message box holds the interpreter back while it is open, and it goes
// on where it was once the box is answered.
TEST_F(ZindleDemoGame, NoStepWhileAMessageBoxIsOpen) {
  StartAndPlay();
  ASSERT_TRUE(PlayInterpreterFrames(20));
  MessageBoxRequest box;
  box.text = "A QUESTION";
  box.kind = MessageBoxRequest::kOk;
  game_->GetTaskRootRef().ShowMessageBox(box);
  ASSERT_TRUE(RunUntil([&] { return game_->GetTaskRootRef().IsMessageBoxOpen(); }, 10));
  const uint32_t frames = InterpreterFrames();
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(InterpreterFrames(), frames);
  static_cast<LeastInput*>(game_->Subsystems().input.get())->PressAccept();
  EXPECT_TRUE(PlayInterpreterFrames(5));
}

// The frame the Game shows is the interpreter's own screen through its
// palette, in 5:6:5.
TEST_F(ZindleDemoGame, TheShownFrameIsTheInterpretersScreenIn565) {
  StartAndPlay();
  ASSERT_TRUE(PlayInterpreterFrames(30));
  auto record = std::make_unique<zindle::ZindleFrameRecord>();
  zindle::ZindleCopyFrame(record->words, &record->cursorVisible, record->screen, record->palette);
  const uint16_t* pixels = game_->GetZindlePixels();
  ASSERT_NE(pixels, nullptr);
  int differing = 0, colours = 0;
  std::vector<bool> seen(65536);
  for (int i = 0; i < 320 * 200; ++i) {
    const uint32_t rgb = record->palette[record->screen[i]];
    const uint16_t expected =
        static_cast<uint16_t>((((rgb >> 16) & 0xFF) >> 3) << 11 | (((rgb >> 8) & 0xFF) >> 2) << 5 | (rgb & 0xFF) >> 3);
    if (pixels[i] != expected) ++differing;
    if (!seen[pixels[i]]) {
      seen[pixels[i]] = true;
      ++colours;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GE(colours, 3) << "the cottage shows more than a blank screen";
}

// The player's save into slot a goes through the interpreter's frame into
// savegame.101; a load of it brings the saved room back. The interpreter's
// own autosave after its room change is savegame.100, holding the meadow.
TEST_F(ZindleDemoGame, SaveLoadAndTheAutosaveGoThroughTheInterpreter) {
  StartAndPlay(true);
  SaveManager* saves = Saves();
  ASSERT_NE(saves, nullptr);
  ASSERT_TRUE(PlayUntil([] { return Variable(4) == 2; }, 4000, "the ego did not reach the meadow"));
  ASSERT_TRUE(PlayInterpreterFrames(5));
  zindle::SavedGame autosave;
  ASSERT_TRUE(PlayUntil([&] { return std::filesystem::exists(UserFile("savegame.100")) && ReadSavedGame("savegame.100", &autosave) && autosave.vars[4] == 2; },
                        600, "no autosave of the meadow"));

  // Slot a (1), free: saved at once, in the meadow.
  EXPECT_FALSE(saves->GetZindleSlot(1).InUse());
  EXPECT_TRUE(saves->ConfirmOverwrite(1));
  EXPECT_TRUE(saves->GetZindleSlot(1).InUse()) << "the interpreter's frame saved into the slot";
  zindle::SavedGame saved;
  ASSERT_TRUE(PlayUntil([&] { return std::filesystem::exists(UserFile("savegame.101")); }, 600, "no savegame.101"));
  ASSERT_TRUE(ReadSavedGame("savegame.101", &saved));
  EXPECT_EQ(saved.vars[4], 2);
  const uint16_t tourAtSave = saved.vars[200];

  // The game goes on (the tour ends), then the save is loaded back.
  ASSERT_TRUE(PlayUntil([] { return Variable(200) == 1; }, 4000, "the tour did not end"));
  EXPECT_TRUE(saves->RequestZindleLoad(1));
  ASSERT_TRUE(PlayUntil([] { return Variable(250) == 3; }, 600, "the load did not report 3"));
  EXPECT_EQ(Variable(4), 2);
  EXPECT_EQ(Variable(200), tourAtSave);

  // Saving into slot a again asks first, with "No" focused: its yes loses the saved game.
  const size_t asked = factory_->texts.size();
  EXPECT_TRUE(saves->ConfirmOverwrite(1));
  ASSERT_EQ(factory_->texts.size(), asked + 1);
  EXPECT_EQ(factory_->texts.back(), "MENU_SAVESLOT_OVERWRITE");
  EXPECT_EQ(factory_->defaultButtons.back(), 1);
}

// While the interpreter holds a save back (its cut-scene), the player's save
// writes nothing: the slot stays free and no file appears.
TEST_F(ZindleDemoGame, ASaveDuringACutSceneWritesNothing) {
  StartAndPlay(true);
  SaveManager* saves = Saves();
  ASSERT_TRUE(PlayInterpreterFrames(20));
  zindle::zs().host.inCutscene = 1;
  EXPECT_TRUE(zindle_->IsInCutScene());
  EXPECT_TRUE(saves->ConfirmOverwrite(3));
  EXPECT_FALSE(saves->GetZindleSlot(3).InUse());
  EXPECT_FALSE(zindle::ZindleIsSaveRequestPending()) << "the held-back save must not run later";
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_FALSE(std::filesystem::exists(UserFile("savegame.103")));
}

// Once the earlier game has stopped, a save asked of it (a menu left open)
// runs no frame and writes nothing.
TEST_F(ZindleDemoGame, ASaveAfterTheGameStoppedWritesNothing) {
  StartAndPlay(true);
  SaveManager* saves = Saves();
  ASSERT_TRUE(PlayInterpreterFrames(20));
  game_->StopZindleGame(true);
  const uint32_t frames = InterpreterFrames();
  EXPECT_TRUE(saves->ConfirmOverwrite(2));
  EXPECT_EQ(InterpreterFrames(), frames);
  EXPECT_FALSE(saves->GetZindleSlot(2).InUse());
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_FALSE(std::filesystem::exists(UserFile("savegame.102")));
}

}  // namespace
