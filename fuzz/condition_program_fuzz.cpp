// Feeds arbitrary words to the condition check and the evaluator. The words
// sit in a buffer of exactly their count, so a read past the count shows; the
// evaluator runs whether or not the check accepted them (it must stay inside
// any count), and the assembler reads the bytes as text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "classic/host/classic_frame_snapshot.h"
#include "runtime/byte_order.h"
#include "scene/condition_program.h"
#include "tools/remaster/condition_assembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vrask::ClassicFrameSnapshot* snapshot = new vrask::ClassicFrameSnapshot();
  const uint32_t count = static_cast<uint32_t>(size / 4);
  std::unique_ptr<uint32_t[]> words(new uint32_t[count == 0 ? 1 : count]);
  for (uint32_t i = 0; i < count; ++i) words[i] = qon::LoadLE32(data + 4 * i);
  std::string error;
  CheckConditionProgram(words.get(), count, &error);
  uint32_t cursor = 0;
  EvalCondition(words.get(), count, &cursor, *snapshot);
  if (cursor > count) __builtin_trap();
  cursor = 0;
  EvalConditionValue(words.get(), count, &cursor, *snapshot);
  if (cursor > count) __builtin_trap();
  DisassembleCondition(words.get(), count);

  std::vector<uint32_t> assembled;
  if (AssembleCondition(std::string(reinterpret_cast<const char*>(data), size), &assembled, &error) &&
      !CheckConditionProgram(assembled.data(), static_cast<uint32_t>(assembled.size()), &error)) {
    __builtin_trap();  // the assembler never writes a program the loaders refuse
  }
  return 0;
}
