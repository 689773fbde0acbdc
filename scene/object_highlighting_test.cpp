// Hotspot highlights over a loaded room: the fade while the reveal input is
// held, what forbids it, the reveal counted once per room visit, the object
// and frame rules, the tinted sprites and how they are drawn.
#include "scene/object_highlighting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "render/render_state.h"
#include "scene/effect_handler_test_fixture.h"

namespace {

// Highlight lists of objects 100 (two frames), 101 (one), 417, 203, 348 and
// 273 (two each); object 102 has none. The highlight colour is red 0xFF,
// green 0x40, blue 0x20.
constexpr const char* kRoom = R"(
room 7 effects
picture 1822 985
classic 320 144
background 1822 985
part 0 0 textures/tile.png 0 0 64 32
frames Hotspot_100
frame 100 200 picture textures/key.png 0 0 32 16
frame 300 200 picture textures/key.png 32 0 32 16
frames Hotspot_101
frame 500 100 picture textures/door.png 0 0 64 32
frames Hotspot_417
frame 0 0 picture textures/glow.png 0 0 8 8
frame 10 0 picture textures/glow.png 8 0 8 8
frames Hotspot_203
frame 0 0 picture textures/glow.png 0 0 8 8
frame 10 0 picture textures/glow.png 8 0 8 8
node GlobalsNode 0 0.5 0 985 0 0 0 0 0 0 0 0 0 0 0 0 0 0x80FF4020
)";

// The defaults meet the usual rule, visible and selectable, so Object(100) glows unless a case
// changes something.
vrask::ClassicRoomObject Object(int16_t number, int16_t state = 0, uint8_t visible = 1, uint8_t selectable = 1) {
  vrask::ClassicRoomObject object;
  object.object = number;
  object.state = state;
  object.visible = visible;
  object.selectable = selectable;
  return object;
}

// Gives each test a loaded room, a snapshot with objects 100, 101 and 102 in that order, and a
// handler with room for 32 sprites. Tests that need a new room visit or another capacity replace
// the handler.
class ObjectHighlightingTest : public scene_test::EffectHandlerTest {
 protected:
  void SetUp() override {
    EffectHandlerTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(UseRoom(kRoom));
    // Update refuses the reveal without this flag, so each test starts with the player in control.
    Snapshot().flags[vrask::kFlagUserInput] = 1;
    for (int16_t n : {100, 101, 102}) Snapshot().roomObjects.PushBack(Object(n));
    handler_ = std::make_unique<ObjectHighlighting>(&manager_, 32);
  }
  // Returns -1 when the object has no record, a value no fade can take, which tells "no record"
  // apart from "faded out" at 0.
  float Alpha(int16_t number) const {
    for (const ObjectHighlighting::Record& r : handler_->GetRecords()) {
      if (r.object.object == number) return r.alpha;
    }
    return -1.0f;
  }

  std::unique_ptr<ObjectHighlighting> handler_;
};

// A step is seconds / 0.1, so 0.05 s moves alpha by 0.5. The 0.5 s update would move it by 5 and
// shows the stop at 1. The way back is 1, 0.5, 0, and the last value can be compared exactly
// because 0.05f is half of 0.1f.
TEST_F(ObjectHighlightingTest, HeldObjectsFadeInAndOutAtTenUnitsASecond) {
  handler_->Update(0.05f);
  EXPECT_EQ(Alpha(100), 0.0f);
  EXPECT_EQ(Alpha(102), -1.0f);  // no highlight list: no record
  host_.revealHeld = true;
  handler_->Update(0.05f);
  EXPECT_NEAR(Alpha(100), 0.5f, 1e-6);
  EXPECT_NEAR(Alpha(101), 0.5f, 1e-6);
  handler_->Update(0.5f);
  EXPECT_EQ(Alpha(100), 1.0f);
  host_.revealHeld = false;
  handler_->Update(0.05f);
  EXPECT_NEAR(Alpha(100), 0.5f, 1e-6);
  handler_->Update(0.05f);
  EXPECT_EQ(Alpha(100), 0.0f);
}

