// The save manager over a folder in memory: what one storage call leaves for
// the next, the slot a save was asked for, and one seeded random walk through
// the player's saves, autosaves, listings, loads and the earlier game's saves
// with faults put into storage, checked against a small model after every step.
//
// Contents: the host and interpreter / fixture / single paths / the walk.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "classic/host/classic_file_shim.h"
#include "game/saves/memory_save_store_for_tests.h"
#include "game/saves/save_manager.h"
#include "game/saves/zindle_save_hooks.h"
#include "runtime/byte_order.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Fault = MemorySaveStore::Fault;
using Call = MemorySaveStore::Call;

// --- The host and interpreter ---

// Every capture of the classic game gets a mark of its own in its engine
// image ({0xE0, engine slot, mark low, mark high}), so that a file shows which
// capture it holds; the host remembers the last one per slot.
class SequenceHost : public SaveManagerHost {
 public:
  enum What { kStarted, kLoadRefused, kLoadFailed, kSaveFailed, kAutosaveFailed };
  struct Told {
    What what;
    int32_t slot;
    bool keptAside = false;  // a failed save's damaged file stays kept aside
  };
  struct Box {
    std::string key;
    BoxCallback yes = nullptr, no = nullptr;
  };

  int32_t ShowBox(const char* key, float, bool, BoxCallback yes, BoxCallback no) override {
    open[++lastBox] = Box{key, yes, no};
    return lastBox;
  }
  void CloseBox(int32_t box) override {
    open.erase(box);
    closed.push_back(box);
  }
  void RequestSaveIndicator() override {}
  int32_t DefaultTextLanguage() override { return 1; }
  bool IsSaveAllowed() override { return true; }
  bool SaveEngine(int32_t engineSlot, const char*) override {
    if (engineFailsNext) {
      engineFailsNext = false;
      return false;
    }
    char name[32];
    std::snprintf(name, sizeof(name), "SAVE:Slot%d", engineSlot);
    ClassicFileHandle* stream = ClassicFileShim::Open(name, 1);
    if (stream == nullptr) return false;
    const uint16_t mark = ++marks;
    const uint8_t image[4] = {0xE0, static_cast<uint8_t>(engineSlot), static_cast<uint8_t>(mark & 0xFF),
                              static_cast<uint8_t>(mark >> 8)};
    ClassicFileShim::Write(image, sizeof(image), stream);
    ClassicFileShim::Close(stream);
    captured[saves::GameSlotOfEngineSlot(engineSlot)] = mark;
    return true;
  }
  int32_t CurrentRoom() override { return 29; }
  bool StartEngineLoad(int32_t engineSlot) override {
    engineLoads.push_back(saves::GameSlotOfEngineSlot(engineSlot));
    return true;
  }
  void StartClassicGame() override {
    told.push_back({kStarted, -1});
    startWanted = true;
  }
  bool IsSaveLoadMenuOpen() override { return menuOpen; }
  void OnSlotsChanged() override {}
  void ApplySettings(const saves::SaveSettingsBlock&) override {}
  bool CheckEngineImage(const uint8_t* image, size_t, char* why, size_t whySize) override {
    if (image[0] != kBadImage) return true;
    std::snprintf(why, whySize, "a bad image");
    return false;
  }
  void OnLoadRefused(int32_t slot, bool) override { told.push_back({kLoadRefused, slot}); }
  void OnLoadFailed(int32_t slot, bool) override { told.push_back({kLoadFailed, slot}); }
  void OnSaveFailed(int32_t slot, bool keptAside) override { told.push_back({kSaveFailed, slot, keptAside}); }
  void OnAutosaveFailed(int32_t slot, bool keptAside) override { told.push_back({kAutosaveFailed, slot, keptAside}); }
  void OnSettingsNotKept() override { ++settingsNotKept; }
  bool NamesRoom(int32_t room) override { return room != kNamelessRoom; }

  static constexpr uint8_t kBadImage = 0xBD;
  static constexpr uint8_t kNamelessRoom = 9;
  std::map<int32_t, Box> open;
  std::vector<int32_t> closed;
  std::vector<Told> told;
  int settingsNotKept = 0;
  int32_t lastBox = 0;
  uint16_t marks = 0;
  std::map<int32_t, uint16_t> captured;  // game slot -> the mark of its last capture
  std::vector<int32_t> engineLoads;      // the game slots the engine was asked to load
  bool startWanted = false;              // the Game starts the classic game on its next frame
  bool engineFailsNext = false;
  bool menuOpen = false;
};

// The interpreter writes {0x5A, mark low, mark high} through "SAVE_ZL:%d".
class SequenceZindle : public ZindleSaveHooks {
 public:
  void RequestSave(int32_t slot) override { requested = slot; }
  bool RunFrame() override {
    if (requested < 0) return false;
    const int32_t slot = requested;
    requested = -1;
    if (frameFailsNext) {
      frameFailsNext = false;
      return false;
    }
    char name[32];
    std::snprintf(name, sizeof(name), "SAVE_ZL:%d", slot);
    ClassicFileHandle* stream = ClassicFileShim::Open(name, 1);
    if (stream == nullptr) return false;
    const uint16_t mark = ++marks;
    const uint8_t image[3] = {0x5A, static_cast<uint8_t>(mark & 0xFF), static_cast<uint8_t>(mark >> 8)};
    ClassicFileShim::Write(image, sizeof(image), stream);
    ClassicFileShim::Close(stream);
    // The save manager takes a save it asked for at once, the interpreter's
    // own when its frame sees the request.
    if (ownSave) {
      ownSaveMark = mark;
    } else {
      captured[slot] = mark;
    }
    return true;
  }
  bool HasAutosaveRequest() override { return autosave; }
  void ClearAutosaveRequest() override {
    autosave = false;
    captured[0] = ownSaveMark;
  }
  void RequestLoad(int32_t) override {}
  bool CheckImage(const uint8_t* image, size_t, std::string* why) override {
    if (image[0] != kBadImage) return true;
    *why = "a bad image";
    return false;
  }
  // The interpreter's own save into slot 0, as it raises it after its frame.
  void Autosave() {
    RequestSave(0);
    ownSave = true;
    if (RunFrame()) autosave = true;
    ownSave = false;
  }

