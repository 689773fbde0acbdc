#pragma once
// Condition programs: small prefix programs of 32-bit words that remastered
// data attaches to animations, transitions, preloads and verbs, evaluated
// against the classic engine's latest frame snapshot.
//
// A program is an operator word, its inline operand words, then its
// sub-expressions, each written the same way. Conditions give true or false,
// values a signed 32-bit integer (words below). Both operands of "and" and
// "or" are always evaluated: the cursor ends after the whole expression
// whatever the first operand gave. An unknown word gives false (condition) or
// -1 (value) and leaves the cursor on itself.
//
// Bounds: loaders run CheckConditionProgram on every stored program, so a
// program that needs more words than it has, or nests deeper than
// kMaxConditionDepth, never loads. The evaluator still never reads past the
// count it is given: a read there answers as an unknown word does, and
// operands cut off by the end read as a failed expression (false / -1, the
// cursor on the end).

#include <cstdint>
#include <string>

namespace vrask {
class ClassicFrameSnapshot;
}

namespace condition_op {
// Condition words.
inline constexpr uint32_t kAnd = 0;            // C1, C2
inline constexpr uint32_t kOr = 1;             // C1, C2
inline constexpr uint32_t kNot = 2;            // C
inline constexpr uint32_t kInInventoryTable = 3;  // a: any owner, live table
inline constexpr uint32_t kHeldWithClass = 4;  // a, b: a present inventory entry is object a and passes class test b
inline constexpr uint32_t kProgressBit = 5;    // a
inline constexpr uint32_t kObjectClass = 6;    // a, b: object a passes class test b
inline constexpr uint32_t kObjectState = 7;    // a: state nibble non-zero
inline constexpr uint32_t kScriptRunning = 8;  // a
inline constexpr uint32_t kLess = 9;           // V1, V2 (signed)
inline constexpr uint32_t kGreater = 10;       // V1, V2 (signed)
inline constexpr uint32_t kEqual = 11;         // V1, V2
inline constexpr uint32_t kTrue = 12;
inline constexpr uint32_t kVariable = 13;      // as a condition: the variable read is non-zero
inline constexpr uint32_t kBitVariable = 14;   // a
inline constexpr uint32_t kConstant = 15;      // a (condition: a != 0; value: a)
inline constexpr uint32_t kArrayElement = 16;  // value v, V: row 0, column V of the array in variable v
}  // namespace condition_op

inline constexpr uint32_t kMaxConditionDepth = 64;  // expressions nested inside one another, the whole one counting 1

// Evaluates the condition at *cursor and leaves the cursor after it.
bool EvalCondition(const uint32_t* words, uint32_t count, uint32_t* cursor, const vrask::ClassicFrameSnapshot& snapshot);
// Evaluates the value expression at *cursor and leaves the cursor after it.
int32_t EvalConditionValue(const uint32_t* words, uint32_t count, uint32_t* cursor,
                           const vrask::ClassicFrameSnapshot& snapshot);
// The whole program from word 0. An empty program is false (callers treat "no
// words" as unconditional before they ask).
bool EvalConditionWords(const uint32_t* words, uint32_t count, const vrask::ClassicFrameSnapshot& snapshot);

// Walks the program's structure as the evaluator would. False, with a message
// naming the word, when the expression at word 0 needs words past `count` or
// nests deeper than kMaxConditionDepth. Unknown words are accepted (they read
// as false or -1). An empty program is accepted.
bool CheckConditionProgram(const uint32_t* words, uint32_t count, std::string* error);
