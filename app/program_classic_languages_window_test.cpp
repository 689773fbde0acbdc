// The classic look in the player's text language, in a real window (under
// Xvfb): switched to each other language as the settings switch it, the
// classic picture's verb grid shows each caption in that language, inside its
// column, and the line under the room names walk to and the door in that
// language. The ink the window shows is as wide as the translated text drawn
// in the engine's charsets for that language. The suite's fixture:
// app/program_window_suite_for_tests.h. ctest gives every test its own process.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/program_window_suite_for_tests.h"
#include "classic/engine/text_measure.h"
#include "classic/engine/verb_ops.h"
#include "classic/engine/vrask_state.h"
#include "game/shell/game_test_support.h"

namespace {

namespace r = vrask::verb_record;

constexpr int kColumnWidth = 52;  // the grid's columns stand 52 classic pixels apart
constexpr int kCaptionCharset = 3;
constexpr int kLineCharset = 2;

struct Ink {
  int left = -1, right = -1, pixels = 0;
};

class ProgramClassicLanguages : public ProgramWindow {
 protected:
  // White pixels of the window over the classic rectangle.
  Ink WhiteInk(const std::vector<uint8_t>& pixels, int left, int top, int right, int bottom) const {
    Ink ink;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const Rgb c = PixelAt(pixels, kWidth, kHeight, WindowPointOver(x, y));
        if (c.r < 200 || c.g < 200 || c.b < 200) continue;
        ++ink.pixels;
        if (ink.left < 0 || x < ink.left) ink.left = x;
        ink.right = std::max(ink.right, x);
      }
    }
    return ink;
  }

  // The width the engine's printer gives the text in the charset (as drawn
  // in the current language), less the first column and the last glyph's
  // shadow column, which are not white.
  static int InkWidth(std::string text, int charset) {
    return vrask::stringWidth(1, reinterpret_cast<uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), 0,
                              charset) - 2;
  }
};

TEST_F(ProgramClassicLanguages, TheGridAndTheLineSpeakTheTextLanguage) {
  ASSERT_TRUE(StartProgram());
  ASSERT_NE(StandInTheHall(), nullptr);
  const struct {
    int language;
    const char* name;
    const char* captions[9];  // verbs 2-10, in the classic charsets' encoding
    const char* line;         // walk to, over the door
  } languages[] = {
      {1, "French",
       {"Traverser", "Fermer", "Donner", "Pousser", "Tirer", "Utiliser", "Regarder", "Prendre", "Parler \x85"},
       "Aller vers porte"},
      {2, "Italian", {"Attraversa", "Chiudi", "Dai", "Spingi", "Tira", "Usa", "Guarda", "Raccogli", "Parla con"},
       "Vai a porta"},
      {3, "German",
       {"Gehe durch", "Schlie\xE1" "e", "Gib", "Dr\x81" "cke", "Ziehe", "Benutze", "Schau an", "Nimm", "Rede mit"},
       "Gehe zu T\x81r"},
      {4, "Spanish", {"Cruzar", "Cerrar", "Dar", "Empujar", "Tirar", "Usar", "Mirar", "Coger", "Hablar con"},
       "Ir a puerta"},
  };
  const char* const english[9] = {"Go through", "Close", "Give", "Push", "Pull", "Use", "Look at", "Pick up", "Talk to"};
  for (const auto& l : languages) {
    SCOPED_TRACE(l.name);
    ASSERT_TRUE(game_->ReloadLocalization(l.language));
    game_->SetTextLanguage(l.language);
    if (!game_->IsClassicShown()) {
      ASSERT_TRUE(SwitchToTheClassicLook());
    }
    MoveMouseTo(WindowPointOver(296, 116));  // the door
    Play(5);
    const std::vector<uint8_t> pixels = PlayAndRead(kWidth, kHeight);

    // The right column's captions end before the inventory's arrows' ink.
    const int arrowSlot = vrask::findVerbSlot(103, 0);
    ASSERT_NE(arrowSlot, 0);
    const int arrowsLeft = vrask::verbField(arrowSlot, r::kX);
    const int arrows = WhiteInk(pixels, arrowsLeft, 152, 200, 200).left;
    ASSERT_GT(arrows, 124) << "no inventory arrows right of the grid";
    int differing = 0;
    for (int id = 2; id <= 10; ++id) {
      const std::string caption = l.captions[id - 2];
      SCOPED_TRACE(caption);
      const int slot = vrask::findVerbSlot(id, 0);
      ASSERT_NE(slot, 0);
      const int left = vrask::verbField(slot, r::kX), top = vrask::verbField(slot, r::kY);
      // From the caption's left to what stands right of it: a caption that
      // runs on is cut there, and so reads narrower than its text.
      const int next = std::min(left + kColumnWidth, left < arrows ? arrows : left + kColumnWidth);
      const Ink ink = WhiteInk(pixels, left, top, std::min(next, arrowsLeft), top + 9);
      ASSERT_GT(ink.pixels, 10) << "no caption at " << left << "," << top;
      const int width = InkWidth(caption, kCaptionCharset);
      EXPECT_NEAR(ink.right - ink.left + 1, width, 2) << "ink " << ink.left << ".." << ink.right;
      EXPECT_LT(ink.right, next - 2) << "the caption runs into what stands right of it (" << next << ")";
      if (std::abs(width - InkWidth(english[id - 2], kCaptionCharset)) > 4) ++differing;
    }
    EXPECT_GE(differing, 1) << "the captions' widths tell none of them from the English ones";

    const Ink line = WhiteInk(pixels, 0, 144, 320, 152);
    EXPECT_NEAR(line.right - line.left + 1, InkWidth(l.line, kLineCharset), 2) << "ink " << line.left << ".." << line.right;
  }
}

}  // namespace
