/*
 * Turns script text into byte code and attaches the result to a classic data source. AssembleUnits
 * cuts the text into units, each framed by a header line and an "end" line, and passes each body
 * to AssembleCode; AddUnitsToSource then files the finished units under the rooms they name.
 * AssembleCode feeds one Assembler line by line: a line is split into tokens, its labels are noted
 * and its bytes are written as the instruction table directs. Jumps to labels are filled in once
 * the last line is read, since a label may follow its use. The first refusal stops the work, with
 * a false result and a message that names the line.
 */
#include "tools/classic_asm/script_assembler.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "classic/engine/text_expansion.h"
#include "runtime/byte_order.h"

namespace classic_asm {

// Sections: the instruction table, tokens and operands, the assembler, units.

namespace {

// Operand patterns, one letter per operand in source order:
//   v  variable in a byte or word form (the opcode pair picks the form)
//   j  jump target (label or signed offset)
//   t  inline text
//   s  sub-command byte (the family's table says what follows it)
//   x  the push family: a number or a variable
struct Instruction {
  const char* name;
  uint8_t opcode;       // the byte form; word forms are opcode + 1
  // Emit compares the whole pattern with single letters, so a pattern here is empty or one letter
  // long. A two-letter pattern would pass the operand count but have no operand bytes written for
  // it.
  const char* operands;
};

// The table is searched by name for ordinary lines and by opcode for "op N". An empty pattern
// promises that no inline bytes follow the opcode, and it is also what lets RawOpcode accept the
// number.
const Instruction kInstructions[] = {
    {"push", 0x00, "x"},  {"pushw", 0x01, "x"},
    {"aread", 0x06, "v"}, {"aread2", 0x0A, "v"},
    {"dup", 0x0C, ""},    {"not", 0x0D, ""},    {"eq", 0x0E, ""},   {"ne", 0x0F, ""},
    {"gt", 0x10, ""},     {"lt", 0x11, ""},     {"le", 0x12, ""},   {"ge", 0x13, ""},
    {"add", 0x14, ""},    {"sub", 0x15, ""},    {"mul", 0x16, ""},  {"div", 0x17, ""},
    {"and", 0x18, ""},    {"or", 0x19, ""},     {"pop", 0x1A, ""},
    {"set", 0x42, "v"},   {"awrite", 0x46, "v"}, {"awrite2", 0x4A, "v"},
    {"inc", 0x4E, "v"},   {"ainc", 0x52, "v"},  {"dec", 0x56, "v"}, {"adec", 0x5A, "v"},
    {"nop", 0x58, ""},
    {"jnz", 0x5C, "j"},   {"jz", 0x5D, "j"},
    {"start_script", 0x5E, ""}, {"start_script0", 0x5F, ""}, {"start_object", 0x60, ""},
    {"draw_object", 0x61, ""},  {"draw_object_at", 0x62, ""}, {"drop5_list", 0x63, ""}, {"drop4", 0x64, ""},
    {"end_script", 0x65, ""},   {"end_object", 0x66, ""},
    {"end_cutscene", 0x67, ""}, {"begin_cutscene", 0x68, ""}, {"stop_music", 0x69, ""}, {"freeze", 0x6A, ""},
    {"cursor", 0x6B, "s"},      {"break", 0x6C, ""},          {"if_class", 0x6D, ""},   {"set_class", 0x6E, ""},
    {"get_state", 0x6F, ""},    {"set_state", 0x70, ""},      {"set_owner", 0x71, ""},  {"get_owner", 0x72, ""},
    {"jmp", 0x73, "j"},         {"start_sound", 0x74, ""},    {"stop_sound", 0x75, ""}, {"start_music", 0x76, ""},
    {"stop_object", 0x77, ""},  {"pan_camera", 0x78, ""},     {"follow_actor", 0x79, ""}, {"set_camera", 0x7A, ""},
    {"load_room", 0x7B, ""},    {"stop_script", 0x7C, ""},    {"walk_to_thing", 0x7D, ""}, {"walk_to", 0x7E, ""},
    {"put_actor", 0x7F, ""},    {"put_actor_at_object", 0x80, ""}, {"face_actor", 0x81, ""}, {"animate_actor", 0x82, ""},
    {"do_sentence", 0x83, ""},  {"pickup", 0x84, ""},         {"load_room_with_ego", 0x85, ""},
    {"random", 0x87, ""},       {"random_range", 0x88, ""},
    {"is_actor_moving", 0x8A, ""}, {"is_script_running", 0x8B, ""}, {"actor_room", 0x8C, ""},
    {"object_x", 0x8D, ""},     {"object_y", 0x8E, ""},       {"object_direction", 0x8F, ""},
    {"actor_walk_box", 0x90, ""}, {"actor_costume", 0x91, ""}, {"find_inventory", 0x92, ""},
    {"inventory_count", 0x93, ""}, {"verb_at", 0x94, ""},     {"begin_override", 0x95, ""}, {"end_override", 0x96, ""},
    {"set_object_name", 0x97, "t"}, {"is_sound_running", 0x98, ""}, {"set_box_flags", 0x99, ""},
    {"build_box_matrix", 0x9A, ""}, {"resource", 0x9B, "s"},  {"room", 0x9C, "s"},      {"actor", 0x9D, "s"},
    {"verb", 0x9E, "s"},        {"actor_at", 0x9F, ""},       {"object_at", 0xA0, ""},  {"room_map", 0xA1, ""},
    {"actor_elevation", 0xA2, ""}, {"object_verb_entry", 0xA3, ""}, {"array", 0xA4, "s"}, {"verbs", 0xA5, "s"},
    {"draw_box", 0xA6, ""},     {"drop", 0xA7, ""},           {"actor_width", 0xA8, ""}, {"wait", 0xA9, "s"},
    {"actor_scale", 0xAA, ""},  {"actor_anim_counter", 0xAB, ""}, {"sound_queue", 0xAC, ""}, {"is_any_of", 0xAD, ""},
    {"system", 0xAE, "s"},      {"is_actor_in_box", 0xAF, ""}, {"delay", 0xB0, ""},     {"delay_seconds", 0xB1, ""},
    {"delay_minutes", 0xB2, ""}, {"stop_sentence", 0xB3, ""}, {"print_talk", 0xB4, "s"}, {"print_text", 0xB5, "s"},
    {"print_debug", 0xB6, "s"}, {"print_system", 0xB7, "s"},  {"print_actor", 0xB8, "s"}, {"print_ego", 0xB9, "s"},
    {"talk", 0xBA, "t"},        {"talk_ego", 0xBB, "t"},      {"dim", 0xBC, "s"},       {"start_object_fr", 0xBE, ""},
    {"start_script_fr", 0xBF, ""}, {"dim2", 0xC0, "s"},       {"drop_text", 0xC1, "t"}, {"abs", 0xC4, ""},
    {"distance", 0xC5, ""},     {"distance_to_point", 0xC6, ""}, {"distance_points", 0xC7, ""},
    {"kernel_query", 0xC8, ""}, {"kernel", 0xC9, ""},         {"wait_passes", 0xCA, ""}, {"pick", 0xCB, ""},
    {"pick_default", 0xCC, ""},
};

// The sub-commands each family lists, and what follows the sub-command byte.
struct SubFamily {
  uint8_t opcode;
  // Only the numbers are checked here. Which of them carry inline operands is decided in
  // SubCommand, so a new number that takes a text, a variable or a jump needs a branch there too.
  std::vector<int> subs;
};

const SubFamily kSubFamilies[] = {
    {0x6B, {144, 145, 146, 147, 148, 149, 150, 151, 153, 154, 156, 157, 214}},
    {0x9B, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119}},
    {0x9C, {172, 174, 175, 176, 177, 179, 180, 181, 182, 183, 184, 185, 186, 187, 213}},
    {0x9D, {76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 91, 92, 93, 94, 95, 96, 97, 98, 99, 197, 215, 216, 217}},
    {0x9E, {124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 139, 140, 196, 255}},
    {0xA4, {205, 206, 207, 208, 212}},
    {0xA5, {141, 142, 143}},
    {0xA9, {168, 169, 170, 171}},
    {0xAE, {158, 160}},
    {0xB4, {65, 66, 67, 69, 71, 72, 73, 74, 75, 254, 255}},
    {0xBC, {199, 200, 201, 202, 203, 204}},
    {0xC0, {199, 200, 201, 202, 203, 204}},
};

// The six print opcodes 0xB4..0xB9 share the row of 0xB4, so print_ego (0xB9) is checked against
// the same list as print_talk. Each instruction with pattern "s" must find a row, because
// SubCommand uses the result without a null test.
const SubFamily* subFamily(uint8_t opcode) {
  const uint8_t key = opcode >= 0xB4 && opcode <= 0xB9 ? 0xB4 : opcode;
  for (const SubFamily& family : kSubFamilies) {
    if (family.opcode == key) return &family;
  }
  return nullptr;
}

const Instruction* findInstruction(const std::string& name) {
  for (const Instruction& instruction : kInstructions) {
    if (name == instruction.name) return &instruction;
  }
  return nullptr;
}

// --- tokens and operands ---

struct Token {
  std::string text;
  // Tells a text from a bare word with the same characters: a quoted "end" does not close a unit,
  // and a quoted "5" is not taken as an instruction's number. It also lets an empty text exist as
  // a token.
  bool quoted = false;
};

// Splits a line at blanks, tabs, carriage returns and commas, so commas between operands are
// optional. A ; or # outside quotes starts a comment that runs to the end of the line. On failure
// the tokens read so far stay in the list.
bool tokenize(const std::string& line, std::vector<Token>* tokens, std::string* error) {
  size_t at = 0;
  while (at < line.size()) {
    const char c = line[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
      ++at;
      continue;
    }
    if (c == ';' || c == '#') break;
    if (c == '"') {
      Token token;
      token.quoted = true;
      ++at;
      for (;;) {
        if (at >= line.size()) {
          *error = "text without its closing quote";
          return false;
        }
        char d = line[at++];
        // The closing quote is tested before escapes are decoded, so a quote written as \" or \x22
        // becomes part of the text and does not end it.
        if (d == '"') break;
        if (d == '\\') {
          if (at >= line.size()) {
            *error = "escape at the end of the line";
            return false;
          }
          const char e = line[at++];
          switch (e) {
            case 'n': d = '\n'; break;
            case '\\': d = '\\'; break;
            case '"': d = '"'; break;
            case 'x': {
              if (at + 2 > line.size()) {
                *error = "\\x needs two hex digits";
                return false;
              }
              const std::string hex = line.substr(at, 2);
              char* end = nullptr;
              const long value = std::strtol(hex.c_str(), &end, 16);
              if (*end != 0) {
                *error = "\\x needs two hex digits";
                return false;
              }
              // The byte may be any value, zero included. Whether a zero is allowed depends on
              // where it stands in the text, which Text decides later.
              d = static_cast<char>(value);
              at += 2;
              break;
            }
            default:
              *error = std::string("unknown escape \\") + e;
              return false;
          }
        }
        token.text.push_back(d);
      }
      tokens->push_back(token);
      continue;
    }
    size_t end = at;
    // A quote also ends a bare word, so a word directly followed by a quoted text gives two
    // tokens.
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != ',' &&
           line[end] != ';' && line[end] != '#' && line[end] != '"') {
      ++end;
    }
    tokens->push_back(Token{line.substr(at, end - at), false});
    at = end;
  }
  return true;
}

