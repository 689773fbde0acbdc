// The bonus menu and the concept-art viewer on a real menu stack, with their
// bundles and two pages of art from a root index of the test's own (a flat
// picture cut into sprites), the progress answers from a stand-in tracker,
// and the frames on the test clock.
#include "ui/menus/bonus_menu_task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game/saves/save_records.h"
#include "game/services/shell_services.h"
#include "game/text/localization.h"
#include "runtime/io/async_io.h"
#include "runtime/memory_manager.h"
#include "runtime/thread_manager.h"
#include "scene/index.h"
#include "scene/presentation_index.h"
#include "scene/presentation_resources.h"
#include "tools/assets/png_file.h"
#include "tools/presentation/bundle_writer.h"
#include "tools/remaster/index_source.h"
#include "twodee/twodee_test_world.h"
#include "twodee/ui/button.h"
#include "ui/menus/concept_art_menu_task.h"
#include "ui/menus/main_menu_task.h"
#include "ui/menus/save_load_menu_task.h"
#include "ui/menus/menus_test_world_for_tests.h"
#include "ui/menus/settings_saves_for_tests.h"

namespace {

// The unlocked pages and the new-art flag.
class ArtTrackers : public TrackerService {
 public:
  void Init() override {}
  void SetUserEnabled(bool) override {}
  void OnRoomChange(const uint8_t*) override {}
  void OnScriptStarted(const uint8_t*) override {}
  void OnObjectPickedUp(const uint8_t*) override {}
  void OnNameChanged(const uint8_t*) override {}
  void OnObjectStateChanged(const uint8_t*) override {}
  void OnZindleEvent(const uint8_t*) override {}
  void OnZindleStarted() override {}
  void Update() override {}
  void MarkRoomVisited(int32_t) override {}
  bool IsProfileBitSet(int32_t) override { return false; }
  void StopCommentary() override {}
  bool IsCommentaryPlaying() override { return false; }
  bool IsCommentaryAutoPlayPoint() override { return false; }
  void SetZindlePlayed() override {}
  bool IsBonusItemUnlocked(int32_t page) override { return unlocked.count(page) != 0; }
  bool HasNewArt() override { return newArt; }
  void ClearNewArt() override { newArt = false; }

