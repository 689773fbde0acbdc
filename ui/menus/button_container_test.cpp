#include "ui/menus/button_container.h"

#include <gtest/gtest.h>

#include <string>

#include "twodee/ui/button.h"
#include "twodee/ui/context.h"
#include "twodee/ui/control.h"
#include "ui/menus/menus_test_world_for_tests.h"

namespace {

using menus_testing::MenuWorld;

// The children form a ring.
int ChildCount(const TwoDee::UI::Control* parent) {
  const TwoDee::UI::Control* first = parent->GetFirstChild();
  if (first == nullptr) return 0;
  int count = 1;
  for (const TwoDee::UI::Control* c = first->GetNextSibling(); c != first; c = c->GetNextSibling()) ++count;
  return count;
}

struct ContainerFixture : ::testing::Test, MenuWorld {
  ContainerFixture() {
    context = TwoDee::UI::Context::Create(&input);
    parent = TwoDee::UI::Control::Create();
    parent->SetParent(context->GetRootControl());
    container.Init(parent, UI::MenuColours::kMenuBlue, UI::MenuColours::kMenuBlue, UI::MenuColours::kMenuDarkBlue, 10);
  }
  ~ContainerFixture() override {
    container.Destroy();
    parent->DestroyTree();
    context->Destroy();
  }
  // An item of 100 x 40 at (x, y) from the content origin.
  TwoDee::UI::Button* AddItem(float x, float y, bool caption) {
    TwoDee::UI::Button* item = TwoDee::UI::Button::Create();
    item->SetParent(container.GetBackground());
    item->SetPosition(x, y);
    item->SetSize(100, 40);
    container.AddItem({item, caption});
    return item;
  }
  TwoDee::UI::Context* context = nullptr;  // focus lives in a context's tree
  TwoDee::UI::Control* parent = nullptr;
  UI::ButtonContainer container;
};

// The container wraps its items plus the margin on each side and is placed
// by its anchor; an anchor it does not know places it as the top-left one.
TEST_F(ContainerFixture, AnchorsPlaceTheContainerAroundItsItems) {
  AddItem(0, 0, false);
  AddItem(50, 30, true);  // content 150 x 70: the container 170 x 90
  const struct {
    int32_t anchor;
    float left, top;
  } cases[] = {{0, 500, 300}, {1, 330, 300}, {2, 500, 210}, {3, 330, 210}, {4, 415, 210}, {7, 500, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE("anchor " + std::to_string(c.anchor));
    const qon::Array<UI::MenuTask::LayoutRecord> records = container.Layout(500, 300, c.anchor);
    ASSERT_EQ(records.Count(), 3u);
    EXPECT_EQ(records[0].control, container.GetBackground());
    EXPECT_FLOAT_EQ(records[0].x, c.left);
    EXPECT_FLOAT_EQ(records[0].y, c.top);
    EXPECT_FLOAT_EQ(records[0].width, 170);
    EXPECT_FLOAT_EQ(records[0].height, 90);
    // Items sit at their place plus the margin; the caption one is a caption record.
    EXPECT_FLOAT_EQ(records[2].x, 60);
    EXPECT_FLOAT_EQ(records[2].y, 40);
    EXPECT_EQ(records[1].caption, 0);
    EXPECT_EQ(records[2].caption, 1);
  }
}

// A decoration's rectangle reads as insets from the container's edges.
TEST_F(ContainerFixture, DecorationsAreInsetsFromTheEdges) {
  AddItem(0, 0, false);  // 120 x 60 with the margins
  TwoDee::UI::Button* frame = TwoDee::UI::Button::Create();
  frame->SetParent(container.GetBackground());
  frame->SetPosition(4, 6);
  frame->SetSize(8, 10);
  container.AddDecoration(frame);
  const qon::Array<UI::MenuTask::LayoutRecord> records = container.Layout(0, 0, 0);
  ASSERT_EQ(records.Count(), 3u);
  EXPECT_EQ(records[1].control, frame);
  EXPECT_FLOAT_EQ(records[1].x, 4);
  EXPECT_FLOAT_EQ(records[1].y, 6);
  EXPECT_FLOAT_EQ(records[1].width, 120 - 4 - 8);
  EXPECT_FLOAT_EQ(records[1].height, 60 - 6 - 10);
}

// Items and decorations stay disabled until the background gains focus, and
// their captions take the focused colour with it.
TEST_F(ContainerFixture, ItemsWakeWithTheBackgroundsFocus) {
  TwoDee::UI::Button* item = AddItem(0, 0, true);
  container.Layout(0, 0, 0);
  EXPECT_FALSE(item->IsEnabled());
  container.GetBackground()->SetFocusable(true);
  container.GetBackground()->SetFocus(true);
  EXPECT_TRUE(item->IsEnabled());
  EXPECT_EQ(item->GetTextColor().b, UI::MenuColours::kMenuDarkBlue.b);
  container.GetBackground()->SetFocus(false);
  EXPECT_FALSE(item->IsEnabled());
  EXPECT_EQ(item->GetTextColor().b, UI::MenuColours::kMenuBlue.b);
}

// Init on a live container takes its old tree down first.
TEST_F(ContainerFixture, InitAgainDestroysTheLiveOne) {
  AddItem(0, 0, false);
  ASSERT_EQ(ChildCount(parent), 1);
  container.Init(parent, UI::MenuColours::kMenuBlue, UI::MenuColours::kMenuBlue, UI::MenuColours::kMenuDarkBlue, 0);
  EXPECT_EQ(ChildCount(parent), 1);
  EXPECT_EQ(container.GetItemCount(), 0u);
}

}  // namespace