  static constexpr uint8_t kBadImage = 0x66;
  int32_t requested = -1;
  bool autosave = false;
  bool frameFailsNext = false;
  bool ownSave = false;
  uint16_t marks = 0, ownSaveMark = 0;
  std::map<int32_t, uint16_t> captured;  // Zindle slot -> the mark of its last capture
};

// Another thread may act between any two takings of the save lock: an
// autosave (from any thread) comes in at the next place where the save
// manager's flows let the lock go and take it again.
class GappedSaveManager : public SaveManager {
 public:
  using SaveManager::SaveManager;
  std::function<void()> inGap;
  int32_t gapsOpened = 0;

 protected:
  void BetweenLockTakings() override {
    if (!inGap) return;
    std::function<void()> act = std::move(inGap);
    inGap = nullptr;
    ++gapsOpened;
    act();
  }
};

std::string SlotName(int32_t slot) {
  char name[32];
  std::snprintf(name, sizeof(name), "savegame.%03d", slot);
  return name;
}

Bytes SlotFile(uint8_t room, uint8_t imageFirst, uint16_t id) {
  auto record = std::make_unique<saves::GameSlotRecord>();
  saves::ResetGameSlot(record.get());
  record->info.valid = 1;
  record->info.room = room;
  record->engineImage[0] = imageFirst;
  record->engineImage[2] = static_cast<uint8_t>(id & 0xFF);
  record->engineImage[3] = static_cast<uint8_t>(id >> 8);
  Bytes bytes(saves::kGameSlotSize);
  saves::EncodeGameSlot(*record, bytes.data());
  return bytes;
}

Bytes ZindleFile(uint8_t first, uint16_t id) {
  saves::ZindleSlotRecord record;
  saves::ResetZindleSlot(&record);
  record.saveTime = 1700000000;
  record.image[0] = first;
  record.image[1] = static_cast<uint8_t>(id & 0xFF);
  record.image[2] = static_cast<uint8_t>(id >> 8);
  Bytes bytes(saves::kZindleSlotSize);
  saves::EncodeZindleSlot(record, bytes.data());
  return bytes;
}

// A version-6 game slot whose earlier-game part begins {0x55, slot}.
Bytes OldSlotFile(int32_t slot, uint16_t id) {
  Bytes bytes = SlotFile(40, 0xE0, id);
  qon::StoreLE32(bytes.data(), 6);
  bytes.resize(saves::kGameSlotV6Size, 0);
  bytes[saves::kSlotOldZindleImage] = 0x55;
  bytes[saves::kSlotOldZindleImage + 1] = static_cast<uint8_t>(slot);
  return bytes;
}

// --- Fixture ---

class SaveManagerSequences : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zem_save_sequences_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    const char* old = std::getenv("XDG_DATA_HOME");
    if (old != nullptr) oldHome_ = old, hadHome_ = true;
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
  }
  void TearDown() override {
    if (hadHome_) setenv("XDG_DATA_HOME", oldHome_.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    fs::remove_all(root_);
  }

  std::string root_, oldHome_;
  bool hadHome_ = false;
};

// A manager over its own folder in memory, with its host and interpreter.
struct Rig {
  MemorySaveStore store;
  SequenceHost host;
  SequenceZindle zindle;
  std::unique_ptr<GappedSaveManager> manager;

  void Start() {
    manager = std::make_unique<GappedSaveManager>(&host, static_cast<saves::SaveStore*>(&store));
    manager->SetZindleHooks(&zindle);
    manager->StartOnThisThread();
  }
  ~Rig() {
    if (manager) manager->SetZindleHooks(nullptr);
    manager.reset();
  }
  void Pass() {
    manager->StepWorker();
    manager->UpdateMainThread();
  }
  // The Game's frame after the start was asked for: the classic game starts
  // and loads the slot the save manager gives it. False when none was asked.
  bool StartGame() {
    if (!host.startWanted) return false;
    host.startWanted = false;
    manager->LoadSlotIntoEngine(manager->TakeSlotToLoad());
    return true;
  }
  bool Told(SequenceHost::What what, int32_t slot) const {
    for (const auto& told : host.told) {
      if (told.what == what && told.slot == slot) return true;
    }
    return false;
  }
  // The capture a game slot's file holds (0: none of ours).
  uint16_t CaptureIn(int32_t slot) const {
    auto at = store.files.find(SlotName(slot));
    if (at == store.files.end() || at->second.bytes.size() != saves::kGameSlotSize) return 0;
    const Bytes& bytes = at->second.bytes;
    if (qon::LoadLE32(bytes.data()) != saves::kCurrentVersion || bytes[saves::kSlotInfo] != 1) return 0;
    const uint8_t* image = bytes.data() + saves::kSlotEngineImage;
    if (image[0] != 0xE0 || image[1] != saves::EngineSlotOfGameSlot(slot)) return 0;
    return static_cast<uint16_t>(image[2] | image[3] << 8);
  }
};

// --- Single paths ---