bool parseNumber(const std::string& text, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // The sign is taken off first so that negative hex works too: -0x10 goes through the hex branch
  // as 0x10 and comes out as -16.
  const bool negative = text[0] == '-';
  const std::string digits = negative ? text.substr(1) : text;
  if (digits.empty()) return false;
  long magnitude;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    magnitude = std::strtol(digits.c_str() + 2, &end, 16);
  } else {
    // Base 10 is fixed, so a leading zero does not mean octal: 010 is ten. A number too large for
    // long comes back from strtol as the largest long, which the callers' range checks then
    // refuse.
    magnitude = std::strtol(digits.c_str(), &end, 10);
  }
  // strtol would accept a sign of its own, so a second sign as in --5, or a plus as in +5, is
  // refused here. Trailing characters such as the x in 12x are refused as well.
  if (*end != 0 || digits[0] == '-' || digits[0] == '+') return false;
  *value = negative ? -magnitude : magnitude;
  return true;
}

// A variable operand: v<n> global 0..4095, l<n> local 0..16, b<n> bit 0..32767.
// Returns the encoded 16-bit number.
bool parseVariable(const std::string& text, int* encoded, std::string* error) {
  if (text.size() < 2 || (text[0] != 'v' && text[0] != 'l' && text[0] != 'b')) {
    *error = "'" + text + "' is not a variable (v<n>, l<n> or b<n>)";
    return false;
  }
  long n = 0;
  if (!parseNumber(text.substr(1), &n)) {
    *error = "'" + text + "' is not a variable (v<n>, l<n> or b<n>)";
    return false;
  }
  // The limits keep the number clear of the marker bits added below: 0x4000 for a local and 0x8000
  // for a bit variable. So v300 becomes 0x012C, l3 becomes 0x4003 and b5 becomes 0x8005. The
  // number may be hex, and v-1 parses but fails the range check.
  const long limit = text[0] == 'v' ? 0x0FFF : text[0] == 'l' ? 16 : 0x7FFF;
  if (n < 0 || n > limit) {
    *error = "variable " + text + " out of range (0.." + std::to_string(limit) + ")";
    return false;
  }
  *encoded = static_cast<int>(text[0] == 'v' ? n : text[0] == 'l' ? (0x4000 | n) : (0x8000 | n));
  return true;
}

