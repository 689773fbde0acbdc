/*
 * Tests the frame snapshot, its talk text builder and its room object ordering. Some tests write
 * straight into the fields of Latest() and query the accessors; others call Create, hand in
 * requests or engine state through the static functions, and call Fill to publish them. Snapshots,
 * command ring, host services and engine state are shared by the whole process, so the fixture
 * puts them back before and after each test.
 */
#include "classic/host/classic_frame_snapshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "classic/engine/main_loop.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_host_services.h"
#include "classic/host/classic_screen.h"
#include "classic/host/headless_host.h"

namespace vrask {
namespace {

// A localization with one translated text and one spoken line.
class FakeLocalization : public IClassicLocalization {
 public:
  bool IsLoaded() override { return true; }
  int GetLanguageIndex() override { return 1; }
  const char* Lookup(const char* key, uint8_t* found) override {
    // Null is ruled out before strcmp; a null key then counts as a miss and comes back as null.
    const bool hello = key && std::strcmp(key, "Hello") == 0;
    const bool helloThere = key && std::strcmp(key, "Hello there, friend") == 0;
    if (found) *found = hello || helloThere ? 1 : 0;
    // A miss returns the key itself, so only found tells a miss from a translation equal to its
    // key.
    return hello ? "Bonjour" : helloThere ? "Bonjour, l'ami" : key;
  }
  const LocalizedSpokenLine* LookupLine(uint32_t key, uint16_t part) override {
    // Static, because the caller keeps a pointer to the line after this call returns.
    static const LocalizedSpokenLine line{"Ligne parlée"};
    // Both the key and the part must match, so a request without a voice reference falls through
    // to the text table.
    return key == 0x1234 && part == 1 ? &line : nullptr;
  }
};

// Replaces only the localization of the headless shell. The returned pointer is into this object,
// so it is valid only while the shell lives.
class LocalizedShell : public HeadlessClassicShell {
 public:
  IClassicLocalization* GetLocalization() override { return &fake; }
  FakeLocalization fake;
};

class FrameSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetWholeEngine();
    ClassicFrameSnapshot::DestroyAll();
    // The null presentation and audio members select the headless services.
    SetClassicHostServices({&shell_, nullptr, nullptr});
  }
  void TearDown() override {
    ClassicFrameSnapshot::DestroyAll();
    SetClassicHostServices({});
    resetWholeEngine();
  }
  // Stores the pointer, not the characters, so text must outlive the use of the request. The
  // length comes from strlen, so a text with a zero byte in an escape parameter would be cut
  // there; the tests of such texts pass their lengths to Build directly.
  static ClassicTalkRequest Request(const char* text) {
    ClassicTalkRequest request;
    request.text = reinterpret_cast<const uint8_t*>(text);
    request.length = static_cast<uint32_t>(std::strlen(text));
    request.colour = 7;
    return request;
  }
  HeadlessClassicShell shell_;
};

TEST_F(FrameSnapshotTest, CreateOnceAndTheDoubleBufferFlipsOnEveryFill) {
  ASSERT_TRUE(ClassicFrameSnapshot::Create());
  // Both addresses are taken before the first fill, so the checks below can tell which buffer was
  // written and which role it has afterwards.
  ClassicFrameSnapshot* filling = &ClassicFrameSnapshot::Filling();
  ClassicFrameSnapshot* latest = &ClassicFrameSnapshot::Latest();
  EXPECT_NE(filling, latest);
  EXPECT_FALSE(ClassicFrameSnapshot::Create()) << "a second Create keeps the first snapshots";
  EXPECT_EQ(&ClassicFrameSnapshot::Filling(), filling);
  EXPECT_EQ(filling->ready, 0);
  EXPECT_EQ(latest->ready, 0);
  EXPECT_TRUE(ClassicCommandRing::Exists());

  vraskState().host.restartOrLoad = true;  // as a start, a reset or a load leaves it
  ClassicFrameSnapshot::Fill();
  EXPECT_EQ(&ClassicFrameSnapshot::Latest(), filling) << "the fill flips the index";
  EXPECT_EQ(&ClassicFrameSnapshot::Filling(), latest);
  EXPECT_EQ(filling->ready, 1);
  const uint32_t sequence = filling->sequence;  // the fill counter runs for the whole process
  // One flip after Create gives index 1.
  EXPECT_EQ(ClassicFrameSnapshot::BufferIndex(), 1u);
  EXPECT_EQ(filling->flags[kFlagRestartOrLoad], 1);
  // The second fill writes the other buffer. Its flag of 0 shows that the first fill took the
  // marker out of the engine state, and did not merely copy it.
  ClassicFrameSnapshot::Fill();
  EXPECT_EQ(latest->sequence, sequence + 1);
  EXPECT_EQ(latest->flags[kFlagRestartOrLoad], 0) << "the marker is taken once";

  ClassicFrameSnapshot::DestroyAll();
  EXPECT_FALSE(ClassicFrameSnapshot::IsCreated());
  EXPECT_FALSE(ClassicCommandRing::Exists());
}

