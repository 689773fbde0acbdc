#pragma once
// Arrays as scripts use them: any variable (global or local) may name an
// array held in resource memory (type 7). Elements are bounds-checked against
// the array's block: an index outside it is a fatal error, never an access
// outside the block.

#include <cstdint>

namespace vrask {

// kind 4 bytes, 5 words (anything else becomes 5); rows a + 1, row length b + 1.
void defineVariableArray(int variable, int kind, int a, int b);
void undefineArray(int variable);
int readArray(int variable, int row, int column);          // 0 when the variable names no array
void writeArray(int variable, int row, int column, int value);
// The inline text at the code position, with its terminator, becomes a byte array.
void defineInlineStringArray(int variable);
bool variableNamesArray(int variable);
// An element read without side effects or fatal errors: 0 when the variable
// names no array or the element lies outside it.
int peekArrayElement(int variable, int row, int column);

}  // namespace vrask
