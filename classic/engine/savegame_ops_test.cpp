#include "classic/engine/savegame_ops.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/savegame_format.h"
#include "classic/engine/savegame_state.h"
#include "classic/engine/savegame_validation.h"
#include "classic/engine/variables.h"
#include "classic/engine/verb_ops.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/host_hooks.h"
#include "classic/host/running_engine_test_support.h"
#include "classic/sound/sound_ops.h"
#include "runtime/byte_order.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

using test_support::RunningEngine;
using test_support::SaveSlots;
using Bytes = std::vector<uint8_t>;

constexpr size_t kSlotBytes = 64 * 1024;

// The savegame a slot's buffer holds: the bytes of its SAVE chunk.
Bytes savedStream(int slot) {
  const std::vector<char>& buffer = SaveSlots::buffers()[slot];
  if (buffer.size() < 8) return {};
  const uint32_t length = qon::LoadBE32(reinterpret_cast<const uint8_t*>(buffer.data()) + 4);
  if (length > buffer.size()) return {};
  return Bytes(buffer.begin(), buffer.begin() + length);
}

// The slot's buffer holds exactly these bytes.
void putStream(int slot, const Bytes& stream) {
  SaveSlots::buffers()[slot].assign(stream.begin(), stream.end());
}

// The resources a savegame lists as in use, for messages.
std::string usedList(const Bytes& stream) {
  SaveLayout layout;
  char message[160];
  if (validateSaveStream(stream.data(), static_cast<uint32_t>(stream.size()), savegameLimits(), &layout, message,
                         sizeof(message)) != SaveCheck::kOk) {
    return message;
  }
  std::string text;
  for (const SaveUsedEntry& entry : layout.used) {
    text += std::to_string(entry.type) + "/" + std::to_string(entry.number) + ":" + std::to_string(entry.flags) + " ";
  }
  return text;
}

class SavegameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int slot : {3, 4, 5, 6, 7, 8}) SaveSlots::SetSize(slot, kSlotBytes);
  }
  // Three passes into the demo. A save asks for every verb to be drawn again,
  // so the demo's verbs print in its charset 1.
  static void Start(RunningEngine& engine) {
    ASSERT_TRUE(engine.started());
    engine.Frames(3);
    ASSERT_TRUE(engine.OnEngine([] {
      for (int slot = 1; slot < verbSlotCount(); ++slot) setVerbField(slot, verb_record::kCharset, 1);
    }));
  }
};