// A label cannot begin with a digit or a minus sign, which keeps it distinct from a number and
// lets Jump try the number first. The cast to unsigned char is needed because isalpha and isalnum
// are undefined for negative values.
bool isLabelName(const std::string& text) {
  if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_' || text[0] == '.')) return false;
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') return false;
  }
  return true;
}

// --- the assembler ---

class Assembler {
 public:
  // Line adds one before it does anything else, so the counter starts one below the number of the
  // first line.
  Assembler(std::vector<uint8_t>* code, std::string* error, int firstLine)
      : code_(code), error_(error), line_(firstLine - 1) {}

  // Assembles one line and appends its bytes to the code. Lines must come in source order, because
  // a label takes the code size reached so far as its position.
  bool Line(const std::string& text) {
    ++line_;
    std::vector<Token> tokens;
    std::string message;
    if (!tokenize(text, &tokens, &message)) return Fail(message);
    size_t at = 0;
    // Several labels may stand before one instruction, or alone on a line; they all mark the next
    // byte written. A label after the last instruction marks the end of the code.
    while (at < tokens.size() && !tokens[at].quoted && tokens[at].text.size() > 1 && tokens[at].text.back() == ':') {
      const std::string label = tokens[at].text.substr(0, tokens[at].text.size() - 1);
      if (!isLabelName(label)) return Fail("'" + label + "' is not a label name");
      if (labels_.count(label)) return Fail("label '" + label + "' defined twice");
      labels_[label] = static_cast<uint32_t>(code_->size());
      ++at;
    }
    if (at == tokens.size()) return true;
    if (tokens[at].quoted) return Fail("a line starts with an instruction, not a text");
    const std::string name = tokens[at].text;
    std::vector<Token> operands(tokens.begin() + static_cast<long>(at) + 1, tokens.end());
    if (name == "op") return RawOpcode(operands);
    const Instruction* instruction = findInstruction(name);
    if (!instruction) return Fail("unknown instruction '" + name + "'");
    return Emit(*instruction, operands);
  }

