#include "scene/blob_condition_words.h"

#include <string>
#include <vector>

#include "scene/condition_program.h"

namespace blob {

bool CheckConditionWords(Checker& checker, int64_t at, const char* field) {
  uint32_t count = 0;
  int64_t first = kNull;
  if (!checker.Array(at, 4, field, &count, &first)) return false;
  // The block's words may sit at any alignment: the program is checked on a
  // copy, on the stack for the short programs rooms hold.
  constexpr uint32_t kShort = 128;
  uint32_t local[kShort];
  std::vector<uint32_t> heap;
  uint32_t* words = local;
  if (count > kShort) {
    heap.resize(count);
    words = heap.data();
  }
  for (uint32_t w = 0; w < count; ++w) words[w] = checker.U32(first + 4 * static_cast<int64_t>(w));
  std::string error;
  if (!CheckConditionProgram(words, count, &error)) return checker.Fail(field, at, error);
  return true;
}

}  // namespace blob
