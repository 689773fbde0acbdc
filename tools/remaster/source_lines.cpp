/*
 * Cuts source text into numbered statements and turns single words into numbers. Splitting only
 * separates words; what they mean is left to the caller, which passes them to the number parsers.
 * Those accept a word only if it is used up to its last character, and leave the output untouched
 * when they refuse it.
 */
#include "tools/remaster/source_lines.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

// Appends to *lines. Blank and comment lines are counted but not stored, so numbers match the text
// and each stored line has a first word.
bool SplitSourceLines(const std::string& text, std::vector<SourceLine>* lines, std::string* error) {
  size_t start = 0;
  int number = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    SourceLine out;
    out.number = number;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (quoted) {
        if (c == '"') quoted = false;
        else word += c;
        continue;
      }
      if (c == '#') break;
      if (c == '"') {
        // Setting inWord here lets "" give an empty word. Quotes may also sit inside a word: a"b
        // c" becomes the one word ab c.
        quoted = inWord = true;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        if (inWord) out.words.push_back(word);
        word.clear();
        inWord = false;
      } else {
        word += c;
        inWord = true;
      }
    }
    if (quoted) {
      if (error != nullptr) *error = "line " + std::to_string(number) + ": a quote is not closed";
      return false;
    }
    if (inWord) out.words.push_back(word);
    // The text after the first word, up to a comment (condition text has no quotes).
    const std::string body = Trim(line.substr(0, line.find('#')));
    const size_t blank = body.find_first_of(" \t");
    if (blank != std::string::npos) out.rest = Trim(body.substr(blank));
    if (!out.words.empty()) lines->push_back(std::move(out));
    if (end == text.size()) break;
  }
  return true;
}

bool ParseU32(const std::string& word, uint32_t* value) {
  if (word.empty() || word[0] == '-' || word[0] == '+') return false;
  // strtoull sets errno on overflow but does not clear it, so an old error would refuse a good
  // number.
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(word.c_str(), &end, 0);
  if (errno != 0 || *end != 0 || v > 0xFFFFFFFFull) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

bool ParseI32(const std::string& word, int32_t* value) {
  // Hex gives the raw bits: 0xFFFFFFFF is -1, though the decimal 4294967295 is out of range.
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    uint32_t bits;
    if (!ParseU32(word, &bits)) return false;
    *value = static_cast<int32_t>(bits);
    return true;
  }
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(word.c_str(), &end, 10);
  if (word.empty() || errno != 0 || *end != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

bool ParseF32(const std::string& word, float* value) {
  errno = 0;
  char* end = nullptr;
  const float v = std::strtof(word.c_str(), &end);
  // isfinite refuses "inf" and "nan", which strtof accepts.
  if (word.empty() || errno != 0 || *end != 0 || !std::isfinite(v)) return false;
  *value = v;
  return true;
}
