#pragma once
// Engine texts: byte strings with escape codes (0xFF, a code byte, and for
// codes other than 1, 2, 3 and 8 a 16-bit little-endian parameter). The
// expander localises a text by its exact bytes and replaces the variable,
// verb-name, name and string codes with what they stand for; nested texts
// (names and strings) are expanded through the message stack (temp resource
// 6, 500 bytes), so a string that names itself ends in "Message stack
// overflow" instead of running away.
//
// Every routine here takes the text's length and never reads past it: an
// escape cut off by the end of the text ends the text.

#include <cstdint>

namespace vrask {

inline constexpr uint8_t kEscape = 0xFF;
inline constexpr uint8_t kEscapeAlt = 0xFE;   // also an escape for the printer, measurer and line breaker
inline constexpr uint8_t kAtSign = 64;        // never drawn or measured; the expander drops it

enum EscapeCode : uint8_t {
  kCodeNewLine = 1,
  kCodeKeepText = 2,     // end of a part; the next talk continues after it
  kCodeWait = 3,         // end of a part; the next follows when the reading delay has run out
  kCodeNumber = 4,
  kCodeVerbName = 5,
  kCodeName = 6,
  kCodeString = 7,
  kCodeBreak = 8,
  kCodeAnimation = 9,
  kCodeVoice = 10,
  kCodeColour = 12,
  kCodeIgnored = 13,
  kCodeCharset = 14,
  kCodeIgnoredWord = 21,
};

// Bytes of an escape with this code: 2 for codes 1, 2, 3 and 8, 4 for the others.
inline constexpr uint32_t escapeLength(uint8_t code) {
  return code == kCodeNewLine || code == kCodeKeepText || code == kCodeWait || code == kCodeBreak ? 2 : 4;
}

// Where an expansion writes. Writes stop one byte short of size so that the
// text always ends with its zero; an escape that does not fit is left out whole.
struct TextOutput {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t length = 0;
  bool full = false;

  bool put(uint8_t byte);
  bool put(const uint8_t* bytes, uint32_t count);  // all or nothing
  void terminate();
};

// Bytes of the text before its terminating zero, 0xFF escapes skipped whole
// (so a zero inside an escape's parameter does not end it); available when
// no terminating zero lies within the available bytes.
uint32_t engineTextLength(const uint8_t* text, uint32_t available);

// Expands text (available bytes) into out and terminates it. firstLanguage asks
// the localisation for the first language's text. Fatal "Message stack not
// allocated" and "Message stack overflow".
void expandMessage(const uint8_t* text, uint32_t available, TextOutput& out, bool firstLanguage);
// The same into a buffer; returns the expanded length.
uint32_t expandText(const uint8_t* text, uint32_t available, uint8_t* out, uint32_t outSize, bool firstLanguage);

void appendNumber(TextOutput& out, int value);     // decimal, '-' when negative, no leading zeros
void appendVerbName(TextOutput& out, int variable);  // label of the live text verb whose id is the variable's value
void appendThingName(TextOutput& out, int variable); // name of the object or actor in the variable, expanded

// The text of the string array named by the variable and the bytes it holds;
// null when the variable names no array.
const uint8_t* stringArrayText(int variable, uint32_t* available);

// Code-3 escapes in the first n bytes.
int countWaitCodes(const uint8_t* text, uint32_t n);
// Reads a voice group (four consecutive code-10 escapes) at text; false when
// the four are not there whole.
bool readVoiceGroup(const uint8_t* text, uint32_t available, uint32_t* first, uint32_t* second);
// The first value of a voice group at the text's start, else 0.
uint32_t leadingVoiceReference(const uint8_t* text, uint32_t available);

}  // namespace vrask