  std::set<int32_t> unlocked;
  bool newArt = false;
};

struct BonusHost : FakeGameHost {
  GameOptions* GetWritableOptions() override { return &options; }
  SaveManagerService* GetSaveManager() override { return &saves; }
  TrackerService* GetTrackers() override { return &trackers; }
  menus_testing::SettingsSaves saves;
  ArtTrackers trackers;
};

// The menus' sheet: one flat picture the sprites are cut from.
constexpr const char kSheet[] = "textures/ui/sheet.png";
constexpr const char kBonusBundle[] =
    "sprite background_off textures/ui/sheet.png 0 0 192 108\n"
    "sprite background_on textures/ui/sheet.png 0 108 192 108\n"
    "sprite back textures/ui/sheet.png 0 0 60 40\n"
    "sprite concept_art textures/ui/sheet.png 0 0 80 60\n"
    "sprite new_overlay textures/ui/sheet.png 0 0 20 20\n"
    "sprite stickie_off textures/ui/sheet.png 0 0 50 50\n"
    "sprite stickie_on textures/ui/sheet.png 50 0 50 50\n";
// The Back button's picture is as wide as the demo's arrow and word together.
constexpr const char kViewerBundle[] =
    "sprite lock textures/ui/sheet.png 0 0 64 48\n"
    "sprite back_arrow textures/ui/sheet.png 0 0 200 40\n"
    "sprite back_arrow_highlight textures/ui/sheet.png 0 0 200 40\n"
    "sprite left_arrow textures/ui/sheet.png 0 0 32 32\n"
    "sprite left_arrow_highlight textures/ui/sheet.png 0 0 32 32\n"
    "sprite right_arrow textures/ui/sheet.png 0 0 32 32\n"
    "sprite right_arrow_highlight textures/ui/sheet.png 0 0 32 32\n"
    "sprite bar textures/ui/sheet.png 0 0 100 4\n";
// A page four times as wide as high, and a tall one.
constexpr const char kWidePage[] = "sprite ConceptArt textures/ui/sheet.png 0 0 200 50\n";
constexpr const char kTallPage[] = "sprite ConceptArt textures/ui/sheet.png 0 0 50 200\n";
// A page of the demo's shape, 3 x 2, which fitted to the height reaches the Back button.
constexpr const char kLandscapePage[] = "sprite ConceptArt textures/ui/sheet.png 0 0 240 160\n";

class BonusMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPresentationResourceTypes(&world_.Manager(), nullptr);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(Assets::EncodePng(Assets::AssetImage::Solid(256, 256, 0x30C040FFu), png, error)) << error;
    world_.WriteFile(kSheet, png);
    WriteBundle("ui/bonusmenu.bundle", kBonusBundle);
    WriteBundle("ui/conceptartmenu.bundle", kViewerBundle);
    WriteBundle("ui/wide.bundle", kWidePage);
    WriteBundle("ui/tall.bundle", kTallPage);
    WriteBundle("ui/landscape.bundle", kLandscapePage);
    WriteBundle("ui/saveloadmenu.bundle", "sprite background textures/ui/sheet.png 0 0 192 108\n");
    // French variants of the menus whose pictures carry words, each its own file.
    WriteBundle("ui/fr.mainmenu.bundle", "sprite background textures/ui/sheet.png 0 0 192 108\n");
    WriteBundle("ui/fr.pausemenu.bundle", "sprite background textures/ui/sheet.png 0 0 192 108\n");
    WriteBundle("ui/fr.bonusmenu.bundle", kBonusBundle);
    WriteBundle("ui/fr.wide.bundle", kWidePage);
    IndexSource index;
    ASSERT_TRUE(ParseIndexSource("bundle BonusMenu ui/bonusmenu.bundle\n"
                                 "bundle fr.MainMenu ui/fr.mainmenu.bundle\n"
                                 "bundle fr.PauseMenu ui/fr.pausemenu.bundle\n"
                                 "bundle fr.BonusMenu ui/fr.bonusmenu.bundle\n"
                                 "bundle ConceptArtMenu ui/conceptartmenu.bundle\n"
                                 "bundle ConceptArt7 ui/wide.bundle\n"
                                 "bundle fr.ConceptArt7 ui/fr.wide.bundle\n"
                                 "bundle ConceptArt150 ui/tall.bundle\n"
                                 "bundle ConceptArt9 ui/landscape.bundle\n"
                                 "bundle SaveLoadMenu ui/saveloadmenu.bundle\n",
                                 &index, &error))
        << error;
    world_.WriteFile(kRootIndexName, WriteIndex(index));
    ASSERT_TRUE(CreateRootIndexList(&world_.Manager(), {qon::String(kRootIndexName)}));
    // Menus queue their bundles: the reader's threads load them.
    if (!qon::ThreadManager::Instance().IsInitialized()) {
      ASSERT_TRUE(qon::ThreadManager::Instance().Initialize());
    }
    ASSERT_TRUE(qon::AsyncIO::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap()));
    asyncUp_ = true;
    UseDisplay(displayWidth_, displayHeight_);
  }
  void TearDown() override {
    root_.GetMenuStack()->Clear();
    UI::ClearMenuEnvironment();
    DestroyRootIndexList();
    world_.Manager().Update();
    if (asyncUp_) qon::AsyncIO::Instance().Shutdown();
    qon::ThreadManager::Instance().ReleaseFinishedThreads();
  }
  void WriteBundle(const char* name, const char* source) {
    presentation_tools::BundleSource bundle;
    std::string error;
    ASSERT_TRUE(presentation_tools::ParseBundleSource(source, &bundle, &error)) << error;
    world_.WriteFile(name, presentation_tools::WriteBundle(bundle));
  }
  // The task tree on a display of that size (once per test).
  void UseDisplay(uint32_t width, uint32_t height) {
    Renderer::SetWindowedViewport({width, height, 4, 0});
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
  // Frames of 16 ms while the resource manager finishes what it loads.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      for (int pass = 0; pass < 2000 && world_.Manager().IsLoading(); ++pass) {
        world_.Manager().Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      root_.Update(16);
    }
  }
  void Press(uint32_t bits) {
    input_.pressed = bits;
    Frames(1);
    input_.Clear();
  }
  // A menu pushed once its bundle is there, then faded in.
  template <typename Menu>
  Menu* Open(Menu* menu) {
    for (int pass = 0; pass < 2000 && !menu->IsBundleReady(); ++pass) Frames(1);
    if (!menu->IsBundleReady() || root_.GetMenuStack()->Push(menu) != 0) return nullptr;
    Frames(40);
    return menu->IsInputEnabled() ? menu : nullptr;
  }
  UI::ConceptArtMenuTask* TopViewer() {
    return dynamic_cast<UI::ConceptArtMenuTask*>(root_.GetMenuStack()->FindByName("Concept Art Menu"));
  }

  TwoDee::Testing::TestWorld world_;
  BonusHost host_;
  GameTask root_;
  menus_testing::MenuFactory factory_{&host_, &root_};
  TwoDee::UI::Testing::ScriptedInput input_;
  bool asyncUp_ = false;
  uint32_t displayWidth_ = 1920, displayHeight_ = 1080;
};

