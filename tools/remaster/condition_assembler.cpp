/*
 * Translates condition text into the 32-bit words of a condition program and back. Both directions
 * share one table, whose shape column tells what operands follow each operator. The Assembler is a
 * recursive-descent parser with one token of lookahead; it emits words in the order it reads them,
 * so no tree is built. AssembleCondition has the finished program checked before it reaches the
 * caller, while the Disassembler walks whatever words it is given with a cursor.
 */
#include "tools/remaster/condition_assembler.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "scene/condition_program.h"

namespace {

using namespace condition_op;

// What follows an operator's word. kOne and kVariable take one raw number, kTwo a raw number and
// then a class test or number, and kArray a raw number and then a value. The kConditions shapes
// take nested conditions, and kValues2 takes two values.
enum class Shape { kNone, kOne, kTwo, kConditions1, kConditions2, kValues2, kVariable, kArray };

struct Word {
  const char* name;
  uint32_t op;
  Shape shape;
};

// Condition position. A bare number stands for "const".
constexpr Word kConditionWords[] = {
    {"and", kAnd, Shape::kConditions2},        {"or", kOr, Shape::kConditions2},
    {"not", kNot, Shape::kConditions1},        {"inventory-table", kInInventoryTable, Shape::kOne},
    {"holds", kHeldWithClass, Shape::kTwo},    {"progress", kProgressBit, Shape::kOne},
    {"class", kObjectClass, Shape::kTwo},      {"state", kObjectState, Shape::kOne},
    {"script", kScriptRunning, Shape::kOne},   {"less", kLess, Shape::kValues2},
    {"greater", kGreater, Shape::kValues2},    {"equal", kEqual, Shape::kValues2},
    {"true", kTrue, Shape::kNone},             {"var", kVariable, Shape::kVariable},
    {"bit", kBitVariable, Shape::kOne},        {"const", kConstant, Shape::kOne},
    {"array", kArrayElement, Shape::kArray},
};

class Assembler {
 public:
  Assembler(const std::string& text, std::vector<uint32_t>* words, std::string* error)
      : text_(text), words_(words), error_(error) {}

  bool Run() {
    Next();
    if (token_.empty()) return true;  // the empty program
    if (!Condition()) return false;
    if (!token_.empty()) return Fail("text after the end of the expression");
    return true;
  }

 private:
  // Nesting is bounded here already, so hostile text cannot exhaust the stack.
  struct Nest {
    // The destructor gives the level back on every return path, so the two operands of "and" each
    // start from the same depth.
    explicit Nest(uint32_t* depth) : depth_(depth) { ++*depth_; }
    ~Nest() { --*depth_; }
    uint32_t* depth_;
  };

  // Expects token_ on the first token of the expression and on success leaves it on the first
  // token after it. The operator goes out before its operands: "and 0 1" becomes 0, 15, 0, 15, 1.
  bool Condition() {
    Nest nest(&depth_);
    // A pair of parentheses costs a level as well, because Grouped calls back into Condition:
    // "(true)" uses two.
    if (depth_ > kMaxConditionDepth) return Fail("nests deeper than " + std::to_string(kMaxConditionDepth));
    if (token_ == "(") return Grouped(&Assembler::Condition);
    if (IsNumber()) return Constant();
    for (const Word& word : kConditionWords) {
      if (token_ != word.name) continue;
      words_->push_back(word.op);
      Next();
      switch (word.shape) {
        case Shape::kNone: return true;
        case Shape::kOne: return Number();
        case Shape::kTwo: return Number() && ClassTestOrNumber();
        case Shape::kConditions1: return Condition();
        // The && fixes the left-to-right order of the emitted words and stops at the first
        // failure, so its message is not overwritten.
        case Shape::kConditions2: return Condition() && Condition();
        case Shape::kValues2: return Value() && Value();
        case Shape::kVariable: return Number();
        case Shape::kArray: return Number() && Value();
      }
    }
    // Also reached when the text ends too early, since the empty token matches no word; Fail then
    // says "end of text".
    return Fail("not a condition");
  }

