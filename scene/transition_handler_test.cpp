// The transition handler over a loaded room: each trigger kind, the fade
// machine with its converted remainder, the messages that start or move
// entries, the opacity and the pictures of textured, compound and empty frames.
#include "scene/transition_handler.h"

#include <gtest/gtest.h>

#include <cstring>

#include "classic/host/classic_message_ring.h"
#include "classic/host/classic_screen.h"
#include "runtime/byte_order.h"
#include "runtime/hash_name.h"
#include "scene/effect_handler_test_fixture.h"
#include "scene/scene2d.h"

namespace {

using scene_test::NodeBuilder;
using scene_test::Quad;
using scene_test::QuadOf;

// The three frame lists give a textured, a compound and an empty first frame. The programs are
// numbered in order, so condition 0 is true and condition 1 is false.
constexpr const char* kRoom = R"(
room 7 effects
picture 1822 985
classic 320 144
background 1822 985
part 0 0 textures/tile.png 0 0 64 32
frames Picture
frame 30 40 picture textures/glow.png 0 0 32 16
frames Parts
frame 0 0 compound 64 32
part 0 0 textures/glow.png 0 0 32 32
part 32 0 textures/door.png 0 0 32 32
frames Blank
frame 0 0
program true
program not true
)";

// Byte offsets that must match TransitionNodeFields::Read, since the tests write nodes as raw
// payloads.
constexpr uint32_t kHash = 4, kCondition = 8, kX = 12, kY = 16, kScaleX = 20, kScaleY = 24, kKind = 32;
constexpr uint32_t kFramePosition = 36, kParameter = 44, kFadeIn = 48, kFadeOut = 52;

// The condition word 0xFFFFFFFF reads back as -1, which means no gate. Tests chain further Word or
// Float calls to replace these defaults, such as a scale x of 2.
NodeBuilder Transition(uint32_t kind, float fadeIn = 1.0f, float fadeOut = 1.0f, const char* list = "Picture") {
  NodeBuilder node(room_node_types::Transition(), 56);
  node.Word(kHash, qon::HashName(list)).Word(kCondition, 0xFFFFFFFFu).Word(kKind, kind);
  node.Float(kScaleX, 1.0f).Float(kScaleY, 1.0f).Float(kFadeIn, fadeIn).Float(kFadeOut, fadeOut);
  return node;
}

// Lays the words out four bytes apart from offset 0, where OnMessage reads them. Nothing checks
// the length, so the words must fit the payload.
vrask::ClassicMessage Message(int type, std::initializer_list<int32_t> words) {
  vrask::ClassicMessage message;
  message.type = type;
  uint32_t at = 0;
  for (int32_t word : words) {
    qon::StoreLE32(message.payload + at, static_cast<uint32_t>(word));
    at += 4;
  }
  return message;
}

class TransitionHandlerTest : public scene_test::EffectHandlerTest {
 protected:
  void SetUp() override {
    EffectHandlerTest::SetUp();
    // A fatal failure inside UseRoom only leaves UseRoom; this macro also stops SetUp.
    ASSERT_NO_FATAL_FAILURE(UseRoom(kRoom));
  }
  TransitionHandler& Make(std::initializer_list<NodeBuilder> nodes, float scale = 1.0f) {
    // The nodes must be in place before the handler is built, because its constructor turns them
    // into entries.
    for (const NodeBuilder& node : nodes) fixture_.Add(node);
    handler_ = std::make_unique<TransitionHandler>(&manager_, fixture_.source.nodes, scale);
    return *handler_;
  }
  const TransitionHandler::Entry& Entry(uint32_t i) const { return handler_->GetEntry(i); }
  const TwoDee::SpriteBuffer& Sprites(uint32_t i) const { return *handler_->GetEntry(i).sprites; }
  // The opacity the entry's picture is drawn with now.
  float Opacity(uint32_t i) {
    // Rebuilds first, so the result follows the latest Update or message. -1 stands for "nothing
    // drawn" and cannot be mistaken for an opacity, as only values above 0 are drawn.
    handler_->OnEndLayerObjects();
    return Sprites(i).GetCount() > 0 ? Sprites(i).GetRecord(0).colours[0].a : -1.0f;
  }

  // Declared before the handler, so it is destroyed after the handler that was built from its
  // nodes.
  scene_test::RoomFixture fixture_;
  std::unique_ptr<TransitionHandler> handler_;
};

