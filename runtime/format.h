#pragma once
// qon::Format: the positional formatter for names and messages.
//
//   qon::Format(output, "{0}/{1:D4}", name, 2015);
//
// Placeholders {0}..{8} take the arguments in order; {9} prints nothing; "{{"
// and "}}" print braces. After the index an optional ":" gives a type letter
// and an optional precision of at most two characters:
//   G g D d  decimal; precision = at least that many digits
//   F f      integer, a point and `precision` zeros (default 2)
//   E e      the value as a double in C exponent form (default precision 6)
//   X x      hexadecimal of the value widened to 64 bits
//   S s      text (numbers print nothing)
// Text arguments print whole, or at most `precision` characters when it is
// above 0, whatever the letter; a null text prints "(null)".
// A malformed placeholder or a lone "}" stops formatting; the output keeps
// what was written before it. The output never grows: it is cut at its
// capacity. Formatting allocates nothing.

#include <cstdint>

#include "runtime/fixed_string.h"
#include "runtime/string_base.h"

namespace qon {

// One parsed placeholder.
struct FormatSpec {
  enum Type : int32_t { kG = 0, kLowerG = 1, kD = 2, kF = 3, kE = 4, kLowerE = 5, kX = 6, kLowerX = 7, kS = 8 };
  int32_t index;
  int32_t precision;
  int32_t type;
};

// One argument slot: the value with the kind its writer needs.
struct FormatArg {
  enum Kind : uint8_t { kCString, kString, kInt32, kUInt32, kInt16, kUInt8 };

  FormatArg() : kind(kInt32), int32(0) {}
  FormatArg(const char* value) : kind(kCString), cstring(value) {}  // NOLINT: implicit by design
  FormatArg(const StringBase& value) : kind(kString), string(&value) {}  // NOLINT
  FormatArg(int32_t value) : kind(kInt32), int32(value) {}             // NOLINT
  FormatArg(uint32_t value) : kind(kUInt32), uint32(value) {}          // NOLINT
  FormatArg(int16_t value) : kind(kInt16), int16(value) {}             // NOLINT
  FormatArg(uint8_t value) : kind(kUInt8), uint8(value) {}             // NOLINT

  Kind kind;
  union {
    const char* cstring;
    const StringBase* string;
    int32_t int32;
    uint32_t uint32;
    int16_t int16;
    uint8_t uint8;
  };
};

// The nine slots of one call; slots not supplied are the 32-bit integer 0.
struct FormatArgs {
  static constexpr int kCount = 9;
  FormatArg slots[kCount];
};

// Formats into `output` (cleared first) and returns it.
StringBase& FormatWithArgs(StringBase& output, const char* format, const FormatArgs& args);

template <typename... Args>
StringBase& Format(StringBase& output, const char* format, const Args&... args) {
  static_assert(sizeof...(Args) <= FormatArgs::kCount, "at most nine arguments");
  const FormatArgs slots{{FormatArg(args)...}};
  return FormatWithArgs(output, format, slots);
}

// Formats one C text argument into a string of its own.
FixedString<255> Format(const char* format, const char* argument);

// Copies literal text up to the next placeholder and parses it into `spec`.
// True with spec.index -1 when the format text or the output ended first;
// false on a malformed placeholder or a lone "}".
bool FormatNextPlaceholder(StringBase& output, FormatSpec& spec, const char*& cursor, int32_t maximumIndex);

// An optional sign and at least one decimal digit; the cursor ends after the
// last digit. Values beyond the 32-bit range saturate.
bool FormatParseInt(int32_t& value, const char*& cursor);

// Argument writers by kind.
void FormatArgCString(StringBase& output, const char* value, const FormatSpec& spec);
void FormatArgString(StringBase& output, const StringBase* value, const FormatSpec& spec);
void FormatArgInt32(StringBase& output, int32_t value, const FormatSpec& spec);
void FormatArgUInt32(StringBase& output, uint32_t value, const FormatSpec& spec);
void FormatArgInt16(StringBase& output, int16_t value, const FormatSpec& spec);
void FormatArgUInt8(StringBase& output, uint8_t value, const FormatSpec& spec);

// Number writers over 64-bit values; `precision` as in the placeholder.
void FormatSigned(StringBase& output, int64_t value, int32_t precision);
void FormatUnsigned(StringBase& output, uint64_t value, int32_t precision);
void FormatSignedFixed(StringBase& output, int64_t value, int32_t precision);
void FormatUnsignedFixed(StringBase& output, uint64_t value, int32_t precision);
void FormatHex(StringBase& output, uint64_t value, int32_t precision, bool upperCase);
void FormatExponent(StringBase& output, double value, int32_t precision, bool upperCase);
void FormatUnsignedExponent(StringBase& output, uint64_t value, int32_t precision, bool upperCase);

}  // namespace qon
