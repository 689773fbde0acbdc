#pragma once
// Writes a credits file (scene/credits_format.h) from a readable source, one
// statement a line (the layout and the language are on docs/formats/credits.md):
//   font <face> <size> <style>                 the fonts, in index order
//   colour <aarrggbb>                          the colours (hex), in index order
//   image <bundle name>                        the pictures' bundles, in index order
//   section [align=top|centre|bottom] [delay=S] [hold=S] [next=S] [scroll=0|1]
//           [fadein=cut:S|linear:S] [fadeout=cut:S|linear:S]
//   line <text|-> [options]                    a text line of the last section
//   pair <left|-> <right|-> [options]          a text pair
//   picture <image> <sprite name> [options]    a picture of that image's bundle
// Entry options: font=N colour=N align=left|centre|right top=V bottom=V (all),
// gap=P leftfont=N leftcolour=N leftv=top|centre|bottom rightv=... (pairs),
// width=V height=V (pictures), kind=N (stores another kind number). A word
// "-" is no text. Blank lines and '#' comments are skipped.

#include <cstdint>
#include <string>
#include <vector>

namespace presentation_tools {

struct CreditsEntrySource {
  uint32_t kind = 1;
  bool hasLine = false, hasLeft = false, hasRight = false;
  std::string line, left, right;
  float topMargin = 0.0f, bottomMargin = 0.0f;
  uint32_t align = 1;
  uint32_t font = 0, colour = 0;
  float gap = 0.0f;
  uint32_t leftFont = 0, leftColour = 0;
  uint32_t leftVerticalAlign = 0, rightVerticalAlign = 0;
  uint32_t image = 0;
  std::string sprite;
  int32_t width = 0, height = 0;
};

struct CreditsSectionSource {
  uint32_t verticalAlign = 1;
  float startDelay = 0.0f, holdTime = 0.0f, nextTime = -1.0f;
  uint32_t fadeInMode = 1, fadeOutMode = 1;
  float fadeInTime = 0.0f, fadeOutTime = 0.0f;
  uint32_t scrolling = 0;
  std::vector<CreditsEntrySource> entries;
};

struct CreditsFontSource {
  uint32_t face = 0, size = 0, style = 0;
};

struct CreditsSource {
  std::vector<CreditsFontSource> fonts;
  std::vector<uint32_t> colours;     // 0xAARRGGBB
  std::vector<std::string> images;   // bundle names (stored as their HashName)
  std::vector<CreditsSectionSource> sections;
};

// False with "line N: ..." for an unknown statement or option, a bad number,
// or an entry before any section.
bool ParseCreditsSource(const std::string& text, CreditsSource* credits, std::string* error);
std::vector<uint8_t> WriteCredits(const CreditsSource& credits);

}  // namespace presentation_tools
