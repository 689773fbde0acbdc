// The demo's words on its menu pages, laid out as the composer draws them, in
// every language: no line of words runs into another or into a rule of its
// page, and none runs off the page or under the arrows the menu lays over it. A longer translation that wraps onto one
// more line than the English must find the room on the page, not in the next
// entry's place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/assets/picture_composer.h"

namespace {

struct Box {
  double left, top, right, bottom;
};

Box Of(const Assets::ComposedBox& b) { return {b.x, b.y, b.x + b.width, b.y + b.height}; }

bool Overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Whether a drawn line (its points a pixel apart, thickened) crosses the box.
bool Crosses(const Assets::ComposedLine& line, const Box& box) {
  const double length = std::hypot(line.x2 - line.x1, line.y2 - line.y1);
  const int steps = std::max(1, static_cast<int>(std::ceil(length)));
  const double half = line.thickness / 2.0;
  const Box grown{box.left - half, box.top - half, box.right + half, box.bottom + half};
  for (int i = 0; i <= steps; ++i) {
    const double x = line.x1 + (line.x2 - line.x1) * i / steps, y = line.y1 + (line.y2 - line.y1) * i / steps;
    if (x > grown.left && x < grown.right && y > grown.top && y < grown.bottom) return true;
  }
  return false;
}

std::string Where(const Assets::ComposedBox& b) {
  return "\"" + b.text + "\" at " + std::to_string(static_cast<int>(b.x)) + "," + std::to_string(static_cast<int>(b.y)) +
         " size " + std::to_string(static_cast<int>(b.width)) + "x" + std::to_string(static_cast<int>(b.height));
}

// The controls menu centres its 1440-pixel pages on the 1920-pixel frame and
// lays its 64-pixel page arrows over their edges, at 195 and at 1696 less
// the arrow, each lit in a margin of 15 when it has the focus: in the page's
// pixels the arrows reach 34 from the left and from 1377 on.
constexpr double kPageLeft = (1920 - 1440) / 2.0;
constexpr double kLeftArrowEnd = 195 + 64 + 15 - kPageLeft;
constexpr double kRightArrowStart = 1696 - 64 - 15 - kPageLeft;

class MenuPageWords : public ::testing::TestWithParam<const char*> {};

TEST_P(MenuPageWords, KeepApartFromEachOtherAndTheRulesInEveryLanguage) {
  for (const char* code : {"en", "fr", "it", "de", "sp"}) {
    SCOPED_TRACE(code);
    const std::string source = std::string(ZEM_MENU_PAGES_DIR) + "/" + code + "/" + GetParam() + ".picture.txt";
    Assets::ComposedPicture picture;
    std::string error;
    ASSERT_TRUE(Assets::ComposePictureFile(source, &picture, &error)) << error;
    ASSERT_FALSE(picture.lettering.empty()) << source << " letters nothing";
    const double width = picture.image.width, height = picture.image.height;
    for (size_t i = 0; i < picture.lettering.size(); ++i) {
      const Assets::ComposedBox& a = picture.lettering[i];
      const Box box = Of(a);
      EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height)
          << Where(a) << " runs off the page";
      EXPECT_TRUE(box.left >= kLeftArrowEnd && box.right <= kRightArrowStart)
          << Where(a) << " runs under a page arrow";
      for (size_t j = i + 1; j < picture.lettering.size(); ++j) {
        EXPECT_FALSE(Overlap(box, Of(picture.lettering[j]))) << Where(a) << " and " << Where(picture.lettering[j]);
      }
      // Rules: the thin rects that part a page (a panel is no rule).
      for (const Assets::ComposedBox& rect : picture.rects) {
        if (std::min(rect.width, rect.height) > 8) continue;
        EXPECT_FALSE(Overlap(box, Of(rect))) << Where(a) << " and the rule at " << rect.x << "," << rect.y;
      }
      for (const Assets::ComposedLine& line : picture.lines) {
        EXPECT_FALSE(Crosses(line, box)) << Where(a) << " and the line from " << line.x1 << "," << line.y1;
      }
    }
  }
}

