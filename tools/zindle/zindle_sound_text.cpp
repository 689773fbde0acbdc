/*
 * Translates the text of up to four channels into the bytes of a sound record from its byte 4 on:
 * an 18-byte header, then the data of each channel that has text, one after another.
 * BuildSoundData writes the header and each channel's offset, and channel() turns the commands
 * into bytes. Jumps are first written as zeros and filled in once the channel's labels are all
 * known. Offsets count from the start of the record, so they are 4 higher than the index in the
 * data vector.
 */
#include "tools/zindle/zindle_sound_text.h"

#include <cstdlib>
#include <map>
#include <sstream>

#include "tools/classic/option_numbers.h"

namespace zindle_builder {

namespace {

constexpr int kDataStart = 22;  // record offset of the first channel's data

// Items lose their outer spaces and tabs but empty ones are kept, so callers skip them; a
// separator at the very end adds no item.
std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, by)) {
    const size_t a = item.find_first_not_of(" \t");
    const size_t b = item.find_last_not_of(" \t");
    out.push_back(a == std::string::npos ? std::string() : item.substr(a, b - a + 1));
  }
  return out;
}

// "c4", "f#2", "rest": a key (octave x 12 + semitone), 127 for a rest.
bool noteKey(const std::string& text, long* key) {
  if (text == "rest") {
    *key = 127;
    return true;
  }
  static const std::map<char, int> kNames = {{'c', 0}, {'d', 2}, {'e', 4}, {'f', 5}, {'g', 7}, {'a', 9}, {'b', 11}};
  if (text.size() < 2 || !kNames.count(text[0])) return false;
  // The key is octave x 12 + semitone: f#2 is 2 x 12 + 6 = 30, and b#3 is 3 x 12 + 12 = 48, the
  // same key as c4.
  long semitone = kNames.at(text[0]);
  size_t at = 1;
  if (text[1] == '#') {
    ++semitone;
    ++at;
  }
  long octave = 0;
  if (!option_numbers::ParseNumberInRange(text.substr(at), 0, 9, &octave)) return false;
  *key = octave * 12 + semitone;
  // The highest name, b#9, gives 120, so a note cannot be mistaken for the rest's 127.
  return *key < 127;
}

const std::map<std::string, int>& fieldCodes() {
  static const std::map<std::string, int> codes = {
      {"countdown", 0},  {"pitch", 4},     {"pitch-slide", 6}, {"volume", 10},         {"volume-slide", 12},
      {"tempo", 14},     {"gap", 16},      {"transpose", 18},  {"vibrato-rate", 32},   {"vibrato-depth", 34},
      {"user1", 38},     {"user2", 40},    {"user3", 42},      {"user4", 44},          {"user5", 46}};
  return codes;
}