  // Writes the real distances over the zero words left by Jump. It must run once, after the last
  // line; until then jumps to labels hold 0.
  bool Finish() {
    for (const Fixup& fixup : fixups_) {
      auto found = labels_.find(fixup.label);
      if (found == labels_.end()) {
        // Fail reports the current line, which is past the end of the code by now, so it is set
        // back to the line of the jump.
        line_ = fixup.line;
        return Fail("label '" + fixup.label + "' is not defined");
      }
      // The distance counts from the byte after the two-byte operand. For "loop: break" followed
      // by "jmp loop", break is at 0, the jump opcode at 1 and its operand at 2, so the offset is
      // 0 - (2 + 2) = -4, stored as FC FF.
      const long offset = static_cast<long>(found->second) - static_cast<long>(fixup.position + 2);
      if (offset < -32768 || offset > 32767) {
        line_ = fixup.line;
        return Fail("jump to '" + fixup.label + "' is farther than a word reaches");
      }
      qon::StoreLE16(code_->data() + fixup.position, static_cast<uint16_t>(offset));
    }
    return true;
  }

 private:
  struct Fixup {
    // Index of the operand's low byte. An index stays right while the code vector grows, where a
    // pointer into it could be left dangling.
    size_t position;
    std::string label;
    int line;
  };

