// Focus and pad navigation: the directions each input mask reads, the
// neighbour search, blocking, bubbling and the focus rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "twodee/ui/navigation.h"
#include "twodee/ui/ui_test_support.h"

namespace TwoDee::UI {
namespace {

using Testing::ContextFixture;
using Testing::Probe;
using Log = std::vector<std::string>;

constexpr uint32_t Bit(uint32_t b) { return 1u << b; }

TEST(PadDirectionsTest, EachInputMaskReadsItsGroups) {
  struct Case {
    uint32_t buttons;
    int32_t mask;
    bool up, right, down, left;
  } cases[] = {
      {Bit(0) | Bit(3), 1, true, false, false, true},
      {Bit(24), 1, false, false, false, false},         // groups are not read with the basic mask
      {Bit(1), 0, false, false, false, false},          // basic bits are not read with any other mask
      {Bit(25) | Bit(30) | Bit(19), 0, false, true, true, true},
      {Bit(25), 2, false, false, false, false},         // 2 leaves out group A
      {Bit(29), 4, false, false, false, false},         // 4 leaves out group B
      {Bit(16), 8, false, false, false, false},         // 8 leaves out group C
      {Bit(20) | Bit(21) | Bit(16) | Bit(19) | Bit(25) | Bit(30) | Bit(1), 6, true, true, true, true},
      {Bit(25) | Bit(30) | Bit(1) | Bit(2), 6, false, false, false, false},
      {Bit(31) | Bit(24), 10, false, false, false, true},  // only group B: left (31); 24 is group A
  };
  for (const Case& c : cases) {
    const PadDirections d = ReadPadDirections(c.buttons, c.mask);
    EXPECT_EQ(d.up, c.up) << c.buttons << " mask " << c.mask;
    EXPECT_EQ(d.right, c.right) << c.buttons << " mask " << c.mask;
    EXPECT_EQ(d.down, c.down) << c.buttons << " mask " << c.mask;
    EXPECT_EQ(d.left, c.left) << c.buttons << " mask " << c.mask;
  }
}

// A 3 x 2 grid:  a b c
//                d e f
class NavigationTest : public ::testing::Test, public ContextFixture {
 protected:
  void SetUp() override {
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    for (int i = 0; i < 6; ++i)
      cells[i] = Probe::Make(&log, names[i], 100.0f * (i % 3), 50.0f * (i / 3), 80, 40, Root());
    Frame();
  }
  Probe* Cell(const char* name) {
    for (Probe* p : cells)
      if (p->Name() == name) return p;
    return nullptr;
  }
  Probe* cells[6] = {};
};

TEST_F(NavigationTest, DirectionsMoveToTheNearestControlAndTheLastSearchDecides) {
  struct Case {
    const char* from;
    uint32_t buttons;
    int32_t inputMask, blockMask;
    const char* to;
  } cases[] = {
      {"a", Bit(kPadRight), 1, 1, "b"},
      {"b", Bit(kPadDown), 1, 1, "e"},
      {"e", Bit(kPadLeft), 1, 1, "d"},
      {"e", Bit(kPadUp), 1, 1, "b"},
      {"c", Bit(kPadRight), 1, 1, "c"},                    // nothing there: the focus stays
      {"b", Bit(kPadLeft) | Bit(kPadRight), 1, 1, "c"},    // right runs after left
      {"a", Bit(kPadRight) | Bit(kPadDown), 1, 1, "d"},    // down runs after right
      {"d", Bit(kPadRight) | Bit(kPadDown), 1, 1, "d"},    // down finds nothing and still decides
      {"b", Bit(kPadLeft), 1, kBlockLeft, "b"},
      {"b", Bit(kPadRight), 1, kBlockLeft, "c"},
      {"b", Bit(kPadDown), 1, kBlockDown | kBlockUp, "b"},
      {"b", Bit(kPadRight), 6, 1, "b"},                    // mask 6 reads only group C
      {"b", Bit(25) | Bit(29), 6, 1, "b"},
      {"b", Bit(20), 6, 1, "c"},
      {"b", Bit(21), 6, 1, "e"},
      {"e", Bit(16), 6, 1, "b"},
      {"e", Bit(19), 6, 1, "d"},
  };
  for (const Case& c : cases) {
    Probe* from = Cell(c.from);
    from->SetNavigationInputMask(c.inputMask);
    from->SetNavigationBlockMask(c.blockMask);
    ASSERT_TRUE(from->SetFocus(true) || from->IsFocused());
    Press(c.buttons);
    EXPECT_STREQ(FocusedName(), c.to) << "from " << c.from << " buttons " << c.buttons;
    from->SetNavigationInputMask(1);
    from->SetNavigationBlockMask(1);
  }
  EXPECT_TRUE(log.empty());  // direction bits never activate
}

class RingTest : public ::testing::Test, public ContextFixture {
 protected:
};

TEST_F(RingTest, EqualDistancesGoToTheFirstMetAfterTheFocusedControlInTheRing) {
  // List order: before, from, after. "before" and "after" are equally far to
  // the right of "from"; the ring from "from"'s next meets "after" first.
  Probe::Make(&log, "before", 10, -5, 5, 5, Root());
  Probe* from = Probe::Make(&log, "from", 0, 0, 5, 5, Root());
  Probe::Make(&log, "after", 10, 5, 5, 5, Root());
  from->SetFocus(true);
  Press(Bit(kPadRight));
  EXPECT_STREQ(FocusedName(), "after");
  // Left of "after" only "from" lies. Down from "before": "after" (100) beats "from" (125).
  Press(Bit(kPadLeft));
  EXPECT_STREQ(FocusedName(), "from");
  static_cast<Probe*>(Root()->GetFirstChild())->SetFocus(true);
  Press(Bit(kPadDown));
  EXPECT_STREQ(FocusedName(), "after");
}

TEST_F(NavigationTest, OpacityZeroIsSkippedByTheSearchButTakesTheHover) {
  Cell("b")->SetOpacity(0.0f);
  Cell("a")->SetFocus(true);
  Press(Bit(kPadRight));
  EXPECT_STREQ(FocusedName(), "e");  // b would be nearest
  Hover(110, 10);
  EXPECT_STREQ(FocusedName(), "b");
}

TEST_F(NavigationTest, ARowWithNothingAboveClimbsToItsParentsSiblings) {
  Control* row = Control::Create();
  row->SetRect(0, 200, 400, 40);
  row->SetParent(Root());
  Probe* r1 = Probe::Make(&log, "r1", 0, 0, 80, 40, row);
  Probe::Make(&log, "r2", 100, 0, 80, 40, row);
  r1->SetFocus(true);
  Press(Bit(kPadUp));
  // The row sits at y 200 among a..f; the nearest above the row's corner (0, 200) is "d" at (0, 50).
  EXPECT_STREQ(FocusedName(), "d");
}

struct Taker {
  int seen = 0;
  void OnPad(PadEventArgs& args) {
    ++seen;
    args.handled = true;
  }
};

TEST_F(NavigationTest, PadInputBubblesThroughAncestorsUntilTakenAndTheRootAlwaysTakesIt) {
  Control* panel = Control::Create();
  panel->SetRect(0, 300, 10, 10);
  panel->SetParent(Root());
  Probe* inner = Probe::Make(&log, "inner", 0, 0, 10, 10, panel);
  Taker taker;
  auto* handler = panel->GetPadEvent().Subscribe(&taker, &Taker::OnPad);
  inner->SetFocus(true);
  Press(Bit(kPadUp));
  EXPECT_EQ(taker.seen, 1);
  EXPECT_STREQ(FocusedName(), "inner");  // the panel took it before navigation
  panel->GetPadEvent().RemoveFromChain(handler);
  PadEventArgs args{inner, Bit(kPadUp), false};
  inner->OnPadInput(args);
  EXPECT_TRUE(args.handled);
  EXPECT_STREQ(FocusedName(), "d");
}

TEST_F(NavigationTest, MasksOutsideTheirRangeAreIgnored) {
  Probe* a = Cell("a");
  a->SetNavigationInputMask(16);
  a->SetNavigationBlockMask(32);
  EXPECT_EQ(a->GetNavigationInputMask(), 1);
  EXPECT_EQ(a->GetNavigationBlockMask(), 1);
  a->SetNavigationInputMask(15);
  a->SetNavigationBlockMask(31);
  EXPECT_EQ(a->GetNavigationInputMask(), 15);
  EXPECT_EQ(a->GetNavigationBlockMask(), 31);
}

TEST_F(NavigationTest, FocusFollowsTheRulesOfVisibilityAndAttachment) {
  ASSERT_STREQ(FocusedName(), "a");  // auto-focus: first focusable in list order
  EXPECT_TRUE(Cell("a")->IsFocused());
  Cell("c")->SetFocus(true);
  EXPECT_FALSE(Cell("a")->IsFocused());
  EXPECT_TRUE(Cell("c")->IsFocused());
  // Hiding drops the focus; the next update gives it to the first that takes it.
  Cell("c")->SetVisible(false);
  EXPECT_EQ(context->GetFocusedControl(), nullptr);
  EXPECT_FALSE(Cell("c")->SetFocus(true));
  Frame();
  EXPECT_STREQ(FocusedName(), "a");
  // A free tree cannot take the focus.
  Probe* loose = Probe::Make(&log, "loose", 0, 0, 10, 10);
  EXPECT_FALSE(loose->SetFocus(true));
  EXPECT_FALSE(loose->Focus());
  loose->DestroyTree();
  // SetFocusedControl(null) drops it; giving it to an unfocusable control leaves none.
  context->SetFocusedControl(nullptr);
  EXPECT_EQ(context->GetFocusedControl(), nullptr);
  Cell("b")->focusable = false;
  context->SetFocusedControl(Cell("b"));
  EXPECT_EQ(context->GetFocusedControl(), nullptr);
  context->SetFocusedControl(Cell("e"));
  EXPECT_STREQ(FocusedName(), "e");
}

}  // namespace
}  // namespace TwoDee::UI