// A listing whose last slot read passed its probe and then failed (the file
// read short, went away after the probe, or no descriptor was left for the
// read) leaves nothing behind: the next write's completion is that write's,
// never taken for the read. The player's save, an autosave and a
// settings-only write after it each keep what they should.
TEST_F(SaveManagerSequences, AListingWhoseLastReadFailedLeavesNothingForTheNextWrite) {
  enum Next { kPlayerSave, kAutosave, kSettingsOnly };
  const struct {
    const char* what;
    Fault fault;
  } faults[] = {{"a read that falls short", Fault::kShortRead},
                {"a file gone between probe and read", Fault::kReplaced},
                {"no descriptor left for the read", Fault::kCannotLook}};
  for (const bool zindle : {false, true}) {
    for (const auto& f : faults) {
      for (const Next next : {kPlayerSave, kAutosave, kSettingsOnly}) {
        SCOPED_TRACE(std::string(zindle ? "the earlier game's slots, " : "the game's slots, ") + f.what + ", next " +
                     std::to_string(next));
        Rig rig;
        rig.store.files["savegame.010"] = {true, SlotFile(40, 0xE0, 7)};
        rig.store.files["savegame.103"] = {true, ZindleFile(0x11, 3)};
        rig.store.files["savegame.110"] = {true, ZindleFile(0x12, 4)};
        rig.Start();
        rig.manager->RescanSlots();
        ASSERT_TRUE(rig.manager->GetZindleSlot(3).InUse());
        rig.manager->SetCurrentSlot(3);
        rig.store.Plant(Call::kLoad, zindle ? "savegame.110" : "savegame.010", f.fault);
        if (zindle) {
          rig.manager->LoadAllZindleSlots(false);
        } else {
          rig.manager->RescanSlots();
        }
        switch (next) {
          case kPlayerSave: rig.manager->RequestSave(3); break;
          case kAutosave: rig.manager->Autosave(); break;
          case kSettingsOnly: rig.manager->QueueWriteSettings(); break;
        }
        for (int i = 0; i < 3; ++i) rig.Pass();
        EXPECT_TRUE(rig.host.told.empty()) << "a failure was told";
        EXPECT_EQ(rig.manager->GetFailedSaveCount(), 0u);
        if (next == kPlayerSave) {
          EXPECT_EQ(rig.CaptureIn(3), rig.host.captured[3]) << "the save's file does not hold the game";
          EXPECT_EQ(rig.manager->GetSlot(3).info.room, 29);
        }
        if (next == kAutosave) {
          EXPECT_EQ(rig.CaptureIn(0), rig.host.captured[0]) << "the autosave's file does not hold the game";
        }
        EXPECT_FALSE(rig.manager->IsSlotDamaged(0));
        EXPECT_FALSE(rig.manager->IsSlotDamaged(3));
        EXPECT_TRUE(rig.manager->GetZindleSlot(3).InUse()) << "the earlier game's slot 3 lost its game";
        EXPECT_EQ(rig.manager->GetZindleSlot(3).image[0], 0x11);
      }
    }
  }
}

// A save over a damaged file keeps the file aside first; when the write
// fails and the kept file cannot go back under its name, the player is not
// told that the slot was left as it was. When it went back, the box says so.
TEST_F(SaveManagerSequences, AFailedSaveWhoseKeptFileCannotGoBackSaysSo) {
  Bytes bad = SlotFile(40, 0xE0, 5);
  qon::StoreLE32(bad.data(), 9);
  const struct {
    const char* what;
    const char* name;
    Bytes bytes;
    SequenceHost::What told;
  } cases[] = {{"a game slot", "savegame.006", bad, SequenceHost::kSaveFailed},
               {"the earlier game's slot", "savegame.106", ZindleFile(SequenceZindle::kBadImage, 6),
                SequenceHost::kSaveFailed},
               {"the autosave", "savegame.000", bad, SequenceHost::kAutosaveFailed}};
  for (const auto& c : cases) {
    for (const bool goesBack : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (goesBack ? ", the file goes back" : ", the file cannot go back"));
      Rig rig;
      rig.store.files[c.name] = {true, c.bytes};
      rig.Start();
      rig.manager->RescanSlots();
      rig.store.Plant(Call::kSave, c.name, Fault::kWriteFails);
      if (!goesBack) rig.store.Plant(Call::kPutBack, c.name, Fault::kCannotPutBack);
      const bool zindle = c.name[9] == '1';
      if (c.told == SequenceHost::kAutosaveFailed) {
        rig.manager->Autosave();
      } else {
        if (zindle) {
          rig.manager->ConfirmOverwrite(6);
        } else {
          rig.manager->RequestSave(6);
        }
        ASSERT_EQ(rig.host.open.size(), 1u);
        rig.host.open.begin()->second.yes();
      }
      for (int i = 0; i < 3; ++i) rig.Pass();
      ASSERT_EQ(rig.host.told.size(), 1u);
      EXPECT_EQ(rig.host.told[0].what, c.told);
      EXPECT_EQ(rig.host.told[0].keptAside, !goesBack) << "the words do not say where the file is";
      EXPECT_EQ(rig.store.Has(c.name), goesBack);
      EXPECT_EQ(rig.store.Has(std::string(c.name) + ".refused"), !goesBack);
    }
  }
}

// The slot the player chose travels with the save: an autosave that comes in
// while the save is under way takes slot 0 for itself and leaves the
// player's save its own slot, saving box and all.
TEST_F(SaveManagerSequences, AnAutosaveDuringThePlayersSaveLeavesItItsSlot) {
  for (const bool used : {false, true}) {
    SCOPED_TRACE(used ? "a used slot, answered yes" : "a free slot");
    Rig rig;
    if (used) rig.store.files["savegame.005"] = {true, SlotFile(40, 0xE0, 9)};
    rig.Start();
    rig.manager->RescanSlots();
    rig.manager->inGap = [&] { rig.manager->Autosave(); };
    rig.manager->RequestSave(5);
    if (used) {
      ASSERT_EQ(rig.host.open.size(), 1u);
      const SaveManagerHost::BoxCallback yes = rig.host.open.begin()->second.yes;
      rig.host.CloseBox(rig.host.open.begin()->first);
      rig.manager->inGap = [&] { rig.manager->Autosave(); };
      yes();
    }
    EXPECT_EQ(rig.manager->gapsOpened, used ? 2 : 1) << "the autosave never came";
    ASSERT_EQ(rig.host.open.size(), 1u) << "no saving box";
    EXPECT_EQ(rig.host.open.begin()->second.key, "MENU_INGAME_SAVE_GAMESAVINGSHORT");
    for (int i = 0; i < 3; ++i) rig.Pass();
    EXPECT_TRUE(rig.host.open.empty()) << "the saving box stayed";
    EXPECT_NE(rig.host.captured[5], 0);
    EXPECT_EQ(rig.CaptureIn(5), rig.host.captured[5]) << "the player's save went elsewhere";
    EXPECT_NE(rig.host.captured[0], 0);
    EXPECT_EQ(rig.CaptureIn(0), rig.host.captured[0]) << "the autosave was not written";
    EXPECT_TRUE(rig.host.told.empty());
  }
}

