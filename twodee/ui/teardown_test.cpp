// Tear-down while the toolkit is dispatching: handlers that remove handlers,
// destroy their own control's tree or the context, and components that end
// or are added and removed during a pass. Run under ASan: nothing may touch
// freed memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "twodee/ui/navigation.h"
#include "twodee/ui/ui_test_support.h"

namespace TwoDee::UI {
namespace {

using Testing::ContextFixture;
using Testing::LogComponent;
using Testing::Probe;
using Log = std::vector<std::string>;

// Handlers that change the chain of the event that is calling them. The test fills in the event
// and the handler pointers before the first Raise.
struct SelfRemover {
  ControlEvent<const ControlEventArgs&>* event = nullptr;
  ControlEvent<const ControlEventArgs&>::Handler* mine = nullptr;
  ControlEvent<const ControlEventArgs&>::Handler* other = nullptr;
  std::vector<std::string> calls;
  void RemoveMine(const ControlEventArgs&) {
    calls.push_back("mine");
    EXPECT_TRUE(event->RemoveFromChain(mine));
  }
  void RemoveOther(const ControlEventArgs&) {
    // The result tells whether the handler was still in the chain, so a second removal is logged
    // as "other gone".
    calls.push_back(event->RemoveFromChain(other) ? "removed other" : "other gone");
  }
  void Other(const ControlEventArgs&) { calls.push_back("other"); }
};

// Handlers run newest first: RemoveMine, subscribed last, goes first, and RemoveOther drops the
// oldest before its turn comes. The second Raise finds only RemoveOther left.
TEST(EventTeardownTest, AHandlerMayRemoveItselfOrAHandlerNotYetRun) {
  ControlEvent<const ControlEventArgs&> event;
  SelfRemover r;
  r.event = &event;
  r.other = event.Subscribe(&r, &SelfRemover::Other);
  event.Subscribe(&r, &SelfRemover::RemoveOther);
  r.mine = event.Subscribe(&r, &SelfRemover::RemoveMine);
  event.Raise({});
  // "other" was removed before its turn and is not run.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"mine", "removed other"}));
  r.calls.clear();
  event.Raise({});
  EXPECT_EQ(r.calls, std::vector<std::string>{"other gone"});
}

// Destroys a tree (or the whole context) from inside an event of a control in it.
struct Closer {
  Control* panel = nullptr;
  Context* context = nullptr;
  int calls = 0;
  void CloseOnMouse(const MouseEventArgs&) { Close(); }
  void CloseOnPad(PadEventArgs&) { Close(); }
  void CloseOnFocus(const ControlEventArgs&) { Close(); }
  // Each test sets just one of the two pointers, which selects what is destroyed.
  void Close() {
    ++calls;
    if (context) context->Destroy();
    if (panel) panel->DestroyTree();
  }
};

class TeardownTest : public ::testing::Test, public ContextFixture {
 protected:
  // The button covers x 110 to 160 and y 110 to 130 on the screen, so the tests' pointer at (115,
  // 115) hits it. The control "other" lies outside the panel and must survive the panel's
  // destruction.
  void SetUp() override {
    panel = Control::Create();
    panel->SetRect(100, 100, 200, 100);
    panel->SetParent(Root());
    button = Probe::Make(&log, "close", 10, 10, 50, 20, panel);
    Probe::Make(&log, "sibling", 70, 10, 50, 20, panel);
    other = Probe::Make(&log, "other", 0, 0, 20, 20, Root());
  }
  Control* panel = nullptr;
  Probe* button = nullptr;
  Probe* other = nullptr;
};

// The panel is destroyed while the button's own mouse event is still being raised, so the button
// has to outlive that call.
TEST_F(TeardownTest, ACloseButtonDestroysItsPanelFromItsOwnClick) {
  Closer closer;
  closer.panel = panel;
  button->GetMouseEvent().Subscribe(&closer, &Closer::CloseOnMouse);
  Hover(115, 115);
  Click(115, 115);
  EXPECT_EQ(closer.calls, 1);
  EXPECT_EQ(log, (Log{"freed close", "freed sibling"}));  // freed once the dispatch returned
  // The panel was the root's first child, so its place is now taken by the next in the list.
  EXPECT_EQ(Root()->GetFirstChild(), other);
  Frame();
  EXPECT_STREQ(FocusedName(), "other");
}

// The button has the focus and the handler sits on its parent, so the tree goes in the middle of
// the climb. The handler leaves args.handled false, so the input is not stopped by being taken.
TEST_F(TeardownTest, APadHandlerDestroysTheTreeWhileTheInputBubbles) {
  Closer closer;
  closer.panel = panel;
  panel->GetPadEvent().Subscribe(&closer, &Closer::CloseOnPad);
  button->SetFocus(true);
  Press(1u << kPadRight);
  EXPECT_EQ(closer.calls, 1);
  EXPECT_EQ(log, (Log{"freed close", "freed sibling"}));
  EXPECT_STREQ(FocusedName(), "other");  // the input stopped with the detached panel; auto-focus moved on
}

TEST_F(TeardownTest, AFocusHandlerDestroysTheContextDuringAHover) {
  Closer closer;
  closer.context = context;
  button->GetFocusChangedEvent().Subscribe(&closer, &Closer::CloseOnFocus);
  context->AddComponent(new LogComponent(button, &log, "fade"));
  Hover(115, 115);
  context = nullptr;  // gone with the frame
  EXPECT_GE(closer.calls, 1);
  // Sorted because the test fixes what is freed, each thing once, but not in which order.
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (Log{"freed close", "freed fade", "freed other", "freed sibling"}));  // never updated
}

// Components that change the list from inside a pass.
class Meddler : public Component {
 public:
  enum Act { kDestroyOwnerTree, kRemoveOther, kRemoveSelf, kAddNew, kFinish };
  // The other component is passed by the address of the test's pointer, which is read at each
  // update. The test can thus change it between passes.
  Meddler(Control* owner, Log* log, Act act, Component** other = nullptr)
      : Component(owner), log_(log), act_(act), other_(other) {}
  ~Meddler() override { log_->push_back("freed meddler"); }
  void Update(const int32_t*) override {
    log_->push_back("meddle");
    // Fetched before the switch, while the owner is still attached to its context.
    Context* context = GetOwner()->GetContext();
    switch (act_) {
      // This component belongs to the tree it destroys. It stays alive until the pass is over, so
      // returning from Update is still valid.
      case kDestroyOwnerTree: GetOwner()->DestroyTree(); break;
      case kRemoveOther: context->RemoveComponent(*other_, true); break;
      case kRemoveSelf: context->RemoveComponent(this, true); break;
      case kAddNew: context->AddComponent(new LogComponent(GetOwner(), log_, "late")); break;
      case kFinish: SetFinished(true); break;
    }
  }

