/*
 * Turns script assembly text into Zindle byte code and hands the result to a data source.
 * AssembleUnits cuts the text into units and passes each body to AssembleCode, which feeds it line
 * by line to an Assembler. The operation table drives both the operand checks and the bytes
 * emitted, and EncodeOpcode picks the opcode form from it. Jump offsets stay blank until the whole
 * body has been read, so a body has to go through every Line call before Finish. AddUnitsToSource
 * then stores the finished units in a source whose rooms and objects already exist.
 */
#include "tools/zindle/zindle_assembler.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>

namespace zindle_asm {

// Sections: the operations, operands, one instruction, code bodies, units.

namespace {

// An operation: its signature and the opcodes it may be written with.
// Signature letters, one an operand unless noted:
//   r result variable      i indirect result variable   v variable
//   V byte value           W word value (objects too)   b byte
//   j jump label           s text                       n bit-variable number (two bytes)
//   d delay in timing steps (three bytes)               L n byte values   M n word values
//   A room numbers ending in 0 (each with bit 0x80)     #N a byte N (no operand)
// V and W are the value operands: the first, second and third of them are
// variables when the opcode has bit 0x80, 0x40, 0x20.
struct Operation {
  // The order of the letters is both the order of the operands in the text and the order of their
  // bytes after the opcode.
  const char* signature;
  // This list is also the limit on what may be written: a variable form that is absent here is
  // refused, even if that opcode exists for another operation.
  std::vector<uint8_t> opcodes;  // the first is the immediate form
};

// Built on the first call and kept for the program's life, so references into it stay valid.
// Several operations share an opcode and differ only in a fixed byte: actor-sound and
// actor-costume both use 0x13, followed after their operands by 1 and 4. The fixed bytes in a
// signature are therefore part of the operation's identity.
const std::map<std::string, Operation>& operations() {
  static const std::map<std::string, Operation> table = {
      // Variables and arithmetic.
      {"set", {"rW", {0x1A, 0x9A}}},
      {"set-byte", {"rV", {0x2C}}},
      {"set-indirect", {"iW", {0x0A, 0x8A}}},
      {"add", {"rW", {0x5A, 0xDA}}},
      {"sub", {"rW", {0x3A, 0xBA}}},
      {"add-indirect", {"iW", {0x2A, 0xAA}}},
      {"sub-indirect", {"iW", {0x6A, 0xEA}}},
      {"inc", {"r", {0x46}}},
      {"dec", {"r", {0xC6}}},
      {"set-bytes", {"rL", {0x26}}},
      {"set-words", {"rM", {0xA6}}},
      {"set-bit", {"nVV", {0x1B, 0x5B, 0x9B, 0xDB}}},
      {"get-bit", {"rnV", {0x31, 0xB1}}},
      {"random", {"rV", {0x16, 0x96}}},
      // Conditions: execution goes on when the condition holds, else it jumps.
      {"if-eq", {"vWj", {0x48, 0xC8}}},
      {"if-ne", {"vWj", {0x08, 0x88}}},
      {"if-lt", {"vWj", {0x78, 0xF8}}},
      {"if-le", {"vWj", {0x04, 0x84}}},
      {"if-gt", {"vWj", {0x44, 0xC4}}},
      {"if-ge", {"vWj", {0x38, 0xB8}}},
      {"if-zero", {"vj", {0x28}}},
      {"if-not-zero", {"vj", {0xA8}}},
      {"if-shown", {"Wj", {0x4F, 0xCF}}},
      {"if-not-shown", {"Wj", {0x0F, 0x8F}}},
      {"if-flag40", {"Wj", {0x6F, 0xEF}}},
      {"if-not-flag40", {"Wj", {0x2F, 0xAF}}},
      {"if-flag20", {"Wj", {0x1F, 0x9F}}},
      {"if-not-flag20", {"Wj", {0x5F, 0xDF}}},
      {"if-flag10", {"Wj", {0x7F, 0xFF}}},
      {"if-not-flag10", {"Wj", {0x3F, 0xBF}}},
      // Objects.
      {"set-shown", {"W", {0x07, 0x87}}},
      {"clear-shown", {"W", {0x47, 0xC7}}},
      {"set-flag40", {"W", {0x27, 0xA7}}},
      {"clear-flag40", {"W", {0x67, 0xE7}}},
      {"set-flag20", {"W", {0x57, 0xD7}}},
      {"clear-flag20", {"W", {0x17, 0x97}}},
      {"set-flag10", {"W", {0x37, 0xB7}}},
      {"clear-flag10", {"W", {0x77, 0xF7}}},
      {"set-owner", {"WV", {0x29, 0x69, 0xA9, 0xE9}}},
      {"get-owner", {"rW", {0x10, 0x90}}},
      {"if-class", {"WVj", {0x1D, 0x5D, 0x9D, 0xDD}}},
      {"set-preposition", {"WV", {0x0B, 0x4B, 0x8B, 0xCB}}},
      {"get-preposition", {"rW", {0x6C, 0xEC}}},
      {"draw-object", {"WVV", {0x05, 0x25, 0x45, 0x65, 0x85, 0xA5, 0xC5, 0xE5}}},
      {"pick-up", {"W", {0x50, 0xD0}}},
      {"rename", {"Ws", {0x54, 0xD4}}},
      {"object-at", {"rVV", {0x35, 0x75, 0xB5, 0xF5}}},
      {"actor-at", {"rVV", {0x15, 0x55, 0x95, 0xD5}}},
      // Actors.
      {"put-actor", {"VVV", {0x01, 0x21, 0x41, 0x61, 0x81, 0xA1, 0xC1, 0xE1}}},
      {"actor-room", {"VV", {0x2D, 0x6D, 0xAD, 0xED}}},
      {"put-actor-at-object", {"VW", {0x0E, 0x4E, 0x8E, 0xCE}}},
      {"walk", {"VVV", {0x1E, 0x3E, 0x5E, 0x7E, 0x9E, 0xBE, 0xDE, 0xFE}}},
      {"walk-to-actor", {"VVb", {0x0D, 0x4D, 0x8D, 0xCD}}},
      {"walk-to-object", {"VW", {0x36, 0x76, 0xB6, 0xF6}}},
      {"turn-toward", {"VW", {0x09, 0x49, 0x89, 0xC9}}},
      {"animate", {"VV", {0x11, 0x51, 0x91, 0xD1}}},
      {"set-elevation", {"VV", {0x3D, 0x7D, 0xBD, 0xFD}}},
      {"actor-sound", {"VV#1", {0x13, 0x53, 0x93, 0xD3}}},
      {"actor-remap", {"VV#2b", {0x13, 0x53, 0x93, 0xD3}}},
      {"actor-name", {"V#0#3s", {0x13, 0x93}}},
      {"actor-costume", {"VV#4", {0x13, 0x53, 0x93, 0xD3}}},
      {"actor-talk-colour", {"VV#5", {0x13, 0x53, 0x93, 0xD3}}},
      {"wait-actor", {"V", {0x3B, 0xBB}}},
      {"get-walk-box", {"rV", {0x7B, 0xFB}}},
      {"get-costume", {"rV", {0x71, 0xF1}}},
      {"get-elevation", {"rV", {0x06, 0x86}}},
      {"get-facing", {"rV", {0x63, 0xE3}}},
      {"get-moving", {"rV", {0x56, 0xD6}}},
      {"get-room", {"rV", {0x03, 0x83}}},
      {"get-x", {"rV", {0x43, 0xC3}}},
      {"get-y", {"rV", {0x23, 0xA3}}},
      {"distance", {"rWW", {0x34, 0x74, 0xB4, 0xF4}}},
      {"closest-actor", {"rW", {0x66, 0xE6}}},
      // Scripts and flow.
      {"end-script", {"", {0x00}}},
      {"yield", {"", {0x80}}},
      {"jump", {"j", {0x18}}},
      {"start-script", {"V", {0x42, 0xC2}}},
      {"chain-script", {"V", {0x4A, 0xCA}}},
      {"stop-script", {"V", {0x62, 0xE2}}},
      {"is-running", {"rV", {0x68, 0xE8}}},
      {"delay", {"d", {0x2E}}},
      {"delay-var", {"v", {0x2B}}},
      {"wait-message", {"", {0xAE}}},
      {"wait-sentences", {"", {0x4C}}},
      {"begin-cutscene", {"", {0x40}}},
      {"end-cutscene", {"", {0xC0}}},
      {"override", {"#24j", {0x58}}},
      {"restart", {"", {0x98}}},
      // Rooms, camera, display, interface.
      {"enter-room", {"V", {0x72, 0xF2}}},
      {"enter-with-ego", {"WVbb", {0x24, 0x64, 0xA4, 0xE4}}},
      {"room-alias", {"bA", {0xCC}}},
      {"set-camera", {"V", {0x32, 0xB2}}},
      {"pan-camera", {"V", {0x12, 0x92}}},
      {"follow", {"V", {0x52, 0xD2}}},
      {"camera-limits", {"VV#1", {0x33, 0x73, 0xB3, 0xF3}}},
      {"room-remap", {"VV#2", {0x33, 0x73, 0xB3, 0xF3}}},
      {"display-flags", {"V#0#0", {0x70, 0xF0}}},
      {"light-circle", {"Vb#1", {0x70, 0xF0}}},
      {"box-flags", {"Vb", {0x30, 0xB0}}},
      {"interface", {"W", {0x60, 0xE0}}},
      {"verb-delete", {"#0V", {0x7A, 0xFA}}},
      {"verb-show", {"#255bb", {0x7A}}},
      {"verb-define", {"bbbVbs", {0x7A, 0xFA}}},
      {"draw-sentence", {"", {0xAC}}},
      {"sentence", {"VWWb", {0x19, 0x39, 0x59, 0x79, 0x99, 0xB9, 0xD9, 0xF9}}},
      {"print", {"Vs", {0x14, 0x94}}},
      {"print-ego", {"s", {0xD8}}},
      // Resources, sound, saves.
      {"resource", {"Vb", {0x0C, 0x8C}}},
      {"start-sound", {"V", {0x02, 0x82}}},
      {"stop-sound", {"V", {0x3C, 0xBC}}},
      {"stop-all-sounds", {"", {0x20}}},
      {"is-sound-running", {"rV", {0x7C, 0xFC}}},
      {"save-or-load", {"rV", {0x22, 0xA2}}},
  };
  return table;
}

// No list in the table holds these three values. The check keeps a later table entry from letting
// one through EncodeOpcode.
bool isIllegal(uint8_t opcode) { return opcode == 0x6B || opcode == 0xAB || opcode == 0xEB; }

// Dropping '\r' matters for files with CRLF line ends, because std::getline removes only the '\n'.
std::string trim(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t' || text[a] == '\r')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\r')) --b;
  return text.substr(a, b - a);
}