// Every language's how-to-play pages as the composer draws them, each handed
// to `check` (with the source it was drawn from) under a trace naming it.
template <typename Check>
void ForEachHowToPlayPage(Check check) {
  for (const char* code : {"en", "fr", "it", "de", "sp"}) {
    for (int page = 0; page < 6; ++page) {
      SCOPED_TRACE(std::string(code) + " page " + std::to_string(page + 1));
      const std::string source =
          std::string(ZEM_MENU_PAGES_DIR) + "/" + code + "/howtoplay_" + std::to_string(page) + ".picture.txt";
      Assets::ComposedPicture picture;
      std::string error;
      ASSERT_TRUE(Assets::ComposePictureFile(source, &picture, &error)) << error;
      check(source, picture);
    }
  }
}

// On the how-to-play pages a word drawn on a box the page places (the back
// button, the picture's frame, a key cap) stays inside it, clear of the box's
// frame, and on the back button clear of its arrow too.
TEST(HowToPlayPageWords, StayInsideTheBoxTheyAreDrawnOnInEveryLanguage) {
  constexpr double kFrame = 6;        // a placed box's frame (4) and a margin inside it
  constexpr double kBackArrow = 86;   // the back button's arrow, from the button's left
  ForEachHowToPlayPage([&](const std::string& source, const Assets::ComposedPicture& picture) {
    ASSERT_FALSE(picture.placed.empty()) << source << " places nothing";
    bool back = false;
    for (const Assets::ComposedBox& word : picture.lettering) {
      for (const Assets::ComposedBox& placed : picture.placed) {
        const Box box = Of(placed);
        if (word.x < box.left || word.x >= box.right || word.y < box.top || word.y >= box.bottom) continue;
        const bool backButton = placed.text.ends_with("back_box.picture.txt");
        back = back || backButton;
        const Box inside{box.left + (backButton ? kBackArrow : kFrame), box.top + kFrame, box.right - kFrame,
                         box.bottom - kFrame};
        const Box w = Of(word);
        EXPECT_TRUE(w.left >= inside.left && w.top >= inside.top && w.right <= inside.right &&
                    w.bottom <= inside.bottom)
            << Where(word) << " crosses the edge of " << placed.text << " at " << box.left << "," << box.top;
      }
    }
    EXPECT_TRUE(back) << "no word on the back button";
  });
}

// The how-to-play pictures show the game's screen: a box drawn on it (the
// verb wheel's label, the cancel square) stays on that screen, and a word on
// such a box stays inside it, in every language.
TEST(HowToPlayPictures, BoxesOnTheGamesScreenStayOnItAndHoldTheirWords) {
  constexpr double kMargin = 4;
  ForEachHowToPlayPage([&](const std::string&, const Assets::ComposedPicture& picture) {
    for (const Assets::ComposedBox& placed : picture.placed) {
      if (!placed.text.ends_with("room.picture.txt")) continue;
      const Box screen = Of(placed);
      for (const Assets::ComposedBox& rect : picture.rects) {
        const Box r = Of(rect);
        if (r.left < screen.left || r.left >= screen.right || r.top < screen.top || r.top >= screen.bottom) continue;
        EXPECT_TRUE(r.right <= screen.right && r.bottom <= screen.bottom)
            << "the box at " << r.left << "," << r.top << " runs off the game's screen";
        for (const Assets::ComposedBox& word : picture.lettering) {
          if (!Overlap(Of(word), r)) continue;
          const Box w = Of(word);
          EXPECT_TRUE(w.left >= r.left + kMargin && w.right <= r.right - kMargin)
              << Where(word) << " crosses the edge of the box at " << r.left << "," << r.top;
        }
      }
    }
  });
}