struct BonusMenuSmallDisplayTest : BonusMenuTest {
  BonusMenuSmallDisplayTest() { displayWidth_ = 1280, displayHeight_ = 720; }
};

std::string Caption(const TwoDee::UI::Button* button) { return button->GetText().CStr(); }

// --- The viewer ---

// With no art unlocked the lock stands in at its own size, centred, on page
// 001, without arrows, and paging finds nothing.
TEST_F(BonusMenuTest, TheViewerWithNothingUnlockedShowsTheLock) {
  UI::ConceptArtMenuTask* viewer = Open(new UI::ConceptArtMenuTask(nullptr));
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->GetCurrentPage(), 0);
  EXPECT_FALSE(viewer->IsShowingUnlocked());
  EXPECT_EQ(Caption(viewer->GetPageCaption()), "001");
  EXPECT_EQ(Caption(viewer->GetTotalCaption()), "151") << "the last page the index names is 150";
  EXPECT_FALSE(viewer->GetLeftArrow()->IsVisible());
  EXPECT_FALSE(viewer->GetRightArrow()->IsVisible());
  const TwoDee::Rect& r = viewer->GetPicture()->GetRect();
  EXPECT_FLOAT_EQ(r.width, 64.0f);
  EXPECT_FLOAT_EQ(r.height, 48.0f);
  EXPECT_FLOAT_EQ(r.x, (1920.0f - 64.0f) / 2.0f);
  EXPECT_FLOAT_EQ(r.y, (1080.0f - 48.0f) / 2.0f);
  Press(1u << 1);
  Press(1u << 12);
  EXPECT_EQ(viewer->GetCurrentPage(), 0);
}

// The counter's total is the last page there is, not the 156 the viewer
// could hold: the index names pages 7, 9 and 150, so the total reads 151 on
// every page; with the index naming no page (no art at all) the lock is page
// 001 of 001.
TEST_F(BonusMenuTest, TheCountersTotalIsTheLastPageThereIs) {
  host_.trackers.unlocked = {7, 9};
  UI::ConceptArtMenuTask* viewer = Open(new UI::ConceptArtMenuTask(nullptr));
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(Caption(viewer->GetPageCaption()) + " / " + Caption(viewer->GetTotalCaption()), "008 / 151");
  Press(1u << 1);
  EXPECT_EQ(Caption(viewer->GetPageCaption()) + " / " + Caption(viewer->GetTotalCaption()), "010 / 151");
  EXPECT_EQ(UI::ConceptArtMenuTask::LastPage(), 150);
  DestroyRootIndexList();
  EXPECT_EQ(UI::ConceptArtMenuTask::LastPage(), 0);
  EXPECT_EQ(std::string(UI::ConceptArtMenuTask::PageLabel(UI::ConceptArtMenuTask::LastPage()).CStr()), "001");
}

