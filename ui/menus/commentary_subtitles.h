#pragma once
// The commentary's subtitle pages: a spoken text is wrapped into lines and
// shown two lines at a time, the page following the playback in proportion
// to the characters spoken; a last page of a lone word or two takes words
// from the page before it. Lines are [begin, end) ranges of the caller's text.

#include <cstdint>
#include <string>

#include "runtime/array.h"
#include "twodee/text/text_layout.h"

namespace TwoDee::Text {
class SpriteFont;
}

namespace UI {

// Words in [start, end): leading blanks skipped, a word ends at a blank.
// Bytes 0x80 and above are no blanks.
int32_t CountWords(const char* start, const char* end);
// Past the current word and the blanks after it: the next word's first byte
// (or the terminating zero).
const char* SkipWord(const char* position);
// Moves words from the page before the last to the last when the last page
// holds fewer than minimumWords; the last page's lines are wrapped again.
void BalanceLastPage(int32_t minimumWords, qon::Array<TwoDee::Text::LineRecord>& lines,
                     const TwoDee::Text::SpriteFont& font, const TwoDee::Text::TextLayout& layout);
// The two lines to show at progress (0 to 1) through the text; a text of two
// lines or fewer whole.
std::string FitSubtitle(const char* text, float progress, const TwoDee::Text::SpriteFont& font,
                        const TwoDee::Text::TextLayout& layout);

}  // namespace UI
