#include "ui/menus/menu_task.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <string>
#include <vector>

#include "render/gl_test_context.h"
#include "render/render_device.h"
#include "render/render_resources.h"
#include "render/render_state.h"
#include "twodee/sprite_buffer.h"
#include "twodee/twodee_test_world.h"
#include "twodee/ui/button.h"
#include "twodee/ui/control.h"
#include "twodee/ui/fade.h"
#include "twodee/ui/navigation.h"
#include "game/text/localization.h"
#include "platform/file.h"
#include "scene/credits_test_support.h"
#include "scene/font_directory.h"
#include "scene/index.h"
#include "twodee/twodee_resources.h"
#include "ui/menus/menu_bundles_for_tests.h"
#include "ui/menus/menus_test_world_for_tests.h"
#include "ui/menus/message_box_task.h"

namespace {

using menus_testing::MenuWorld;

// A menu without sprites that records when its fades end: on a context of its
// own (drawing into `buffer` when given) or on an opener's.
class ProbeMenu : public UI::MenuTask {
 public:
  explicit ProbeMenu(TwoDee::UI::Context* opener = nullptr, TwoDee::SpriteBuffer* buffer = nullptr)
      : UI::MenuTask("Probe Menu", nullptr, opener, buffer, false) {}
  int32_t Start() override {
    UI::MenuTask::Start();
    AttachRoot(0.0f);
    return 0;
  }
  void OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) override {
    UI::MenuTask::OnFadeInDone(args);
    events.push_back("in done");
  }
  void OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) override {
    UI::MenuTask::OnFadeOutDone(args);
    events.push_back("out done");
  }
  using UI::MenuTask::SetDefaultFocus;
  std::vector<std::string> events;
};

// Says when it is deleted.
class WatchedTask : public Task {
 public:
  explicit WatchedTask(bool* gone) : Task("Watched"), gone_(gone) {}

 protected:
  ~WatchedTask() override { *gone_ = true; }

 private:
  bool* gone_;
};

struct ProbeFixture : ::testing::Test, MenuWorld {
  void SetUp() override {
    menu = new ProbeMenu();
    menu->AddRef();  // read after the stack lets it go
    ASSERT_EQ(Menus()->Push(menu), 0);
  }
  void TearDown() override { menu->Release(); }
  ProbeMenu* menu = nullptr;
};

// Standard fades take half a second per unit of opacity and announce their
// end once; a fade started while another runs drops it without a word.
TEST_F(ProbeFixture, FadesEndOnTheirTimeAndANewOneDropsTheOldUnannounced) {
  menu->StartFadeIn(nullptr, 1.0f, UI::MenuTask::kFadeSecondsPerUnit);
  EXPECT_FALSE(menu->IsFadingOut());
  Frames(100, 4);
  EXPECT_TRUE(menu->events.empty()) << "ended early";
  Frames(100, 2);
  EXPECT_EQ(menu->events, std::vector<std::string>{"in done"});
  EXPECT_FLOAT_EQ(menu->GetRoot()->GetOpacity(), 1.0f);
  EXPECT_EQ(menu->GetFade(), nullptr);

  menu->StartFadeOut(nullptr, 0.0f, UI::MenuTask::kFadeSecondsPerUnit);
  EXPECT_TRUE(menu->IsFadingOut());
  Frames(100, 2);
  menu->StartFadeIn(nullptr, 1.0f, UI::MenuTask::kFadeSecondsPerUnit);  // turned round half way
  EXPECT_FALSE(menu->IsFadingOut());
  Frames(100, 10);
  EXPECT_EQ(menu->events, (std::vector<std::string>{"in done", "in done"})) << "the dropped fade-out announced itself";
}

TEST_F(ProbeFixture, AFadeFromZeroToZeroCountsAsFadingOut) {
  menu->StartFadeIn(nullptr, 0.0f, UI::MenuTask::kFadeSecondsPerUnit);
  EXPECT_TRUE(menu->IsFadingOut());
  Frames(16, 2);
  EXPECT_FALSE(menu->IsFadingOut()) << "an ended fade is no fade";
}