// With only page 7 unlocked the viewer opens on it (008), its wide art scaled
// to the width between the arrows less the margin, and paging stays there.
TEST_F(BonusMenuTest, TheViewerWithOnePageUnlockedOpensOnItAndStays) {
  host_.trackers.unlocked = {7};
  UI::ConceptArtMenuTask* viewer = Open(new UI::ConceptArtMenuTask(nullptr));
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->GetCurrentPage(), 7);
  EXPECT_TRUE(viewer->IsShowingUnlocked());
  EXPECT_EQ(Caption(viewer->GetPageCaption()), "008");
  EXPECT_TRUE(viewer->GetLeftArrow()->IsVisible());
  EXPECT_TRUE(viewer->GetRightArrow()->IsVisible());
  EXPECT_FALSE(viewer->GetPageBundle().IsNull());
  // The arrows' containers are 32 + 2 x 15 wide: from 70 + 62 to 1726, less 50.
  const float width = 1726.0f - (70.0f + 62.0f) - 50.0f;
  const TwoDee::Rect& r = viewer->GetPicture()->GetRect();
  EXPECT_FLOAT_EQ(r.width, width);
  EXPECT_FLOAT_EQ(r.height, width / 4.0f);
  EXPECT_FLOAT_EQ(r.x, (1920.0f - width) / 2.0f);
  for (const uint32_t bit : {1u, 3u, 12u, 13u, 14u, 15u}) {
    Press(1u << bit);
    EXPECT_EQ(viewer->GetCurrentPage(), 7) << "action " << bit;
  }
}

// At 1280 x 720 everything scales by 2/3, the margin too (33.3 pixels): the
// wide page still spans the room between the arrows less the margin.
TEST_F(BonusMenuSmallDisplayTest, TheMarginScalesWithTheDisplay) {
  host_.trackers.unlocked = {7};
  UI::ConceptArtMenuTask* viewer = Open(new UI::ConceptArtMenuTask(nullptr));
  ASSERT_NE(viewer, nullptr);
  const float s = 2.0f / 3.0f;
  const float width = 1726.0f * s - (70.0f * s + 62.0f * s) - 50.0f * s;
  EXPECT_NEAR(50.0f * s, 33.33f, 0.01f);
  const TwoDee::Rect& r = viewer->GetPicture()->GetRect();
  EXPECT_NEAR(r.width, width, 0.01f);
  EXPECT_NEAR(r.height, width / 4.0f, 0.01f);
  EXPECT_NEAR(r.x, (1280.0f - width) / 2.0f, 0.01f);
}

// Paging wraps round: from the highest unlocked page the next is the lowest,
// and from the lowest the previous is the highest; the tall page fits the
// height less the margin.
TEST_F(BonusMenuTest, ThePagesWrapRound) {
  host_.trackers.unlocked = {7, 150};
  const struct {
    int32_t from, next, previous;
  } cases[] = {{7, 150, 150}, {150, 7, 7}, {0, 7, 150}, {155, 7, 150}, {100, 150, 7}};
  for (const auto& c : cases) {
    EXPECT_EQ(UI::ConceptArtMenuTask::NextUnlockedPage(c.from), c.next) << c.from;
    EXPECT_EQ(UI::ConceptArtMenuTask::PreviousUnlockedPage(c.from), c.previous) << c.from;
  }
  host_.trackers.unlocked = {};
  EXPECT_EQ(UI::ConceptArtMenuTask::NextUnlockedPage(3), -1);
  EXPECT_EQ(UI::ConceptArtMenuTask::PreviousUnlockedPage(3), -1);
  EXPECT_EQ(std::string(UI::ConceptArtMenuTask::PageLabel(0).CStr()), "001");
  EXPECT_EQ(std::string(UI::ConceptArtMenuTask::PageLabel(98).CStr()), "099");
  EXPECT_EQ(std::string(UI::ConceptArtMenuTask::PageLabel(155).CStr()), "156");

  host_.trackers.unlocked = {7, 150};
  UI::ConceptArtMenuTask* viewer = Open(new UI::ConceptArtMenuTask(nullptr));
  ASSERT_NE(viewer, nullptr);
  Press(1u << 3);  // left
  EXPECT_EQ(viewer->GetCurrentPage(), 150);
  EXPECT_EQ(Caption(viewer->GetPageCaption()), "151");
  const TwoDee::Rect& r = viewer->GetPicture()->GetRect();
  EXPECT_FLOAT_EQ(r.height, 1080.0f - 50.0f);
  EXPECT_FLOAT_EQ(r.width, (1080.0f - 50.0f) / 4.0f);
  Press(1u << 13);  // page forward
  EXPECT_EQ(viewer->GetCurrentPage(), 7);
}