// Accepts a number only if the whole text is used up. Base 0 lets strtol read 0x1F as hexadecimal
// and a leading 0 as octal, so 010 is 8. Callers check the range themselves, negative numbers
// included.
bool parseNumber(const std::string& text, long* value) {
  if (text.empty()) return false;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise make a good number fail.
  errno = 0;
  char* end = nullptr;
  *value = std::strtol(text.c_str(), &end, 0);
  return errno == 0 && *end == 0;
}

// Splits operands at commas outside quotes; strips a ';' comment.
bool splitOperands(const std::string& text, std::vector<std::string>* out, std::string* error) {
  std::string current;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      current.push_back(c);
      // The backslash and the character after it are copied together, so \" does not end the text.
      // The escapes stay undecoded here; encodeText resolves them later.
      if (c == '\\' && i + 1 < text.size()) {
        current.push_back(text[++i]);
      } else if (c == '"') {
        quoted = false;
      }
      continue;
    }
    // Only reached outside quotes, so a ';' or ',' within a text is kept as part of it.
    if (c == ';') break;
    if (c == '"') quoted = true;
    if (c == ',') {
      out->push_back(trim(current));
      current.clear();
      continue;
    }
    current.push_back(c);
  }
  if (quoted) {
    *error = "unterminated text";
    return false;
  }
  current = trim(current);
  // Without any text there are no operands, but after a comma an empty last one is kept. "set
  // v10," therefore yields "v10" and "", and the empty word value is refused instead of being
  // overlooked.
  if (!current.empty() || !out->empty()) out->push_back(current);
  return true;
}

