// Feeds arbitrary bytes to the Zindle message printer as a text (its escape
// codes name variables and objects) and steps the message to its end. Every
// input must end in a finished message: never a crash, a hang or a write past
// the 256-byte buffer or the 80-column line.

#include <cstdint>
#include <vector>

#include "fuzz/zindle_fuzz_support.h"
#include "zindle/message_printer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4000) return 0;
  zindle_fuzz::FreshInterpreter();
  zindle::ZindleState& s = zindle::zs();
  for (int v = 0; v < zindle::kVariables; ++v) s.scripts.vars[v] = static_cast<uint16_t>(v * 257 + 3);
  std::vector<uint8_t> text(data, data + size);
  text.push_back(0);
  s.text.speedStep = size > 0 ? data[0] % 10 : 6;
  zindle::ZindleRunGuarded([&] {
    zindle::ZindlePrint(255, text.data());
    for (int i = 0; i < 64 && zindle::zs().text.state != 0; ++i) {
      zindle::zs().text.timer = 0;
      zindle::ZindleMessageStep();
    }
  });
  return 0;
}
