// Runs arbitrary bytes as a global script of the Zindle demo. The demo's data
// is built once from demo/zindle into a scratch folder; for each input the
// interpreter starts as the shell starts it (script 1 enters the cottage and
// sets up the verbs), the input becomes script 170 and runs, and a bounded
// number of frames follow with their ticks. Every input must end in a running
// game, a finished one or a fatal error: never a crash, a hang or a read
// outside the interpreter's data (under the fuzzers a script that loops
// without a break ends as a fatal error). The seeds are assembled demo scripts.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classic/host/classic_message_ring.h"
#include "fuzz/zindle_fuzz_support.h"
#include "tools/zindle/zindle_assembler.h"
#include "tools/zindle/zindle_data_builder.h"
#include "tools/zindle/zindle_source.h"
#include "zindle/host_interface.h"
#include "zindle/scripts.h"

namespace {

constexpr int kInputScript = 170;  // a number the demo leaves free
constexpr size_t kMaxScriptBytes = 4096;
constexpr int kFrames = 16;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::abort();
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Builds the demo's data into a scratch folder and makes it the working folder.
bool prepareOnce() {
  const std::string demo = std::string(ZEM_DEMO_DIR) + "/zindle";
  zindle_builder::ZindleSource parsed;
  zindle_builder::ZindleData data;
  std::vector<zindle_asm::AssembledUnit> units;
  std::string error;
  if (!zindle_builder::ParseZindleSource(readFile(demo + "/demo.zindle"), demo, &parsed, &error) ||
      !zindle_asm::AssembleUnits(readFile(demo + "/demo.zasm"), &units, &error) ||
      !zindle_asm::AddUnitsToSource(units, &parsed, &error) || !zindle_builder::BuildZindleData(parsed, &data, &error)) {
    std::fprintf(stderr, "demo refused: %s\n", error.c_str());
    std::abort();
  }
  char pattern[] = "/tmp/zem_zindle_dispatch_XXXXXX";
  const char* folder = mkdtemp(pattern);
  if (!folder) {
    std::fprintf(stderr, "no scratch folder\n");
    std::abort();
  }
  static std::string scratch;
  scratch = folder;
  std::atexit([] {  // the run leaves nothing behind
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  });
  if (!zindle_builder::WriteZindleData(data, folder, &error) || chdir(folder) != 0) {
    std::fprintf(stderr, "demo not written: %s\n", error.c_str());
    std::abort();
  }
  vrask::ClassicMessageRing::CreateAll();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool prepared = prepareOnce();
  (void)prepared;
  if (size == 0 || size > kMaxScriptBytes) return 0;
  zindle::ZindleResetRecord();
  zindle::ZindleCreateState();
  zindle::ZindleInit();
  // The block's first four bytes are its header; the code follows.
  std::vector<uint8_t> block(zindle::fmt::kRecordHeader, 0);
  block.insert(block.end(), data, data + size);
  zindle::ZindleRunGuarded([&] {
    zindle::ZindleState& s = zindle::zs();
    if (!zindle_fuzz::PlaceBlock(&s.tables.scripts[kInputScript], zindle::kScriptBlock, kInputScript, block.data(),
                                 block.size())) {
      return;
    }
    zindle::ZindleStartScript(kInputScript);
  });
  const zindle::ZindleTimerHooks hooks = zindle::ZindleGetTimerHooks();
  for (int frame = 0; frame < kFrames; ++frame) {
    for (int tick = 0; tick < 16 && hooks.callback; ++tick) hooks.callback();
    if (!zindle::ZindleFrame()) break;
  }
  zindle::ZindleRunGuarded([] { zindle::ZindleShutdown(); });
  zindle::ZindleRunGuarded([] { zindle::ZindleRelease(); });
  return 0;
}