// The input stays held throughout, so what keeps the glow away is the one obstacle each case sets.
TEST_F(ObjectHighlightingTest, TheRevealIsShownOnlyWhereThePlayerCanActAndCountsOncePerVisit) {
  host_.revealHeld = true;
  struct Case {
    const char* what;
    void (*set)(scene_test::RecordingHost&, vrask::ClassicFrameSnapshot&, bool);
  } cases[] = {
      {"classic picture", [](auto& h, auto&, bool on) { h.classicShown = on; }},
      {"no user input", [](auto&, auto& s, bool on) { s.flags[vrask::kFlagUserInput] = on ? 0 : 1; }},
      {"dialogue", [](auto& h, auto&, bool on) { h.dialogShowing = on; }},
      {"verb wheel", [](auto& h, auto&, bool on) { h.wheelOpen = on; }},
      {"inventory", [](auto& h, auto&, bool on) { h.inventoryOpen = on; }},
  };
  for (const Case& c : cases) {
    c.set(host_, Snapshot(), true);
    // 0.1 s is a whole fade: if the obstacle were ignored, alpha would be 1 here, not a small
    // value that is easily missed.
    handler_->Update(0.1f);
    EXPECT_EQ(Alpha(100), 0.0f) << c.what;
    EXPECT_EQ(host_.reveals, 0) << c.what;
    // Undone before the next case without an Update in between, so the reveal cannot be shown and
    // counted early.
    c.set(host_, Snapshot(), false);
  }
  // The first update counts and completes the fade; the other two show that holding on adds no
  // further count.
  for (int i = 0; i < 3; ++i) handler_->Update(0.1f);
  EXPECT_EQ(Alpha(100), 1.0f);
  EXPECT_EQ(host_.reveals, 1);
  EXPECT_TRUE(handler_->WasRevealCounted());
  // The next room's handler counts the held reveal again, once.
  handler_ = std::make_unique<ObjectHighlighting>(&manager_, 32);
  for (int i = 0; i < 3; ++i) handler_->Update(0.1f);
  EXPECT_EQ(host_.reveals, 2);
}

// The fade is carried from the last Update only. Object 101 goes from 0.5 to 0.7 with a step of
// 0.2, while 100 misses one update, loses its record and starts again at 0, reaching 0.2.
TEST_F(ObjectHighlightingTest, RecordsKeepTheirFadeAndAnObjectThatLeavesLosesIt) {
  host_.revealHeld = true;
  handler_->Update(0.05f);
  Snapshot().roomObjects.Erase(0);  // object 100 leaves
  handler_->Update(0.02f);
  EXPECT_EQ(Alpha(100), -1.0f);
  EXPECT_NEAR(Alpha(101), 0.7f, 1e-6);
  Snapshot().roomObjects.PushBack(Object(100));
  handler_->Update(0.02f);
  EXPECT_NEAR(Alpha(100), 0.2f, 1e-6);  // back from 0
}

// The rules are static and read only their arguments, so these cases need no room or handler. The
// numbers in Object are number, state, visible and selectable.
TEST(ObjectHighlightingRules, WhichObjectsGlow) {
  struct Case {
    vrask::ClassicRoomObject object;
    std::vector<vrask::ClassicRoomObject> others;
    bool glows;
  } cases[] = {
      {Object(100, 0, 1, 1), {}, true},
      {Object(100, 0, 0, 1), {}, false},
      {Object(100, 0, 1, 0), {}, false},
      {Object(417, 0, 1, 0), {}, true},   // visible is enough
      {Object(417, 0, 0, 1), {}, false},
      {Object(353, 1, 0, 0), {}, true},   // any state but the first
      {Object(354, 0, 1, 1), {}, false},
      {Object(348, 0, 0, 0), {Object(353, 0)}, true},
      {Object(348, 0, 1, 1), {Object(353, 2)}, false},
      {Object(348, 0, 0, 0), {}, true},   // 353 absent counts as its first state
      {Object(336, 0, 1, 1), {}, true},
      {Object(336, 0, 1, 1), {Object(343, 0, 1, 0)}, true},
      {Object(337, 0, 1, 1), {Object(343, 0, 1, 1)}, false},
      {Object(337, 0, 0, 1), {Object(343, 0, 1, 0)}, false},
  };
  for (const Case& c : cases) {
    vrask::ClassicFrameSnapshot snapshot;
    // The object itself is in the snapshot as well, as it is when Update asks, so a lookup of
    // another number has to pass over it.
    snapshot.roomObjects.PushBack(c.object);
    for (const auto& other : c.others) snapshot.roomObjects.PushBack(other);
    EXPECT_EQ(ObjectHighlighting::IsHighlightable(c.object, snapshot), c.glows)
        << c.object.object << " state " << c.object.state << " with " << c.others.size();
  }
}

// Three frames are asked for although the special objects have rules for two: a rule that let
// frame 2 through would show up in the list. Object 348 in state 4 draws frame 0 even with 347
// selectable, because 347 matters in state 1 only.
TEST(ObjectHighlightingRules, WhichFramesDraw) {
  struct Case {
    vrask::ClassicRoomObject object;
    std::vector<vrask::ClassicRoomObject> others;
    std::vector<uint32_t> frames;  // of 0, 1, 2
  } cases[] = {
      {Object(100, 5), {}, {0, 1, 2}},
      {Object(417, 3), {}, {0}},
      {Object(417, 0), {}, {1}},
      {Object(203, 0), {}, {1}},
      {Object(203, 1), {}, {0}},
      {Object(203, 2), {}, {}},
      {Object(348, 1), {Object(347, 0, 1, 1)}, {1}},
      {Object(348, 1), {Object(347, 0, 1, 0)}, {}},
      {Object(348, 1), {}, {}},
      {Object(348, 4), {Object(347, 0, 1, 1)}, {0}},
      {Object(273, -1), {}, {1}},
      {Object(273, 0), {}, {0}},
  };
  for (const Case& c : cases) {
    vrask::ClassicFrameSnapshot snapshot;
    snapshot.roomObjects.PushBack(c.object);
    for (const auto& other : c.others) snapshot.roomObjects.PushBack(other);
    std::vector<uint32_t> drawn;
    for (uint32_t j = 0; j < 3; ++j) {
      if (ObjectHighlighting::IsFrameDrawn(c.object, j, snapshot)) drawn.push_back(j);
    }
    EXPECT_EQ(drawn, c.frames) << c.object.object << " state " << c.object.state;
  }
}

