// The radial verb wheel: which verbs it offers, its geometry and hit test,
// opening, executing and closing, and the pad's highlight.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/resource_entry.h"
#include "runtime/resource_handle.h"
#include "scene/table.h"
#include "tools/remaster/table_writer.h"
#include "ui/overlay/inventory_widget.h"
#include "ui/overlay/overlay_fakes_for_tests.h"

namespace {

using UI::VraskOverlay;

constexpr float kPi = 3.14159265358979f;

class VerbWheelTest : public OverlayFixture {
 protected:
  void SetUp() override {
    OverlayFixture::SetUp();
    AddRoomObject(100, 1, 96, 112, 16, 8, "key");
    Snap().objectUnderMouse = 100;  // no ego in the snapshot: never walking
  }
  // The hovered object's classic verb block.
  static void ObjectVerbs(std::initializer_list<uint32_t> verbs) {
    int n = 0;
    for (uint32_t v : verbs) Snap().objectVerbs[n++] = v;
    Snap().objectVerbCount = n;
  }
  // One frame of the wheel alone with these requests.
  void Step(uint32_t requests, float seconds = 0.016f) {
    overlay_->PostRequest(requests);
    overlay_->UpdateVerbWheel(seconds);
    overlay_->ReplaceRequests(0);
  }
  std::vector<int> OfferedSlots() {
    std::vector<int> slots;
    for (int k = 0; k < 9; ++k) {
      if ((overlay_->GetWheelSlotMask() & (1u << k)) != 0) slots.push_back(k);
    }
    return slots;
  }
};

TEST_F(VerbWheelTest, ACharacterAnItemAndAnObjectOfferTheirVerbs) {
  ObjectVerbs({8, 9, 91, 200});
  EXPECT_EQ(overlay_->ComputeVerbMask(100, 0), (1u << 8) | (1u << 9)) << "numbers past 10 never count";
  EXPECT_EQ(overlay_->ComputeVerbMask(100, 1), 0x1F4u) << "an inventory item";
  EXPECT_EQ(overlay_->ComputeVerbMask(7, 2), 0x7F0u) << "a character";
  // Class 13 brings talk to.
  Snap().classBits[100] = 1u << 12;
  EXPECT_EQ(overlay_->ComputeVerbMask(100, 0), (1u << 8) | (1u << 9) | (1u << 10));
}

// The key's item picture (700) in the objects table: open, give, push and
// pull do not fit it (false), use and look at do; a true cell for a verb
// outside the inventory's set (pick up, talk to) adds nothing, an empty one
// (close) leaves the set as it is. An item without a row keeps the set; on the
// floor the same row still decides over the object's verb block.
TEST_F(VerbWheelTest, AnItemsTableRowKeepsOnlyTheInventoryVerbsThatFitIt) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(WriteTableFromCsv(
      "id,open:condition,close:condition,give:condition,push:condition,pull:condition,use:condition,"
      "look:condition,pickup:condition,talk:condition,verb\n"
      "700,not true,,not true,not true,not true,true,true,true,true,7\n",
      &bytes, &error))
      << error;
  std::unique_ptr<Table> table = Table::FromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "objects", &error);
  ASSERT_NE(table, nullptr) << error;
  qon::ResourceEntry entry;
  entry.object.store(table.get());
  overlay_->Stop();
  host_.table = qon::ResourceHandle(&entry, nullptr);
  overlay_->Start();

  EXPECT_EQ(overlay_->ComputeVerbMask(700, 1), (1u << 7) | (1u << 8)) << "use and look at";
  EXPECT_EQ(overlay_->ComputeVerbMask(701, 1), 0x1F4u) << "no row: the inventory's verbs";
  ObjectVerbs({2, 3});
  EXPECT_EQ(overlay_->ComputeVerbMask(700, 0), (1u << 7) | (1u << 8) | (1u << 9) | (1u << 10) | (1u << 3))
      << "a room object: the row over the verb block";

  overlay_->Stop();
  host_.table.Reset();
  overlay_->Start();
  entry.object.store(nullptr);
}

