// The save and load menu on a real menu stack with the real save manager over
// slot files in a per-user folder of the test's own; its worker is stepped by
// hand and the frames run on the test clock. Without the menu's bundle and
// fonts the rows are there with their texts; the boxes are plain ones
// (accept chooses the first button, back the last). Times are in UTC.
#include "ui/menus/save_load_menu_task.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "classic/host/classic_file_shim.h"
#include "game/saves/platform_services_block.h"
#include "game/saves/save_manager.h"
#include "game/saves/save_records.h"
#include "game/tasks/message_box.h"
#include "runtime/byte_order.h"
#include "twodee/ui/button.h"
#include "twodee/ui/navigation.h"
#include "ui/menus/menus_test_world_for_tests.h"
#include "ui/menus/message_box_task.h"

namespace {

namespace fs = std::filesystem;
using Row = UI::SaveLoadMenuTask;

// The texts the rows look up; every other key shows as itself.
struct TextHost : FakeGameHost {
  const char* LookupText(const char* key) override {
    const auto found = texts.find(key);
    return found != texts.end() ? found->second.c_str() : key;
  }
  std::map<std::string, std::string> texts;
};

// The save manager's side of the program as the shell gives it: boxes on the
// menu stack, the classic engine's save through its save stream, and the
// open slot menus refreshed by name.
class StackSaveHost : public SaveManagerHost {
 public:
  explicit StackSaveHost(GameTask* root) : root_(root) {}
  int32_t ShowBox(const char* key, float seconds, bool yesNo, BoxCallback yes, BoxCallback no) override {
    calls.push_back(std::string("box ") + key);
    MessageBoxRequest request;
    request.text = key;
    request.seconds = seconds;
    request.kind = yesNo ? MessageBoxRequest::kYesNo : MessageBoxRequest::kNoButtons;
    request.first = yes;
    request.second = no;
    Task* box = root_->ShowMessageBox(request);
    if (box == nullptr) return 0;
    box->AddRef();
    boxes_[++next_] = box;
    return next_;
  }
  void CloseBox(int32_t id) override {
    const auto found = boxes_.find(id);
    if (found == boxes_.end()) return;
    root_->GetMenuStack()->Remove(found->second);
    found->second->Release();
    boxes_.erase(found);
  }
  void RequestSaveIndicator() override {}
  int32_t DefaultTextLanguage() override { return 1; }
  bool IsSaveAllowed() override { return true; }
  bool SaveEngine(int32_t engineSlot, const char*) override {
    char name[32];
    std::snprintf(name, sizeof(name), "SAVE:Slot%d", engineSlot);
    ClassicFileHandle* stream = ClassicFileShim::Open(name, 1);
    if (stream == nullptr) return false;
    const uint8_t image[4] = {0xE0, static_cast<uint8_t>(engineSlot), 0x11, 0xE3};
    ClassicFileShim::Write(image, sizeof(image), stream);
    ClassicFileShim::Close(stream);
    return true;
  }
  int32_t CurrentRoom() override { return room; }
  bool StartEngineLoad(int32_t engineSlot) override {
    calls.push_back("engine load " + std::to_string(engineSlot));
    return true;
  }
  void StartClassicGame() override { calls.push_back("start game"); }
  bool IsSaveLoadMenuOpen() override { return root_->GetMenuStack()->HasTaskNamed("Save Load Menu"); }
  void OnSlotsChanged() override {
    calls.push_back("slots changed");
    if (auto* menu = dynamic_cast<SlotListMenu*>(root_->GetMenuStack()->FindByName("Save Load Menu"))) {
      menu->RefreshSlots();
    }
  }
  void ApplySettings(const saves::SaveSettingsBlock&) override {}
  bool CheckEngineImage(const uint8_t*, size_t, char*, size_t) override { return true; }
  // As the program's host does: the box over whatever shows.
  void OnLoadRefused(int32_t slot, bool engineRefused) override {
    calls.push_back("load refused " + std::to_string(slot) + (engineRefused ? " by the engine" : ""));
    MessageBoxRequest request;
    request.text = kDamagedSaveText;
    request.kind = MessageBoxRequest::kOk;
    root_->ShowMessageBox(request);
  }
  void OnLoadFailed(int32_t slot, bool) override { calls.push_back("load failed " + std::to_string(slot)); }
  void OnSaveFailed(int32_t slot, bool) override { calls.push_back("save failed " + std::to_string(slot)); }
  void OnAutosaveFailed(int32_t slot, bool) override { calls.push_back("autosave failed " + std::to_string(slot)); }
  void OnSettingsNotKept() override { calls.push_back("settings not kept"); }
  bool NamesRoom(int32_t) override { return true; }  // the rows show the keys of rooms without a text
  ~StackSaveHost() override {
    for (auto& box : boxes_) box.second->Release();
  }

