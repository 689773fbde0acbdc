#pragma once
// A condition program stored in a blob as a word array: the array's bounds and
// the program's structure checked in one step, for the formats that hold them
// (room data, the root index).

#include <cstdint>

#include "scene/blob_checker.h"

namespace blob {

// The word array at `at` (u32 count, offset) must fit, and its words must pass
// CheckConditionProgram. Failures name `field` at `at`.
bool CheckConditionWords(Checker& checker, int64_t at, const char* field);

}  // namespace blob
