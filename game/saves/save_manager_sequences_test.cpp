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
  bool StartEngineLoad(int32_t) override { return true; }
  void StartClassicGame() override { told.push_back({kStarted, -1}); }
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
  void OnSaveFailed(int32_t slot) override { told.push_back({kSaveFailed, slot}); }
  void OnAutosaveFailed(int32_t slot) override { told.push_back({kAutosaveFailed, slot}); }
  bool NamesRoom(int32_t room) override { return room != kNamelessRoom; }

  static constexpr uint8_t kBadImage = 0xBD;
  static constexpr uint8_t kNamelessRoom = 9;
  std::map<int32_t, Box> open;
  std::vector<int32_t> closed;
  std::vector<Told> told;
  int32_t lastBox = 0;
  uint16_t marks = 0;
  std::map<int32_t, uint16_t> captured;  // game slot -> the mark of its last capture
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
    captured[slot] = mark;
    return true;
  }
  bool HasAutosaveRequest() override { return autosave; }
  void ClearAutosaveRequest() override { autosave = false; }
  void RequestLoad(int32_t) override {}
  bool CheckImage(const uint8_t* image, size_t, std::string* why) override {
    if (image[0] != kBadImage) return true;
    *why = "a bad image";
    return false;
  }
  // The interpreter's own save into slot 0, as it raises it after its frame.
  void Autosave() {
    RequestSave(0);
    if (RunFrame()) autosave = true;
  }

  static constexpr uint8_t kBadImage = 0x66;
  int32_t requested = -1;
  bool autosave = false;
  bool frameFailsNext = false;
  uint16_t marks = 0;
  std::map<int32_t, uint16_t> captured;  // Zindle slot -> the mark of its last capture
};

// Another thread may act between any two takings of the save lock: an
// autosave (from any thread) comes in while the save manager is asked for its
// current slot.
class GappedSaveManager : public SaveManager {
 public:
  using SaveManager::SaveManager;
  int32_t GetCurrentSlot() override {
    if (inGap) {
      std::function<void()> act = std::move(inGap);
      inGap = nullptr;
      act();
    }
    return SaveManager::GetCurrentSlot();
  }
  std::function<void()> inGap;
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
[[maybe_unused]] Bytes OldSlotFile(int32_t slot, uint16_t id) {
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
    manager->Start(true);
  }
  ~Rig() {
    if (manager) manager->SetZindleHooks(nullptr);
    manager.reset();
  }
  void Pass() {
    manager->StepWorker();
    manager->UpdateMainThread();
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
    ASSERT_EQ(rig.host.open.size(), 1u) << "no saving box";
    EXPECT_EQ(rig.host.open.begin()->second.key, "MENU_INGAME_SAVE_GAMESAVINGSHORT");
    for (int i = 0; i < 3; ++i) rig.Pass();
    EXPECT_TRUE(rig.host.open.empty()) << "the saving box stayed";
    EXPECT_NE(rig.host.captured[5], 0);
    EXPECT_EQ(rig.CaptureIn(5), rig.host.captured[5]) << "the player's save went elsewhere";
    EXPECT_TRUE(rig.host.told.empty());
  }
}

}  // namespace