TEST_F(FrameSnapshotTest, AHeldSnapshotIsNeverReady) {
  ASSERT_TRUE(ClassicFrameSnapshot::Create());
  ClassicFrameSnapshot::Fill();
  ClassicFrameSnapshot::SetHold(true);
  // Holding withdraws the frame already published, with no fill in between.
  EXPECT_EQ(ClassicFrameSnapshot::Latest().ready, 0);
  EXPECT_EQ(ClassicCommandRing::Instance()->Pending(), 1) << "holding asks for command 2";
  // Three fills write both buffers at least once, so neither can keep a ready mark from before the
  // hold.
  for (int i = 0; i < 3; ++i) ClassicFrameSnapshot::Fill();
  EXPECT_EQ(ClassicFrameSnapshot::Latest().ready, 0);
  EXPECT_EQ(ClassicFrameSnapshot::Filling().ready, 0);
  ClassicFrameSnapshot::SetHold(false);
  // Readiness is checked only after a new fill, which publishes a frame again once the hold is
  // released.
  ClassicFrameSnapshot::Fill();
  EXPECT_EQ(ClassicFrameSnapshot::Latest().ready, 1);
}

TEST_F(FrameSnapshotTest, AbsentInventoryEntriesAndObjectsBeyondTheCopyReadAsEmpty) {
  ClassicFrameSnapshot& s = ClassicFrameSnapshot::Latest();
  // The first value says whether the slot counts, the second is the object and the third its
  // default verb. Accessors number the counted slots, not the raw ones: slots 3 and 7 become
  // entries 0 and 1, and slot 9 is skipped.
  s.inventory[3] = {1, 60, 0xFFFF, 0};
  s.inventory[7] = {1, 61, 12, 0};
  s.inventory[9] = {0, 62, 13, 0};
  EXPECT_EQ(s.InventoryCount(), 2);
  EXPECT_EQ(s.InventoryObject(1), 61);
  EXPECT_EQ(s.InventoryDefaultVerb(1), 12);
  EXPECT_EQ(s.InventoryDefaultVerb(0), -1) << "0xFFFF reads as none";
  EXPECT_EQ(s.InventoryObject(2), -1);
  EXPECT_EQ(s.InventoryDefaultVerb(2), -1);
  // An entry past the count has all class bits set rather than none.
  EXPECT_EQ(s.InventoryEntry(5).classBits, 0xFFFFFFFFu);
  EXPECT_TRUE(s.IsInInventory(61));
  EXPECT_FALSE(s.IsInInventory(62)) << "a slot whose object the current actor does not own";

  // The state is the upper half of the byte: 0x3F gives 3, and the 0xF below it must not show.
  // Object 799 is the last one copied, so 800 and -1 read as 0.
  s.ownerState[799] = 0x3F;
  // Classes count from 1, so bit 4 is class 5. With 0x80 added the test asks whether the class is
  // set, without it whether it is clear: object 799 passes 5 | 0x80 and plain 6. Class 0 and
  // objects out of range fail either way.
  s.classBits[799] = 1u << 4;
  EXPECT_EQ(s.ObjectState(799), 3);
  EXPECT_EQ(s.ObjectState(800), 0);
  EXPECT_EQ(s.ObjectState(-1), 0);
  const struct {
    int object, cls;
    bool expected;
  } classes[] = {
      {799, 5 | 0x80, true},  {799, 5, false},    {799, 6, true},   {799, 6 | 0x80, false},
      {800, 5 | 0x80, false}, {800, 5, false},    {-3, 5, false},   {799, 0, false},
  };
  for (const auto& c : classes) {
    EXPECT_EQ(s.TestObjectClass(c.object, c.cls), c.expected) << c.object << " class " << c.cls;
  }
}

