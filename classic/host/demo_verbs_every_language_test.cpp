// The demo's verbs in every language. The classic localisation places the
// verb grid's captions per language (the French and Spanish grids end in the
// left column), and the snapshot tells a dialog's choices from the verbs by
// where the last text verb stands: in the hall the verbs must be offered (the
// remastered look's labels, wheel and saves need them), and while the
// butler's questions show, his choices instead. What the classic look prints
// follows the language: the grid's captions, the sentence line and the
// butler's questions, each letter in a glyph of its charset and each caption
// inside its column of the grid.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/engine/object_ops.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/text_measure.h"
#include "classic/engine/verb_ops.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/classic_host_services.h"
#include "classic/host/demo_language_runs_for_tests.h"
#include "classic/host/classic_screen.h"
#include "classic/host/engine_text.h"
#include "classic/host/headless_host.h"
#include "classic/host/host_hooks.h"
#include "classic/host/running_engine_test_support.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

using test_support::RunningEngine;

constexpr int kRoomRows = 144;         // the hall's picture; the sentence line, verbs and inventory below
constexpr int kVerbBackground = 0;     // what a verb's background restores to

const classic_builder::ClassicData& DemoData() {
  static const classic_builder::ClassicData data = classic_asm::BuildDemoData(ZEM_DEMO_DIR);
  return data;
}

class DemoVerbsEveryLanguage : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    shell_.localization.languageIndex = GetParam();
    SetClassicHostServices({&shell_, nullptr, nullptr});
  }
  void TearDown() override { SetClassicHostServices({}); }

  static const ClassicFrameSnapshot& Latest() { return ClassicFrameSnapshot::Latest(); }

  HeadlessClassicShell shell_;
};

TEST_P(DemoVerbsEveryLanguage, TheHallOffersTheVerbsAndTheButlersTalkItsChoices) {
  RunningEngine engine(DemoData());
  ASSERT_TRUE(engine.started());
  engine.Frames(10);
  EXPECT_EQ(Latest().DialogChoiceCount(), 0);
  EXPECT_GE(Latest().verbCount, 9) << "the hall offers no verbs: the snapshot takes it for a dialog";
  // The inventory's arrows, known by their rows, fill the inventory's two rows.
  EXPECT_EQ(Latest().InventoryUpArrow().id, 103u);
  EXPECT_EQ(Latest().InventoryDownArrow().id, 104u);
  int up = 0, down = 0, aboveUp = 0, rightOfDown = 0;
  ASSERT_TRUE(engine.OnEngine([&] {
    up = verbSlotId(verbAtPoint(156, 152));
    down = verbSlotId(verbAtPoint(171, 199));
    aboveUp = verbSlotId(verbAtPoint(164, 151));
    rightOfDown = verbSlotId(verbAtPoint(172, 190));
  }));
  EXPECT_EQ(up, 103);
  EXPECT_EQ(down, 104);
  EXPECT_NE(aboveUp, 103);
  EXPECT_NE(rightOfDown, 104);

  hostPostKey('t');
  engine.Frames(2);
  hostSetMousePos(236, 100);  // the butler
  vraskState().host.latchedButtons |= 1;
  for (int i = 0; i < 600 && Latest().DialogChoiceCount() == 0; ++i) engine.Frames(1);
  EXPECT_EQ(Latest().DialogChoiceCount(), 3) << "the butler's questions are not offered";
  EXPECT_EQ(Latest().verbCount, 0) << "the verbs are offered while the questions show";
}

// Ink under the room on the host's 320 x 200 screen outside the rectangles the
// butler's three questions cover: while they show, they are all there is.
struct InkUnderTheRoom {
  int outside = 0;        // pixels off the background outside the questions
  int inQuestions = 0;    // and inside them
  int firstX = -1, firstY = -1;
};