// A page that, fitted between the arrows and to the height, would cover the
// Back button in the lower left corner stays clear of it: it shrinks until it
// ends above the button or begins right of it (25 units, half the margin,
// from it), whichever leaves it larger, and stays centred.
TEST_F(BonusMenuTest, APageStaysClearOfTheBackButton) {
  host_.trackers.unlocked = {9};
  UI::ConceptArtMenuTask* viewer = Open(new UI::ConceptArtMenuTask(nullptr));
  ASSERT_NE(viewer, nullptr);
  ASSERT_EQ(viewer->GetCurrentPage(), 9);
  const TwoDee::UI::Button* back = viewer->GetBackButton();
  const float backRight = back->GetX() + back->GetWidth(), backTop = back->GetY();
  const TwoDee::Rect& r = viewer->GetPicture()->GetRect();
  const std::string where = "page at " + std::to_string(r.x) + "," + std::to_string(r.y) + " size " +
                            std::to_string(r.width) + "x" + std::to_string(r.height) + ", Back right " +
                            std::to_string(backRight) + " top " + std::to_string(backTop);
  EXPECT_TRUE(r.x >= backRight + 25.0f - 0.01f || r.y + r.height <= backTop - 25.0f + 0.01f) << where;
  EXPECT_TRUE(std::abs(r.x - (backRight + 25.0f)) < 0.01f || std::abs(r.y + r.height - (backTop - 25.0f)) < 0.01f)
      << "the page shrank more than the button asks: " << where;
  EXPECT_FLOAT_EQ(r.width / r.height, 1.5f);
  EXPECT_FLOAT_EQ(r.x, (1920.0f - r.width) / 2.0f);
  EXPECT_FLOAT_EQ(r.y, (1080.0f - r.height) / 2.0f);
}

// --- The bonus menu ---

// The badge shows while art is new; opening the viewer dims the menu to half,
// pushes the viewer once its bundle is there and clears the badge's flag; the
// viewer's back brightens the menu again, now without the badge.
TEST_F(BonusMenuTest, TheBadgeGoesOnceTheViewerWasOpened) {
  host_.trackers.newArt = true;
  host_.trackers.unlocked = {7};
  UI::BonusMenuTask* bonus = Open(new UI::BonusMenuTask(nullptr));
  ASSERT_NE(bonus, nullptr);
  EXPECT_TRUE(bonus->GetBadge()->IsVisible());
  EXPECT_TRUE(bonus->GetConceptArt()->IsFocused()) << "the concept art is the default focus";
  input_.pressed = 1u << 4;  // activate
  Frames(1);
  input_.Clear();
  EXPECT_EQ(bonus->GetAction(), UI::BonusMenuTask::kConceptArt);
  Frames(60);
  UI::ConceptArtMenuTask* viewer = TopViewer();
  ASSERT_NE(viewer, nullptr) << "the viewer was not pushed";
  EXPECT_FLOAT_EQ(bonus->GetRoot()->GetOpacity(), 0.5f);
  EXPECT_FALSE(host_.trackers.newArt);
  EXPECT_EQ(viewer->GetCurrentPage(), 7);
  Press(1u << 5);  // back
  Frames(60);
  EXPECT_EQ(TopViewer(), nullptr);
  EXPECT_FLOAT_EQ(bonus->GetRoot()->GetOpacity(), 1.0f);
  EXPECT_FALSE(bonus->GetBadge()->IsVisible());
  EXPECT_TRUE(bonus->IsInputEnabled());
  EXPECT_EQ(bonus->GetAction(), UI::BonusMenuTask::kNone);
}

// The sticky note switches the commentary in place each time, with the
// picture to match; leaving writes the settings once, with the last choice.
TEST_F(BonusMenuTest, TheStickyNoteTogglesTheCommentaryAndLeavingWritesItOnce) {
  host_.options.SetCommentary(0);
  UI::BonusMenuTask* bonus = Open(new UI::BonusMenuTask(nullptr));
  ASSERT_NE(bonus, nullptr);
  const qon::ResourceHandle off = bonus->GetBackground()->GetImage();
  ASSERT_FALSE(off.IsNull());
  bonus->RunAction(UI::BonusMenuTask::kCommentary);
  EXPECT_EQ(host_.options.GetCommentary(), 1);
  EXPECT_EQ(host_.saves.settings.commentary, 1);
  EXPECT_NE(bonus->GetBackground()->GetImage().GetEntry(), off.GetEntry());
  EXPECT_TRUE(bonus->IsInputEnabled());
  bonus->RunAction(UI::BonusMenuTask::kCommentary);
  EXPECT_EQ(host_.options.GetCommentary(), 0);
  EXPECT_EQ(bonus->GetBackground()->GetImage().GetEntry(), off.GetEntry());
  bonus->RunAction(UI::BonusMenuTask::kCommentary);
  EXPECT_EQ(host_.saves.settingsWrites, 0) << "written before leaving";
  Press(1u << 5);
  Press(1u << 5);
  Frames(40);
  EXPECT_EQ(host_.saves.settingsWrites, 1);
  EXPECT_EQ(host_.saves.written.commentary, 1);
  EXPECT_FALSE(root_.GetMenuStack()->HasTaskNamed("Bonus Menu"));
}

