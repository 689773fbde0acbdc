// The dialogue-choice list. Without its pictures or font Start fails, and the
// list then builds nothing and stays hidden through Update, Stop and release.
// With the "Icons" bundle and the test font it starts, and its scroll arrows
// keep the selected line on the list.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/saves/no_descriptors_left_for_tests.h"
#include "platform/file.h"
#include "runtime/io/async_io.h"
#include "runtime/memory_manager.h"
#include "runtime/thread_manager.h"
#include "scene/font_directory.h"
#include "scene/presentation_index.h"
#include "scene/presentation_resources.h"
#include "tools/assets/ftx_file.h"
#include "tools/assets/png_file.h"
#include "tools/presentation/bundle_writer.h"
#include "tools/presentation/font_directory_writer.h"
#include "tools/remaster/index_source.h"
#include "twodee/text/test_font.h"
#include "twodee/twodee_test_world.h"
#include "ui/overlay/dialog_task.h"
#include "ui/overlay/overlay_fakes_for_tests.h"

namespace {

class DialogTest : public OverlayFixture {};

TEST_F(DialogTest, AListWhoseStartFailedDoesNothingAfterwards) {
  auto* dialog = new UI::Dialog(overlay_);
  EXPECT_NE(dialog->Start(), 0) << "no \"Icons\" bundle here";
  EXPECT_EQ(dialog->GetRoot(), nullptr);
  vrask::ClassicDialogChoice choice;
  choice.slot = 12;
  Snap().dialogChoices.PushBack(choice);
  DrainCommands();
  EXPECT_EQ(dialog->Update(16), 0);
  EXPECT_FALSE(dialog->IsShowing());
  EXPECT_TRUE(DrainCommands().empty());
  dialog->Stop();
  dialog->Stop();  // twice: nothing to undo either time
  dialog->Release();
}

TEST_F(DialogTest, WithoutAnOverlayNothingIsBuilt) {
  auto* dialog = new UI::Dialog(nullptr);
  EXPECT_NE(dialog->Start(), 0);
  EXPECT_EQ(dialog->Update(16), 0);
  EXPECT_FALSE(dialog->IsShowing());
  dialog->Release();
}

// A list that starts: an "Icons" bundle cut from a grey sheet, listed in a
// root index, and the test font as every face of the font directory.
class StartedDialogTest : public OverlayFixture {
 protected:
  void SetUp() override {
    OverlayFixture::SetUp();
    RegisterPresentationResourceTypes(&world_.Manager(), nullptr);
    std::string error;
    world_.WriteFile("fonts/body.font", TwoDee::Testing::TestFontFile());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Assets::EncodeFtx(Assets::AssetImage::Solid(80, 40, 0xFFFFFFFF), 1, bytes, error)) << error;
    world_.WriteFile("fonts/body.ftx", bytes);
    std::vector<FontDirectoryEntry> entries;
    ASSERT_TRUE(presentation_tools::ParseFontDirectorySource("0 3 24 fonts/body.font\n", &entries, &error)) << error;
    ASSERT_TRUE(presentation_tools::WriteFontDirectory(entries, &bytes, &error)) << error;
    world_.WriteFile(FontDirectory::kFileName, bytes);
    ASSERT_TRUE(LoadFontDirectory(&world_.Manager()));
    ASSERT_TRUE(Assets::EncodePng(Assets::AssetImage::Solid(64, 64, 0x808080FFu), bytes, error)) << error;
    world_.WriteFile("textures/icons.png", bytes);
    presentation_tools::BundleSource bundle;
    ASSERT_TRUE(presentation_tools::ParseBundleSource("sprite bullet_point textures/icons.png 0 0 28 28\n"
                                                      "sprite up_arrow textures/icons.png 0 0 21 33\n"
                                                      "sprite down_arrow textures/icons.png 0 0 21 33\n",
                                                      &bundle, &error))
        << error;
    world_.WriteFile("ui/icons.bundle", presentation_tools::WriteBundle(bundle));
    IndexSource index;
    ASSERT_TRUE(ParseIndexSource("bundle Icons ui/icons.bundle\n", &index, &error)) << error;
    world_.WriteFile(kRootIndexName, WriteIndex(index));
    if (!qon::ThreadManager::Instance().IsInitialized()) {
      ASSERT_TRUE(qon::ThreadManager::Instance().Initialize());
    }
    ASSERT_TRUE(qon::AsyncIO::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap()));
    mounted_ = true;
    ASSERT_TRUE(CreateRootIndexList(&world_.Manager(), {qon::String(kRootIndexName)}));
    if (!startDialog_) return;
    dialog_ = new UI::Dialog(overlay_);
    ASSERT_EQ(dialog_->Start(), 0) << "the bundle or the font did not load";
  }
  void TearDown() override {
    if (dialog_ != nullptr) {
      dialog_->Stop();
      dialog_->Release();
    }
    ReleaseFontDirectory();
    if (mounted_) {
      DestroyRootIndexList();
      world_.Manager().Update();
      qon::AsyncIO::Instance().Shutdown();
      qon::ThreadManager::Instance().ReleaseFinishedThreads();
    }
    OverlayFixture::TearDown();
  }
  // n choices in verb slots 20 onward, and both scroll arrows in the engine.
  static void Choices(int n) {
    Snap().dialogChoices.Clear();
    for (int i = 0; i < n; ++i) {
      vrask::ClassicDialogChoice choice;
      choice.slot = 20 + i;
      std::snprintf(choice.text, sizeof(choice.text), "line %d", i);
      Snap().dialogChoices.PushBack(choice);
    }
    Snap().dialogUpSlot = 40;
    Snap().dialogDownSlot = 41;
  }
  static void Click(TwoDee::UI::Button* button) {
    const TwoDee::UI::ControlEventArgs args{button};
    button->GetClickedEvent().Raise(args);
  }

  TwoDee::Testing::TestWorld world_;
  bool mounted_ = false;
  bool startDialog_ = true;  // false: the test starts its own
  UI::Dialog* dialog_ = nullptr;
};