TEST_F(TransitionHandlerTest, AnEntryPictureFadesInStaysAndFadesOut) {
  TransitionHandler& handler = Make({Transition(TransitionHandler::kScriptRunning, 1.0f, 4.0f).Word(kParameter, 12)});
  handler.Update(0.1f);
  EXPECT_FALSE(Entry(0).active);
  EXPECT_EQ(Opacity(0), -1.0f);  // idle: nothing drawn
  Snapshot().runningScripts.PushBack(12);
  // The starting update sets the timer to 1 and takes no time off, so the opacity is 1 - 1 / 1 =
  // 0.
  handler.Update(0.1f);  // starts
  EXPECT_TRUE(Entry(0).active && Entry(0).fadingIn);
  EXPECT_EQ(Opacity(0), -1.0f) << "at opacity 0 the picture would change no pixel: nothing is drawn";
  // 0.75 s of the timer are left: 1 - 0.75 / 1 = 0.25.
  handler.Update(0.25f);
  EXPECT_NEAR(Opacity(0), 0.25f, 1e-6);
  // 0.75 - 0.8 is below 0, which ends the fade-in.
  handler.Update(0.8f);  // past the fade-in: shown
  EXPECT_FALSE(Entry(0).fadingIn);
  EXPECT_EQ(Opacity(0), 1.0f);
  Snapshot().runningScripts.Clear();
  // The timer is set to the full 4 s and the 0.1 s is not taken off, so the opacity is still 4 /
  // 4.
  handler.Update(0.1f);  // starts fading out over 4 s
  EXPECT_TRUE(Entry(0).fadingOut);
  EXPECT_NEAR(Opacity(0), 1.0f, 1e-6);
  handler.Update(2.0f);
  EXPECT_NEAR(Opacity(0), 0.5f, 1e-6);
  // The 2 s left less 2.1 s falls below 0, and the entry goes idle.
  handler.Update(2.1f);
  EXPECT_FALSE(Entry(0).active);
  EXPECT_EQ(Opacity(0), -1.0f);
}

// Half way through a 1 s fade-in with a 4 s fade-out, the fade-out takes the
// remaining 2 s and starts at the opacity the fade-in had reached.
TEST_F(TransitionHandlerTest, AFadeInCutShortBecomesTheSameShareOfTheFadeOut) {
  TransitionHandler& handler = Make({Transition(TransitionHandler::kScriptRunning, 1.0f, 4.0f).Word(kParameter, 3)});
  Snapshot().runningScripts.PushBack(3);
  handler.Update(0.0f);
  handler.Update(0.5f);
  EXPECT_NEAR(Opacity(0), 0.5f, 1e-6);
  Snapshot().runningScripts.Clear();
  // The 0.5 s passed here only switches to the fade-out: 0.5 / 1 x 4 gives 2 s, none of it used up
  // yet.
  handler.Update(0.5f);
  EXPECT_TRUE(Entry(0).fadingOut);
  EXPECT_FALSE(Entry(0).fadingIn);
  EXPECT_NEAR(Entry(0).timer, 2.0f, 1e-6);
  EXPECT_NEAR(Opacity(0), 0.5f, 1e-6);
  // Leaves 0.1 s, so the entry is still active; the next 0.2 s takes the timer below 0.
  handler.Update(1.9f);
  EXPECT_TRUE(Entry(0).active);
  handler.Update(0.2f);
  EXPECT_FALSE(Entry(0).active);
}

// A fade-in of no length is over when the trigger drops: the fade-out runs
// its whole time (no 0 / 0 timer that would keep the picture up for good).
TEST_F(TransitionHandlerTest, AFadeInOfNoLengthCountsAsFinishedWhenTheTriggerDrops) {
  TransitionHandler& handler = Make({Transition(TransitionHandler::kScriptRunning, 0.0f, 1.0f).Word(kParameter, 3)});
  Snapshot().runningScripts.PushBack(3);
  // The timer starts at 0, which Opacity treats as fully shown without dividing by the fade-in.
  handler.Update(0.1f);
  EXPECT_EQ(Opacity(0), 1.0f);
  Snapshot().runningScripts.Clear();
  // No second update has cleared fadingIn yet, so the entry still counts as fading in and only the
  // check on the fade-in length picks the full fade-out.
  handler.Update(0.1f);
  EXPECT_FLOAT_EQ(Entry(0).timer, 1.0f);
  EXPECT_NEAR(Opacity(0), 1.0f, 1e-6);
  handler.Update(1.1f);
  EXPECT_FALSE(Entry(0).active);
}

