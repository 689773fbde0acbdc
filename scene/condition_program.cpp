/*
 * Evaluates conditions stored as prefix expressions in an array of words: an operator comes first,
 * followed by its inline operands or nested expressions. Evaluator recurses through them, moving a
 * cursor shared with the caller and reading game state from a frame snapshot, or from the
 * registered sources for what it asks of them. Checker makes the same walk without any state and
 * explains what is malformed. The two must consume words alike, so a change to an operator's shape
 * belongs in both.
 */
#include "scene/condition_program.h"

#include "classic/host/classic_frame_snapshot.h"
#include "scene/condition_sources.h"

namespace {

using namespace condition_op;

// Borrowed, not owned. While it is null, inventory table and progress tests answer false and array
// elements read as 0.
const ConditionSources* g_sources = nullptr;

// The classic class test: bit 0x80 set asks that the object has class
// (b & 0x7F), clear that it lacks it; classes are 1 to 32.
bool PassesClassTest(uint32_t classBits, uint32_t test) {
  // For example, 0x85 passes when class 5 (bit 4) is set and 0x05 when it is clear. A number
  // outside 1 to 32, as in 0x80, fails whichever way the test asks.
  const uint32_t number = test & 0x7F;
  if (number < 1 || number > 32) return false;
  const bool has = ((classBits >> (number - 1)) & 1u) != 0;
  return (test & 0x80) != 0 ? has : !has;
}

// Object, script and variable numbers are words; the snapshot takes ints and
// answers "none" for negative ones, which is where huge words land.
int AsIndex(uint32_t word) { return word > 0x7FFFFFFFu ? -1 : static_cast<int>(word); }

class Evaluator {
 public:
  Evaluator(const uint32_t* words, uint32_t count, uint32_t* cursor, const vrask::ClassicFrameSnapshot& snapshot)
      : words_(words), count_(count), cursor_(cursor), snapshot_(snapshot) {}

  bool Condition(uint32_t depth) {
    // Running out of words or nesting too deep gives false without moving the cursor.
    if (*cursor_ >= count_ || depth > kMaxConditionDepth) return false;
    const uint32_t op = words_[*cursor_];
    switch (op) {
      case kAnd: {
        ++*cursor_;
        // Both sides are evaluated before they are combined. Joining the calls directly with &&
        // would skip the second when the first is false and leave the cursor in the middle of the
        // expression.
        const bool first = Condition(depth + 1);
        const bool second = Condition(depth + 1);
        return first && second;
      }
      case kOr: {
        ++*cursor_;
        const bool first = Condition(depth + 1);
        const bool second = Condition(depth + 1);
        return first || second;
      }
      case kNot:
        ++*cursor_;
        // The inner result is negated whatever caused it, so an inner condition that is false
        // because the words ran out makes this one true.
        return !Condition(depth + 1);
      case kInInventoryTable: {
        uint32_t a;
        if (!Operands(&a)) return false;
        return g_sources != nullptr && g_sources->IsInInventoryTable(a);
      }
      case kHeldWithClass: {
        uint32_t a, b;
        if (!Operands(&a, &b)) return false;
        // The search starts at slot 1; slot 0 is not considered. The object and the class test
        // must match in the same slot.
        for (int slot = 1; slot < vrask::kSnapshotInventorySlots; ++slot) {
          const vrask::ClassicInventoryEntry& entry = snapshot_.inventory[slot];
          if (entry.present && entry.object == a && PassesClassTest(entry.classBits, b)) return true;
        }
        return false;
      }
      case kProgressBit: {
        uint32_t a;
        if (!Operands(&a)) return false;
        return g_sources != nullptr && g_sources->IsProgressBitSet(a);
      }
      case kObjectClass: {
        uint32_t a, b;
        if (!Operands(&a, &b)) return false;
        // Only the low byte of the second operand is passed on.
        return snapshot_.TestObjectClass(AsIndex(a), static_cast<int>(b & 0xFF));
      }
      case kObjectState: {
        uint32_t a;
        if (!Operands(&a)) return false;
        return snapshot_.ObjectState(AsIndex(a)) != 0;
      }
      case kScriptRunning: {
        uint32_t a;
        if (!Operands(&a)) return false;
        return AsIndex(a) >= 0 && snapshot_.IsScriptRunning(AsIndex(a));
      }
      case kLess:
      case kGreater:
      case kEqual: {
        // The comparison is signed, so a constant 0xFFFFFFFF counts as -1 and is less than 0. The
        // operands are read in order into locals, since the cursor moves with each read.
        ++*cursor_;
        const int32_t first = Value(depth + 1);
        const int32_t second = Value(depth + 1);
        if (op == kLess) return first < second;
        if (op == kGreater) return first > second;
        return first == second;
      }
      case kTrue:
        ++*cursor_;
        return true;
      case kVariable:
      case kArrayElement:
        // The value that starts on this very word.
        return Value(depth) != 0;
      // Unlike kVariable, this yields a truth value directly and is not accepted by Value.
      case kBitVariable: {
        uint32_t a;
        if (!Operands(&a)) return false;
        return snapshot_.BitVariable(AsIndex(a));
      }
      case kConstant: {
        uint32_t a;
        if (!Operands(&a)) return false;
        return a != 0;
      }
      default:
        return false;  // the cursor stays on the unknown word
    }
  }

