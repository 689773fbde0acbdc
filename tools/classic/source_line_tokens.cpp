/*
 * Splits a line in one left-to-right scan: the outer loop finds where a token begins, the inner
 * one collects it up to the next blank outside quotes.
 */
#include "tools/classic/source_line_tokens.h"

#include <cstdlib>

namespace source_tokens {

bool TokenizeLine(const std::string& line, std::vector<Token>* tokens, std::string* error) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    // '#' is tested only where a token would begin, so a#b stays one word.
    if (i >= line.size() || line[i] == '#') break;
    Token token;
    std::string word;
    bool inValue = false;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
      const char c = line[i];
      // Only the first '=' outside quotes splits: a=b=c gives key a and value b=c.
      if (c == '=' && !inValue) {
        token.key = word;
        word.clear();
        inValue = true;
        ++i;
        continue;
      }
      if (c == '"') {
        token.quoted = true;
        ++i;
        while (i < line.size() && line[i] != '"') {
          char ch = line[i++];
          if (ch == '\\' && i < line.size()) {
            const char escape = line[i++];
            if (escape == 'n') {
              ch = '\n';
            } else if (escape == 'x' && i + 2 <= line.size()) {
              ch = static_cast<char>(std::strtol(line.substr(i, 2).c_str(), nullptr, 16));
              i += 2;
            } else {
              ch = escape;
            }
          }
          word.push_back(ch);
        }
        if (i >= line.size()) {
          *error = "unterminated quoted text";
          // Tokens completed before the open quote stay in the output.
          return false;
        }
        ++i;
        continue;
      }
      word.push_back(c);
      ++i;
    }
    token.value = word;
    tokens->push_back(token);
  }
  return true;
}

}  // namespace source_tokens
