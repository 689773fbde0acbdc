/*
 * Compiles a line-based music text into nested sound chunks, and packs raw samples into effect
 * records and the effects file. BuildMusicSound feeds its lines in order to a MusicParser, which
 * gathers events with absolute times for each track; Finish then sorts them, turns the times into
 * deltas and wraps the result from the inside out. The parser and the EventFields of a line share
 * one error string: EventFields leaves a bare message there and the parser puts the line number
 * before it. The digital builders keep no state and return their bytes directly.
 */
#include "tools/classic/sound_source.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>

#include "classic/sound/sound_format.h"
#include "runtime/byte_order.h"

namespace classic_builder {

// Sections: chunks and records, the music source's words, events, tracks.

namespace {

namespace sf = vrask::sound_format;

void appendBE32(std::vector<uint8_t>* out, uint32_t value) {
  uint8_t bytes[4];
  qon::StoreBE32(bytes, value);
  out->insert(out->end(), bytes, bytes + 4);
}

// The tag constants keep their first letter in the lowest byte, so storing them little-endian
// writes the letters in reading order: 'S', 'O', 'U', ' '. Chunk lengths go the other way, through
// appendBE32.
void appendTag(std::vector<uint8_t>* out, uint32_t tag) {
  uint8_t bytes[4];
  qon::StoreLE32(bytes, tag);
  out->insert(out->end(), bytes, bytes + 4);
}

// Splits the value into groups of 7 bits, lowest first, then writes them highest first with 0x80
// on all but the last. 481 gives the groups 0x61 and 3, written as 0x83 0x61. The loop runs at
// least once, so 0 still takes one byte, and five groups are enough for 32 bits.
void appendVarLen(std::vector<uint8_t>* out, uint32_t value) {
  uint8_t groups[5];
  int count = 0;
  do {
    groups[count++] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  for (int i = count - 1; i >= 0; --i) out->push_back(static_cast<uint8_t>(groups[i] | (i > 0 ? 0x80 : 0)));
}

// One source event at a time; order decides between events at the same time.
struct Event {
  int64_t time = 0;
  int order = 1;          // 0 for the releases of notes: they come first
  int line = 0;
  std::vector<uint8_t> bytes;
};

struct Words {
  std::vector<std::pair<std::string, std::string>> fields;  // key=value; bare words have an empty value
};

// Cuts the line at the first '#', then splits on white space, which also drops the '\r' of a CRLF
// line. A word is split at its first '=', so a later '=' stays in the value.
Words splitWords(const std::string& line) {
  Words words;
  std::istringstream in(line.substr(0, line.find('#')));
  std::string word;
  while (in >> word) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos) {
      words.fields.emplace_back(word, "");
    } else {
      words.fields.emplace_back(word.substr(0, equals), word.substr(equals + 1));
    }
  }
  return words;
}

// Base 0 takes decimal, 0x hex and, with a leading 0, octal: '010' is 8, and '08' is refused at
// its '8'. Trailing characters and overflow are refused too, and *value is then left alone.
bool parseInteger(const std::string& text, int64_t* value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 0);
  if (errno != 0 || *end != 0) return false;
  *value = parsed;
  return true;
}

// The last tick a track may reach: a delta time is at most four bytes of 7
// bits, and the player stops on a longer one.
constexpr int64_t kLastTick = 0x0FFFFFFF;

// "B:T" (beat from 1, tick 0-479) or a plain number of ticks, up to kLastTick.
bool parseTime(const std::string& text, int64_t* ticks) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return parseInteger(text, ticks) && *ticks >= 0 && *ticks <= kLastTick;
  int64_t beat = 0, tick = 0;
  if (!parseInteger(text.substr(0, colon), &beat) || !parseInteger(text.substr(colon + 1), &tick)) return false;
  // The beat is bounded before it is multiplied, so a huge number cannot overflow. With 480 ticks
  // a beat the bound is 559241; that beat starts at tick 268435200, so its ticks fit up to 255,
  // which the last check settles.
  if (beat < 1 || beat > kLastTick / sf::kTicksPerBeat + 1 || tick < 0 || tick >= sf::kTicksPerBeat) return false;
  *ticks = (beat - 1) * sf::kTicksPerBeat + tick;
  return *ticks <= kLastTick;
}