// Serves both as a test and as a parser: a false result just means the operand is no variable, so
// callers can go on to try it as a number. The number has to fit the single byte that is emitted
// for it.
bool variableNumber(const std::string& text, int* number) {
  long value = 0;
  if (text.size() < 2 || text[0] != 'v' || !parseNumber(text.substr(1), &value) || value < 0 || value > 255) {
    return false;
  }
  *number = static_cast<int>(value);
  return true;
}

// A quoted text with its codes: \xNN, \\, \", {v12} a variable in decimal,
// {name v12} the name of the object in v12, {chars v12} the characters of v12 on.
bool encodeText(const std::string& operand, std::vector<uint8_t>* out, std::string* error) {
  // The size test comes first because a lone '"' would otherwise pass as both the opening and the
  // closing quote.
  if (operand.size() < 2 || operand.front() != '"' || operand.back() != '"') {
    *error = "expected a quoted text";
    return false;
  }
  const std::string text = operand.substr(1, operand.size() - 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      const char e = text[++i];
      if (e == 'x' && i + 2 < text.size()) {
        long value = 0;
        // A zero byte ends the text in the byte code, so an escaped zero would cut it short and
        // leave the rest to be read as instructions.
        if (!parseNumber("0x" + text.substr(i + 1, 2), &value) || value == 0) {
          *error = "bad \\x escape (and a text holds no 0)";
          return false;
        }
        out->push_back(static_cast<uint8_t>(value));
        // Skips the two hexadecimal digits; the loop's own increment then steps past the last of
        // them.
        i += 2;
      } else {
        // Any other escaped character stands for itself, which is how a literal quote, backslash
        // or '{' gets into a text.
        out->push_back(static_cast<uint8_t>(e));
      }
      continue;
    }
    if (c == '{') {
      const size_t close = text.find('}', i);
      if (close == std::string::npos) {
        *error = "unclosed {";
        return false;
      }
      std::istringstream words(text.substr(i + 1, close - i - 1));
      std::string first, second;
      words >> first >> second;
      // A bare {v12} has no keyword, so its first word is already the variable and code 4 applies.
      // With name or chars the variable is the second word: {name v9} becomes the bytes 6, 9.
      uint8_t code = 4;
      std::string variable = first;
      if (first == "name" || first == "chars") {
        code = first == "name" ? 6 : 7;
        variable = second;
      }
      int number = 0;
      if (!variableNumber(variable, &number)) {
        *error = "{...} names a variable: {v12}, {name v12} or {chars v12}";
        return false;
      }
      out->push_back(code);
      out->push_back(static_cast<uint8_t>(number));
      // Continues after the closing brace, so nothing between the braces is also emitted as plain
      // characters.
      i = close;
      continue;
    }
    out->push_back(static_cast<uint8_t>(c));
  }
  out->push_back(0);
  return true;
}

