#pragma once
// The classic localisation: replacement texts, verb layouts and charsets of the
// classic game for the four languages other than the data files' own.
// "Localization/classicloc.bin" holds the texts and "Localization/classicchr.bin"
// the replacement charsets (layouts in classic_data_format.h); the built-in
// verb texts and verb layouts are program data.

#include <cstdint>
#include <string>
#include <vector>

namespace vrask {

struct ClassicLocalizationState {
  bool loaded = false;
  uint32_t entryCount = 0;
  std::vector<uint8_t> table;        // the entries followed by the texts
  bool builtInVerbTexts = false;     // the message code selects the built-in verb texts
  bool firstLanguage = false;        // asks for language 0's text
  std::vector<uint8_t> charsets;     // "Localization/classicchr.bin" when it was sound; empty otherwise
};

// Loads the replacement charsets (when their file is there and sound) and the
// text table; false when the table's file is missing or malformed (no table is loaded).
bool loadClassicLocalization();
bool freeClassicLocalization();     // true when a table was loaded (frees the charsets too)
// On a hit sets outText/outLength; on a miss leaves them untouched. Returns whether it hit.
bool findClassicLocalizedText(const uint8_t* text, uint32_t length, const uint8_t** outText, uint32_t* outLength);
void classicVerbLayout(int slot, int16_t* left, int16_t* top, int16_t* right, int16_t* bottom);
int classicVerbCell(int slot);
const uint8_t* classicCharsetBlock(int charset);
// Checks a classicloc image whole: sizes, sort order and every (offset, length) inside the texts.
bool validateClassicLocalization(const uint8_t* data, uint32_t size, uint32_t* entryCount);
// Checks a classicchr image whole: the offset table and every "CHAR" block it
// names inside the file. False with what is wrong in why (when given).
bool validateReplacementCharsets(const uint8_t* data, uint32_t size, std::string* why = nullptr);

}  // namespace vrask
