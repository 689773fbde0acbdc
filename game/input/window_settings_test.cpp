/*
 * Checks the window settings from parsing up to the file on disk. The first tests feed text to
 * ReadWindowSettings and records to CheckWindowPlacement without touching a file. The fixture's
 * tests point XDG_DATA_HOME at a scratch folder and go through HostReadSettings and
 * HostWriteSettings, covering kept lines, failing writes and paths that cannot be read. The last
 * test removes the variables that lead to the folder. Records are compared as text, so a mismatch
 * shows every field.
 */
#include "game/input/window_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/atomic_file.h"
#include "platform/ini_file.h"

namespace {

platform::IniDocument Document(const std::string& text) {
  platform::IniDocument document;
  document.Parse(text.data(), text.size());
  return document;
}

std::string Describe(const WindowSettings& s) {
  std::ostringstream text;
  // Without the casts the uint8_t flags would be streamed as characters, and a 0 would print as a
  // NUL.
  text << s.width << "x" << s.height << " at " << s.x << "," << s.y << " max " << int(s.maximized) << " full "
       << int(s.fullscreen);
  return text.str();
}

constexpr int32_t kCentred = WindowSettings::kCentred;

TEST(WindowSettingsTest, ReadsTheSixKeysWithTheirDefaults) {
  struct Case {
    const char* text;
    WindowSettings expected;
  };
  // The expected values also pin that 7 is stored as flag 1, that a plus sign is accepted, that
  // section and key names match in any case, and that a key in another section does not count.
  const Case cases[] = {
      {"", {1280, 720, kCentred, kCentred, 0, 1}},  // missing keys: the first run is fullscreen
      {"[display]\nwindow_width=800\nwindow_height=600\nwindow_x=10\nwindow_y=-20\nmaximized=7\nfullscreen=0\n",
       {800, 600, 10, -20, 1, 0}},
      {"[DISPLAY]\nFullScreen = 0\nwindow_x=+5\n", {1280, 720, 5, kCentred, 0, 0}},
      {"[other]\nwindow_width=800\n", {1280, 720, kCentred, kCentred, 0, 1}},
  };
  for (const Case& c : cases) {
    WindowSettings read;
    // A missing key is no error: the result stays true although defaults were used.
    ASSERT_TRUE(ReadWindowSettings(Document(c.text), &read)) << c.text;
    EXPECT_EQ(Describe(read), Describe(c.expected)) << c.text;
  }
}

TEST(WindowSettingsTest, AValueThatIsNotADecimalIntegerFallsBackOnItsOwn) {
  // The last three probe the range. 2147483648 passes the digit loop's limit but is above
  // INT32_MAX; -2147483649 exceeds that limit on its last digit; the long one is stopped there
  // too, before the 64-bit sum could overflow.
  const char* const values[] = {"", "abc", "12px", "0x10", "1.5", "-", " 1 2", "2147483648", "-2147483649",
                                "99999999999999999999"};
  for (const char* value : values) {
    WindowSettings read;
    // A value that is neither the default nor in the text shows that the fallback really writes
    // the field.
    read.width = 1;
    EXPECT_FALSE(ReadWindowSettings(Document(std::string("[display]\nwindow_width=") + value +
                                             "\nwindow_height=600\nwindow_x=10\nwindow_y=20\nfullscreen=0\n"),
                                    &read))
        << value;
    EXPECT_EQ(Describe(read), Describe({1280, 600, 10, 20, 0, 0})) << value;
  }
  // Each key falls back to its own default, the missing-key one ("fullscreen" 1).
  struct Case {
    const char* text;
    WindowSettings expected;
  };
  const Case cases[] = {
      {"[display]\nwindow_width=800\nwindow_height=tall\nwindow_x=5\nwindow_y=6\nmaximized=1\nfullscreen=0\n",
       {800, 720, 5, 6, 1, 0}},
      {"[display]\nwindow_width=800\nwindow_height=600\nwindow_x=left\nwindow_y=6\nfullscreen=0\n",
       {800, 600, kCentred, 6, 0, 0}},
      {"[display]\nwindow_width=800\nwindow_height=600\nwindow_x=5\nwindow_y=6\nmaximized=yes\nfullscreen=no\n",
       {800, 600, 5, 6, 0, 1}},
  };
  for (const Case& c : cases) {
    WindowSettings read;
    EXPECT_FALSE(ReadWindowSettings(Document(c.text), &read)) << c.text;
    EXPECT_EQ(Describe(read), Describe(c.expected)) << c.text;
  }
  WindowSettings read;
  // The lowest number works because the digit loop admits a magnitude of 2147483648 and the range
  // is checked again after the sign is applied.
  EXPECT_TRUE(ReadWindowSettings(Document("[display]\nwindow_x=-2147483648\nwindow_y=2147483647\n"), &read));
  EXPECT_EQ(read.x, INT32_MIN);
  EXPECT_EQ(read.y, INT32_MAX);
}

TEST(WindowSettingsTest, ThePlacementMustFitADisplay) {
  // Side by side, the displays cover x 0 to 1279 and 1280 to 3199, so 3200 is the first column
  // outside. Only the window's top left corner has to lie on a display. The size is held against
  // the largest width and the largest height, which is why 1920x1080 stands at (100, 100) on the
  // smaller display.
  const DisplayBounds displays[] = {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
  struct Case {
    WindowSettings settings;
    bool stands;
  };
  const Case cases[] = {
      {{1280, 720, kCentred, kCentred, 0, 1}, true},
      {{800, 600, 100, 100, 1, 0}, true},
      {{800, 600, 3000, 50, 0, 0}, true},        // on the second display
      {{800, 600, 3200, 50, 0, 0}, false},       // right of both
      {{800, 600, -10, 50, 0, 0}, false},
      {{800, 600, 100, 1080, 0, 0}, false},      // below both
      {{800, 600, kCentred, 100, 0, 0}, false},  // centred only one way: no display holds that point
      {{639, 600, 100, 100, 0, 0}, false},
      {{640, 359, 100, 100, 0, 0}, false},
      {{640, 360, 100, 100, 0, 0}, true},
      {{1920, 1080, 100, 100, 0, 0}, true},      // as large as the largest display
      {{1921, 1000, 100, 100, 0, 0}, false},
      {{1000, 1081, 100, 100, 0, 0}, false},
  };
  for (const Case& c : cases) {
    // The check overwrites a refused record, so it works on a copy and the case stays intact for
    // the messages.
    WindowSettings settings = c.settings;
    EXPECT_EQ(CheckWindowPlacement(&settings, displays, 2), c.stands) << Describe(c.settings);
    // A refused record becomes the plain WindowSettings, with fullscreen 0, unlike a missing key,
    // which reads as 1.
    EXPECT_EQ(Describe(settings), Describe(c.stands ? c.settings : WindowSettings())) << Describe(c.settings);
  }
}

// The per-user folder in a scratch folder of its own.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zem_settings_XXXXXX";
    // mkdtemp fills in the X's within the array itself, so the pattern must be writable.
    root_ = mkdtemp(pattern);
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
    // The path is asked for only after the variable is set, or it would lead to the real user
    // folder.
    path_ = SettingsFilePath();
  }
  void TearDown() override {
    // The injected fault outlives a single call, so it is cleared here to keep it from reaching
    // the next test.
    platform::SetAtomicWriteFaultForTesting(platform::AtomicWriteStep::kNone);
    std::filesystem::remove_all(root_);
  }
  std::string Read() const {
    std::ifstream in(path_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string root_;
  std::string path_;
};

TEST_F(SettingsFileTest, ThePlacementSurvivesARestartAndOtherLinesStay) {
  EXPECT_EQ(path_, root_ + "/Fallowmere/Zembrolia/Settings.ini");
  EXPECT_EQ(Describe(HostReadSettings()), Describe({1280, 720, kCentred, kCentred, 0, 1})) << "no file";
  // The stream can create a file but not a folder, so this relies on the folder being there by
  // now.
  std::ofstream(path_) << "; mine\n[display]\nwindow_x=1\ncolour=blue\n";
  ASSERT_TRUE(HostWriteSettings({900, 500, 40, 30, 0, 0}));
  // The key already present changes in place, between the comment and the foreign line; the five
  // absent ones follow at the section's end in table order.
  EXPECT_EQ(Read(),
            "; mine\n[display]\nwindow_x=40\ncolour=blue\nwindow_width=900\nwindow_height=500\nwindow_y=30\n"
            "maximized=0\nfullscreen=0\n");
  EXPECT_EQ(Describe(HostReadSettings()), Describe({900, 500, 40, 30, 0, 0}));
}

TEST_F(SettingsFileTest, AFreshFileHoldsTheKeysInTableOrder) {
  // Loading fails here too, but nothing lies under the name, so the write goes ahead with an empty
  // document.
  ASSERT_TRUE(HostWriteSettings({1280, 1024, 0, 0, 0, 1}));
  EXPECT_EQ(Read(),
            "[display]\nwindow_width=1280\nwindow_height=1024\nwindow_x=0\nwindow_y=0\nmaximized=0\nfullscreen=1\n");
}

TEST_F(SettingsFileTest, EachFailingWriteStepKeepsTheOldFile) {
  // The loop needs an old file whose contents differ from what each failing write tries to store.
  ASSERT_TRUE(HostWriteSettings({800, 600, 10, 10, 0, 0}));
  const std::string before = Read();
  const platform::AtomicWriteStep steps[] = {
      platform::AtomicWriteStep::kCreateTemporary, platform::AtomicWriteStep::kWrite,
      platform::AtomicWriteStep::kFlush, platform::AtomicWriteStep::kClose, platform::AtomicWriteStep::kRename};
  for (platform::AtomicWriteStep step : steps) {
    platform::SetAtomicWriteFaultForTesting(step);
    EXPECT_FALSE(HostWriteSettings({1024, 768, 20, 20, 1, 0})) << static_cast<int>(step);
    // Disarmed within the loop, so that each round tests just its own step.
    platform::SetAtomicWriteFaultForTesting(platform::AtomicWriteStep::kNone);
    EXPECT_EQ(Read(), before) << static_cast<int>(step);
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root_ + "/Fallowmere/Zembrolia")) {
      entries += entry.is_regular_file() ? 1 : 0;
    }
    // The one entry is the settings file itself; a second would be a temporary left behind by the
    // failed step.
    EXPECT_EQ(entries, 1) << "no temporary file is left";
  }
}