  // Numeric counterpart of Condition. Failures give -1, which a caller cannot tell from a real -1
  // by the result alone.
  int32_t Value(uint32_t depth) {
    if (*cursor_ >= count_ || depth > kMaxConditionDepth) return -1;
    switch (words_[*cursor_]) {
      case kVariable: {
        uint32_t n;
        if (!Operands(&n)) return -1;
        return snapshot_.Variable(AsIndex(n));  // sign-extended 16-bit copy; 0 out of range
      }
      case kConstant: {
        uint32_t k;
        if (!Operands(&k)) return -1;
        return static_cast<int32_t>(k);
      }
      case kArrayElement: {
        uint32_t v;
        if (!Operands(&v)) return -1;
        // The column is itself an expression, evaluated even without a source so that the cursor
        // still passes over it.
        const int32_t column = Value(depth + 1);
        return g_sources != nullptr ? g_sources->ArrayElement(v, column) : 0;
      }
      default:
        return -1;  // the cursor stays on the unknown word
    }
  }

 private:
  // Steps over the operator and reads its inline operands; an operand cut off
  // by the end fails the expression with the cursor on the end.
  bool Operands(uint32_t* a, uint32_t* b = nullptr) {
    // Callers have already checked that the cursor is below count_, so the subtraction cannot
    // wrap. With 5 words and the cursor at 3, one operand fits and two do not.
    const uint32_t need = b != nullptr ? 2 : 1;
    if (count_ - *cursor_ - 1 < need) {
      *cursor_ = count_;
      return false;
    }
    *a = words_[*cursor_ + 1];
    if (b != nullptr) *b = words_[*cursor_ + 2];
    *cursor_ += 1 + need;
    return true;
  }

  const uint32_t* words_;
  uint32_t count_;
  uint32_t* cursor_;
  const vrask::ClassicFrameSnapshot& snapshot_;
};

// The structure walk of CheckConditionProgram: the same consumption as the
// evaluator, without reading any state.
class Checker {
 public:
  Checker(const uint32_t* words, uint32_t count, std::string* error) : words_(words), count_(count), error_(error) {}

  bool Condition(uint32_t depth) {
    if (!Enter(depth)) return false;
    switch (words_[cursor_]) {
      case kAnd:
      case kOr:
        ++cursor_;
        // Stopping at the first failure is fine here, unlike in the evaluator: the walk is over
        // and the first message is kept.
        return Condition(depth + 1) && Condition(depth + 1);
      case kNot:
        ++cursor_;
        return Condition(depth + 1);
      case kInInventoryTable:
      case kProgressBit:
      case kObjectState:
      case kScriptRunning:
      case kBitVariable:
      case kConstant:
        return Skip(1);
      case kHeldWithClass:
      case kObjectClass:
        return Skip(2);
      case kLess:
      case kGreater:
      case kEqual:
        ++cursor_;
        return Value(depth + 1) && Value(depth + 1);
      case kTrue:
        ++cursor_;
        return true;
      case kVariable:
      case kArrayElement:
        // The depth is not raised because the same word is read again as a value, just as in the
        // evaluator.
        return Value(depth);
      default:
        // An unknown operator is accepted without being consumed, matching the evaluator, which
        // stays on it and answers false.
        return true;
    }
  }

  bool Value(uint32_t depth) {
    if (!Enter(depth)) return false;
    switch (words_[cursor_]) {
      case kVariable:
      case kConstant:
        return Skip(1);
      case kArrayElement:
        return Skip(1) && Value(depth + 1);
      default:
        return true;
    }
  }

 private:
  bool Enter(uint32_t depth) {
    if (depth > kMaxConditionDepth) {
      return Fail("nests deeper than " + std::to_string(kMaxConditionDepth) + " at word " + std::to_string(cursor_));
    }
    if (cursor_ >= count_) return Fail("needs more than its " + std::to_string(count_) + " words");
    return true;
  }

  bool Skip(uint32_t operands) {
    if (count_ - cursor_ - 1 < operands) {
      return Fail("operator " + std::to_string(words_[cursor_]) + " at word " + std::to_string(cursor_) +
                  " needs operands past its " + std::to_string(count_) + " words");
    }
    cursor_ += 1 + operands;
    return true;
  }

  bool Fail(const std::string& what) {
    if (error_ != nullptr) *error_ = "condition program " + what;
    return false;
  }

  const uint32_t* words_;
  uint32_t count_;
  std::string* error_;
  uint32_t cursor_ = 0;
};

}  // namespace

// The caller keeps the object alive while it is registered, and passes null before destroying it.
void SetConditionSources(const ConditionSources* sources) { g_sources = sources; }
const ConditionSources* GetConditionSources() { return g_sources; }

// Starts at *cursor and leaves it where reading stopped, so a caller can continue with the words
// that follow.
bool EvalCondition(const uint32_t* words, uint32_t count, uint32_t* cursor, const vrask::ClassicFrameSnapshot& snapshot) {
  return Evaluator(words, count, cursor, snapshot).Condition(1);
}

int32_t EvalConditionValue(const uint32_t* words, uint32_t count, uint32_t* cursor,
                           const vrask::ClassicFrameSnapshot& snapshot) {
  return Evaluator(words, count, cursor, snapshot).Value(1);
}

bool EvalConditionWords(const uint32_t* words, uint32_t count, const vrask::ClassicFrameSnapshot& snapshot) {
  uint32_t cursor = 0;
  return EvalCondition(words, count, &cursor, snapshot);
}

// Words after the first complete expression are not examined. An empty program passes, though
// EvalConditionWords answers false for it.
bool CheckConditionProgram(const uint32_t* words, uint32_t count, std::string* error) {
  if (count == 0) return true;
  return Checker(words, count, error).Condition(1);
}
