// The title menu's signs in the language the program was started in, in its
// window (under Xvfb) with the demo's data: the menu holds its bundle's
// variant of that language, and the signs on the screen are lettered as that
// language's title room is (the staged picture of the language), not as the
// English one. Frames are read back before they are presented.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/program_window_fixture_for_tests.h"
#include "app/user_language_for_tests.h"
#include "game/tasks/task_stack.h"
#include "runtime/hash_name.h"
#include "scene/index.h"
#include "ui/menus/main_menu_task.h"

namespace {

constexpr int kWidth = 960, kHeight = 540;  // half the frame: 2 x 2 frame pixels a window pixel

struct Language {
  const char* name;
  const char* lang;  // the user's LANG: the first run's text language
  const char* code;  // the language's code in file and bundle names
};

// A staged picture as RGB rows.
struct Picture {
  uint32_t width = 0;
  std::vector<uint8_t> rgb;
};
Picture StagedPicture(const std::string& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, (ZEM_DEMO_ARCHIVE_DIR "/" + file).c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  Picture picture{image.width, std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return {};
  return picture;
}

// How alike the window's pixels inside a rectangle of the frame are to a
// picture drawn with its top left corner at a point of the frame: the
// correlation of their brightness, each window pixel against the mean of its
// 2 x 2 frame pixels. The room's lights brighten and darken the picture
// where they fall, which leaves the correlation of its lettering as it is.
double Likeness(const std::vector<uint8_t>& window, const Picture& picture, SDL_Point at, SDL_Rect frame) {
  std::vector<double> seen, drawn;
  for (int y = frame.y / 2; y < (frame.y + frame.h) / 2; ++y) {
    for (int x = frame.x / 2; x < (frame.x + frame.w) / 2; ++x) {
      const Rgb c = PixelAt(window, kWidth, kHeight, x, y);
      seen.push_back(c.r + c.g + c.b);
      double mean = 0.0;
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const size_t px = static_cast<size_t>(2 * x + dx - at.x), py = static_cast<size_t>(2 * y + dy - at.y);
          for (int k = 0; k < 3; ++k) mean += picture.rgb[(py * picture.width + px) * 3 + k];
        }
      }
      drawn.push_back(mean / 4.0);
    }
  }
  const double n = static_cast<double>(seen.size());
  double ms = 0.0, md = 0.0;
  for (size_t i = 0; i < seen.size(); ++i) ms += seen[i] / n, md += drawn[i] / n;
  double sd = 0.0, ss = 0.0, dd = 0.0;
  for (size_t i = 0; i < seen.size(); ++i) {
    sd += (seen[i] - ms) * (drawn[i] - md);
    ss += (seen[i] - ms) * (seen[i] - ms);
    dd += (drawn[i] - md) * (drawn[i] - md);
  }
  return ss > 0.0 && dd > 0.0 ? sd / std::sqrt(ss * dd) : 0.0;
}

class MenuSignsWindow : public ProgramWindowTest, public ::testing::WithParamInterface<Language> {
 protected:
  MenuSignsWindow() : ProgramWindowTest(kWidth, kHeight) {}

  void SetUp() override {
    ProgramWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    language_.emplace(GetParam().lang);
  }
  void TearDown() override {
    ProgramWindowTest::TearDown();
    language_.reset();
  }
  bool TitleTakesReturn() const override { return false; }

  std::optional<ScopedUserLanguage> language_;
};

// The title menu, started in the language, shows its signs in that language:
// the menu holds the language's variant of "MainMenu", and the new-game
// door's sign, the quit sign and the load plate look as in the language's
// pictures and not as in the English ones.
TEST_P(MenuSignsWindow, TheTitleMenusSignsAreInTheLanguage) {
  // Each sign's board in the frame and the picture it is drawn from there:
  // the focused door under its glow, the quit sign and the load plate in the
  // room.
  const struct {
    const char* what;
    const char* picture;
    SDL_Point at;
    SDL_Rect board;
  } signs[] = {{"the new-game door's sign", "new_game_glow.png", {361, 95}, {383, 107, 256, 60}},
               {"the quit sign", "title_room.png", {0, 0}, {1087, 52, 150, 96}},
               {"the load plate", "title_room.png", {0, 0}, {1668, 339, 144, 46}}};
  const std::string folder = "textures/ui/rooms/";
  const std::string own = folder + GetParam().code + "/";

  ASSERT_TRUE(StartProgram());
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  const auto waiting = [&] {
    auto* menu = dynamic_cast<UI::MainMenuTask*>(menus->GetTop());
    return menu != nullptr && menu->IsInputEnabled();
  };
  ASSERT_TRUE(PlayUntil(waiting, 1200)) << "no title";
  auto* menu = dynamic_cast<UI::MainMenuTask*>(menus->GetTop());
  const std::string variant = std::string(GetParam().code) + ".MainMenu";
  EXPECT_EQ(menu->GetBundle().GetEntry(), Index::Find(variant.c_str(), false).GetEntry())
      << "the title menu does not hold " << variant;
  ASSERT_EQ(menu->GetScaleX(), 0.5f);

  const std::vector<uint8_t> window = Read();
  for (const auto& sign : signs) {
    const Picture mine = StagedPicture(own + sign.picture);
    const Picture english = StagedPicture(folder + sign.picture);
    ASSERT_FALSE(mine.rgb.empty()) << own << sign.picture;
    ASSERT_FALSE(english.rgb.empty()) << folder << sign.picture;
    const double toOwn = Likeness(window, mine, sign.at, sign.board);
    const double toEnglish = Likeness(window, english, sign.at, sign.board);
    EXPECT_GT(toOwn, 0.6) << GetParam().name << ": " << sign.what << " is not lettered as in the "
                          << GetParam().name << " picture";
    EXPECT_LT(toEnglish, toOwn - 0.2) << GetParam().name << ": " << sign.what << " (likeness " << toOwn
                                      << " to the " << GetParam().name << " picture, " << toEnglish
                                      << " to the English one)";
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuSignsWindow,
                         ::testing::Values(Language{"French", "fr_FR.UTF-8", "fr"},
                                           Language{"Spanish", "es_ES.UTF-8", "sp"}),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace
