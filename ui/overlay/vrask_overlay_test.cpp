/*
 * Checks the overlay against fake hosts and a classic snapshot that each test fills by hand. Most
 * tests walk a table of cases: they set the fakes and the snapshot, call one overlay method or run
 * a frame, then read back the mode word, the cursor, the engine's mouse and buttons, or the
 * commands drained from the ring. The overlay is reused from row to row, so the loops set or reset
 * the state that an earlier row may have left. The last test stands apart and builds its own fakes
 * to try the task factory.
 */
#include "ui/overlay/vrask_overlay.h"

#include <gtest/gtest.h>

#include <cstring>

#include "classic/host/host_hooks.h"
#include "ui/overlay/overlay_fakes_for_tests.h"
#include "ui/overlay/overlay_task_factory.h"

namespace {

using UI::VraskOverlay;

class VraskOverlayTest : public OverlayFixture {
 protected:
  // Reads the position from the engine's host side, where WriteMousePosition puts it, so the tests
  // see what the engine would.
  static void EngineMouse(int* x, int* y) { vrask::hostGetMousePos(x, y); }
};

// --- The control mode ---

TEST_F(VraskOverlayTest, TheControlModeFollowsTheLookTheOptionsAndWhatIsOpen) {
  // Ten switches and the expected mode word; the fields up to the inventory are in the order in
  // which the rows list them.
  struct Case {
    const char* what;
    bool zindle, classicShown, barClassic, barRemastered, talkText, interactive, itemHeld, wheel, inventory;
    uint32_t mode;
  };
  // The words add up from the mode bits: 0x48 is classic art 0x40 plus verb bar 0x08, and 0x58
  // adds blocked 0x10. The first row sets talk text, a held item, the wheel and the inventory and
  // still expects 0x48, because the earlier game returns before any of them is looked at. In the
  // 0x90 row the wheel is open, but blocking is tested first and its bit 0x04 stays out.
  const Case cases[] = {
      {"the earlier game, whatever else", true, false, false, false, true, false, true, true, true, 0x48},
      {"auto: the classic art has the verb bar", false, true, true, false, false, true, false, false, false, 0x48},
      {"auto: the remastered art has the wheel", false, false, true, false, false, true, false, false, false, 0x81},
      {"bar in both looks", false, false, true, true, false, true, false, false, false, 0x88},
      {"the wheel wins over the inventory", false, false, false, false, false, true, false, true, true, 0x84},
      {"the inventory open", false, false, false, false, false, true, false, false, true, 0x82},
      {"an item held in the wheel interface", false, false, false, false, false, true, true, false, false, 0xA1},
      {"never in the verb bar", false, true, true, false, false, true, true, false, false, 0x48},
      {"blocked: talk text and no input", false, false, false, false, true, false, false, true, false, 0x90},
      {"blocked in the verb bar", false, true, true, false, true, false, false, false, false, 0x58},
      {"no talk text, no input: not blocked", false, false, false, false, false, false, false, false, false, 0x81},
      {"talk text with input: not blocked", false, false, false, false, true, true, false, false, false, 0x81},
  };
  for (const Case& c : cases) {
    inputHost_.zindle = c.zindle;
    inputHost_.classicShown = c.classicShown;
    host_.verbBarClassic = c.barClassic;
    host_.verbBarRemastered = c.barRemastered;
    host_.talkText = c.talkText;
    Snap().flags[vrask::kFlagUserInput] = c.interactive ? 1 : 0;
    Snap().sentence.preposition = c.itemHeld ? 1 : 0;
    // Set without deferring, since a deferred call would just post a request and leave the mode as
    // it was. Both are set in each row, so nothing stays open from the row before.
    overlay_->SetWheelOpen(c.wheel, false);
    overlay_->SetInventoryOpen(c.inventory, false);
    EXPECT_EQ(overlay_->GetControlMode(), c.mode) << c.what;
  }
}

// The engine draws its own cursor into the classic picture, and the overlay
// none, in the look that plays with the verb bar: once the classic picture
// is fully shown, and while it covers at least half of a cross-fade.
TEST_F(VraskOverlayTest, TheClassicPictureCarriesTheCursorOnceItCoversHalfTheFrameInTheVerbBarsLook) {
  struct Case {
    const char* what;
    bool classicShown;
    float weight;  // of the classic picture in the frame
    bool barClassic, barRemastered;
    bool classicCursor;
  };
  // The rows at 0.49 and 0.5 pin the threshold: exactly half already counts. During a fade
  // classicShown is still false, so the answer must come from the picture's weight and the
  // verb-bar choice for the classic look, not from the art bit in the mode.
  const Case cases[] = {
      {"the remastered look", false, 0.0f, true, false, false},
      {"less than half into the classic look", false, 0.49f, true, false, false},
      {"half into the classic look", false, 0.5f, true, false, true},
      {"all but there", false, 0.95f, true, false, true},
      {"the classic look", true, 1.0f, true, false, true},
      {"the wheel in both looks: the overlay's cursor", false, 0.95f, false, false, false},
      {"the wheel in both looks, the classic look", true, 1.0f, false, false, false},
      {"the verb bar in both looks, a third in", false, 0.3f, true, true, false},
      {"the verb bar in both looks, two thirds in", false, 0.7f, true, true, true},
  };
  for (const Case& c : cases) {
    inputHost_.classicShown = c.classicShown;
    host_.classicPicture = c.weight;
    host_.verbBarClassic = c.barClassic;
    host_.verbBarRemastered = c.barRemastered;
    // Preset to the opposite of what is expected, so the check fails if AddFrameSprites leaves the
    // visibility untouched.
    vrask::hostSetClassicCursorVisible(c.classicCursor ? 0 : 1);
    overlay_->AddFrameSprites();
    EXPECT_EQ(vrask::hostClassicCursorVisible(), c.classicCursor ? 1 : 0) << c.what;
    EXPECT_EQ(overlay_->IsClassicCursorShown(overlay_->GetControlMode()), c.classicCursor) << c.what;
    // AddFrameSprites fills the buffer and does not draw it, so it is emptied before the next row
    // adds its own sprites.
    overlay_->ClearSpriteBuffer();
  }
}

// --- Requests and closing ---

TEST_F(VraskOverlayTest, PostRequestFourWaitsForTheNextClassicTick) {
  overlay_->PostRequest(4);
  EXPECT_EQ(overlay_->GetRequests(), 0u);
  EXPECT_EQ(overlay_->GetTickFlags() & VraskOverlay::kHeldItemClickPending, VraskOverlay::kHeldItemClickPending);
  // 0x801 is open wheel 0x800 plus primary 0x1. Neither is the lone value 4, so both bits go
  // straight into the requests.
  overlay_->PostRequest(0x801);
  EXPECT_EQ(overlay_->GetRequests(), 0x801u);
}

TEST_F(VraskOverlayTest, TheCloseFamilyShutsBothAtOnceAndEachDoesItsOwnExtra) {
  // A member pointer lets one loop body run the three closing methods; graceLeft and commands hold
  // what sets them apart.
  struct Case {
    const char* what;
    void (VraskOverlay::*close)();
    bool graceLeft;
    std::vector<std::string> commands;
  };
  // A drained command reads as its number and its argument, so "10 0" is the clear-sentence
  // command posted with 0.
  const Case cases[] = {
      {"hold input", &VraskOverlay::CloseAllAndHoldInput, true, {}},
      {"stop the grace timer", &VraskOverlay::CloseAllAndStopGraceTimer, false, {}},
      {"clear the sentence", &VraskOverlay::CloseAllAndClearSentence, true, {"10 0"}},
  };
  for (const Case& c : cases) {
    // Room 56 with script 25 running is a state in which the tick starts the grace timer, which
    // each row needs running before it closes.
    Snap().engineRoom = 56;
    Snap().runningScripts.PushBack(25);
    overlay_->OnClassicTick();  // starts the grace timer
    ASSERT_TRUE(overlay_->IsGraceTimerActive()) << c.what;
    overlay_->SetWheelOpen(true, false);
    overlay_->SetInventoryOpen(true, false);
    // Posted after the inventory is opened, because an immediate SetInventoryOpen would wipe the
    // open bit. The primary bit is there to show that closing leaves other requests alone.
    overlay_->PostRequest(VraskOverlay::kRequestOpenInventory | VraskOverlay::kRequestPrimary);
    // Empties the ring, so what is drained after the close was posted by the close itself.
    DrainCommands();
    (overlay_->*c.close)();
    EXPECT_FALSE(overlay_->IsWheelOpen()) << c.what;
    EXPECT_EQ(overlay_->GetWheelClock(), VraskOverlay::kWheelClosed) << c.what;
    EXPECT_FALSE(overlay_->IsInventoryOpen()) << c.what;
    EXPECT_EQ(overlay_->GetRequests(), VraskOverlay::kRequestPrimary) << c.what;
    EXPECT_NE(overlay_->GetTickFlags() & VraskOverlay::kBusyThisTick, 0u) << c.what;
    EXPECT_EQ(overlay_->IsGraceTimerActive(), c.graceLeft) << c.what;
    EXPECT_EQ(DrainCommands(), c.commands) << c.what;
    // Stops the timer that two of the rows leave running, so the next row has to start it again.
    overlay_->CloseAllAndStopGraceTimer();
    Snap().runningScripts.Clear();
  }
}

TEST_F(VraskOverlayTest, AFrameWithDialogueChoicesShutsTheWheelWithoutAFade) {
  overlay_->SetWheelOpen(true, false);
  // Staying open takes a player who can act, interaction allowed and a mode without the verb bar;
  // this frame shows that the three hold before the choice is added.
  overlay_->Update(16);
  EXPECT_TRUE(overlay_->IsWheelOpen()) << "nothing fails the keep rule yet";
  vrask::ClassicDialogChoice choice;
  Snap().dialogChoices.PushBack(choice);
  overlay_->Update(16);
  EXPECT_FALSE(overlay_->IsWheelOpen());
  // The clock is already at its closed value after a single 16 ms update, so no fade is left to
  // play.
  EXPECT_EQ(overlay_->GetWheelClock(), VraskOverlay::kWheelClosed);
}

// Each condition is broken alone and then restored, so a refusal can be put down to that one
// condition.
TEST_F(VraskOverlayTest, InteractionNeedsGameplayInputVerbsAndNoCutsceneOrDialogue) {
  EXPECT_TRUE(overlay_->IsInteractionEnabled());
  inputHost_.gameplayInputAllowed = false;
  EXPECT_FALSE(overlay_->IsInteractionEnabled());
  inputHost_.gameplayInputAllowed = true;
  Snap().verbCount = 0;
  EXPECT_FALSE(overlay_->IsInteractionEnabled());
  // Puts verbs back on show, or the next check would fail for want of verbs and prove nothing
  // about the cutscene.
  SetVerbs({2, 8, 9, 11});
  Snap().flags[vrask::kFlagCutsceneActive] = 1;
  EXPECT_FALSE(overlay_->IsInteractionEnabled());
  // Room 11's grace timer keeps the interface through its cutscene.
  Snap().engineRoom = 11;
  Snap().runningScripts.PushBack(44);
  Snap().upArrow.id = 103;
  // The cutscene flag is still set here, so the answer turns to yes through the running timer
  // alone.
  overlay_->OnClassicTick();
  EXPECT_TRUE(overlay_->IsInteractionEnabled());
}

// --- The cursor and the engine's mouse ---

TEST_F(VraskOverlayTest, TheCursorStartsInTheMiddleAndStaysInThePlayArea) {
  struct Case {
    float x, y;
    bool dialog;
    float cx, cy;
  };
  // The play area runs from 100 to 1180 across and 50 to 670 down. While a dialog shows, the
  // vertical limits widen to the screen but the horizontal ones stay: (0, 719) becomes (100, 719),
  // and (5000, -5) becomes (1180, 0).
  const Case cases[] = {
      {0, 0, false, 100, 50},     {2000, 2000, false, 1180, 670}, {640, 700, false, 640, 670},
      {640, 700, true, 640, 700}, {0, 719, true, 100, 719},       {5000, -5, true, 1180, 0},
  };
  EXPECT_EQ(Cursor().x, 640.0f);
  EXPECT_EQ(Cursor().y, 360.0f);
  for (const Case& c : cases) {
    inputHost_.dialogShowing = c.dialog;
    overlay_->SetCursor(c.x, c.y);
    EXPECT_EQ(Cursor().x, c.cx) << c.x << "," << c.y;
    EXPECT_EQ(Cursor().y, c.cy) << c.x << "," << c.y;
  }
}

// Full deflection covers 0.7 of 1280 pixels in a second, or 89.6 in 0.1 s. The vector (1, 1) has
// squared length 2, so each axis moves 44.8. A diagonal push is therefore slower than a straight
// one, and this test holds that behaviour in place.
TEST_F(VraskOverlayTest, AStickVectorLongerThanOneIsDividedByItsSquaredLength) {
  inputHost_.frameSeconds = 0.1f;
  overlay_->SetCursor(640, 360);
  ASSERT_TRUE(overlay_->MoveCursorByStick(1.0f, 1.0f, 0.1f));
  const float step = 1280.0f * 0.7f * 0.1f / 2.0f;  // half speed along each axis, not 1/sqrt(2)
  EXPECT_FLOAT_EQ(Cursor().x, 640.0f + step);
  EXPECT_FLOAT_EQ(Cursor().y, 360.0f + step);
  overlay_->SetWheelOpen(true, false);
  EXPECT_FALSE(overlay_->MoveCursorByStick(1.0f, 0.0f, 0.1f)) << "not while the wheel is open";
}

TEST_F(VraskOverlayTest, TheMouseMovesTheEngineMouseInRoomUnits) {
  struct Case {
    float x, y;
    int ex, ey;
  };
  // The picture's corner at (100, 50) is taken off before scaling. The far corner scales to (320,
  // 200), one past the view, and is held at (319, 199). The point (104, 57) gives about 1.19 and
  // 2.26, which end up as 1 and 2.
  const Case cases[] = {
      {640, 360, 160, 100},  // (540 x 320 / 1080, 310 x 200 / 620)
      {100, 50, 0, 0},
      {1180, 670, 319, 199},  // the far edges stay inside the view
      {20, 10, 0, 0},         // outside the picture: clamped into the play area first
      {104, 57, 1, 2},
  };
  for (const Case& c : cases) {
    // The move enters through the input controller and reaches the engine by way of a whole frame,
    // unlike the tests that set the cursor directly.
    input_.OnMouseMove(c.x, c.y);
    Frame();
    Frame();  // the queue's head is aged away
    int x = -1, y = -1;
    EngineMouse(&x, &y);
    EXPECT_EQ(x, c.ex) << c.x << "," << c.y;
    EXPECT_EQ(y, c.ey) << c.x << "," << c.y;
  }
  EXPECT_NE(input_.GetInputMode() & GameInputController::kMouseMode, 0u);
}

TEST_F(VraskOverlayTest, WhileTheWheelOrTheInventoryIsOpenTheEngineMouseStays) {
  for (int which = 0; which < 2; ++which) {
    // The cursor's point (640, 360) would map to (160, 100), so finding 7 and 9 afterwards shows
    // that nothing was written.
    vrask::hostSetMousePos(7, 9);
    overlay_->SetCursor(640, 360);
    if (which == 0) overlay_->SetWheelOpen(true, false);
    if (which == 1) overlay_->SetInventoryOpen(true, false);
    overlay_->WriteMousePosition();
    int x = -1, y = -1;
    EngineMouse(&x, &y);
    EXPECT_EQ(x, 7) << which;
    EXPECT_EQ(y, 9) << which;
    // Closes whichever was open, so the second pass tests the inventory without the wheel.
    overlay_->CloseAllAndHoldInput();
  }
}

// While the remastered picture's eased camera catches up with the engine's
// (12 units behind it here), the pointer shows a room point 12 units further
// back in the engine's view; the classic picture and the earlier game show
// the engine's camera itself. A room point maps back to the same screen point.
TEST_F(VraskOverlayTest, ScreenAndClassicPointsFollowTheCameraOfThePictureShown) {
  struct Case {
    const char* look;
    bool classicShown, zindle;
    float engineX;
    float roomX;  // the room point under screen x 640
  };
  Snap().cameraX = 400;  // the engine's view starts at room x 240
  inputHost_.cameraLead = 12.0f;
  // Screen x 640 lies 160 units into the picture. The remastered picture starts 12 units behind
  // the engine's 240, at 228, so the room point is 228 + 160 = 388, which is 388 - 240 = 148 in
  // the engine's view. The classic picture starts at 240 itself and gives 400 and 160.
  const Case cases[] = {
      {"remastered", false, false, 148, 388},
      {"classic", true, false, 160, 400},
  };
  for (const Case& c : cases) {
    inputHost_.classicShown = c.classicShown;
    inputHost_.zindle = c.zindle;
    const qon::Vector2 engine = overlay_->ScreenToClassic(640, 360);
    EXPECT_EQ(engine.x, c.engineX) << c.look;
    const qon::Vector2 back = overlay_->ClassicToScreen(c.roomX, 100);
    EXPECT_FLOAT_EQ(back.x, 640.0f) << c.look;
    EXPECT_FLOAT_EQ(back.y, 360.0f) << c.look;
  }
}

// The shift is 2 across and 7 down: (160, 100) becomes (158, 93). Screen (108, 72) maps to (2, 7)
// and lands exactly on (0, 0), while (1, 2) is smaller than the shift on both axes and stays as it
// is.
TEST_F(VraskOverlayTest, TheEarlierGameShiftsTheEngineMouseOnlyPastSmallValues) {
  inputHost_.zindle = true;
  struct Case {
    float x, y;
    int ex, ey;
  };
  // 640, 360 maps to (160, 100); 104, 57 to (1, 2).
  const Case cases[] = {{640, 360, 158, 93}, {104, 57, 1, 2}, {108, 72, 0, 0}};
  for (const Case& c : cases) {
    overlay_->SetCursor(c.x, c.y);
    overlay_->WriteMousePosition();
    int x = -1, y = -1;
    EngineMouse(&x, &y);
    EXPECT_EQ(x, c.ex) << c.x;
    EXPECT_EQ(y, c.ey) << c.x;
  }
}

TEST_F(VraskOverlayTest, ClickRequestsLatchTheEngineButtonsByState) {
  struct Case {
    const char* what;
    bool verbBar, wheel, inventory, itemHeld, dialog;
    uint32_t requests;
    int latched;
    bool reset;  // the selection was dropped
  };
  // Request 0xB is primary 1, secondary 2 and held-item click 8. With the inventory open just the
  // 8 gets through, and it latches the left button, 1. With an item held, 0x3 lacks the 8 and
  // latches nothing. Cancel, 0x10, latches no button but drops the selection.
  const Case cases[] = {
      {"free: both buttons", false, false, false, false, false, 0x3, 3, false},
      {"verb bar: both buttons", true, false, false, false, false, 0x3, 3, false},
      {"wheel: nothing passes", false, true, false, false, false, 0x3, 0, false},
      {"wheel: cancel drops the selection", false, true, false, false, false, 0x10, 0, true},
      {"inventory: only the held-item click", false, false, true, false, false, 0xB, 1, false},
      {"item held: only the held-item click", false, false, false, true, false, 0x3, 0, false},
      {"item held: cancel", false, false, false, true, false, 0x10, 0, true},
      {"dialogue choices: nothing", false, false, false, false, true, 0xB, 0, false},
  };
  for (const Case& c : cases) {
    inputHost_.classicShown = c.verbBar;
    inputHost_.dialogShowing = c.dialog;
    overlay_->CloseAllAndHoldInput();
    if (c.wheel) overlay_->SetWheelOpen(true, false);
    if (c.inventory) overlay_->SetInventoryOpen(true, false);
    Snap().sentence.preposition = c.itemHeld ? 1 : 0;
    vrask::vraskState().host.latchedButtons = 0;
    // Starts with both buttons held, so the zero expected later shows that WriteMouseButtons
    // clears them whatever the state.
    vrask::vraskState().host.heldButtons = 3;
    host_.sounds.clear();
    DrainCommands();
    overlay_->WriteMouseButtons(c.requests);
    EXPECT_EQ(vrask::vraskState().host.latchedButtons, c.latched) << c.what;
    EXPECT_EQ(vrask::vraskState().host.heldButtons, 0) << c.what;
    EXPECT_EQ(!host_.sounds.empty(), c.reset) << c.what;
    // Dropping the selection posts command 2 and plays a sound, so both are checked; the other
    // rows must leave the ring and the sounds empty.
    EXPECT_EQ(DrainCommands(), c.reset ? std::vector<std::string>{"2 0"} : std::vector<std::string>{}) << c.what;
  }
}

TEST_F(VraskOverlayTest, APrimaryClickWithAnItemHeldIsSentAtTheNextClassicTick) {
  // A preposition other than 0 in the sentence is what marks an item as held; object 100 is the
  // item.
  Snap().sentence.preposition = 1;
  Snap().sentence.objectA = 100;
  Frame();  // the held item reaches the inventory widget
  ASSERT_TRUE(overlay_->HasCursorItem());
  vrask::vraskState().host.latchedButtons = 0;
  input_.OnMouseButton(1, 640, 360);
  // Requests are wiped at the end of a frame, so a click that has to outlive it must wait in the
  // tick flags, as PostRequest arranges for the value 4.
  Frame();
  EXPECT_EQ(vrask::vraskState().host.latchedButtons, 0) << "not in the frame of the click";
  overlay_->OnClassicTick();
  EXPECT_EQ(vrask::vraskState().host.latchedButtons, 1);
}

// --- The sentence line ---

// The line is the localized verb, the first object, the preposition and the
// second object, each name whole however long; with no verb the line above
// the cursor is the capitalized name of the object under the engine's mouse.
TEST_F(VraskOverlayTest, TheSentenceLineKeepsEveryWordWhole) {
  // One translation is enough to show that the preposition goes through the host's texts: the
  // snapshot says "with" and the line must say "mit".
  host_.texts = {{"with", "mit"}};
  vrask::ClassicSentence& sentence = Snap().sentence;
  std::strcpy(sentence.verbName, "Use");
  std::strcpy(sentence.objectAName, "arcade cabinet");
  std::strcpy(sentence.prepositionText, "with");
  std::strcpy(sentence.objectBName, "old brass key of the door");
  Snap().objectUnderMouse = 105;
  struct Case {
    int verb, objectB, preposition;
    bool full;
    const char* line;
  };
  // Verb 0 means none, and verb 11 gives the same result: the line is the object's name with a
  // capital and no verb before it. The second row has the longest line and must come through
  // uncut.
  const Case cases[] = {
      {7, 0, 0, false, "Use arcade cabinet"},
      {7, 100, 29, true, "Use arcade cabinet mit old brass key of the door"},
      {0, 0, 0, false, "Arcade cabinet"},
      {11, 0, 0, false, "Arcade cabinet"},
  };
  for (const Case& c : cases) {
    sentence.verb = c.verb;
    sentence.objectA = 105;
    sentence.objectB = c.objectB;
    sentence.preposition = c.preposition;
    const char* line = overlay_->BuildSentenceLine(c.full);
    // A null line is turned into "(none)", so a failure prints something readable.
    EXPECT_STREQ(line != nullptr ? line : "(none)", c.line) << c.verb;
  }
}

TEST(OverlayTaskFactoryTest, MakesTheOverlayAndTheDialogueList) {
  FakeInputHost host;
  GameInputController input(&host);
  FakeOverlayHost overlayHost;
  UI::OverlayTaskFactory factory(nullptr, nullptr, &input);
  // The host is handed over before CreateOverlay, so the overlay can be given it when it is made.
  factory.SetOverlayHost(&overlayHost);
  GameplayOverlay* overlay = factory.CreateOverlay();
  ASSERT_NE(overlay, nullptr);
  EXPECT_STREQ(overlay->GetName().CStr(), "UI::VraskOverlay");
  DialogTask* dialog = factory.CreateDialog(overlay);
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(dialog->GetName().CStr(), "UI::Dialog");
  // The test releases what it created, the dialog before the overlay it was made for, while the
  // fakes both may point to are still in scope.
  dialog->Release();
  overlay->Release();
}

}  // namespace