// A jump operand whose target may not be known yet. The line is kept because a missing label is
// only noticed in Finish, long after that line was read.
struct Fixup {
  size_t at;          // where the 16-bit offset goes
  std::string label;
  int line;
};

// Holds the state of one code body: labels are local to it, so each body needs an instance of its
// own. Code is only ever appended, and a jump takes two bytes whatever its distance, so an offset
// recorded for a label stays right while the rest is assembled.
class Assembler {
 public:
  // Assembles one source line, which may hold a label, an instruction, both or neither. It also
  // sets the line number and error target that Fail uses, so the private methods rely on being
  // called from here.
  bool Line(const std::string& raw, int line, std::string* error) {
    line_ = line;
    error_ = error;
    std::string text = trim(raw);
    // Has to come before the label search, or a comment such as ";note: x" would define a label.
    if (!text.empty() && text[0] == ';') return true;
    // A label: "name:" before the instruction, if any.
    const size_t colon = text.find(':');
    // A colon counts as a label's end only if no quote or space precedes it. In print-ego "a:b"
    // the quote comes first, so the colon belongs to the text. When there is no quote or space,
    // find returns npos, which is larger than any position.
    if (colon != std::string::npos && text.find('"') > colon && text.find(' ') > colon) {
      const std::string label = text.substr(0, colon);
      if (labels_.count(label)) return Fail("label " + label + " defined twice");
      // The label marks the next byte to be emitted, so it may stand on a line of its own or at
      // the very end of the body.
      labels_[label] = code_.size();
      text = trim(text.substr(colon + 1));
    }
    if (text.empty() || text[0] == ';') return true;
    const size_t space = text.find_first_of(" \t");
    const std::string mnemonic = text.substr(0, space);
    std::vector<std::string> operands;
    // A trailing comment after an operation without operands also passes through here:
    // splitOperands stops at the ';' and returns no operands.
    if (space != std::string::npos && !splitOperands(text.substr(space + 1), &operands, error)) return Fail(*error);
    return Instruction(mnemonic, operands);
  }

