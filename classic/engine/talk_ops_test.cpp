#include "classic/engine/talk_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/engine/object_ops.h"
#include "classic/engine/script_state.h"
#include "classic/engine/text_test_support.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/frame_snapshot_state.h"
#include "classic/host/headless_host.h"
#include "tools/classic_asm/script_assembler.h"

namespace vrask {
namespace {

using text_test::received;

std::string textOf(const TalkTextRequest& r) { return text_test::TextOf(r.text, r.length); }

// The ego (actor 1, costume 1, talk colour 7) stands at (X, Y) in room 1; the
// talk prints overhead and centred in charset 2 (the shadow face), 2 frames
// of reading delay per character. Script 2 then says its line.
std::string talkScripts(int x, int y, const std::string& line, const std::string& setup = "") {
  return R"(
script 1 room=1
  push 2
  cursor 156
  print_talk 69
  print_talk 72
  print_talk 255
  push 2
  set v37
  push 1
  set v60
  push 1
  load_room
  push 1
  actor 197
  push 1
  actor 76
  push 7
  actor 87
  push 1
  push )" + std::to_string(x) + R"(
  push )" + std::to_string(y) + R"(
  push 1
  put_actor
)" + setup + R"(
  push 0
  push 2
  push 0
  start_script
  end_script
end
script 2 room=1
  push 1
  break
  push 1
  talk ")" + line + R"("
  end_script
end
)";
}

class TalkTest : public text_test::EngineTextTest {
 protected:
  static int PixelsOf(int colour) { return Count(colour); }
};

TEST_F(TalkTest, EachPartWaitsTheDefaultDelayPlusVariable37PerCharacter) {
  Start(talkScripts(160, 120, "Hi\\xFF\\x03Yo!"));
  ASSERT_TRUE(RunUntil([] { return received().talks.size() == 1; }));
  EXPECT_EQ(scriptState().talkTimer, 60 + 2 * 2);
  EXPECT_EQ(talkStateByte(), 255);
  ASSERT_TRUE(RunUntil([] { return received().talks.size() == 2; }));
  EXPECT_EQ(received().talks[1].pass - received().talks[0].pass, 64u);
  EXPECT_EQ(textOf(received().talks[1].request), "Yo!");
  EXPECT_EQ(talkStateByte(), 1);
  // The text ended: the talk stops when the second delay has run out.
  const uint32_t secondPass = received().talks[1].pass;
  ASSERT_TRUE(RunUntil([] { return talkStateByte() == 0; }));
  EXPECT_EQ(received().lastClearPass - secondPass, 60u + 3 * 2);
  EXPECT_EQ(readVariable(25), 255);
  EXPECT_EQ(PixelsOf(7), 0) << "the talk area was not restored";
}

TEST_F(TalkTest, AnActorNamedByItsScriptIsPrintedThroughTheNameEscape) {
  // The ego is named "Zed"; variable 100 holds its number (actors are the
  // numbers up to variable 8) and the line names whoever variable 100 holds.
  const std::string naming = "  push 12\n  set v8\n  push 1\n  actor 197\n  actor 88 \"Zed\"\n  push 1\n  set v100\n";
  Start(talkScripts(160, 120, "I am \\xFF\\x06\\x64\\x00!", naming));
  ASSERT_TRUE(RunUntil([] { return received().talks.size() == 1; }));
  EXPECT_EQ(textOf(received().talks[0].request), "I am Zed!");
  EXPECT_EQ(actorNameText(1), "Zed");
}

TEST_F(TalkTest, HandOffCarriesTheFirstLanguagePartWithEveryField) {
  shell_.localization.languageIndex = 1;
  Start(talkScripts(160, 120, "Hello\\xFF\\x03Hello"));
  ASSERT_TRUE(RunUntil([] { return received().talks.size() == 2; }));
  // The line is the second turn of script 2: it began after "push 1, break".
  std::vector<uint8_t> prefix;
  std::string error;
  ASSERT_TRUE(classic_asm::AssembleCode("push 1\nbreak\n", &prefix, &error)) << error;
  for (int part = 0; part < 2; ++part) {
    const TalkTextRequest& r = received().talks[part].request;
    EXPECT_EQ(textOf(r), part == 0 ? std::string("Hello\xFF\x03Hello", 12) : "Hello") << part;
    EXPECT_EQ(r.room, 1);
    EXPECT_EQ(r.x, 160);
    EXPECT_EQ(r.y, 40);          // 120 - 80: the talk y offset at full scale
    EXPECT_EQ(r.centred, 1);
    EXPECT_EQ(r.charset, 2);
    EXPECT_EQ(r.colour, 7);
    EXPECT_EQ(r.actor, 1);
    EXPECT_EQ(r.script, 2);
    EXPECT_EQ(r.offset, static_cast<int32_t>(prefix.size()));
    EXPECT_EQ(r.partIndex, part);
    EXPECT_EQ(r.voiceReference, 0u);
    EXPECT_EQ(r.textDrawn, 1);
  }
}

TEST_F(TalkTest, LocalisedTalkDrawsTheTranslationAndHandsOverTheOriginal) {
  struct Case {
    int language;
    const char* line;
    int drawnWidth;   // advances of the shadow face
  };
  const Case cases[] = {
      {1, "Hello", 35},   // "Bonjour": 6+5+5+4+5+5+5, the shadow face as wide as the plain one
      {0, "Hello", 22},   // 6+5+3+3+5
      {1, "Bye", 16},     // no entry: the text itself (6+5+5)
  };
  for (const Case& c : cases) {
    Restart();
    shell_.localization.languageIndex = c.language;
    Start(talkScripts(160, 120, c.line));
    ASSERT_TRUE(RunUntil([] { return received().talks.size() == 1; })) << c.line;
    const PrintSlot& slot = scriptState().printSlots[0];
    EXPECT_EQ(textOf(received().talks[0].request), c.line) << c.language;
    EXPECT_EQ(slot.drawnRight - slot.drawnLeft, c.drawnWidth) << c.language << " " << c.line;
    // Centred on the actor's x.
    EXPECT_EQ(slot.drawnLeft, 160 - (c.drawnWidth + 1) / 2) << c.line;
  }
}

TEST_F(TalkTest, VoiceOnlyDrawsNothingYetTimesAndHandsOver) {
  // Script texts hold no zero byte: the voice group's words are 0x0201, 0x0403, 0x0605, 0x0807.
  const std::string voiced = "\\xFF\\x0A\\x01\\x02\\xFF\\x0A\\x03\\x04\\xFF\\x0A\\x05\\x06\\xFF\\x0A\\x07\\x08Hey";
  for (int mode : {0, 1}) {
    Restart();
    Start(talkScripts(160, 120, voiced, "  push " + std::to_string(mode) + "\n  set v60\n"));
    // Once the room is entered (a room change waits for speech to end), the
    // voice plays on while the text is read.
    Frames(1);
    audio_.client.speechPlaying = true;
    ASSERT_TRUE(RunUntil([] { return received().talks.size() == 1; })) << mode;
    const TalkTextRequest& r = received().talks[0].request;
    EXPECT_EQ(textOf(r), "Hey") << mode;
    EXPECT_EQ(r.voiceReference, 0x04030201u);
    EXPECT_EQ(r.textDrawn, mode);
    // The voice goes to the audio client as a spoken line (kind 2).
    bool started = false;
    for (const std::string& call : audio_.client.calls) started = started || call == "StartSound 67305985 2";
    EXPECT_TRUE(started) << mode;
    EXPECT_EQ(scriptState().talkTimer, 60 + 3 * 2) << mode;
    if (mode == 0) {
      EXPECT_EQ(PixelsOf(7), 0);
    } else {
      EXPECT_GT(PixelsOf(7), 0);
    }
  }
}

TEST_F(TalkTest, OverheadPositionFollowsTheActorWithinTheMargins) {
  struct Case {
    int x, y;
    const char* setup;
    int expectedX, expectedY;
  };
  const Case cases[] = {
      {20, 120, "", 80, 40},                                                   // clamped left
      {300, 120, "", 240, 40},                                                 // clamped right
      {160, 120, "  push 10\n  actor 84\n", 160, 30},                          // elevation
      {100, 120, "  push 20\n  push -30\n  actor 99\n", 120, 90},              // talk offsets
      {160, 50, "", 160, 1},                                                   // never above row 1
  };
  for (const Case& c : cases) {
    Restart();
    Start(talkScripts(c.x, c.y, "Hi", c.setup));
    ASSERT_TRUE(RunUntil([] { return received().talks.size() == 1; }));
    EXPECT_EQ(received().talks[0].request.x, c.expectedX) << c.x << "," << c.y << c.setup;
    EXPECT_EQ(received().talks[0].request.y, c.expectedY) << c.x << "," << c.y << c.setup;
  }
}

TEST_F(TalkTest, PrinterHoldsWhileTheCameraPans) {
  // Room 2 is 640 wide; the camera pans from 160 to 480 while the line waits.
  const char scripts[] = R"(
script 1 room=1
  push 2
  cursor 156
  push 160
  set v17
  push 480
  set v18
  push 2
  load_room
  push 480
  pan_camera
  push 255
  talk "Wait"
  end_script
end
)";
  Start(scripts);
  ASSERT_TRUE(RunUntil([] { return received().talks.size() == 1; }));
  EXPECT_EQ(readVariable(2), 480) << "the part printed before the camera arrived";
}

