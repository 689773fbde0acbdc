#include "game/saves/save_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "classic/host/classic_file_shim.h"
#include "game/saves/no_descriptors_left_for_tests.h"
#include "game/saves/platform_services_block.h"
#include "game/saves/zindle_save_hooks.h"
#include "platform/atomic_file.h"
#include "runtime/byte_order.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Calls = std::vector<std::string>;

// Records what the save manager asks of the program. The classic engine's
// save writes a recognisable image through the slot's save stream, as the
// engine does.
class RecordingHost : public SaveManagerHost {
 public:
  int32_t ShowBox(const char* key, float seconds, bool yesNo, BoxCallback yes, BoxCallback no) override {
    calls.push_back(std::string("box ") + key + " " + std::to_string(static_cast<int>(seconds)));
    lastYes = yes;
    lastNo = no;
    (void)yesNo;
    return ++boxes;
  }
  void CloseBox(int32_t box) override { calls.push_back("close " + std::to_string(box)); }
  void RequestSaveIndicator() override { ++indicators; }
  int32_t DefaultTextLanguage() override { return 1; }
  bool IsSaveAllowed() override { return saveAllowed; }
  bool SaveEngine(int32_t engineSlot, const char* description) override {
    calls.push_back("engine save " + std::to_string(engineSlot) + " " + description);
    if (!engineSaves) return false;
    char name[32];
    std::snprintf(name, sizeof(name), "SAVE:Slot%d", engineSlot);
    ClassicFileHandle* stream = ClassicFileShim::Open(name, 1);
    if (stream == nullptr) return false;
    const uint8_t image[4] = {0xE0, static_cast<uint8_t>(engineSlot), imageMark, 0xE3};
    ClassicFileShim::Write(image, sizeof(image), stream);
    ClassicFileShim::Close(stream);
    return true;
  }
  int32_t CurrentRoom() override { return 29; }
  bool StartEngineLoad(int32_t engineSlot) override {
    calls.push_back("engine load " + std::to_string(engineSlot));
    return enginePosts;
  }
  void StartClassicGame() override { calls.push_back("start game"); }
  bool IsSaveLoadMenuOpen() override { return menuOpen; }
  void OnSlotsChanged() override { calls.push_back("slots changed"); }
  void ApplySettings(const saves::SaveSettingsBlock& block) override {
    calls.push_back("apply " + std::to_string(block.textLanguage));
  }
  // An engine image whose first byte is kBadImage is one the engine would refuse.
  bool CheckEngineImage(const uint8_t* image, size_t size, char* why, size_t whySize) override {
    if (size == 0 || image[0] != kBadImage) return true;
    std::snprintf(why, whySize, "a bad image");
    return false;
  }
  void OnLoadRefused(int32_t slot, bool engineRefused) override {
    calls.push_back("load refused " + std::to_string(slot) + (engineRefused ? " by the engine" : ""));
  }
  void OnLoadFailed(int32_t slot, bool gameStarted) override {
    calls.push_back("load failed " + std::to_string(slot) + (gameStarted ? " after the start" : ""));
  }
  void OnSaveFailed(int32_t slot, bool keptAside) override {
    calls.push_back("save failed " + std::to_string(slot) + (keptAside ? " kept aside" : ""));
  }
  void OnAutosaveFailed(int32_t slot, bool keptAside) override {
    calls.push_back("autosave failed " + std::to_string(slot) + (keptAside ? " kept aside" : ""));
  }
  void OnSettingsNotKept() override { calls.push_back("settings not kept"); }
  bool NamesRoom(int32_t room) override { return room != kNamelessRoom; }
  static constexpr uint8_t kBadImage = 0xBD;
  static constexpr int32_t kNamelessRoom = 9;  // the texts name every other room

  Calls calls;
  int32_t boxes = 0;
  int indicators = 0;
  bool saveAllowed = true;
  bool engineSaves = true;
  bool enginePosts = true;  // false: the engine's command ring takes no load
  bool menuOpen = true;
  uint8_t imageMark = 1;
  BoxCallback lastYes = nullptr, lastNo = nullptr;
};

// The Zindle interpreter's side: a requested save is written through the
// slot's "SAVE_ZL:%d" stream during the next frame, as the interpreter does.
class RecordingZindle : public ZindleSaveHooks {
 public:
  void RequestSave(int32_t slot) override {
    calls.push_back("request save " + std::to_string(slot));
    requested = slot;
  }
  bool RunFrame() override {
    calls.push_back("frame");
    if (requested < 0) return false;
    char name[32];
    std::snprintf(name, sizeof(name), "SAVE_ZL:%d", requested);
    const int32_t slot = requested;
    requested = -1;
    if (!writes) return false;
    ClassicFileHandle* stream = ClassicFileShim::Open(name, 1);
    if (stream == nullptr) return false;
    const uint8_t image[3] = {imageMark, 0x2B, 0x2C};
    ClassicFileShim::Write(image, sizeof(image), stream);
    ClassicFileShim::Close(stream);
    if (duringFrame) duringFrame(slot);
    return saves;
  }
  bool HasAutosaveRequest() override { return autosave; }
  void ClearAutosaveRequest() override {
    calls.push_back("clear autosave");
    autosave = false;
  }
  void RequestLoad(int32_t slot) override { calls.push_back("request load " + std::to_string(slot)); }
  // An image whose first byte is kBadImage is one the interpreter would refuse.
  bool CheckImage(const uint8_t* image, size_t, std::string* why) override {
    if (image[0] != kBadImage) return true;
    *why = "a bad image";
    return false;
  }
  static constexpr uint8_t kBadImage = 0x66;

  Calls calls;
  int32_t requested = -1;
  bool autosave = false;
  uint8_t imageMark = 0x7A;
  bool writes = true;  // false: the frame never reaches the save (a cut-scene)
  bool saves = true;   // false: the save reports failure (the game did not fit)
  std::function<void(int32_t slot)> duringFrame;  // after the image went into the stream
};

class SaveManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zem_save_manager_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    const char* old = std::getenv("XDG_DATA_HOME");
    if (old != nullptr) oldHome_ = old, hadHome_ = true;
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
    folder_ = root_ + "/Fallowmere/Zembrolia";
    fs::create_directories(folder_);
    ASSERT_TRUE(block_.Create(7));
  }
  void TearDown() override {
    manager_.reset();
    platform::SetAtomicWriteFaultForTesting(platform::AtomicWriteStep::kNone);
    if (hadHome_) setenv("XDG_DATA_HOME", oldHome_.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    fs::remove_all(root_);
  }
  void Make() {
    manager_ = std::make_unique<SaveManager>(&host_, block_.GetStorage());
    ASSERT_TRUE(manager_->Start(true));
  }
  // One worker pass, then the main thread's frame.
  void Pass() {
    manager_->StepWorker();
    manager_->UpdateMainThread();
  }
  // Runs body on this thread while a second thread holds the save lock (it is
  // re-entrant, so this thread taking it would not show a busy lock).
  template <typename Body>
  void WhileAnotherThreadHoldsTheLock(Body body) {
    std::atomic<bool> held{false}, release{false};
    std::thread owner([&] {
      manager_->GetSaveLock().Enter();
      held = true;
      while (!release) std::this_thread::yield();
      manager_->GetSaveLock().Leave();
    });
    while (!held) std::this_thread::yield();
    body();
    release = true;
    owner.join();
  }
  std::string File(const char* name) const { return folder_ + "/" + name; }
  Bytes Read(const char* name) const {
    std::ifstream in(File(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Write(const char* name, const Bytes& bytes) const {
    std::ofstream out(File(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static Bytes SlotFile(uint8_t mark, uint8_t room) {
    auto record = std::make_unique<saves::GameSlotRecord>();
    saves::ResetGameSlot(record.get());
    record->info.valid = 1;
    record->info.room = room;
    record->engineImage[2] = mark;
    Bytes bytes(saves::kGameSlotSize);
    saves::EncodeGameSlot(*record, bytes.data());
    return bytes;
  }
  // A version-6 game slot: the version-7 header and engine image, then an
  // 8,192-byte Zindle part whose first byte is zindleMark.
  static Bytes OldSlotFile(int64_t saveTime, uint8_t zindleMark) {
    Bytes bytes = SlotFile(0x41, 12);
    qon::StoreLE32(bytes.data(), 6);
    qon::StoreLE64(bytes.data() + 8 + 64, static_cast<uint64_t>(saveTime));
    bytes.resize(saves::kGameSlotV6Size, 0);
    bytes[saves::kSlotOldZindleImage] = zindleMark;
    return bytes;
  }
  bool HasCall(const std::string& call) const {
    for (const auto& c : host_.calls) {
      if (c == call) return true;
    }
    return false;
  }
  int64_t ModifiedNanoseconds(const char* name) const {
    struct stat info {};
    if (stat(File(name).c_str(), &info) != 0) return -1;
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  }

  std::string root_, folder_, oldHome_;
  bool hadHome_ = false;
  PlatformServicesBlock block_;
  RecordingHost host_;
  std::unique_ptr<SaveManager> manager_;
};

Bytes ZindleFile(uint8_t mark, int64_t saveTime) {
  saves::ZindleSlotRecord record;
  saves::ResetZindleSlot(&record);
  record.saveTime = saveTime;
  record.image[0] = mark;
  Bytes bytes(saves::kZindleSlotSize);
  saves::EncodeZindleSlot(record, bytes.data());
  return bytes;
}

TEST_F(SaveManagerTest, AMissingSettingsFileIsCreatedOnTheNextPass) {
  Make();
  manager_->ReadSettings();
  EXPECT_EQ(manager_->GetLiveSettings()->textLanguage, 1);  // the defaults hold
  EXPECT_FALSE(fs::exists(File("global.gsv")));
  Pass();  // the status is seen, the write deferred
  Pass();  // the deferred write
  const Bytes file = Read("global.gsv");
  ASSERT_EQ(file.size(), saves::kSettingsBlockSize);
  EXPECT_EQ(file[0], 7);
  EXPECT_EQ(file[24], 1);
}

// Writes killed midway (the program ended by a kill during a save) left their
// temporary files; the next start removes them, and only them.
TEST_F(SaveManagerTest, TheStartRemovesTheTemporaryFilesOfKilledWrites) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), live = std::to_string(getpid());
  const std::string stale[] = {"global.gsv.tmp-" + dead + "-0", "savegame.003.tmp-" + dead + "-7",
                               "Settings.ini.tmp-" + dead + "-1"};
  const std::string kept[] = {"savegame.004.tmp-" + live + "-0", "savegame.003", "notes.tmp-x-1"};
  for (const std::string& name : stale) Write(name.c_str(), Bytes(10, 1));
  for (const std::string& name : kept) Write(name.c_str(), Bytes(10, 2));
  Make();
  for (const std::string& name : stale) EXPECT_FALSE(fs::exists(File(name.c_str()))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(File(name.c_str()))) << name;
}

TEST_F(SaveManagerTest, ARefusedSettingsFileGivesTheDefaultsAndStays) {
  Bytes bad(saves::kSettingsBlockSize, 0);
  qon::StoreLE32(bad.data(), 9);
  Write("global.gsv", bad);
  Make();
  manager_->GetLiveSettings()->musicVolume = 3.0f;
  manager_->ReadSettings();
  EXPECT_EQ(manager_->GetLiveSettings()->musicVolume, 100.0f);
  Pass();
  Pass();
  EXPECT_EQ(Read("global.gsv"), bad);
}

// A settings file the program refuses (here one of a newer version) is the
// player's: the first write of the settings keeps it aside under a name of its
// own, and a later refused file gets another name.
TEST_F(SaveManagerTest, ARefusedSettingsFileIsKeptAsideBeforeTheFirstWrite) {
  for (const char* kept : {"global.gsv.refused", "global.gsv.refused-2"}) {
    SCOPED_TRACE(kept);
    Bytes newer(saves::kSettingsBlockSize, 0);
    qon::StoreLE32(newer.data(), 9);
    newer[30] = kept[18] == 0 ? 1 : 2;
    Write("global.gsv", newer);
    Make();
    manager_->ReadSettings();
    manager_->QueueWriteSettings();
    Pass();
    EXPECT_EQ(Read(kept), newer);
    const Bytes written = Read("global.gsv");
    ASSERT_EQ(written.size(), saves::kSettingsBlockSize);
    EXPECT_EQ(written[0], 7) << "the settings are written anew";
    manager_->QueueWriteSettings();
    Pass();
    EXPECT_EQ(Read(kept), newer) << "kept once";
    manager_.reset();
  }
  EXPECT_FALSE(fs::exists(File("global.gsv.refused-3")));
}

// The write a refused settings file made way for failed: the file goes back
// under its name, as a damaged slot's does, and is kept aside again before
// the next write. The player hears once a session that the settings were not
// kept, whichever settings file failed.
TEST_F(SaveManagerTest, ARefusedSettingsFileWhoseReplacementFailsGoesBackAndThePlayerIsToldOnce) {
  Bytes newer(saves::kSettingsBlockSize, 0);
  qon::StoreLE32(newer.data(), 9);
  Write("global.gsv", newer);
  Make();
  manager_->ReadSettings();
  {
    platform::ScopedAtomicWriteFaultForTesting fault(platform::AtomicWriteStep::kRename);
    manager_->QueueWriteSettings();
    Pass();
    EXPECT_EQ(Read("global.gsv"), newer) << "not back under its name";
    EXPECT_FALSE(fs::exists(File("global.gsv.refused")));
    EXPECT_EQ(std::count(host_.calls.begin(), host_.calls.end(), "settings not kept"), 1);
    manager_->QueueWriteSettings();
    Pass();
    manager_->TellSettingsNotKept("Settings.ini", 0);  // the window's placement, say
    Pass();
    EXPECT_EQ(Read("global.gsv"), newer);
  }
  EXPECT_EQ(std::count(host_.calls.begin(), host_.calls.end(), "settings not kept"), 1) << "told more than once";
  manager_->QueueWriteSettings();
  Pass();
  EXPECT_EQ(Read("global.gsv.refused"), newer);
  const Bytes written = Read("global.gsv");
  ASSERT_EQ(written.size(), saves::kSettingsBlockSize);
  EXPECT_EQ(written[0], 7);
}

// Settings that could not be written for want of descriptors, or to a
// read-only folder, are told on stderr with the file and the cause, once per
// file, whether or not a box can be had; the box comes once a session.
TEST_F(SaveManagerTest, SettingsNotWrittenAreToldOnStderrWithTheFileAndTheCause) {
  Make();
  testing::internal::CaptureStderr();
  {
    FileOpensFail noDescriptors;
    manager_->QueueWriteSettings();
    Pass();
    manager_->QueueWriteSettings();
    Pass();
  }
  manager_->TellSettingsNotKept(File("Settings.ini").c_str(), EROFS);  // the window's placement
  Pass();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(fs::exists(File("global.gsv")));
  EXPECT_EQ(errors, "zembrolia: " + File("global.gsv") +
                        ": the settings could not be saved: too many files are open; the changes made in this "
                        "session will not be kept\n"
                        "zembrolia: " + File("Settings.ini") + ": the settings could not be saved: " +
                        std::strerror(EROFS) + "; the changes made in this session will not be kept\n");
  EXPECT_EQ(std::count(host_.calls.begin(), host_.calls.end(), "settings not kept"), 1);
}

// A refused settings file that cannot be moved aside (every name it could be
// kept under is taken) is never written over; the player hears the settings
// were not kept.
TEST_F(SaveManagerTest, ARefusedSettingsFileThatCannotBeKeptAsideIsNotWrittenOver) {
  Bytes newer(saves::kSettingsBlockSize, 0);
  qon::StoreLE32(newer.data(), 9);
  Write("global.gsv", newer);
  fs::create_directories(File("global.gsv.refused"));
  for (int n = 2; n <= 1000; ++n) fs::create_directories(File(("global.gsv.refused-" + std::to_string(n)).c_str()));
  Make();
  manager_->ReadSettings();
  manager_->QueueWriteSettings();
  Pass();
  manager_->RequestSave(2);  // a save writes the settings first
  Pass();
  Pass();
  EXPECT_EQ(Read("global.gsv"), newer);
  EXPECT_TRUE(fs::exists(File("savegame.002")));
  EXPECT_EQ(std::count(host_.calls.begin(), host_.calls.end(), "settings not kept"), 1);
}

TEST_F(SaveManagerTest, SavingToAFreeSlotWritesSettingsThenTheSlotAndClosesTheBox) {
  Make();
  manager_->GetRunningSlotInfo()->playSeconds = 42.0f;
  manager_->RequestSave(3);
  EXPECT_EQ(host_.calls, (Calls{"box MENU_INGAME_SAVE_GAMESAVINGSHORT 60", "engine save 4 User Save 3"}));
  EXPECT_TRUE(manager_->IsActionPending());
  Pass();  // the deferred save queues the job
  Pass();  // the job writes both files
  ASSERT_TRUE(fs::exists(File("global.gsv")));
  ASSERT_TRUE(fs::exists(File("savegame.003")));
  EXPECT_LE(ModifiedNanoseconds("global.gsv"), ModifiedNanoseconds("savegame.003"));
  const Bytes slot = Read("savegame.003");
  ASSERT_EQ(slot.size(), saves::kGameSlotSize);
  EXPECT_EQ(slot[8], 1);    // valid
  EXPECT_EQ(slot[11], 29);  // the room
  EXPECT_EQ(slot[352], 0xE0);
  EXPECT_EQ(slot[353], 4);  // written through the engine's "SAVE:Slot4"
  EXPECT_EQ(qon::LoadLEFloat(slot.data() + 8 + 20), 42.0f);
  EXPECT_EQ(Read("global.gsv")[4], 3);  // the current slot
  EXPECT_TRUE(HasCall("close 1"));
  Pass();  // the refresh of the open save menu
  EXPECT_TRUE(HasCall("slots changed"));
  EXPECT_EQ(manager_->GetSlot(3).info.valid, 1);
  EXPECT_FALSE(manager_->IsActionPending());
}

// The saving floppy and whoever waits for the file go by IsActionPending: it
// holds until the save's file is written, not only until its job is queued.
TEST_F(SaveManagerTest, ASaveIsPendingUntilItsFileIsWritten) {
  Make();
  manager_->RequestSave(3);
  Pass();  // the job is queued
  EXPECT_FALSE(fs::exists(File("savegame.003")));
  EXPECT_TRUE(manager_->IsActionPending()) << "pending no longer, and the file not written";
  Pass();  // the job writes the file
  EXPECT_TRUE(fs::exists(File("savegame.003")));
  EXPECT_FALSE(manager_->IsActionPending());
}

// Two saves the player asked for before the worker's next pass share one
// saving box, which closes once both were written: none stays up for its
// whole time.
TEST_F(SaveManagerTest, TwoSavesBeforeOnePassLeaveNoSavingBoxOpen) {
  Make();
  manager_->RequestSave(3);
  manager_->RequestSave(5);
  EXPECT_EQ(host_.boxes, 1);
  Pass();
  Pass();
  EXPECT_TRUE(fs::exists(File("savegame.003")));
  EXPECT_TRUE(fs::exists(File("savegame.005")));
  for (int32_t box = 1; box <= host_.boxes; ++box) {
    EXPECT_TRUE(HasCall("close " + std::to_string(box))) << "box " << box << " left open";
  }
}

// A second save asked for while the first one's job waits for its write
// shares the first one's saving box: the box stays up until the second is
// written too.
TEST_F(SaveManagerTest, ASharedSavingBoxStaysUpUntilTheLastSaveIsWritten) {
  Make();
  manager_->RequestSave(3);
  Pass();  // the first save's job is queued
  manager_->RequestSave(5);
  EXPECT_EQ(host_.boxes, 1);
  Pass();  // the first is written, the second's job queued
  ASSERT_TRUE(fs::exists(File("savegame.003")));
  EXPECT_FALSE(HasCall("close 1")) << "closed while the second save waits for its write";
  Pass();
  EXPECT_TRUE(fs::exists(File("savegame.005")));
  EXPECT_TRUE(HasCall("close 1"));
}

// What the classic game task keeps every frame (the play time, the look) and
// the percent the progress tracker computed go into the slot; a load hands the
// play time back to the task, which counts on from it.
TEST_F(SaveManagerTest, ASaveCarriesThePlayTimeTheGameTaskKeptAndThePercentTheTrackerComputed) {
  Make();
  manager_->GetRunningGame().playSeconds = 125.5f;
  manager_->GetRunningGame().classicArt = 1;
  manager_->GetRunningSlotInfo()->percent = 0.02f;
  manager_->RequestSave(4);
  Pass();
  Pass();
  const Bytes slot = Read("savegame.004");
  ASSERT_EQ(slot.size(), saves::kGameSlotSize);
  EXPECT_EQ(qon::LoadLEFloat(slot.data() + 8 + 20), 125.5f) << "play time";
  EXPECT_EQ(qon::LoadLEFloat(slot.data() + 8 + 72), 0.02f) << "percent complete";
  EXPECT_EQ(slot[8 + 1], 1) << "the classic look was shown";

  manager_->GetRunningGame().playSeconds = 3.0f;  // a game played on
  manager_->RescanSlots();
  ASSERT_TRUE(manager_->TryLoadSlotIntoEngine(4));
  EXPECT_EQ(manager_->GetRunningGame().playSeconds, 125.5f);
  EXPECT_EQ(manager_->GetRunningSlotInfo()->percent, 0.02f);
}

TEST_F(SaveManagerTest, AUsedSlotAnsweredNoStaysAsItWas) {
  const Bytes old = SlotFile(0x55, 12);
  Write("savegame.005", old);
  Make();
  manager_->RescanSlots();
  ASSERT_EQ(manager_->GetSlot(5).info.valid, 1);
  manager_->RequestSave(5);
  EXPECT_EQ(host_.calls, (Calls{"box MENU_SAVESLOT_OVERWRITE 0"}));
  ASSERT_NE(host_.lastNo, nullptr);
  host_.lastNo();
  Pass();
  Pass();
  EXPECT_EQ(Read("savegame.005"), old);
  EXPECT_EQ(manager_->GetSlot(5).engineImage[2], 0x55);
  EXPECT_FALSE(HasCall("engine save 6 User Save 5"));
  // Yes saves over it.
  manager_->RequestSave(5);
  host_.lastYes();
  Pass();
  Pass();
  EXPECT_EQ(Read("savegame.005")[352 + 1], 6);
}

// The saving floppy shows while a save is on its way to the disk, never while
// the overwrite question waits for an answer (nor after a "no").
TEST_F(SaveManagerTest, TheSavingFloppyWaitsForTheOverwriteAnswer) {
  Write("savegame.005", SlotFile(0x55, 12));
  Make();
  manager_->RescanSlots();
  manager_->RequestSave(5);
  ASSERT_TRUE(HasCall("box MENU_SAVESLOT_OVERWRITE 0"));
  EXPECT_EQ(host_.indicators, 0) << "the floppy shows over the question";
  host_.lastNo();
  Pass();
  EXPECT_EQ(host_.indicators, 0) << "the floppy shows for a save answered no";
  manager_->RequestSave(5);
  host_.lastYes();
  EXPECT_GT(host_.indicators, 0) << "no floppy while the save is written";
  manager_->RequestSave(6);
  EXPECT_GT(host_.indicators, 1) << "no floppy for a save into a free slot";
}

TEST_F(SaveManagerTest, AnAutosaveWhileTheLockIsHeldRunsOnTheNextPass) {
  Make();
  WhileAnotherThreadHoldsTheLock([&] {
    manager_->Autosave();
    EXPECT_FALSE(HasCall("engine save 1 User Save 0")) << "it must not wait for the lock";
  });
  Pass();  // the pending autosave goes to the main thread: tested and captured
  EXPECT_TRUE(HasCall("engine save 1 User Save 0"));
  Pass();  // the deferred save after the capture
  Pass();
  const Bytes slot = Read("savegame.000");
  ASSERT_EQ(slot.size(), saves::kGameSlotSize);
  EXPECT_EQ(slot[353], 1);
}

TEST_F(SaveManagerTest, APendingAutosaveWaitsWhileSavingIsNotAllowed) {
  Make();
  WhileAnotherThreadHoldsTheLock([&] { manager_->Autosave(); });
  host_.saveAllowed = false;
  Pass();
  Pass();
  EXPECT_FALSE(HasCall("engine save 1 User Save 0"));
  host_.saveAllowed = true;
  Pass();
  EXPECT_TRUE(HasCall("engine save 1 User Save 0"));
}

// A settings write asked for while another thread holds the save lock is not
// lost: the next pass writes it.
TEST_F(SaveManagerTest, ASettingsWriteWhileTheLockIsHeldRunsOnTheNextPass) {
  Make();
  manager_->SetTextLanguage(3);
  WhileAnotherThreadHoldsTheLock([&] { manager_->WriteSettings(); });
  EXPECT_FALSE(fs::exists(File("global.gsv"))) << "it must not wait for the lock";
  Pass();
  const Bytes file = Read("global.gsv");
  ASSERT_EQ(file.size(), saves::kSettingsBlockSize);
  EXPECT_EQ(file[24], 3);
}

TEST_F(SaveManagerTest, AFailedEngineSaveKeepsTheOldFileAndRecord) {
  const Bytes old = SlotFile(0x77, 12);
  Write("savegame.004", old);
  Make();
  manager_->RescanSlots();
  host_.engineSaves = false;
  manager_->RequestSave(4);
  host_.lastYes();
  Pass();
  Pass();
  EXPECT_EQ(Read("savegame.004"), old);
  EXPECT_EQ(manager_->GetSlot(4).engineImage[2], 0x77);
  EXPECT_EQ(manager_->GetFailedSaveCount(), 1u);
  EXPECT_TRUE(HasCall("close 2"));  // the saving box, never left open
  EXPECT_FALSE(manager_->IsActionPending());
}

TEST_F(SaveManagerTest, AFailedWriteKeepsTheOldFileAndRecordAndIsNotReportedAsSaved) {
  const Bytes old = SlotFile(0x77, 12);
  Write("savegame.006", old);
  Make();
  manager_->RescanSlots();
  manager_->RequestSave(6);
  host_.lastYes();
  platform::SetAtomicWriteFaultForTesting(platform::AtomicWriteStep::kRename);
  Pass();
  Pass();
  platform::SetAtomicWriteFaultForTesting(platform::AtomicWriteStep::kNone);
  EXPECT_EQ(Read("savegame.006"), old);
  EXPECT_EQ(manager_->GetSlot(6).engineImage[2], 0x77);
  EXPECT_EQ(manager_->GetSlot(6).engineImage[1], 0);
  EXPECT_GE(manager_->GetFailedSaveCount(), 1u);
  EXPECT_TRUE(HasCall("close 2"));
  Pass();
  EXPECT_FALSE(HasCall("slots changed")) << "a failed save is not shown as saved";
}

// A save the player asked for that is not written (the disk takes nothing,
// there is no per-user folder, the classic game could not save) tells the
// player once the saving box closed; the file stays as it was. The saves the
// game makes on its own (the autosaves) tell it in words of their own.
TEST_F(SaveManagerTest, ASaveThePlayerAskedForThatIsNotWrittenSaysSo) {
  enum How { kDiskFull, kNoFolder, kEngineFails };
  struct Case {
    const char* what;
    int32_t slot;  // game slot, or 100 + the earlier game's slot
    How how;
    const char* told;
  };
  const Case cases[] = {
      {"a game slot on a full disk", 3, kDiskFull, "save failed 3"},
      {"a game slot without a per-user folder", 3, kNoFolder, "save failed 3"},
      {"a game slot the classic game could not save", 3, kEngineFails, "save failed 3"},
      {"the earlier game's slot on a full disk", 103, kDiskFull, "save failed 103"},
      {"the autosave on a full disk", 0, kDiskFull, "autosave failed 0"},
      {"the autosave without a per-user folder", 0, kNoFolder, "autosave failed 0"},
      {"the autosave the classic game could not save", 0, kEngineFails, "autosave failed 0"},
      {"the earlier game's autosave on a full disk", 100, kDiskFull, "autosave failed 100"},
  };
  const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    char name[32];
    std::snprintf(name, sizeof(name), "savegame.%03d", c.slot);
    const bool zindle = c.slot >= saves::kZindleSlotBase;
    const int32_t n = zindle ? c.slot - saves::kZindleSlotBase : c.slot;
    const Bytes old = zindle ? ZindleFile(0x11, 1700000000) : SlotFile(0x77, 12);
    Write(name, old);
    Make();
    RecordingZindle interpreter;
    manager_->SetZindleHooks(&interpreter);
    manager_->RescanSlots();
    if (c.how == kDiskFull) platform::SetAtomicWriteFaultForTesting(platform::AtomicWriteStep::kWrite);
    if (c.how == kNoFolder) {
      unsetenv("XDG_DATA_HOME");
      unsetenv("HOME");
    }
    host_.engineSaves = c.how != kEngineFails;
    if (c.slot == saves::kZindleSlotBase) {
      interpreter.RequestSave(0);
      interpreter.RunFrame();
      interpreter.autosave = true;
    } else if (c.slot == 0) {
      manager_->Autosave();
    } else {
      if (zindle) {
        manager_->ConfirmOverwrite(n);
      } else {
        manager_->RequestSave(n);
      }
      ASSERT_EQ(host_.calls.front(), "box MENU_SAVESLOT_OVERWRITE 0");
      host_.lastYes();
    }
    for (int i = 0; i < 3; ++i) Pass();
    platform::SetAtomicWriteFaultForTesting(platform::AtomicWriteStep::kNone);
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(Read(name), old) << "the old file changed";
    EXPECT_GE(manager_->GetFailedSaveCount(), 1u);
    EXPECT_EQ(std::count_if(host_.calls.begin(), host_.calls.end(),
                            [](const std::string& call) { return call.find("save failed") != std::string::npos; }),
              1);
    const auto at = std::find(host_.calls.begin(), host_.calls.end(), c.told);
    ASSERT_NE(at, host_.calls.end()) << "not told";
    const auto closed = std::find_if(host_.calls.begin(), host_.calls.end(),
                                     [](const std::string& call) { return call.rfind("close ", 0) == 0; });
    const bool boxed = HasCall("box MENU_INGAME_SAVE_GAMESAVINGSHORT 60");
    EXPECT_EQ(closed != host_.calls.end(), boxed) << "a saving box left up, or one closed that no save showed";
    if (boxed) {
      EXPECT_LT(closed, at) << "the saving box still stood over the word of the failure";
    }
    Pass();
    EXPECT_FALSE(HasCall("slots changed")) << "a failed save is not shown as saved";
    manager_->SetZindleHooks(nullptr);
    manager_.reset();
    host_ = RecordingHost();
  }
}

// The engine's command ring takes no load: nothing starts, the running
// game's description is its own, and the player hears on the next frame that
// the game could not be loaded. A slot with nothing to load tells nothing.
TEST_F(SaveManagerTest, ALoadTheEngineCannotBeAskedForIsNotStarted) {
  Write("savegame.002", SlotFile(0x21, 40));
  Make();
  manager_->RescanSlots();
  manager_->GetRunningSlotInfo()->room = 12;
  manager_->GetRunningSlotInfo()->playSeconds = 77.0f;
  host_.enginePosts = false;
  EXPECT_FALSE(manager_->TryLoadSlotIntoEngine(2));
  EXPECT_TRUE(HasCall("engine load 3"));
  EXPECT_FALSE(HasCall("load failed 2 after the start")) << "told before the next frame";
  manager_->UpdateMainThread();
  EXPECT_TRUE(HasCall("load failed 2 after the start")) << "the player was not told the load did not happen";
  EXPECT_EQ(manager_->GetRunningSlotInfo()->room, 12);
  EXPECT_EQ(manager_->GetRunningSlotInfo()->playSeconds, 77.0f);
  EXPECT_FALSE(manager_->TryLoadSlotIntoEngine(5));
  manager_->UpdateMainThread();
  EXPECT_FALSE(HasCall("load failed 5 after the start"));
  host_.enginePosts = true;
  EXPECT_TRUE(manager_->TryLoadSlotIntoEngine(2));
  EXPECT_EQ(manager_->GetRunningSlotInfo()->room, 40);
}

TEST_F(SaveManagerTest, LoadingAValidSlotStartsTheGameAndTheEngineLoad) {
  Write("savegame.002", SlotFile(0x21, 40));
  Make();
  manager_->RescanSlots();
  manager_->SetCurrentSlot(2);
  manager_->QueueLoadCurrentSlot();
  Pass();
  EXPECT_TRUE(HasCall("box MENU_WARNING_LOADING_GAME 9999"));
  EXPECT_TRUE(HasCall("start game"));
  EXPECT_TRUE(HasCall("close 1"));
  ASSERT_TRUE(manager_->TryLoadSlotIntoEngine(manager_->GetCurrentSlot()));
  EXPECT_TRUE(HasCall("engine load 3"));
  EXPECT_EQ(manager_->GetRunningSlotInfo()->room, 40);
  // The engine reads its image from the slot through its stream.
  char* buffer = nullptr;
  uint32_t size = 0;
  ClassicFileHandle* stream = ClassicFileShim::Open("SAVE:Slot3", 0);
  ASSERT_NE(stream, nullptr);
  uint8_t image[4] = {};
  ClassicFileShim::Read(image, sizeof(image), stream);
  ClassicFileShim::Close(stream);
  EXPECT_EQ(image[2], 0x21);
  (void)buffer, (void)size;
}

// The slot the player chose travels with the load to the engine: an autosave
// (which makes slot 0 current) that comes between the choice and the Game's
// start of the classic game does not turn the load into one of slot 0. The
// first: an autosave that found the lock held, handed to the main thread by
// the same pass that finished the load's read, just before its start.
TEST_F(SaveManagerTest, ALoadReachesTheEngineWithTheSlotThePlayerChose) {
  for (const bool pending : {true, false}) {
    SCOPED_TRACE(pending ? "an autosave the read's pass carries out" : "an autosave before the Game's frame");
    Write("savegame.000", SlotFile(0x20, 41));
    Write("savegame.005", SlotFile(0x25, 40));
    host_ = RecordingHost();
    Make();
    manager_->RescanSlots();
    manager_->QueueLoad(5);
    if (pending) WhileAnotherThreadHoldsTheLock([&] { manager_->Autosave(); });
    Pass();
    ASSERT_TRUE(HasCall("start game"));
    if (!pending) manager_->Autosave();
    EXPECT_TRUE(HasCall("engine save 1 User Save 0")) << "no autosave came";
    // The Game's next frame.
    manager_->LoadSlotIntoEngine(manager_->TakeSlotToLoad());
    EXPECT_TRUE(HasCall("engine load 6"));
    EXPECT_FALSE(HasCall("engine load 1")) << "the autosave's slot was loaded";
    EXPECT_EQ(manager_->GetRunningSlotInfo()->room, 40);
    EXPECT_EQ(manager_->GetCurrentSlot(), 5);
    manager_.reset();
  }
}

// A slot whose file went away after the listing: its load did not happen,
// and nothing shows its saved game is damaged. The player is told so, not
// that the game is damaged, and the slot shows what the folder holds: no game.
TEST_F(SaveManagerTest, ALoadWhoseFileWentAwayIsToldNotDoneAndTheSlotShowsNoGame) {
  Write("savegame.004", SlotFile(0x24, 40));
  host_.menuOpen = false;
  Make();
  manager_->RescanSlots();
  ASSERT_EQ(manager_->GetSlot(4).info.valid, 1);
  fs::remove(File("savegame.004"));
  manager_->QueueLoad(4);
  Pass();
  EXPECT_TRUE(HasCall("load failed 4"));
  EXPECT_FALSE(HasCall("load refused 4")) << "told as a damaged game";
  EXPECT_FALSE(HasCall("start game"));
  EXPECT_TRUE(HasCall("close 1")) << "the loading box";
  EXPECT_FALSE(fs::exists(File("global.gsv"))) << "a slot's missing file taken for the settings'";
  EXPECT_EQ(manager_->GetSlot(4).info.valid, 0) << "the slot still offers the game";
  EXPECT_FALSE(manager_->IsSlotDamaged(4));
  EXPECT_FALSE(manager_->TryLoadSlotIntoEngine(4));
}

TEST_F(SaveManagerTest, ADamagedOrEmptySlotCannotBeLoaded) {
  Bytes bad = SlotFile(0x31, 40);
  qon::StoreLE32(bad.data(), 9);
  Write("savegame.007", bad);
  Bytes cut = SlotFile(0x32, 40);
  cut.resize(1000);
  Write("savegame.008", cut);
  Make();
  manager_->RescanSlots();
  for (int32_t slot : {7, 8}) {
    EXPECT_TRUE(manager_->IsSlotDamaged(slot)) << slot;
    EXPECT_EQ(manager_->GetSlot(slot).info.valid, 1) << slot;
    EXPECT_EQ(manager_->GetSlot(slot).info.room, saves::kDamagedRoom) << slot;
    EXPECT_FALSE(manager_->TryLoadSlotIntoEngine(slot)) << slot;
  }
  EXPECT_FALSE(manager_->TryLoadSlotIntoEngine(9));   // empty
  EXPECT_FALSE(manager_->TryLoadSlotIntoEngine(11));  // out of range
  EXPECT_FALSE(manager_->TryLoadSlotIntoEngine(-1));
  manager_->SetCurrentSlot(7);
  manager_->QueueLoadCurrentSlot();
  Pass();
  EXPECT_FALSE(HasCall("start game"));
  EXPECT_TRUE(HasCall("close 1"));
  EXPECT_EQ(Read("savegame.007"), bad);  // the file stays
  EXPECT_EQ(Read("savegame.008"), cut);
}

// An engine image the host's check refuses (the engine could never load it)
// shows as damaged, like a slot whose description was refused: its load job
// fails and the host hears that the load was refused; no game starts, and
// the file stays. A sound image beside it loads.
TEST_F(SaveManagerTest, AnEngineImageTheCheckRefusesIsDamagedAndItsLoadIsRefused) {
  Bytes bad = SlotFile(0x21, 40);
  bad[saves::kSlotEngineImage] = RecordingHost::kBadImage;
  Write("savegame.002", bad);
  Write("savegame.003", SlotFile(0x22, 40));
  Make();
  manager_->RescanSlots();
  EXPECT_TRUE(manager_->IsSlotDamaged(2));
  EXPECT_EQ(manager_->GetSlot(2).info.room, saves::kDamagedRoom);
  EXPECT_FALSE(manager_->IsSlotDamaged(3));
  EXPECT_FALSE(manager_->TryLoadSlotIntoEngine(2));
  manager_->SetCurrentSlot(2);
  manager_->QueueLoadCurrentSlot();
  Pass();
  EXPECT_TRUE(HasCall("load refused 2"));
  EXPECT_FALSE(HasCall("start game"));
  EXPECT_TRUE(HasCall("close 1")) << "the loading box";
  EXPECT_EQ(Read("savegame.002"), bad);
  manager_->SetCurrentSlot(3);
  manager_->QueueLoadCurrentSlot();
  Pass();
  EXPECT_TRUE(HasCall("start game"));
}

// The classic engine refused a load the checks could not tell: the running
// game's description is its own again, the host hears it on the next frame,
// and the slot shows as damaged, through rescans of the same file too. Saving
// over it keeps the player's file aside first; the slot is sound after.
TEST_F(SaveManagerTest, ALoadTheEngineRefusedLeavesTheRunningGameAndTheSlotDamaged) {
  const Bytes refused = SlotFile(0x41, 40);
  Write("savegame.004", refused);
  Make();
  manager_->RescanSlots();
  manager_->GetRunningSlotInfo()->playSeconds = 77.0f;
  manager_->GetRunningSlotInfo()->room = 12;
  ASSERT_TRUE(manager_->TryLoadSlotIntoEngine(4));
  EXPECT_EQ(manager_->GetRunningSlotInfo()->room, 40);
  manager_->OnEngineLoadRefused(4);
  EXPECT_EQ(manager_->GetRunningSlotInfo()->playSeconds, 77.0f);
  EXPECT_EQ(manager_->GetRunningSlotInfo()->room, 12);
  EXPECT_TRUE(manager_->IsSlotDamaged(4));
  EXPECT_FALSE(HasCall("load refused 4 by the engine")) << "not inside the engine's pass";
  manager_->UpdateMainThread();
  EXPECT_TRUE(HasCall("load refused 4 by the engine"));
  manager_->RescanSlots();
  EXPECT_TRUE(manager_->IsSlotDamaged(4)) << "the same file read again";
  EXPECT_FALSE(manager_->TryLoadSlotIntoEngine(4));

  host_.menuOpen = false;
  manager_->RequestSave(4);
  ASSERT_TRUE(HasCall("box MENU_SAVESLOT_OVERWRITE_DAMAGED 0"));
  host_.lastYes();
  Pass();
  Pass();
  EXPECT_EQ(Read("savegame.004.refused"), refused) << "the player's file was not kept";
  EXPECT_EQ(Read("savegame.004")[353], 5) << "written through the engine's \"SAVE:Slot5\"";
  EXPECT_FALSE(manager_->IsSlotDamaged(4));
  manager_->RescanSlots();
  EXPECT_FALSE(manager_->IsSlotDamaged(4));
}

// A save file that is there but cannot be read or checked (a folder or a
// named pipe in its place, a valid byte that lost or gained a bit, a room the
// texts do not name) shows as damaged, never as empty: it is not loaded, and a
// save into its slot asks first and keeps it aside before it writes.
TEST_F(SaveManagerTest, ASaveFileThatCannotBeReadOrCheckedIsDamagedAndKeptAside) {
  enum Entry { kFolder, kPipe, kBytes };
  struct Case {
    const char* what;
    const char* name;
    Entry entry;
    Bytes bytes;
  };
  const auto changed = [](Bytes bytes, size_t at, uint8_t bit) {
    bytes[at] ^= bit;
    return bytes;
  };
  const Case cases[] = {
      {"a folder in a game slot's place", "savegame.003", kFolder, {}},
      {"a named pipe in a game slot's place", "savegame.003", kPipe, {}},
      {"the valid byte lost its bit", "savegame.003", kBytes, changed(SlotFile(0x31, 1), 8, 0x01)},
      {"the valid byte gained a bit", "savegame.003", kBytes, changed(SlotFile(0x31, 1), 8, 0x04)},
      {"a room the texts do not name", "savegame.003", kBytes, changed(SlotFile(0x31, 1), 11, 0x08)},
      {"a folder in the earlier game's slot's place", "savegame.103", kFolder, {}},
      {"a named pipe in the earlier game's slot's place", "savegame.103", kPipe, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    switch (c.entry) {
      case kFolder: fs::create_directories(File(c.name)); break;
      case kPipe: ASSERT_EQ(mkfifo(File(c.name).c_str(), 0600), 0); break;
      case kBytes: Write(c.name, c.bytes); break;
    }
    Make();
    RecordingZindle interpreter;
    manager_->SetZindleHooks(&interpreter);
    host_.menuOpen = false;
    manager_->RescanSlots();
    const bool zindle = c.name[9] == '1';
    if (zindle) {
      int64_t time = -1;
      EXPECT_TRUE(manager_->GetZindleSlotState(3, &time)) << "shown as empty";
      EXPECT_TRUE(manager_->IsZindleSlotDamaged(3));
      manager_->RequestZindleLoad(3);
      EXPECT_TRUE(interpreter.calls.empty()) << "handed to the interpreter";
      manager_->ConfirmOverwrite(3);
    } else {
      EXPECT_TRUE(manager_->ReadGameSlotFile(3, nullptr)) << "a new game would not ask before replacing it";
      EXPECT_TRUE(manager_->IsSlotDamaged(3));
      EXPECT_EQ(manager_->GetSlot(3).info.valid, 1) << "shown as empty";
      EXPECT_EQ(manager_->GetSlot(3).info.room, saves::kDamagedRoom);
      EXPECT_FALSE(manager_->TryLoadSlotIntoEngine(3));
      manager_->RequestSave(3);
    }
    ASSERT_TRUE(HasCall("box MENU_SAVESLOT_OVERWRITE_DAMAGED 0")) << "no question that says the file is kept aside";
    host_.lastYes();
    Pass();
    Pass();
    const std::string kept = File((std::string(c.name) + ".refused").c_str());
    switch (c.entry) {
      case kFolder: EXPECT_TRUE(fs::is_directory(kept)); break;
      case kPipe: EXPECT_TRUE(fs::is_fifo(kept)); break;
      case kBytes: EXPECT_EQ(Read((std::string(c.name) + ".refused").c_str()), c.bytes); break;
    }
    ASSERT_TRUE(fs::is_regular_file(File(c.name))) << "not saved";
    if (zindle) {
      EXPECT_EQ(Read(c.name)[saves::kZindleImage], interpreter.imageMark);
    } else {
      EXPECT_EQ(Read(c.name)[353], 4) << "written through the engine's \"SAVE:Slot4\"";
    }
    manager_->SetZindleHooks(nullptr);
    manager_.reset();
    host_ = RecordingHost();
  }
}

// A "global.gsv" that is there but cannot be read (a folder or a named pipe in
// its place) gives the defaults, and the settings written next keep it aside
// rather than replace it.
TEST_F(SaveManagerTest, ASettingsFileThatCannotBeReadIsKeptAsideNotReplaced) {
  for (const bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "a named pipe" : "a folder");
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    if (pipe) {
      ASSERT_EQ(mkfifo(File("global.gsv").c_str(), 0600), 0);
    } else {
      fs::create_directories(File("global.gsv"));
    }
    Make();
    manager_->GetLiveSettings()->musicVolume = 3.0f;
    manager_->ReadSettings();
    EXPECT_EQ(manager_->GetLiveSettings()->musicVolume, 100.0f);
    Pass();
    Pass();
    EXPECT_TRUE(pipe ? fs::is_fifo(File("global.gsv.refused")) : fs::is_directory(File("global.gsv.refused")));
    EXPECT_EQ(Read("global.gsv").size(), saves::kSettingsBlockSize) << "the settings were not written anew";
    manager_.reset();
  }
}

// The autosave of a game started without the slots ever being listed: a
// damaged file in slot 0 is still kept aside before the autosave replaces
// it; a sound one is simply replaced.
TEST_F(SaveManagerTest, AnAutosaveOverAFileNoListingReadKeepsADamagedOneAside) {
  Bytes bad = SlotFile(0x31, 40);
  qon::StoreLE32(bad.data(), 9);
  for (const bool damaged : {true, false}) {
    SCOPED_TRACE(damaged ? "damaged" : "sound");
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const Bytes old = damaged ? bad : SlotFile(0x32, 40);
    Write("savegame.000", old);
    Make();
    manager_->Autosave();
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_EQ(Read("savegame.000")[353], 1) << "written through the engine's \"SAVE:Slot1\"";
    EXPECT_EQ(fs::exists(File("savegame.000.refused")), damaged);
    if (damaged) {
      EXPECT_EQ(Read("savegame.000.refused"), old);
    }
    EXPECT_EQ(manager_->GetFailedSaveCount(), 0u);
    manager_.reset();
  }
}

// Whether the autosave's file is one the program refuses is read as a
// listing reads it (damaged, or there but unreadable); the file stays where
// it is until the first autosave keeps it aside.
TEST_F(SaveManagerTest, TheAutosavesFileIsToldDamagedWithoutBeingMoved) {
  Bytes bad = SlotFile(0x31, 40);
  qon::StoreLE32(bad.data(), 9);
  const struct {
    const char* what;
    const Bytes* bytes;  // null: a folder in its place
    bool damaged;
  } cases[] = {{"a damaged file", &bad, true}, {"a folder", nullptr, true}, {"a sound file", nullptr, false}};
  const Bytes sound = SlotFile(0x32, 40);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    if (c.bytes != nullptr) {
      Write("savegame.000", *c.bytes);
    } else if (c.damaged) {
      fs::create_directories(File("savegame.000"));
    } else {
      Write("savegame.000", sound);
    }
    Make();
    manager_->SetCurrentSlot(4);
    EXPECT_EQ(manager_->IsSlotFileDamaged(0), c.damaged);
    EXPECT_EQ(manager_->GetCurrentSlot(), 4) << "the look made another slot current";
    EXPECT_TRUE(fs::exists(File("savegame.000")));
    EXPECT_FALSE(fs::exists(File("savegame.000.refused")));
    manager_.reset();
  }
}

// The first autosave of a session in which no menu listed the slots reads
// slot 0's file as a listing would: the earlier game's slot 0 first, so an
// old file's earlier-game part fills it only when it holds no game (a newer
// savegame.100 is never replaced by the older part), and the room check, so
// a file whose room the texts do not name is kept aside as damaged.
TEST_F(SaveManagerTest, AnAutosaveBeforeAnyListingReadsSlotZeroAsAListingDoes) {
  const Bytes old = OldSlotFile(1600000000, 0x55);
  const Bytes newer = ZindleFile(0x7A, 1800000000);
  const Bytes nameless = SlotFile(0x31, RecordingHost::kNamelessRoom);
  const struct {
    const char* what;
    const Bytes* slotFile;
    const Bytes* zindleFile;  // savegame.100, or null for none
    uint8_t zindleAfter;      // the first image byte of savegame.100 after the autosave (0: none)
    bool keptAside;
  } cases[] = {
      {"an old file beside a newer earlier-game save", &old, &newer, 0x7A, false},
      {"an old file alone", &old, nullptr, 0x55, false},
      {"a file whose room has no name", &nameless, nullptr, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Write("savegame.000", *c.slotFile);
    if (c.zindleFile != nullptr) Write("savegame.100", *c.zindleFile);
    Make();
    manager_->Autosave();
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_EQ(Read("savegame.000")[353], 1) << "the autosave was not written";
    if (c.zindleFile != nullptr) {
      EXPECT_EQ(Read("savegame.100"), *c.zindleFile) << "the earlier game's newer save was replaced";
    }
    const Bytes zindle = Read("savegame.100");
    EXPECT_EQ(zindle.empty() ? 0 : zindle[21], c.zindleAfter);
    EXPECT_EQ(fs::exists(File("savegame.000.refused")), c.keptAside);
    if (c.keptAside) {
      EXPECT_EQ(Read("savegame.000.refused"), *c.slotFile);
    }
    EXPECT_EQ(manager_->GetFailedSaveCount(), 0u);
    manager_.reset();
  }
}

// A save over a damaged file kept it aside first; when the write then fails
// the file goes back under its name, so the slot is as it was, as the box
// says: a game slot, the earlier game's, and the autosave over a file no
// listing read.
TEST_F(SaveManagerTest, AFailedSaveOverADamagedFilePutsTheFileBack) {
  Bytes bad = SlotFile(0x31, 40);
  qon::StoreLE32(bad.data(), 9);
  const struct {
    const char* name;
    Bytes bytes;
    const char* told;
  } cases[] = {{"savegame.006", bad, "save failed 6"},
               {"savegame.106", ZindleFile(RecordingZindle::kBadImage, 1700000000), "save failed 106"},
               {"savegame.000", bad, "autosave failed 0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Write(c.name, c.bytes);
    Make();
    RecordingZindle interpreter;
    manager_->SetZindleHooks(&interpreter);
    const bool zindle = c.name[9] == '1';
    platform::SetAtomicWriteFaultForTesting(platform::AtomicWriteStep::kWrite);
    if (c.name[11] == '0') {
      manager_->Autosave();
    } else {
      manager_->RescanSlots();
      if (zindle) {
        manager_->ConfirmOverwrite(6);
      } else {
        manager_->RequestSave(6);
      }
      host_.lastYes();
    }
    for (int i = 0; i < 3; ++i) Pass();
    platform::SetAtomicWriteFaultForTesting(platform::AtomicWriteStep::kNone);
    EXPECT_EQ(Read(c.name), c.bytes) << "the damaged file is not under its name";
    EXPECT_FALSE(fs::exists(File((std::string(c.name) + ".refused").c_str())));
    EXPECT_TRUE(HasCall(c.told));
    manager_->RescanSlots();
    const int32_t n = c.name[11] - '0';
    EXPECT_TRUE(zindle ? manager_->IsZindleSlotDamaged(n) : manager_->IsSlotDamaged(n)) << "the row changed";
    manager_->SetZindleHooks(nullptr);
    manager_.reset();
    host_ = RecordingHost();
  }
}

// A player's save and an autosave captured before the worker's next pass
// (in either order) are both written; the player's saving box closes once
// the player's save was written, and nothing counts as failed. A listing
// between a capture and its write leaves the capture alone.
TEST_F(SaveManagerTest, ACapturedSaveIsWrittenWhateverCameBeforeTheNextPass) {
  enum Between { kAutosaveAfter, kAutosaveBefore, kListingAfter };
  for (const Between between : {kAutosaveAfter, kAutosaveBefore, kListingAfter}) {
    SCOPED_TRACE(between);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Write("savegame.000", SlotFile(0x32, 40));
    Make();
    manager_->RescanSlots();
    host_.imageMark = 0x44;
    if (between == kAutosaveBefore) manager_->Autosave();
    manager_->RequestSave(3);
    if (between == kAutosaveAfter) manager_->Autosave();
    if (between == kListingAfter) {
      manager_->Autosave();
      manager_->RescanSlots();
    }
    for (int i = 0; i < 4; ++i) Pass();
    const Bytes player = Read("savegame.003");
    const Bytes autosave = Read("savegame.000");
    ASSERT_EQ(player.size(), saves::kGameSlotSize) << "the player's save was dropped";
    ASSERT_EQ(autosave.size(), saves::kGameSlotSize);
    EXPECT_EQ(player[354], 0x44);
    EXPECT_EQ(autosave[354], 0x44) << "the autosave was not written";
    EXPECT_EQ(manager_->GetSlot(3).info.valid, 1);
    EXPECT_EQ(manager_->GetFailedSaveCount(), 0u);
    EXPECT_TRUE(HasCall("close 1"));
    EXPECT_FALSE(manager_->IsActionPending());
    manager_.reset();
    host_ = RecordingHost();
  }
}

// Only the session's first autosave that fails tells the player; the later
// ones (the game's or the earlier game's) fail without a word, and the old
// autosave stays.
TEST_F(SaveManagerTest, OnlyTheSessionsFirstFailedAutosaveIsTold) {
  const Bytes old = SlotFile(0x32, 40);
  Write("savegame.000", old);
  Make();
  RecordingZindle interpreter;
  manager_->SetZindleHooks(&interpreter);
  platform::SetAtomicWriteFaultForTesting(platform::AtomicWriteStep::kWrite);
  for (int round = 0; round < 3; ++round) {
    manager_->Autosave();
    for (int i = 0; i < 3; ++i) Pass();
  }
  interpreter.RequestSave(0);
  interpreter.RunFrame();
  interpreter.autosave = true;
  for (int i = 0; i < 3; ++i) Pass();
  platform::SetAtomicWriteFaultForTesting(platform::AtomicWriteStep::kNone);
  EXPECT_EQ(manager_->GetFailedSaveCount(), 4u);
  EXPECT_EQ(std::count(host_.calls.begin(), host_.calls.end(), "autosave failed 0"), 1);
  EXPECT_FALSE(HasCall("autosave failed 100"));
  EXPECT_EQ(Read("savegame.000"), old);
  manager_->SetZindleHooks(nullptr);
}

// With no file descriptor left the system cannot look at the slot files: a
// listing shows every slot as it showed before (a sound one is not taken for
// damaged, a missing one not for damaged either), a load of a sound slot says
// it could not be loaded rather than that the game is damaged, and an
// autosave does not replace a file nothing was known of.
TEST_F(SaveManagerTest, WhenTheFilesCannotBeLookedAtTheSlotsShowAsTheyDid) {
  Write("savegame.003", SlotFile(0x21, 40));
  Write("savegame.104", ZindleFile(0x11, 1700000000));
  Make();
  manager_->RescanSlots();
  ASSERT_EQ(manager_->GetSlot(3).info.valid, 1);
  {
    FileOpensFail exhausted;
    manager_->RescanSlots();
  }
  for (const int32_t n : {0, 3, 4}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(manager_->IsSlotDamaged(n));
    EXPECT_FALSE(manager_->IsZindleSlotDamaged(n));
  }
  EXPECT_EQ(manager_->GetSlot(3).info.room, 40);
  EXPECT_EQ(manager_->GetSlot(4).info.valid, 0);
  EXPECT_EQ(manager_->GetZindleSlot(4).image[0], 0x11);

  manager_->SetCurrentSlot(3);
  manager_->QueueLoadCurrentSlot();
  {
    FileOpensFail exhausted;
    manager_->StepWorker();
  }
  manager_->UpdateMainThread();
  EXPECT_TRUE(HasCall("load failed 3"));
  EXPECT_FALSE(HasCall("load refused 3"));
  EXPECT_FALSE(manager_->IsSlotDamaged(3));
  manager_.reset();

  // An autosave before any listing: slot 0's file cannot be read first.
  const Bytes old = SlotFile(0x32, 40);
  Write("savegame.000", old);
  host_ = RecordingHost();
  Make();
  {
    FileOpensFail exhausted;
    manager_->Autosave();
  }
  for (int i = 0; i < 3; ++i) Pass();
  EXPECT_EQ(Read("savegame.000"), old);
  EXPECT_FALSE(fs::exists(File("savegame.000.refused")));
  EXPECT_TRUE(HasCall("autosave failed 0"));
}

// The name a damaged autosave would be kept under, which the new-game
// question shows, is the one it then gets, also when the first is taken.
TEST_F(SaveManagerTest, TheNameToKeepADamagedFileAsideIsTheOneItGets) {
  Bytes bad = SlotFile(0x31, 40);
  qon::StoreLE32(bad.data(), 9);
  Write("savegame.000", bad);
  Write("savegame.000.refused", Bytes(5, 1));
  Make();
  char name[64] = {};
  ASSERT_TRUE(manager_->IsSlotFileDamaged(0));
  ASSERT_TRUE(manager_->GetNameToKeepAside(0, name, sizeof(name)));
  EXPECT_STREQ(name, "savegame.000.refused-2");
  EXPECT_FALSE(manager_->GetNameToKeepAside(0, name, 10)) << "a name cut short";
  manager_->Autosave();
  for (int i = 0; i < 3; ++i) Pass();
  EXPECT_EQ(Read("savegame.000.refused-2"), bad);
}

// A damaged save file that cannot be moved aside (every name it could be kept
// under is taken) is never written over, a game slot's nor the earlier
// game's: the save fails, counts as failed and is said to have failed; the
// file stays.
TEST_F(SaveManagerTest, ADamagedSlotThatCannotBeKeptAsideIsNotWrittenOver) {
  Bytes bad = SlotFile(0x31, 40);
  qon::StoreLE32(bad.data(), 9);
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {{"savegame.006", bad}, {"savegame.106", ZindleFile(RecordingZindle::kBadImage, 1700000000)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Write(c.name, c.bytes);
    const std::string kept = std::string(c.name) + ".refused";
    fs::create_directories(File(kept.c_str()));
    for (int n = 2; n <= 1000; ++n) fs::create_directories(File((kept + "-" + std::to_string(n)).c_str()));
    Make();
    RecordingZindle interpreter;
    manager_->SetZindleHooks(&interpreter);
    manager_->RescanSlots();
    const bool zindle = c.name[9] == '1';
    if (zindle) {
      ASSERT_TRUE(manager_->IsZindleSlotDamaged(6));
      manager_->ConfirmOverwrite(6);
    } else {
      ASSERT_TRUE(manager_->IsSlotDamaged(6));
      manager_->RequestSave(6);
    }
    host_.lastYes();
    Pass();
    Pass();
    EXPECT_EQ(Read(c.name), c.bytes);
    EXPECT_TRUE(zindle ? manager_->IsZindleSlotDamaged(6) : manager_->IsSlotDamaged(6));
    EXPECT_EQ(manager_->GetFailedSaveCount(), 1u);
    EXPECT_TRUE(HasCall(std::string("save failed ") + (zindle ? "106" : "6")));
    manager_->SetZindleHooks(nullptr);
    manager_.reset();
    host_ = RecordingHost();
  }
}

// Slots outside 0 to 10 are no slots: a save asked for one shows nothing,
// captures nothing and writes nothing.
TEST_F(SaveManagerTest, ASaveIntoASlotOutsideTheElevenIsIgnored) {
  Make();
  for (const int32_t slot : {-1, 11, 12}) {
    SCOPED_TRACE(slot);
    manager_->RequestSave(slot);
    Pass();
    Pass();
    EXPECT_TRUE(host_.calls.empty());
    EXPECT_EQ(host_.indicators, 0);
    EXPECT_FALSE(manager_->IsActionPending());
    EXPECT_FALSE(fs::exists(File("savegame.011")));
  }
  EXPECT_EQ(manager_->GetCurrentSlot(), 0);
}

// A damaged slot shows as used; saving over it (yes to the question) makes
// it a slot like any other, which loads.
TEST_F(SaveManagerTest, ADamagedSlotSavedOverBecomesLoadable) {
  Bytes bad = SlotFile(0x31, 40);
  qon::StoreLE32(bad.data(), 9);
  Write("savegame.007", bad);
  Make();
  manager_->RescanSlots();
  ASSERT_TRUE(manager_->IsSlotDamaged(7));
  ASSERT_FALSE(manager_->TryLoadSlotIntoEngine(7));
  host_.menuOpen = false;  // no rescan after the save: the write itself must mend the slot
  manager_->RequestSave(7);
  ASSERT_TRUE(HasCall("box MENU_SAVESLOT_OVERWRITE_DAMAGED 0"));
  host_.lastYes();
  Pass();
  Pass();
  EXPECT_EQ(Read("savegame.007")[353], 8) << "written through the engine's \"SAVE:Slot8\"";
  EXPECT_FALSE(manager_->IsSlotDamaged(7));
  EXPECT_NE(manager_->GetSlot(7).info.room, saves::kDamagedRoom);
  EXPECT_TRUE(manager_->TryLoadSlotIntoEngine(7));
  EXPECT_TRUE(HasCall("engine load 8"));
}

// A damaged slot whose file went away holds no game at the next listing, and
// is no longer told damaged.
TEST_F(SaveManagerTest, ADamagedSlotWhoseFileWentAwayShowsFreeAtTheNextListing) {
  Bytes bad = SlotFile(0x31, 40);
  qon::StoreLE32(bad.data(), 9);
  Write("savegame.006", bad);
  Make();
  manager_->RescanSlots();
  ASSERT_TRUE(manager_->IsSlotDamaged(6));
  fs::remove(File("savegame.006"));
  manager_->RescanSlots();
  EXPECT_EQ(manager_->GetSlot(6).info.valid, 0);
  EXPECT_FALSE(manager_->IsSlotDamaged(6));
  EXPECT_FALSE(manager_->IsSlotFileDamaged(6));
}

// A written user slot refreshes the open save and load menu; the autosave
// into slot 0 does not (nor does its rescan run).
TEST_F(SaveManagerTest, OnlyAUserSaveRefreshesTheOpenMenu) {
  struct Case {
    int32_t slot;
    bool refreshes;
  };
  Make();
  for (const Case c : {Case{0, false}, Case{1, true}, Case{10, true}}) {
    SCOPED_TRACE(c.slot);
    host_.calls.clear();
    if (c.slot == 0) {
      manager_->Autosave();
    } else {
      manager_->RequestSave(c.slot);
    }
    for (int i = 0; i < 4; ++i) Pass();
    char name[32];
    std::snprintf(name, sizeof(name), "savegame.%03d", c.slot);
    ASSERT_TRUE(fs::exists(File(name)));
    EXPECT_EQ(HasCall("slots changed"), c.refreshes);
  }
}

// The interpreter's save streams are its slots 0 to 10 ("SAVE_ZL:n"); any
// other number opens nothing.
TEST_F(SaveManagerTest, TheZindleSaveStreamsAreSlotsZeroToTen) {
  Make();
  for (const int slot : {-1, 0, 10, 11}) {
    SCOPED_TRACE(slot);
    char name[32];
    std::snprintf(name, sizeof(name), "SAVE_ZL:%d", slot);
    ClassicFileHandle* stream = ClassicFileShim::Open(name, 0);
    EXPECT_EQ(stream != nullptr, slot >= 0 && slot <= 10);
    if (stream != nullptr) ClassicFileShim::Close(stream);
  }
}

TEST_F(SaveManagerTest, AnOldSlotsZindlePartIsWrittenAsItsOwnFileOnRescan) {
  Bytes v6 = SlotFile(0x41, 12);
  qon::StoreLE32(v6.data(), 6);
  qon::StoreLE64(v6.data() + 72, 1700000000);
  v6.resize(saves::kGameSlotV6Size, 0);
  v6[saves::kSlotOldZindleImage] = 0x5A;
  Write("savegame.001", v6);
  Make();
  manager_->RescanSlots();
  EXPECT_EQ(manager_->GetSlot(1).version, 7);
  EXPECT_TRUE(manager_->GetZindleSlot(1).InUse());
  const Bytes zindle = Read("savegame.101");
  ASSERT_EQ(zindle.size(), saves::kZindleSlotSize);
  EXPECT_EQ(zindle[21], 0x5A);
  EXPECT_EQ(Read("savegame.001"), v6) << "the game slot's file is not rewritten by a read";
}


// After a read that migrated an old game slot, a Zindle slot of the same
// number that holds a game without a save time is written to its own file,
// stamped with the time of the write. Nothing else is written by the read.
TEST_F(SaveManagerTest, AMigratedZindleGameWithoutASaveTimeIsWrittenWithTheTimeOfTheRead) {
  enum How { kLoad, kRescan };
  struct Case {
    const char* what;
    int32_t version;          // of the game slot file
    int64_t slotSaveTime;     // of the game slot
    int64_t zindleFileTime;   // -1: no Zindle file; else one holding a game (mark 0x33) with this time
    How read;
    bool enabled;
    bool written;             // savegame.102 holds a game stamped at the read
    uint8_t image;            // the Zindle image's first byte in memory afterwards
    int64_t memoryTime;       // the Zindle slot's save time afterwards; -1: the time of the read
  };
  const Case cases[] = {
      {"loaded, the old slot had no save time", 6, 0, -1, kLoad, true, true, 0x5A, -1},
      {"loaded, the old slot's time stays in memory", 6, 1700000000, -1, kLoad, true, false, 0x5A, 1700000000},
      {"rescanned, the old slot had no save time", 6, 0, -1, kRescan, true, true, 0x5A, -1},
      {"a Zindle game of its own without a time is kept and stamped", 6, 1700000000, 0, kLoad, true, true, 0x33, -1},
      {"a Zindle game of its own with a time is left alone", 6, 0, 1600000000, kLoad, true, false, 0x33, 1600000000},
      {"no migration, no write", 7, 0, 0, kLoad, true, false, 0x33, 0},
      {"nothing is written while disabled", 6, 0, -1, kRescan, false, false, 0x5A, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const Bytes slot = c.version == 6 ? OldSlotFile(c.slotSaveTime, 0x5A) : SlotFile(0x41, 12);
    Write("savegame.002", slot);
    Bytes zindleFile;
    if (c.zindleFileTime >= 0) {
      zindleFile = ZindleFile(0x33, c.zindleFileTime);
      Write("savegame.102", zindleFile);
    }
    Make();
    manager_->SetEnabled(c.enabled ? 1 : 0);
    manager_->LoadAllZindleSlots(false);
    const int64_t before = saves::CurrentSaveTime();
    if (c.read == kLoad) {
      manager_->SetCurrentSlot(2);
      manager_->QueueLoadCurrentSlot();
      Pass();
      EXPECT_EQ(manager_->GetSlot(2).info.valid, 1);
    } else {
      manager_->RescanSlots();
    }
    const int64_t after = saves::CurrentSaveTime();
    const saves::ZindleSlotRecord& memory = manager_->GetZindleSlot(2);
    EXPECT_EQ(memory.image[0], c.image);
    if (c.memoryTime < 0) {
      EXPECT_GE(memory.saveTime, before);
      EXPECT_LE(memory.saveTime, after);
    } else {
      EXPECT_EQ(memory.saveTime, c.memoryTime);
    }
    if (c.written) {
      const Bytes file = Read("savegame.102");
      ASSERT_EQ(file.size(), saves::kZindleSlotSize);
      EXPECT_EQ(file[saves::kZindleImage], c.image);
      EXPECT_EQ(static_cast<int64_t>(qon::LoadLE64(file.data() + saves::kZindleSaveTime)), memory.saveTime);
    } else if (c.zindleFileTime >= 0) {
      EXPECT_EQ(Read("savegame.102"), zindleFile);
    } else {
      EXPECT_FALSE(fs::exists(File("savegame.102")));
    }
    EXPECT_EQ(Read("savegame.002"), slot) << "a read never rewrites the game slot's file";
    manager_.reset();
  }
}

TEST_F(SaveManagerTest, AZindleSaveToAFreeSlotHasTheInterpreterSaveThenWritesItsFile) {
  Make();
  RecordingZindle zindle;
  manager_->SetZindleHooks(&zindle);
  const int64_t before = saves::CurrentSaveTime();
  EXPECT_TRUE(manager_->ConfirmOverwrite(4));
  EXPECT_EQ(host_.calls, (Calls{"box MENU_INGAME_SAVE_GAMESAVINGSHORT 60"}));
  EXPECT_EQ(zindle.calls, (Calls{"request save 4", "frame"}));
  EXPECT_TRUE(manager_->GetZindleSlot(4).InUse()) << "the interpreter wrote its image through SAVE_ZL:4";
  EXPECT_EQ(manager_->GetPendingZindleSlot(), 0);
  Pass();  // the "SaveZLGame" job writes the file
  const Bytes file = Read("savegame.104");
  ASSERT_EQ(file.size(), saves::kZindleSlotSize);
  EXPECT_EQ(file[saves::kZindleImage], 0x7A);
  EXPECT_EQ(file[saves::kZindleImage + 1], 0x2B);
  EXPECT_GE(qon::LoadLE64(file.data() + saves::kZindleSaveTime), before);
  EXPECT_TRUE(HasCall("close 1"));
  EXPECT_FALSE(fs::exists(File("global.gsv"))) << "a Zindle save writes its slot alone";
  Pass();  // a Zindle slot other than 0 refreshes the open menus
  EXPECT_TRUE(HasCall("slots changed"));
}

// Two saves queued before the worker's next pass: each writes its own slot.
TEST_F(SaveManagerTest, TwoZindleSavesQueuedForOnePassEachWriteTheirOwnSlot) {
  Make();
  RecordingZindle zindle;
  manager_->SetZindleHooks(&zindle);
  zindle.imageMark = 0x61;
  EXPECT_TRUE(manager_->ConfirmOverwrite(4));
  zindle.imageMark = 0x62;
  EXPECT_TRUE(manager_->ConfirmOverwrite(5));
  Pass();
  const Bytes four = Read("savegame.104");
  const Bytes five = Read("savegame.105");
  ASSERT_EQ(four.size(), saves::kZindleSlotSize);
  ASSERT_EQ(five.size(), saves::kZindleSlotSize);
  EXPECT_EQ(four[saves::kZindleImage], 0x61);
  EXPECT_EQ(five[saves::kZindleImage], 0x62);
}

// A user's save and the interpreter's own save reach one pass: the later job
// takes the save handle, and the user's save is still shown as saved.
TEST_F(SaveManagerTest, AUserSaveFollowedInItsPassByAZindleSaveStillRefreshesTheMenu) {
  Make();
  RecordingZindle zindle;
  manager_->SetZindleHooks(&zindle);
  manager_->RequestSave(3);
  zindle.RequestSave(0);
  zindle.RunFrame();
  zindle.autosave = true;
  Pass();  // the user's save is queued by the worker, the interpreter's by the frame
  EXPECT_FALSE(zindle.autosave);
  Pass();  // both jobs run in this pass
  EXPECT_EQ(Read("savegame.003").size(), saves::kGameSlotSize);
  EXPECT_EQ(Read("savegame.100").size(), saves::kZindleSlotSize);
  EXPECT_TRUE(HasCall("close 1"));
  Pass();
  EXPECT_TRUE(HasCall("slots changed"));
}

// An earlier-game save waits for the worker's pass in its slot's record: a
// listing of the earlier game's slots before that pass (its menu opening, or
// the classic game's first autosave, which reads slot 0 as a listing does)
// leaves it alone, and the file gets the new game, not the old one again.
TEST_F(SaveManagerTest, AListingLeavesAWaitingEarlierGameSaveAlone) {
  const struct {
    const char* what;
    int32_t slot;
    bool interpretersOwn;  // the interpreter's autosave, else the player's save into a used slot
    bool classicAutosave;  // the listing is the classic game's first autosave's read of slot 0
  } cases[] = {
      {"the player's save, then the menu lists the slots", 4, false, false},
      {"the interpreter's own save, then the menu lists the slots", 0, true, false},
      {"the interpreter's own save, then the classic game's first autosave", 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    char name[32];
    std::snprintf(name, sizeof(name), "savegame.%03d", saves::kZindleSlotBase + c.slot);
    Write(name, ZindleFile(0x11, 1700000000));
    Make();
    RecordingZindle interpreter;
    manager_->SetZindleHooks(&interpreter);
    interpreter.imageMark = 0x5C;
    if (c.interpretersOwn) {
      interpreter.RequestSave(0);
      interpreter.RunFrame();
      interpreter.autosave = true;
      manager_->UpdateMainThread();  // the frame queues its write
    } else {
      manager_->LoadAllZindleSlots(false);
      manager_->ConfirmOverwrite(c.slot);
      host_.lastYes();
    }
    if (c.classicAutosave) {
      manager_->Autosave();
    } else {
      manager_->LoadAllZindleSlots(false);
    }
    for (int i = 0; i < 3; ++i) Pass();
    const Bytes file = Read(name);
    ASSERT_EQ(file.size(), saves::kZindleSlotSize);
    EXPECT_EQ(file[saves::kZindleImage], 0x5C) << "the old game was written back";
    EXPECT_EQ(manager_->GetZindleSlot(c.slot).image[0], 0x5C);
    manager_->SetZindleHooks(nullptr);
    manager_.reset();
    host_ = RecordingHost();
  }
}

TEST_F(SaveManagerTest, AUsedZindleSlotAsksFirstAndAnsweredNoStaysAsItWas) {
  const Bytes old = ZindleFile(0x11, 1700000000);
  Write("savegame.106", old);
  Make();
  RecordingZindle zindle;
  manager_->SetZindleHooks(&zindle);
  manager_->LoadAllZindleSlots(false);
  ASSERT_TRUE(manager_->GetZindleSlot(6).InUse());
  EXPECT_TRUE(manager_->ConfirmOverwrite(6));
  EXPECT_EQ(host_.calls, (Calls{"box MENU_SAVESLOT_OVERWRITE 0"}));
  EXPECT_EQ(manager_->GetPendingZindleSlot(), 6);
  host_.lastNo();
  EXPECT_EQ(manager_->GetPendingZindleSlot(), 0);
  Pass();
  Pass();
  EXPECT_TRUE(zindle.calls.empty());
  EXPECT_EQ(Read("savegame.106"), old);
  // Yes saves over it.
  EXPECT_TRUE(manager_->ConfirmOverwrite(6));
  host_.lastYes();
  EXPECT_EQ(zindle.calls, (Calls{"request save 6", "frame"}));
  Pass();
  EXPECT_EQ(Read("savegame.106")[saves::kZindleImage], 0x7A);
}

// A frame that did not save (a cut-scene holds the request back, or the save
// reports failure after writing part of its image) writes nothing: the slot
// keeps its image and its time in memory and on disk, and no saving box shows.
// The player, who chose the slot, is told the game was not saved.
TEST_F(SaveManagerTest, AZindleSaveWhoseFrameDidNotSaveLeavesTheSlotAsItWas) {
  struct Case {
    const char* name;
    bool writes, saves;
  };
  for (const Case& c : {Case{"a cut-scene: the save never runs", false, true},
                        Case{"the save reports failure after writing", true, false}}) {
    SCOPED_TRACE(c.name);
    const Bytes old = ZindleFile(0x11, 1700000000);
    Write("savegame.106", old);
    Make();
    RecordingZindle zindle;
    zindle.writes = c.writes;
    zindle.saves = c.saves;
    manager_->SetZindleHooks(&zindle);
    manager_->LoadAllZindleSlots(false);
    ASSERT_TRUE(manager_->ConfirmOverwrite(6));
    host_.lastYes();
    EXPECT_EQ(zindle.calls, (Calls{"request save 6", "frame"}));
    EXPECT_EQ(manager_->GetPendingZindleSlot(), 0);
    Pass();
    Pass();
    EXPECT_EQ(Read("savegame.106"), old);
    EXPECT_EQ(manager_->GetZindleSlot(6).image[0], 0x11);
    EXPECT_EQ(manager_->GetZindleSlot(6).saveTime, 1700000000);
    EXPECT_FALSE(HasCall("box MENU_INGAME_SAVE_GAMESAVINGSHORT 60"));
    EXPECT_TRUE(HasCall("save failed 106")) << "the player chose a slot and heard nothing";
    EXPECT_EQ(manager_->GetFailedSaveCount(), 1u);
    manager_->SetZindleHooks(nullptr);
    manager_.reset();
    host_.calls.clear();
  }
}

// The interpreter writes into a stream of its own, never into the live slot
// record the worker copies for a write: while its frame runs the record still
// holds the old game, and the new image reaches it whole once the frame saved.
// The interpreter's own autosave into slot 0 goes the same way.
TEST_F(SaveManagerTest, TheInterpretersImageReachesTheSlotRecordOnlyWholeAfterItsFrame) {
  Write("savegame.103", ZindleFile(0x11, 1700000000));
  Make();
  RecordingZindle zindle;
  manager_->SetZindleHooks(&zindle);
  manager_->LoadAllZindleSlots(false);
  std::vector<uint8_t> seen;
  zindle.duringFrame = [&](int32_t slot) {
    qon::ScopedLock lock(manager_->GetSaveLock());
    const saves::ZindleSlotRecord& record = manager_->GetZindleSlot(slot);
    seen.assign(record.image, record.image + 3);
  };
  ASSERT_TRUE(manager_->ConfirmOverwrite(3));
  host_.lastYes();
  EXPECT_EQ(seen, (std::vector<uint8_t>{0x11, 0, 0})) << "the record changed while the interpreter wrote";
  const saves::ZindleSlotRecord& record = manager_->GetZindleSlot(3);
  EXPECT_EQ(std::vector<uint8_t>(record.image, record.image + 3), (std::vector<uint8_t>{0x7A, 0x2B, 0x2C}));

  seen.clear();
  zindle.imageMark = 0x5E;
  zindle.RequestSave(0);
  zindle.RunFrame();  // the interpreter's own save in one of its frames
  EXPECT_EQ(seen, (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_FALSE(manager_->GetZindleSlot(0).InUse()) << "before the interpreter asked to keep it";
  zindle.autosave = true;
  manager_->UpdateMainThread();
  EXPECT_EQ(manager_->GetZindleSlot(0).image[0], 0x5E);
  Pass();
  EXPECT_EQ(Read("savegame.100")[saves::kZindleImage], 0x5E);
}

TEST_F(SaveManagerTest, TheInterpretersOwnSaveRequestWritesZindleSlotZeroWithoutARefresh) {
  Make();
  RecordingZindle zindle;
  manager_->SetZindleHooks(&zindle);
  zindle.autosave = true;
  manager_->SetEnabled(0);
  Pass();
  EXPECT_TRUE(zindle.autosave) << "saving is disabled: the request waits";
  manager_->SetEnabled(1);
  // The interpreter wrote its image through SAVE_ZL:0 before it asked.
  zindle.RequestSave(0);
  zindle.RunFrame();
  const int indicators = host_.indicators;
  Pass();  // the frame sees the request and queues the job
  EXPECT_FALSE(zindle.autosave);
  EXPECT_GT(host_.indicators, indicators);
  Pass();  // the job writes the file
  const Bytes file = Read("savegame.100");
  ASSERT_EQ(file.size(), saves::kZindleSlotSize);
  EXPECT_EQ(file[saves::kZindleImage], 0x7A);
  Pass();
  EXPECT_FALSE(HasCall("slots changed"));
}

TEST_F(SaveManagerTest, AZindleLoadIsHandedToTheInterpreter) {
  Make();
  EXPECT_TRUE(manager_->RequestZindleLoad(3)) << "without an interpreter it still answers";
  RecordingZindle zindle;
  manager_->SetZindleHooks(&zindle);
  EXPECT_TRUE(manager_->RequestZindleLoad(3));
  EXPECT_TRUE(manager_->RequestZindleLoad(11));  // out of range: not passed on
  EXPECT_EQ(zindle.calls, (Calls{"request load 3"}));
}

TEST_F(SaveManagerTest, NothingIsWrittenWhileDisabled) {
  Make();
  manager_->SetEnabled(0);
  manager_->RequestSave(2);
  manager_->WriteSettings();
  Pass();
  Pass();
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_FALSE(fs::exists(File("global.gsv")));
  EXPECT_FALSE(fs::exists(File("savegame.002")));
}

// The menus change the live block while the worker may be copying it for a
// write: the change runs under the save lock.
TEST_F(SaveManagerTest, ALiveSettingsChangeRunsUnderTheSaveLock) {
  Make();
  bool lockedOut = false;
  manager_->ChangeLiveSettings([&](saves::SaveSettingsBlock& live) {
    live.musicVolume = 35.0f;
    std::thread other([&] {
      lockedOut = !manager_->GetSaveLock().TryEnter();
      if (!lockedOut) manager_->GetSaveLock().Leave();
    });
    other.join();
  });
  EXPECT_TRUE(lockedOut) << "another thread could take the save lock during the change";
  EXPECT_EQ(manager_->GetLiveSettings()->musicVolume, 35.0f);
}

TEST_F(SaveManagerTest, ApplySettingsHandsTheLiveBlockOver) {
  Make();
  manager_->SetTextLanguage(-1);
  manager_->ApplySettings();
  EXPECT_EQ(host_.calls, (Calls{"apply -1"}));
}

}  // namespace

namespace {

// The menus read a Zindle slot's state under the save lock: whether it holds
// a game and its save time; a slot out of range holds none.
// A Zindle slot whose image the interpreter's check refuses, or whose file is
// too long, counts as used, without a time, and shows as damaged; it is never
// handed to the interpreter to load. Saving over it asks first and keeps the
// player's file aside.
TEST_F(SaveManagerTest, AZindleSlotTheCheckRefusesIsDamagedAndNotLoaded) {
  const Bytes refused = ZindleFile(RecordingZindle::kBadImage, 1700000000);
  Write("savegame.105", refused);
  Bytes longer = ZindleFile(0x44, 1700000000);
  longer.push_back(0);
  Write("savegame.106", longer);
  Write("savegame.107", ZindleFile(0x44, 1700000000));
  Make();
  RecordingZindle zindle;
  manager_->SetZindleHooks(&zindle);
  manager_->LoadAllZindleSlots(false);
  for (const int32_t slot : {5, 6}) {
    SCOPED_TRACE(slot);
    int64_t time = -1;
    EXPECT_TRUE(manager_->GetZindleSlotState(slot, &time));
    EXPECT_EQ(time, 0);
    EXPECT_TRUE(manager_->IsZindleSlotDamaged(slot));
    manager_->RequestZindleLoad(slot);
  }
  EXPECT_FALSE(manager_->IsZindleSlotDamaged(7));
  manager_->RequestZindleLoad(7);
  EXPECT_EQ(zindle.calls, (Calls{"request load 7"}));

  host_.menuOpen = false;  // no rescan after the save: the write itself must mend the slot
  manager_->ConfirmOverwrite(5);
  ASSERT_TRUE(HasCall("box MENU_SAVESLOT_OVERWRITE_DAMAGED 0"));
  host_.lastYes();
  Pass();
  EXPECT_EQ(Read("savegame.105.refused"), refused);
  EXPECT_EQ(Read("savegame.105")[saves::kZindleImage], zindle.imageMark);
  EXPECT_FALSE(manager_->IsZindleSlotDamaged(5));
  manager_->RequestZindleLoad(5);
  EXPECT_EQ(zindle.calls.back(), "request load 5");
}

// The look at a Zindle slot's file before its first save leaves the classic
// game's current slot where the player had it.
TEST_F(SaveManagerTest, TheLookBeforeAZindleSaveLeavesTheCurrentSlotAlone) {
  Write("savegame.106", ZindleFile(0x44, 1700000000));
  Make();
  RecordingZindle zindle;
  manager_->SetZindleHooks(&zindle);
  manager_->SetCurrentSlot(4);
  manager_->ConfirmOverwrite(6);
  ASSERT_TRUE(HasCall("box MENU_SAVESLOT_OVERWRITE 0")) << "the file was read: its slot is used";
  EXPECT_EQ(manager_->GetCurrentSlot(), 4);
  manager_->SetZindleHooks(nullptr);
}

TEST_F(SaveManagerTest, TheZindleSlotStateIsTheFilesGameAndTime) {
  Write("savegame.103", ZindleFile(0x44, 1700000000));
  Write("savegame.104", ZindleFile(0x00, 1600000000));  // a file without a game
  Make();
  manager_->LoadAllZindleSlots(false);
  const struct {
    int32_t slot;
    bool used;
    int64_t time;
  } cases[] = {{3, true, 1700000000}, {4, false, 1600000000}, {5, false, 0}, {-1, false, -7}, {11, false, -7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    int64_t time = -7;
    EXPECT_EQ(manager_->GetZindleSlotState(c.slot, &time), c.used);
    EXPECT_EQ(time, c.time);
  }
  EXPECT_TRUE(manager_->GetZindleSlotState(3, nullptr)) << "without a place for the time";
}

}  // namespace