class UnstartedDialogTest : public StartedDialogTest {
 protected:
  UnstartedDialogTest() { startDialog_ = false; }
};

// A font whose glyph sheet the system would not open for want of file
// descriptors is whole: the list names the sheet as the file it lacks, so the
// start's report can say why, not the font's own file as if it were damaged.
TEST_F(UnstartedDialogTest, AFontWhoseSheetWasNotOpenedForWantOfDescriptorsNamesTheSheet) {
  platform::ForgetDescriptorRefusalsForTesting();
  {
    FileOpensFail noDescriptors;
    platform::File sheet;
    EXPECT_FALSE(sheet.Open("fonts/body.ftx", true, false, platform::FileCreation::kOpenExisting));
  }
  ASSERT_TRUE(std::filesystem::remove("fonts/body.ftx"));  // it stays unloadable after
  dialog_ = new UI::Dialog(overlay_);
  EXPECT_NE(dialog_->Start(), 0);
  EXPECT_STREQ(dialog_->GetMissingData(), "fonts/body.ftx");
  platform::ForgetDescriptorRefusalsForTesting();
}

// Stopping the list while one of its lines has the focus: the teardown's
// unfocusing reaches a list that has let go of its controls.
TEST_F(StartedDialogTest, StoppingWithALineFocusedIsQuiet) {
  Choices(3);
  dialog_->Update(16);
  ASSERT_TRUE(dialog_->GetChoiceButton(2)->SetFocus(true));
  dialog_->Stop();
  EXPECT_EQ(dialog_->GetRoot(), nullptr);
  EXPECT_FALSE(dialog_->IsShowing());
}

// An arrow scrolls the engine's list, and the selected line moves with the
// list: down for the up arrow, up for the down arrow, but never off the six
// lines shown; when the engine has nothing more above, the focus leaves the
// arrow for the selected line.
TEST_F(StartedDialogTest, TheScrollArrowsKeepTheSelectionOnTheShownLines) {
  Choices(8);
  dialog_->Update(16);
  ASSERT_TRUE(dialog_->IsShowing());
  struct Case {
    int selected;
    bool up;
    int after;
  };
  const Case cases[] = {{UI::Dialog::kLines - 1, true, UI::Dialog::kLines - 1},
                        {UI::Dialog::kLines - 2, true, UI::Dialog::kLines - 1},
                        {0, true, 1},
                        {0, false, 0},
                        {1, false, 0},
                        {UI::Dialog::kLines - 1, false, UI::Dialog::kLines - 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.selected) + (c.up ? " up" : " down"));
    ASSERT_TRUE(dialog_->GetDownArrow()->SetFocus(true));  // away first: the line takes the focus anew
    ASSERT_TRUE(dialog_->GetChoiceButton(c.selected)->SetFocus(true));
    ASSERT_EQ(dialog_->GetSelectedIndex(), c.selected);
    DrainCommands();
    Click(c.up ? dialog_->GetUpArrow() : dialog_->GetDownArrow());
    EXPECT_EQ(dialog_->GetSelectedIndex(), c.after);
    EXPECT_EQ(DrainCommands(), std::vector<std::string>{"3 " + std::string(c.up ? "40" : "41")});
  }
  // The last line selected, the up arrow focused: the engine's list is at its top.
  ASSERT_TRUE(dialog_->GetDownArrow()->SetFocus(true));
  ASSERT_TRUE(dialog_->GetChoiceButton(UI::Dialog::kLines - 1)->SetFocus(true));
  ASSERT_TRUE(dialog_->GetUpArrow()->SetFocus(true));
  Click(dialog_->GetUpArrow());
  Snap().dialogUpSlot = 0;
  dialog_->Update(16);
  EXPECT_TRUE(dialog_->GetChoiceButton(UI::Dialog::kLines - 1)->IsFocused());
  EXPECT_FALSE(dialog_->GetUpArrow()->IsVisible());
}

}  // namespace