  // Fills in the jump offsets once all labels are known. The caller's vector is written only after
  // every jump is resolved, so a failure leaves it as it was.
  bool Finish(std::vector<uint8_t>* code, std::string* error) {
    for (const Fixup& f : fixups_) {
      auto found = labels_.find(f.label);
      if (found == labels_.end()) {
        *error = "line " + std::to_string(f.line) + ": no label " + f.label;
        return false;
      }
      // Offsets count from the byte after the two offset bytes. That is also the end of the
      // instruction, since every signature with a 'j' has it last. For a label at 0 and an offset
      // field at 3, the result is 0 - 5 = -5, stored as FB FF.
      const long offset = static_cast<long>(found->second) - static_cast<long>(f.at + 2);
      if (offset < -32768 || offset > 32767) {
        *error = "line " + std::to_string(f.line) + ": jump too far";
        return false;
      }
      code_[f.at] = static_cast<uint8_t>(offset);
      code_[f.at + 1] = static_cast<uint8_t>(offset >> 8);
    }
    *code = code_;
    return true;
  }

 private:
  // Returns false so that callers can report and leave in one statement. The message may be
  // *error_ itself, as in Line, because the new string is complete before it is assigned.
  bool Fail(const std::string& message) {
    *error_ = "line " + std::to_string(line_) + ": " + message;
    return false;
  }

  // Walks the signature twice: first to check the operand count and find the variables, then to
  // emit. The opcode comes first in the code but depends on all value operands, so nothing can be
  // written before the first walk is done.
  bool Instruction(const std::string& mnemonic, const std::vector<std::string>& operands) {
    auto found = operations().find(mnemonic);
    if (found == operations().end()) return Fail("unknown operation \"" + mnemonic + "\"");
    const Operation& op = found->second;
    // Count the operands the signature takes and which value operands are variables.
    std::vector<std::string> takes;
    for (const char* s = op.signature; *s; ++s) {
      // A fixed byte takes no operand. This skips its digits and stops on the last one, leaving
      // the for loop to move to the next letter.
      if (*s == '#') {
        ++s;
        while (s[1] >= '0' && s[1] <= '9') ++s;
        continue;
      }
      takes.push_back(std::string(1, *s));
    }
    // This check must precede the loops below, which index the operands by signature position
    // without looking at their number.
    if (operands.size() != takes.size()) {
      return Fail(mnemonic + " takes " + std::to_string(takes.size()) + " operands, not " + std::to_string(operands.size()));
    }
    // Bit k belongs to the k-th value operand, counting only V and W. In "get-bit v9, 16, v2" the
    // result v9 and the bit number are passed over, so v2 is value operand 0 and the opcode
    // becomes 0x31 | 0x80 = 0xB1.
    unsigned variables = 0;
    int value = 0;
    for (size_t i = 0; i < takes.size(); ++i) {
      if (takes[i] != "V" && takes[i] != "W") continue;
      int number = 0;
      if (variableNumber(operands[i], &number)) variables |= 1u << value;
      ++value;
    }
    // Operations whose opcode lists start with the variable form (yield and the like) take it as given.
    uint8_t opcode = op.opcodes[0];
    if (!EncodeOpcode(mnemonic, variables, &opcode)) {
      return Fail(mnemonic + " has no form with these operands as variables");
    }
    code_.push_back(opcode);
    size_t next = 0;
    for (const char* s = op.signature; *s; ++s) {
      // Fixed bytes go out at their place among the operands: "actor-remap 1, 4, 3" with signature
      // VV#2b gives 13 01 04 02 03.
      if (*s == '#') {
        long fixed = 0;
        const char* start = s + 1;
        while (s[1] >= '0' && s[1] <= '9') ++s;
        parseNumber(std::string(start, s + 1), &fixed);
        code_.push_back(static_cast<uint8_t>(fixed));
        continue;
      }
      if (!Operand(*s, operands[next++])) return false;
    }
    return true;
  }

