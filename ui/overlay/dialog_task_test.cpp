// The dialogue-choice list without its pictures or font: Start fails, and the
// list then builds nothing and stays hidden through Update, Stop and release.
#include <gtest/gtest.h>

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

}  // namespace
