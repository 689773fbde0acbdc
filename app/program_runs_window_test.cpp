// Many runs of the program in one process, as the test programs and the
// random-input run make them.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/program_window_suite_for_tests.h"
#include "runtime/memory_manager.h"

namespace {

// Each run gives back at its stop what it took of the "Global" heap: a new
// game, into the garden and on, then a new run from the start, again and
// again. The first runs make what lasts the process (what is made on first
// use); a run after them keeps nothing (with 109 KB kept by each run, the
// window's GL context among it, the test programs ran out of "Global" after
// some 230 runs).
TEST_F(ProgramWindow, RunAfterRunInOneProcessKeepsNothingOfTheGlobalHeap) {
  qon::Heap* global = qon::MemoryManager::Instance().GetGlobalHeap();
  std::vector<uint32_t> freeAfterRun;
  for (int run = 0; run < 4; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    ASSERT_TRUE(StartProgram());
    PlayIntoTheHall();
    ASSERT_TRUE(PlayIntoTheGarden());
    Play(30);
    StopProgram();
    // The garden's autosave would make the next new game ask first.
    std::filesystem::remove(userRoot_ + "/Fallowmere/Zembrolia/savegame.000");
    freeAfterRun.push_back(global->GetTotalFree());
  }
  // Where blocks land moves the free figure by a few chunk headers either way;
  // what one run kept was hundreds of bytes at the least.
  const int64_t kept = static_cast<int64_t>(freeAfterRun[2]) - freeAfterRun[3];
  EXPECT_LE(kept, 128) << "the fourth run kept " << kept << " bytes";
}

}  // namespace
