#pragma once
// Writes the two localization table files of a language from readable sources
// (docs/formats/localization.md). The layout constants are the reader's own
// (game/text/localization_format.h).
//
// Text source (<code>.uitext.txt), one pair a line:   KEY = text
// Speech source (<code>.speech.txt), one line a line:
//   talk key | line | group | variant | event | classic text | subtitle
// Blank lines and lines starting with '#' are skipped. Texts are stored as
// written: the reader turns "\n" into a newline and '`' into '"'.

#include <cstdint>
#include <string>
#include <vector>

namespace localization_builder {

struct TextPair {
  std::string key;
  std::string text;
};

struct SpeechEntry {
  int32_t textHash = 0;  // HashTextKey of the classic text
  uint32_t talkKey = 0;
  int16_t group = 0;
  int16_t variant = 0;
  int16_t line = 0;
  std::string eventName;  // empty: no event (offset 0)
  std::string text;       // empty: no subtitle (offset 0)
};

bool ParseTextSource(const std::string& source, std::vector<TextPair>* pairs, std::string* error);
bool ParseSpeechSource(const std::string& source, std::vector<SpeechEntry>* entries, std::string* error);

// The file bytes: the count, the records, then each record's strings in order
// (every string written once per use, never shared).
std::vector<uint8_t> WriteTextTable(const std::vector<TextPair>& pairs);
std::vector<uint8_t> WriteSpeechTable(const std::vector<SpeechEntry>& entries);

}  // namespace localization_builder