TEST_F(TransitionHandlerTest, AnEntryPictureShowsAtOnceAndFadesOutForGood) {
  TransitionHandler& handler = Make({Transition(TransitionHandler::kOnEntry, 1.0f, 2.0f)});
  // This kind loses time in its very first update, so a step of 0 s keeps the whole 2 s.
  handler.Update(0.0f);
  EXPECT_TRUE(Entry(0).active && Entry(0).fadingOut);
  EXPECT_NEAR(Opacity(0), 1.0f, 1e-6);
  handler.Update(1.0f);
  EXPECT_NEAR(Opacity(0), 0.5f, 1e-6);
  handler.Update(1.1f);
  EXPECT_FALSE(Entry(0).active);
  // The trigger needs firstUpdate, which is gone by now, so no later update can bring the picture
  // back.
  for (int i = 0; i < 10; ++i) handler.Update(0.5f);
  EXPECT_FALSE(Entry(0).active);
}

TEST_F(TransitionHandlerTest, TheCameraTriggersNeverFireOnTheFirstUpdate) {
  // The threshold of -100 also checks that the parameter is read as a signed number.
  TransitionHandler& handler = Make({Transition(TransitionHandler::kCameraBelow).Word(kParameter, 100),
                                     Transition(TransitionHandler::kCameraAbove).Word(kParameter, 100),
                                     Transition(TransitionHandler::kCameraAbove).Word(kParameter, -100)});
  Scene2d scene(host_.room, costumes_.get());  // its camera stands at 0
  host_.scene = &scene;
  handler.Update(0.1f);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_FALSE(Entry(i).active) << i;
  handler.Update(0.1f);
  EXPECT_TRUE(Entry(0).active);   // 0 < 100
  EXPECT_FALSE(Entry(1).active);  // 0 > 100 is false
  EXPECT_TRUE(Entry(2).active);   // 0 > -100
  // The scene is a local of this test, so the host must let go of it before it is destroyed.
  host_.scene = nullptr;
}

TEST_F(TransitionHandlerTest, WithoutASceneTheCameraTriggersStayOff) {
  TransitionHandler& handler = Make({Transition(TransitionHandler::kCameraBelow).Word(kParameter, 100)});
  // Two updates are needed: the first would stay off even with a scene.
  handler.Update(0.1f);
  handler.Update(0.1f);
  EXPECT_FALSE(Entry(0).active);
}

TEST_F(TransitionHandlerTest, AScriptThatStoppedAndUnknownKinds) {
  // Kinds 7 and 0xFFFFFFFF match no case in Triggered and fall to its default, which never fires.
  TransitionHandler& handler = Make({Transition(TransitionHandler::kScriptStopped).Word(kParameter, 5),
                                     Transition(7), Transition(0xFFFFFFFFu)});
  // The script must be running before the first update, since this kind has no first-update guard
  // and would start at once.
  Snapshot().runningScripts.PushBack(5);
  handler.Update(0.1f);
  EXPECT_FALSE(Entry(0).active);
  Snapshot().runningScripts.Clear();
  handler.Update(0.1f);
  EXPECT_TRUE(Entry(0).active);
  EXPECT_FALSE(Entry(1).active);
  EXPECT_FALSE(Entry(2).active);
}

