/*
 * Turns a format text and up to nine typed arguments into characters appended to a caller's
 * string. FormatWithArgs alternates between FormatNextPlaceholder, which copies literal text and
 * parses one placeholder, and WriteArg, which picks the writer for the argument's kind. Integers
 * are widened to 64 bits and then dispatched on the type letter, and numbers are printed through
 * snprintf into a local buffer. The cursor and the output are the state passed along; a full
 * output or a malformed placeholder ends the run.
 */
#include "runtime/format.h"

#include <cinttypes>
#include <cstdio>

namespace qon {
namespace {

// Room for the longest number text: a sign, 20 digits and 99 digits of
// precision.
constexpr int kNumberBufferSize = 160;

// One past the last slot: 0 to 8 hold arguments, {9} parses but writes nothing, and {10} is
// rejected and stops formatting.
constexpr int32_t kMaximumIndex = 9;

// snprintf into a local buffer, always terminated, then appended (and so cut
// at the output's capacity like any text).
template <typename... Values>
void AppendPrinted(StringBase& output, const char* format, Values... values) {
  char buffer[kNumberBufferSize];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // The format is a parameter here, so the compiler cannot match it to the values. Callers must
  // pass a literal whose conversions fit the argument types exactly, which is why they convert to
  // long long and int first.
  std::snprintf(buffer, sizeof(buffer), format, values...);
#pragma GCC diagnostic pop
  output.Append(buffer);
}

void AppendText(StringBase& output, const char* text, const FormatSpec& spec) {
  // The replacement text obeys the precision too: a null with S3 prints "(nu".
  if (text == nullptr) text = "(null)";
  if (spec.precision > 0) {
    output.Append(text, static_cast<uint16_t>(spec.precision));
  } else {
    output.Append(text);
  }
}

void WriteSigned(StringBase& output, int64_t value, const FormatSpec& spec) {
  switch (spec.type) {
    case FormatSpec::kG:
    case FormatSpec::kLowerG:
    case FormatSpec::kD:
      FormatSigned(output, value, spec.precision);
      break;
    case FormatSpec::kF:
      FormatSignedFixed(output, value, spec.precision);
      break;
    case FormatSpec::kE:
    case FormatSpec::kLowerE:
      FormatExponent(output, static_cast<double>(value), spec.precision, spec.type == FormatSpec::kE);
      break;
    case FormatSpec::kX:
    case FormatSpec::kLowerX:
      // The cast keeps the sign-extended bits, so an int32 of -1 prints sixteen F digits.
      FormatHex(output, static_cast<uint64_t>(value), spec.precision, spec.type == FormatSpec::kX);
      break;
    default:  // S: numbers print nothing
      break;
  }
}

void WriteUnsigned(StringBase& output, uint64_t value, const FormatSpec& spec) {
  switch (spec.type) {
    case FormatSpec::kG:
    case FormatSpec::kLowerG:
    case FormatSpec::kD:
      FormatUnsigned(output, value, spec.precision);
      break;
    case FormatSpec::kF:
      FormatUnsignedFixed(output, value, spec.precision);
      break;
    case FormatSpec::kE:
    case FormatSpec::kLowerE:
      FormatUnsignedExponent(output, value, spec.precision, spec.type == FormatSpec::kE);
      break;
    case FormatSpec::kX:
    case FormatSpec::kLowerX:
      FormatHex(output, value, spec.precision, spec.type == FormatSpec::kX);
      break;
    default:
      break;
  }
}

void WriteArg(StringBase& output, const FormatArg& arg, const FormatSpec& spec) {
  switch (arg.kind) {
    case FormatArg::kCString:
      FormatArgCString(output, arg.cstring, spec);
      break;
    case FormatArg::kString:
      FormatArgString(output, arg.string, spec);
      break;
    case FormatArg::kInt32:
      FormatArgInt32(output, arg.int32, spec);
      break;
    case FormatArg::kUInt32:
      FormatArgUInt32(output, arg.uint32, spec);
      break;
    case FormatArg::kInt16:
      FormatArgInt16(output, arg.int16, spec);
      break;
    case FormatArg::kUInt8:
      FormatArgUInt8(output, arg.uint8, spec);
      break;
  }
}

// The type letter after ":" and the precision it implies when none is given.
bool ParseTypeLetter(char letter, FormatSpec& spec) {
  // The precision set here is a starting value that digits after the letter replace. Letters that
  // set none leave the 0 from ParsePlaceholder. Text arguments use it as well, so {0:E} cuts
  // "abcdefgh" to "abcdef".
  switch (letter) {
    case 'D':
    case 'd':
      spec.type = FormatSpec::kD;
      return true;
    case 'E':
      spec.type = FormatSpec::kE;
      spec.precision = 6;
      return true;
    case 'e':
      spec.type = FormatSpec::kLowerE;
      spec.precision = 6;
      return true;
    case 'F':
    case 'f':
      spec.type = FormatSpec::kF;
      spec.precision = 2;
      return true;
    case 'G':
      spec.type = FormatSpec::kG;
      return true;
    case 'g':
      spec.type = FormatSpec::kLowerG;
      return true;
    case 'S':
    case 's':
      spec.type = FormatSpec::kS;
      return true;
    case 'X':
      spec.type = FormatSpec::kX;
      return true;
    case 'x':
      spec.type = FormatSpec::kLowerX;
      return true;
    default:
      return false;
  }
}

// After the "{": index, optional ":" with type and precision, then "}".
bool ParsePlaceholder(FormatSpec& spec, const char*& cursor, int32_t maximumIndex) {
  int32_t index = 0;
  // The integer parser accepts a sign, so {-1} has to be refused here; {} fails because at least
  // one digit is needed.
  if (!FormatParseInt(index, cursor) || index < 0) return false;
  spec.precision = 0;
  spec.type = FormatSpec::kG;
  if (*cursor == ':') {
    ++cursor;
    if (!ParseTypeLetter(*cursor, spec)) return false;
    ++cursor;
    if (*cursor != '}') {
      const char* start = cursor;
      int32_t precision = 0;
      // The length check counts characters, sign included: D99 and D+1 pass, D100 and D+10 fail.
      // Precision thus stays at 99 or below, which kNumberBufferSize relies on.
      if (!FormatParseInt(precision, cursor) || precision < 0 || cursor - start > 2) return false;
      spec.precision = precision;
    }
  }
  if (*cursor != '}') return false;
  ++cursor;
  if (index > maximumIndex) return false;
  spec.index = index;
  return true;
}

}  // namespace

bool FormatParseInt(int32_t& value, const char*& cursor) {
  // Works on a copy so that a failed parse leaves the caller's cursor and value unchanged.
  const char* p = cursor;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  if (*p < '0' || *p > '9') return false;
  int64_t result = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    result = result * 10 + (*p - '0');
    // Clamping after each digit keeps the 64-bit sum from overflowing however long the number is:
    // 99999999999 ends as 2147483647.
    if (result > INT32_MAX) result = INT32_MAX;
  }
  cursor = p;
  value = static_cast<int32_t>(negative ? -result : result);
  return true;
}