// The 1920 x 1080 reference frame is scaled to fit the display and centred:
// bars beside it on wide displays, above and below on narrow ones.
TEST(MenuTaskLayout, RelayoutScalesAndCentresTheReferenceFrame) {
  const struct {
    uint32_t width, height;
    float rootX, rootY, scale;
  } cases[] = {
      {1920, 1080, 0, 0, 1.0f},
      {2560, 1080, 320, 0, 1.0f},
      {1280, 1024, 0, 152, 1280.0f / 1920.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    MenuWorld world(c.width, c.height);
    auto* menu = new ProbeMenu();
    menu->AddRef();
    ASSERT_EQ(world.Menus()->Push(menu), 0);
    TwoDee::UI::Button* button = TwoDee::UI::Button::Create();
    button->SetParent(menu->GetRoot());
    menu->AddLayout(UI::MenuTask::LayoutRecord::At(button, 100, 200, 300, 40));
    menu->Relayout();
    EXPECT_FLOAT_EQ(menu->GetRoot()->GetRect().x, c.rootX);
    EXPECT_FLOAT_EQ(menu->GetRoot()->GetRect().y, c.rootY);
    EXPECT_FLOAT_EQ(menu->GetRoot()->GetRect().width, 1920.0f * c.scale);
    EXPECT_FLOAT_EQ(menu->GetRoot()->GetRect().height, 1080.0f * c.scale);
    EXPECT_FLOAT_EQ(button->GetRect().x, 100.0f * c.scale);
    EXPECT_FLOAT_EQ(button->GetRect().y, 200.0f * c.scale);
    EXPECT_FLOAT_EQ(button->GetRect().width, 300.0f * c.scale);
    menu->Release();
  }
}

// A caption record keeps a hair of extra width so that a caption that just
// fits does not wrap.
TEST_F(ProbeFixture, CaptionRecordsWidenByAHundredth) {
  TwoDee::UI::Button* button = TwoDee::UI::Button::Create();
  button->SetParent(menu->GetRoot());
  const UI::MenuTask::LayoutRecord record = UI::MenuTask::LayoutRecord::CaptionAt(button, 0, 0, 200, 50);
  EXPECT_FLOAT_EQ(record.width, 200.01f);
  EXPECT_EQ(record.caption, 1);
}

// The pad moves the focus along the links the menu set, each press once.
TEST_F(ProbeFixture, PadPressesFollowTheNavigationLinks) {
  TwoDee::UI::Button* a = TwoDee::UI::Button::Create();
  TwoDee::UI::Button* b = TwoDee::UI::Button::Create();
  for (TwoDee::UI::Button* button : {a, b}) button->SetParent(menu->GetRoot());
  UI::MenuTask::NavigationLinks fromA;
  fromA.right = b;
  UI::MenuTask::NavigationLinks fromB;
  fromB.left = a;
  menu->SetNavigation(a, fromA);
  menu->SetNavigation(b, fromB);
  menu->SetDefaultFocus(a);
  menu->SetInputEnabled(true);
  ASSERT_TRUE(a->IsFocused());

  input.pressed = 1u << TwoDee::UI::kPadRight;
  Frames(16, 1);
  EXPECT_TRUE(b->IsFocused());
  input.pressed = 1u << TwoDee::UI::kPadDown;  // no link down
  Frames(16, 1);
  EXPECT_TRUE(b->IsFocused());
  input.pressed = 1u << TwoDee::UI::kPadLeft;
  Frames(16, 1);
  EXPECT_TRUE(a->IsFocused());
  input.Clear();
}

// Input coming back restores the control focused last, not the default.
TEST_F(ProbeFixture, InputOnRestoresTheLastFocusFirst) {
  TwoDee::UI::Button* a = TwoDee::UI::Button::Create();
  TwoDee::UI::Button* b = TwoDee::UI::Button::Create();
  for (TwoDee::UI::Button* button : {a, b}) button->SetParent(menu->GetRoot());
  menu->SetDefaultFocus(a);
  menu->SetInputEnabled(true);
  b->SetFocus(true);
  Frames(16, 1);
  a->SetFocus(true);
  b->SetFocus(true);
  Frames(16, 1);
  menu->SetInputEnabled(false);
  a->SetFocus(true);
  b->SetFocus(false);
  menu->SetInputEnabled(true);
  EXPECT_TRUE(b->IsFocused());
  EXPECT_EQ(menu->GetLastFocused(), b);
}

TEST(MenuTaskActions, BackAndStartAreInputBitsFiveAndEight) {
  MenuWorld world;
  world.input.pressed = 1u << 5;
  EXPECT_TRUE(UI::MenuTask::IsBackPressed());
  EXPECT_FALSE(UI::MenuTask::IsStartPressed());
  world.input.pressed = 1u << 8;
  EXPECT_FALSE(UI::MenuTask::IsBackPressed());
  EXPECT_TRUE(UI::MenuTask::IsStartPressed());
}

// A next task is pushed only when asked, and a menu that stops before that
// lets it go; its Stop ends with the pointer hidden.
TEST_F(ProbeFixture, TheNextTaskIsPushedWhenAskedAndReleasedByStop) {
  Task* next = new Task("Next Menu");
  menu->SetNextTask(next);
  EXPECT_TRUE(menu->IsNextTaskReady());
  menu->PushNextTask();
  EXPECT_EQ(menu->GetNextTask(), nullptr);
  Frames(16, 1);
  EXPECT_TRUE(Menus()->HasTaskNamed("Next Menu"));

  bool gone = false;
  menu->SetNextTask(new WatchedTask(&gone));
  const int refreshes = host.pointerRefreshes;
  menu->Stop();
  EXPECT_EQ(menu->GetNextTask(), nullptr);
  EXPECT_TRUE(gone) << "Stop kept its hold on the next task";
  EXPECT_GT(host.pointerRefreshes, refreshes);
  menu->Start();  // the stack stops it again when the tree goes
}

// Drawn on a real GL context over a red frame: a menu opened over another
// with the opener's context draws the black backdrop into the context's
// buffer, under the opener's controls, as a menu with a context of its own does.
TEST(MenuTaskBackdrop, AMenuOnItsOpenersContextDrawsTheBackdropUnderTheTree) {
  ZEM_REQUIRE_GL();
  TwoDee::Testing::TestWorld gl(true);
  ASSERT_TRUE(gl.Ready());
  TwoDee::Testing::PixelTarget target(64, 36);
  MenuWorld world(64, 36);
  TwoDee::SpriteBuffer buffer(64, 0, false, true);  // empty again after each flush
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "on the opener's context" : "on its own context");
    auto* opener = new ProbeMenu(nullptr, &buffer);
    ASSERT_EQ(world.Menus()->Push(opener), 0);
    // The opener's one control: a green box in the top left corner.
    TwoDee::UI::Button* box = TwoDee::UI::Button::Create();
    box->SetRect(0, 0, 16, 9);
    box->SetImageColor(0.0f, 1.0f, 0.0f, 1.0f);
    box->SetParent(opener->GetRoot());
    opener->GetRoot()->SetOpacity(1.0f);
    UI::MenuTask* drawn = opener;
    if (shared) {
      drawn = new ProbeMenu(opener->GetContext(), nullptr);
      ASSERT_EQ(world.Menus()->Push(drawn), 0);
    }
    Renderer::SetClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    Renderer::ApplyRenderState(true);
    Renderer::Clear();
    ASSERT_EQ(target.Pixel(40, 20), (std::vector<int>{255, 0, 0, 255}));
    drawn->Render(16);
    buffer.Flush(Renderer::GetDefaultEffect(false, true));
    const std::vector<int> outside = target.Pixel(40, 20);
    EXPECT_EQ(outside, (std::vector<int>{0, 0, 0, 255})) << "no backdrop: " << outside[0] << "," << outside[1];
    EXPECT_EQ(target.Pixel(4, 4)[1], 255) << "the opener's control is drawn over it";
    while (!world.Menus()->IsEmpty()) world.Menus()->Pop();
  }
}