  // Checks the range before the cast, since a value such as 256 would otherwise silently become 0.
  bool Byte(const std::string& text, long low, long high, const char* what) {
    long value = 0;
    if (!parseNumber(text, &value) || value < low || value > high) {
      return Fail(std::string("expected ") + what + ", not \"" + text + "\"");
    }
    code_.push_back(static_cast<uint8_t>(value));
    return true;
  }

  // Emits the bytes of a single operand. On failure some bytes of the instruction may already be
  // in code_, which does no harm because AssembleCode gives up at the first error and drops the
  // Assembler.
  bool Operand(char kind, const std::string& text) {
    int number = 0;
    long value = 0;
    switch (kind) {
      case 'r':
      case 'i':
      case 'v':
        if (!variableNumber(text, &number)) return Fail("expected a variable (v0-v255), not \"" + text + "\"");
        code_.push_back(static_cast<uint8_t>(number));
        return true;
      case 'V':
        if (variableNumber(text, &number)) {
          code_.push_back(static_cast<uint8_t>(number));
          return true;
        }
        return Byte(text, 0, 255, "a byte value or a variable");
      // A variable takes one byte and a number two, low byte first, so the length of the
      // instruction depends on the form. "set v10, v11" is 9A 0A 0B, while "set v10, 5" is 1A 0A
      // 05 00. The opcode bit must agree with the choice made here, and both rest on
      // variableNumber.
      case 'W':
        if (variableNumber(text, &number)) {
          code_.push_back(static_cast<uint8_t>(number));
          return true;
        }
        if (!parseNumber(text, &value) || value < 0 || value > 65535) return Fail("expected a word value or a variable");
        code_.push_back(static_cast<uint8_t>(value));
        code_.push_back(static_cast<uint8_t>(value >> 8));
        return true;
      case 'b':
        return Byte(text, 0, 255, "a byte");
      case 'n':
        if (!parseNumber(text, &value) || value < 0 || value > 65535) return Fail("expected a bit-variable number 0-65535");
        code_.push_back(static_cast<uint8_t>(value));
        code_.push_back(static_cast<uint8_t>(value >> 8));
        return true;
      case 'd': {
        // Zero is refused because its complement, 0x1000000, does not fit in three bytes. A delay
        // of 60 gives 0x1000000 - 60 = 0xFFFFC4, written as C4 FF FF.
        if (!parseNumber(text, &value) || value < 1 || value > 0xFFFFFF) return Fail("a delay is 1 to 16777215 timing steps");
        // The slot counts up from the complement to 2^24.
        const long counter = 0x1000000 - value;
        code_.push_back(static_cast<uint8_t>(counter));
        code_.push_back(static_cast<uint8_t>(counter >> 8));
        code_.push_back(static_cast<uint8_t>(counter >> 16));
        return true;
      }
      case 'j':
        if (text.size() < 2 || text[0] != '@') return Fail("expected a label (@name)");
        // Records where the offset belongs before the two placeholder bytes are added; Finish
        // overwrites them.
        fixups_.push_back(Fixup{code_.size(), text.substr(1), line_});
        code_.push_back(0);
        code_.push_back(0);
        return true;
      case 's': {
        std::string message;
        if (!encodeText(text, &code_, &message)) return Fail(message);
        return true;
      }
      case 'L':
      case 'M':
      case 'A': {
        // Commas already separate operands, so a list is a single operand with its numbers
        // separated by spaces.
        std::istringstream words(text);
        std::vector<long> values;
        for (std::string word; words >> word;) {
          if (!parseNumber(word, &value)) return Fail("expected numbers separated by spaces");
          values.push_back(value);
        }
        // The list ends at a 0 byte instead of carrying a count. Bit 0x80 keeps room 0 apart from
        // that end mark, which is why entries stop at 127. An empty list is allowed and gives just
        // the end mark.
        if (kind == 'A') {
          for (const long room : values) {
            if (room < 0 || room > 127) return Fail("alias entries are 0-127");
            code_.push_back(static_cast<uint8_t>(room | 0x80));
          }
          code_.push_back(0);
          return true;
        }
        // The count is stored in one byte, hence the limit of 255.
        if (values.empty() || values.size() > 255) return Fail("1 to 255 values");
        code_.push_back(static_cast<uint8_t>(values.size()));
        for (const long v : values) {
          if (v < 0 || v > (kind == 'L' ? 255 : 65535)) return Fail("value out of range");
          code_.push_back(static_cast<uint8_t>(v));
          if (kind == 'M') code_.push_back(static_cast<uint8_t>(v >> 8));
        }
        return true;
      }
      default:
        return Fail("bad signature");
    }
  }

