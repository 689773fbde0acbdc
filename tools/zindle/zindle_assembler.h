#pragma once
// The Zindle script assembler (language: docs/formats/zindle-script-assembly.md).
// Each instruction names its operation; operands written as variables (v12)
// pick the opcode's variable form, and an operation with no such form refuses
// them. Labels, texts and delays in timing steps are written as such; the
// assembler never emits an illegal opcode. Units are global scripts, room
// entry and exit code and the verb code of room objects.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/zindle/zindle_source.h"

namespace zindle_asm {

struct AssembledUnit {
  enum Kind { kScript, kEntry, kExit, kVerb };
  Kind kind = kScript;
  int number = 0;            // script number, or the room of entry, exit and verb code
  int file = 0;              // scripts: the data file that stores them
  int object = 0;            // verb code: the object
  std::vector<int> verbs;    // verb code: the verbs it answers
  std::vector<uint8_t> code;
  int line = 0;
};

// firstLine numbers the lines of text in messages.
bool AssembleCode(const std::string& text, std::vector<uint8_t>* code, std::string* error, int firstLine = 1);
bool AssembleUnits(const std::string& text, std::vector<AssembledUnit>* units, std::string* error);
bool AddUnitsToSource(const std::vector<AssembledUnit>& units, zindle_builder::ZindleSource* source, std::string* error);

// The opcode an operation is written with for operands given as variables
// (bit k set: value operand k is a variable); false when it has no such form.
bool EncodeOpcode(const std::string& mnemonic, unsigned variableOperands, uint8_t* opcode);
std::vector<std::string> Mnemonics();  // every operation the assembler knows

}  // namespace zindle_asm