TEST_F(FrameSnapshotTest, SmallAccessorsAnswerFromTheCopiedFields) {
  ClassicFrameSnapshot& s = ClassicFrameSnapshot::Latest();
  // 106 = 13 * 8 + 2, so it is bit 2 of byte 13, mask 0x04.
  s.bitVariables[13] = 0x04;  // bit variable 106
  EXPECT_TRUE(s.BitVariable(106));
  EXPECT_FALSE(s.BitVariable(105));
  EXPECT_FALSE(s.BitVariable(2048));
  for (int room : {35, 65, 68, 72}) {
    s.presentationRoom = static_cast<uint8_t>(room);
    EXPECT_TRUE(s.IsAltActionRoom()) << room;
  }
  s.presentationRoom = 36;
  EXPECT_FALSE(s.IsAltActionRoom());
  ASSERT_TRUE(ClassicFrameSnapshot::Create());
  // Without a loaded localization the fixed 3 x 3 grid holds.
  const int cells[] = {0, 0, 3, 6, 0, 5, 8, 2, 4, 1, 7, 0};
  // The index is the verb id and the value its cell, counted along the rows from 0, so verb 2 in
  // cell 3 opens the second row. Ids outside the table, negative ones included, give 0.
  for (int id = 0; id < 12; ++id) EXPECT_EQ(ClassicFrameSnapshot::Latest().VerbCell(id), cells[id]) << id;
  EXPECT_EQ(ClassicFrameSnapshot::Latest().VerbCell(50), 0);
  EXPECT_EQ(ClassicFrameSnapshot::Latest().VerbCell(-1), 0);
  // These values do not wait for a fill: both buffers must show them at once.
  ClassicFrameSnapshot::SetWipeX(12);
  ClassicFrameSnapshot::SetUniformIntensity(40);
  EXPECT_EQ(ClassicFrameSnapshot::Filling().WipeX(), 12);
  EXPECT_EQ(ClassicFrameSnapshot::Latest().WipeX(), 12);
  EXPECT_EQ(ClassicFrameSnapshot::Filling().UniformIntensity(), 40u);
  EXPECT_EQ(ClassicFrameSnapshot::Latest().UniformIntensity(), 40u);
}

TEST_F(FrameSnapshotTest, ActorsAreFoundByNumberCostumeAndTheCurrentCharacter) {
  ClassicFrameSnapshot& s = ClassicFrameSnapshot::Latest();
  // Two actors share costume 12, and the list is not in actor order, so a result that is an actor
  // number cannot pass for a list position.
  const uint16_t entries[][2] = {{3, 12}, {1, 40}, {2, 12}};  // actor, costume
  for (const auto& e : entries) {
    ClassicActorEntry actor;
    actor.actor = e[0];
    actor.costume = e[1];
    s.actors.PushBack(actor);
  }
  // The result is a position in the list: 0 here, although the actor there is number 3.
  EXPECT_EQ(s.FindActorByCostume(12), 0);  // the first entry wearing it
  EXPECT_EQ(s.FindActorByCostume(40), 1);
  EXPECT_EQ(s.FindActorByCostume(13), -1);
  EXPECT_EQ(s.FindActorByCostume(-1), -1);
  // Variable 1 holds the number of the current character; 2 picks the third entry. A number not in
  // the list gives null, as 7 does below.
  s.variables[1] = 2;
  ASSERT_NE(s.FindEgoActor(), nullptr);
  EXPECT_EQ(s.FindEgoActor()->costume, 12);
  s.variables[1] = 7;
  EXPECT_EQ(s.FindEgoActor(), nullptr);
}

TEST_F(FrameSnapshotTest, TalkTextsAreBuiltFromEngineText) {
  // The length is given apart from the text because some sources hold zero bytes. The widest value
  // counts the characters of the longest line: "Hi\nthere" gives 5. The '@' and byte 8 vanish, and
  // escapes 2 and 3 both drop the rest, but only 2 waits for a key.
  const struct {
    const char* source;
    size_t length;
    const char* text;
    int endKind;
    int widest;
  } cases[] = {
      {"Hi\rthere", 8, "Hi\nthere", kTalkEnded, 5},
      {"a@b\x08" "c", 5, "abc", kTalkEnded, 3},
      {"one\xFF\x01two", 8, "one\ntwo", kTalkEnded, 3},
      {"wait\xFF\x02more", 10, "wait", kTalkWaitsForKey, 4},
      {"part\xFF\x03next", 10, "part", kTalkEnded, 4},
      {"\xFF\x09\x05\x00go", 6, "go", kTalkEnded, 2},          // an animation escape's parameter is no text
      {"\xFF\x0A\x41\x42\xFF\x0E\x01\x00x", 9, "x", kTalkEnded, 1},
      {"cut\xFF", 4, "cut", kTalkEnded, 3},                     // an escape cut by the end ends the text
  };
  for (const auto& c : cases) {
    ClassicTalkText t;
    const int widest = t.Build(reinterpret_cast<const uint8_t*>(c.source), static_cast<uint32_t>(c.length), 10, 20, 7,
                               255, 9, 2, 44, true, 5);
    EXPECT_STREQ(t.text, c.text) << c.source;
    EXPECT_EQ(t.endKind, c.endKind) << c.source;
    EXPECT_EQ(widest, c.widest) << c.source;
    // Script and generation are passed through from the arguments 44 and 5.
    EXPECT_EQ(t.script, 44);
    EXPECT_EQ(t.generation, 5);
  }
  ClassicTalkText t;
  // The text itself selects the charset: 6 is none of the values passed in.
  t.Build(reinterpret_cast<const uint8_t*>("^much, much\rlater^"), 18, 0, 0, 7, 255, 9, 2, 0, false, 0);
  EXPECT_EQ(t.charset, 6) << "the caption has its own charset";
}