  // Always returns false, so a caller can set the message and leave in one statement.
  bool Fail(const std::string& message) {
    *error_ = "line " + std::to_string(line_) + ": " + message;
    return false;
  }

  void Byte(int value) { code_->push_back(static_cast<uint8_t>(value)); }
  // Low byte first. Negative values keep their two's complement bits: -2 is written as FE FF.
  void Word(int value) {
    Byte(value & 0xFF);
    Byte((value >> 8) & 0xFF);
  }

  bool Count(const std::vector<Token>& operands, size_t count, const std::string& name) {
    if (operands.size() == count) return true;
    return Fail("'" + name + "' takes " + std::to_string(count) + " operand(s), not " + std::to_string(operands.size()));
  }

  bool Number(const Token& token, long minimum, long maximum, const char* what, long* value) {
    if (token.quoted || !parseNumber(token.text, value)) return Fail(std::string(what) + " '" + token.text + "' is not a number");
    if (*value < minimum || *value > maximum) {
      return Fail(std::string(what) + " " + token.text + " out of range (" + std::to_string(minimum) + ".." +
                  std::to_string(maximum) + ")");
    }
    return true;
  }

  // A byte-or-word variable form: opcode for numbers up to 255, opcode + 1 above.
  bool VariableForm(uint8_t opcode, const Token& token) {
    int encoded = 0;
    std::string message;
    // The message is empty only when the token is quoted, since parseVariable is then not called;
    // that case gets the general wording.
    if (token.quoted || !parseVariable(token.text, &encoded, &message)) return Fail(message.empty() ? "a variable is needed" : message);
    // Locals and bit variables are encoded from 0x4000 upward, so they always take the word form.
    // "set v5" gives 42 05, "set v256" gives 43 00 01 and "set l3" gives 43 03 40.
    if (encoded <= 0xFF) {
      Byte(opcode);
      Byte(encoded);
    } else {
      Byte(opcode + 1);
      Word(encoded);
    }
    return true;
  }

  // For operands whose opcode has no byte form: the variable is written as a word even when its
  // number is small, so v5 becomes 05 00.
  bool WordVariable(const Token& token) {
    int encoded = 0;
    std::string message;
    if (token.quoted || !parseVariable(token.text, &encoded, &message)) return Fail(message.empty() ? "a variable is needed" : message);
    Word(encoded);
    return true;
  }

  // A number is written as the offset itself, with no adjustment for the position of the jump. A
  // label gets a zero word and a fixup for Finish, even if it is already defined, so both
  // directions take the same path.
  bool Jump(const Token& token) {
    long offset = 0;
    if (!token.quoted && parseNumber(token.text, &offset)) {
      if (offset < -32768 || offset > 32767) return Fail("jump offset " + token.text + " out of range (-32768..32767)");
      Word(static_cast<int>(offset));
      return true;
    }
    if (token.quoted || !isLabelName(token.text)) return Fail("'" + token.text + "' is not a label");
    // The fixup must be recorded before the placeholder is written, while the code size is still
    // the position of the operand.
    fixups_.push_back(Fixup{code_->size(), token.text, line_});
    Word(0);
    return true;
  }

  // Writes the bytes of the text and a closing zero. An empty text is therefore a single zero
  // byte.
  bool Text(const Token& token) {
    if (!token.quoted) return Fail("a quoted text is needed, not '" + token.text + "'");
    const std::string& text = token.text;
    for (size_t i = 0; i < text.size();) {
      const uint8_t c = static_cast<uint8_t>(text[i]);
      if (c == 0) return Fail("a text may not hold a zero byte");
      if (c != vrask::kEscape && c != vrask::kEscapeAlt) {
        Byte(c);
        ++i;
        continue;
      }
      // An escape code: the code byte must be in the text too. The engine
      // skips a 0xFF escape whole, so its parameter bytes may be 0, and a cut
      // one would swallow the text's zero and run on into the code. Only 0xFF
      // escapes are skipped that way: a zero after 0xFE ends the text.
      if (i + 1 >= text.size()) return Fail("text escape without its code byte");
      if (c == vrask::kEscapeAlt && text[i + 1] == 0) return Fail("a text may not hold a zero byte");
      const uint8_t code = static_cast<uint8_t>(text[i + 1]);
      // The escape's full length, counting the escape byte and the code byte, so the check and the
      // copy below both start from i.
      const size_t bytes = c == vrask::kEscape ? vrask::escapeLength(code) : 2;
      if (text.size() - i < bytes) {
        return Fail("text escape " + std::to_string(code) + " needs " + std::to_string(bytes) + " bytes");
      }
      for (const size_t end = i + bytes; i < end; ++i) Byte(static_cast<uint8_t>(text[i]));
    }
    Byte(0);
    return true;
  }

