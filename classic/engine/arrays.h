#pragma once
// Arrays held in resource memory (type 7): a 12-byte header (u32 element kind,
// u32 row length, u32 rows) and the elements row by row. An array variable
// holds the array's resource number.

#include <cstdint>

namespace vrask {

inline constexpr int kArrayKindByte = 4;
inline constexpr int kArrayKindWord = 5;

int findFreeArray();
int16_t readGlobalVariable(int variable);
void writeGlobalVariable(int variable, int16_t value);

}  // namespace vrask
