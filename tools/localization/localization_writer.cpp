/*
 * Turns the readable sources into table bytes in two separate steps. A parser splits the source
 * into lines, skips blank and comment lines and fills a vector of entries, or stops at the first
 * bad line with its number. A writer then lays out the count and zero-filled records of fixed
 * size, and PlaceString appends the strings behind them and links them by relative offsets.
 * Because the byte vector grows while strings are added, places in it are kept as indexes, not
 * pointers.
 */
#include "tools/localization/localization_writer.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "game/text/localization_format.h"
#include "game/text/localization_text.h"
#include "runtime/byte_order.h"

namespace fmt = localization_format;

namespace localization_builder {
namespace {

// The carriage return is in the set because getline leaves it at the end of lines from a CRLF
// file.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Leading blanks do not matter, so an indented '#' also starts a comment, and a key in a text
// source cannot begin with '#'.
bool IsSkipped(const std::string& line) {
  const std::string trimmed = Trim(line);
  return trimmed.empty() || trimmed[0] == '#';
}

// Writes *value only on success. The hexadecimal prefix is looked for at the very start, so
// "-0x10" is read as decimal, stops at the 'x' and is refused.
bool ParseInteger(const std::string& field, int64_t low, int64_t high, int64_t* value) {
  const std::string text = Trim(field);
  // Without this, strtoll would turn an empty field into 0 with nothing left over, and a missing
  // number would pass.
  if (text.empty()) return false;
  // Decimal, or hexadecimal after "0x": a leading zero does not make it octal.
  const bool hex = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  // strtoll sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
  // The end test refuses trailing characters, as in "12x" or "1 2".
  if (errno != 0 || *end != 0 || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

std::string LineError(int number, const std::string& what) {
  std::ostringstream out;
  out << "line " << number << ": " << what;
  return out.str();
}

// Appends a string after the records and points the field at it (offset from
// the field itself); an empty string leaves the offset 0.
void PlaceString(std::vector<uint8_t>* bytes, size_t field, const std::string& text) {
  // The records were filled with zeros when the table was made, so leaving early keeps the 0. No
  // real string can have that offset, as strings start behind the records.
  if (text.empty()) return;
  const size_t at = bytes->size();
  bytes->insert(bytes->end(), text.begin(), text.end());
  bytes->push_back(0);
  // A field at byte 12 whose string starts at byte 52 holds 40. data() is asked for only now,
  // since the insertions above may have moved the buffer.
  qon::StoreLE32(bytes->data() + field, static_cast<uint32_t>(static_cast<int32_t>(at - field)));
}

}  // namespace

// On failure *pairs keeps the pairs read before the bad line. Repeated keys are kept as separate
// pairs.
bool ParseTextSource(const std::string& source, std::vector<TextPair>* pairs, std::string* error) {
  pairs->clear();
  std::istringstream lines(source);
  std::string line;
  // Skipped lines are counted too, so the number matches what an editor shows.
  for (int number = 1; std::getline(lines, line); ++number) {
    if (IsSkipped(line)) continue;
    // Only the first '=' divides the line: "K = a = b" gives the key "K" and the text "a = b".
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
      *error = LineError(number, "expected KEY = text");
      return false;
    }
    TextPair pair{Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))};
    // An empty text is accepted; only the key is required.
    if (pair.key.empty()) {
      *error = LineError(number, "empty key");
      return false;
    }
    pairs->push_back(std::move(pair));
  }
  return true;
}

bool ParseSpeechSource(const std::string& source, std::vector<SpeechEntry>* entries, std::string* error) {
  entries->clear();
  std::istringstream lines(source);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (IsSkipped(line)) continue;
    std::vector<std::string> fields;
    size_t start = 0;
    // The subtitle is the rest of the line: it may hold '|' itself.
    while (fields.size() < 6) {
      // At most six bars are used up as separators, and any later one stays in the text.
      const size_t bar = line.find('|', start);
      if (bar == std::string::npos) break;
      fields.push_back(line.substr(start, bar - start));
      start = bar + 1;
    }
    // After a bar at the very end, start equals the line's length and substr gives an empty
    // subtitle. A line with only five bars ends up with six fields and is refused.
    fields.push_back(line.substr(start));
    if (fields.size() != 7) {
      *error = LineError(number, "expected talk key | line | group | variant | event | classic text | subtitle");
      return false;
    }
    int64_t talkKey, lineNumber, group, variant;
    // These ranges are those of the entry's fields, so the narrowing casts below lose nothing.
    if (!ParseInteger(fields[0], 0, 0xFFFFFFFFll, &talkKey) || !ParseInteger(fields[1], -32768, 32767, &lineNumber) ||
        !ParseInteger(fields[2], -32768, 32767, &group) || !ParseInteger(fields[3], -32768, 32767, &variant)) {
      *error = LineError(number, "a number is missing or out of range");
      return false;
    }
    SpeechEntry entry;
    entry.talkKey = static_cast<uint32_t>(talkKey);
    entry.line = static_cast<int16_t>(lineNumber);
    entry.group = static_cast<int16_t>(group);
    entry.variant = static_cast<int16_t>(variant);
    entry.eventName = Trim(fields[4]);
    // The classic text itself is not kept, only its hash, taken after trimming so that blanks
    // around the bars do not change it.
    entry.textHash = HashTextKey(Trim(fields[5]).c_str());
    entry.text = Trim(fields[6]);
    entries->push_back(std::move(entry));
  }
  return true;
}

std::vector<uint8_t> WriteTextTable(const std::vector<TextPair>& pairs) {
  // All records are reserved before the first string is added, so strings land behind the last
  // record.
  std::vector<uint8_t> bytes(fmt::kCountBytes + pairs.size() * fmt::kPairBytes, 0);
  qon::StoreLE32(bytes.data(), static_cast<uint32_t>(pairs.size()));
  for (size_t i = 0; i < pairs.size(); ++i) {
    const size_t record = fmt::kCountBytes + i * fmt::kPairBytes;
    PlaceString(&bytes, record + fmt::kPairKeyOffset, pairs[i].key);
    PlaceString(&bytes, record + fmt::kPairTextOffset, pairs[i].text);
  }
  return bytes;
}

std::vector<uint8_t> WriteSpeechTable(const std::vector<SpeechEntry>& entries) {
  std::vector<uint8_t> bytes(fmt::kCountBytes + entries.size() * fmt::kSpeechRecordBytes, 0);
  qon::StoreLE32(bytes.data(), static_cast<uint32_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const SpeechEntry& entry = entries[i];
    const size_t record = fmt::kCountBytes + i * fmt::kSpeechRecordBytes;
    // This pointer is good only until the first PlaceString below, which may move the buffer. The
    // fixed fields are therefore stored first, and the strings go by index.
    uint8_t* r = bytes.data() + record;
    qon::StoreLE32(r + fmt::kSpeechTextHash, static_cast<uint32_t>(entry.textHash));
    qon::StoreLE32(r + fmt::kSpeechTalkKey, entry.talkKey);
    // The cast keeps the bits of a negative number: -3 is stored as FD FF.
    qon::StoreLE16(r + fmt::kSpeechGroup, static_cast<uint16_t>(entry.group));
    qon::StoreLE16(r + fmt::kSpeechVariant, static_cast<uint16_t>(entry.variant));
    qon::StoreLE16(r + fmt::kSpeechLine, static_cast<uint16_t>(entry.line));
    PlaceString(&bytes, record + fmt::kSpeechEventName, entry.eventName);
    PlaceString(&bytes, record + fmt::kSpeechText, entry.text);
  }
  return bytes;
}

}  // namespace localization_builder