bool parseHexBytes(const std::string& text, std::vector<uint8_t>* out) {
  if (text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = text.substr(i, 2);
    const long byte = std::strtol(pair.c_str(), &end, 16);
    if (*end != 0) return false;
    out->push_back(static_cast<uint8_t>(byte));
  }
  return true;
}

// The fields of one event line, read by name with their ranges.
class EventFields {
 public:
  EventFields(const Words& words, std::string* error) : words_(words), error_(error) {}

  // Starts at field 2, since 0 is the time and 1 the event's name. The key counts as asked for
  // even when it is missing, and of two fields with one name the first is read. A missing optional
  // field returns true and leaves *value as the caller set it.
  bool Number(const char* key, int64_t low, int64_t high, int64_t* value, bool optional = false) {
    used_.push_back(key);
    for (size_t i = 2; i < words_.fields.size(); ++i) {
      if (words_.fields[i].first != key) continue;
      if (!parseInteger(words_.fields[i].second, value) || *value < low || *value > high) {
        return Fail(std::string("'") + key + "' needs a number in " + std::to_string(low) + ".." + std::to_string(high));
      }
      return true;
    }
    if (optional) return true;
    return Fail(std::string("missing '") + key + "='");
  }

  bool Text(const char* key, std::string* value) {
    used_.push_back(key);
    for (size_t i = 2; i < words_.fields.size(); ++i) {
      if (words_.fields[i].first == key) {
        *value = words_.fields[i].second;
        return true;
      }
    }
    return Fail(std::string("missing '") + key + "='");
  }

  // Does not mark the key as used: a caller must also read it with Number or Text, or AllUsed
  // reports it as unknown.
  bool Has(const char* key) const {
    for (size_t i = 2; i < words_.fields.size(); ++i) {
      if (words_.fields[i].first == key) return true;
    }
    return false;
  }

  // Every field was asked for: catches misspelt names.
  bool AllUsed() {
    for (size_t i = 2; i < words_.fields.size(); ++i) {
      if (std::find(used_.begin(), used_.end(), words_.fields[i].first) == used_.end()) {
        return Fail("unknown field '" + words_.fields[i].first + "'");
      }
    }
    return true;
  }

  bool Fail(const std::string& message) {
    *error_ = message;
    return false;
  }

 private:
  const Words& words_;
  std::string* error_;
  std::vector<std::string> used_;
};

// A sound-system message: 0x7D, code, channel byte, payload, closing byte.
std::vector<uint8_t> message(uint8_t code, int channel, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> data = {sf::kMessageMark, code, static_cast<uint8_t>(channel)};
  data.insert(data.end(), payload.begin(), payload.end());
  data.push_back(sf::kMessageClose);
  std::vector<uint8_t> event = {sf::kSysEx};
  appendVarLen(&event, static_cast<uint32_t>(data.size()));
  event.insert(event.end(), data.begin(), data.end());
  return event;
}

// Bytes sent as two nibbles each, high first.
std::vector<uint8_t> packed(std::initializer_list<int> bytes) {
  // 200 is 0xC8 and comes out as 12, 8. Only the low 8 bits of a number survive, so a wider one
  // must be split by the caller.
  std::vector<uint8_t> out;
  for (int byte : bytes) {
    out.push_back(static_cast<uint8_t>((byte >> 4) & 0x0F));
    out.push_back(static_cast<uint8_t>(byte & 0x0F));
  }
  return out;
}

std::vector<uint8_t> packedWords(int first, std::initializer_list<int> words) {
  // The first number is one byte and the words two each, so three words give 2 + 3 x 4 = 14
  // nibbles; 300 is 0x012C and becomes 0, 1, 2, 12.
  std::vector<uint8_t> out = packed({first});
  for (int word : words) {
    const std::vector<uint8_t> two = packed({(word >> 8) & 0xFF, word & 0xFF});
    out.insert(out.end(), two.begin(), two.end());
  }
  return out;
}

struct TrackSource {
  std::vector<Event> events;
  // Cleared by 'no-end'; an 'end' line in such a track then has no effect on its bytes.
  bool end = true;            // add the end-of-track event
  // Set by an 'end' line, whose time can move the end-of-track event later than the last event but
  // does not cut events off.
  bool explicitEnd = false;
  int64_t endTime = 0;
};