// One channel's commands at record offset `base`; labels resolved in a second pass.
bool channel(const std::string& text, int base, std::vector<uint8_t>* out, std::string* why) {
  // Labels belong to one channel, so a jump cannot reach another channel's label. A label given
  // twice keeps its last place.
  std::map<std::string, int> labels;
  struct Jump {
    size_t at;        // of the two jump bytes
    int after;        // record offset the jump counts from
    std::string label;
  };
  std::vector<Jump> jumps;
  // Low byte first; a negative value is stored in two's complement.
  const auto put16 = [out](long v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
  };
  // The vector already holds the header and earlier channels, so positions in this channel are
  // measured from here.
  const size_t start = out->size();
  for (const std::string& item : split(text, ';')) {
    if (item.empty()) continue;
    std::vector<std::string> w;
    for (const std::string& part : split(item, ' ')) {
      if (!part.empty()) w.push_back(part);
    }
    long a = 0, b = 0;
    const int here = base + static_cast<int>(out->size() - start);
    while (!w.empty() && w[0].size() > 1 && w[0].back() == ':') {  // "label:" before a command or alone
      labels[w[0].substr(0, w[0].size() - 1)] = here;
      w.erase(w.begin());
    }
    if (w.empty()) continue;
    const std::string& op = w[0];
    if (op == "envelope" && w.size() == 2 && option_numbers::ParseNumberInRange(w[1], 0, 14, &a)) {
      // The stored byte is the number scaled: envelope 3 is written as 6, vibrato 2 as 8.
      out->insert(out->end(), {0xF8, static_cast<uint8_t>(2 * a)});
    } else if (op == "vibrato" && w.size() == 2 && option_numbers::ParseNumberInRange(w[1], 0, 4, &a)) {
      out->insert(out->end(), {0xF9, static_cast<uint8_t>(4 * a)});
    } else if (op == "clear" && w.size() == 1) {
      out->push_back(0xFA);
    } else if (op == "return" && w.size() == 1) {
      out->push_back(0xFB);
    } else if (op == "call" && w.size() == 2) {
      out->push_back(0xFC);
      jumps.push_back({out->size(), -1, w[1]});
      put16(0);
    } else if (op == "target" && w.size() == 2 && option_numbers::ParseNumberInRange(w[1], 0, 3, &a)) {
      out->push_back(0xFD);
      put16(a * 50);
    } else if (op == "loop" && w.size() == 3 && fieldCodes().count(w[1])) {
      out->insert(out->end(), {0xFE, static_cast<uint8_t>(fieldCodes().at(w[1]))});
      // A loop takes four bytes (command, field, two jump bytes) and its distance counts from just
      // after them, hence here + 4.
      jumps.push_back({out->size(), here + 4, w[2]});
      put16(0);
    } else if (op == "set" && w.size() == 3 && fieldCodes().count(w[1]) && option_numbers::ParseNumberInRange(w[2], -32768, 65535, &a)) {
      out->insert(out->end(), {0xFF, static_cast<uint8_t>(fieldCodes().at(w[1]))});
      put16(a);
    } else if (op == "end" && w.size() == 1) {
      // The same bytes as "set countdown 0".
      out->insert(out->end(), {0xFF, 0, 0, 0});
    } else if (op == "notes" && w.size() >= 3 && option_numbers::ParseNumberInRange(w[1], 0, 31, &a)) {
      size_t first = 2;
      long record = 0;
      if (w[2].rfind("on=", 0) == 0) {
        if (!option_numbers::ParseNumberInRange(w[2].substr(3), 0, 3, &record)) {
          *why = "'" + w[2] + "': notes play on records 0-3";
          return false;
        }
        first = 3;
      }
      if (first >= w.size()) {
        *why = "'notes' without notes";
        return false;
      }
      // The record number sits above the five bits of the first number: 12 on record 3 gives 96 +
      // 12 = 0x6C.
      out->push_back(static_cast<uint8_t>(record << 5 | a));
      for (size_t i = first; i < w.size(); ++i) {
        if (!noteKey(w[i], &b)) {
          *why = "'" + w[i] + "' is not a note (c4, f#2, rest)";
          return false;
        }
        // Keys use seven bits, which leaves the top bit free to mark the last note of the group.
        out->push_back(static_cast<uint8_t>(b | (i + 1 == w.size() ? 0x80 : 0)));
      }
    } else {
      *why = "'" + item + "' is not a command";
      return false;
    }
  }
  // This has to wait until the whole text is read, because a jump may name a label further down.
  for (const Jump& j : jumps) {
    if (!labels.count(j.label)) {
      *why = "no label " + j.label;
      return false;
    }
    // A call (after is -1) stores the label's record offset itself; a loop stores the distance,
    // which is negative when it goes back.
    const int value = j.after < 0 ? labels[j.label] : labels[j.label] - j.after;
    (*out)[j.at] = static_cast<uint8_t>(value);
    (*out)[j.at + 1] = static_cast<uint8_t>(value >> 8);
  }
  return true;
}

}  // namespace

bool BuildSoundData(int priority, bool resumable, const std::vector<std::string>& channels, std::vector<uint8_t>* data,
                    std::string* error) {
  if (channels.size() > 4 || priority < 0 || priority > 255) {
    *error = "a sound has a priority 0-255 and at most four channels";
    return false;
  }
  // Zeroing the header also gives channels without text the offset 0, meaning no data.
  data->assign(kDataStart - 4, 0);
  (*data)[0] = static_cast<uint8_t>(priority);
  (*data)[1] = resumable ? 1 : 0;
  for (size_t k = 0; k < channels.size(); ++k) {
    if (channels[k].empty()) continue;
    // Read before the channel is appended, so it is the record offset of its first byte; the first
    // channel with text gets 4 + 18 = 22.
    const int offset = 4 + static_cast<int>(data->size());
    (*data)[10 + 2 * k] = static_cast<uint8_t>(offset);
    (*data)[11 + 2 * k] = static_cast<uint8_t>(offset >> 8);
    std::string why;
    if (!channel(channels[k], offset, data, &why)) {
      *error = "channel " + std::to_string(k) + ": " + why;
      return false;
    }
  }
  return true;
}

}  // namespace zindle_builder