InkUnderTheRoom inkUnderTheRoom(int background) {
  struct Box {
    int left, top, right, bottom;
  } boxes[3] = {};
  for (int i = 0; i < 3; ++i) {
    const int slot = findVerbSlot(120 + i, 0);
    if (slot == 0 || verbField(slot, verb_record::kCoveredLeft) < 0) continue;
    boxes[i] = {verbField(slot, verb_record::kCoveredLeft), verbField(slot, verb_record::kCoveredTop),
                verbField(slot, verb_record::kCoveredRight), verbField(slot, verb_record::kCoveredBottom)};
  }
  InkUnderTheRoom ink;
  const uint8_t* screen = vraskState().screen.classicScreen;
  for (int y = kRoomRows; y < kClassicHeight; ++y) {
    for (int x = 0; x < kClassicWidth; ++x) {
      if (screen[y * kClassicWidth + x] == background) continue;
      bool inside = false;
      for (const Box& b : boxes) inside = inside || (x >= b.left && x < b.right && y >= b.top && y < b.bottom);
      if (inside) {
        ++ink.inQuestions;
      } else if (ink.outside++ == 0) {
        ink.firstX = x;
        ink.firstY = y;
      }
    }
  }
  return ink;
}

// The script turns the verbs, the inventory and the sentence line off for the
// questions; the classic screen must then show the questions alone, as the
// remastered look lists them alone: empty-handed, and with the key's picture
// in the inventory.
TEST_P(DemoVerbsEveryLanguage, TheClassicScreenShowsTheButlersQuestionsAlone) {
  for (const bool holdingTheKey : {false, true}) {
    SCOPED_TRACE(holdingTheKey ? "holding the key" : "empty-handed");
    RunningEngine engine(DemoData());
    ASSERT_TRUE(engine.started());
    engine.Frames(10);
    if (holdingTheKey) {
      hostPostKey('p');
      engine.Frames(1);
      hostSetMousePos(104, 116);  // the key on the floor
      vraskState().host.latchedButtons |= 1;
      int owner = 0;
      for (int i = 0; i < 120 && owner != 1; ++i) {
        engine.Frames(1);
        ASSERT_TRUE(engine.OnEngine([&] { owner = getOwner(100); }));
      }
      ASSERT_EQ(owner, 1) << "the ego did not take the key";
      engine.Frames(5);
    }
    hostPostKey('t');
    engine.Frames(2);
    hostSetMousePos(236, 100);  // the butler
    vraskState().host.latchedButtons |= 1;
    for (int i = 0; i < 600 && Latest().DialogChoiceCount() == 0; ++i) engine.Frames(1);
    ASSERT_EQ(Latest().DialogChoiceCount(), 3) << "the butler's questions are not offered";
    hostSetMousePos(300, 20);  // off the questions: none is highlighted
    engine.Frames(3);
    InkUnderTheRoom ink;
    ASSERT_TRUE(engine.OnEngine([&] { ink = inkUnderTheRoom(kVerbBackground); }));
    EXPECT_GT(ink.inQuestions, 100) << "the questions are not drawn";
    EXPECT_EQ(ink.outside, 0) << "something else is drawn under the room, first at (" << ink.firstX << ", "
                              << ink.firstY << ")";
  }
}

// The label of the live verb with this id as the engine prints it (expanded
// and localised, trailing blanks cut), and its charset; "" when there is none.
std::string PrintedLabel(int id, int* charset = nullptr) {
  const int slot = findVerbSlot(id, 0);
  if (slot == 0 || !getGlob(kResVerb, slot)) return "";
  if (charset) *charset = verbField(slot, verb_record::kCharset);
  char text[256];
  const uint32_t n = expandEngineText(getGlob(kResVerb, slot), getGlobSize(kResVerb, slot), text, sizeof(text), false);
  std::string label(text, n);
  while (!label.empty() && label.back() == ' ') label.pop_back();
  return label;
}

// The characters of text that the charset draws with no glyph.
std::string Undrawn(const std::string& text, int charset) {
  std::string missing;
  for (char c : text) {
    uint8_t one[2] = {static_cast<uint8_t>(c), 0};
    if (c != ' ' && stringWidth(1, one, 1, 0, charset) <= 1) missing.push_back(c);
  }
  return missing;
}

// Per language (in the classic charsets' encoding): the captions of verbs
// 2-10, the sentence line for "look at" and for walk to over the door, and
// the butler's three questions.
struct ClassicWords {
  const char* captions[9];
  const char* lookAtDoor;
  const char* walkToDoor;
  const char* questions[3];
};

