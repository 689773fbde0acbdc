/*
 * Checks the sound builders byte by byte against values worked out by hand. The music tests
 * compile small sources through Build, and FirstTrack cuts the track data out at a fixed place, so
 * they depend on the order of the chunks. The last two tests go further along the path, through
 * ParseClassicSource and then through building and writing the data to disk, and compare the
 * outcome with what the builders give directly.
 */
#include "tools/classic/sound_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "classic/sound/sound_format.h"
#include "tools/classic/classic_data_builder.h"
#include "tools/classic/classic_source.h"
#include "tools/classic/classic_test_data.h"

namespace classic_builder {
namespace {

using Bytes = std::vector<uint8_t>;

// EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value; a refused
// source shows its message and yields empty contents.
Bytes Build(const std::string& source) {
  Bytes contents;
  std::string error;
  EXPECT_TRUE(BuildMusicSound(source, &contents, &error)) << error;
  return contents;
}

// The data of the first "MTrk" of built contents (laid out as "SOU ", MDhd, MTrk...).
Bytes FirstTrack(const Bytes& contents) {
  const size_t at = 8 + 8 + 4;  // "SOU " header, "MDhd" header and its 4 bytes
  // The length follows the tag with its high byte first, so it lies at 24..27 and the track's data
  // starts at 28.
  const uint32_t length = (contents[at + 4] << 24) | (contents[at + 5] << 16) | (contents[at + 6] << 8) | contents[at + 7];
  return Bytes(contents.begin() + static_cast<long>(at + 8), contents.begin() + static_cast<long>(at + 8 + length));
}

// Beat 2, tick 1 is 480 + 1 = 481 ticks. The 'off' line gives no vel and so gets 64. The track's
// 13 bytes are 4 + 5 + 4: the two events and the end.
TEST(SoundSource, ATuneBecomesSouMdhdAndMtrkBytes) {
  // Worked out by hand: delta 481 is 3 x 128 + 97, so 0x83 0x61; the end event follows at once.
  const Bytes expected = {'S', 'O', 'U', ' ', 0, 0, 0, 33,                 // the list: 12 + 8 + 13 bytes
                          'M', 'D', 'h', 'd', 0, 0, 0, 4,  0, 1, 0x01, 0xE0,  // one track, 480 ticks a beat
                          'M', 'T', 'r', 'k', 0, 0, 0, 13,                 //
                          0x00, 0x90, 60, 100,                             //
                          0x83, 0x61, 0x80, 60, 64,                        //
                          0x00, 0xFF, 0x2F, 0x00};
  EXPECT_EQ(Build("track\n0 on ch=0 key=60 vel=100\n2:1 off ch=0 key=60\n"), expected);
}

// In the messages that start with 0xF0 the second byte counts what follows it: a loop has 0x7D,
// its code and the channel, then 20 nibbles and the closing byte, so 24.
TEST(SoundSource, EventsAndMessagesHaveTheirBytes) {
  struct Case {
    const char* line;
    Bytes bytes;  // after the delta 0
  } cases[] = {
      {"0 control ch=3 num=7 value=100", {0xB3, 7, 100}},
      {"0 program ch=15 value=127", {0xCF, 127}},
      {"0 bend ch=0 value=-8192", {0xE0, 0x00, 0x00}},
      {"0 bend ch=0 value=0", {0xE0, 0x00, 0x40}},
      {"0 bend ch=0 value=8191", {0xE0, 0x7F, 0x7F}},
      {"0 tempo value=500000", {0xFF, 0x51, 3, 0x07, 0xA1, 0x20}},
      {"0 marker ids=4,5", {0xF0, 6, 0x7D, 0x40, 0, 4, 5, 0xF7}},
      {"0 transpose-hook id=3 relative=1 semitones=-2", {0xF0, 10, 0x7D, 0x31, 0, 0, 3, 0, 1, 15, 14, 0xF7}},
      {"0 part-on-hook ch=2 id=18 on=1", {0xF0, 8, 0x7D, 0x32, 2, 1, 2, 0, 1, 0xF7}},
      {"0 part-volume-hook ch=4 id=0 volume=100", {0xF0, 8, 0x7D, 0x33, 4, 0, 0, 6, 4, 0xF7}},
      {"0 program-hook ch=1 id=200 program=33", {0xF0, 8, 0x7D, 0x34, 1, 12, 8, 2, 1, 0xF7}},
      {"0 part-transpose-hook ch=5 id=1 relative=0 semitones=12", {0xF0, 10, 0x7D, 0x35, 5, 0, 1, 0, 0, 0, 12, 0xF7}},
      {"0 jump-hook id=0 track=1 beat=2 tick=300",
       {0xF0, 18, 0x7D, 0x30, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 1, 2, 12, 0xF7}},
      {"0 loop count=2 start=1:10 end=3:0",
       {0xF0, 24, 0x7D, 0x50, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 3, 0, 0, 0, 0, 0xF7}},
      {"0 clear-loop", {0xF0, 4, 0x7D, 0x51, 0, 0xF7}},
      {"0 bank-program ch=2 bank=1 program=130", {0xF0, 8, 0x7D, 0x60, 2, 0, 1, 8, 2, 0xF7}},
      {"0 sysex hex=0102", {0xF0, 2, 1, 2}},
      {"0 meta type=1 hex=41", {0xFF, 1, 1, 'A'}},
      {"0 raw hex=F4", {0xF4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // With 'no-end' the track holds the delta and this one event, so what follows the delta can be
    // compared whole.
    const Bytes track = FirstTrack(Build(std::string("track no-end\n") + c.line + "\n"));
    ASSERT_FALSE(track.empty());
    EXPECT_EQ(track[0], 0);
    EXPECT_EQ(Bytes(track.begin() + 1, track.end()), c.bytes);
  }
}

// The first note ends at tick 10, where the second starts, so its release has delta 10 and the new
// note delta 0. The second, with off=zero, ends five ticks later as a note-on of velocity 0.
TEST(SoundSource, NotesReleaseBeforeOtherEventsOfTheirTimeAndGmdWrapsTheChunks) {
  const Bytes contents = Build("gmd\ntrack\n0 note ch=0 key=60 vel=90 len=10\n10 note ch=0 key=62 vel=91 len=5 off=zero\n");
  ASSERT_GE(contents.size(), 16u);
  EXPECT_EQ(Bytes(contents.begin() + 8, contents.begin() + 12), (Bytes{'G', 'M', 'D', ' '}));
  // Without the outer 8 bytes the 'GMD ' head stands where FirstTrack expects the 'SOU ' head, so
  // the fixed offset still fits.
  const Bytes track = FirstTrack(Bytes(contents.begin() + 8, contents.end()));
  EXPECT_EQ(track, (Bytes{0, 0x90, 60, 90, 10, 0x80, 60, 64, 0, 0x90, 62, 91, 5, 0x90, 62, 0, 0, 0xFF, 0x2F, 0}));
}

// Several ranges are tried just past their edge: channel 16, key 128, tick 480 of a beat, beat
// 559242, marker 256. '# nothing' has no event at fault, so its message names the last line read.
TEST(SoundSource, RefusesWithTheLine) {
  struct Case {
    const char* source;
    // A part of the full message is enough; the hint that follows a bad time, for one, is left
    // out.
    const char* message;
  } cases[] = {
      {"0 on ch=0 key=1 vel=1\n", "line 1: an event before the first 'track'"},
      {"track\n0 hum ch=0\n", "line 2: unknown event 'hum'"},
      {"track\n0:5 on ch=0 key=1 vel=1\n", "line 2: bad time '0:5'"},
      {"track\n1:480 on ch=0 key=1 vel=1\n", "line 2: bad time '1:480'"},
      // A delta time holds at most 28 bits: later times would make a track the player stops on.
      {"track\n268435456 on ch=0 key=1 vel=1\n", "line 2: bad time '268435456'"},
      {"track\n559242:0 on ch=0 key=1 vel=1\n", "line 2: bad time '559242:0'"},
      {"track\n268435455 note ch=0 key=1 vel=1 len=1\n", "line 2: a note may not end after tick 268435455"},
      {"track\n0 on ch=16 key=1 vel=1\n", "line 2: 'ch' needs a number in 0..15"},
      {"track\n0 on ch=0 key=128 vel=1\n", "line 2: 'key' needs a number in 0..127"},
      {"track\n0 on ch=0 key=1 vel=1 pan=3\n", "line 2: unknown field 'pan'"},
      {"track\n0 note ch=0 key=1 vel=1 len=0\n", "line 2: 'len' needs a number in 1..134217728"},
      {"track\n0 marker ids=256\n", "line 2: marker ids are 0-255"},
      {"track\ngmd\n", "line 2: 'gmd' comes before the first track"},
      {"track wide\n", "line 1: unknown track option 'wide'"},
      {"track\n0 loop count=1 start=10 end=3:0\n", "line 2: loop start= and end= are B:T"},
      {"# nothing\n", "line 1: no track"},
  };
  for (const Case& c : cases) {
    Bytes contents;
    std::string error;
    EXPECT_FALSE(BuildMusicSound(c.source, &contents, &error)) << c.source;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.source << " -> " << error;
  }
  // The last tick still fits: its delta is four bytes, FF FF FF 7F.
  Bytes contents;
  std::string error;
  // An 'on' and not a 'note', since a note would also need a release after the last tick.
  ASSERT_TRUE(BuildMusicSound("track\n268435455 on ch=0 key=1 vel=1\n", &contents, &error)) << error;
  const size_t track = 8 + 12 + 8;  // "SOU " and its length, "MDhd", the "MTrk" header
  ASSERT_GT(contents.size(), track + 4);
  EXPECT_EQ(Bytes(contents.begin() + track, contents.begin() + track + 4), (Bytes{0xFF, 0xFF, 0xFF, 0x7F}));
}

// Two samples make a record of 32 + 2 + 2 bytes whose length field says 4, low byte first in bytes
// 27 to 29.
TEST(SoundSource, DigitalSoundsAndTheEffectsFileHaveTheirLayout) {
  const Bytes record = MakeEffectRecord({1, 2}, 0xA5);
  ASSERT_EQ(record.size(), 36u);  // n + 32 with n = 2 samples + 2
  EXPECT_EQ(record[27], 4);
  EXPECT_EQ(record[28], 0);
  EXPECT_EQ(record[29], 0);
  EXPECT_EQ(record[30], 0xA5);
  EXPECT_EQ(record[32], 1);
  EXPECT_EQ(record[33], 2);
  EXPECT_EQ(record[34], 0);
  // The list holds WVhd with 8 bytes of data (16) and WVdt with the record (8 + 36), so 60 bytes;
  // in the WVhd data just byte 4, the priority, is set.
  const Bytes sound = MakeDigitalSound({1, 2}, 0xA5, 7);
  const Bytes head = {'S', 'O', 'U', ' ', 0, 0, 0, 8 + 8 + 8 + 36,  //
                      'W', 'V', 'h', 'd', 0, 0, 0, 8,   0, 0, 0, 0, 7, 0, 0, 0,  //
                      'W', 'V', 'd', 't', 0, 0, 0, 36};
  ASSERT_EQ(sound.size(), head.size() + 36);
  EXPECT_EQ(Bytes(sound.begin(), sound.begin() + static_cast<long>(head.size())), head);
  std::vector<uint32_t> offsets;
  // The table for two records ends at 16, and the second record starts at 16 + 36 = 52. A record
  // without samples still has its head and two zero bytes, so the file ends at 52 + 34 = 86.
  const Bytes file = BuildDigitalSoundFile({record, MakeEffectRecord({}, 0)}, &offsets);
  EXPECT_EQ(offsets, (std::vector<uint32_t>{16, 52}));
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 16), (Bytes{'M', 'S', 'O', 'U', 2, 0, 0, 0, 16, 0, 0, 0, 52, 0, 0, 0}));
  EXPECT_EQ(file.size(), 52u + 34);
  EXPECT_EQ(BuildDigitalSoundFile({}), (Bytes{'M', 'S', 'O', 'U', 0, 0, 0, 0}));
}

// A parsed line must give the same bytes as a direct call of the builder behind it. The room line
// adds no resource and the digital-fx line goes to a list of its own, so two resources and one
// effect come out.
TEST(SoundSource, ClassicSourceLinesBuildSoundsAndEffects) {
  ScopedDataFolder folder;
  folder.WriteFile("tune.music", Bytes{'t', 'r', 'a', 'c', 'k', '\n', '0', ' ', 'c', 'l', 'e', 'a', 'r', '-', 'l', 'o', 'o',
                                       'p', '\n'});
  const std::string base = std::filesystem::current_path().string();
  ClassicSource source;
  std::string error;
  ASSERT_TRUE(ParseClassicSource("room 1 name=first disk=1\n"
                                 "sound 2 room=1 music=tune.music\n"
                                 "sound 3 room=1 effect-hex=0102 rate=0xA5 priority=7\n"
                                 "digital-fx rate=0x80 hex=0304\n",
                                 base, &source, &error))
      << error;
  ASSERT_EQ(source.resources.size(), 2u);
  EXPECT_EQ(source.resources[0].contents, Build("track\n0 clear-loop\n"));
  EXPECT_EQ(source.resources[1].contents, MakeDigitalSound({1, 2}, 0xA5, 7));
  ASSERT_EQ(source.digitalEffects.size(), 1u);
  EXPECT_EQ(source.digitalEffects[0], MakeEffectRecord({3, 4}, 0x80));
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"sound 2 room=1 effect-hex=01\n", "an effect needs rate=<code>"},
      {"sound 2 room=1 hex=01 rate=3\n", "rate= and priority= belong to effect="},
      {"sound 2 room=1 music=tune.music effect-hex=01 rate=1\n", "a sound takes one of music=, effect= or raw contents"},
      {"sound 2 room=1 music=missing.music\n", "cannot read"},
      {"sound 2 room=1 effect-hex=01 rate=256\n", "'rate' value 256 out of range"},
      {"digital-fx hex=01\n", "digital-fx needs rate=<code>"},
      {"digital-fx rate=1 pan=3\n", "unknown digital-fx field 'pan'"},
  };
  // Each case gets a fresh source and a valid room line before it, so that the line under test is
  // what the parser refuses.
  for (const Case& c : cases) {
    ClassicSource other;
    std::string message;
    EXPECT_FALSE(ParseClassicSource(std::string("room 1 name=first disk=1\n") + c.line, base, &other, &message)) << c.line;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.line << " -> " << message;
  }
}