TEST_F(FrameSnapshotTest, ColourChangesKeepTheirPlaceAndTheTalkingActorsColour) {
  const uint8_t palette[] = {0, 0, 0, 255, 0, 0, 0, 255, 0};
  setPaletteRange(0, 3, palette);
  // An 0xFF 0x0C escape carries a colour index, low byte first. The source has six of them, two
  // more than a text holds. The literal is split before "c" and "e" because those letters would
  // otherwise be read as hex digits of the zero before them; the zeros are also why the length
  // comes from sizeof.
  const char source[] = "ab\xFF\x0C\x01\x00" "c\rd\xFF\x0C\xFF\x00" "e\xFF\x0C\x02\x00\xFF\x0C\x01\x00\xFF\x0C\x02\x00\xFF\x0C\x01\x00";
  ClassicTalkText t;
  t.Build(reinterpret_cast<const uint8_t*>(source), sizeof(source) - 1, 0, 0, 0, 3, 2, 1, 0, false, 0);
  ASSERT_EQ(t.colourChangeCount, 4) << "a text holds at most four";
  EXPECT_EQ(t.colourChanges[0].line, 0);
  EXPECT_EQ(t.colourChanges[0].column, 2);
  EXPECT_EQ(t.colourChanges[0].colourIndex, 1);
  EXPECT_EQ(t.colourChanges[0].rgba, paletteIndexToRgba(1));
  EXPECT_EQ(t.colourChanges[1].line, 1);
  EXPECT_EQ(t.colourChanges[1].column, 1);
  EXPECT_EQ(t.colourChanges[1].colourIndex, 2) << "255 is the talking actor's colour";
  EXPECT_STREQ(t.text, "abc\nde");
  // A palette change recolours what the readers see.
  ClassicFrameSnapshot& s = ClassicFrameSnapshot::Latest();
  s.talkTexts.PushBack(t);
  const uint8_t changed[] = {0, 0, 255};
  // Index 1 changes after the text was built. The stored copy must follow it through its colour
  // index, while the local t keeps the old colour for the comparison.
  setPaletteRange(1, 1, changed);
  ASSERT_EQ(s.TalkTextCount(), 1);
  EXPECT_EQ(s.TalkText(0).colourChanges[0].rgba, paletteIndexToRgba(1));
  EXPECT_NE(s.TalkText(0).colourChanges[0].rgba, t.colourChanges[0].rgba);
}