  // Chooses among four opcodes: 0x00 for a byte number, 0x01 for a word number, 0x02 for a
  // variable in byte form (0x03 when it needs a word), and 0x03 directly for pushw. Numbers cannot
  // start with v, l or b, so the first letter is enough to tell the two kinds apart.
  bool Push(const Instruction& instruction, const std::vector<Token>& operands) {
    if (!Count(operands, 1, instruction.name)) return false;
    const Token& token = operands[0];
    if (!token.quoted && !token.text.empty() && (token.text[0] == 'v' || token.text[0] == 'l' || token.text[0] == 'b')) {
      if (instruction.opcode == 0x01) {
        Byte(0x03);
        return WordVariable(token);
      }
      return VariableForm(0x02, token);
    }
    long value = 0;
    // The range covers signed and unsigned words alike, so -1 and 65535 give the same bytes.
    if (!Number(token, -32768, 65535, "value", &value)) return false;
    // "push 200" gives 00 C8, "push 300" gives 01 2C 01 and "push -1" gives 01 FF FF. pushw keeps
    // the word form for small numbers too: "pushw 5" gives 01 05 00.
    if (instruction.opcode == 0x00 && value >= 0 && value <= 255) {
      Byte(0x00);
      Byte(static_cast<int>(value));
    } else {
      Byte(0x01);
      Word(static_cast<int>(value));
    }
    return true;
  }

  // Writes the opcode, the sub-command byte and then the operands that this pair takes. The
  // sub-command is written as a plain number in the source and must be in the family's list.
  bool SubCommand(const Instruction& instruction, const std::vector<Token>& operands) {
    if (operands.empty()) return Fail(std::string("'") + instruction.name + "' needs a sub-command");
    long sub = 0;
    if (!Number(operands[0], 0, 255, "sub-command", &sub)) return false;
    const SubFamily* family = subFamily(instruction.opcode);
    bool listed = false;
    for (int s : family->subs) listed = listed || s == sub;
    if (!listed) return Fail(std::string("sub-command ") + std::to_string(sub) + " is not one of '" + instruction.name + "'");
    const uint8_t op = instruction.opcode;
    Byte(op);
    Byte(static_cast<int>(sub));
    std::vector<Token> rest(operands.begin() + 1, operands.end());
    const bool printText = op >= 0xB4 && op <= 0xB9 && sub == 75;
    if ((op == 0x9D && sub == 88) || (op == 0x9E && sub == 125) || printText) {
      if (!Count(rest, 1, instruction.name + std::string(" ") + std::to_string(sub))) return false;
      return Text(rest[0]);
    }
    // The offset word follows the sub-command byte, so its distance is counted from the end of the
    // whole four-byte instruction, as for jmp.
    if (op == 0xA9 && sub == 168) {
      if (!Count(rest, 1, "wait 168")) return false;
      return Jump(rest[0]);
    }
    // Each array sub-command names its variable as a word, and 205 adds a text after it: array 205
    // v300 "AB" gives A4 CD 2C 01 41 42 00.
    if (op == 0xA4) {
      if (!Count(rest, sub == 205 ? 2 : 1, "array " + std::to_string(sub))) return false;
      if (!WordVariable(rest[0])) return false;
      return sub == 205 ? Text(rest[1]) : true;
    }
    if (op == 0xBC || op == 0xC0) {
      if (!Count(rest, 1, instruction.name + std::string(" ") + std::to_string(sub))) return false;
      return WordVariable(rest[0]);
    }
    return Count(rest, 0, instruction.name + std::string(" ") + std::to_string(sub));
  }