// A load the storage took no read for (it was busy, or no path could be
// built for the file) did not happen, and nothing shows its saved game is
// damaged: the loading box closes, the player is told the game could not be
// loaded, and the slot still offers its game. The read before it looked at
// its file, which says nothing of this one.
TEST_F(SaveManagerSequences, ALoadTheStorageTookNoReadForIsToldAsNotDone) {
  for (const bool busy : {true, false}) {
    SCOPED_TRACE(busy ? "the storage is busy" : "no path can be built");
    Rig rig;
    rig.store.files["savegame.003"] = {true, SlotFile(40, 0xE0, 3)};
    rig.Start();
    rig.manager->RescanSlots();
    ASSERT_EQ(rig.manager->GetSlot(3).info.valid, 1);
    rig.store.busy = busy;
    rig.store.noPaths = !busy;
    rig.manager->QueueLoad(3);
    ASSERT_EQ(rig.host.open.size(), 1u) << "no loading box";
    rig.Pass();
    EXPECT_TRUE(rig.host.open.empty()) << "the loading box stayed";
    ASSERT_EQ(rig.host.told.size(), 1u) << "the player heard nothing";
    EXPECT_EQ(rig.host.told[0].what, SequenceHost::kLoadFailed);
    EXPECT_EQ(rig.host.told[0].slot, 3);
    EXPECT_FALSE(rig.StartGame());
    EXPECT_EQ(rig.manager->GetSlot(3).info.valid, 1);
    EXPECT_FALSE(rig.manager->IsSlotDamaged(3));
  }
}

// An earlier-game slot whose file could not be looked at (no descriptor left
// for its probe or its read) holds what nobody knows: a newer game, a
// damaged one. Neither the player's save into it (the slot shows no game, so
// nothing is asked) nor the interpreter's own autosave is written over it;
// the player hears the save failed.
TEST_F(SaveManagerSequences, AnEarlierGameFileNeverLookedAtIsNotReplacedUnasked) {
  for (const Call look : {Call::kProbe, Call::kLoad}) {
    for (const bool autosave : {false, true}) {
      SCOPED_TRACE(std::string(look == Call::kProbe ? "the probe" : "the read") + " could not look, " +
                   (autosave ? "the interpreter's autosave" : "the player's save"));
      const int32_t slot = autosave ? 0 : 4;
      const std::string name = SlotName(saves::kZindleSlotBase + slot);
      Rig rig;
      rig.store.files[name] = {true, ZindleFile(0x11, 8)};
      const uint64_t before = rig.store.files[name].id;
      rig.Start();
      rig.store.Plant(look, name, Fault::kCannotLook);
      if (autosave) {
        rig.zindle.Autosave();
      } else {
        rig.manager->ConfirmOverwrite(slot);
      }
      for (int i = 0; i < 3; ++i) rig.Pass();
      ASSERT_TRUE(rig.store.Has(name));
      EXPECT_EQ(rig.store.files[name].id, before) << "the file nobody looked at was replaced";
      EXPECT_TRUE(rig.Told(autosave ? SequenceHost::kAutosaveFailed : SequenceHost::kSaveFailed,
                           saves::kZindleSlotBase + slot));
    }
  }
}

// --- The walk ---

struct Random {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  }
  int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint32_t>(n)); }
  bool Chance(int32_t percent) { return Below(100) < percent; }
};

// One seeded sequence against a small model of what the files may hold and
// what the player may be told. After every step:
// - each slot file holds what it held before the step or the last game
//   captured for it (for the earlier game's slot, also an old file's part
//   when the slot held no game), never a third thing; global.gsv is a
//   current block;
// - a damaged or unreadable file is never lost: it lies under its name or
//   kept aside as ".refused";
// - when the player's saving box closes, the save is done: its file holds the
//   capture, or it failed, was told once and the file is as it was (or, when
//   the kept file could not go back, kept aside); no failure is told that did
//   not happen;
// - a load the player asked for is answered once, by what happened to its read,
//   and a started one has the engine load the slot the player chose.
class Walk {
 public:
  explicit Walk(uint64_t seed) : random_{seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull} {}

  std::string Run(int32_t steps) {
    Populate();
    rig_.host.menuOpen = random_.Chance(25);
    rig_.Start();
    Step("start: read the settings", [&] {
      if (rig_.store.Has("global.gsv") && random_.Chance(30)) {
        const Fault fault = random_.Chance(50) ? Fault::kCannotLook : Fault::kShortRead;
        rig_.store.Plant(Call::kLoad, "global.gsv", fault);
        Precious("global.gsv");  // never read: it may be anything the player had
      }
      rig_.manager->ReadSettings();
    });
    for (int32_t i = 0; i < steps && failure_.empty(); ++i) RandomStep();
    if (!failure_.empty()) return failure_;
    rig_.store.ClearFaults();
    rig_.host.engineFailsNext = false;
    rig_.zindle.frameFailsNext = false;
    if (question_ != 0) Step("the end: answer no", [&] { Answer(false); });
    for (int32_t i = 0; i < 4 && failure_.empty(); ++i) {
      Step("the end: worker pass", [&] { WorkerPass(); });
      Step("the end: main frame", [&] { Frame(); });
    }
    if (failure_.empty() && save_.active) failure_ = "the player's save never finished";
    if (failure_.empty() && load_.active) failure_ = "the player's load never finished";
    if (failure_.empty() && startSlot_ >= 0) failure_ = "the started game never loaded";
    return failure_;
  }
  const std::vector<std::string>& Log() const { return log_; }