const ClassicWords kWords[] = {
    {{"Go through", "Close", "Give", "Push", "Pull", "Use", "Look at", "Pick up", "Talk to"},
     "Look at door",
     "Walk to door",
     {"Who are you?", "What is behind that door?", "Goodbye."}},
    {{"Traverser", "Fermer", "Donner", "Pousser", "Tirer", "Utiliser", "Regarder", "Prendre", "Parler \x85"},
     "Regarder porte",
     "Aller vers porte",
     {"Qui \x88tes-vous ?", "Qu'y a-t-il derri\x8Are cette porte ?", "Au revoir."}},
    {{"Attraversa", "Chiudi", "Dai", "Spingi", "Tira", "Usa", "Guarda", "Raccogli", "Parla con"},
     "Guarda porta",
     "Vai a porta",
     {"Chi sei?", "Cosa c'\x8A dietro quella porta?", "Arrivederci."}},
    {{"Gehe durch", "Schlie\xE1" "e", "Gib", "Dr\x81" "cke", "Ziehe", "Benutze", "Schau an", "Nimm", "Rede mit"},
     "Schau an T\x81r",
     "Gehe zu T\x81r",
     {"Wer bist du?", "Was ist hinter dieser T\x81r?", "Auf Wiedersehen."}},
    {{"Cruzar", "Cerrar", "Dar", "Empujar", "Tirar", "Usar", "Mirar", "Coger", "Hablar con"},
     "Mirar puerta",
     "Ir a puerta",
     {"\xA8Qui\x82n eres?", "\xA8Qu\x82 hay detr\xA0s de esa puerta?", "Adi\xA2s."}},
};

// The grid's columns stand 52 pixels apart: a caption ends a word space
// before the next.
constexpr int kColumnWidth = 52;
constexpr int kCaptionGap = 4;

TEST_P(DemoVerbsEveryLanguage, TheClassicLookPrintsTheVerbsTheLineAndTheQuestionsInTheLanguage) {
  const ClassicWords& words = kWords[GetParam()];
  RunningEngine engine(DemoData());
  ASSERT_TRUE(engine.started());
  engine.Frames(10);
  ASSERT_TRUE(engine.OnEngine([&] {
    for (int id = 2; id <= 10; ++id) {
      SCOPED_TRACE("verb " + std::to_string(id));
      int charset = 0;
      const std::string caption = PrintedLabel(id, &charset);
      EXPECT_EQ(caption, words.captions[id - 2]);
      EXPECT_EQ(Undrawn(caption, charset), "") << "charset " << charset << " has no glyph for these";
      const int slot = findVerbSlot(id, 0);
      const int left = verbField(slot, verb_record::kX), right = verbField(slot, verb_record::kRight);
      EXPECT_GT(right - left, 8) << "the caption was not drawn";
      EXPECT_LE(right, left + kColumnWidth - kCaptionGap) << "\"" << caption << "\" runs into the next column";
    }
  }));

  // The sentence line over the door: walk to, then look at.
  hostSetMousePos(296, 116);
  engine.Frames(4);
  int lineCharset = 0;
  std::string line;
  ASSERT_TRUE(engine.OnEngine([&] { line = PrintedLabel(100, &lineCharset); }));
  EXPECT_EQ(line, words.walkToDoor);
  hostPostKey('l');
  engine.Frames(4);
  ASSERT_TRUE(engine.OnEngine([&] { line = PrintedLabel(100, &lineCharset); }));
  EXPECT_EQ(line, words.lookAtDoor);
  ASSERT_TRUE(engine.OnEngine([&] { EXPECT_EQ(Undrawn(line, lineCharset), ""); }));

  hostPostKey('t');
  engine.Frames(2);
  hostSetMousePos(236, 100);  // the butler
  vraskState().host.latchedButtons |= 1;
  for (int i = 0; i < 600 && Latest().DialogChoiceCount() == 0; ++i) engine.Frames(1);
  ASSERT_EQ(Latest().DialogChoiceCount(), 3) << "the butler's questions are not offered";
  ASSERT_TRUE(engine.OnEngine([&] {
    for (int i = 0; i < 3; ++i) {
      int charset = 0;
      const std::string question = PrintedLabel(120 + i, &charset);
      EXPECT_EQ(question, words.questions[i]);
      EXPECT_EQ(Undrawn(question, charset), "") << "charset " << charset << " has no glyph for these";
    }
  }));
}

INSTANTIATE_TEST_SUITE_P(Languages, DemoVerbsEveryLanguage, ::testing::Values(0, 1, 2, 3, 4),
                         test_support::DemoLanguageName);

}  // namespace
}  // namespace vrask