  // The "x" and "s" patterns go first because Push and SubCommand count their own operands. "v"
  // must leave before the opcode is written, since VariableForm writes the opcode itself in the
  // form it picks.
  bool Emit(const Instruction& instruction, const std::vector<Token>& operands) {
    const std::string pattern = instruction.operands;
    if (pattern == "x") return Push(instruction, operands);
    if (pattern == "s") return SubCommand(instruction, operands);
    if (!Count(operands, pattern.size(), instruction.name)) return false;
    if (pattern == "v") return VariableForm(instruction.opcode, operands[0]);
    Byte(instruction.opcode);
    if (pattern == "j") return Jump(operands[0]);
    if (pattern == "t") return Text(operands[0]);
    return true;
  }

  // "op N": an opcode with no inline operands by number; illegal and
  // operand-taking opcodes are refused (their mnemonics check the operands).
  bool RawOpcode(const std::vector<Token>& operands) {
    if (!Count(operands, 1, "op")) return false;
    long value = 0;
    if (!Number(operands[0], 0, 255, "opcode", &value)) return false;
    // The do-nothing opcodes that share the mnemonic nop.
    for (int nothing : {0x59, 0xBD, 0xCD, 0xCE, 0xCF}) {
      if (value == nothing) {
        Byte(nothing);
        return true;
      }
    }
    // Word forms have no row of their own, so a number such as 0x43 finds nothing here and is
    // refused along with the unused ones.
    for (const Instruction& instruction : kInstructions) {
      if (instruction.opcode == value && std::string(instruction.operands).empty()) {
        Byte(static_cast<int>(value));
        return true;
      }
    }
    return Fail("opcode " + std::to_string(value) + " is illegal or takes inline operands");
  }

  std::vector<uint8_t>* code_;
  std::string* error_;
  int line_;
  // Byte positions from the start of the code. The map lives as long as one Assembler, so two
  // units may use the same label name without clashing, and a jump cannot reach a label in another
  // unit.
  std::map<std::string, uint32_t> labels_;
  std::vector<Fixup> fixups_;
};

// Text that ends in a newline yields one more, empty line, which both callers pass over as a line
// without tokens. A carriage return before the newline stays in the line and is skipped by
// tokenize.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

bool keyValue(const std::string& token, const std::string& key, long* value) {
  if (token.compare(0, key.size() + 1, key + "=") != 0) return false;
  return parseNumber(token.substr(key.size() + 1), value);
}

}  // namespace

// The code is cleared first because label positions are taken from its size. After a failure it
// holds whatever was written before the refusal, so it should be used only when the result is
// true.
bool AssembleCode(const std::string& text, std::vector<uint8_t>* code, std::string* error, int firstLine) {
  code->clear();
  Assembler assembler(code, error, firstLine);
  for (const std::string& line : splitLines(text)) {
    if (!assembler.Line(line)) return false;
  }
  return assembler.Finish();
}