// Takes one effect the whole way: parse, build, write, read back. The expected file is the tag, a
// count of 1, the offset 12 and a record of 32 + 1 + 2 = 35 bytes, 47 bytes in all.
TEST(SoundSource, TheEffectsFileIsWrittenWithTheData) {
  ClassicSource source;
  ClassicData data;
  std::string error;
  ASSERT_TRUE(ParseClassicSource("maxs variables=200 bit-variables=256 room-objects=20 arrays=20 verbs=30 flobjects=4\n"
                                 "maxs inventory=20 rooms=4 scripts=4 sounds=4 charsets=2 costumes=2 objects=10\n"
                                 "room 1 name=first disk=1\ndigital-fx rate=1 hex=05\n",
                                 "", &source, &error))
      << error;
  ASSERT_TRUE(BuildClassicData(source, &data, &error)) << error;
  ScopedDataFolder folder;
  ASSERT_TRUE(WriteClassicData(data, std::filesystem::current_path().string(), &error)) << error;
  std::ifstream file(DigitalSoundFileName(), std::ios::binary);
  // Stream iterators read the bytes raw, where >> would skip those that look like white space.
  const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(DigitalSoundFileName(), "classic/monster.sou");
  EXPECT_EQ(bytes, BuildDigitalSoundFile({MakeEffectRecord({5}, 1)}));
}

}  // namespace
}  // namespace classic_builder