  // Narrower than Condition: only numbers, "var", "const" and "array" count, so "less (state 1) 2"
  // is refused.
  bool Value() {
    Nest nest(&depth_);
    if (depth_ > kMaxConditionDepth) return Fail("nests deeper than " + std::to_string(kMaxConditionDepth));
    if (token_ == "(") return Grouped(&Assembler::Value);
    if (IsNumber()) return Constant();
    if (token_ == "var" || token_ == "const") {
      // The choice has to be made before Next, which overwrites token_.
      words_->push_back(token_ == "var" ? kVariable : kConstant);
      Next();
      return Number();
    }
    if (token_ == "array") {
      words_->push_back(kArrayElement);
      Next();
      return Number() && Value();
    }
    return Fail("not a value");
  }

  // The member pointer keeps the kind of expression inside the parentheses the same as outside: a
  // grouped value must still be a value.
  bool Grouped(bool (Assembler::*inner)()) {
    Next();
    if (!(this->*inner)()) return false;
    if (token_ != ")") return Fail("expected ')'");
    Next();
    return true;
  }

  bool Constant() {
    words_->push_back(kConstant);
    return Number();
  }

  // "has N" (bit 0x80 with class N) or "lacks N" (class N), or a plain number.
  bool ClassTestOrNumber() {
    bool grouped = false;
    if (token_ == "(") {
      grouped = true;
      Next();
    }
    if (token_ == "has" || token_ == "lacks") {
      const bool has = token_ == "has";
      Next();
      uint32_t number = 0;
      if (!ReadNumber(&number)) return false;
      if (number < 1 || number > 32) return Fail("a class number is 1 to 32");
      // Numbers up to 32 leave bit 0x80 free for the flag: "has 2" becomes 0x82 and "lacks 3"
      // stays 3.
      words_->push_back(number | (has ? 0x80u : 0u));
    } else if (!Number()) {
      return false;
    }
    if (grouped) {
      if (token_ != ")") return Fail("expected ')'");
      Next();
    }
    return true;
  }

  bool Number() {
    uint32_t number = 0;
    if (!ReadNumber(&number)) return false;
    words_->push_back(number);
    return true;
  }

  // Looks only at how the token starts. "-x" passes here and is refused by ReadNumber, while a
  // lone sign is no number at all.
  bool IsNumber() const {
    if (token_.empty()) return false;
    const char first = token_[0];
    return std::isdigit(static_cast<unsigned char>(first)) ||
           ((first == '-' || first == '+') && token_.size() > 1);
  }

  // Decimal (signed, stored as its 32-bit pattern) or 0x hexadecimal.
  bool ReadNumber(uint32_t* out) {
    if (!IsNumber()) return Fail("expected a number");
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise be taken for this one.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(token_.c_str(), &end, 0);
    // The range joins the signed and unsigned 32-bit ranges: -1 is stored as 0xFFFFFFFF, and
    // 0x100000000 is refused.
    if (errno != 0 || end == nullptr || *end != '\0' || value < INT32_MIN || value > UINT32_MAX) {
      return Fail("not a 32-bit number");
    }
    *out = static_cast<uint32_t>(value);
    Next();
    return true;
  }

  void Next() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    // Taken after the blanks are skipped, so Fail points at the token itself.
    tokenAt_ = pos_;
    if (pos_ >= text_.size()) {
      // An empty token means the end of the text; it cannot be confused with a real one, which has
      // at least one character.
      token_.clear();
      return;
    }
    if (text_[pos_] == '(' || text_[pos_] == ')') {
      token_.assign(1, text_[pos_++]);
      return;
    }
    const size_t start = pos_;
    while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) && text_[pos_] != '(' &&
           text_[pos_] != ')') {
      ++pos_;
    }
    token_ = text_.substr(start, pos_ - start);
  }

  bool Fail(const std::string& what) {
    if (error_ != nullptr) {
      *error_ = "condition \"" + text_ + "\" at character " + std::to_string(tokenAt_ + 1) + " (" +
                (token_.empty() ? std::string("end of text") : "'" + token_ + "'") + "): " + what;
    }
    return false;
  }

  // A reference, so the text must outlive the Assembler.
  const std::string& text_;
  std::vector<uint32_t>* words_;
  std::string* error_;
  size_t pos_ = 0;
  size_t tokenAt_ = 0;
  std::string token_;
  uint32_t depth_ = 0;
};

