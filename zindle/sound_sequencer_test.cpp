/*
 * Builds small sounds byte by byte in the game's heap, starts them and steps the timer, then
 * checks the sequencer's state after an exact number of ticks. putSound lays out a block and
 * registers it under a number, run supplies the game around a test body, and ticks and field drive
 * and read the channels. Starting a sound reads none of its commands: they run in the next tick,
 * so a sound has to be put, started and ticked, in that order, before its fields can be checked.
 */
#include "zindle/sound_sequencer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tools/zindle/zindle_test_data.h"
#include "zindle/data_heap.h"
#include "zindle/sound_queue.h"
#include "zindle/zindle_state.h"

namespace {

using zindle::zs;

// Puts sound n in the heap: its priority word and the data of each channel
// (an empty vector: no data for that channel).
void putSound(int n, uint16_t priority, const std::vector<std::vector<uint8_t>>& channels) {
  // The 22 bytes hold a four-byte block header, the priority word at 4 and the channels'
  // little-endian offsets at 14, 16, 18 and 20; channel data begins at 22.
  std::vector<uint8_t> bytes(22, 0);
  bytes[4] = static_cast<uint8_t>(priority);
  bytes[5] = static_cast<uint8_t>(priority >> 8);
  for (size_t k = 0; k < channels.size(); ++k) {
    if (channels[k].empty()) continue;
    // The offset is the size before the insert, so it points at the first byte about to be
    // appended; a skipped channel keeps offset 0.
    bytes[14 + 2 * k] = static_cast<uint8_t>(bytes.size());
    bytes[15 + 2 * k] = static_cast<uint8_t>(bytes.size() >> 8);
    bytes.insert(bytes.end(), channels[k].begin(), channels[k].end());
  }
  const uint32_t block = zindle::ZindleAllocOrPurge(static_cast<uint32_t>(bytes.size()));
  uint8_t* b = zindle::ZindleBlock(block);
  // Bytes 0 to 3 belong to the block's header, so the copy starts at 4, and just the kind and the
  // number are set by hand.
  std::memcpy(b + 4, bytes.data() + 4, bytes.size() - 4);
  b[2] = zindle::kSoundBlock;
  b[3] = static_cast<uint8_t>(n);
  zs().tables.sounds[n] = block;
}

// A note of `code`'s length at key 24 on channel 0, then the end.
std::vector<uint8_t> oneNote(uint8_t code) { return {0xF8, 0x00, code, 0x80 | 24, 0xFF, 0x00, 0x00, 0x00}; }

bool run(const std::function<void()>& fn) {
  return zindle_test::RunOnData(zindle_test::BuildGame(zindle_test::kOneRoomSource, zindle_test::kSaveScripts), [&] {
    zindle_test::PrepareWithoutScripts();
    fn();
  });
}

void ticks(int n) {
  for (int i = 0; i < n; ++i) zindle::ZindleTimerTick();
}

// Codes are byte offsets and the fields are 16-bit words, so code 14 is word 7.
uint16_t field(int channel, int code) { return zs().sequencer.channels[channel].fields[code / 2]; }

TEST(ZindleSequencer, ANotePlaysItsPeriodAndEnvelopeForItsLengthThenTheSoundEnds) {
  ASSERT_TRUE(run([] {
    putSound(7, 10, {{0xFF, 14, 2, 0, 0xF8, 0x00, 0x0C, 0x80 | 24, 0xFF, 0x00, 0x00, 0x00}});  // tempo 2, 16 x 2 ticks
    zindle::ZindleStartSound(7);
    EXPECT_EQ(zs().sound.playing, 7);
    EXPECT_EQ(zs().sequencer.activeChannels, 1);
    ticks(1);
    EXPECT_EQ(field(0, zindle::kFieldCountdown), 32);
    EXPECT_EQ(field(0, zindle::kFieldPitch), 65472 >> 2);  // key 24: octave 2 of the top semitone
    EXPECT_EQ(field(0, zindle::kFieldVolume), 0xF000);
    EXPECT_EQ(zs().sequencer.divisors[0], (65472 >> 2) / 64);
    EXPECT_EQ(zs().sequencer.attenuation[0], 0);
    EXPECT_EQ(zs().sequencer.attenuation[1], 15);
    // Tick 1 loads 32 and the next 31 ticks count it down to 1; the end command is read on tick
    // 33.
    ticks(31);
    EXPECT_EQ(zs().sound.playing, 7);
    EXPECT_EQ(field(0, zindle::kFieldCountdown), 1);
    ticks(1);
    EXPECT_EQ(zs().sound.playing, 0) << "the channel's end ended the sound";
    EXPECT_EQ(zs().sequencer.attenuation[0], 15);
  }));
}

TEST(ZindleSequencer, DurationCodesPastTheTableAndNegativeKeys) {
  ASSERT_TRUE(run([] {
    struct Case {
      uint8_t code;
      int duration;
    };
    const Case cases[] = {{3, 2}, {20, 96}, {24, 192}, {25, 255}, {26, 64}, {27, 241}, {28, 192}, {29, 227}, {31, 215}};
    for (const Case& c : cases) {
      putSound(7, 10, {oneNote(c.code)});
      zindle::ZindleStartSound(7);
      ticks(1);
      EXPECT_EQ(field(0, zindle::kFieldCountdown), c.duration) << "code " << int(c.code);
      zindle::ZindleStopSound(7);
    }
    // Transpose -12 brings key 5 to -7, raised by an octave to 5.
    putSound(8, 10, {{0xFF, 18, 0xF4, 0xFF, 0x0C, 0x80 | 5}});
    zindle::ZindleStartSound(8);
    ticks(1);
    EXPECT_EQ(field(0, zindle::kFieldPitch), 49024);
  }));
}

TEST(ZindleSequencer, PrioritiesDecideWhichSoundPlaysAndAResumableOneStartsAgain) {
  ASSERT_TRUE(run([] {
    zindle::SequencerState& q = zs().sequencer;
    putSound(1, 50, {oneNote(0x10)});
    putSound(2, 50, {oneNote(0x10)});
    putSound(3, 40, {oneNote(0x10)});
    // The low byte, 30, is the priority that is compared, and bit 8 makes the sound resumable:
    // taken whole, 286 would beat the 200 of sound 5.
    putSound(4, 256 + 30, {{0xFF, 38, 9, 0, 0x10, 0x80 | 24, 0xFF, 0x00, 0x00, 0x00}});  // resumable
    putSound(5, 200, {oneNote(0x0C)});
    zindle::ZindleStartSound(1);
    zindle::ZindleStartSound(2);
    EXPECT_EQ(zs().sound.playing, 2) << "equal priorities: the later starts";
    zindle::ZindleStartSound(3);
    EXPECT_EQ(zs().sound.playing, 2) << "a lower one is rejected";
    EXPECT_EQ(q.waiting, 0);
    // Sound 4's priority of 30 would lose to the 50 of sound 2, so that one has to stop first.
    zindle::ZindleStopSound(2);
    zindle::ZindleStartSound(4);
    ticks(5);
    EXPECT_EQ(field(0, zindle::kFieldUser1), 9);
    // Raises the field from 9 to 10, so that the 9 read at the end can only come from the opening
    // command running again.
    zindle::ZindleSequencerField(q.channels[0], zindle::kFieldUser1, 1);
    zindle::ZindleStartSound(5);  // displaces the resumable one, which waits
    EXPECT_EQ(zs().sound.playing, 5);
    EXPECT_EQ(q.waiting, 4);
    zindle::ZindleStopAllSounds();
    EXPECT_EQ(zs().sound.playing, 5) << "stop-all's silence (127) spares priority 200";
    ticks(17);  // sound 5's note ends: the waiting sound is the next start
    EXPECT_EQ(zs().sound.playing, 4);
    EXPECT_EQ(q.waiting, 0);
    ticks(1);
    EXPECT_EQ(field(0, zindle::kFieldUser1), 9) << "it starts again from its beginning";
  }));
}

TEST(ZindleSequencer, BrokenDataEndsTheChannelWithADebugLine) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    const char* line;
  };
  // A note group's record is its byte shifted right by 5 (0x8C gives 4), while 0xFD takes a byte
  // offset into records of 50 bytes (200 gives 4, 250 gives 5). The call's target 0x4000 lies far
  // past a 25-byte block. The loop's target 22 is the command's own first byte, so it jumps to
  // itself and never reaches a note.
  const Case cases[] = {
      {"note group for record 4", {0x8C, 0x80 | 24}, "above 3"},
      {"0xFD for record 4", {0xFD, 200, 0}, "above 3"},
      {"0xFD for record 5", {0xFD, 250, 0}, "above 3"},
      {"a call past the block", {0xFC, 0x00, 0x40}, "outside its block"},
      {"the data runs out", {0xF8}, "outside its block"},
      {"a loop without a countdown", {0xFC, 22, 0}, "loop without a countdown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(run([&c] {
      putSound(9, 10, {c.data});
      zindle::ZindleStartSound(9);
      ticks(2);
      EXPECT_EQ(zs().sound.playing, 0);
      EXPECT_TRUE(zindle_test::AnyDebugLineHas(c.line));
    }));
  }
}