TEST_F(TalkTest, PrintStringHandsOverThePositionedTextAndStoresItsEnd) {
  shell_.localization.languageIndex = 1;
  const char scripts[] = R"(
script 1 room=1
  push 2
  cursor 156
  push 1
  load_room
  push 30
  push 50
  print_text 65
  push 9
  print_text 66
  print_text 75 "Hello"
  break
  push 30
  push 70
  print_text 65
  print_text 75 "Hi   "
  end_script
end
)";
  Start(scripts);
  ASSERT_TRUE(RunUntil([] { return !received().positioned.empty(); }));
  const PositionedTextRequest& r = received().positioned[0];
  EXPECT_EQ(text_test::TextOf(r.text, r.length), "Hello");  // the first language's
  EXPECT_EQ(r.x, 30);
  EXPECT_EQ(r.y, 50);
  EXPECT_EQ(r.charset, 2);
  EXPECT_EQ(r.colour, 9);
  EXPECT_EQ(r.slot, 1);
  // "Bonjour" is drawn: 35 pixels of the shadow face on from 30.
  EXPECT_EQ(scriptState().printSlots[1].currentX, 30 + 35);
  EXPECT_GT(PixelsOf(9), 0);
  // Trailing spaces are handed over but not drawn: 'H' 6 and 'i' 2.
  ASSERT_TRUE(RunUntil([] { return received().positioned.size() == 2; }));
  EXPECT_EQ(text_test::TextOf(received().positioned[1].text, received().positioned[1].length), "Hi   ");
  EXPECT_EQ(scriptState().printSlots[1].currentX, 30 + 8);
  EXPECT_EQ(scriptState().printSlots[1].currentY, 70);
}