TEST_F(TransitionHandlerTest, EffectMessagesStartTheirEntries) {
  TransitionHandler& handler = Make({Transition(TransitionHandler::kEffect, 1.0f).Word(kParameter, 16),
                                     Transition(TransitionHandler::kEffect, 1.0f).Word(kParameter, 1),
                                     Transition(TransitionHandler::kEffect, 1.0f).Word(kParameter, 5)});
  // Enter and exit messages are handled alike; only the effect number in the first word selects
  // the entries.
  const vrask::ClassicMessage enter16 = Message(vrask::kMsgEnterEffect, {16});
  const vrask::ClassicMessage exit1 = Message(vrask::kMsgExitEffect, {1});
  const vrask::ClassicMessage enter5 = Message(vrask::kMsgEnterEffect, {5});
  handler.OnMessage(&enter5);  // other effect numbers start nothing
  EXPECT_FALSE(Entry(2).active);
  // No Update runs before the checks below: the message itself sets the fade state.
  handler.OnMessage(&enter16);
  handler.OnMessage(&exit1);
  EXPECT_TRUE(Entry(0).active && Entry(0).fadingIn);
  EXPECT_TRUE(Entry(1).active && Entry(1).fadingIn);
  // Two steps take the 1 s timer to 0.4 and then to -0.2, which clears fadingIn.
  handler.Update(0.6f);
  handler.Update(0.6f);  // both shown
  EXPECT_FALSE(Entry(0).fadingIn);
  handler.OnMessage(&enter16);  // already active: untouched
  EXPECT_FALSE(Entry(0).fadingIn);
  handler.OnMessage(&exit1);  // 1 always restarts the fade-in
  EXPECT_TRUE(Entry(1).fadingIn);
  EXPECT_FLOAT_EQ(Entry(1).timer, 1.0f);
  // Ten seconds pass against a fade-out of 1 s, which never starts because an active entry of this
  // kind is its own trigger.
  for (int i = 0; i < 20; ++i) handler.Update(0.5f);
  EXPECT_TRUE(Entry(0).active);  // stays shown while the room lasts
  EXPECT_EQ(Opacity(0), 1.0f);
}

TEST_F(TransitionHandlerTest, APaletteIntensityMessageMovesItsEntriesOpacity) {
  TransitionHandler& handler = Make({Transition(TransitionHandler::kPaletteChanged).Word(kParameter, 200),
                                     Transition(TransitionHandler::kPaletteChanged).Word(kParameter, 201)});
  EXPECT_EQ(Entry(0).startValue, Entry(0).currentValue);
  const int32_t start = Entry(0).startValue;
  // The second word, 200, is matched with the node's parameter and the third is the new value; the
  // first is not read for this message.
  const vrask::ClassicMessage message = Message(vrask::kMsgPaletteIntensity, {16, 200, start + 51, 0, 0});
  handler.OnMessage(&message);
  EXPECT_EQ(Entry(0).currentValue, start + 51);
  EXPECT_EQ(Entry(1).currentValue, Entry(1).startValue);  // another last entry
  // The message alone activates nothing; this update sees the changed value.
  handler.Update(0.1f);
  EXPECT_TRUE(Entry(0).active);
  EXPECT_FALSE(Entry(1).active);
  // 51 / 255 = 0.2, although the 1 s fade-in has only just started: the timer plays no part for
  // this kind.
  EXPECT_NEAR(Opacity(0), 0.2f, 1e-6);
  // An extreme value from the message still gives a number.
  const vrask::ClassicMessage extreme = Message(vrask::kMsgPaletteIntensity, {0, 200, INT32_MIN, 0, 0});
  // The difference is more than 2147483647, so it only fits in 64 bits; divided by 255 it is about
  // 8.4 million. The entry is already active, so no update is needed.
  handler.OnMessage(&extreme);
  EXPECT_GT(Opacity(0), 1.0f);
}

// The start value is bits 11-15 of the palette entry's packed colour.
TEST_F(TransitionHandlerTest, APaletteEntryGivesItsStartValue) {
  // 248 is 0xF8, whose upper five bits are all set, hence the 31 expected below.
  const uint8_t rgb[3] = {0, 0xF8, 0};  // green 248 in the 5:6:5 entry
  // Set before the handler is made, as the start value is read in the constructor.
  vrask::setPaletteRange(40, 1, rgb);
  // The extra 0x10000 is cut off by the 16-bit cast, which leaves entry 40.
  Make({Transition(TransitionHandler::kPaletteChanged).Word(kParameter, 0x10000 + 40)});
  const uint32_t rgba = vrask::paletteIndexToRgba(40);
  EXPECT_EQ(Entry(0).startValue, static_cast<int32_t>((rgba >> 11) & 31));
  EXPECT_EQ(Entry(0).startValue, 31);
  const uint8_t black[3] = {0, 0, 0};
  // The palette is not owned by the fixture, so the entry is put back to black for later tests.
  vrask::setPaletteRange(40, 1, black);
}

