// The control tree: rectangles, hit tests, pointer dispatch, drawing order,
// events, opacity and re-parenting, driven through a scripted input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "twodee/ui/ui_test_support.h"

namespace TwoDee::UI {
namespace {

using Testing::ContextFixture;
using Testing::LogComponent;
using Testing::Probe;
using Log = std::vector<std::string>;

TEST(RectTest, ContainsIncludesEveryEdge) {
  const Rect r(10.0f, 20.0f, 30.0f, 40.0f);
  struct Case {
    float x, y;
    bool inside;
  } cases[] = {{10, 20, true},   {40, 60, true},   {25, 40, true},  {9.99f, 30, false},
               {40.01f, 30, false}, {20, 19.99f, false}, {20, 60.01f, false}};
  for (const Case& c : cases) EXPECT_EQ(r.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
  EXPECT_EQ(r.GetCentre().x, 25.0f);
  EXPECT_EQ(r.GetCentre().y, 40.0f);
}

class ControlTreeTest : public ::testing::Test, public ContextFixture {
 protected:
};

// A press carries the pointer's place: the control under it takes the focus
// and is activated, moved there or not. A press off every control activates
// nothing, and one on a control that cannot take the focus neither.
TEST_F(ControlTreeTest, AClickActsWhereItHappensMovedThereOrNot) {
  Probe::Make(&log, "a", 0, 0, 10, 10, Root());
  Probe::Make(&log, "b", 20, 0, 10, 10, Root());
  Probe* c = Probe::Make(&log, "c", 40, 0, 10, 10, Root());
  c->focusable = false;
  Frame();  // auto-focus gives "a" the focus
  ASSERT_STREQ(FocusedName(), "a");
  Click(25, 5);  // on "b", which has no focus
  EXPECT_STREQ(FocusedName(), "b");
  EXPECT_EQ(log, Log{"activate b"});
  log.clear();
  Click(100, 5);  // off every control
  Click(45, 5);   // on "c"
  EXPECT_TRUE(log.empty());
  EXPECT_STREQ(FocusedName(), "b");
  Hover(5, 5);
  Click(5, 5);
  EXPECT_EQ(log, Log{"activate a"});
}

struct MouseRecorder {
  std::vector<MouseEventArgs> seen;
  void OnMouse(const MouseEventArgs& args) { seen.push_back(args); }
};

TEST_F(ControlTreeTest, AMouseHandlerReplacesActivationAndSeesTheParentsSpace) {
  Control* panel = Control::Create();
  panel->SetRect(100, 50, 200, 200);
  panel->SetParent(Root());
  Probe* b = Probe::Make(&log, "b", 10, 10, 20, 20, panel);
  MouseRecorder recorder;
  b->GetMouseEvent().Subscribe(&recorder, &MouseRecorder::OnMouse);
  Hover(115, 65);
  Click(115, 65);
  ASSERT_EQ(recorder.seen.size(), 1u);
  EXPECT_TRUE(log.empty());  // OnActivate only runs without a handler
  EXPECT_EQ(recorder.seen[0].x, 15.0f);  // in the panel's space
  EXPECT_EQ(recorder.seen[0].y, 15.0f);
  EXPECT_NE(recorder.seen[0].pressed, 0);
  EXPECT_EQ(b->GetAbsoluteRect().x, 110.0f);
}

TEST_F(ControlTreeTest, PointerSourcesTakeTheFirstQueueThenTheSecondAndTheTwoTouchPoints) {
  Probe::Make(&log, "a", 0, 0, 10, 10, Root());
  Probe::Make(&log, "b", 20, 0, 10, 10, Root());
  Probe::Make(&log, "c", 40, 0, 10, 10, Root());
  Frame();
  // Both queues: only the first queue's event counts.
  input.pointer = PointerEvent{25, 5, 0, 1};
  input.secondPointer = PointerEvent{45, 5, 0, 1};
  Frame();
  EXPECT_STREQ(FocusedName(), "b");
  // The second queue's buttons never click.
  input.secondPointer = PointerEvent{25, 5, 1, 1};
  Frame();
  EXPECT_TRUE(log.empty());
  // Touch point 0 clicks with kind 6 (after it moved with another kind); touch point 1 only moves.
  input.gesture[0] = GesturePoint{45, 5, 3};
  Frame();
  EXPECT_STREQ(FocusedName(), "c");
  input.gesture[1] = GesturePoint{45, 5, 6};
  Frame();
  EXPECT_TRUE(log.empty());
  input.gesture[0] = GesturePoint{45, 5, 6};
  Frame();
  EXPECT_EQ(log, Log{"activate c"});
}

TEST_F(ControlTreeTest, HoverFocusesTheDeepestFocusableControlUnderThePointer) {
  Probe* outer = Probe::Make(&log, "outer", 0, 0, 100, 100, Root());
  Probe::Make(&log, "inner", 50, 50, 10, 10, outer);
  context->SetAutoFocus(false);
  Hover(55, 55);
  EXPECT_STREQ(FocusedName(), "inner");
  Hover(5, 5);
  EXPECT_STREQ(FocusedName(), "outer");
  Hover(500, 5);  // leaving keeps the focus unless the control asks otherwise
  EXPECT_STREQ(FocusedName(), "outer");
  outer->SetUnfocusOnLeave(true);
  Hover(500, 5);
  EXPECT_STREQ(FocusedName(), "none");
}

TEST_F(ControlTreeTest, HidingAParentHidesItsChildrenFromDrawingAndHitsButKeepsTheirFlag) {
  Control* panel = Control::Create();
  panel->SetParent(Root());
  Probe* a = Probe::Make(&log, "a", 0, 0, 10, 10, panel);
  Probe::Make(&log, "b", 20, 0, 10, 10, panel);
  Probe* c = Probe::Make(&log, "c", 40, 0, 10, 10, Root());
  context->Draw();  // no sprite buffer: nothing drawn
  EXPECT_TRUE(log.empty());
  Root()->DrawTree(nullptr);
  EXPECT_EQ(log, (Log{"draw a", "draw b", "draw c"}));
  log.clear();
  panel->SetVisible(false);
  Root()->DrawTree(nullptr);
  EXPECT_EQ(log, Log{"draw c"});
  EXPECT_TRUE(a->IsVisible());
  EXPECT_FALSE(a->IsVisibleInTree());
  Hover(5, 5);
  EXPECT_STREQ(FocusedName(), "c");  // auto-focus skips the hidden panel; the hover finds nothing
  (void)c;
}

struct Counter {
  std::vector<int> order;
  void First(const ControlEventArgs&) { order.push_back(1); }
  void Second(const ControlEventArgs&) { order.push_back(2); }
};

TEST(EventTest, HandlersRunNewestFirstAndRemovingTheHeadLeavesTheOlderOne) {
  ControlEvent<const ControlEventArgs&> event;
  Counter counter;
  auto* older = event.Subscribe(&counter, &Counter::First);
  auto* newer = event.Subscribe(&counter, &Counter::Second);
  event.Raise({});
  EXPECT_EQ(counter.order, (std::vector<int>{2, 1}));
  EXPECT_TRUE(event.RemoveFromChain(newer));
  EXPECT_FALSE(event.RemoveFromChain(newer));
  counter.order.clear();
  event.Raise({});
  EXPECT_EQ(counter.order, std::vector<int>{1});
  EXPECT_TRUE(event.RemoveFromChain(older));
  EXPECT_FALSE(event.HasHandlers());
}

TEST_F(ControlTreeTest, OpacityIsClampedAndMultipliedDownTheTree) {
  Control* grand = Control::Create();
  Control* parent = Control::Create();
  Control* child = Control::Create();
  parent->SetParent(grand);
  child->SetParent(parent);
  grand->SetOpacity(0.5f);
  parent->SetOpacity(0.5f);
  EXPECT_FLOAT_EQ(child->GetEffectiveOpacity(), 0.25f);
  child->SetOpacity(1.5f);
  EXPECT_EQ(child->GetOpacity(), 1.0f);
  grand->SetOpacity(-1.0f);
  EXPECT_EQ(child->GetEffectiveOpacity(), 0.0f);
  // A subtree built first takes its new parent's opacity on every level.
  Control* top = Control::Create();
  top->SetOpacity(0.5f);
  grand->SetOpacity(1.0f);
  grand->SetParent(top);
  EXPECT_FLOAT_EQ(child->GetEffectiveOpacity(), 0.25f);
  top->DestroyTree();
}

TEST_F(ControlTreeTest, ChildrenStayARingInInsertionOrderThroughRemovals) {
  Control* panel = Control::Create();
  std::vector<Probe*> kids;
  for (const char* n : {"a", "b", "c", "d"}) kids.push_back(Probe::Make(&log, n, 0, 0, 1, 1, panel));
  auto names = [&] {
    std::string s;
    panel->ForEachChild([&](Control* c) {
      s += static_cast<Probe*>(c)->Name();
      return false;
    });
    return s;
  };
  EXPECT_EQ(names(), "abcd");
  kids[1]->SetParent(nullptr);  // middle
  EXPECT_EQ(names(), "acd");
  kids[0]->SetParent(nullptr);  // first
  EXPECT_EQ(names(), "cd");
  kids[1]->SetParent(panel);  // appended last
  EXPECT_EQ(names(), "cdb");
  EXPECT_EQ(kids[1]->GetNextSibling(), kids[2]);  // the last links back to the first
  kids[0]->DestroyTree();
  panel->DestroyTree();
  EXPECT_EQ(log, (Log{"freed a", "freed c", "freed d", "freed b"}));
}

TEST_F(ControlTreeTest, CloneCopiesTheRectangleIntoTheSameParentAndTheRootDoesNotClone) {
  Control* panel = Control::Create();
  panel->SetParent(Root());
  Control* a = Control::Create();
  a->SetRect(1, 2, 3, 4);
  a->SetParent(panel);
  Control* b = a->Clone();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetParent(), panel);
  EXPECT_EQ(a->GetNextSibling(), b);
  EXPECT_EQ(b->GetRect().height, 4.0f);
  EXPECT_EQ(Root()->Clone(), nullptr);
}

TEST_F(ControlTreeTest, ReparentingIntoAnotherContextEndsTheComponentsItOwnedThere) {
  ContextFixture other;
  Control* panel = Control::Create();
  panel->SetParent(Root());
  Control* child = Control::Create();
  child->SetParent(panel);
  context->AddComponent(new LogComponent(child, &log, "fade"));
  context->AddComponent(new LogComponent(Root(), &log, "stays"));
  Frame(5);
  EXPECT_EQ(log, (Log{"update fade 5", "update stays 5"}));
  log.clear();
  panel->SetParent(other.Root());
  EXPECT_EQ(log, Log{"freed fade"});
  EXPECT_EQ(child->GetContext(), other.context);
  Frame(7);
  EXPECT_EQ(log, (Log{"freed fade", "update stays 7"}));
}

TEST_F(ControlTreeTest, DestroyingTheFocusedControlLeavesTheContextWithoutADanglingFocus) {
  Control* panel = Control::Create();
  panel->SetParent(Root());
  Probe::Make(&log, "a", 0, 0, 10, 10, panel);
  Probe::Make(&log, "b", 20, 0, 10, 10, Root());
  Frame();
  ASSERT_STREQ(FocusedName(), "a");
  panel->DestroyTree();
  EXPECT_EQ(context->GetFocusedControl(), nullptr);
  EXPECT_EQ(log, Log{"freed a"});
  Frame();
  EXPECT_STREQ(FocusedName(), "b");
}

}  // namespace
}  // namespace TwoDee::UI