  std::vector<uint8_t> code_;
  std::map<std::string, size_t> labels_;
  std::vector<Fixup> fixups_;
  int line_ = 0;
  std::string* error_ = nullptr;
};

}  // namespace

// Starts from the immediate form and sets 0x80, 0x40 and 0x20 for value operands 0, 1 and 2:
// put-actor with all three as variables gives 0x01 | 0xE0 = 0xE1. The caller should set bits only
// for value operands the operation has, as Instruction does. When the result is false, *opcode is
// left unchanged.
bool EncodeOpcode(const std::string& mnemonic, unsigned variableOperands, uint8_t* opcode) {
  auto found = operations().find(mnemonic);
  if (found == operations().end()) return false;
  const Operation& op = found->second;
  uint8_t candidate = op.opcodes[0];
  for (int k = 0; k < 3; ++k) {
    if (variableOperands & (1u << k)) candidate |= static_cast<uint8_t>(0x80 >> k);
  }
  // The computed opcode may belong to another operation, so it has to be in this operation's own
  // list. For set-byte, 0x2C | 0x80 = 0xAC is draw-sentence and is refused.
  for (const uint8_t allowed : op.opcodes) {
    if (allowed == candidate && !isIllegal(candidate)) {
      *opcode = candidate;
      return true;
    }
  }
  return false;
}

// The names come out in alphabetical order, because they are the keys of a std::map.
std::vector<std::string> Mnemonics() {
  std::vector<std::string> names;
  for (const auto& entry : operations()) names.push_back(entry.first);
  return names;
}

// Empty text is valid and gives empty code. The first failing line ends the work, so at most one
// error is reported.
bool AssembleCode(const std::string& text, std::vector<uint8_t>* code, std::string* error, int firstLine) {
  Assembler assembler;
  std::istringstream in(text);
  std::string line;
  // One less than firstLine, because the loop counts up before it assembles a line.
  int number = firstLine - 1;
  while (std::getline(in, line)) {
    ++number;
    if (!assembler.Line(line, number, error)) return false;
  }
  return assembler.Finish(code, error);
}