// The demo mid-game: the ego walks towards the key. After the save the
// player picks the key up; the load puts everything back, and a save right
// after the load is the same savegame byte for byte. (No actor 1-3 is the
// current actor here, so the load sends the input script no event that would
// change the game on its own, variables 70 and 71 already hold what a load
// leaves in them, and no music plays: a load takes the sound state back but
// starts no music player again.)
TEST_F(SavegameTest, SaveByCommandThenLoadByCommandPutsEverythingBack) {
  RunningEngine engine(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
  Start(engine);
  ASSERT_TRUE(engine.OnEngine([] {
    writeVariable(1, 4);
    writeVariable(70, 1);
    writeVariable(71, 203);
    stopAllSounds();
  }));
  int result = 0, keyOwner = 0, egoX = 0, inventory = -1;
  // No time passes around the save and around the load, so the tick counter
  // the load puts back is still the one a save sees.
  engine.SetTicksPerFrame(0);
  ASSERT_TRUE(engine.Command(kCmdSaveGame, 3, [&] {
    result = readVariable(71);
    writeVariable(71, 203);
    keyOwner = getOwner(100);
    egoX = actorRecord(1).x;
  }));
  EXPECT_EQ(result, 201);
  EXPECT_EQ(keyOwner, 15) << "the key lies in the hall";
  const Bytes first = savedStream(3);
  ASSERT_FALSE(first.empty());

  // Change things: the ego walks on and takes the key.
  engine.SetTicksPerFrame(4);
  ASSERT_TRUE(engine.OnEngine([] { writeVariable(1, 1); }));
  hostPostKey(112);
  engine.Frames(1);
  hostSetMousePos(104, 116);
  vraskState().host.latchedButtons |= 1;
  engine.Frames(6);
  ASSERT_TRUE(engine.OnEngine([&] { EXPECT_EQ(getOwner(100), 1) << "the ego took the key"; }));

  bool secondSaved = false;
  int x = 0, owner = 0;
  engine.SetTicksPerFrame(0);
  ASSERT_TRUE(engine.Command(kCmdLoadGame, 3, [&] {
    result = readVariable(71);
    owner = getOwner(100);
    x = actorRecord(1).x;
    inventory = inventoryCount(1);
    secondSaved = runSaveRequest(4);  // as the save command saves, with the default cursor showing
  }));
  EXPECT_EQ(result, 203);
  EXPECT_EQ(owner, keyOwner);
  EXPECT_EQ(x, egoX);
  EXPECT_EQ(inventory, 0);
  ASSERT_TRUE(secondSaved);
  const Bytes second = savedStream(4);
  ASSERT_EQ(second.size(), first.size()) << usedList(first) << "\n" << usedList(second);
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "first difference at byte " << i;
}

// The input script (the demo's script 2, variable 32) is started with the
// arguments of a click on verb 102 + the current actor (1): (1, 103, 1).
TEST_F(SavegameTest, ALoadTellsTheInputScriptWhichActorIsCurrent) {
  RunningEngine engine(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
  Start(engine);
  ASSERT_TRUE(engine.OnEngine([] {
    ASSERT_TRUE(saveGameSlot(5));
    ClassicMessageRing::Ring* staged = ClassicMessageRing::Staging();
    ASSERT_NE(staged, nullptr);
    staged->Clear();
    ASSERT_TRUE(loadGameSlot(5));
    std::vector<std::string> started;
    ClassicMessage message;
    while (staged->Pop(&message)) {
      if (message.type != kMsgScriptStarted) continue;
      std::string text = std::to_string(qon::LoadLE16(message.payload));
      for (int i = 0; i < 3; ++i) text += " " + std::to_string(static_cast<int16_t>(qon::LoadLE16(message.payload + 2 + 2 * i)));
      started.push_back(text);
    }
    EXPECT_NE(std::find(started.begin(), started.end(), std::to_string(readVariable(32)) + " 1 103 1"), started.end())
        << "scripts started: " << ::testing::PrintToString(started);
  }));
}

// Every refused load leaves the game exactly as it was: a save made after the
// refusal equals the one made before it.
TEST_F(SavegameTest, DamagedSavesAreRefusedAndTheGameIsUntouched) {
  RunningEngine engine(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
  Start(engine);
  Bytes good;
  ASSERT_TRUE(engine.OnEngine([&] {
    ASSERT_TRUE(saveGameSlot(5));
    good = savedStream(5);
  }));
  ASSERT_GT(good.size(), 100u);
  auto flipped = [&](size_t at) {
    Bytes bytes = good;
    bytes[at] ^= 0x10;
    return bytes;
  };
  auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)); };
  const struct {
    const char* what;
    Bytes stream;
  } cases[] = {
      {"empty", {}},
      {"only the SAVE header", cut(8)},
      {"cut inside VARS", cut(40)},
      {"cut in half", cut(good.size() / 2)},
      {"last byte missing", cut(good.size() - 1)},
      {"tag", flipped(1)},
      {"SAVE length", flipped(7)},
      {"VARS length", flipped(15)},
      {"version word", flipped(17)},
      {"a room field", flipped(70)},
      {"a variable", flipped(good.size() / 3)},
      {"the middle", flipped(good.size() / 2)},
      {"the USED end mark", flipped(good.size() - 1)},
  };
  for (const auto& c : cases) {
    putStream(6, c.stream);
    bool loaded = true;
    Bytes before, after;
    ASSERT_TRUE(engine.OnEngine([&] {
      ASSERT_TRUE(saveGameSlot(5));
      before = savedStream(5);
      // Another version is refused with a warning box, which waits for a key.
      hostPostKey('z');
      loaded = loadGameSlot(6);
      hostPostKey(0);
      ASSERT_TRUE(saveGameSlot(7));
      after = savedStream(7);
    }));
    EXPECT_FALSE(loaded) << c.what;
    EXPECT_EQ(after, before) << c.what << ": the refused load changed the game";
  }
}

