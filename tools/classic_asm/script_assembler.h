#pragma once
// The script assembler (language: docs/formats/classic-script-assembly.md).
// AssembleCode turns one body of assembly into byte code; AssembleUnits reads
// a file of units (global scripts, room-local scripts, entry and exit code);
// AddUnitsToSource stores the units into a classic data source for the data
// builder. Every error names the line.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/classic/classic_source.h"

namespace classic_asm {

struct AssembledUnit {
  enum Kind { kGlobal, kLocal, kEntry, kExit };
  Kind kind = kGlobal;
  int number = 0;   // script number (global 1..199, local 200..255)
  int room = 0;     // the room that stores it
  std::vector<uint8_t> code;
  int line = 0;
};

// firstLine numbers the lines of text in messages.
bool AssembleCode(const std::string& text, std::vector<uint8_t>* code, std::string* error, int firstLine = 1);
bool AssembleUnits(const std::string& text, std::vector<AssembledUnit>* units, std::string* error);
bool AddUnitsToSource(const std::vector<AssembledUnit>& units, classic_builder::ClassicSource* source,
                      std::string* error);

}  // namespace classic_asm