TEST_F(FrameSnapshotTest, TalkTextsAreLocalisedAndKeptWhileSubtitlesShowOrTheScreenDrawsThem) {
  LocalizedShell shell;
  SetClassicHostServices({&shell, nullptr, nullptr});
  ASSERT_TRUE(ClassicFrameSnapshot::Create());
  const struct {
    const char* text;
    uint32_t voice;
    int part;
    const char* shown;
  } cases[] = {
      {"Hello", 0, 0, "Bonjour"},              // the text table
      {"Hello", 0x1234, 1, "Ligne parlée"},    // the spoken line wins
      {"   Untranslated", 0, 0, "Untranslated"},
      // The talk printer wrapped these for the classic screen: the breaks it
      // made are spaces in the table's key; a new line the text asks for is not.
      {"Hello\rthere,\rfriend", 0, 0, "Bonjour, l'ami"},
      {"Not\rin the table", 0, 0, "Not\nin the table"},
      {"Hello\xFF\x01there, friend", 0, 0, "Hello\nthere, friend"},
  };
  shell.subtitles = 1;
  for (const auto& c : cases) {
    // Texts pile up until cleared, so each case starts from none to end with exactly one.
    ClassicFrameSnapshot::ClearTalkTexts();
    ClassicTalkRequest request = Request(c.text);
    request.voiceReference = c.voice;
    request.partIndex = c.part;
    ClassicFrameSnapshot::AddTalkText(request);
    ClassicFrameSnapshot::Fill();
    ASSERT_EQ(ClassicFrameSnapshot::Latest().TalkTextCount(), 1) << c.text;
    // The third case also shows that leading spaces are dropped from the shown text.
    EXPECT_STREQ(ClassicFrameSnapshot::Latest().TalkText(0).text, c.shown);
  }
  shell.subtitles = 0;
  ClassicFrameSnapshot::ClearTalkTexts();
  ClassicFrameSnapshot::AddTalkText(Request("Hello"));
  // The request is recorded even though the fill below shows no text for it.
  EXPECT_TRUE(ClassicFrameSnapshot::TalkTextsAdded());
  ClassicFrameSnapshot::Fill();
  EXPECT_EQ(ClassicFrameSnapshot::Latest().TalkTextCount(), 0) << "subtitles off";
  ClassicTalkRequest drawn = Request("Hello");
  // A forced text is kept with subtitles still off.
  drawn.forced = true;
  ClassicFrameSnapshot::AddTalkText(drawn);
  ClassicFrameSnapshot::Fill();
  EXPECT_EQ(ClassicFrameSnapshot::Latest().TalkTextCount(), 1) << "the classic screen draws it";
  EXPECT_GT(ClassicFrameSnapshot::Latest().talkGeneration, 0u);
}

TEST_F(FrameSnapshotTest, PositionedTextsStopAtTwenty) {
  ASSERT_TRUE(ClassicFrameSnapshot::Create());
  // The temporary string lives until the end of this full expression, long enough for the call. No
  // Fill follows: positioned texts show in Latest() directly, unlike the talk texts above. Of 25
  // the first 20 stay, so the last one reads "19".
  for (int i = 0; i < 25; ++i) ClassicFrameSnapshot::AddPositionedText(Request(std::to_string(i).c_str()));
  EXPECT_EQ(ClassicFrameSnapshot::Latest().PositionedTextCount(), 20);
  EXPECT_STREQ(ClassicFrameSnapshot::Latest().PositionedText(19).text, "19");
  ClassicFrameSnapshot::ClearPositionedTexts();
  EXPECT_EQ(ClassicFrameSnapshot::Latest().PositionedTextCount(), 0);
}

TEST_F(FrameSnapshotTest, PairOrderingSwapsOnlyVisibleStatedEntries) {
  auto listOf = [](std::initializer_list<ClassicRoomObject> objects) {
    qon::Array<ClassicRoomObject> list;
    for (const ClassicRoomObject& o : objects) list.PushBack(o);
    return list;
  };
  // A state of -1 keeps an entry out of the swap; 0 and above take part.
  auto object = [](int number, bool visible, int state) {
    ClassicRoomObject o;
    o.object = static_cast<int16_t>(number);
    o.visible = visible ? 1 : 0;
    o.state = static_cast<int16_t>(state);
    return o;
  };
  const struct {
    qon::Array<ClassicRoomObject> list;
    const char* order;
  } cases[] = {
      {listOf({object(484, true, 0), object(1, true, 0), object(477, true, 1)}), "477 1 484"},
      {listOf({object(477, true, 0), object(484, true, 0)}), "477 484"},
      {listOf({object(484, false, 0), object(477, true, 0)}), "484 477"},  // hidden: left alone
      {listOf({object(484, true, -1), object(477, true, 0)}), "484 477"},  // state 0: left alone
      {listOf({object(484, true, 0), object(484, true, 2), object(477, true, 0)}), "477 484 484"},
  };
  for (const auto& c : cases) {
    // The ordering works in place and the cases are const, so each runs on a copy.
    qon::Array<ClassicRoomObject> list = c.list;
    // Object 477 must come before 484. In the first case the two trade places around object 1; a
    // list already in order stays as it is.
    ClassicFrameSnapshot::OrderRoomObjectPair(list, 477, 484);
    std::string order;
    for (const ClassicRoomObject& o : list) order += (order.empty() ? "" : " ") + std::to_string(o.object);
    EXPECT_EQ(order, c.order);
  }
}

}  // namespace
}  // namespace vrask