bool FormatNextPlaceholder(StringBase& output, FormatSpec& spec, const char*& cursor, int32_t maximumIndex) {
  // Set first so that a true result without a placeholder can be told from one with index 0.
  spec.index = -1;
  // A full output ends the scan too, with true and index -1, since nothing more could be written.
  while (*cursor != '\0' && output.GetLength() < output.GetCapacity()) {
    const char c = *cursor;
    if (c == '{') {
      // Doubled braces are tested before a placeholder is opened, so "{{{0}}}" reads as a brace,
      // the placeholder {0} and a brace.
      if (cursor[1] == '{') {
        output.AppendChar('{');
        cursor += 2;
        continue;
      }
      ++cursor;
      return ParsePlaceholder(spec, cursor, maximumIndex);
    }
    if (c == '}') {
      if (cursor[1] != '}') return false;
      output.AppendChar('}');
      cursor += 2;
      continue;
    }
    output.AppendChar(c);
    ++cursor;
  }
  return true;
}

StringBase& FormatWithArgs(StringBase& output, const char* format, const FormatArgs& args) {
  // Text arguments are held as pointers and read only after this, so none may point into output
  // itself.
  output.Clear();
  if (format == nullptr) return output;
  const char* cursor = format;
  while (*cursor != '\0' && output.GetLength() < output.GetCapacity()) {
    FormatSpec spec{-1, 0, FormatSpec::kG};
    if (!FormatNextPlaceholder(output, spec, cursor, kMaximumIndex)) break;
    // Index -1 means the text or the room ran out, and 9 has no slot; both write nothing.
    if (spec.index >= 0 && spec.index < FormatArgs::kCount) WriteArg(output, args.slots[spec.index], spec);
  }
  return output;
}

