/*
 * Turns a message holding escape codes into the text to print, with numbers, verb names, object or
 * actor names and string arrays filled in. A text is first looked up in the localisation, then
 * pushed on the message stack and walked there byte by byte into a bounded TextOutput. Names and
 * string arrays take the same path again, nested above the text that refers to them, so each level
 * must pop exactly what it pushed. The language flag in the localisation state holds for a whole
 * expansion, nested texts included. The walkers at the end read wait codes and voice groups
 * without expanding anything.
 */
#include "classic/engine/text_expansion.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/variables.h"
#include "classic/engine/verb_ops.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_localization.h"
#include "runtime/byte_order.h"

namespace vrask {

// Sections: output, the message stack, expansion, appended values, walkers.

namespace {

constexpr int kMessageStackNumber = 6;     // temp resource
constexpr int kVoiceGroupBytes = 16;       // four code-10 escapes
constexpr int kFirstBuiltInVerb = 2;
constexpr int kLastBuiltInVerb = 10;

TalkState& talk() { return vraskState().talk; }

// The value is the low byte first, in bytes 2 and 3 of the escape: 64 00 names variable 100. All
// four bytes must be readable.
uint16_t parameter(const uint8_t* escape) { return qon::LoadLE16(escape + 2); }

// --- the message stack ---

// Pushes length bytes and a terminating zero; returns where they start. Every
// byte is checked before it is written.
int pushText(const uint8_t* text, uint32_t length) {
  uint8_t* base = getGlob(kResTemp, kMessageStackNumber);
  if (!base) fatalError("Message stack not allocated");
  const int capacity = std::min<int>(kMessageStackSize, static_cast<int>(getGlobSize(kResTemp, kMessageStackNumber)));
  TalkState& t = talk();
  const int start = t.messageStackTop;
  // The extra pass at i == length writes the zero, so a text needs length + 1 free bytes: with 500
  // bytes and the top at 490, nine characters fit and ten do not.
  for (uint32_t i = 0; i <= length; ++i) {
    if (t.messageStackTop >= capacity) fatalError("Message stack overflow");
    base[t.messageStackTop++] = i < length ? text[i] : 0;
  }
  return start;
}

// A byte of the stack, read afresh: nested expansions may move the heap.
uint8_t stackByte(int at) {
  const uint8_t* base = getGlob(kResTemp, kMessageStackNumber);
  if (!base) fatalError("Message stack not allocated");
  return base[at];
}

void expandInto(const uint8_t* text, uint32_t available, TextOutput& out);

// Expands the text pushed at start (length bytes) and pops it.
void expandFromStack(int start, uint32_t length, TextOutput& out) {
  // Nested expansions push above this text and put the top back to where they began, so the bytes
  // from start on stay intact while the loop runs.
  uint32_t i = 0;
  while (i < length && !out.full) {
    const uint8_t c = stackByte(start + static_cast<int>(i));
    if (c == 0) break;
    if (c == kAtSign) {
      ++i;
      continue;
    }
    if (c != kEscape) {
      out.put(c);
      ++i;
      continue;
    }
    if (i + 1 >= length) break;
    const uint8_t code = stackByte(start + static_cast<int>(i) + 1);
    const uint32_t bytes = escapeLength(code);
    // An escape cut short by the end of the text ends the expansion, and none of its bytes are put
    // out.
    if (i + bytes > length) break;
    uint8_t escape[4] = {kEscape, code, 0, 0};
    if (bytes == 4) {
      escape[2] = stackByte(start + static_cast<int>(i) + 2);
      escape[3] = stackByte(start + static_cast<int>(i) + 3);
    }
    switch (code) {
      case kCodeNumber: appendNumber(out, readVariable(parameter(escape))); break;
      case kCodeVerbName: appendVerbName(out, parameter(escape)); break;
      case kCodeName: appendThingName(out, parameter(escape)); break;
      case kCodeString: {
        uint32_t size = 0;
        const uint8_t* text = stringArrayText(parameter(escape), &size);
        if (text) {
          // Copied with its zero first: the array lives in the heap, which the
          // nested expansion may move.
          const uint32_t length = engineTextLength(text, size);
          // The zero goes along only if it lies inside the array; without it expandInto finds
          // length equal to available and skips the localisation.
          const std::string copy(reinterpret_cast<const char*>(text), length < size ? length + 1 : size);
          expandInto(reinterpret_cast<const uint8_t*>(copy.data()), static_cast<uint32_t>(copy.size()), out);
        }
        break;
      }
      // These stay whole in the output, parameter included, for whoever reads the expanded text.
      case kCodeAnimation:
      case kCodeVoice:
      case kCodeColour:
      case kCodeIgnored:
      case kCodeCharset: out.put(escape, 4); break;
      default:
        // Any other code is copied as its two code bytes; what follows is text.
        out.put(escape, 2);
        i += 2;
        continue;
    }
    i += bytes;
  }
  // Reached by every way out of the loop, a full output included, so the stack is popped even when
  // the text was cut.
  talk().messageStackTop = start;
}

void expandInto(const uint8_t* text, uint32_t available, TextOutput& out) {
  uint32_t length = engineTextLength(text, available);
  // The localisation is asked for exactly these bytes and their zero.
  const uint8_t* replacement = nullptr;
  uint32_t replacementLength = 0;
  // A length below available means the terminating zero was found; a text without one is expanded
  // as it stands. The replacement itself is not looked up again.
  if (length < available && findClassicLocalizedText(text, length + 1, &replacement, &replacementLength)) {
    text = replacement;
    length = engineTextLength(text, replacementLength);
  }
  const int start = pushText(text, length);
  expandFromStack(start, length, out);
}

}  // namespace

// --- output ---

bool TextOutput::put(uint8_t byte) {
  // One byte is kept back for the zero, so a size of 10 holds 9 characters. Once full is set it
  // stays set, and no later, shorter piece can land after a gap.
  if (full || length + 1 >= size) {
    full = true;
    return false;
  }
  data[length++] = byte;
  return true;
}

// All or nothing, so an escape is never split: with size 10, four bytes still fit at length 5 but
// not at 6.
bool TextOutput::put(const uint8_t* bytes, uint32_t count) {
  if (full || length + count >= size) {
    full = true;
    return false;
  }
  std::memcpy(data + length, bytes, count);
  length += count;
  return true;
}

void TextOutput::terminate() {
  if (size > 0) data[length < size ? length : size - 1] = 0;
}

// --- expansion ---

uint32_t engineTextLength(const uint8_t* text, uint32_t available) {
  uint32_t at = 0;
  while (at < available && text[at] != 0) {
    if (text[at] != kEscape) {
      ++at;
    } else {
      if (at + 1 >= available) return available;
      // This may step past the end when the last escape is cut short; the return caps it.
      at += escapeLength(text[at + 1]);
    }
  }
  return at < available ? at : available;
}

void expandMessage(const uint8_t* text, uint32_t available, TextOutput& out, bool firstLanguage) {
  ClassicLocalizationState& localization = vraskState().localization;
  // Put back afterwards, so that a caller in the middle of its own language keeps it.
  const bool wasFirst = localization.firstLanguage;
  localization.firstLanguage = firstLanguage;
  expandInto(text, available, out);
  localization.firstLanguage = wasFirst;
  out.terminate();
}

uint32_t expandText(const uint8_t* text, uint32_t available, uint8_t* out, uint32_t outSize, bool firstLanguage) {
  TextOutput output;
  output.data = out;
  output.size = outSize;
  expandMessage(text, available, output, firstLanguage);
  return output.length;
}

// --- appended values ---

void appendNumber(TextOutput& out, int value) {
  // Widened before the sign is turned, as the lowest 32-bit value has no positive counterpart in
  // an int.
  int64_t rest = value;
  if (rest < 0) {
    out.put('-');
    rest = -rest;
  }
  // Variables are 16-bit, so five digits suffice there; wider values keep all theirs.
  bool started = false;
  for (int64_t divisor = 1000000000; divisor >= 1; divisor /= 10) {
    const int digit = static_cast<int>(rest / divisor);
    rest %= divisor;
    // Leading zeros are dropped but inner ones kept, as in 105; the last divisor always prints, so
    // 0 gives "0".
    if (digit != 0 || started || divisor == 1) {
      out.put(static_cast<uint8_t>('0' + digit));
      started = true;
    }
  }
}

void appendVerbName(TextOutput& out, int variable) {
  const int id = readVariable(variable);
  if (id == 0) return;
  int slot = 0;
  // The first text verb with this id and no save id wins; slot 0 is never searched and stands for
  // not found.
  for (int i = 1; i < verbSlotCount() && slot == 0; ++i) {
    if (verbSlotId(i) == id && verbSlotSaveId(i) == 0 && verbField(i, verb_record::kKind) == kVerbText) slot = i;
  }
  if (slot == 0) return;
  const uint8_t* label = getGlob(kResVerb, slot);
  if (!label) return;
  uint32_t length = engineTextLength(label, getGlobSize(kResVerb, slot));
  ClassicLocalizationState& localization = vraskState().localization;
  const bool verbMode = id >= kFirstBuiltInVerb && id <= kLastBuiltInVerb;
  // Set only around the lookup and cleared before any output, so that other texts are not looked
  // up as built-in verbs.
  localization.builtInVerbTexts = verbMode;
  const uint8_t* replacement = nullptr;
  uint32_t replacementLength = 0;
  if (length < getGlobSize(kResVerb, slot) && findClassicLocalizedText(label, length + 1, &replacement, &replacementLength)) {
    label = replacement;
    length = engineTextLength(label, replacementLength);
  }
  localization.builtInVerbTexts = false;
  // The label is copied as it is: escapes within it are not expanded here.
  for (uint32_t i = 0; i < length; ++i) {
    if (!out.put(label[i])) return;
  }
}

void appendThingName(TextOutput& out, int variable) {
  const int number = readVariable(variable);
  if (number == 0) return;
  const std::string name = objectOrActorName(number);
  // With its zero, so that the localisation sees the exact name.
  expandInto(reinterpret_cast<const uint8_t*>(name.c_str()), static_cast<uint32_t>(name.size()) + 1, out);
}

// Returns null and leaves available alone when the variable names no loaded array. The pointer
// leads into the heap, so copy the text before anything that may move it.
const uint8_t* stringArrayText(int variable, uint32_t* available) {
  const int number = readVariable(variable);
  if (number <= 0 || number >= vraskState().data.maxs[format::kMaxsArrays] || !isGlobLoaded(kResArray, number)) {
    return nullptr;
  }
  const uint32_t size = getGlobSize(kResArray, number);
  if (size < 12) return nullptr;
  *available = size - 12;
  return getGlobData(kResArray, number);
}

// --- walkers ---

int countWaitCodes(const uint8_t* text, uint32_t n) {
  int count = 0;
  uint32_t i = 0;
  while (i < n && text[i] != 0) {
    if (text[i] != kEscape && text[i] != kEscapeAlt) {
      ++i;
      continue;
    }
    if (i + 1 >= n) break;
    if (text[i + 1] == kCodeWait) ++count;
    i += escapeLength(text[i + 1]);
  }
  return count;
}

// Needs four voice escapes back to back at the very start; otherwise the outputs stay untouched.
// Each reference is two words, low word first: 0x0201 and 0x0403 give 0x04030201.
bool readVoiceGroup(const uint8_t* text, uint32_t available, uint32_t* first, uint32_t* second) {
  if (available < kVoiceGroupBytes) return false;
  uint16_t words[4];
  for (int k = 0; k < 4; ++k) {
    const uint8_t* escape = text + 4 * k;
    if ((escape[0] != kEscape && escape[0] != kEscapeAlt) || escape[1] != kCodeVoice) return false;
    words[k] = parameter(escape);
  }
  *first = static_cast<uint32_t>(words[0]) | static_cast<uint32_t>(words[1]) << 16;
  *second = static_cast<uint32_t>(words[2]) | static_cast<uint32_t>(words[3]) << 16;
  return true;
}

// Zero stands for no voice, and the second reference is dropped.
uint32_t leadingVoiceReference(const uint8_t* text, uint32_t available) {
  uint32_t first = 0, second = 0;
  return readVoiceGroup(text, available, &first, &second) ? first : 0;
}

}  // namespace vrask