 private:
  struct PlayerSave {
    bool active = false;
    bool zindle = false;
    int32_t slot = 0;  // game slot, or the earlier game's
    int32_t box = 0;   // the saving box
    bool failedTold = false;
    bool keptTold = false;  // told that the damaged file stays kept aside
    uint64_t before = 0;  // the file when the save was asked for (0: none)
    size_t firedAtStart = 0;
  };
  struct PlayerLoad {
    bool active = false;
    int32_t slot = 0;
    int32_t box = 0;
    int outcomes = 0;
    SequenceHost::What outcome = SequenceHost::kStarted;
    size_t firedAtStart = 0;
  };

  // --- The folder at the start ---
  uint16_t NextId() { return ++ids_; }
  void Put(const std::string& name, MemorySaveStore::Entry entry, bool precious) {
    rig_.store.files[name] = entry;
    if (precious) precious_.push_back({name, entry.id});
  }
  void Precious(const std::string& name) {
    if (const uint64_t id = IdOf(name)) precious_.push_back({name, id});
  }
  MemorySaveStore::Entry Unreadable() { return {false, {0x0F, static_cast<uint8_t>(NextId() & 0xFF), 0x0F}}; }
  Bytes DamagedSlot() {
    switch (random_.Below(4)) {
      case 0: {
        Bytes bytes = SlotFile(40, 0xE0, NextId());
        qon::StoreLE32(bytes.data(), 9);
        return bytes;
      }
      case 1: return SlotFile(SequenceHost::kNamelessRoom, 0xE0, NextId());
      case 2: return SlotFile(40, SequenceHost::kBadImage, NextId());
      default: {
        Bytes bytes = SlotFile(40, 0xE0, NextId());
        bytes.resize(1000);
        return bytes;
      }
    }
  }
  Bytes DamagedZindle() {
    if (random_.Chance(50)) return ZindleFile(SequenceZindle::kBadImage, NextId());
    Bytes bytes = ZindleFile(0x11, NextId());
    bytes.resize(saves::kZindleSlotSize + 10);
    return bytes;
  }
  void Populate() {
    const int32_t settings = random_.Below(10);
    if (settings >= 4 && settings < 8) {
      saves::SaveSettingsBlock block;
      saves::ResetSettings(&block, 1);
      Bytes bytes(saves::kSettingsBlockSize);
      saves::EncodeSettings(block, bytes.data());
      Put("global.gsv", {true, bytes}, false);
    } else if (settings >= 8) {
      Bytes bytes(saves::kSettingsBlockSize, 0);
      qon::StoreLE32(bytes.data(), 9);
      bytes[40] = static_cast<uint8_t>(NextId());
      Put("global.gsv", {true, bytes}, true);
    }
    for (int32_t n = 0; n < saves::kGameSlotCount; ++n) {
      const int32_t kind = random_.Below(100);
      if (kind < 45) {
      } else if (kind < 75) {
        Put(SlotName(n), {true, SlotFile(40, 0xE0, NextId())}, false);
      } else if (kind < 85) {
        Put(SlotName(n), {true, DamagedSlot()}, true);
      } else if (kind < 90) {
        Put(SlotName(n), Unreadable(), true);
      } else {
        Put(SlotName(n), {true, OldSlotFile(n, NextId())}, false);
      }
      const int32_t zindle = random_.Below(100);
      const std::string name = SlotName(saves::kZindleSlotBase + n);
      if (zindle < 55) {
      } else if (zindle < 85) {
        Put(name, {true, ZindleFile(0x11, NextId())}, false);
      } else if (zindle < 93) {
        Put(name, {true, DamagedZindle()}, true);
      } else {
        Put(name, Unreadable(), true);
      }
    }
  }

  // --- Steps ---
  void RandomStep() {
    const int32_t roll = random_.Below(100);
    const bool modal = question_ != 0 || save_.active || load_.active || startSlot_ >= 0;
    if (roll < 15) {
      Step("worker pass", [&] { WorkerPass(); });
    } else if (roll < 30) {
      Step("main frame", [&] { Frame(); });
    } else if (roll < 40) {
      if (question_ != 0) {
        const bool yes = random_.Chance(70);
        Step(yes ? "answer yes" : "answer no", [&] { Answer(yes); });
        NoteGap();
      } else if (!modal) {
        const int32_t slot = 1 + random_.Below(10);
        if (random_.Chance(30)) rig_.manager->inGap = [this] { rig_.manager->Autosave(); };
        Step("player save " + std::to_string(slot), [&] { AskSave(false, slot); });
        NoteGap();
      }
    } else if (roll < 44) {
      if (!modal) {
        const int32_t slot = 1 + random_.Below(10);
        Step("earlier game's save " + std::to_string(slot), [&] { AskSave(true, slot); });
      }
    } else if (roll < 49) {
      if (!modal) AskLoad();
    } else if (roll < 57) {
      Step("autosave", [&] { rig_.manager->Autosave(); });
    } else if (roll < 61) {
      Step("earlier game's autosave", [&] { rig_.zindle.Autosave(); });
    } else if (roll < 65) {
      Step("list the slots", [&] { rig_.manager->RescanSlots(); });
    } else if (roll < 74) {
      Step("list the earlier game's slots", [&] { rig_.manager->LoadAllZindleSlots(false); });
    } else if (roll < 77) {
      Step("write the settings", [&] { rig_.manager->QueueWriteSettings(); });
    } else if (roll < 80) {
      Step("the classic game's next save fails", [&] { rig_.host.engineFailsNext = true; });
    } else if (roll < 82) {
      Step("the earlier game's next save fails", [&] { rig_.zindle.frameFailsNext = true; });
    } else {
      PlantFault();
    }
  }