// The bonus desk's way back is a card with an arrow on its left and the word
// right of it: in every language the word keeps a clear gap from the arrow
// (which ends at 110 on the 300 x 180 card) and stays inside the card's frame
// (whose inside ends at 269).
TEST(BonusDeskBackCard, ItsWordKeepsClearOfTheArrowInEveryLanguage) {
  constexpr double kArrowEnd = 110, kFrameInside = 269, kGap = 16;
  for (const char* code : {"en", "fr", "it", "de", "sp"}) {
    SCOPED_TRACE(code);
    const std::string source = std::string(ZEM_DESK_PICTURES_DIR) + "/" + code + "/menus/bonus_back.picture.txt";
    Assets::ComposedPicture picture;
    std::string error;
    ASSERT_TRUE(Assets::ComposePictureFile(source, &picture, &error)) << error;
    ASSERT_EQ(picture.lettering.size(), 1u) << source;
    const Box word = Of(picture.lettering[0]);
    EXPECT_GE(word.left, kArrowEnd + kGap) << Where(picture.lettering[0]) << " crowds the arrow";
    EXPECT_LE(word.right, kFrameInside - kGap / 2) << Where(picture.lettering[0]) << " crowds the frame";
  }
}

// A concept-art page's words (titles and notes) stay inside its paper's ruled
// border (30 to 1170 across, 30 to 770 down) in every language.
TEST(ConceptArtPages, TheirWordsStayInsideThePapersBorderInEveryLanguage) {
  constexpr Box kInside{30, 30, 1170, 770};
  for (const char* code : {"en", "fr", "it", "de", "sp"}) {
    for (const char* page : {"hall", "butler", "cabinet", "garden", "gate"}) {
      SCOPED_TRACE(std::string(code) + " " + page);
      const std::string source =
          std::string(ZEM_DESK_PICTURES_DIR) + "/" + code + "/conceptart/" + page + "_page.picture.txt";
      Assets::ComposedPicture picture;
      std::string error;
      ASSERT_TRUE(Assets::ComposePictureFile(source, &picture, &error)) << error;
      ASSERT_FALSE(picture.lettering.empty()) << source << " has no words";
      for (const Assets::ComposedBox& word : picture.lettering) {
        const Box w = Of(word);
        EXPECT_TRUE(w.left >= kInside.left && w.top >= kInside.top && w.right <= kInside.right &&
                    w.bottom <= kInside.bottom)
            << Where(word) << " crosses the paper's border";
      }
    }
  }
}

// The concept-art viewer lies over the bonus desk, which shows through at
// half opacity around the page. The page is smallest beside the widest Back
// button of the demo's languages (the Italian one): it then covers 364 to
// 1554 across and 142 to 934 down. The desk's own words lie under it, so
// that no piece of them shows beside a page.
TEST(BonusDeskCard, ItsWordsLieWhereTheViewersPageCoversThemInEveryLanguage) {
  const Box covered{364 + 10, 142 + 4, 1554 - 10, 934 - 10};
  for (const char* code : {"en", "fr", "it", "de", "sp"}) {
    SCOPED_TRACE(code);
    const std::string source = std::string(ZEM_DESK_PICTURES_DIR) + "/" + code + "/menus/bonus_desk.picture.txt";
    Assets::ComposedPicture picture;
    std::string error;
    ASSERT_TRUE(Assets::ComposePictureFile(source, &picture, &error)) << error;
    ASSERT_GE(picture.lettering.size(), 2u) << source << ": no title and text on the desk";
    for (const Assets::ComposedBox& word : picture.lettering) {
      const Box w = Of(word);
      EXPECT_TRUE(w.left >= covered.left && w.top >= covered.top && w.right <= covered.right &&
                  w.bottom <= covered.bottom)
          << Where(word) << " shows beside the viewer's page";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ControlsPages, MenuPageWords,
                         ::testing::Values("controls_keys", "controls_pad", "controls_earlier"));

}  // namespace
