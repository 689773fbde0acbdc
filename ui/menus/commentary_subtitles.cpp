/*
 * Cuts a spoken text into two-line pages and returns the one that fits the playback. FitSubtitle
 * wraps the text, has BalanceLastPage refill a thin last page, then matches a character position
 * against the lines' running lengths. Line records point into the text, so it must outlive them;
 * the returned page is a copy.
 */
#include "ui/menus/commentary_subtitles.h"

#include <algorithm>
#include <cstring>

namespace UI {
namespace {

bool IsSpace(const char* p) { return *p != 0 && TwoDee::Text::IsBlank(static_cast<uint8_t>(*p)); }

int32_t WordsOf(const qon::Array<TwoDee::Text::LineRecord>& lines, uint32_t first, uint32_t last) {
  int32_t words = 0;
  for (uint32_t i = first; i <= last && i < lines.Count(); ++i) {
    if (lines[i].begin != nullptr) words += CountWords(lines[i].begin, lines[i].end);
  }
  return words;
}

}  // namespace

int32_t CountWords(const char* start, const char* end) {
  if (start == nullptr || end == nullptr) return 0;
  const char* p = start;
  while (p < end && IsSpace(p)) ++p;
  int32_t words = 0;
  // The end is tested between words, not inside them, so a word that begins before it counts
  // whole. The inner loops stop at the terminating zero, which the text must have.
  while (p < end && *p != 0) {
    ++words;
    while (*p != 0 && !IsSpace(p)) ++p;  // the word
    while (IsSpace(p)) ++p;              // the blanks after it
  }
  return words;
}

const char* SkipWord(const char* position) {
  const char* p = position;
  while (*p != 0 && !IsSpace(p)) ++p;
  while (IsSpace(p)) ++p;
  return p;
}

void BalanceLastPage(int32_t minimumWords, qon::Array<TwoDee::Text::LineRecord>& lines,
                     const TwoDee::Text::SpriteFont& font, const TwoDee::Text::TextLayout& layout) {
  const uint32_t n = lines.Count();
  const uint32_t pages = (n + 1) / 2;
  if (pages < 2) return;
  const uint32_t lastFirst = 2 * pages - 2;
  const uint32_t previousFirst = 2 * pages - 4;
  const int32_t lastWords = WordsOf(lines, lastFirst, n - 1);
  if (lastWords >= minimumWords) return;
  // With a minimum of 4, a last page of 1 word needs 3, and a page before it of 8 words keeps 5.
  // With 6 words there, keep would be 3 and nothing moves.
  const int32_t need = minimumWords - lastWords;
  const int32_t keep = WordsOf(lines, previousFirst, previousFirst + 1) - need;
  if (keep < minimumWords) return;
  TwoDee::Text::LineRecord& head = lines[previousFirst];
  TwoDee::Text::LineRecord& second = lines[previousFirst + 1];
  const char* q = head.begin;
  for (int32_t i = 0; i < keep; ++i) q = SkipWord(q);
  // The page before keeps its first `keep` words; the rest starts the last page.
  if (second.begin != nullptr && q - 1 > second.begin) {
    second.end = q;
  } else {
    second.begin = second.end = nullptr;
    head.end = q;
  }
  qon::Array<TwoDee::Text::LineRecord> rewrapped;
  TwoDee::Text::WrapLines(rewrapped, q, font, layout);
  while (lines.Count() > lastFirst) lines.Erase(lines.Count() - 1);
  for (uint32_t i = 0; i < rewrapped.Count(); ++i) lines.PushBack(rewrapped[i]);
}

std::string FitSubtitle(const char* text, float progress, const TwoDee::Text::SpriteFont& font,
                        const TwoDee::Text::TextLayout& layout) {
  if (text == nullptr) return std::string();
  qon::Array<TwoDee::Text::LineRecord> lines;
  TwoDee::Text::WrapLines(lines, text, font, layout);
  BalanceLastPage(4, lines, font, layout);
  const uint32_t count = lines.Count();
  // Also catches an empty array, so count - 1 below cannot wrap round.
  if (count <= 2) return std::string(text);
  const size_t length = std::strlen(text);
  const auto charPos = static_cast<int64_t>(static_cast<double>(length) * static_cast<double>(progress));
  uint32_t at = count;
  int64_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (lines[i].begin != nullptr) sum += lines[i].end - lines[i].begin;
    if (sum > charPos) {
      at = i;
      break;
    }
  }
  // Past the last line's count (the blanks between lines count only in the
  // text's length) the last page shows, both its lines.
  const uint32_t first = std::min(2 * (at / 2), 2 * ((count - 1) / 2));
  const uint32_t last = std::min(first + 1, count - 1);
  const char* begin = lines[first].begin;
  // A second line blanked by BalanceLastPage has no end, so the page stops with its first line.
  const char* end = lines[last].begin != nullptr ? lines[last].end : lines[first].end;
  if (begin == nullptr || end == nullptr || end < begin) return std::string();
  return std::string(begin, end);
}

}  // namespace UI