  void PlantFault() {
    const int32_t which = random_.Below(23);
    const std::string name = which == 22 ? std::string("global.gsv")
                                         : SlotName(which < 11 ? which : saves::kZindleSlotBase + which - 11);
    const bool zindle = which >= 11 && which < 22;
    static const char* const kFaults[] = {"cannot look",  "not readable", "short read",
                                          "replaced",     "write fails",  "cannot put back"};
    Call call = Call::kLoad;
    Fault fault = Fault::kShortRead;
    Bytes replacement;
    switch (random_.Below(9)) {
      case 0: call = Call::kProbe, fault = Fault::kCannotLook; break;
      case 1: call = Call::kProbe, fault = Fault::kNotReadable; break;
      case 2: call = Call::kLoad, fault = Fault::kCannotLook; break;
      case 3: call = Call::kLoad, fault = Fault::kNotReadable; break;
      case 4: call = Call::kLoad, fault = Fault::kShortRead; break;
      case 5:
        call = Call::kLoad, fault = Fault::kReplaced;
        if (which != 22 && random_.Chance(70)) {
          const bool damaged = random_.Chance(50);
          replacement = zindle ? (damaged ? DamagedZindle() : ZindleFile(0x11, NextId()))
                               : (damaged ? DamagedSlot() : SlotFile(40, 0xE0, NextId()));
          if (damaged) replacements_[name] = replacement;
        }
        break;
      case 6:
      case 7: call = Call::kSave, fault = Fault::kWriteFails; break;
      default: call = Call::kPutBack, fault = Fault::kCannotPutBack; break;
    }
    Step(std::string("fault: ") + kFaults[static_cast<int>(fault)] + " on " + name, [&] {
      rig_.store.Plant(call, name, fault, replacement);
    });
  }

  // An armed gap that opened during the last step; one still armed is kept for
  // the overwrite answer and dropped once the save no longer asks.
  void NoteGap() {
    if (rig_.manager->gapsOpened > gapsSeen_) {
      gapsSeen_ = rig_.manager->gapsOpened;
      log_.back() += " (an autosave came in its gap)";
    }
    if (question_ == 0) rig_.manager->inGap = nullptr;
  }

  void AskSave(bool zindle, int32_t slot) {
    const std::string name = SlotName(zindle ? saves::kZindleSlotBase + slot : slot);
    save_ = PlayerSave{};
    save_.active = true;
    save_.zindle = zindle;
    save_.slot = slot;
    save_.before = IdOf(name);
    save_.firedAtStart = rig_.store.fired.size();
    const int32_t boxes = rig_.host.lastBox;
    if (zindle) {
      rig_.manager->ConfirmOverwrite(slot);
    } else {
      rig_.manager->RequestSave(slot);
    }
    NoteBoxes(boxes);
  }

  // The box the last call showed: the overwrite question or the saving box.
  void NoteBoxes(int32_t boxesBefore) {
    for (const auto& [id, box] : rig_.host.open) {
      if (id <= boxesBefore) continue;
      if (box.key == kOverwriteText || box.key == kOverwriteDamagedText) question_ = id;
      if (box.key == "MENU_INGAME_SAVE_GAMESAVINGSHORT" && save_.active && save_.box == 0) save_.box = id;
    }
    // A box that closed in the same call (none do: closes go through the frame).
  }

  void Answer(bool yes) {
    const SequenceHost::Box box = rig_.host.open[question_];
    rig_.host.CloseBox(question_);
    closedSeen_ = rig_.host.closed.size();
    question_ = 0;
    const int32_t boxes = rig_.host.lastBox;
    if (yes) {
      box.yes();
    } else {
      box.no();
      save_.active = false;  // nothing stored changes: the file check holds it
    }
    NoteBoxes(boxes);
  }

  void AskLoad() {
    std::vector<int32_t> loadable;
    for (int32_t n = 0; n < saves::kGameSlotCount; ++n) {
      if (rig_.manager->GetSlot(n).info.valid != 0 && !rig_.manager->IsSlotDamaged(n)) loadable.push_back(n);
    }
    if (loadable.empty()) return;
    const int32_t slot = loadable[static_cast<size_t>(random_.Below(static_cast<int32_t>(loadable.size())))];
    Step("load " + std::to_string(slot), [&] {
      load_ = PlayerLoad{};
      load_.active = true;
      load_.slot = slot;
      load_.firedAtStart = rig_.store.fired.size();
      const int32_t boxes = rig_.host.lastBox;
      rig_.manager->QueueLoad(slot);
      load_.box = boxes < rig_.host.lastBox ? rig_.host.lastBox : 0;
    });
  }

  // The worker's pass: the load job's read happens here, so the faults its
  // answer may show are the ones met here.
  void WorkerPass() {
    const size_t from = rig_.store.fired.size();
    rig_.manager->StepWorker();
    for (size_t i = from; i < rig_.store.fired.size(); ++i) firedOnWorker_.insert(i);
  }

  // The main thread's frame (the classic game's start an earlier frame asked
  // for first, as the Game's tick runs it), then what it told and closed.
  void Frame() {
    const size_t engineLoads = rig_.host.engineLoads.size();
    if (rig_.StartGame()) {
      const int32_t slot = startSlot_;
      startSlot_ = -1;
      if (rig_.host.engineLoads.size() > engineLoads) {
        if (rig_.host.engineLoads.back() != slot) {
          return Fail("the engine loads slot " + std::to_string(rig_.host.engineLoads.back()) + ", not the chosen " +
                      std::to_string(slot));
        }
      } else if (rig_.manager->GetSlot(slot).info.valid != 0 && !rig_.manager->IsSlotDamaged(slot)) {
        return Fail("the game started without loading the chosen slot");
      }
    }
    rig_.manager->UpdateMainThread();
    bool saveClosed = false, loadClosed = false;
    for (; closedSeen_ < rig_.host.closed.size(); ++closedSeen_) {
      const int32_t box = rig_.host.closed[closedSeen_];
      if (save_.active && box == save_.box) saveClosed = true;
      if (load_.active && box == load_.box) loadClosed = true;
    }
    for (; toldSeen_ < rig_.host.told.size(); ++toldSeen_) {
      const SequenceHost::Told told = rig_.host.told[toldSeen_];
      switch (told.what) {
        case SequenceHost::kSaveFailed: {
          const int32_t asked = save_.zindle ? saves::kZindleSlotBase + save_.slot : save_.slot;
          if (!save_.active || told.slot != asked) return Fail("a failed save told for no save the player asked for");
          if (save_.failedTold) return Fail("a failed save told twice");
          save_.failedTold = true;
          save_.keptTold = told.keptAside;
          break;
        }
        case SequenceHost::kAutosaveFailed:
          if (++autosavesTold_ > 1) return Fail("more than one failed autosave told in a session");
          break;
        default:
          if (!load_.active) return Fail("a load answered that nobody asked for");
          ++load_.outcomes;
          load_.outcome = told.what;
          if (told.what != SequenceHost::kStarted && told.slot != load_.slot) return Fail("a load answered for another slot");
          break;
      }
    }
    if (save_.active && (saveClosed || (save_.box == 0 && save_.failedTold))) FinishSave();
    if (save_.active && save_.failedTold && !saveClosed && save_.box != 0) {
      return Fail("a failed save told while its saving box still stood");
    }
    if (load_.active && loadClosed) FinishLoad();
  }

