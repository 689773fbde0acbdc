// Message boxes on a real menu stack. Without the box's bundle and font (as
// here) a box draws and answers as the shell's least box: accept chooses the
// first button, back the last; the rest of its life is the same.
#include "ui/menus/message_box_task.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ui/menus/menus_test_world_for_tests.h"

namespace {

using menus_testing::MenuWorld;

std::vector<std::string>* g_calls = nullptr;
void First() { g_calls->push_back("first"); }
void Second() { g_calls->push_back("second"); }
void Third() { g_calls->push_back("third"); }
void Closed() { g_calls->push_back("closed"); }

struct BoxFixture : ::testing::Test, MenuWorld {
  BoxFixture() { g_calls = &calls; }
  ~BoxFixture() override { g_calls = nullptr; }
  bool BoxOnStack() const { return Menus()->HasTaskNamed("Message Box"); }
  std::vector<std::string> calls;
};

// The standard kinds and a custom row: which callback each answer runs, and
// the on-close callback after it, each once, whatever is pressed later.
TEST_F(BoxFixture, EachAnswerRunsItsButtonsCallbackThenTheOnCloseOnce) {
  const MessageBoxCallback customs[] = {&First, &Second, &Third};
  const char* const keys[] = {"A", "B", "C"};
  const struct {
    const char* name;
    int32_t kind;  // -1: the custom row
    bool accept;
    std::vector<std::string> expected;
  } cases[] = {
      {"ok, accepted", 1, true, {"first", "closed"}},
      {"ok, backed out", 1, false, {"first", "closed"}},
      {"yes", 2, true, {"first", "closed"}},
      {"no", 2, false, {"second", "closed"}},
      {"custom, accepted", -1, true, {"first", "closed"}},
      {"custom, backed out", -1, false, {"third", "closed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    ::Task* box = c.kind < 0 ? UI::MessageBoxTask::Show("TEXT", 0.0f, keys, customs, 3, &Closed, 0)
                             : UI::MessageBoxTask::ShowStandard("TEXT", 0.0f, c.kind, &First, &Second, &Closed, 0);
    ASSERT_NE(box, nullptr);
    Frames(16, 2);
    ASSERT_TRUE(BoxOnStack());
    Press(c.accept, !c.accept);
    Press(true, true);  // later presses choose nothing more
    Frames(16, 2);
    EXPECT_FALSE(BoxOnStack());
    EXPECT_EQ(calls, c.expected);
  }
}

TEST_F(BoxFixture, AKindTheBoxDoesNotKnowShowsNothing) {
  EXPECT_EQ(UI::MessageBoxTask::ShowStandard("TEXT", 0.0f, 3, &First, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(UI::MessageBoxTask::ShowStandard("TEXT", 0.0f, -1, &First, nullptr, nullptr, 0), nullptr);
  Frames(16, 2);
  EXPECT_FALSE(BoxOnStack());
}

// More than four buttons: the extra ones are dropped.
TEST_F(BoxFixture, AtMostFourButtons) {
  const MessageBoxCallback callbacks[] = {&First, &First, &First, &Second, &Third};
  const char* const keys[] = {"A", "B", "C", "D", "E"};
  auto* box = dynamic_cast<UI::MessageBoxTask*>(UI::MessageBoxTask::Show("TEXT", 0.0f, keys, callbacks, 5, nullptr, 0));
  ASSERT_NE(box, nullptr);
  Frames(16, 2);
  Press(false, true);  // back: the last button there is
  Frames(16, 2);
  EXPECT_EQ(calls, std::vector<std::string>{"second"});
}

// A box without buttons counts its seconds by its updates' times and closes
// when they are over; its count never goes below -0.5, however long a frame
// was.
TEST_F(BoxFixture, ABoxWithoutButtonsCountsFromItsFirstUpdate) {
  auto* box = dynamic_cast<UI::MessageBoxTask*>(
      UI::MessageBoxTask::ShowStandard("PLEASE_WAIT", 1.0f, 0, nullptr, nullptr, &Closed, 0));
  ASSERT_NE(box, nullptr);
  box->AddRef();
  EXPECT_FLOAT_EQ(box->GetSeconds(), 1.0f);
  Frames(16, 1);  // pushed, started and updated once
  EXPECT_NEAR(box->GetSeconds(), 0.984f, 1e-4);
  Frames(400, 2);
  EXPECT_TRUE(BoxOnStack());
  EXPECT_NEAR(box->GetSeconds(), 0.184f, 1e-4);
  Frames(60000, 1);
  EXPECT_FLOAT_EQ(box->GetSeconds(), -0.5f);
  Frames(16, 2);
  EXPECT_FALSE(BoxOnStack());
  EXPECT_EQ(calls, std::vector<std::string>{"closed"});
  box->Release();
}

// Closing asks a box to go without a choice: no button's callback, the
// on-close one still. A handle of a box that is gone is never touched.
TEST_F(BoxFixture, CloseActsOnlyOnABoxStillThere) {
  ::Task* first = UI::MessageBoxTask::ShowStandard("ONE", 0.0f, 2, &First, &Second, &Closed, 0);
  ASSERT_NE(first, nullptr);
  Frames(16, 2);
  UI::MessageBoxTask::CloseIfMessageBox(first);
  Frames(16, 2);
  EXPECT_EQ(calls, std::vector<std::string>{"closed"});
  EXPECT_FALSE(BoxOnStack());

  // The first box's memory is gone; a later box may even live at its address.
  ::Task* second = UI::MessageBoxTask::ShowStandard("TWO", 0.0f, 2, &First, &Second, nullptr, 0);
  Frames(16, 2);
  if (second != first) {
    UI::MessageBoxTask::CloseIfMessageBox(first);  // stale: nothing happens
    Frames(16, 2);
    EXPECT_TRUE(BoxOnStack()) << "a stale handle closed another box";
  }
  UI::MessageBoxTask::CloseIfMessageBox(nullptr);
  Frames(16, 1);
  EXPECT_EQ(calls, std::vector<std::string>{"closed"});
}

// CloseOpen closes the lowest box; the one above it stays.
TEST_F(BoxFixture, CloseOpenClosesTheLowestOfTwo) {
  ASSERT_NE(UI::MessageBoxTask::ShowStandard("ONE", 0.0f, 1, &First, nullptr, &Closed, 0), nullptr);
  ASSERT_NE(UI::MessageBoxTask::ShowStandard("TWO", 0.0f, 1, &Second, nullptr, &Third, 0), nullptr);
  Frames(16, 2);
  ASSERT_EQ(Menus()->GetCount(), 2u);
  UI::MessageBoxTask::CloseOpen();
  Frames(16, 2);
  // The lower box is finished but waits under the upper one until that goes.
  Press(true, false);
  Frames(16, 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "third", "closed"}));
  EXPECT_FALSE(BoxOnStack());
}

// A box asked for on another thread waits under the message-box lock and is
// taken by the main thread's next update; its handle closes it like any.
TEST_F(BoxFixture, ABoxShownOnAnotherThreadComesWithTheNextUpdate) {
  ::Task* box = nullptr;
  std::thread worker([&] { box = UI::MessageBoxTask::ShowStandard("SAVING", 0.0f, 1, &First, nullptr, &Closed, 0); });
  worker.join();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(BoxOnStack());
  Frames(16, 2);
  EXPECT_TRUE(BoxOnStack());
  std::thread closer([&] { UI::MessageBoxTask::CloseIfMessageBox(box); });
  closer.join();
  Frames(16, 3);
  EXPECT_FALSE(BoxOnStack());
  EXPECT_EQ(calls, std::vector<std::string>{"closed"});
}

}  // namespace
