// The stack group: pushes, arithmetic, comparisons, variable and array
// access, and the conditional jumps.
#include "classic/engine/fatal_error.h"
#include "classic/engine/opcode_handlers.h"
#include "classic/engine/script_arrays.h"
#include "classic/engine/script_state.h"
#include "classic/engine/stack_machine.h"
#include "classic/engine/variables.h"

namespace vrask {

namespace {

// Runs the opcodes that compute on the script machine's value stack and move values between it,
// the variables and the arrays. An operand that is part of the instruction is fetched from the
// code, the rest are popped, and the result is pushed as a 16-bit value. Most handlers are
// one-line wrappers that choose between a byte and a word operand and pass it to a shared helper.
// Conditional jumps take their condition from the stack and their offset from the code.
int byteOperand() { return fetchByte(); }
// The cast keeps variable numbers with the top bit set positive: 0x8001 becomes 32769, not -32767.
// opPushWord skips it because its operand is a signed value.
int wordOperand() { return static_cast<uint16_t>(fetchWord()); }

int currentScriptNumber() {
  const ScriptState& s = scriptState();
  return s.currentSlot == kNoSlot ? 0 : s.slots[s.currentSlot].number;
}

// Pops top, then second, and pushes op(second, top). With two values on the
// stack that is one read-modify-write of the stack; otherwise the pops report
// the underflow.
template <typename Op>
void binary(Op op) {
  ScriptState& s = scriptState();
  const int32_t index = s.stackIndex;
  // Outside these bounds the direct accesses below would leave the array, so the checked pops and
  // push do the work.
  if (index < 2 || index >= kStackSize) [[unlikely]] {
    const int top = stackPop();
    const int second = stackPop();
    stackPush(op(second, top));
    return;
  }
  // The result is cut to 16 bits, so large ones wrap: 200 * 200 = 40000 is stored as -25536.
  s.stack[index - 2] = static_cast<int16_t>(op(s.stack[index - 2], s.stack[index - 1]));
  s.stackIndex = index - 1;
}

void arrayRead(int variable) {
  const int column = stackPop();
  // A one-dimensional array is read as row 0 of a two-dimensional one.
  stackPush(readArray(variable, 0, column));
}

void arrayIndexedRead(int variable) {
  const int column = stackPop();
  const int row = stackPop();
  stackPush(readArray(variable, row, column));
}

void arrayWrite(int variable) {
  const int value = stackPop();
  const int column = stackPop();
  writeArray(variable, 0, column, value);
}

void arrayIndexedWrite(int variable) {
  const int value = stackPop();
  const int column = stackPop();
  const int row = stackPop();
  writeArray(variable, row, column, value);
}

void arrayAdd(int variable, int delta) {
  const int column = stackPop();
  // The column is popped once and used for both the read and the write, which is why this does not
  // go through arrayRead and arrayWrite.
  writeArray(variable, 0, column, readArray(variable, 0, column) + delta);
}

void conditionalJump(bool jumpWhenNonZero) {
  const int condition = stackPop();
  // The offset must be fetched even when no jump follows, or its bytes would be run as the next
  // opcode.
  const int offset = fetchWord();
  if ((condition != 0) == jumpWhenNonZero) jumpRelative(offset);
}

}  // namespace

void opPushByte() { stackPush(byteOperand()); }
void opPushWord() { stackPush(fetchWord()); }
void opPushByteVar() { stackPush(readVariable(byteOperand())); }
void opPushWordVar() { stackPush(readVariable(wordOperand())); }
void opByteArrayRead() { arrayRead(byteOperand()); }
void opWordArrayRead() { arrayRead(wordOperand()); }
void opByteArrayIndexedRead() { arrayIndexedRead(byteOperand()); }
void opWordArrayIndexedRead() { arrayIndexedRead(wordOperand()); }

void opDup() {
  const int value = stackPop();
  stackPush(value);
  stackPush(value);
}

void opNot() { stackPush(stackPop() == 0 ? 1 : 0); }
void opEq() { binary([](int a, int b) { return a == b ? 1 : 0; }); }
void opNeq() { binary([](int a, int b) { return a != b ? 1 : 0; }); }
void opGt() { binary([](int a, int b) { return a > b ? 1 : 0; }); }
void opLt() { binary([](int a, int b) { return a < b ? 1 : 0; }); }
void opLe() { binary([](int a, int b) { return a <= b ? 1 : 0; }); }
void opGe() { binary([](int a, int b) { return a >= b ? 1 : 0; }); }
void opAdd() { binary([](int a, int b) { return a + b; }); }
// a is the value pushed first: pushing 7 and then 3 leaves 4. The order comparisons work the same
// way.
void opSub() { binary([](int a, int b) { return a - b; }); }
void opMul() { binary([](int a, int b) { return a * b; }); }

// Kept apart from binary because the divisor has to be tested first. The quotient is cut toward
// zero: pushing -7 and then 2 leaves -3.
void opDiv() {
  const int top = stackPop();
  const int second = stackPop();
  if (top == 0) fatalError("Division by zero in script %d", currentScriptNumber());
  stackPush(second / top);
}

// Both operands were computed before this runs, so a script gets no short-circuit evaluation.
void opLand() { binary([](int a, int b) { return (a != 0 && b != 0) ? 1 : 0; }); }
void opLor() { binary([](int a, int b) { return (a != 0 || b != 0) ? 1 : 0; }); }
void opPop() { stackPop(); }

void opWriteByteVar() {
  // The variable number comes from the code and the value from the stack, so the two reads do not
  // disturb each other.
  const int variable = byteOperand();
  writeVariable(variable, stackPop());
}

void opWriteWordVar() {
  const int variable = wordOperand();
  writeVariable(variable, stackPop());
}

void opByteArrayWrite() { arrayWrite(byteOperand()); }
void opWordArrayWrite() { arrayWrite(wordOperand()); }
void opByteArrayIndexedWrite() { arrayIndexedWrite(byteOperand()); }
void opWordArrayIndexedWrite() { arrayIndexedWrite(wordOperand()); }

void opByteVarInc() {
  const int variable = byteOperand();
  writeVariable(variable, readVariable(variable) + 1);
}

void opWordVarInc() {
  const int variable = wordOperand();
  writeVariable(variable, readVariable(variable) + 1);
}

void opByteArrayInc() { arrayAdd(byteOperand(), 1); }
void opWordArrayInc() { arrayAdd(wordOperand(), 1); }

void opByteVarDec() {
  const int variable = byteOperand();
  writeVariable(variable, readVariable(variable) - 1);
}

void opWordVarDec() {
  const int variable = wordOperand();
  writeVariable(variable, readVariable(variable) - 1);
}

void opByteArrayDec() { arrayAdd(byteOperand(), -1); }
void opWordArrayDec() { arrayAdd(wordOperand(), -1); }
void opJumpTrue() { conditionalJump(true); }
void opJumpFalse() { conditionalJump(false); }

void opBadStackCommand() { fatalError("Bad stack command found %d", scriptState().lastOpcode); }
void opIllegal() { fatalError("Vrask Opcode %d illegal", scriptState().lastOpcode); }
void opNothing() {}

}  // namespace vrask