// The menu's bundle is the text language's variant, looked up again when the
// language changes (the plain name where a language has none).
TEST(MenuTaskBundle, ALanguageChangeReloadsTheLanguagesVariant) {
  menus_testing::MenuBundles bundles;
  bundles.Add("en.Probe", {"background 10 10"});
  bundles.Add("fr.Probe", {"background 20 20"});
  bundles.Add("Probe", {"background 30 30"});
  bundles.Mount();
  MenuWorld world;
  Localization* localization = GetLocalization();
  ASSERT_NE(localization, nullptr);
  localization->SetTextLanguage(0);
  auto* menu = new UI::MenuTask("Probe Menu", "Probe", nullptr, nullptr, false);
  ASSERT_EQ(world.Menus()->Push(menu), 0);
  const struct {
    int32_t language;
    const char* bundle;
  } cases[] = {{0, "en.Probe"}, {1, "fr.Probe"}, {3, "Probe"}, {0, "en.Probe"}};
  for (const auto& c : cases) {
    localization->SetTextLanguage(c.language);
    world.Frames(16, 1);
    bundles.Pump();
    EXPECT_TRUE(menu->IsBundleReady()) << c.language;
    EXPECT_EQ(menu->GetBundle().GetEntry(), Index::Find(c.bundle, false).GetEntry()) << c.language;
  }
  localization->SetTextLanguage(0);
}