// Takes the source through Line, one line at a time, then Finish. After a false from Line the
// parser must be dropped, since the refused line may have left events behind.
class MusicParser {
 public:
  explicit MusicParser(std::string* error) : error_(error) {}

  bool Line(int number, const std::string& text) {
    line_ = number;
    const Words words = splitWords(text);
    if (words.fields.empty()) return true;
    const std::string& first = words.fields[0].first;
    if (first == "gmd" && words.fields.size() == 1) {
      if (!tracks_.empty()) return Fail("'gmd' comes before the first track");
      gmd_ = true;
      return true;
    }
    if (first == "track") {
      TrackSource track;
      for (size_t i = 1; i < words.fields.size(); ++i) {
        if (words.fields[i].first != "no-end") return Fail("unknown track option '" + words.fields[i].first + "'");
        track.end = false;
      }
      tracks_.push_back(track);
      return true;
    }
    if (tracks_.empty()) return Fail("an event before the first 'track'");
    if (words.fields.size() < 2) return Fail("'" + first + "' needs an event after the time");
    int64_t time = 0;
    if (!parseTime(first, &time)) return Fail("bad time '" + first + "' (B:T with beat from 1, or ticks)");
    return EventLine(time, words);
  }

  // Works outwards because each chunk states the length of its data: tracks into the list, the
  // list into 'GMD ' when asked for, then into 'SOU '. *contents is set last, so a failure leaves
  // it as it was.
  bool Finish(std::vector<uint8_t>* contents) {
    if (tracks_.empty()) return Fail("no track");
    std::vector<uint8_t> list;
    std::vector<uint8_t> header;
    header.push_back(static_cast<uint8_t>(tracks_.size() >> 8));
    header.push_back(static_cast<uint8_t>(tracks_.size()));
    header.push_back(static_cast<uint8_t>(sf::kTicksPerBeat >> 8));
    header.push_back(static_cast<uint8_t>(sf::kTicksPerBeat & 0xFF));
    const std::vector<uint8_t> mdhd = MakeSoundChunk(sf::kTagMDhd, header);
    list.insert(list.end(), mdhd.begin(), mdhd.end());
    for (TrackSource& track : tracks_) {
      const std::vector<uint8_t> chunk = MakeSoundChunk(sf::kTagMTrk, TrackBytes(&track));
      list.insert(list.end(), chunk.begin(), chunk.end());
    }
    if (gmd_) list = MakeSoundChunk(sf::kTagGMD, list);
    *contents = MakeSoundContents(list);
    return true;
  }

 private:
  // The message may be *error_ itself, as when EventLine passes on what EventFields left there;
  // the new text is built in full before it is assigned.
  bool Fail(const std::string& message) {
    *error_ = "line " + std::to_string(line_) + ": " + message;
    return false;
  }

  void Add(int64_t time, std::vector<uint8_t> bytes, int order = 1) {
    tracks_.back().events.push_back(Event{time, order, line_, std::move(bytes)});
  }