// The debug slot prints nothing: a text that begins with a voice group plays
// that voice without text (kind 1); any other text does nothing at all.
TEST_F(TalkTest, DebugSlotPlaysALeadingVoiceGroupAndPrintsNothing) {
  struct Case {
    const char* text;
    const char* call;  // the audio client's call, or empty for none
  };
  const Case cases[] = {
      {"\\xFF\\x0A\\x01\\x02\\xFF\\x0A\\x03\\x04\\xFF\\x0A\\x05\\x06\\xFF\\x0A\\x07\\x08Hey", "StartSound 67305985 1"},
      {"Hey\\xFF\\x0A\\x01\\x02\\xFF\\x0A\\x03\\x04\\xFF\\x0A\\x05\\x06\\xFF\\x0A\\x07\\x08", ""},
      {"\\xFF\\x0A\\x01\\x02Hey", ""},  // a group cut short is no voice
  };
  for (const Case& c : cases) {
    Restart();
    audio_.client.calls.clear();
    Start(std::string("script 1 room=1\n  push 2\n  cursor 156\n  push 1\n  load_room\n  break\n"
                      "  push 40\n  push 50\n  print_debug 65\n  push 9\n  print_debug 66\n  print_debug 75 \"") +
          c.text + "\"\n  push 1\n  set v90\n  end_script\nend\n");
    ASSERT_TRUE(RunUntil([] { return scriptState().passCount > 0 && readVariable(90) == 1; })) << c.text;
    Frames(2);
    std::vector<std::string> starts;
    for (const std::string& call : audio_.client.calls) {
      if (call.rfind("StartSound", 0) == 0) starts.push_back(call);
    }
    if (*c.call) {
      ASSERT_EQ(starts.size(), 1u) << c.text;
      EXPECT_EQ(starts[0], c.call);
    } else {
      EXPECT_TRUE(starts.empty()) << c.text << ": " << starts[0];
    }
    EXPECT_TRUE(received().talks.empty()) << c.text;
    EXPECT_TRUE(received().positioned.empty()) << c.text;
    EXPECT_EQ(PixelsOf(9), 0) << c.text;
  }
}

