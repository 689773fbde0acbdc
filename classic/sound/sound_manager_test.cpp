/*
 * Drives the sound manager from outside, through the numbered entry and the typed calls, and
 * checks answers, volumes, chunk lookup and saved bytes. The tests put sounds into the fixture's
 * table, start the system, give commands and then read back results, what the outputs recorded or
 * the saved block. The sound system is one shared state, so the order of steps within a test
 * matters, and a test that installs outputs of its own puts the fixture's back at the end. The
 * save tests rest on fixed byte offsets and must change together with the layout of the state.
 */
#include "classic/sound/sound_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "classic/sound/sound_format.h"
#include "classic/sound/sound_test_fixture.h"
#include "runtime/byte_order.h"
#include "tools/classic/sound_source.h"

namespace vrask {
namespace {

using sound_test::SoundFixture;
namespace sf = sound_format;

constexpr char kShortTune[] = "track\n0 note ch=0 key=60 vel=100 len=480\n";

class SoundManagerTest : public SoundFixture {
 protected:
  // Sounds 1, 2 and 3 are a music sound, a digital one and a mixed one. Number 9 stays free, and
  // the command table below uses it as the sound that is not loaded.
  void AddSounds() {
    Music(1, kShortTune);
    Effect(2, {128, 130, 126}, 0xA5, 5);
    // A sound with both kinds of chunk belongs to the music driver.
    std::vector<uint8_t> list = classic_builder::MakeSoundChunk(sf::kTagWVhd, std::vector<uint8_t>(8, 0));
    // BuildMusic gives a whole sound: a 4-byte tag, a 4-byte length, then the chunks. Skipping 8
    // bytes keeps only the chunks, so they can follow WVhd in one list that gets a single new
    // header.
    const std::vector<uint8_t> music = sound_test::BuildMusic(kShortTune);
    list.insert(list.end(), music.begin() + 8, music.end());
    table.Set(3, classic_builder::MakeSoundContents(list));
  }
};

TEST_F(SoundManagerTest, OnlyTheStartUpIsAcceptedBeforeItAndOnlyOnce) {
  AddSounds();
  // The numbers reach the manager's own commands and both drivers (256 music, 512 + 3 digital),
  // since the refusal has to come whichever way a number is dispatched.
  for (int number : {1, 2, 3, 6, 7, 8, 11, 12, 13, 17, 256, 512 + 3}) {
    EXPECT_EQ(SoundCommand(number, 1), -1) << number;
  }
  EXPECT_EQ(StartUp(), 0x10501000);
  ASSERT_EQ(record.deviceCount, 2);
  EXPECT_EQ(std::memcmp(record.devices[0].name, "GMD ", 4), 0);
  EXPECT_EQ(std::memcmp(record.devices[1].name, "SBL ", 4), 0);
  EXPECT_NE(shell.timerCallback, nullptr);  // the 3 ms timer runs while the system is started
  // The refused second start-up must leave the running system alone: the shut-down after it still
  // answers 0.
  EXPECT_EQ(StartUp(), -1);
  EXPECT_EQ(SoundCommand(1), 0);
  EXPECT_EQ(shell.timerCallback, nullptr);
  EXPECT_EQ(SoundCommand(7), -1);
}

TEST_F(SoundManagerTest, DriversStartInSlotOrderThreeTwoOneAndAFailureStartsNone) {
  // Both outputs write into one log: the digital driver opens its output before the music driver.
  struct Log {
    std::vector<std::string> lines;
  } log;
  struct Midi : MidiOutput {
    explicit Midi(Log* l) : log(l) {}
    void Open(int) override { log->lines.push_back("midi"); }
    Log* log;
  } midiLog(&log);
  struct Digital : RecordingDigitalOutput {
    explicit Digital(Log* l) : log(l) {}
    bool Open(int rate, int bits, int flags, int bytes, DigitalFill fill) override {
      // Logged before the base class can refuse, so a failed open leaves a line too. The count of
      // 3 below relies on it: digital and midi from the first start-up, then digital alone.
      log->lines.push_back("digital");
      return RecordingDigitalOutput::Open(rate, bits, flags, bytes, fill);
    }
    Log* log;
  } digitalLog(&log);
  // Set before StartUp, because the start-up is what opens the outputs.
  setSoundOutputs(&midiLog, &digitalLog);
  ASSERT_EQ(StartUp(), 0x10501000);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"digital", "midi"}));
  resetSoundSystem();
  // The digital driver's output refuses: nothing is started, no timer runs.
  digitalLog.refuse = true;
  EXPECT_EQ(StartUp(), -1);
  EXPECT_EQ(shell.timerCallback, nullptr);
  EXPECT_EQ(SoundCommand(7), -1);
  EXPECT_EQ(log.lines.size(), 3u);  // the music driver was never started
  // The two logging outputs are locals of this test, so the fixture's own go back in before they
  // are destroyed.
  setSoundOutputs(&midi, &digital);
}