TEST_F(VerbWheelTest, TheSentencesCharacterWinsEvenWithTheInventoryOpen) {
  Snap().sentence.objectA = 7;
  overlay_->SetInventoryOpen(true, false);
  Step(VraskOverlay::kRequestOpenWheel);
  ASSERT_TRUE(overlay_->IsWheelOpen());
  EXPECT_EQ(overlay_->GetWheelObject(), 7);
  EXPECT_EQ(OfferedSlots(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(VerbWheelTest, NineVerbsUseTheLargerRingAndEightOrFewerTheSmaller) {
  struct Case {
    int32_t object;  // 7: a character (seven verbs); else the verb block below
    std::initializer_list<uint32_t> verbs;
    float radius, sector;
  };
  const Case cases[] = {
      {100, {2, 3, 4, 5, 6, 7, 8, 9, 10}, 110.0f, 0.625f},
      {100, {2, 3, 4, 5, 6, 7, 8, 9}, 95.0f, 0.72f},
      {100, {8}, 95.0f, 0.72f},
  };
  for (const Case& c : cases) {
    overlay_->CloseAllAndHoldInput();
    ObjectVerbs(c.verbs);
    Step(VraskOverlay::kRequestOpenWheel);
    ASSERT_TRUE(overlay_->IsWheelOpen());
    EXPECT_EQ(overlay_->GetWheelRadius(), c.radius);
    EXPECT_EQ(overlay_->GetWheelSectorAngle(), c.sector);
    const float n = static_cast<float>(c.verbs.size());
    EXPECT_FLOAT_EQ(overlay_->GetWheelStartAngle(), -kPi / 2.0f - c.sector * (n - 1.0f) / 2.0f);
  }
}

// Near the left edge (x 100 of the picture) the centre is pushed inside by
// the horizontal extent: with five or fewer verbs the narrower one from the
// first icon's angle, with six or more the vertical extent.
TEST_F(VerbWheelTest, TheCentreIsClampedIntoThePictureByTheRingsExtent) {
  struct Case {
    std::initializer_list<uint32_t> verbs;
    float centreX;
  };
  const float start3 = -kPi / 2.0f - 0.72f;
  const Case cases[] = {
      {{2, 7, 8}, 100.0f + std::fabs(std::cos(start3)) * 95.0f + 28.4375f},
      {{2, 3, 4, 5, 6, 7}, 100.0f + 95.0f + 28.4375f},
  };
  for (const Case& c : cases) {
    overlay_->CloseAllAndHoldInput();
    ObjectVerbs(c.verbs);
    overlay_->SetCursor(100, 360);
    Step(VraskOverlay::kRequestOpenWheel);
    ASSERT_TRUE(overlay_->IsWheelOpen());
    EXPECT_NEAR(overlay_->GetWheelCentre().x, c.centreX, 0.01f);
    EXPECT_EQ(overlay_->GetWheelCentre().y, 360.0f);
  }
}

TEST_F(VerbWheelTest, TheHitTestCountsOnlyOfferedSlotsAndTheRestIsTheCancelGap) {
  ObjectVerbs({2, 7, 8});  // open, use, look at
  overlay_->SetCursor(640, 360);
  Step(VraskOverlay::kRequestOpenWheel);
  ASSERT_TRUE(overlay_->IsWheelOpen());
  const qon::Vector2 centre = overlay_->GetWheelCentre();
  const float start = overlay_->GetWheelStartAngle();
  auto at = [&](float angle, float radius) {
    return centre.Add(qon::Vector2(std::cos(angle), std::sin(angle)).Scale(radius));
  };
  EXPECT_EQ(overlay_->VerbWheelHitTest(at(start, 95)), 0) << "open";
  EXPECT_EQ(overlay_->VerbWheelHitTest(at(start + 0.72f, 95)), 5) << "use";
  EXPECT_EQ(overlay_->VerbWheelHitTest(at(start + 1.44f, 95)), 6) << "look at";
  EXPECT_EQ(overlay_->VerbWheelHitTest(at(kPi / 2.0f, 95)), -1) << "the gap at the bottom";
  EXPECT_EQ(overlay_->VerbWheelHitTest(centre), -1) << "the centre";
  EXPECT_EQ(overlay_->VerbWheelHitTest(at(start, 95 + 39.6f + 1)), -1) << "outside the ring";
  EXPECT_EQ(overlay_->VerbWheelHitTest(at(start, 95 - 39.6f - 1)), -1) << "inside the ring";
}

TEST_F(VerbWheelTest, WithTheMouseTheCursorAndPointerJumpOntoTheDefaultVerb) {
  ObjectVerbs({8, 9});
  Snap().highlightedVerb = 7;  // the verb list's entry 7: verb 9, pick up
  input_.OnMouseMove(600, 340);  // a move away from the cursor: mouse mode
  Frame();
  ASSERT_NE(input_.GetInputMode() & GameInputController::kMouseMode, 0u);
  inputHost_.calls.clear();
  Step(VraskOverlay::kRequestOpenWheel);
  ASSERT_TRUE(overlay_->IsWheelOpen());
  EXPECT_EQ(overlay_->GetWheelDefault(), 7);
  EXPECT_EQ(overlay_->GetWheelHighlight(), 7);
  qon::Vector2 icon;
  ASSERT_EQ(overlay_->GetHighlightedVerbPosition(&icon), 1);
  EXPECT_EQ(Cursor().x, icon.x);
  EXPECT_EQ(Cursor().y, icon.y);
  EXPECT_EQ(overlay_->GetLastMousePosition().x, 600.0f);
  ASSERT_EQ(inputHost_.calls.size(), 1u);
  EXPECT_EQ(inputHost_.calls[0], "pointer " + std::to_string(static_cast<int>(icon.x)) + "," +
                                     std::to_string(static_cast<int>(icon.y)) + " forced");
  EXPECT_EQ(host_.sounds, (std::vector<std::string>{"UI_MenuWheel_Open"}));
}

TEST_F(VerbWheelTest, ExecuteAndClosePostTheVerbAndTheObjectThenCloseWithItsSound) {
  ObjectVerbs({8, 9});
  input_.OnMouseMove(640, 360);
  Frame();
  Step(VraskOverlay::kRequestOpenWheel);
  ASSERT_EQ(overlay_->GetWheelHighlight(), 6);  // the first offered: look at
  DrainCommands();
  host_.sounds.clear();
  Step(VraskOverlay::kRequestExecute | VraskOverlay::kRequestCloseWheel);
  EXPECT_EQ(DrainCommands(), (std::vector<std::string>{"3 16", "5 100"}));
  EXPECT_FALSE(overlay_->IsWheelOpen());
  EXPECT_EQ(host_.sounds, (std::vector<std::string>{"UI_MenuWheel_Close"}));
}

// The engine as the wheel's click meets it: each pass starts by reading the
// mouse, and at its waits it runs the commands posted since; the game's input
// script looks for a room click's object under the mouse the last pass read.
class EngineStandIn {
 public:
  explicit EngineStandIn(qon::Vector2 keyMouse) : key_(keyMouse) {}
  void Pass() {
    const vrask::HostState& host = vrask::vraskState().host;
    read_ = qon::Vector2(static_cast<float>(host.mouseX), static_cast<float>(host.mouseY));
    vrask::ClassicFrameSnapshot::Latest().objectUnderMouse = ObjectAt(read_);
  }
  void Wait() {
    vrask::ClassicCommand command;
    while (vrask::ClassicCommandRing::Instance()->Pop(&command)) {
      if (command.code == vrask::kCmdClickObject) clicked.push_back(ObjectAt(read_));
      if (command.callback != nullptr) command.callback(command.code, command.value);
    }
  }
  std::vector<int> clicked;  // the object each room click found

 private:
  int ObjectAt(qon::Vector2 mouse) const {  // the key, 16 x 8 about its middle
    return std::fabs(mouse.x - key_.x) <= 8.0f && std::fabs(mouse.y - key_.y) <= 4.0f ? 100 : 0;
  }
  qon::Vector2 key_;
  qon::Vector2 read_;
};

// A verb chosen on the wheel reaches the engine at its next wait, and the
// frames and passes in between come in any order: a pass before that wait
// reads the mouse again, so it stays on the wheel's object until the click
// has run. Every order of up to three frames and passes before the wait: the
// click finds the key, and afterwards the mouse follows the cursor again.
TEST_F(VerbWheelTest, TheWheelsClickFindsItsObjectWhateverComesBeforeTheEnginesWait) {
  ObjectVerbs({8, 9});
  const qon::Vector2 key = overlay_->ClassicToScreen(104, 116);
  std::vector<std::string> orders = {""};
  for (size_t i = 0; i < orders.size() && orders[i].size() < 3; ++i) {
    orders.push_back(orders[i] + "f");
    orders.push_back(orders[i] + "p");
  }
  ASSERT_EQ(orders.size(), 15u);
  for (const std::string& order : orders) {
    SCOPED_TRACE("\"" + order + "\" then the engine's wait");
    DrainCommands();
    input_.OnMouseMove(key.x, key.y);
    Frame();
    int x = 0, y = 0;
    overlay_->EngineMousePoint(&x, &y);
    EngineStandIn engine(qon::Vector2(static_cast<float>(x), static_cast<float>(y)));
    engine.Pass();
    ASSERT_EQ(Snap().objectUnderMouse, 100);
    overlay_->PostRequest(VraskOverlay::kRequestOpenWheel);  // as a right press on the key does
    Frame();
    ASSERT_TRUE(overlay_->IsWheelOpen());
    ASSERT_EQ(overlay_->GetWheelHighlight(), 6) << "the cursor is on the default, look at";
    const qon::Vector2 look = Cursor();
    input_.OnMouseButton(1, look.x, look.y);
    input_.OnMouseButton(0, look.x, look.y);
    Frame();
    ASSERT_FALSE(overlay_->IsWheelOpen());
    for (const char step : order) {
      if (step == 'p') engine.Pass();
      Frame();
    }
    engine.Wait();
    EXPECT_EQ(engine.clicked, (std::vector<int>{100})) << "the click found no key under the engine's mouse";
    Frame();
    overlay_->EngineMousePoint(&x, &y);
    EXPECT_EQ(vrask::vraskState().host.mouseX, x) << "the mouse no longer follows the cursor";
    EXPECT_EQ(vrask::vraskState().host.mouseY, y) << "the mouse no longer follows the cursor";
    engine.Pass();
    EXPECT_EQ(Snap().objectUnderMouse, 0) << "the engine still finds the key under the wheel's verb";
  }

  // A load empties the ring before the click has run: the mouse follows the
  // cursor again at once.
  overlay_->PostRequest(VraskOverlay::kRequestOpenWheel);
  Snap().objectUnderMouse = 100;
  Frame();
  ASSERT_TRUE(overlay_->IsWheelOpen());
  const qon::Vector2 look = Cursor();
  input_.OnMouseButton(1, look.x, look.y);
  input_.OnMouseButton(0, look.x, look.y);
  Frame();
  ASSERT_FALSE(overlay_->IsWheelOpen());
  vrask::ClassicCommandRing::Instance()->Clear();
  Frame();
  int x = 0, y = 0;
  overlay_->EngineMousePoint(&x, &y);
  EXPECT_EQ(vrask::vraskState().host.mouseX, x);
  EXPECT_EQ(vrask::vraskState().host.mouseY, y);
}

TEST_F(VerbWheelTest, AnItemOffersItsVerbsAndExecutingPostsItsKeyAndObject) {
  Snap().inventory[1].present = 1;
  Snap().inventory[1].object = 100;
  Snap().inventory[1].defaultVerb = 700;
  Frame();  // the inventory copies the engine's
  overlay_->SetInventoryOpen(true, false);
  Frame();
  overlay_->GetInventoryWidget()->GetContext()->SetFocusedControl(overlay_->GetInventoryWidget()->GetSlot(0));
  ASSERT_EQ(overlay_->GetInventoryWidget()->GetHoveredItemIndex(), 0);
  Step(VraskOverlay::kRequestOpenWheel);
  ASSERT_TRUE(overlay_->IsWheelOpen());
  EXPECT_EQ(overlay_->GetWheelObject(), 700);
  EXPECT_EQ(OfferedSlots(), (std::vector<int>{0, 2, 3, 4, 5, 6}));
  DrainCommands();
  Step(VraskOverlay::kRequestExecute);
  EXPECT_EQ(DrainCommands(), (std::vector<std::string>{"3 10", std::string("7 ") + std::to_string((700 << 16) | 100)}));
  EXPECT_TRUE(overlay_->IsWheelOpen()) << "execute alone leaves the wheel open";
}

TEST_F(VerbWheelTest, OpenIsRefusedSilentlyWithoutAnObjectAVerbOrAScale) {
  struct Case {
    const char* what;
    int32_t hovered;
    std::initializer_list<uint32_t> verbs;
    int script;
    float scale;
  };
  const Case cases[] = {
      {"no object", 0, {8}, 0, 1.0f},
      {"no verb offered", 100, {}, 0, 1.0f},
      {"script 121 runs", 100, {8}, 121, 1.0f},
      {"no interface scale: no geometry", 100, {8}, 0, -1.0f},
  };
  for (const Case& c : cases) {
    Snap().objectUnderMouse = c.hovered;
    ObjectVerbs(c.verbs);
    Snap().runningScripts.Clear();
    if (c.script != 0) Snap().runningScripts.PushBack(c.script);
    host_.uiScale = c.scale;
    overlay_->SetPlayArea(0, 0, 1280, 720, 100, 50, 1180, 670);
    host_.sounds.clear();
    Step(VraskOverlay::kRequestOpenWheel);
    EXPECT_FALSE(overlay_->IsWheelOpen()) << c.what;
    EXPECT_TRUE(host_.sounds.empty()) << c.what;
  }
}

TEST_F(VerbWheelTest, AnotherHoveredObjectClosesTheWheelSilentlyAndItsClockRunsDown) {
  ObjectVerbs({8});
  Step(VraskOverlay::kRequestOpenWheel);
  Step(0, 0.25f);
  EXPECT_FLOAT_EQ(overlay_->GetWheelClock(), 0.266f);
  host_.sounds.clear();
  Snap().objectUnderMouse = 0;
  Step(0, 0.05f);
  EXPECT_FALSE(overlay_->IsWheelOpen());
  EXPECT_TRUE(host_.sounds.empty());
  EXPECT_FLOAT_EQ(overlay_->GetWheelClock(), 0.05f) << "from at most 0.1 downwards";
}

TEST_F(VerbWheelTest, ThePadStickHighlightsByAngleAndStraightDownIsCancel) {
  ObjectVerbs({2, 7, 8});
  int16_t raw[PadState::kValueCount] = {};
  raw[0] = 32767;  // A, so that the controller takes the pad mode
  input_.GetPads().GetPad(0)->Apply(raw);
  Frame();
  raw[0] = 0;
  input_.GetPads().GetPad(0)->Apply(raw);
  ASSERT_NE(input_.GetInputMode() & GameInputController::kPadMode, 0u);
  Step(VraskOverlay::kRequestOpenWheel);
  ASSERT_TRUE(overlay_->IsWheelOpen());
  struct Case {
    int16_t x, y;
    int highlight;
  };
  const Case cases[] = {
      {0, -32767, 5},      // straight up: the middle icon, use
      {-32767, -3000, 0},  // left: open
      {32767, -3000, 6},   // right: look at
      {0, 32767, -1},      // straight down: cancel
  };
  for (const Case& c : cases) {
    raw[13] = c.x;
    raw[14] = c.y;
    input_.GetPads().GetPad(0)->Apply(raw);
    Step(0);
    EXPECT_EQ(overlay_->GetWheelHighlight(), c.highlight) << c.x << "," << c.y;
  }
}

TEST_F(VerbWheelTest, HeldDpadStepsComeAboutAThirdOfASecondApart) {
  ObjectVerbs({2, 7, 8});
  int16_t raw[PadState::kValueCount] = {};
  raw[0] = 32767;
  input_.GetPads().GetPad(0)->Apply(raw);
  Frame();
  Step(VraskOverlay::kRequestOpenWheel);
  raw[0] = 0;
  raw[9] = 32767;  // d-pad right held
  input_.GetPads().GetPad(0)->Apply(raw);
  std::vector<int> highlights;
  for (int frame = 0; frame < 40; ++frame) {
    const int before = overlay_->GetWheelHighlight();
    Step(VraskOverlay::kRequestWheelForward, 0.05f);
    if (overlay_->GetWheelHighlight() != before) highlights.push_back(frame);
  }
  ASSERT_GE(highlights.size(), 3u);
  for (size_t i = 1; i < highlights.size(); ++i) {
    const float gap = static_cast<float>(highlights[i] - highlights[i - 1]) * 0.05f;
    EXPECT_GE(gap, 0.25f) << "step " << i;
    EXPECT_LE(gap, 0.4f) << "step " << i;
  }
}

// A press chooses the verb under the pointer, the stick or the finger of its
// own frame, not the one highlighted a frame before: the pointer moves from
// "open" (the default) onto "look at" and presses there before the next
// frame; the stick points at "look at" in the frame A goes down; a second
// finger lands on "look at" in the frame the finger that opened the wheel
// lifts.
TEST_F(VerbWheelTest, APressChoosesTheVerbUnderItsOwnFramesPointerStickOrFinger) {
  ObjectVerbs({2, 7, 8});  // open, use, look at
  enum How { kMouse, kPad, kTouch };
  for (const How how : {kMouse, kPad, kTouch}) {
    SCOPED_TRACE(how == kMouse ? "mouse" : how == kPad ? "pad" : "touch");
    int16_t raw[PadState::kValueCount] = {};
    if (how == kPad) {
      raw[0] = 32767;  // A: the pad takes over
      input_.GetPads().GetPad(0)->Apply(raw);
      Frame();
      raw[0] = 0;
      input_.GetPads().GetPad(0)->Apply(raw);
      Frame();
      ASSERT_NE(input_.GetInputMode() & GameInputController::kPadMode, 0u);
    } else if (how == kMouse) {
      input_.OnMouseMove(600, 340);
      Frame();
      ASSERT_NE(input_.GetInputMode() & GameInputController::kMouseMode, 0u);
    } else {
      reads_.device = 3;
      reads_.fingers = {{1, 600.0f / 1280.0f, 340.0f / 720.0f}};  // held on the key
      input_.GetTouch().Poll(0.016f);
      Frame();
      ASSERT_NE(input_.GetInputMode() & GameInputController::kTouchMode, 0u);
    }
    Step(VraskOverlay::kRequestOpenWheel);
    ASSERT_TRUE(overlay_->IsWheelOpen());
    ASSERT_EQ(overlay_->GetWheelHighlight(), 0) << "not open, the default";
    DrainCommands();
    const qon::Vector2 centre = overlay_->GetWheelCentre();
    const float angle = overlay_->GetWheelStartAngle() + 2.0f * 0.72f;
    const qon::Vector2 look = centre.Add(qon::Vector2(std::cos(angle), std::sin(angle)).Scale(95.0f));
    if (how == kPad) {
      raw[0] = 32767;
      raw[13] = 32767;  // the left stick to the right: look at
      raw[14] = -3000;
      input_.GetPads().GetPad(0)->Apply(raw);
    } else if (how == kMouse) {
      const qon::Vector2 from = Cursor();
      for (int step = 1; step <= 5; ++step) {
        input_.OnMouseMove(from.x + (look.x - from.x) * static_cast<float>(step) / 5.0f,
                           from.y + (look.y - from.y) * static_cast<float>(step) / 5.0f);
      }
      input_.OnMouseButton(1, look.x, look.y);
      input_.OnMouseButton(0, look.x, look.y);
    } else {
      clock_.Advance(16);
      reads_.fingers = {{2, look.x / 1280.0f, look.y / 720.0f}};
      input_.GetTouch().Poll(0.016f);
    }
    Frame();
    EXPECT_EQ(DrainCommands(), (std::vector<std::string>{"3 16", "5 100"}));
    EXPECT_FALSE(overlay_->IsWheelOpen());
    raw[0] = raw[13] = raw[14] = 0;
    input_.GetPads().GetPad(0)->Apply(raw);
    reads_.fingers.clear();
    for (int i = 0; i < 4; ++i) {
      input_.GetTouch().Poll(0.016f);
      Frame();
    }
  }
}

TEST_F(VerbWheelTest, TheLabelReadsCancelOrTheVerbAndTheObject) {
  host_.texts = {{"MENU_CANCEL", "Cancel"}, {"Look at", "Regarder"}, {"key", "clé"}};
  ObjectVerbs({8});
  Step(VraskOverlay::kRequestOpenWheel);
  Snap().verbs[6].text = "Look at";
  std::strcpy(Snap().sentence.objectAName, "key");
  Snap().sentence.objectA = 100;
  char label[256];
  overlay_->BuildWheelLabel(label, sizeof(label));
  EXPECT_STREQ(label, "Regarder clé");
  Snap().sentence.objectA = 0;
  overlay_->BuildWheelLabel(label, sizeof(label));
  EXPECT_STREQ(label, "") << "no first object: no label";
}

}  // namespace