// Appends to units without clearing it, and units finished before an error remain there. A caller
// that reuses the vector has to empty it first.
bool AssembleUnits(const std::string& text, std::vector<AssembledUnit>* units, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string head = trim(line);
    if (head.empty() || head[0] == ';') continue;
    std::istringstream words(head);
    std::string keyword;
    words >> keyword;
    AssembledUnit unit;
    unit.line = number;
    // Captures number by reference, so a message names the line reached at the time of the
    // failure. For a missing "end" that is the last line of the text, not the unit's head.
    auto fail = [&](const std::string& message) {
      *error = "line " + std::to_string(number) + ": " + message;
      return false;
    };
    long value = 0;
    std::string word;
    if (keyword == "script") {
      unit.kind = AssembledUnit::kScript;
      if (!(words >> word) || !parseNumber(word, &value)) return fail("script <number> file=<data file>");
      unit.number = static_cast<int>(value);
      // rfind with position 0 can match only at the start, which makes it a prefix test; substr(5)
      // is then what follows "file=".
      if (!(words >> word) || word.rfind("file=", 0) != 0 || !parseNumber(word.substr(5), &value)) {
        return fail("script <number> file=<data file>");
      }
      unit.file = static_cast<int>(value);
    } else if (keyword == "entry" || keyword == "exit") {
      unit.kind = keyword == "entry" ? AssembledUnit::kEntry : AssembledUnit::kExit;
      if (!(words >> word) || !parseNumber(word, &value)) return fail(keyword + " <room>");
      unit.number = static_cast<int>(value);
    } else if (keyword == "verb") {
      unit.kind = AssembledUnit::kVerb;
      if (!(words >> word) || !parseNumber(word, &value)) return fail("verb <room> <object> <verb>[,<verb>...]");
      unit.number = static_cast<int>(value);
      if (!(words >> word) || !parseNumber(word, &value)) return fail("verb <room> <object> <verb>[,<verb>...]");
      unit.object = static_cast<int>(value);
      if (!(words >> word)) return fail("verb <room> <object> <verb>[,<verb>...]");
      std::istringstream list(word);
      // The verbs were read as one word, so the list may hold no spaces: "5,255" gives 5 and 255.
      // An empty item, as in "5,,6", fails in parseNumber.
      for (std::string item; std::getline(list, item, ',');) {
        if (!parseNumber(item, &value) || value < 1 || value > 255) return fail("verbs are 1-255");
        unit.verbs.push_back(static_cast<int>(value));
      }
    } else {
      return fail("expected script, entry, exit or verb, not \"" + keyword + "\"");
    }
    std::string body;
    // The body starts on the line after the head. Passing this number on makes errors inside the
    // body refer to lines of the whole script file.
    const int firstLine = number + 1;
    bool ended = false;
    while (std::getline(in, line)) {
      ++number;
      // Only "end" alone on its line closes a unit, so operations such as end-script do not.
      if (trim(line) == "end") {
        ended = true;
        break;
      }
      body += line + "\n";
    }
    if (!ended) return fail("unit without \"end\"");
    // The error already carries its line number from the Assembler, so it is not passed through
    // fail, which would add a second one.
    if (!AssembleCode(body, &unit.code, error, firstLine)) return false;
    units->push_back(unit);
  }
  return true;
}

// Scripts are added as new resources, while room and verb code need a room or object that the
// source already has. Units are applied in order and not undone, so after a failure the source may
// hold some of them and should not be built.
bool AddUnitsToSource(const std::vector<AssembledUnit>& units, zindle_builder::ZindleSource* source, std::string* error) {
  for (const AssembledUnit& unit : units) {
    auto fail = [&](const std::string& message) {
      *error = "line " + std::to_string(unit.line) + ": " + message;
      return false;
    };
    switch (unit.kind) {
      case AssembledUnit::kScript: {
        if (source->FindScript(unit.number)) return fail("script " + std::to_string(unit.number) + " defined twice");
        zindle_builder::SourceResource script;
        script.number = unit.number;
        script.file = unit.file;
        script.data = unit.code;
        script.line = unit.line;
        source->scripts.push_back(script);
        break;
      }
      case AssembledUnit::kEntry:
      case AssembledUnit::kExit: {
        zindle_builder::SourceRoom* room = source->FindRoom(unit.number);
        if (!room) return fail("no room " + std::to_string(unit.number) + " in the data source");
        (unit.kind == AssembledUnit::kEntry ? room->entryCode : room->exitCode) = unit.code;
        break;
      }
      case AssembledUnit::kVerb: {
        zindle_builder::SourceRoomObject* object = source->FindRoomObject(unit.number, unit.object);
        if (!object) return fail("no object " + std::to_string(unit.object) + " in room " + std::to_string(unit.number));
        // Verb code is appended, so several units can add code to the same object, whereas entry
        // and exit code is assigned and a later unit for the same room replaces it.
        object->verbs.emplace_back(unit.verbs, unit.code);
        break;
      }
    }
  }
  return true;
}

}  // namespace zindle_asm