FixedString<255> Format(const char* format, const char* argument) {
  FixedString<255> output;
  Format(output, format, argument);
  return output;
}

void FormatArgCString(StringBase& output, const char* value, const FormatSpec& spec) {
  AppendText(output, value, spec);
}

void FormatArgString(StringBase& output, const StringBase* value, const FormatSpec& spec) {
  AppendText(output, value == nullptr ? nullptr : value->CStr(), spec);
}

void FormatArgInt32(StringBase& output, int32_t value, const FormatSpec& spec) { WriteSigned(output, value, spec); }

void FormatArgUInt32(StringBase& output, uint32_t value, const FormatSpec& spec) {
  WriteUnsigned(output, value, spec);
}

void FormatArgInt16(StringBase& output, int16_t value, const FormatSpec& spec) { WriteSigned(output, value, spec); }

void FormatArgUInt8(StringBase& output, uint8_t value, const FormatSpec& spec) { WriteUnsigned(output, value, spec); }

void FormatSigned(StringBase& output, int64_t value, int32_t precision) {
  const long long v = value;
  if (precision > 0) {
    AppendPrinted(output, "%.*lli", static_cast<int>(precision), v);
  } else {
    AppendPrinted(output, "%lli", v);
  }
}

void FormatUnsigned(StringBase& output, uint64_t value, int32_t precision) {
  const unsigned long long v = value;
  if (precision > 0) {
    AppendPrinted(output, "%.*llu", static_cast<int>(precision), v);
  } else {
    AppendPrinted(output, "%llu", v);
  }
}

void FormatSignedFixed(StringBase& output, int64_t value, int32_t precision) {
  // A precision of 0 means the default two places.
  const int places = precision > 0 ? static_cast<int>(precision) : 2;
  // Printing the integer 0 with a precision gives that many zeros, so 3 with three places becomes
  // "3.000". No fraction is ever computed.
  AppendPrinted(output, "%lli.%.*d", static_cast<long long>(value), places, 0);
}

void FormatUnsignedFixed(StringBase& output, uint64_t value, int32_t precision) {
  const int places = precision > 0 ? static_cast<int>(precision) : 2;
  AppendPrinted(output, "%llu.%.*d", static_cast<unsigned long long>(value), places, 0);
}

void FormatHex(StringBase& output, uint64_t value, int32_t precision, bool upperCase) {
  const unsigned long long v = value;
  if (precision > 0) {
    AppendPrinted(output, upperCase ? "%.*llX" : "%.*llx", static_cast<int>(precision), v);
  } else {
    AppendPrinted(output, upperCase ? "%llX" : "%llx", v);
  }
}

void FormatExponent(StringBase& output, double value, int32_t precision, bool upperCase) {
  // Without a precision C prints six places, so E0 gives the same result as E.
  if (precision > 0) {
    AppendPrinted(output, upperCase ? "%.*E" : "%.*e", static_cast<int>(precision), value);
  } else {
    AppendPrinted(output, upperCase ? "%E" : "%e", value);
  }
}

void FormatUnsignedExponent(StringBase& output, uint64_t value, int32_t precision, bool upperCase) {
  // Integers beyond 2 to the 53rd may be rounded by the conversion to double.
  FormatExponent(output, static_cast<double>(value), precision, upperCase);
}

}  // namespace qon