// Expects units such as "script 5 room=1", body lines, then "end"; blank and comment lines between
// units are skipped. Units are appended to the list without clearing it, and those finished before
// a failure stay there.
bool AssembleUnits(const std::string& text, std::vector<AssembledUnit>* units, std::string* error) {
  const std::vector<std::string> lines = splitLines(text);
  size_t index = 0;
  while (index < lines.size()) {
    const int lineNumber = static_cast<int>(index) + 1;
    std::vector<Token> tokens;
    std::string message;
    if (!tokenize(lines[index], &tokens, &message)) {
      *error = "line " + std::to_string(lineNumber) + ": " + message;
      return false;
    }
    ++index;
    if (tokens.empty()) continue;
    auto fail = [&](const std::string& what) {
      *error = "line " + std::to_string(lineNumber) + ": " + what;
      return false;
    };
    AssembledUnit unit;
    unit.line = lineNumber;
    const std::string& kind = tokens[0].text;
    size_t at = 1;
    if (kind == "script" || kind == "local") {
      long number = 0;
      if (tokens.size() < 2 || !parseNumber(tokens[1].text, &number)) return fail(kind + " needs its number");
      if (kind == "script" && (number < 1 || number > 199)) return fail("global script number out of range (1..199)");
      if (kind == "local" && (number < 200 || number > 255)) return fail("local script number out of range (200..255)");
      unit.kind = kind == "script" ? AssembledUnit::kGlobal : AssembledUnit::kLocal;
      unit.number = static_cast<int>(number);
      at = 2;
    } else if (kind == "entry" || kind == "exit") {
      unit.kind = kind == "entry" ? AssembledUnit::kEntry : AssembledUnit::kExit;
    } else {
      return fail("expected script, local, entry or exit, not '" + kind + "'");
    }
    long room = 0;
    // The room must be the last token and nothing may follow it, so extra words on the header line
    // are refused.
    if (tokens.size() != at + 1 || !keyValue(tokens[at].text, "room", &room) || room < 0 || room > 255) {
      return fail(kind + " needs room=<0..255>");
    }
    unit.room = static_cast<int>(room);
    std::string body;
    bool ended = false;
    const int bodyLine = static_cast<int>(index) + 1;
    while (index < lines.size()) {
      std::vector<Token> inner;
      std::string ignored;
      // The line is split here just to find the closing "end". The message can be dropped because
      // lines kept in the body are split again by AssembleCode, which reports the problem with its
      // line.
      tokenize(lines[index], &inner, &ignored);
      ++index;
      if (inner.size() == 1 && inner[0].text == "end" && !inner[0].quoted) {
        ended = true;
        break;
      }
      body += lines[index - 1] + "\n";
    }
    if (!ended) return fail(kind + " without its end");
    if (!AssembleCode(body, &unit.code, error, bodyLine)) return false;
    units->push_back(std::move(unit));
  }
  return true;
}

// Rooms must already be declared in the source, for global scripts as well. Units are added one by
// one, so after a failure the source keeps those that came before the refused one.
bool AddUnitsToSource(const std::vector<AssembledUnit>& units, classic_builder::ClassicSource* source,
                      std::string* error) {
  std::set<std::pair<int, int>> seen;
  for (const AssembledUnit& unit : units) {
    classic_builder::SourceRoom* room = nullptr;
    for (classic_builder::SourceRoom& candidate : source->rooms) {
      if (candidate.number == unit.room) room = &candidate;
    }
    if (!room) {
      *error = "line " + std::to_string(unit.line) + ": room " + std::to_string(unit.room) + " is not declared";
      return false;
    }
    // Entry and exit code have no number, so they use -1 and -2, which no script number takes; a
    // room can thus have one of each.
    const int key = unit.kind == AssembledUnit::kEntry ? -1 : unit.kind == AssembledUnit::kExit ? -2 : unit.number;
    // Global numbers are shared by all rooms: script 5 in room 1 and script 5 in room 2 collide as
    // (0, 5). Local script 200 may exist in both rooms, as (1, 200) and (2, 200).
    const int scope = unit.kind == AssembledUnit::kGlobal ? 0 : unit.room;
    if (!seen.insert({scope, key}).second) {
      *error = "line " + std::to_string(unit.line) + ": defined twice";
      return false;
    }
    switch (unit.kind) {
      case AssembledUnit::kGlobal: {
        classic_builder::SourceResource resource;
        resource.type = 2;
        resource.number = unit.number;
        resource.room = unit.room;
        resource.tag = qon::MakeTag('S', 'C', 'R', 'P');
        resource.contents = unit.code;
        resource.line = unit.line;
        source->resources.push_back(std::move(resource));
        break;
      }
      case AssembledUnit::kLocal: {
        std::vector<uint8_t> contents;
        // A local script's chunk starts with its number in one byte, which the range 200..255
        // fits; the code follows. Entry and exit chunks hold the code alone.
        contents.push_back(static_cast<uint8_t>(unit.number));
        contents.insert(contents.end(), unit.code.begin(), unit.code.end());
        room->chunks.emplace_back(qon::MakeTag('L', 'S', 'C', 'R'), std::move(contents));
        break;
      }
      case AssembledUnit::kEntry:
        room->chunks.emplace_back(qon::MakeTag('E', 'N', 'C', 'D'), unit.code);
        break;
      case AssembledUnit::kExit:
        room->chunks.emplace_back(qon::MakeTag('E', 'X', 'C', 'D'), unit.code);
        break;
    }
  }
  return true;
}

}  // namespace classic_asm
