/*
 * Cuts a menu text to its room by growing a start of it one whole UTF-8 character at a time and
 * keeping the last one that still fits with the dots.
 */
#include "ui/menus/text_cut.h"

#include <cstdint>

#include "runtime/utf8.h"

namespace UI {

std::string CutWithDots(const std::string& whole, const std::function<bool(const std::string&)>& fits) {
  if (fits(whole)) return whole;
  std::string kept;
  for (size_t at = 0; at < whole.size();) {
    size_t next = at + 1;
    while (next < whole.size() && qon::IsUtf8Continuation(static_cast<uint8_t>(whole[next]))) ++next;
    std::string longer = whole.substr(0, next);
    while (!longer.empty() && longer.back() == ' ') longer.pop_back();
    if (!fits(longer + "...")) break;
    kept = longer;
    at = next;
  }
  return kept + "...";
}

size_t CharacterCount(const std::string& text) {
  size_t count = 0;
  for (const char c : text) count += qon::IsUtf8Continuation(static_cast<uint8_t>(c)) ? 0 : 1;
  return count;
}

}  // namespace UI