// --- In another language ---

// The text language for one test, English again after it.
class TextLanguage {
 public:
  explicit TextLanguage(int32_t language) { GetLocalization()->SetTextLanguage(language); }
  ~TextLanguage() { GetLocalization()->SetTextLanguage(0); }
  TextLanguage(const TextLanguage&) = delete;
  TextLanguage& operator=(const TextLanguage&) = delete;
};

// The title and pause rooms, the desk and the concept-art pages carry words
// in their pictures: in French each menu shows the French variant of its
// bundle, and a page without one the plain bundle.
TEST_F(BonusMenuTest, InFrenchEachMenuShowsTheFrenchVariantOfItsPictures) {
  ASSERT_NE(GetLocalization(), nullptr);
  const TextLanguage french(1);
  const struct {
    const char* what;
    std::function<UI::MenuTask*()> make;
    const char* bundle;
  } menus[] = {
      {"the title menu", [] { return new UI::MainMenuTask(nullptr, 0); }, "fr.MainMenu"},
      {"the pause menu", [] { return new UI::MainMenuTask(nullptr, 1); }, "fr.PauseMenu"},
      {"the bonus desk", [] { return new UI::BonusMenuTask(nullptr); }, "fr.BonusMenu"},
  };
  for (const auto& m : menus) {
    UI::MenuTask* menu = m.make();
    EXPECT_EQ(menu->GetBundle().GetEntry(), Index::Find(m.bundle, false).GetEntry()) << m.what;
    menu->Release();
  }
  host_.trackers.unlocked = {7, 9};
  UI::ConceptArtMenuTask* viewer = Open(new UI::ConceptArtMenuTask(nullptr));
  ASSERT_NE(viewer, nullptr);
  ASSERT_EQ(viewer->GetCurrentPage(), 7);
  EXPECT_EQ(viewer->GetPageBundle().GetEntry(), Index::Find("fr.ConceptArt7", false).GetEntry());
  Press(1u << 1);
  ASSERT_EQ(viewer->GetCurrentPage(), 9);
  EXPECT_EQ(viewer->GetPageBundle().GetEntry(), Index::Find("ConceptArt9", false).GetEntry());
}

// --- From the title and pause menus ---

// The title menu's bonus and load objects and the pause menu's save object
// open their menus over it once their bundles are there.
TEST_F(BonusMenuTest, TheTitleAndPauseMenusOpenTheirSubMenus) {
  const struct {
    int32_t pause, action;
    const char* name;
    int32_t mode;
  } cases[] = {
      {0, UI::MainMenuTask::kBonus, "Bonus Menu", -1},
      {0, UI::MainMenuTask::kLoad, "Save Load Menu", UI::SaveLoadMenuTask::kLoad},
      {1, UI::MainMenuTask::kLoad, "Save Load Menu", UI::SaveLoadMenuTask::kLoad},
      {1, UI::MainMenuTask::kSave, "Save Load Menu", UI::SaveLoadMenuTask::kSave},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + std::string(c.pause != 0 ? " from the pause menu" : " from the title"));
    auto* main = new UI::MainMenuTask(nullptr, c.pause);
    ASSERT_EQ(root_.GetMenuStack()->Push(main), 0);
    Frames(40);
    main->OnAction(c.action);
    Frames(60);
    Task* top = root_.GetMenuStack()->GetTop();
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(top->GetName().CStr(), c.name);
    if (auto* slots = dynamic_cast<UI::SaveLoadMenuTask*>(top)) {
      EXPECT_EQ(slots->GetMode(), c.mode);
    }
    while (root_.GetMenuStack()->GetTop() != nullptr) root_.GetMenuStack()->Remove(root_.GetMenuStack()->GetTop());
  }
}

}  // namespace