 private:
  Log* log_;
  Act act_;
  Component** other_;
};

// The child fade comes after the Meddler in the list but loses its turn, because its owner is in
// the destroyed tree. The log also shows "close" freed before the fade it owns, so a component's
// destructor must not rely on its owner.
TEST_F(TeardownTest, AComponentDestroyingItsOwnersTreeEndsTheTreesComponentsAfterThePass) {
  context->AddComponent(new Meddler(panel, &log, Meddler::kDestroyOwnerTree));
  context->AddComponent(new LogComponent(button, &log, "child fade"));
  context->AddComponent(new LogComponent(other, &log, "elsewhere"));
  Frame(3);
  EXPECT_EQ(log, (Log{"meddle", "update elsewhere 3", "freed close", "freed sibling", "freed meddler",
                      "freed child fade"}));
  EXPECT_EQ(context->GetComponents().GetActiveCount(), 1u);
}

// The list runs as remover, victim, adder. The victim loses its turn but is freed only after the
// adder has run, which is why its entry comes last.
TEST_F(TeardownTest, ComponentsAddedOrRemovedDuringAPassWaitForItsEnd) {
  Component* victim = new LogComponent(other, &log, "victim");
  context->AddComponent(new Meddler(other, &log, Meddler::kRemoveOther, &victim));
  context->AddComponent(victim);
  context->AddComponent(new Meddler(other, &log, Meddler::kAddNew));
  Frame(1);
  EXPECT_EQ(log, (Log{"meddle", "meddle", "freed victim"}));  // removed before its turn: never updated
  EXPECT_EQ(context->GetComponents().GetPendingCount(), 1u);    // "late" runs from the next pass
  log.clear();
  // The remover runs again in the next pass and would otherwise hand over the address of a freed
  // component.
  victim = nullptr;
  // The two Meddlers log first, in list order, so the update of "late" is the third entry.
  Frame(2);
  EXPECT_EQ(log[2], "update late 2");
}

// Works on the list from inside a component's finished event: it removes the sender, removes a
// neighbour if one is given, and adds a new component.
struct FinishedHandler {
  Context* context = nullptr;
  Control* owner = nullptr;
  Log* log = nullptr;
  Component* remove = nullptr;
  void OnFinished(const ComponentEventArgs& args) {
    context->RemoveComponent(args.sender, true);  // already finishing: freed once
    if (remove) context->RemoveComponent(remove, true);
    context->AddComponent(new LogComponent(owner, log, "next"));
  }
};

// The neighbour stands after the finisher and is never updated, so the event is raised before the
// neighbour's turn and not at the end of the pass. The component added by the handler first runs
// in the pass after, with 5.
TEST_F(TeardownTest, AFinishedHandlerMayAddAndRemoveComponents) {
  Component* keep = new LogComponent(other, &log, "neighbour");
  auto* finisher = new Meddler(other, &log, Meddler::kFinish);
  FinishedHandler handler{context, other, &log, keep};
  finisher->GetFinishedEvent().Subscribe(&handler, &FinishedHandler::OnFinished);
  context->AddComponent(finisher);
  context->AddComponent(keep);
  Frame(4);
  EXPECT_EQ(log, (Log{"meddle", "freed meddler", "freed neighbour"}));
  log.clear();
  Frame(5);
  EXPECT_EQ(log, Log{"update next 5"});
}

// RemoveComponent takes ownership even of a component that was never added, and frees that one at
// once. For the pending one the test checks that it leaves the list at once and is freed exactly
// once by the end of the next frame.
TEST_F(TeardownTest, RemovingAComponentInNeitherListOrOnlyPendingFreesItOnce) {
  context->RemoveComponent(new LogComponent(other, &log, "loose"), false);
  EXPECT_EQ(log, Log{"freed loose"});
  Component* pending = new LogComponent(other, &log, "pending");
  context->AddComponent(pending);
  context->RemoveComponent(pending, false);
  EXPECT_EQ(context->GetComponents().GetPendingCount(), 0u);
  Frame(1);
  EXPECT_EQ(log, (Log{"freed loose", "freed pending"}));
}

// The component never reached a pass, so no update is logged. Here it is freed before its owner,
// the reverse of a tree destroyed during a pass.
TEST_F(TeardownTest, DestroyingATreeAlsoDropsItsPendingComponents) {
  context->AddComponent(new LogComponent(button, &log, "pending fade"));
  panel->DestroyTree();
  Frame(1);
  EXPECT_EQ(log, (Log{"freed pending fade", "freed close", "freed sibling"}));
}

}  // namespace
}  // namespace TwoDee::UI