// A menu pushed while its bundle's load is still queued (the pause menu's
// starts at once) has it by its start: a menu built from nothing is a blank
// screen that answers no key.
TEST(MenuTaskBundle, AMenuPushedBeforeItsBundleCameHasItAtItsStart) {
  menus_testing::MenuBundles bundles;
  bundles.Add("Probe", {"background 30 30"});
  bundles.Mount();
  MenuWorld world;
  auto* menu = new UI::MenuTask("Probe Menu", "Probe", nullptr, nullptr, true);
  menu->AddRef();
  ASSERT_EQ(world.Menus()->Push(menu), 0);
  EXPECT_TRUE(menu->IsBundleReady());
  EXPECT_EQ(world.host.log, std::vector<std::string>{});
  world.Menus()->Pop();
  menu->Release();
}

// A menu whose bundle fails is told against the file that was tried: the
// language's variant when the index names one (a French player without the
// French bundle is not sent to mend the English one), else the plain name's;
// missing or damaged as it is.
TEST(MenuTaskBundle, AFailedBundleIsToldAgainstTheFileOfTheNameTried) {
  menus_testing::MenuBundles bundles;
  bundles.Add("Probe", {"background 30 30"});
  const std::string french = bundles.AddMissing("fr.Probe");
  const std::string plain = bundles.AddMissing("Lone");
  const std::string damaged = bundles.AddDamaged("Cut");
  bundles.Mount();
  MenuWorld world;
  Localization* localization = GetLocalization();
  ASSERT_NE(localization, nullptr);
  const struct {
    int32_t language;
    const char* bundle;
    std::string told;  // empty: the menu opens
  } cases[] = {
      {1, "Probe", "fail MENU_DATA_FAIL " + french + ": the menu's bundle fr.Probe is missing"},
      {0, "Probe", ""},
      {3, "Probe", ""},
      {3, "Lone", "fail MENU_DATA_FAIL " + plain + ": the menu's bundle Lone is missing"},
      {0, "Cut", "fail MENU_DATA_FAIL " + damaged + ": the menu's bundle Cut is damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.language) + " " + c.bundle);
    localization->SetTextLanguage(c.language);
    world.host.log.clear();
    auto* menu = new UI::MenuTask("Probe Menu", c.bundle, nullptr, nullptr, false);
    ASSERT_EQ(world.Menus()->Push(menu), 0);
    EXPECT_EQ(world.host.log, c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
    // The data's fault: the program names the file a player has (the archive
    // a member lies in) and words it as missing or damaged itself.
    if (!c.told.empty()) {
      EXPECT_EQ(world.host.failedFault, FileFault::kInData);
    }
    world.Menus()->Pop();
  }
  localization->SetTextLanguage(0);
}

// An opener waits for its next menu's bundle; one that failed will never be
// ready, and the opener would stay faded out for good: it is pushed all the
// same, and its start tells the player which file is at fault.
TEST(MenuTaskBundle, ANextMenuWhoseBundleFailedIsPushedAndTold) {
  menus_testing::MenuBundles bundles;
  const std::string gone = bundles.AddMissing("Gone");
  bundles.Mount();
  MenuWorld world;
  auto* opener = new ProbeMenu();
  opener->AddRef();
  ASSERT_EQ(world.Menus()->Push(opener), 0);
  opener->SetNextTask(new UI::MenuTask("Next Menu", "Gone", nullptr, nullptr, true));
  bundles.Pump();
  EXPECT_TRUE(opener->IsNextTaskReady());
  opener->PushNextTask();
  world.Frames(16, 1);
  EXPECT_EQ(world.host.log,
            std::vector<std::string>{"fail MENU_DATA_FAIL " + gone + ": the menu's bundle Gone is missing"});
  while (!world.Menus()->IsEmpty()) world.Menus()->Pop();
  opener->Release();
}

// A menu whose bundle is whole but cannot be opened now (no file descriptor
// left, or no permission) is no fault of the data: the menu is not opened,
// the one under it is woken again, the program goes on, and a box says why,
// naming the file. stderr names the file, and says when the cause is that too
// many files are open. The game in progress is not lost to a data-fault box.
TEST(MenuTaskBundle, AMenuWhoseBundleCannotBeOpenedNowStaysClosedWithABox) {
  struct Case {
    int error;
    const char* line;
  } const cases[] = {
      {EMFILE,
       "zembrolia: ui/bundle0.bundle: the menu's bundle Probe: the file could not be opened: too many files are open; "
       "the menu is not opened\n"},
      {ENFILE,
       "zembrolia: ui/bundle0.bundle: the menu's bundle Probe: the file could not be opened: too many files are open; "
       "the menu is not opened\n"},
      {EACCES, "zembrolia: ui/bundle0.bundle: the menu's bundle Probe could not be read now; the menu is not opened\n"},
  };
  menus_testing::MenuBundles bundles;
  bundles.Add("Probe", {"background 30 30"});
  bundles.Mount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    platform::ForgetDescriptorRefusalsForTesting();
    MenuWorld world;
    auto* opener = new ProbeMenu();
    opener->AddRef();
    ASSERT_EQ(world.Menus()->Push(opener), 0);
    testing::internal::CaptureStderr();
    platform::SetFileOpenFaultForTesting(c.error);
    auto* menu = new UI::MenuTask("Probe Menu", "Probe", nullptr, nullptr, false);
    EXPECT_TRUE(menu->HasBundleFailed());
    EXPECT_GT(world.Menus()->Push(menu), 0) << "the menu was opened without its bundle";
    menu->Release();  // refused: still ours
    platform::SetFileOpenFaultForTesting(0);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(world.host.log, std::vector<std::string>{}) << "a data fault was told";
    EXPECT_EQ(errors, c.line);
    EXPECT_EQ(world.Menus()->GetTop(), opener);
    world.Frames(16, 2);
    auto* box = dynamic_cast<UI::MessageBoxTask*>(world.Menus()->GetTop());
    ASSERT_NE(box, nullptr) << "no box says why";
    EXPECT_STREQ(box->GetTextKey(),
                 "This screen cannot be opened now:\na game file could not be read (ui/bundle0.bundle).\n"
                 "Close other programs and try again.");
    while (!world.Menus()->IsEmpty()) world.Menus()->Pop();
    opener->Release();
  }
  platform::ForgetDescriptorRefusalsForTesting();
}

// A FontSpec is looked up in the font directory at its size times the
// scale (cut to a whole size; the nearest size wins, the first on a tie),
// absolute or scaled to the screen, and loaded at once; without a directory
// or a fitting face there is no font.
TEST(MenuTaskFonts, FindFontTakesTheDirectorysBestFontLoaded) {
  EXPECT_TRUE(UI::MenuTask::FindFont({5, 20, 0, 1}, 1.0f).IsNull()) << "no directory yet";
  credits_testing::CreditsWorld fonts;
  FontDirectory* directory = GetFontDirectory();
  ASSERT_NE(directory, nullptr);
  directory->SetScale(1.0f);
  const struct {
    UI::MenuTask::FontSpec spec;
    float scale;
    float directoryScale;
    const char* font;  // null: none
  } cases[] = {
      {{5, 20, 0, 1}, 1.0f, 1.0f, "fonts/body.font"},
      {{5, 20, 0, 1}, 2.0f, 1.0f, "fonts/big.font"},   // 40
      {{5, 20, 0, 1}, 1.549f, 1.0f, "fonts/body.font"},  // 30.98 is cut to 30, no nearer the 40 than the 20
      {{5, 20, 0, 0}, 1.0f, 2.0f, "fonts/big.font"},   // scaled by the directory
      {{5, 20, 0, 1}, 1.0f, 2.0f, "fonts/body.font"},  // absolute: the directory's scale does not count
      {{9, 20, 0, 1}, 1.0f, 1.0f, nullptr},            // no such face
  };
  for (const auto& c : cases) {
    directory->SetScale(c.directoryScale);
    const qon::ResourceHandle font = UI::MenuTask::FindFont(c.spec, c.scale);
    if (c.font == nullptr) {
      EXPECT_TRUE(font.IsNull()) << c.spec.face;
      continue;
    }
    EXPECT_EQ(font.GetEntry(), TwoDee::GetFont(c.font).GetEntry()) << c.spec.size << " x " << c.scale;
    EXPECT_TRUE(font.IsReady()) << "loaded at once";
  }
}

// A started menu follows display changes through the host's hook: its
// layout is made again for the new display; a stopped one has let the hook go.
TEST(MenuTaskDisplay, ADisplayChangeRelaysOutAStartedMenuOnly) {
  MenuWorld world;
  auto* menu = new ProbeMenu();
  menu->AddRef();
  ASSERT_EQ(world.Menus()->Push(menu), 0);
  ASSERT_EQ(world.host.displayHooks.size(), 1u) << "Start adds one hook";
  TwoDee::UI::Button* button = TwoDee::UI::Button::Create();
  button->SetParent(menu->GetRoot());
  menu->AddLayout(UI::MenuTask::LayoutRecord::At(button, 100.0f, 200.0f, 300.0f, 40.0f));
  menu->Relayout();
  EXPECT_FLOAT_EQ(button->GetRect().x, 100.0f);
  Renderer::SetWindowedViewport({960, 540, 4, 0});
  world.host.RaiseDisplayChanged();
  EXPECT_FLOAT_EQ(button->GetRect().x, 50.0f);
  EXPECT_FLOAT_EQ(button->GetRect().width, 150.0f);
  EXPECT_FLOAT_EQ(menu->GetScaleY(), 0.5f);
  menu->Stop();
  EXPECT_TRUE(world.host.displayHooks.empty()) << "Stop lets the hook go";
  menu->Start();  // the stack stops it again when the tree goes
  menu->Release();
  Renderer::SetWindowedViewport({1920, 1080, 4, 0});
}

}  // namespace