  std::vector<std::string> calls;
  int32_t room = 2;

 private:
  GameTask* root_;
  std::map<int32_t, Task*> boxes_;
  int32_t next_ = 0;
};

struct SlotFileInfo {
  uint8_t room = 1;
  float playSeconds = 0.0f;
  int64_t saveTime = 0;
  float percent = 0.0f;
};

class SaveLoadMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zem_save_load_menu_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folderRoot_ = pattern;
    Remember("XDG_DATA_HOME");
    Remember("TZ");
    setenv("XDG_DATA_HOME", folderRoot_.c_str(), 1);
    setenv("TZ", "UTC", 1);
    tzset();
    folder_ = folderRoot_ + "/Fallowmere/Zembrolia";
    fs::create_directories(folder_);
    ASSERT_TRUE(block_.Create(7));

    host_.root = &root_;
    root_.BuildTaskTree(&host_, &factory_, nullptr);
    root_.PushSplash("Splash");
    root_.Update(5000);
    UI::MenuEnvironment environment;
    environment.host = &host_;
    environment.root = &root_;
    environment.input = &input_;
    UI::SetMenuEnvironment(environment);
  }
  void TearDown() override {
    if (menu_ != nullptr) menu_->Release();
    root_.GetMenuStack()->Clear();
    saveHost_.reset();
    manager_.reset();
    UI::ClearMenuEnvironment();
    for (const auto& [name, value] : saved_) {
      if (value.has_value) {
        setenv(name.c_str(), value.text.c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    tzset();
    fs::remove_all(folderRoot_);
  }

  void WriteSlot(int32_t slot, const SlotFileInfo& info) {
    auto record = std::make_unique<saves::GameSlotRecord>();
    saves::ResetGameSlot(record.get());
    record->info.valid = 1;
    record->info.room = info.room;
    record->info.playSeconds = info.playSeconds;
    record->info.saveTime = info.saveTime;
    record->info.percent = info.percent;
    std::vector<uint8_t> bytes(saves::kGameSlotSize);
    saves::EncodeGameSlot(*record, bytes.data());
    WriteFile(slot, bytes);
  }
  // A file the save manager refuses: a version it does not know.
  void WriteDamagedSlot(int32_t slot) {
    std::vector<uint8_t> bytes(saves::kGameSlotSize, 0);
    qon::StoreLE32(bytes.data(), 9);
    WriteFile(slot, bytes);
  }
  void WriteFile(int32_t slot, const std::vector<uint8_t>& bytes) {
    char name[32];
    std::snprintf(name, sizeof(name), "/savegame.%03d", slot);
    std::ofstream out(folder_ + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // The save manager, then the menu pushed and faded in, waiting for a choice.
  UI::SaveLoadMenuTask* Open(int32_t mode) {
    manager_.reset();
    saveHost_ = std::make_unique<StackSaveHost>(&root_);
    manager_ = std::make_unique<SaveManager>(saveHost_.get(), block_.GetStorage());
    if (!manager_->Start(true)) return nullptr;
    menu_ = new UI::SaveLoadMenuTask(nullptr, mode);
    menu_->AddRef();  // read after the stack lets it go
    if (Menus()->Push(menu_) != 0) return nullptr;
    Frames(40);
    return menu_->IsInputEnabled() ? menu_ : nullptr;
  }
  // One worker pass, then the main thread's share of it and two frames.
  void Pass() {
    manager_->StepWorker();
    manager_->UpdateMainThread();
    Frames(2);
  }
  // Every task off the stack, the menu let go; the stack stays active.
  void CloseAll() {
    while (Menus()->GetTop() != nullptr) Menus()->Remove(Menus()->GetTop());
    if (menu_ != nullptr) menu_->Release();
    menu_ = nullptr;
  }

  TaskStack* Menus() { return root_.GetMenuStack(); }
  std::string TopName() { return Menus()->GetTop() ? Menus()->GetTop()->GetName().CStr() : "(empty)"; }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) root_.Update(16);
  }
  // One frame with these input actions pressed.
  void PressActions(uint32_t bits) {
    input_.pressed = bits;
    root_.Update(16);
    input_.Clear();
  }
  // The least boxes' answers: accept chooses the first button, back the last.
  void Answer(bool accept) {
    host_.buttons.accept = accept;
    host_.buttons.back = !accept;
    root_.Update(16);
    host_.buttons = MenuButtons();
    Frames(2);
  }
  std::string Text(int32_t row, int32_t text) const { return menu_->GetRow(row).texts[text]->GetText().CStr(); }
  std::string FirstLines() const {
    return Text(0, Row::kNameLeft) + " | " + Text(1, Row::kNameLeft) + " | " + Text(2, Row::kNameLeft);
  }
  int Sounds(const char* name) const {
    int count = 0;
    for (const std::string& call : host_.audio.calls) count += call == std::string("sfx ") + name ? 1 : 0;
    return count;
  }
  bool SaveCall(const std::string& call) const {
    for (const std::string& c : saveHost_->calls) {
      if (c == call) return true;
    }
    return false;
  }

  TextHost host_;
  GameTask root_;
  menus_testing::MenuFactory factory_{&host_, &root_};
  TwoDee::UI::Testing::ScriptedInput input_;
  PlatformServicesBlock block_;
  std::unique_ptr<StackSaveHost> saveHost_;
  std::unique_ptr<SaveManager> manager_;
  UI::SaveLoadMenuTask* menu_ = nullptr;

 private:
  struct Saved {
    bool has_value = false;
    std::string text;
  };
  void Remember(const char* name) {
    const char* value = std::getenv(name);
    saved_[name] = value != nullptr ? Saved{true, value} : Saved{};
  }
  std::string folderRoot_, folder_;
  std::map<std::string, Saved> saved_;
};

// --- The row texts ---

// The row texts, measured as a font of 20 units a character draws them: a
// room line has the 850 units of the row less the date (16 characters) and a
// blank, 25 characters. It is cut only where it would reach the date.
TEST_F(SaveLoadMenuTest, RowTextsFollowTheSlot) {
  host_.texts = {{"MENU_AUTOSAVE", "Autosave"},        {"MENU_EMPTY", "EMPTY"},
                 {"MENU_PERCENT_COMPLETE", "Complete"}, {"MENU_PLAY_TIME", "Play time"},
                 {"ROOM_NAME_1", "Hall"},               {"ROOM_NAME_3", "Exactly twenty chars"},
                 {"ROOM_NAME_4", "The Eighteen Chars"}, {"ROOM_NAME_5", "A room whose name is thirty c."},
                 {"ROOM_NAME_6", "Gärten vom Schloß"},          {"ROOM_NAME_8", "Große Gärten am Schloß"}};
  const UI::SaveLoadMenuTask::TextWidth width = [](const char* text) {
    float characters = 0.0f;
    for (; *text != 0; ++text) characters += (static_cast<uint8_t>(*text) & 0xC0u) == 0x80u ? 0.0f : 1.0f;
    return 20.0f * characters;
  };
  const float nan = std::nanf("");
  const struct {
    const char* name;
    int32_t slot;
    uint8_t valid, room;
    bool damaged;
    float playSeconds, percent;
    int64_t saveTime;
    const char* texts[6];  // name, percent words, play-time words, date, percent, play time
  } cases[] = {
      {"the empty autosave says so as an empty slot does", 0, 0, 0, false, 0, 0, 0,
       {"Autosave:\\> [EMPTY]", "", "", "", "", ""}},
      {"an empty slot", 1, 0, 0, false, 0, 0, 0, {"a:\\> [EMPTY]", "", "", "", "", ""}},
      {"the autosave in the hall", 0, 1, 1, false, 3725.9f, 0.57f, 1700000000,
       {"Autosave:\\> Hall", "Complete", "Play time", "11/14/2023 22:13", "57%", "01:02:05"}},
      {"slot 10, a room without a text", 10, 1, 2, false, 59.0f, 1.0f, 86400 * 2 + 3 * 3600 + 4 * 60,
       {"j:\\> ROOM_NAME_2", "Complete", "Play time", "01/03/1970 03:04", "100%", "00:00:59"}},
      {"two-digit fields only pad", 2, 1, 1, false, 360000.0f, 0.0f, 0,
       {"b:\\> Hall", "Complete", "Play time", "01/01/1970 00:00", "0%", "100:00:00"}},
      {"a line of 23 with room beside the date stays whole", 1, 1, 4, false, 0, 0, 0,
       {"a:\\> The Eighteen Chars", "Complete", "Play time", "01/01/1970 00:00", "0%", "00:00:00"}},
      {"a line that just fits stays whole", 1, 1, 3, false, 0, 0, 0,
       {"a:\\> Exactly twenty chars", "Complete", "Play time", "01/01/1970 00:00", "0%", "00:00:00"}},
      {"a line too wide keeps what fits with the dots", 0, 1, 4, false, 0, 0, 0,
       {"Autosave:\\> The Eighte...", "Complete", "Play time", "01/01/1970 00:00", "0%", "00:00:00"}},
      {"no blank before the dots", 1, 1, 5, false, 0, 0, 0,
       {"a:\\> A room whose name...", "Complete", "Play time", "01/01/1970 00:00", "0%", "00:00:00"}},
      {"characters, not bytes: a line of 22 stays whole", 1, 1, 6, false, 0, 0, 0,
       {"a:\\> Gärten vom Schloß", "Complete", "Play time", "01/01/1970 00:00", "0%", "00:00:00"}},
      {"characters, not bytes: a cut keeps them whole", 1, 1, 8, false, 0, 0, 0,
       {"a:\\> Große Gärten am S...", "Complete", "Play time", "01/01/1970 00:00", "0%", "00:00:00"}},
      {"a damaged slot", 4, 1, 255, true, 0, 0, 0,
       {"d:\\> 0xDEADC0DE", "Complete", "Play time", "99/99/9999 99:99", "0%", "99:99:99"}},
      {"nonsense numbers show as nothing", 3, 1, 1, false, nan, -2.0f, 0,
       {"c:\\> Hall", "Complete", "Play time", "01/01/1970 00:00", "0%", "00:00:00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    saves::SaveSlotInfo info;
    info.valid = c.valid;
    info.room = c.room;
    info.playSeconds = c.playSeconds;
    info.percent = c.percent;
    info.saveTime = c.saveTime;
    UI::SaveLoadMenuTask::RowTexts texts;
    UI::SaveLoadMenuTask::FormatRow(c.slot, info, c.damaged, width, &texts);
    const int32_t order[6] = {Row::kNameLeft,  Row::kPercentLeft,  Row::kPlayTimeLeft,
                              Row::kDateRight, Row::kPercentRight, Row::kPlayTimeRight};
    for (int32_t t = 0; t < 6; ++t) EXPECT_EQ(std::string(texts.texts[order[t]].CStr()), c.texts[t]) << t;
  }
}

// Without a font to measure with, a line is never cut: the row draws nothing
// until the font is there, and a count of characters would cut with room to
// spare in one language and too late in another.
TEST_F(SaveLoadMenuTest, RowTextsWithoutAMeasureStayWhole) {
  host_.texts = {{"MENU_AUTOSAVE", "Automatisch"}, {"ROOM_NAME_2", "Der Garten am Schloss"}};
  saves::SaveSlotInfo info;
  info.valid = 1;
  info.room = 2;
  UI::SaveLoadMenuTask::RowTexts texts;
  UI::SaveLoadMenuTask::FormatRow(0, info, false, nullptr, &texts);
  EXPECT_EQ(std::string(texts.texts[Row::kNameLeft].CStr()), "Automatisch:\\> Der Garten am Schloss");
}

// --- The rows over the slots ---

// Slots 0, 1 and 10 hold games, 5 is damaged, the rest are empty. Save mode
// starts at "a" and load mode at the autosave; both scroll down to "h" to
// "j" and no further, and back up to where they started and no further.
TEST_F(SaveLoadMenuTest, RowsShowTheSlotsAndScrollBetweenTheEnds) {
  WriteSlot(0, {1, 10.0f, 1700000000, 0.1f});
  WriteSlot(1, {2, 20.0f, 1700000000, 0.2f});
  WriteSlot(10, {1, 30.0f, 1700000000, 0.3f});
  WriteDamagedSlot(5);
  const struct {
    int32_t mode;
    const char* first;
    const char* last;
    int32_t downs;
  } cases[] = {
      {Row::kSave, "a:\\> ROOM_NAME_2 | b:\\> [MENU_EMPTY] | c:\\> [MENU_EMPTY]",
       "h:\\> [MENU_EMPTY] | i:\\> [MENU_EMPTY] | j:\\> ROOM_NAME_1", 7},
      {Row::kLoad, "MENU_AUTOSAVE:\\> ROOM_NAME_1 | a:\\> ROOM_NAME_2 | b:\\> [MENU_EMPTY]",
       "h:\\> [MENU_EMPTY] | i:\\> [MENU_EMPTY] | j:\\> ROOM_NAME_1", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode == Row::kSave ? "save" : "load");
    UI::SaveLoadMenuTask* menu = Open(c.mode);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(std::string(menu->GetTitle()->GetText().CStr()), c.mode == Row::kSave ? "MENU_SAVE_GAME" : "MENU_LOAD_GAME");
    EXPECT_EQ(FirstLines(), c.first);
    EXPECT_FLOAT_EQ(menu->GetUpArrow()->GetFocusedImageColor().a, UI::MenuColours::kHalfSlotGreen.a);
    EXPECT_FLOAT_EQ(menu->GetDownArrow()->GetFocusedImageColor().a, UI::MenuColours::kSlotGreen.a);
    menu->ScrollUp();
    EXPECT_EQ(FirstLines(), c.first) << "scrolled above the first slot";
    for (int32_t i = 0; i < c.downs + 3; ++i) menu->ScrollDown();
    EXPECT_EQ(menu->GetTopSlot(), 8);
    EXPECT_EQ(FirstLines(), c.last);
    EXPECT_EQ(Sounds("UI_Highlight_LoadGame_Select"), c.downs) << "a scroll that did nothing played";
    EXPECT_FLOAT_EQ(menu->GetUpArrow()->GetFocusedImageColor().a, UI::MenuColours::kSlotGreen.a);
    EXPECT_FLOAT_EQ(menu->GetDownArrow()->GetFocusedImageColor().a, UI::MenuColours::kHalfSlotGreen.a);
    while (menu->GetTopSlot() > 5) menu->ScrollUp();
    EXPECT_EQ(Text(0, Row::kNameLeft), "e:\\> 0xDEADC0DE");
    EXPECT_EQ(Text(0, Row::kDateRight), "99/99/9999 99:99");
    EXPECT_EQ(menu->GetRow(0).inUse, 1);
    EXPECT_TRUE(manager_->IsSlotDamaged(5)) << "the menu changed the damaged slot";
    // Load mode: a used row lights full green, an empty one half.
    if (c.mode == Row::kLoad) {
      EXPECT_FLOAT_EQ(menu->GetRow(0).container.GetBackground()->GetFocusedImageColor().a, UI::MenuColours::kSlotGreen.a);
      EXPECT_FLOAT_EQ(menu->GetRow(1).container.GetBackground()->GetFocusedImageColor().a, UI::MenuColours::kHalfSlotGreen.a);
    }
    CloseAll();
    host_.audio.calls.clear();
  }
}

// The pad scrolls from the first and third rows; down on the third row at the
// end of the list reaches the back button, up on the first at the start does
// nothing.
TEST_F(SaveLoadMenuTest, ThePadScrollsFromTheOuterRowsAndReachesBack) {
  constexpr uint32_t kUp = 1u << 0, kDown = 1u << 2;
  UI::SaveLoadMenuTask* menu = Open(Row::kSave);
  ASSERT_NE(menu, nullptr);
  TwoDee::UI::Button* row1 = menu->GetRow(0).container.GetBackground();
  TwoDee::UI::Button* row3 = menu->GetRow(2).container.GetBackground();
  ASSERT_TRUE(row1->IsFocused()) << "the first row is the default focus";
  PressActions(kUp);
  EXPECT_EQ(menu->GetTopSlot(), 1);
  EXPECT_TRUE(row1->IsFocused());
  PressActions(kDown);
  PressActions(kDown);
  ASSERT_TRUE(row3->IsFocused());
  EXPECT_EQ(menu->GetTopSlot(), 1);
  for (int i = 0; i < 7; ++i) PressActions(kDown);
  EXPECT_EQ(menu->GetTopSlot(), 8);
  EXPECT_TRUE(row3->IsFocused()) << "scrolling moved the focus";
  PressActions(kDown);
  EXPECT_TRUE(menu->GetBackButton()->IsFocused());
  EXPECT_EQ(menu->GetTopSlot(), 8);
  PressActions(kUp);
  EXPECT_TRUE(row3->IsFocused());
  PressActions(kUp);
  PressActions(kUp);
  ASSERT_TRUE(row1->IsFocused());
  PressActions(kUp);
  EXPECT_EQ(menu->GetTopSlot(), 7);
}

// --- Loading ---

// With no game running a used slot loads at once: the menu fades out, makes
// the slot current and queues the load, and the save manager starts the game.
// An empty slot does nothing, not even a sound.
TEST_F(SaveLoadMenuTest, LoadingWithoutAGameRunningAsksNothing) {
  WriteSlot(1, {2, 20.0f, 1700000000, 0.2f});
  UI::SaveLoadMenuTask* menu = Open(Row::kLoad);
  ASSERT_NE(menu, nullptr);
  menu->ChooseRow(2);  // slot 2: empty
  EXPECT_EQ(menu->GetPendingSlot(), -1);
  EXPECT_EQ(Sounds("UI_Highlight_LoadGame_Select"), 0);
  menu->ChooseRow(1);
  EXPECT_EQ(menu->GetPendingSlot(), 1);
  EXPECT_EQ(menu->GetAction(), Row::kSlotChosen);
  EXPECT_EQ(TopName(), "Save Load Menu") << "a question was asked";
  Frames(40);
  EXPECT_TRUE(menu->IsFadedOut());
  EXPECT_EQ(manager_->GetCurrentSlot(), 1);
  EXPECT_TRUE(SaveCall("box MENU_WARNING_LOADING_GAME"));
  EXPECT_EQ(menu->GetAction(), Row::kNone) << "the menu does not end itself after a load";
  Pass();
  EXPECT_TRUE(SaveCall("start game"));
}

// A damaged slot is chosen like a used one, but nothing is loaded: the box
// says the saved game is damaged, and after it the menu takes input again,
// with no game running or not.
TEST_F(SaveLoadMenuTest, ChoosingADamagedSlotSaysSoAndLoadsNothing) {
  WriteDamagedSlot(1);
  for (const bool running : {false, true}) {
    SCOPED_TRACE(running ? "a game runs" : "no game runs");
    if (running) {
      ASSERT_EQ(Menus()->Push(new Task("VraskGameTask")), 0);
    }
    UI::SaveLoadMenuTask* menu = Open(Row::kLoad);
    ASSERT_NE(menu, nullptr);
    menu->ChooseRow(1);
    Frames(2);
    ASSERT_EQ(TopName(), "Message Box");
    auto* box = dynamic_cast<UI::MessageBoxTask*>(Menus()->GetTop());
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->GetTextKey(), "MENU_SAVESLOT_DAMAGED");
    EXPECT_EQ(menu->GetPendingSlot(), -1);
    EXPECT_EQ(menu->GetAction(), Row::kNone);
    Answer(true);
    Frames(40);
    EXPECT_EQ(TopName(), "Save Load Menu");
    EXPECT_TRUE(menu->IsInputEnabled());
    EXPECT_FALSE(menu->IsFadedOut());
    EXPECT_FALSE(SaveCall("box MENU_WARNING_LOADING_GAME"));
    Pass();
    EXPECT_FALSE(SaveCall("start game"));
    CloseAll();
  }
}

// A slot that was sound when listed but whose file is damaged by the time it
// is read: the load is refused, the box says so over the faded-out menu, and
// once it is answered the menu fades in again and takes input.
TEST_F(SaveLoadMenuTest, ASlotDamagedAfterTheListingIsRefusedAndTheMenuComesBack) {
  WriteSlot(1, {2, 20.0f, 1700000000, 0.2f});
  UI::SaveLoadMenuTask* menu = Open(Row::kLoad);
  ASSERT_NE(menu, nullptr);
  WriteDamagedSlot(1);
  menu->ChooseRow(1);
  Frames(40);
  ASSERT_TRUE(menu->IsFadedOut());
  Pass();
  EXPECT_TRUE(SaveCall("load refused 1"));
  EXPECT_FALSE(SaveCall("start game"));
  Frames(2);
  ASSERT_EQ(TopName(), "Message Box");
  Answer(true);
  Frames(40);
  EXPECT_EQ(TopName(), "Save Load Menu");
  EXPECT_FALSE(menu->IsFadedOut());
  EXPECT_TRUE(menu->IsInputEnabled());
  EXPECT_EQ(Text(1, Row::kNameLeft), "a:\\> 0xDEADC0DE") << "the rows were not refreshed";
}

// With a game running the question comes first: "No" leaves the menu as it
// was with nothing pending; "Yes" loads.
TEST_F(SaveLoadMenuTest, LoadingOverARunningGameAsksFirst) {
  WriteSlot(0, {1, 10.0f, 1700000000, 0.1f});
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    ASSERT_EQ(Menus()->Push(new Task("VraskGameTask")), 0);
    UI::SaveLoadMenuTask* menu = Open(Row::kLoad);
    ASSERT_NE(menu, nullptr);
    menu->ChooseRow(0);
    Frames(2);
    ASSERT_EQ(TopName(), "Message Box");
    Answer(yes);
    Frames(40);
    if (yes) {
      EXPECT_TRUE(menu->IsFadedOut());
      EXPECT_TRUE(SaveCall("box MENU_WARNING_LOADING_GAME"));
      Pass();
      EXPECT_TRUE(SaveCall("start game"));
    } else {
      EXPECT_EQ(TopName(), "Save Load Menu");
      EXPECT_EQ(menu->GetPendingSlot(), -1);
      EXPECT_EQ(menu->GetAction(), Row::kNone);
      EXPECT_TRUE(menu->IsInputEnabled());
      EXPECT_FALSE(SaveCall("box MENU_WARNING_LOADING_GAME"));
    }
    CloseAll();
  }
}

// A row chosen again while the menu is still coming back from a "No" is asked
// about as the first was, and "Yes" loads it: the end of that fade-in does not
// forget the slot the open question is about (it did, and the menu faded to
// black and stayed there, taking no input, loading nothing).
TEST_F(SaveLoadMenuTest, ARowChosenAsTheMenuComesBackFromANoLoadsOnYes) {
  WriteSlot(0, {1, 10.0f, 1700000000, 0.1f});
  ASSERT_EQ(Menus()->Push(new Task("VraskGameTask")), 0);
  UI::SaveLoadMenuTask* menu = Open(Row::kLoad);
  ASSERT_NE(menu, nullptr);
  menu->ChooseRow(0);
  Frames(2);
  host_.buttons.back = true;  // "No"
  root_.Update(16);
  host_.buttons = MenuButtons();
  for (int i = 0; i < 40 && TopName() != "Save Load Menu"; ++i) Frames(1);
  ASSERT_EQ(TopName(), "Save Load Menu");
  // Chosen with the pad on the next frame, before that frame ends the fade-in.
  PressActions(1u << TwoDee::UI::kPadActivate);
  Frames(40);
  ASSERT_EQ(TopName(), "Message Box");
  EXPECT_EQ(menu->GetPendingSlot(), 0);
  Answer(true);
  Frames(40);
  EXPECT_TRUE(menu->IsFadedOut());
  EXPECT_TRUE(SaveCall("box MENU_WARNING_LOADING_GAME"));
  Pass();
  EXPECT_TRUE(SaveCall("start game"));
}

// --- Saving ---

// A save leaves the menu open; once the slot file is written the save
// manager's refresh shows the new game in its row. A used slot is asked about
// first.
TEST_F(SaveLoadMenuTest, AFinishedSaveRefreshesTheRows) {
  WriteSlot(3, {1, 10.0f, 1700000000, 0.1f});
  UI::SaveLoadMenuTask* menu = Open(Row::kSave);
  ASSERT_NE(menu, nullptr);
  manager_->GetRunningSlotInfo()->playSeconds = 3725.9f;
  manager_->GetRunningSlotInfo()->percent = 0.57f;
  ASSERT_EQ(Text(1, Row::kNameLeft), "b:\\> [MENU_EMPTY]");
  menu->ChooseRow(1);  // slot 2, free
  EXPECT_EQ(menu->GetAction(), Row::kNone);
  EXPECT_EQ(menu->GetPendingSlot(), -1);
  for (int i = 0; i < 3; ++i) Pass();
  EXPECT_TRUE(SaveCall("slots changed"));
  EXPECT_EQ(Text(1, Row::kNameLeft), "b:\\> ROOM_NAME_2");
  EXPECT_EQ(Text(1, Row::kPercentRight), "57%");
  EXPECT_EQ(Text(1, Row::kPlayTimeRight), "01:02:05");
  Frames(4);
  EXPECT_EQ(TopName(), "Save Load Menu");
  EXPECT_TRUE(menu->IsInputEnabled());

  // Slot 3 holds a game: the save manager asks; yes writes it over.
  saveHost_->room = 1;
  ASSERT_EQ(Text(2, Row::kNameLeft), "c:\\> ROOM_NAME_1");
  manager_->GetRunningSlotInfo()->percent = 0.25f;
  menu->ChooseRow(2);
  Frames(2);
  ASSERT_EQ(TopName(), "Message Box");
  Answer(true);
  for (int i = 0; i < 3; ++i) Pass();
  Frames(4);
  EXPECT_EQ(Text(2, Row::kPercentRight), "25%");
  EXPECT_EQ(TopName(), "Save Load Menu");
}

// --- Leaving ---

// Back fades the menu out and the stack removes it; the back action during
// that fade does nothing more, and a click on the back button after a choice
// only plays its sound.
TEST_F(SaveLoadMenuTest, BackLeavesOnceAndAClickAfterAChoiceOnlySounds) {
  WriteSlot(1, {2, 20.0f, 1700000000, 0.2f});
  UI::SaveLoadMenuTask* menu = Open(Row::kLoad);
  ASSERT_NE(menu, nullptr);
  menu->ChooseRow(1);
  menu->OnBackClicked();
  EXPECT_EQ(menu->GetAction(), Row::kSlotChosen);
  EXPECT_EQ(Sounds("UI_Highlight_LoadGame_Select"), 2);
  CloseAll();

  menu = Open(Row::kSave);
  ASSERT_NE(menu, nullptr);
  PressActions(1u << 5);
  EXPECT_EQ(menu->GetAction(), Row::kBack);
  PressActions(1u << 5);
  Frames(40);
  EXPECT_FALSE(Menus()->HasTaskNamed("Save Load Menu"));
  EXPECT_TRUE(menu->IsFinished());
}

}  // namespace