  bool FiredSince(size_t from, const std::string& name, std::initializer_list<Fault> faults,
                  bool onWorker = false) const {
    for (size_t i = from; i < rig_.store.fired.size(); ++i) {
      const auto& fired = rig_.store.fired[i];
      if (fired.name != name || (onWorker && firedOnWorker_.count(i) == 0)) continue;
      for (const Fault fault : faults) {
        if (fired.fault == fault) return true;
      }
    }
    return false;
  }

  bool KeptAside(const std::string& name, uint64_t id) const {
    for (const auto& [file, held] : rig_.store.files) {
      if (file.rfind(name + ".refused", 0) == 0 && held.id == id) return true;
    }
    return false;
  }
  // The id of what lies under name (0: nothing).
  uint64_t IdOf(const std::string& name) const {
    auto at = rig_.store.files.find(name);
    return at != rig_.store.files.end() ? at->second.id : 0;
  }

  void FinishSave() {
    save_.active = false;
    const std::string name = SlotName(save_.zindle ? saves::kZindleSlotBase + save_.slot : save_.slot);
    if (FiredSince(save_.firedAtStart, name, {Fault::kReplaced})) return;  // someone else's file since
    if (save_.failedTold) {
      // A listing may have written an old file's part where there was none.
      const bool asItWas = IdOf(name) == save_.before || (save_.zindle && save_.before == 0 && OldPartIn(name));
      const bool keptBecauseStuck = save_.before != 0 && IdOf(name) == 0 &&
                                    FiredSince(save_.firedAtStart, name, {Fault::kCannotPutBack}) &&
                                    KeptAside(name, save_.before);
      if (!asItWas && !keptBecauseStuck) Fail("a save told as failed changed its file");
      if (keptBecauseStuck && !save_.keptTold) Fail("the box said the slot was left as it was, its file is kept aside");
      if (asItWas && save_.keptTold) Fail("the box said the file is kept aside, the slot is as it was");
      return;
    }
    if (save_.zindle ? ZindleCaptureIn(save_.slot) != rig_.zindle.captured[save_.slot] ||
                           rig_.zindle.captured[save_.slot] == 0
                     : rig_.CaptureIn(save_.slot) != rig_.host.captured[save_.slot] ||
                           rig_.host.captured[save_.slot] == 0) {
      Fail("the saving box closed, no failure told, and the file does not hold the player's game");
    }
  }

  void FinishLoad() {
    load_.active = false;
    if (load_.outcomes != 1) return Fail("a load answered " + std::to_string(load_.outcomes) + " times");
    const std::string name = SlotName(load_.slot);
    const bool couldNotLook = FiredSince(load_.firedAtStart, name, {Fault::kCannotLook}, true);
    const bool badRead =
        FiredSince(load_.firedAtStart, name, {Fault::kNotReadable, Fault::kShortRead, Fault::kReplaced}, true);
    // The file went away since the load was asked for, in its read or before it.
    const bool gone = RemovedSince(load_.firedAtStart, name);
    const bool damagedRead = FiredSince(load_.firedAtStart, name, {Fault::kNotReadable, Fault::kShortRead}, true) ||
                             ReplacedByAFileSince(load_.firedAtStart, name);
    switch (load_.outcome) {
      case SequenceHost::kStarted:
        if (couldNotLook || FiredSince(load_.firedAtStart, name, {Fault::kNotReadable, Fault::kShortRead}, true)) {
          Fail("a load whose read failed started the game");
        }
        startSlot_ = load_.slot;
        break;
      case SequenceHost::kLoadFailed:
        if (!couldNotLook && !gone) Fail("a load told as not done whose file could be looked at");
        if (gone && rig_.manager->GetSlot(load_.slot).info.valid != 0 && !rig_.store.Has(name)) {
          Fail("the slot whose file went away still offers its game");
        }
        break;
      default:
        if (!badRead && !couldNotLook && rig_.CaptureIn(load_.slot) != 0) Fail("a sound saved game refused");
        if (couldNotLook && !badRead) Fail("a load that could not look told as a damaged game");
        if (gone && !damagedRead) Fail("a load whose file went away told as a damaged game");
        break;
    }
  }

  bool RemovedSince(size_t from, const std::string& name) const {
    for (size_t i = from; i < rig_.store.fired.size(); ++i) {
      if (rig_.store.fired[i].name == name && rig_.store.fired[i].removed) return true;
    }
    return false;
  }
  // A read on the worker found another file in place of what was listed.
  bool ReplacedByAFileSince(size_t from, const std::string& name) const {
    for (size_t i = from; i < rig_.store.fired.size(); ++i) {
      const auto& fired = rig_.store.fired[i];
      if (fired.name == name && fired.fault == Fault::kReplaced && !fired.removed && firedOnWorker_.count(i) != 0) {
        return true;
      }
    }
    return false;
  }

