/*
 * Checks line widths and line breaks against sums worked out by hand from the demo face's
 * advances. Each case opens the built data inside an engine job, because the glyph metrics come
 * from its charsets, and then calls one of the walkers through a small helper. The helpers pass
 * whole strings with their length and no terminating zero inside it, so the walkers must also stop
 * at the length alone.
 */
#include "classic/engine/text_measure.h"

#include <gtest/gtest.h>

#include <string>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/text_test_support.h"
#include "classic/engine/vrask_state.h"

namespace vrask {
namespace {

using Bytes = std::string;

// Widths with the demo's plain face (charset 1): 1 plus 'H' 6, 'e' 5, 'l' 3,
// 'o' 5, ' ' 4, 'a' 5; the shadow face (charset 2) one more per glyph.
class TextMeasureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetWholeEngine();
    folder_.Write(text_test::BuildTextData(""));
  }
  void TearDown() override { resetWholeEngine(); }
  // The text is taken by value because the walker may overwrite spaces in it; the case table stays
  // as it was.
  static int Width(int mode, Bytes text, uint32_t position = 0) {
    return stringWidth(mode, reinterpret_cast<uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), position, 1);
  }
  static Bytes Break(Bytes text, int maxWidth, int mode = 0) {
    breakLines(mode, reinterpret_cast<uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), 0, maxWidth, 1);
    // The edited copy is the result, since the line breaker reports nothing but its changes to the
    // text.
    return text;
  }
  classic_builder::ScopedDataFolder folder_;
};

TEST_F(TextMeasureTest, WidthEndsAtTheLineAndSkipsWhatIsNotDrawn) {
  struct Case {
    const char* name;
    int mode;
    Bytes text;
    uint32_t position;
    int expected;
  };
  // "Hello" is 1 + 6 + 5 + 3 + 3 + 5 = 23, and "He" alone is 12. A row that expects 12 therefore
  // shows that the line ended after the e, and one that expects 23 that everything between the
  // letters was skipped at no width.
  const Case cases[] = {
      {"plain", 0, "Hello", 0, 23},
      {"from a position", 0, "Hello", 2, 12},
      {"at sign not measured", 0, "Hel@lo@", 0, 23},
      {"character 13 ends the line", 0, "He\rllo", 0, 12},
      {"code 1 ends", 0, Bytes("He\xFF\x01llo", 7), 0, 12},
      {"code 2 ends", 0, Bytes("He\xFE\x02llo", 7), 0, 12},
      {"code 3 ends", 0, Bytes("He\xFF\x03llo", 7), 0, 12},
      {"code 9 ends", 0, Bytes("He\xFF\x09\x01\x00llo", 9), 0, 12},
      {"colour skipped", 0, Bytes("He\xFF\x0C\x05\x00llo", 9), 0, 23},
      {"voice skipped", 0, Bytes("He\xFF\x0A\x05\x00llo", 9), 0, 23},
      {"code 21 skipped", 0, Bytes("He\xFF\x15\x05\x00llo", 9), 0, 23},
      {"code 8 ends in mode 1", 1, Bytes("He\xFF\x08 llo", 8), 0, 12},
      {"code 8 hides the spaces after it", 0, Bytes("He\xFF\x08  llo", 9), 0, 23},
      {"charset switch", 0, Bytes("H\xFF\x0E\x02\x00H", 6), 0, 13},
      {"escape cut by the end", 0, Bytes("He\xFF", 3), 0, 12},
      {"empty", 0, "", 0, 1},
  };
  for (const Case& c : cases) {
    int width = 0;
    const EngineExit exit = runEngineJob([&] {
      openBuiltData(256);
      width = Width(c.mode, c.text, c.position);
    });
    // A fatal exit would leave width at 0, so it is reported first.
    ASSERT_FALSE(exit.fatal) << exit.message;
    EXPECT_EQ(width, c.expected) << c.name;
  }
}

TEST_F(TextMeasureTest, BreaksAtTheLastSpaceBeforeTheLimit) {
  struct Case {
    const char* name;
    Bytes text;
    int maxWidth;
    int mode;
    Bytes expected;
  };
  // "aa" is 11 wide, "aa " 15.
  const Case cases[] = {
      {"fits", "aa aa", 40, 0, "aa aa"},
      {"one break", "aa aa", 15, 0, "aa\raa"},
      {"every line", "aa bb cc", 15, 0, "aa\rbb\rcc"},
      {"no space stays unbroken", "aaaaaaaa", 10, 0, "aaaaaaaa"},
      {"a long word after a space", "aa aaaaaa", 15, 0, "aa\raaaaaa"},
      {"code 1 starts a new line", Bytes("aa\xFF\x01" "aa aa", 9), 15, 0, Bytes("aa\xFF\x01" "aa\raa", 9)},
      {"code 3 ends the walk", Bytes("aa aa\xFF\x03" "aa aa", 12), 15, 0, Bytes("aa\raa\xFF\x03" "aa aa", 12)},
      {"code 8 is a line in mode 1", Bytes("aa\xFF\x08" "aa aa", 9), 15, 1, Bytes("aa\xFF\x08" "aa\raa", 9)},
  };
  // A width equal to the limit still fits: at 15, "aa " passes and the next a, at 20, causes the
  // break. In the row with the long word, the word stays whole after its break because it has no
  // space of its own. In the row with code 3, only the part before the code is broken.
  for (const Case& c : cases) {
    Bytes got;
    const EngineExit exit = runEngineJob([&] {
      openBuiltData(256);
      got = Break(c.text, c.maxWidth, c.mode);
    });
    ASSERT_FALSE(exit.fatal) << exit.message;
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace vrask
