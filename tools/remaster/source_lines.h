#pragma once
// The line reader every readable source of the remastered data uses: one
// statement per line, words separated by blanks, "double quotes" around a
// word with blanks, '#' to the end of the line a comment. Numbers are decimal
// or 0x hex, signed where the field is.

#include <cstdint>
#include <string>
#include <vector>

struct SourceLine {
  int number = 0;                   // 1-based
  std::vector<std::string> words;
  std::string rest;                 // the text after the first word, trimmed (for condition text)
};

// False with "line N: ..." when a quote is not closed.
bool SplitSourceLines(const std::string& text, std::vector<SourceLine>* lines, std::string* error);

bool ParseU32(const std::string& word, uint32_t* value);  // decimal or 0x hex, 0..4294967295
bool ParseI32(const std::string& word, int32_t* value);   // decimal (signed) or 0x hex (the 32 bits)
bool ParseF32(const std::string& word, float* value);     // a finite decimal number