  // An earlier-game file holds the part of the old game slot file of its number.
  bool OldPartIn(const std::string& name) const {
    auto at = rig_.store.files.find(name);
    if (at == rig_.store.files.end() || at->second.bytes.size() != saves::kZindleSlotSize) return false;
    const uint8_t* image = at->second.bytes.data() + saves::kZindleImage;
    return image[0] == 0x55 && image[1] == std::atoi(name.c_str() + 9) - saves::kZindleSlotBase;
  }

  uint16_t ZindleCaptureIn(int32_t slot) const {
    auto at = rig_.store.files.find(SlotName(saves::kZindleSlotBase + slot));
    if (at == rig_.store.files.end() || at->second.bytes.size() != saves::kZindleSlotSize) return 0;
    const uint8_t* image = at->second.bytes.data() + saves::kZindleImage;
    if (image[0] != 0x5A) return 0;
    return static_cast<uint16_t>(image[1] | image[2] << 8);
  }

  // --- Checks after every step ---
  template <typename Body>
  void Step(const std::string& what, Body body) {
    if (!failure_.empty()) return;
    log_.push_back(what);
    std::map<std::string, uint64_t> before;
    for (const auto& [name, entry] : rig_.store.files) before[name] = entry.id;
    const size_t fired = rig_.store.fired.size();
    body();
    if (!failure_.empty()) return;
    for (size_t i = fired; i < rig_.store.fired.size(); ++i) {
      const auto& f = rig_.store.fired[i];
      if (f.fault != Fault::kReplaced) continue;
      // Replaced by someone else: what lay there is not the program's to keep.
      std::erase_if(precious_, [&](const auto& p) { return p.first == f.name; });
      auto replacement = replacements_.find(f.name);
      if (replacement != replacements_.end()) {
        if (const uint64_t id = IdOf(f.name)) precious_.push_back({f.name, id});
        replacements_.erase(replacement);
      }
    }
    CheckFiles(before, fired);
    for (const auto& [name, id] : precious_) {
      if (IdOf(name) != id && !KeptAside(name, id)) {
        return Fail("the damaged or unread file " + name + " was lost");
      }
    }
  }

  void CheckFiles(const std::map<std::string, uint64_t>& before, size_t fired) {
    std::vector<std::string> names;
    for (const auto& [name, id] : before) names.push_back(name);
    for (const auto& [name, entry] : rig_.store.files) {
      if (before.count(name) == 0) names.push_back(name);
    }
    for (const std::string& name : names) {
      auto was = before.find(name);
      auto now = rig_.store.files.find(name);
      if (was != before.end() && now != rig_.store.files.end() && was->second == now->second.id) continue;
      if (name.find(".refused") != std::string::npos) continue;
      if (was != before.end() && now != rig_.store.files.end() && was->second == now->second.id) continue;
      if (FiredSince(fired, name, {Fault::kReplaced})) continue;
      if (now == rig_.store.files.end()) {
        if (!KeptAside(name, was->second)) return Fail(name + " vanished");
        continue;
      }
      const Bytes& bytes = now->second.bytes;
      if (name == "global.gsv") {
        if (bytes.size() != saves::kSettingsBlockSize || qon::LoadLE32(bytes.data()) != saves::kCurrentVersion) {
          return Fail("global.gsv holds no current block");
        }
        continue;
      }
      const int32_t number = std::atoi(name.c_str() + 9);
      if (number < saves::kZindleSlotBase) {
        const uint16_t capture = rig_.CaptureIn(number);
        if (capture == 0 || capture != rig_.host.captured[number]) {
          return Fail(name + " holds neither what it held nor the last game captured for it");
        }
        continue;
      }
      const int32_t n = number - saves::kZindleSlotBase;
      const uint16_t capture = ZindleCaptureIn(n);
      if (capture != 0 && capture == rig_.zindle.captured[n]) continue;
      const bool oldPart = OldPartIn(name);
      const bool heldNoGame = was == before.end();  // every earlier-game file made here holds a game
      if (!oldPart || !heldNoGame) {
        return Fail(name + " holds neither what it held nor the last game captured for it");
      }
    }
  }

  void Fail(const std::string& why) {
    if (failure_.empty()) failure_ = why + " (at step " + std::to_string(log_.size()) + ": " + log_.back() + ")";
  }

  Random random_;
  Rig rig_;
  std::vector<std::string> log_;
  std::string failure_;
  uint16_t ids_ = 0;
  std::vector<std::pair<std::string, uint64_t>> precious_;  // damaged or unread files, by name and id
  std::map<std::string, Bytes> replacements_;  // damaged bytes a planted replacement will put there
  PlayerSave save_;
  PlayerLoad load_;
  int32_t question_ = 0;
  int32_t startSlot_ = -1;  // the slot a started load has the engine load on the Game's next frame
  int32_t gapsSeen_ = 0;
  size_t closedSeen_ = 0, toldSeen_ = 0;
  int32_t autosavesTold_ = 0;
  std::set<size_t> firedOnWorker_;  // the planted faults met in worker passes, by their place in the store's list
};

// Thousands of seeded sequences; a failing seed is printed, and
// ZEM_SAVE_WALK_SEED=<seed> runs that one alone with its steps.
TEST_F(SaveManagerSequences, ARandomWalkKeepsEveryFileAndTellsWhatHappened) {
  constexpr int32_t kSteps = 45;
  const char* one = std::getenv("ZEM_SAVE_WALK_SEED");
  const uint64_t first = one != nullptr ? std::strtoull(one, nullptr, 10) : 1;
  const uint64_t count = one != nullptr ? 1 : 1000;
  int failures = 0;
  for (uint64_t seed = first; seed < first + count && failures < 3; ++seed) {
    Walk walk(seed);
    const std::string failure = walk.Run(kSteps);
    if (failure.empty()) continue;
    ++failures;
    std::string steps;
    if (one != nullptr) {
      for (size_t i = 0; i < walk.Log().size(); ++i) steps += "\n  " + std::to_string(i + 1) + ". " + walk.Log()[i];
    }
    ADD_FAILURE() << "seed " << seed << ": " << failure << "; rerun alone with ZEM_SAVE_WALK_SEED=" << seed << steps;
  }
}

}  // namespace