  // Each branch chains its reads with &&, so the first field that is missing or out of range stops
  // the rest and supplies the message. The shared tail adds the line number and then refuses
  // fields that the event did not ask for, such as ch= on a tempo.
  bool EventLine(int64_t time, const Words& words) {
    const std::string& name = words.fields[1].first;
    EventFields f(words, error_);
    int64_t ch = 0, a = 0, b = 0, c = 0, d = 0, e = 0;
    auto channel = [&] { return f.Number("ch", 0, 15, &ch); };
    bool ok = true;
    if (name == "note") {
      ok = channel() && f.Number("key", 0, 127, &a) && f.Number("vel", 1, 127, &b) && f.Number("len", 1, 1 << 27, &c);
      // Start and length are each in range by now, but their sum can still pass the last tick:
      // start 268435455 with len 1 does.
      if (ok && time + c > kLastTick) return Fail("a note may not end after tick " + std::to_string(kLastTick));
      if (ok) {
        Add(time, {static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(a), static_cast<uint8_t>(b)});
        const bool zero = f.Has("off");
        std::string off;
        // Has is asked first because Text would fail on a note without the field; Text is still
        // needed to mark 'off' as used.
        if (zero && (!f.Text("off", &off) || off != "zero")) return Fail("'off' takes only 'zero'");
        // The release has order 0, so it sorts before an event that starts at the same tick, and a
        // repeated key is let go before it is struck again. With off=zero it is a note-on of
        // velocity 0 instead of a note-off.
        Add(time + c,
            zero ? std::vector<uint8_t>{static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(a), 0}
                 : std::vector<uint8_t>{static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(a), 64},
            0);
      }
    } else if (name == "on" || name == "off") {
      ok = channel() && f.Number("key", 0, 127, &a) && f.Number("vel", 0, 127, &b, name == "off");
      if (ok) {
        // A missing vel and an explicit vel=0 both leave 0 in b; just the missing one becomes 64.
        if (name == "off" && !f.Has("vel")) b = 64;
        Add(time, {static_cast<uint8_t>((name == "on" ? 0x90 : 0x80) | ch), static_cast<uint8_t>(a),
                   static_cast<uint8_t>(b)});
      }
    } else if (name == "control") {
      ok = channel() && f.Number("num", 0, 127, &a) && f.Number("value", 0, 127, &b);
      if (ok) Add(time, {static_cast<uint8_t>(0xB0 | ch), static_cast<uint8_t>(a), static_cast<uint8_t>(b)});
    } else if (name == "program") {
      ok = channel() && f.Number("value", 0, 127, &a);
      if (ok) Add(time, {static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(a)});
    } else if (name == "bend") {
      ok = channel() && f.Number("value", -8192, 8191, &a);
      if (ok) {
        // Moves the range to 0..16383 and sends it as two 7-bit halves, low one first: a bend of 0
        // is 8192, so 0x00, 0x40.
        const int raw = static_cast<int>(a) + 8192;
        Add(time, {static_cast<uint8_t>(0xE0 | ch), static_cast<uint8_t>(raw & 0x7F), static_cast<uint8_t>(raw >> 7)});
      }
    } else if (name == "tempo") {
      ok = f.Number("value", 1, 0xFFFFFF, &a);
      if (ok) {
        Add(time, {sf::kMeta, sf::kMetaTempo, 3, static_cast<uint8_t>(a >> 16), static_cast<uint8_t>(a >> 8),
                   static_cast<uint8_t>(a)});
      }
    } else if (name == "marker") {
      std::string ids;
      ok = f.Text("ids", &ids);
      std::vector<uint8_t> markers;
      std::stringstream list(ids);
      std::string id;
      // An empty id between two commas is refused by parseInteger, while a comma at the very end
      // is passed over because getline finds nothing after it.
      while (ok && std::getline(list, id, ',')) {
        int64_t value = 0;
        if (!parseInteger(id, &value) || value < 0 || value > 255) return Fail("marker ids are 0-255, separated by ','");
        markers.push_back(static_cast<uint8_t>(value));
      }
      if (ok && markers.empty()) return Fail("a marker needs at least one id");
      if (ok) Add(time, message(sf::kMsgMarkers, 0, markers));
    } else if (name == "jump-hook") {
      ok = f.Number("id", 0, 255, &a) && f.Number("track", 0, 0xFFFF, &b) && f.Number("beat", 0, 0xFFFF, &c) &&
           f.Number("tick", 0, 0xFFFF, &d);
      if (ok) Add(time, message(sf::kMsgJumpHook, 0, packedWords(static_cast<int>(a), {int(b), int(c), int(d)})));
    } else if (name == "transpose-hook" || name == "part-transpose-hook") {
      const bool part = name == "part-transpose-hook";
      // Without 'part-' the channel is not read: ch stays 0, and a ch= on the line is reported as
      // an unknown field.
      ok = (!part || channel()) && f.Number("id", 0, 255, &a) && f.Number("relative", 0, 1, &b) &&
           f.Number("semitones", -128, 127, &c);
      if (ok) {
        // Negative semitones go out as their low 8 bits: -2 is 0xFE, so 15, 14.
        Add(time, message(part ? sf::kMsgPartTransposeHook : sf::kMsgTransposeHook, static_cast<int>(ch),
                          packed({int(a), int(b), int(c) & 0xFF})));
      }
    } else if (name == "part-on-hook" || name == "part-volume-hook" || name == "program-hook") {
      const char* key = name == "part-on-hook" ? "on" : name == "part-volume-hook" ? "volume" : "program";
      const uint8_t code = name == "part-on-hook"       ? sf::kMsgPartOnHook
                           : name == "part-volume-hook" ? sf::kMsgPartVolumeHook
                                                        : sf::kMsgProgramHook;
      ok = channel() && f.Number("id", 0, 255, &a) && f.Number(key, 0, 255, &b);
      if (ok) Add(time, message(code, static_cast<int>(ch), packed({int(a), int(b)})));
    } else if (name == "loop") {
      std::string start, end;
      int64_t startTicks = 0, endTicks = 0;
      ok = f.Number("count", 0, 0xFFFF, &a) && f.Text("start", &start) && f.Text("end", &end);
      // parseTime also takes plain ticks, so the colon is looked for separately: start=10 parses
      // but is refused.
      if (ok && (!parseTime(start, &startTicks) || !parseTime(end, &endTicks) || start.find(':') == std::string::npos ||
                 end.find(':') == std::string::npos)) {
        return Fail("loop start= and end= are B:T");
      }
      if (ok) {
        // Turns ticks back into a beat from 1 and the tick within it: 3:0 became 960 ticks and
        // gives 3 and 0 again.
        const int sb = static_cast<int>(startTicks / sf::kTicksPerBeat + 1), st = static_cast<int>(startTicks % sf::kTicksPerBeat);
        const int eb = static_cast<int>(endTicks / sf::kTicksPerBeat + 1), et = static_cast<int>(endTicks % sf::kTicksPerBeat);
        std::vector<uint8_t> payload = packed({int(a) >> 8, int(a) & 0xFF});
        const std::vector<uint8_t> rest = packed({sb >> 8, sb & 0xFF, st >> 8, st & 0xFF, eb >> 8, eb & 0xFF, et >> 8, et & 0xFF});
        payload.insert(payload.end(), rest.begin(), rest.end());
        Add(time, message(sf::kMsgSetLoop, 0, payload));
      }
    } else if (name == "clear-loop") {
      Add(time, message(sf::kMsgClearLoop, 0, {}));
    } else if (name == "bank-program") {
      ok = channel() && f.Number("bank", 0, 15 * 16 + 15, &a) && f.Number("program", 0, 255, &b);
      if (ok) {
        // Bank and program form one 16-bit number, sent as four nibbles, highest first: bank 1 and
        // program 130 give 0x0182, so 0, 1, 8, 2.
        const int value = static_cast<int>((a << 8) | b);
        Add(time, message(sf::kMsgBankProgram, static_cast<int>(ch),
                          {static_cast<uint8_t>(value >> 12), static_cast<uint8_t>((value >> 8) & 15),
                           static_cast<uint8_t>((value >> 4) & 15), static_cast<uint8_t>(value & 15)}));
      }
    } else if (name == "sysex" || name == "raw" || name == "meta") {
      std::string hex;
      std::vector<uint8_t> data;
      ok = (name != "meta" || f.Number("type", 0, 255, &e)) && f.Text("hex", &hex);
      if (ok && !parseHexBytes(hex, &data)) return Fail("bad hex bytes");
      if (ok) {
        std::vector<uint8_t> bytes;
        if (name == "sysex") bytes.push_back(sf::kSysEx);
        if (name == "meta") bytes = {sf::kMeta, static_cast<uint8_t>(e)};
        // A 'raw' event goes out as given, so its hex brings any status or length bytes itself. A
        // 'sysex' gets its start byte and length here, but a closing byte has to be in the hex.
        if (name != "raw") appendVarLen(&bytes, static_cast<uint32_t>(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
        Add(time, bytes);
      }
    } else if (name == "end") {
      // Adds no event, only a time for TrackBytes; a second 'end' in the track replaces the first.
      tracks_.back().explicitEnd = true;
      tracks_.back().endTime = time;
    } else {
      return Fail("unknown event '" + name + "'");
    }
    if (!ok) return Fail(*error_);
    return f.AllUsed() || Fail(*error_);
  }

  std::vector<uint8_t> TrackBytes(TrackSource* track) {
    // Source lines may come in any time order. Without the sort a delta could be negative and wrap
    // to a huge unsigned number; a stable sort also keeps events of equal time and order in the
    // order of their lines.
    std::stable_sort(track->events.begin(), track->events.end(), [](const Event& x, const Event& y) {
      return x.time != y.time ? x.time < y.time : x.order < y.order;
    });
    int64_t last = 0;
    for (const Event& event : track->events) last = std::max(last, event.time);
    if (track->explicitEnd) last = std::max(last, track->endTime);
    std::vector<uint8_t> bytes;
    int64_t now = 0;
    for (const Event& event : track->events) {
      appendVarLen(&bytes, static_cast<uint32_t>(event.time - now));
      now = event.time;
      bytes.insert(bytes.end(), event.bytes.begin(), event.bytes.end());
    }
    if (track->end) {
      // The distance from the last event to the end, which is 0 unless an 'end' line asks for a
      // later time.
      appendVarLen(&bytes, static_cast<uint32_t>(last - now));
      bytes.insert(bytes.end(), {sf::kMeta, sf::kMetaEndOfTrack, 0});
    }
    return bytes;
  }

  std::string* error_;
  int line_ = 0;
  bool gmd_ = false;
  std::vector<TrackSource> tracks_;
};

}  // namespace

// The length leaves out the 8 bytes of tag and length, and no padding follows data of odd size: 13
// bytes of data make a chunk of 21.
std::vector<uint8_t> MakeSoundChunk(uint32_t tag, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  appendTag(&out, tag);
  appendBE32(&out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> MakeSoundContents(const std::vector<uint8_t>& chunkList) {
  return MakeSoundChunk(sf::kTagSOU, chunkList);
}

// The length counts the samples and the trailer but not the head, and is stored low byte first,
// unlike the chunk lengths: 2 samples give 4 in a record of 36 bytes.
std::vector<uint8_t> MakeEffectRecord(const std::vector<uint8_t>& samples, uint8_t rateCode) {
  std::vector<uint8_t> record(sf::kEffectSamples, 0);
  const uint32_t length = static_cast<uint32_t>(samples.size()) + 2;
  record[sf::kEffectLength] = static_cast<uint8_t>(length);
  record[sf::kEffectLength + 1] = static_cast<uint8_t>(length >> 8);
  record[sf::kEffectLength + 2] = static_cast<uint8_t>(length >> 16);
  record[sf::kEffectRate] = rateCode;
  record.insert(record.end(), samples.begin(), samples.end());
  record.insert(record.end(), sf::kEffectTrailer, 0);
  return record;
}

std::vector<uint8_t> MakeDigitalSound(const std::vector<uint8_t>& samples, uint8_t rateCode, uint8_t priority) {
  std::vector<uint8_t> header(sf::kWVhdSize, 0);
  header[sf::kWVhdPriority] = priority;
  std::vector<uint8_t> list = MakeSoundChunk(sf::kTagWVhd, header);
  const std::vector<uint8_t> data = MakeSoundChunk(sf::kTagWVdt, MakeEffectRecord(samples, rateCode));
  list.insert(list.end(), data.begin(), data.end());
  return MakeSoundContents(list);
}

// Stops at the first line that fails. Blank and comment lines are counted too, so the number in a
// message matches the source.
bool BuildMusicSound(const std::string& text, std::vector<uint8_t>* contents, std::string* error) {
  MusicParser parser(error);
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!parser.Line(number, line)) return false;
  }
  return parser.Finish(contents);
}

std::vector<uint8_t> BuildDigitalSoundFile(const std::vector<std::vector<uint8_t>>& records,
                                           std::vector<uint32_t>* offsets) {
  std::vector<uint8_t> file;
  appendTag(&file, sf::kTagMSOU);
  uint8_t word[4];
  qon::StoreLE32(word, static_cast<uint32_t>(records.size()));
  file.insert(file.end(), word, word + 4);
  // The records start after the tag, the count and the table: two records give 8 + 4 x 2 = 16.
  // Each later offset adds the size of the record before it, so the records must be written in the
  // table's order.
  uint32_t at = static_cast<uint32_t>(8 + 4 * records.size());
  for (const std::vector<uint8_t>& record : records) {
    qon::StoreLE32(word, at);
    file.insert(file.end(), word, word + 4);
    // Appended, so a vector that is not empty keeps its old entries before these.
    if (offsets) offsets->push_back(at);
    at += static_cast<uint32_t>(record.size());
  }
  for (const std::vector<uint8_t>& record : records) file.insert(file.end(), record.begin(), record.end());
  return file;
}

}  // namespace classic_builder