TEST_F(SoundManagerTest, NumberedCommandsAnswerTheirResults) {
  AddSounds();
  ASSERT_EQ(StartUp(), 0x10501000);
  // Numbers from 256 split into slot and driver command: 768 + 5 is slot 3, which is empty, and
  // 1024 lies past the last slot. A volume outside 0-127 (128, -1 or 200 here) sets nothing and
  // answers the current one. Command 12 answers the owning slot, so sound 3 with both kinds of
  // chunk gives 1.
  struct Case {
    int number, a1, a2, result;
  } cases[] = {
      {0, 0, 0, -1},        {4, 0, 0, -1},     {5, 0, 0, -1},         {14, 0, 0, -1},   {15, 0, 0, -1},
      {-1, 0, 0, -1},       {1024, 0, 0, -1},  {768, 0, 0, -1},       {768 + 5, 1, 0, -1},
      {7, 0, 0, 127},       {6, 128, 0, 127},  {6, -1, 0, 127},       {12, 1, 0, 1},    {12, 2, 0, 2},
      {12, 3, 0, 1},        {12, 9, 0, 0},     {13, 9, 0, -1},        {9, 9, 0, -1},    {8, 9, 0, -1},
      {10, 1, 0, 0},        {10, 2, 0, -1},    {16, 1, 8, -1},        {16, 9, 1, -1},   {17, 8, 10, -1},
      {17, 3, 200, 127},    {18, -1, 1, -1},   {18, 3, 2, 0},         {13, 1, 0, 0},    {512 + 3, 2, 0, -1},
      {256 + 26, 1, 0, -1}, {256 + 17, 1, 0, -1}, {256 + 24, 0, 0, 0}, {512 + 4, 2, 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(SoundCommand(c.number, c.a1, c.a2), c.result) << c.number << " " << c.a1;
}

TEST_F(SoundManagerTest, GroupVolumesFollowTheIntegerFormulas) {
  ASSERT_NE(StartUp(), -1);
  for (int g = 0; g < 8; ++g) EXPECT_EQ(groupVolumeOf(g), 127) << g;  // full after the start-up
  // The 1 is added to the setting, so 127 counts as 128 / 128 and passes the master through
  // unchanged, while (0 + 1) x 127 / 128 rounds down to 0. settingLast picks which command comes
  // second, because both 6 and 17 must bring the group's volume up to date.
  struct Case {
    int master, group, setting, groupVolume;
    bool settingLast;  // the group was set after the master
  } cases[] = {
      {127, 3, 96, 96, true},   // (96 + 1) x 127 / 128
      {127, 2, 0, 0, true},     // a group at 0 is silent under a full master
      {0, 1, 127, 0, false},    // a master at 0 silences every group
      {127, 4, 127, 127, true},
      {100, 5, 63, 50, false},  // 100 x (63 + 1) / 128
      {100, 6, 10, 8, true},    // (10 + 1) x 100 / 128
      {127, 7, 127, 127, false},  // full under a full master, whichever is set last
      {101, 0, 100, 79, false},   // 101 x (100 + 1) / 128 = 79.7: rounded down
      {101, 1, 100, 79, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    if (c.settingLast) {
      EXPECT_EQ(SoundCommand(6, c.master), c.master);
      EXPECT_EQ(SoundCommand(17, c.group, c.setting), c.setting);
    } else {
      EXPECT_EQ(SoundCommand(17, c.group, c.setting), c.setting);
      EXPECT_EQ(SoundCommand(6, c.master), c.master);
    }
    EXPECT_EQ(groupVolumeOf(c.group), c.groupVolume);
  }
  // A number outside groups 0-7 follows the master alone. The last case left the master at 101, so
  // these checks cannot pass just by meeting the default of 127.
  EXPECT_EQ(groupVolumeOf(kNoGroup), soundMasterVolume());
  EXPECT_EQ(groupVolumeOf(8), soundMasterVolume());
}

TEST_F(SoundManagerTest, ChunkSearchDescendsIntoGmdAndStaysInsideTheSound) {
  ASSERT_NE(StartUp(), -1);
  auto chunk = [](const char* tag, std::vector<uint8_t> data) {
    return classic_builder::MakeSoundChunk(qon::MakeTag(tag[0], tag[1], tag[2], tag[3]), data);
  };
  auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  const auto mdhd = chunk("MDhd", {0, 1, 1, 0xE0});
  const auto adl = chunk("ADL ", {1, 2, 3});
  // Found chunks are told apart by their data length: in "second of a tag" the first MDhd has 4
  // bytes and the second 2, so a length of 2 proves that the index was used.
  struct Case {
    const char* name;
    std::vector<uint8_t> contents;
    uint32_t tag;
    int index;
    int dataLength;  // -1: not found
  } cases[] = {
      {"plain list", classic_builder::MakeSoundContents(join({chunk("ABCD", {9}), mdhd})), sf::kTagMDhd, 0, 4},
      {"second of a tag", classic_builder::MakeSoundContents(join({mdhd, chunk("MDhd", {1, 2})})), sf::kTagMDhd, 1, 2},
      {"inside GMD after ADL", classic_builder::MakeSoundContents(join({adl, chunk("GMD ", mdhd)})), sf::kTagMDhd, 0, 4},
      {"device list without GMD", classic_builder::MakeSoundContents(join({adl, mdhd})), sf::kTagMDhd, 0, 4},
      {"chunk longer than the list", [&] {
         auto c = classic_builder::MakeSoundContents(mdhd);
         // Offset 12 is the 8-byte list header plus the chunk's own 4-byte tag.
         qon::StoreBE32(c.data() + 12, 5);  // MDhd claims 5 bytes of a 4-byte rest
         return c;
       }(), sf::kTagMDhd, 0, -1},
      {"list longer than the sound", [&] {
         auto c = classic_builder::MakeSoundContents(mdhd);
         // Offset 4 holds the list length. A claim of 100000 is cut to the bytes the sound has, so
         // the complete MDhd inside is still found, unlike a chunk whose own length runs over.
         qon::StoreBE32(c.data() + 4, 100000);
         return c;
       }(), sf::kTagMDhd, 0, 4},
      {"header cut short", {'S', 'O', 'U', ' ', 0, 0}, sf::kTagMDhd, 0, -1},
      {"empty list", classic_builder::MakeSoundContents({}), sf::kTagMDhd, 0, -1},
      {"truncated chunk header", classic_builder::MakeSoundContents({'M', 'D', 'h'}), sf::kTagMDhd, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table.Set(7, c.contents);
    const SoundChunk found = findSoundChunk(7, c.tag, c.index);
    if (c.dataLength < 0) {
      EXPECT_FALSE(found);
    } else {
      ASSERT_TRUE(found);
      EXPECT_EQ(found.length, static_cast<uint32_t>(c.dataLength));
    }
  }
  EXPECT_FALSE(findSoundChunk(99, sf::kTagMDhd, 0));  // not loaded
}

// Starts at a value that is neither 0 nor 7, so a callback that never ran cannot pass for one that
// saw a cleared context.
int g_seenContext = -99;
void readContext(void*, void*) { g_seenContext = getCallContext(); }

TEST_F(SoundManagerTest, TheCallContextIsClearedAroundEveryCommandAndRestored) {
  ASSERT_NE(StartUp(), -1);
  {
    // setCallContext wants the sound lock held. The scope gives it back before the command below.
    SoundLockGuard guard;
    setCallContext(7);
  }
  EXPECT_EQ(soundCallBack(&readContext, nullptr, nullptr), 0);
  EXPECT_EQ(g_seenContext, 0);
  EXPECT_EQ(getCallContext(), 7);
  EXPECT_EQ(soundCallBack(nullptr, nullptr, nullptr), -1);
}

TEST_F(SoundManagerTest, SavedStateIsTheVersionWordAndTheMusicBlock) {
  ASSERT_NE(StartUp(), -1);
  // The 0xEE fill makes writes visible: the players' area must turn to 0, which proves that the
  // zeros are written, and byte 3548 must stay 0xEE.
  std::vector<uint8_t> block(4000, 0xEE);
  EXPECT_EQ(soundSaveState(block.data(), 3547), -1);
  EXPECT_EQ(soundSaveState(block.data(), 3), -1);
  // 3548 is 4 for the version word, 1248 for the players, 2072 for the trigger queue and 224 from
  // the fades on.
  ASSERT_EQ(soundSaveState(block.data(), static_cast<int>(block.size())), 3548);
  EXPECT_EQ(qon::LoadLE32(block.data()), 0x10501000u);
  EXPECT_EQ(block[3548], 0xEE);  // nothing past the state
  // Idle players and unwritten bytes are zeros.
  for (int i = 4; i < 4 + 1248; ++i) ASSERT_EQ(block[i], 0) << i;
}

TEST_F(SoundManagerTest, APlayingPlayerIsSavedFieldByField) {
  // The end lies at 20:0, far behind the one step below, so the player is still active when it is
  // saved.
  Music(1, "track\n0 on ch=2 key=1 vel=1\n20:0 end\n");
  ASSERT_NE(StartUp(), -1);
  ASSERT_EQ(SoundCommand(8, 1), 0);
  Step();  // a part on channel 2
  ASSERT_EQ(SoundCommand(256 + 1, 1, 90), 0);      // priority
  ASSERT_EQ(SoundCommand(256 + 2, 1, 100), 0);     // volume
  ASSERT_EQ(SoundCommand(256 + 3, 1, -5), 0);      // pan
  ASSERT_EQ(SoundCommand(256 + 4, 1, 0, -3), 0);   // transpose
  ASSERT_EQ(SoundCommand(256 + 6, 1, 64), 0);      // speed
  ASSERT_EQ(SoundCommand(256 + 9, 1, 2, 1, 0, 5, 7), 0);  // loop
  ASSERT_EQ(SoundCommand(256 + 22, 1, 2, 60), 0);  // part volume of channel 2
  ASSERT_EQ(SoundCommand(256 + 12, 1, 0, 44), 0);  // jump hook
  // No step follows, so the fade has not moved yet: the player's volume and the fade's current
  // volume are both still 100 in the block.
  ASSERT_EQ(SoundCommand(256 + 13, 1, 10, 30), 0); // a fade
  std::vector<uint8_t> block(3548);
  ASSERT_EQ(soundSaveState(block.data(), 3548), 3548);
  const uint8_t* p = block.data() + 4;  // player 0's record
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(qon::LoadLE32(p + 4), 1u);       // sound
  EXPECT_EQ(qon::LoadLE32(p + 8), 0xFFFFu);  // no group
  EXPECT_EQ(p[12], 90);
  EXPECT_EQ(p[13], 100);
  // Signed values are stored as single bytes: pan -5 is 256 - 5 = 251, and transpose -3 below is
  // 253.
  EXPECT_EQ(p[14], 251);
  EXPECT_EQ(p[15], 253);
  EXPECT_EQ(p[16], 0);
  EXPECT_EQ(qon::LoadLE32(p + 20), 0u);      // track
  EXPECT_EQ(qon::LoadLE32(p + 24), 1u);      // beat
  EXPECT_EQ(p[32], 64);                      // speed
  EXPECT_EQ(qon::LoadLE32(p + 36), 2u);      // loop count, start (1, 0), end (5, 7)
  EXPECT_EQ(qon::LoadLE32(p + 40), 1u);
  EXPECT_EQ(qon::LoadLE32(p + 48), 5u);
  EXPECT_EQ(qon::LoadLE32(p + 52), 7u);
  EXPECT_EQ(p[56 + 2], 1);                   // part on, channel 2
  EXPECT_EQ(p[56 + 3], 129);                 // no part on channel 3
  EXPECT_EQ(p[72 + 2], 60);                  // part volume, channel 2
  EXPECT_EQ(p[88], 44);                      // the hooks
  EXPECT_EQ(p[154], 0);
  EXPECT_EQ(p[155], 0);
  // The fades follow the version word, the players and the queue, at 4 + 1248 + 2072 = 3324.
  const uint8_t* fade = block.data() + 4 + 1248 + 2072;
  EXPECT_EQ(fade[0], 1);
  EXPECT_EQ(qon::LoadLE32(fade + 4), 0u);    // player 0, by index
  EXPECT_EQ(fade[8], 100);
  EXPECT_EQ(qon::LoadLE32(fade + 12), 30u);
  EXPECT_EQ(static_cast<int8_t>(fade[20]), -3);  // (10 - 100) / 30
  EXPECT_EQ(static_cast<int8_t>(fade[21]), -1);
  EXPECT_EQ(fade[22], 0);
}

TEST_F(SoundManagerTest, ABadStateIsRefusedWithNothingChanged) {
  Music(1, kShortTune);
  ASSERT_NE(StartUp(), -1);
  ASSERT_EQ(SoundCommand(8, 1), 0);
  // Gives the queue something to lose, so a refused restore that had already touched it would show
  // in the answer of command 256 + 23.
  ASSERT_EQ(SoundCommand(256 + 14, 1, 3), 0);  // a trigger in the queue
  std::vector<uint8_t> good(3548);
  ASSERT_EQ(soundSaveState(good.data(), 3548), 3548);
  const int queueAt = 4 + 1248;
  const int fadesAt = queueAt + 2072;
  // Copies the good block and overwrites four bytes, so a case built with it alone differs from a
  // valid state in one place and is refused for that reason only.
  auto with = [&](int at, uint32_t value) {
    std::vector<uint8_t> bad = good;
    qon::StoreLE32(bad.data() + at, value);
    return bad;
  };
  // The queue is a 24-byte head and 64 items of 32 bytes (24 + 64 x 32 = 2072), so 64 is the first
  // index past the ring, and the unknown kind lands in item 5 at 24 + 160. Players are numbered
  // 0-7, which makes 8 the first bad one.
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    int size;
  } cases[] = {
      {"cut short", good, 3547},
      {"other version word", with(0, 0x10501001), 3548},
      {"head past the ring", with(queueAt, 64), 3548},
      {"negative tail", with(queueAt + 4, 0xFFFFFFFF), 3548},
      {"item of an unknown kind", with(queueAt + 24 + 32 * 5, 2), 3548},
      {"fade of a player 8", with(fadesAt + 4, 8), 3548},
      {"active fade without a player", [&] {
         auto bad = with(fadesAt + 4, 0xFFFFFFFF);
         // Byte 0 of a fade is its active flag, so this case joins a running fade with player -1.
         bad[fadesAt] = 1;
         return bad;
       }(), 3548},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(soundRestoreState(c.block.data(), c.size), -1);
    EXPECT_EQ(SoundCommand(13, 1), 1);          // still playing
    EXPECT_EQ(SoundCommand(256 + 23, 1), 1);  // the trigger still waits at the head
  }
  EXPECT_EQ(soundRestoreState(good.data(), 3548), 0);
  EXPECT_EQ(SoundCommand(13, 1), 0);  // a restore stops every sound first
  EXPECT_EQ(SoundCommand(256 + 23, 1), 1);  // and takes the queue back
}

TEST_F(SoundManagerTest, ATimerStepDoesNotRunInsideAnother) {
  // The notes lie on ticks 0, 1 and 2. One period reaches the first two, and the third is left for
  // an extra step to strike, which would show in the recorded bytes.
  Music(1, "track\n0 on ch=0 key=60 vel=100\n1 on ch=0 key=61 vel=100\n2 on ch=0 key=62 vel=100\n");
  ASSERT_NE(StartUp(), -1);
  ASSERT_EQ(SoundCommand(8, 1), 0);
  // An output that steps the timer again from inside a send.
  struct Reentering : RecordingMidiOutput {
    void Send(const uint8_t* data, int length) override {
      RecordingMidiOutput::Send(data, length);
      // The count goes up before the nested call, so only the first send steps the timer.
      // Otherwise a nested step that did run would send and re-enter again without end.
      if (nested++ == 0) soundTimerCallback();
    }
    int nested = 0;
  } output;
  // Swapped in after the start command but before the first step, so it receives the notes.
  setSoundOutputs(&output, &digital);
  Step();
  // The nested step did nothing: one period moved 2 ticks (2.88) and struck two notes.
  EXPECT_EQ(soundSystem().sequencer.sequencers[0].totalTicks, 2);
  EXPECT_EQ(output.bytes, (std::vector<uint8_t>{0x99, 60, 100, 0x99, 61, 100}));
  setSoundOutputs(&midi, &digital);
}

}  // namespace
}  // namespace vrask