TEST(ZindleSequencer, ClearingTheRunningChannelsRecordKeepsItReadingWhereItIs) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  // Each clears a record, then plays key 0 for code 9 (8 ticks) on channel 0.
  const Case cases[] = {
      {"0xFA", {0xFA, 0x09, 0x80, 0xFF, 0x00, 0x00, 0x00}},
      {"0xFD naming the running channel", {0xFD, 0, 0, 0x09, 0x80, 0xFF, 0x00, 0x00, 0x00}},
      {"0xFD naming channel 3", {0xFD, 150, 0, 0x09, 0x80, 0xFF, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(run([&c] {
      putSound(7, 10, {c.data});
      zindle::ZindleStartSound(7);
      ticks(1);
      EXPECT_EQ(zs().sound.playing, 7);
      EXPECT_EQ(field(0, zindle::kFieldCountdown), 8);
      EXPECT_EQ(field(0, zindle::kFieldPitch), 65472);
      // 0xFA, the duration and the key take three bytes after the 22 of the header, which gives
      // 25; 0xFD has a two-byte operand, which gives 27.
      EXPECT_EQ(zs().sequencer.channels[0].position, 22 + 3 + (c.data[0] == 0xFD ? 2 : 0)) << "after the note";
    }));
  }
}

TEST(ZindleSequencer, FieldCodesReachTheirFieldsAndVibratoScalesByDepth) {
  ASSERT_TRUE(run([] {
    zindle::SoundChannel c;
    for (int code : {2, 22, 28, 3, 47, 50, 255}) EXPECT_EQ(zindle::ZindleSequencerField(c, code, 5), 0) << code;
    EXPECT_EQ(zindle::ZindleSequencerField(c, zindle::kFieldUser5, 5), 5);
    EXPECT_EQ(zindle::ZindleSequencerField(c, zindle::kFieldUser5, -6), 0xFFFF);
    // Vibrato table 0 (a triangle) at depth 128: half the table byte.
    putSound(7, 10, {{0xF9, 0x00, 0xFF, 34, 128, 0, 0xFF, 32, 160, 0, 0x0C, 0x80 | 24}});
    zindle::ZindleStartSound(7);
    ticks(2);  // the commands run in the first tick; the second moves the vibrato ten entries on
    // Rate 160 moves ten entries a tick, so 16 units make one entry; a depth of 256 would add the
    // whole table byte.
    const int expected = (zindle::ZindleVibratoByte(0, 10) * 128) >> 8;
    // A zero here would let the last check pass with no vibrato at all.
    EXPECT_NE(expected, 0);
    EXPECT_EQ(field(0, zindle::kFieldOutputPitch), (65472 >> 2) + expected);
  }));
}

}  // namespace
