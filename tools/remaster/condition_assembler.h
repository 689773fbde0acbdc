#pragma once
// The condition language: the readable form of condition programs, used by the
// room, index and table sources. A program is written in prefix order, words
// separated by blanks, parentheses optional around any expression:
//
//   and (state 12) (not (script 5))
//   less (var 3) 5
//   holds 300 (has 2)
//
// The page docs/formats/condition-language.md lists every word. Empty text is
// the empty program (unconditional where the format allows it).

#include <cstdint>
#include <string>
#include <vector>

// Appends the program's words. False with a message naming the token when the
// text is not one whole expression (or nests deeper than the reader accepts).
bool AssembleCondition(const std::string& text, std::vector<uint32_t>* words, std::string* error);

// The program back as text in the same language (fully parenthesised), for
// dumps. Words the language has no name for print as "word N" and stop the
// listing of their expression, as they stop the evaluator.
std::string DisassembleCondition(const uint32_t* words, uint32_t count);