TEST_F(TransitionHandlerTest, PicturesOfTexturedCompoundAndEmptyFrames) {
  TransitionHandler& handler =
      Make({Transition(TransitionHandler::kOnEntry).Float(kX, 10.0f).Float(kY, 20.0f).Float(kScaleX, 2.0f),
            Transition(TransitionHandler::kOnEntry).Word(kFramePosition, 1),
            Transition(TransitionHandler::kOnEntry, 1.0f, 1.0f, "Parts").Float(kScaleX, 0.5f),
            Transition(TransitionHandler::kOnEntry, 1.0f, 1.0f, "Blank"),
            Transition(TransitionHandler::kOnEntry, 1.0f, 1.0f, "Missing")},
           0.5f);
  // A step of 0 s keeps the on-entry pictures at full opacity.
  handler.Update(0.0f);
  handler.OnEndLayerObjects();
  // The frame's 32 x 16 source rectangle with both corners moved by half a texel, over 64 and 32.
  const float u0 = 0.5f / 64, v0 = 0.5f / 32, u1 = 32.5f / 64, v1 = 16.5f / 32;
  // Node position x room scale, in room units as given; frame size x node scale.
  ASSERT_EQ(Sprites(0).GetCount(), 1u);
  // Position 10, 20 x 0.5 is 5, 10. The width is 32 x 2 = 64: the room scale moves the picture but
  // does not size it.
  scene_test::ExpectQuad(Sprites(0).GetRecord(0), Quad{5, 10, 5 + 64, 10 + 16, u0, v0, u1, v1}, "texture");
  EXPECT_FLOAT_EQ(Sprites(0).GetRecord(0).depth, 0.9f);
  // The frame's own 30, 40 is not halved by the room scale, and node scale 1 keeps the size at 32
  // x 16.
  scene_test::ExpectQuad(Sprites(1).GetRecord(0), Quad{30, 40, 62, 56, u0, v0, u1, v1}, "frame position");
  EXPECT_FLOAT_EQ(Sprites(1).GetRecord(0).depth, 0.9f + 1.0f / 200.0f);
  ASSERT_EQ(Sprites(2).GetCount(), 2u);
  EXPECT_NEAR(QuadOf(Sprites(2).GetRecord(1)).left, 16.0f, 1e-4);  // the second part at 32 x 0.5
  // A frame with no surface and a list the room does not have end in the same black quad, whatever
  // the room scale.
  for (uint32_t i : {3u, 4u}) {
    ASSERT_EQ(Sprites(i).GetCount(), 1u) << i;
    scene_test::ExpectQuad(Sprites(i).GetRecord(0), Quad{0, 0, 10000, 10000, 0, 0, 1, 1}, "black quad");
  }
}

TEST_F(TransitionHandlerTest, ConditionsAndTheClassicPictureHidePictures) {
  // Program 0 passes, program 1 fails, and the room has no program 7, so its entry has no
  // condition.
  TransitionHandler& handler = Make({Transition(TransitionHandler::kOnEntry).Word(kCondition, 0),
                                     Transition(TransitionHandler::kOnEntry).Word(kCondition, 1),
                                     Transition(TransitionHandler::kOnEntry).Word(kCondition, 7)});
  handler.Update(0.0f);
  handler.OnEndLayerObjects();
  EXPECT_EQ(Sprites(0).GetCount(), 1u);
  EXPECT_EQ(Sprites(1).GetCount(), 0u);
  EXPECT_EQ(Sprites(2).GetCount(), 1u);  // out of range: no gate
  // Resets the record first, so that the count below holds just this flush: entries 0 and 2, while
  // the empty buffer of entry 1 draws nothing.
  world_->Gl().Reset();
  handler.DrawBeforeActors();
  EXPECT_EQ(Draws(), 2u);
  host_.classicShown = true;
  // All entries are still active here, so this checks that the buffers are emptied before the
  // early return.
  handler.OnEndLayerObjects();
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Sprites(i).GetCount(), 0u) << i;
}

TEST_F(TransitionHandlerTest, ANodeShorterThanItsPayloadIsSkipped) {
  // 40 bytes is less than the 56 of the payload, so only the second node becomes an entry.
  NodeBuilder cut(room_node_types::Transition(), 40);
  TransitionHandler& handler = Make({cut, Transition(TransitionHandler::kOnEntry)});
  EXPECT_EQ(handler.GetEntryCount(), 1u);
}

}  // namespace