TEST_F(TalkTest, WithoutAReceiverOfItsOwnTheTalkReachesTheFrameSnapshot) {
  setTextHookReceiver({});
  ClassicFrameSnapshot::Create();
  shell_.subtitles = 1;
  Start(talkScripts(160, 120, "Hello\\xFF\\x03World"));
  ASSERT_TRUE(RunUntil([] { return ClassicFrameSnapshot::Latest().TalkTextCount() == 1; }));
  EXPECT_STREQ(ClassicFrameSnapshot::Latest().TalkText(0).text, "Hello");
  // The next part replaces the first: the talk area is cleared between them.
  ASSERT_TRUE(RunUntil([] {
    ClassicFrameSnapshot& latest = ClassicFrameSnapshot::Latest();
    return latest.TalkTextCount() == 1 && std::string(latest.TalkText(0).text) == "World";
  }));
  driver_.reset();
  ClassicFrameSnapshot::DestroyAll();
  // The fill counter is process-wide: later tests count their fills from 0.
  frameSnapshotGlobals().fillCounter = 0;
}

TEST(Room68Text, MovesTheLocalisedCaptions) {
  struct Case {
    int language, charset, x, length;
    int expectedX, expectedY;
  };
  const Case cases[] = {
      {1, 7, 31, 16, 38, 100 - 5},   // trunc(0.3125 x 16) = 5
      {4, 7, 31, 16, 34, 95},
      {4, 7, 50, 3, 38, 100},        // trunc(0.9375) = 0
      {2, 4, 31, 16, 38, 102},
      {0, 7, 31, 16, 31, 100},       // the first language is never moved
      {1, 5, 31, 16, 31, 100},
  };
  HeadlessClassicShell shell;
  SetClassicHostServices({&shell, nullptr, nullptr});
  resetWholeEngine();
  vraskState().currentRoom = 68;
  for (const Case& c : cases) {
    shell.localization.languageIndex = c.language;
    int x = c.x, y = 100;
    adjustRoom68Text(c.charset, c.length, &x, &y);
    EXPECT_EQ(x, c.expectedX) << c.language << " " << c.charset;
    EXPECT_EQ(y, c.expectedY) << c.language << " " << c.charset;
  }
  vraskState().currentRoom = 67;
  int x = 31, y = 100;
  adjustRoom68Text(7, 16, &x, &y);
  EXPECT_EQ(x, 31);
  resetWholeEngine();
  SetClassicHostServices({});
}

}  // namespace
}  // namespace vrask