// Takes unchecked words: the cursor is compared with the count before a word is read, and a
// program cut short prints "<end>".
class Disassembler {
 public:
  Disassembler(const uint32_t* words, uint32_t count) : words_(words), count_(count) {}

  std::string Condition() {
    if (cursor_ >= count_) return "<end>";
    if (++depth_ > kMaxConditionDepth) return "<too deep>";
    std::string text = ConditionAt();
    --depth_;
    return text;
  }

  std::string Value() {
    if (cursor_ >= count_) return "<end>";
    if (++depth_ > kMaxConditionDepth) return "<too deep>";
    std::string text = ValueAt();
    --depth_;
    return text;
  }

 private:
  std::string ConditionAt() {
    const uint32_t op = words_[cursor_];
    for (const Word& word : kConditionWords) {
      if (word.op != op) continue;
      // ValueAt steps over the operator itself, so the cursor must not have moved yet.
      if (op == kVariable || op == kArrayElement) return ValueAt();
      ++cursor_;
      std::string text = word.name;
      switch (word.shape) {
        case Shape::kNone: return text;
        case Shape::kOne: return "(" + text + " " + Operand() + ")";
        case Shape::kTwo: {
          // Held in a local because C++ does not fix the order in which the operands of + are
          // evaluated, and both calls move the cursor.
          const std::string a = Operand();
          return "(" + text + " " + a + " " + ClassTest() + ")";
        }
        case Shape::kConditions1: return "(" + text + " " + Condition() + ")";
        case Shape::kConditions2: {
          const std::string a = Condition();
          return "(" + text + " " + a + " " + Condition() + ")";
        }
        case Shape::kValues2: {
          const std::string a = Value();
          return "(" + text + " " + a + " " + Value() + ")";
        }
        default: break;
      }
    }
    // The cursor stays put, as the number of operands of an unknown word cannot be told.
    return "word " + std::to_string(op);
  }

  std::string ValueAt() {
    const uint32_t op = words_[cursor_];
    if (op == kVariable) {
      ++cursor_;
      return "(var " + Operand() + ")";
    }
    if (op == kConstant) {
      ++cursor_;
      return Operand();
    }
    if (op == kArrayElement) {
      ++cursor_;
      const std::string v = Operand();
      return "(array " + v + " " + Value() + ")";
    }
    return "word " + std::to_string(op);
  }

  std::string Operand() {
    if (cursor_ >= count_) return "<end>";
    // Printed as signed: 0xFFFFFFFF comes out as -1, which assembles to the same word.
    return std::to_string(static_cast<int32_t>(words_[cursor_++]));
  }

  std::string ClassTest() {
    if (cursor_ >= count_) return "<end>";
    const uint32_t b = words_[cursor_];
    const uint32_t number = b & 0x7F;
    // Words that "has" and "lacks" cannot express print as plain numbers, so 300 stays 300, while
    // 0x85 becomes "(has 5)".
    if ((b & ~0xFFu) != 0 || number < 1 || number > 32) return Operand();
    ++cursor_;
    return std::string((b & 0x80) != 0 ? "(has " : "(lacks ") + std::to_string(number) + ")";
  }

  const uint32_t* words_;
  uint32_t count_;
  uint32_t cursor_ = 0;
  uint32_t depth_ = 0;
};

}  // namespace

bool AssembleCondition(const std::string& text, std::vector<uint32_t>* words, std::string* error) {
  // A failed parse can leave half a program behind, so the caller's vector is touched only after
  // both checks pass.
  std::vector<uint32_t> program;
  if (!Assembler(text, &program, error).Run()) return false;
  std::string check;
  if (!CheckConditionProgram(program.data(), static_cast<uint32_t>(program.size()), &check)) {
    if (error != nullptr) *error = "condition \"" + text + "\": " + check;
    return false;
  }
  words->insert(words->end(), program.begin(), program.end());
  return true;
}

std::string DisassembleCondition(const uint32_t* words, uint32_t count) {
  // Condition would print "<end>" here, which does not assemble back to the empty program.
  if (count == 0) return "";
  return Disassembler(words, count).Condition();
}