TEST_F(ObjectHighlightingTest, GlowingFramesAreTintedSpritesInRoomUnits) {
  // Added after 100, 101 and 102, so its sprite comes last; state 0 picks its second frame, the
  // one at x 10.
  Snapshot().roomObjects.PushBack(Object(417, 0));
  host_.revealHeld = true;
  handler_->Update(0.05f);
  handler_->OnEndLayerObjects();
  const TwoDee::SpriteBuffer& sprites = *handler_->GetSprites();
  ASSERT_EQ(sprites.GetCount(), 4u);  // 100's two frames, 101's one, 417's second only
  const TwoDee::SpriteRecord& first = sprites.GetRecord(0);
  const qon::ScaleOffset& t = CurrentRoom().toClassic;
  const qon::Vector2 a = t.TransformPoint(qon::Vector2(100, 200)), b = t.TransformPoint(qon::Vector2(132, 216));
  // The frame is 32 by 16 at (100, 200), hence the far corner (132, 216). The texture edges 0 and
  // 32 both move by half a texel, giving 0.5 / 64 and 32.5 / 64.
  scene_test::ExpectQuad(first, scene_test::Quad{a.x, a.y, b.x, b.y, 0.5f / 64, 0.5f / 32, 32.5f / 64, 16.5f / 32},
                         "first frame");
  EXPECT_EQ(first.depth, 1.0f);
  EXPECT_FLOAT_EQ(first.colours[0].r, 1.0f);
  EXPECT_FLOAT_EQ(first.colours[0].g, 0x40 / 255.0f);
  EXPECT_FLOAT_EQ(first.colours[0].b, 0x20 / 255.0f);
  // Alpha is the fade after 0.05 s; the 0x80 in the room's colour value plays no part.
  EXPECT_NEAR(first.colours[0].a, 0.5f, 1e-6);
  EXPECT_NEAR(sprites.GetRecord(3).corners[0].x, t.TransformPoint(qon::Vector2(10, 0)).x, 1e-4);
  // The options' switch turns the glow off.
  host_.highlightFlag = 0;
  // No Update runs in between: the switch is read when sprites are built, and the records keep
  // their fade.
  handler_->OnEndLayerObjects();
  EXPECT_EQ(handler_->GetSprites()->GetCount(), 0u);
}

TEST_F(ObjectHighlightingTest, ARoomWithoutGlobalsHasNoHighlightColour) {
  std::string room = kRoom;
  // Erases to the end of the text, which works because the node is the last line of the room. The
  // handler has not been updated yet, so no record points into the first room's frame lists.
  room.erase(room.find("node GlobalsNode"));
  ASSERT_NO_FATAL_FAILURE(UseRoom(room, "plain"));
  host_.revealHeld = true;
  handler_->Update(0.1f);
  // The fade runs without a colour; only the sprites need one.
  EXPECT_EQ(Alpha(100), 1.0f);
  handler_->OnEndLayerObjects();
  EXPECT_EQ(handler_->GetSprites()->GetCount(), 0u);
}

TEST_F(ObjectHighlightingTest, SpritesPastTheCapacityAreDropped) {
  handler_ = std::make_unique<ObjectHighlighting>(&manager_, 2);
  host_.revealHeld = true;
  // Fully faded in, the room asks for three sprites, two for 100 and one for 101, and the buffer
  // takes two.
  handler_->Update(0.1f);
  handler_->OnEndLayerObjects();
  EXPECT_EQ(handler_->GetSprites()->GetCount(), 2u);
}

TEST_F(ObjectHighlightingTest, GlowsAreAddedWithoutDepthAndTheStateComesBack) {
  host_.revealHeld = true;
  handler_->Update(0.1f);
  handler_->OnEndLayerObjects();
  const Renderer::GLStateBlock before = Renderer::GetRenderState();
  // Forgets the calls made so far, so the checks below see only what DrawBeforeActors does.
  world_->Gl().Reset();
  handler_->DrawBeforeActors();
  EXPECT_EQ(Draws(), 2u);  // one run per texture: the key's and the door's
  const auto& calls = world_->Gl().calls;
  // 770 is GL_SRC_ALPHA and 1 is GL_ONE, which is the additive blend.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "BlendFunc(770,1)"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "DepthMask(0)"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Disable(2929)"), calls.end());  // GL_DEPTH_TEST
  EXPECT_TRUE(Renderer::GetRenderState() == before);
  // The flush has emptied the buffer, so a second draw would do nothing until OnEndLayerObjects
  // fills it again.
  EXPECT_EQ(handler_->GetSprites()->GetCount(), 0u);
}

}  // namespace