TEST_F(SettingsFileTest, AMalformedValueCostsOnlyItsOwnKey) {
  std::ofstream(path_) << "[display]\nwindow_width=wide\nwindow_height=600\nwindow_x=40\nwindow_y=30\n"
                          "maximized=0\nfullscreen=0\n";
  EXPECT_EQ(Describe(HostReadSettings()), Describe({1280, 600, 40, 30, 0, 0}));
}

TEST_F(SettingsFileTest, AnUnreadableFileIsNotReplaced) {
  // A folder cannot be loaded as a file, yet lstat finds it, which is what makes HostWriteSettings
  // give up before saving.
  std::filesystem::create_directory(path_);  // a folder where the file should be
  EXPECT_FALSE(HostWriteSettings(WindowSettings()));
  EXPECT_TRUE(std::filesystem::is_directory(path_));
}

// A symbolic link that leads round in a loop is there, though nothing can be
// read through it: it is left as the user made it.
TEST_F(SettingsFileTest, ALinkThatLoopsIsNotReplaced) {
  // The two links name each other, so following either one never ends. lstat looks at the link
  // itself and still succeeds.
  std::filesystem::create_symlink(path_ + ".other", path_);
  std::filesystem::create_symlink(path_, path_ + ".other");
  EXPECT_FALSE(HostWriteSettings(WindowSettings()));
  // Both checks look at the link without following it: it must still be a link and still have its
  // old target.
  EXPECT_TRUE(std::filesystem::is_symlink(path_));
  EXPECT_EQ(std::filesystem::read_symlink(path_), path_ + ".other");
}

TEST(SettingsPathTest, WithoutAUserFolderTheBuiltInRecordIsWindowed) {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // The values are copied because changing the environment may invalidate the pointers from
  // getenv; afterwards those serve only to tell whether a variable was set.
  const std::string savedData = data ? data : "", savedHome = home ? home : "";
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  EXPECT_EQ(SettingsFilePath(), "");
  // Without a folder the record is returned before any key is read, so fullscreen is 0, whereas a
  // folder with no file in it gives 1.
  EXPECT_EQ(Describe(HostReadSettings()), Describe(WindowSettings()));
  EXPECT_FALSE(HostWriteSettings(WindowSettings()));
  // A variable that was not set before stays unset instead of coming back empty.
  if (data) setenv("XDG_DATA_HOME", savedData.c_str(), 1);
  if (home) setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