// What can be told of a savegame without the running game: a change anywhere
// in the SAVE chunk breaks its checksum, a cut or a missing chunk header is no
// savegame; bytes behind the chunk and another version (its checksum made
// good) are for the engine's own checks to refuse.
TEST_F(SavegameTest, TheIntegrityCheckTellsDamageWithoutTheGame) {
  RunningEngine engine(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
  Start(engine);
  Bytes good;
  ASSERT_TRUE(engine.OnEngine([&] {
    ASSERT_TRUE(saveGameSlot(5));
    good = savedStream(5);
  }));
  ASSERT_GT(good.size(), 100u);
  const uint32_t checksumAt = 8 + qon::LoadBE32(good.data() + 12) - 4;
  auto changed = [&](const std::function<void(Bytes&)>& change) {
    Bytes bytes = good;
    change(bytes);
    return bytes;
  };
  auto checksumRedone = [&](Bytes bytes) {
    const uint32_t checksum = saveStreamChecksum(bytes.data(), static_cast<uint32_t>(good.size()), checksumAt);
    qon::StoreLE32(bytes.data() + checksumAt, checksum);
    return bytes;
  };
  const struct {
    const char* what;
    Bytes stream;
    SaveCheck expected;
  } cases[] = {
      {"as saved", good, SaveCheck::kOk},
      {"zeros behind the chunk", changed([](Bytes& b) { b.resize(b.size() + 4096, 0); }), SaveCheck::kOk},
      {"another version", checksumRedone(changed([](Bytes& b) { b[17] ^= 1; })), SaveCheck::kOk},
      {"a bit of the version word", changed([](Bytes& b) { b[17] ^= 1; }), SaveCheck::kDamaged},
      {"a bit in the middle", changed([](Bytes& b) { b[b.size() / 2] ^= 0x20; }), SaveCheck::kDamaged},
      {"the last byte", changed([](Bytes& b) { b.back() ^= 0x01; }), SaveCheck::kDamaged},
      {"the checksum", changed([&](Bytes& b) { b[checksumAt] ^= 0x80; }), SaveCheck::kDamaged},
      {"a zeroed run", changed([](Bytes& b) { std::fill(b.begin() + 40, b.begin() + 140, 0); }), SaveCheck::kDamaged},
      {"all zeros", Bytes(good.size(), 0), SaveCheck::kNotASave},
      {"cut by one byte", Bytes(good.begin(), good.end() - 1), SaveCheck::kNotASave},
      {"only the headers", Bytes(good.begin(), good.begin() + 16), SaveCheck::kNotASave},
      {"the SAVE length", changed([](Bytes& b) { b[4] ^= 0x40; }), SaveCheck::kNotASave},
      {"a VARS too short for its checksum",
       changed([](Bytes& b) { qon::StoreBE32(b.data() + 12, 8 + 4); }), SaveCheck::kDamaged},
      {"empty", Bytes(), SaveCheck::kNotASave},
  };
  for (const auto& c : cases) {
    char message[160] = {};
    EXPECT_EQ(checkSaveStreamIntegrity(c.stream.data(), static_cast<uint32_t>(c.stream.size()), message,
                                       sizeof(message)),
              c.expected)
        << c.what << ": " << message;
  }
}

// A load the host asks for by command and the engine refuses: the frames held
// for it come free at once with the game as it was, variable 71 says refused,
// and another version's savegame is refused without the engine's warning box
// (which would wait for a key over the held frames).
TEST_F(SavegameTest, ARefusedCommandLoadLetsTheHeldFramesGoWithoutAWarning) {
  RunningEngine engine(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
  Start(engine);
  Bytes good;
  int room = 0;
  ASSERT_TRUE(engine.OnEngine([&] {
    writeVariable(122, 5);
    ASSERT_TRUE(saveGameSlot(5));
    writeVariable(122, 0);
    good = savedStream(5);
    room = vraskState().currentRoom;
  }));
  Bytes damaged = good;
  damaged[damaged.size() / 2] ^= 0x20;
  for (const Bytes& stream : {good, damaged}) {
    putStream(6, stream);
    ClassicFrameSnapshot::SetHold(true);
    int result = 0;
    bool held = true;
    uint8_t ready = 0, shownRoom = 0;
    // A warning box would wait for a key, and the command would never end.
    ASSERT_TRUE(engine.Command(kCmdLoadGame, 6, [&] {
      result = readVariable(71);
      held = ClassicFrameSnapshot::IsHeld();
      ready = ClassicFrameSnapshot::Latest().ready;
      shownRoom = ClassicFrameSnapshot::Latest().engineRoom;
    }));
    EXPECT_EQ(result, 204);
    EXPECT_FALSE(held);
    EXPECT_EQ(ready, 1) << "no frame of the game as it was";
    EXPECT_EQ(shownRoom, room);
  }
}

// A talk showing at the save: the printer's state and where each print slot
// stands come back with the load, field for field.
TEST_F(SavegameTest, TheTalkInProgressAndThePrintPositionsComeBack) {
  RunningEngine engine(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
  Start(engine);
  ASSERT_TRUE(engine.OnEngine([] {
    TalkState& k = vraskState().talk;
    const TalkState idle = k;
    const PrintSlot idleSlots[kPrintSlots] = {scriptState().printSlots[0], scriptState().printSlots[1],
                                              scriptState().printSlots[2], scriptState().printSlots[3]};
    auto distinct = [](TalkState& t, PrintSlot* slots, int seed) {
      t.state = seed == 1 ? kTalkPartPending : kTalkDone;
      t.keepText = seed == 1;
      std::snprintf(reinterpret_cast<char*>(t.buffer), sizeof(t.buffer), "Talk %d, second part", seed);
      t.buffer[kTalkBufferSize - 1] = static_cast<uint8_t>(seed);
      t.position = static_cast<uint16_t>(6 + seed);
      std::snprintf(reinterpret_cast<char*>(t.firstBuffer), sizeof(t.firstBuffer), "First %d", seed);
      t.firstPosition = static_cast<uint16_t>(2 * seed);
      t.firstState = seed == 1 ? kTalkDone : kTalkIdle;
      t.colour = static_cast<uint8_t>(10 + seed);
      t.charset = 1 + seed;
      t.animationRunning = seed == 1;
      t.textDrawing = seed != 1;
      t.messageStackTop = 0;
      for (int n = 0; n < kPrintSlots; ++n) {
        slots[n].currentX = 100 * seed + n;
        slots[n].currentY = -3 * seed - n;
        slots[n].drawnLeft = n == 3 ? -1 : 10 * seed + n;
        slots[n].drawnTop = 20 + seed;
        slots[n].drawnRight = 300 - seed;
        slots[n].drawnBottom = 150 + n;
      }
    };
    distinct(k, scriptState().printSlots, 1);
    const TalkState saved = k;
    const std::vector<PrintSlot> savedSlots(scriptState().printSlots, scriptState().printSlots + kPrintSlots);
    ASSERT_TRUE(saveGameSlot(5));
    distinct(k, scriptState().printSlots, 2);
    ASSERT_TRUE(loadGameSlot(5));
    const TalkState& back = vraskState().talk;
    EXPECT_EQ(back.state, saved.state);
    EXPECT_EQ(back.keepText, saved.keepText);
    EXPECT_EQ(0, std::memcmp(back.buffer, saved.buffer, sizeof(back.buffer)));
    EXPECT_EQ(back.position, saved.position);
    EXPECT_EQ(0, std::memcmp(back.firstBuffer, saved.firstBuffer, sizeof(back.firstBuffer)));
    EXPECT_EQ(back.firstPosition, saved.firstPosition);
    EXPECT_EQ(back.firstState, saved.firstState);
    EXPECT_EQ(back.colour, saved.colour);
    EXPECT_EQ(back.charset, saved.charset);
    EXPECT_EQ(back.animationRunning, saved.animationRunning);
    EXPECT_EQ(back.textDrawing, saved.textDrawing);
    for (int n = 0; n < kPrintSlots; ++n) {
      const PrintSlot& slot = scriptState().printSlots[n];
      const PrintSlot& want = savedSlots[static_cast<size_t>(n)];
      EXPECT_EQ(slot.currentX, want.currentX) << n;
      EXPECT_EQ(slot.currentY, want.currentY) << n;
      EXPECT_EQ(slot.drawnLeft, want.drawnLeft) << n;
      EXPECT_EQ(slot.drawnTop, want.drawnTop) << n;
      EXPECT_EQ(slot.drawnRight, want.drawnRight) << n;
      EXPECT_EQ(slot.drawnBottom, want.drawnBottom) << n;
    }
    // Back to the quiet printer before the engine runs on.
    k = idle;
    for (int n = 0; n < kPrintSlots; ++n) scriptState().printSlots[n] = idleSlots[n];
  }));
}

// Printer values the engine indexes or computes with are checked like the rest:
// a save holding one out of range is refused and the game stays as it was.
TEST_F(SavegameTest, APrinterStateOutOfRangeIsRefused) {
  RunningEngine engine(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
  Start(engine);
  const struct {
    const char* what;
    void (*spoil)(TalkState&, PrintSlot&);
  } cases[] = {
      {"talk state", [](TalkState& t, PrintSlot&) { t.state = 7; }},
      {"first-language state", [](TalkState& t, PrintSlot&) { t.firstState = 2; }},
      {"talk position", [](TalkState& t, PrintSlot&) { t.position = kTalkBufferSize; }},
      {"first-language position", [](TalkState& t, PrintSlot&) { t.firstPosition = 0xFFFF; }},
      {"talk charset", [](TalkState& t, PrintSlot&) { t.charset = 256; }},
      {"message stack top", [](TalkState& t, PrintSlot&) { t.messageStackTop = kMessageStackSize + 1; }},
      {"print x", [](TalkState&, PrintSlot& p) { p.currentX = 40000; }},
      {"drawn bottom", [](TalkState&, PrintSlot& p) { p.drawnBottom = -40000; }},
  };
  for (const auto& c : cases) {
    bool loaded = true;
    Bytes before, after;
    ASSERT_TRUE(engine.OnEngine([&] {
      const TalkState talk = vraskState().talk;
      const PrintSlot slot = scriptState().printSlots[1];
      c.spoil(vraskState().talk, scriptState().printSlots[1]);
      ASSERT_TRUE(saveGameSlot(6));
      vraskState().talk = talk;
      scriptState().printSlots[1] = slot;
      ASSERT_TRUE(saveGameSlot(5));
      before = savedStream(5);
      loaded = loadGameSlot(6);
      ASSERT_TRUE(saveGameSlot(7));
      after = savedStream(7);
    }));
    EXPECT_FALSE(loaded) << c.what;
    EXPECT_EQ(after, before) << c.what << ": the refused load changed the game";
  }
}

TEST_F(SavegameTest, AnotherVersionIsRefusedAndTheVariablesThatLiveOutsideSavesStay) {
  RunningEngine engine(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
  Start(engine);
  ASSERT_TRUE(engine.OnEngine([&] {
    writeVariable(122, 5);
    ASSERT_TRUE(saveGameSlot(5));
    writeVariable(122, 0);
    hostPostKey('z');  // the key that closes the warning box
    EXPECT_FALSE(loadGameSlot(5)) << "a savegame of another version";
    hostPostKey(0);
    ASSERT_TRUE(saveGameSlot(6));
    // Variable 122 is one of them, and it makes the version: it stays 0 here.
    for (int v : {120, 121, 123, 124}) writeVariable(v, v * 3);
    writeVariable(80, 77);
    ASSERT_TRUE(loadGameSlot(6));
    for (int v : {120, 121, 123, 124}) EXPECT_EQ(readVariable(v), v * 3) << "variable " << v << " keeps its value";
    EXPECT_EQ(readVariable(80), 0) << "every other variable comes from the save";
  }));
}

// The demo's data carry a save version (variable 122, set by its boot
// script): a savegame of its earlier data, which set none and whose rooms lie
// elsewhere in the data files, is refused instead of loaded.
TEST_F(SavegameTest, ASavegameOfTheDemosEarlierDataIsRefused) {
  RunningEngine engine(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
  Start(engine);
  ASSERT_TRUE(engine.OnEngine([&] {
    const int version = readVariable(122);
    writeVariable(122, 0);  // as the earlier data left it
    ASSERT_TRUE(saveGameSlot(5));
    writeVariable(122, version);
    hostPostKey('z');  // the key that closes the warning box
    EXPECT_FALSE(loadGameSlot(5)) << "the demo's data set no save version of their own";
    hostPostKey(0);
  }));
}

TEST_F(SavegameTest, TooSmallABufferFailsBeforeOneByteOfItChanges) {
  RunningEngine engine(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
  Start(engine);
  uint32_t needed = 0;
  ASSERT_TRUE(engine.OnEngine([&] {
    ASSERT_TRUE(saveGameSlot(savefmt::kMeasureSlot));
    needed = lastSaveSize();
  }));
  ASSERT_GT(needed, 0u);
  SaveSlots::SetSize(8, needed - 1, '\x5A');
  int result = 0;
  ASSERT_TRUE(engine.Command(kCmdSaveGame, 8, [&] { result = readVariable(71); }));
  EXPECT_EQ(result, 202);
  for (char c : SaveSlots::buffers()[8]) ASSERT_EQ(c, '\x5A');
  SaveSlots::SetSize(8, needed + 3548 + 10, '\x5A');  // a full save also holds the sound state
  ASSERT_TRUE(engine.Command(kCmdSaveGame, 8, [&] { result = readVariable(71); }));
  EXPECT_EQ(result, 201);
  int unknownSlot = 0;
  ASSERT_TRUE(engine.Command(kCmdLoadGame, 42, [&] { unknownSlot = readVariable(71); }));
  EXPECT_EQ(unknownSlot, 204) << "a slot without a buffer";
}

// The VARS size the format page gives for a game's MAXS fields.
// The chunks after VARS written by hand: the engine's own VARS, then "SNDD",
// one inventory "GLOB" and "USED", with the SAVE length and the checksum
// (CRC-32 of the whole SAVE chunk with its own four bytes as zero) redone.
TEST_F(SavegameTest, ChunksWrittenByHandAfterVarsAreRead) {
  RunningEngine engine(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
  Start(engine);
  ASSERT_TRUE(engine.OnEngine([] {
    ASSERT_TRUE(saveGameSlot(5));
    const Bytes good = savedStream(5);
    ASSERT_GT(good.size(), 100u);
    // "SAVE" len, "VARS" len, the version word, the description.
    EXPECT_EQ(qon::LoadLE16(good.data() + 16), (readVariable(122) * 256 + 3) & 0xFFFF);
    const uint32_t varsEnd = 8 + qon::LoadBE32(good.data() + 12);
    Bytes stream(good.begin(), good.begin() + varsEnd);
    const Bytes tail = {
        'S', 'N', 'D', 'D', 0, 0, 0, 13, 3, 0, 0x11, 0x22, 0x33,
        // Inventory resource 1: block size 16 (8 bytes + 8), type 5, number 1, the bytes, its table entry.
        'G', 'L', 'O', 'B', 0, 0, 0, 26, 16, 0, 0, 0, 5, 0, 1, 0, 'K', 'E', 'Y', 0, 0, 0, 0, 0, 0x34, 0x12,
        // Record length 15 from its own field; 12, 1; costume 1 locked; the end mark.
        'U', 'S', 'E', 'D', 0, 0, 0, 23, 15, 0, 0, 0, 12, 0, 1, 0, 3, 0, 1, 0, 0x80, 0, 0,
    };
    stream.insert(stream.end(), tail.begin(), tail.end());
    qon::StoreBE32(stream.data() + 4, static_cast<uint32_t>(stream.size()));
    const uint32_t checksumAt = varsEnd - 4;
    qon::StoreLE32(stream.data() + checksumAt, 0);
    qon::StoreLE32(stream.data() + checksumAt,
                   static_cast<uint32_t>(crc32(0L, stream.data(), static_cast<uInt>(stream.size()))));
    SaveLayout layout;
    char message[160] = {};
    ASSERT_EQ(validateSaveStream(stream.data(), static_cast<uint32_t>(stream.size()), savegameLimits(), &layout,
                                 message, sizeof(message)),
              SaveCheck::kOk)
        << message;
    EXPECT_TRUE(layout.hasSound);
    EXPECT_EQ(layout.soundSize, 3u);
    EXPECT_EQ(stream[layout.soundAt], 0x11);
    ASSERT_EQ(layout.globs.size(), 1u);
    EXPECT_EQ(layout.globs[0].type, 5);
    EXPECT_EQ(layout.globs[0].number, 1);
    EXPECT_EQ(layout.globs[0].blockSize, 16u);
    EXPECT_EQ(stream[layout.globs[0].dataAt], 'K');
    EXPECT_EQ(layout.globs[0].inventoryEntry, 0x1234);
    ASSERT_EQ(layout.used.size(), 1u);
    EXPECT_EQ(layout.used[0].type, 3);
    EXPECT_EQ(layout.used[0].number, 1);
    EXPECT_EQ(layout.used[0].flags, 0x80);
  }));
}

TEST(SavegameLayout, VarsSizeFollowsTheMaxsFields) {
  const struct {
    uint16_t variables, bitVariables, roomObjects, arrays, verbs, objects;
  } games[] = {{200, 256, 10, 20, 30, 200}, {801, 2048, 200, 100, 120, 800}, {1, 8, 1, 1, 1, 1}};
  for (const auto& game : games) {
    resetWholeEngine();
    uint16_t* maxs = vraskState().data.maxs;
    maxs[format::kMaxsVariables] = game.variables;
    maxs[format::kMaxsBitVariables] = game.bitVariables;
    maxs[format::kMaxsRoomObjects] = game.roomObjects;
    maxs[format::kMaxsArrays] = game.arrays;
    maxs[format::kMaxsVerbs] = game.verbs;
    maxs[format::kMaxsGlobalObjects] = game.objects;
    const uint32_t expected = 11426 + 24u * game.roomObjects + game.arrays + 5u * game.objects + 2u * game.variables +
                              game.bitVariables / 8u + 30u * game.verbs;
    EXPECT_EQ(varsContentSize(), expected) << game.variables;
  }
  resetWholeEngine();
}

TEST_F(SavegameTest, TheMemorySlotLivesInTempThreeUntilItIsLoaded) {
  RunningEngine engine(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
  Start(engine);
  ASSERT_TRUE(engine.OnEngine([&] {
    ASSERT_TRUE(saveGameSlot(0));
    const uint32_t firstSize = getGlobSize(kResTemp, savefmt::kMemorySaveTemp);
    EXPECT_GE(firstSize, lastSaveSize());
    writeVariable(80, 9);
    ASSERT_TRUE(saveGameSlot(0));
    EXPECT_TRUE(isGlobLoaded(kResTemp, savefmt::kMemorySaveTemp));
    writeVariable(80, 4);
    ASSERT_TRUE(loadGameSlot(0));
    EXPECT_EQ(readVariable(80), 9) << "the second save of slot 0 replaced the first";
    EXPECT_FALSE(isGlobLoaded(kResTemp, savefmt::kMemorySaveTemp)) << "a load of slot 0 frees it";
    EXPECT_FALSE(loadGameSlot(0)) << "nothing left to load";
  }));
}

TEST_F(SavegameTest, TheSlotListReadsDescriptionsAndVersions) {
  RunningEngine engine(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
  Start(engine);
  ASSERT_TRUE(engine.OnEngine([&] {
    setSaveDescription("In the hall, a very long description that does not fit");
    ASSERT_TRUE(saveGameSlot(3));
    char description[40];
    bool matches = false;
    ASSERT_TRUE(readSlotDescription(3, description, &matches));
    EXPECT_STREQ(description, "In the hall, a very long description th");
    EXPECT_TRUE(matches);
    writeVariable(122, readVariable(122) + 1);  // another version of the data
    ASSERT_TRUE(readSlotDescription(3, description, &matches));
    EXPECT_FALSE(matches);
    EXPECT_FALSE(readSlotDescription(41, description, &matches)) << "no buffer";
    EXPECT_FALSE(readSlotDescription(6, description, &matches)) << "an empty buffer";
  }));
}

// A bridge save takes "SaveSlot<n>" as its name; outside a room nothing is saved.
TEST_F(SavegameTest, TheSaveCommandNamesTheSlot) {
  RunningEngine engine(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
  Start(engine);
  ASSERT_TRUE(engine.Command(kCmdSaveGame, 4));
  char description[40];
  bool matches = false;
  ASSERT_TRUE(engine.OnEngine([&] { ASSERT_TRUE(readSlotDescription(4, description, &matches)); }));
  EXPECT_STREQ(description, "SaveSlot4");
}

}  // namespace
}  // namespace vrask
