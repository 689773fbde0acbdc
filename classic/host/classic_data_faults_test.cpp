#include "classic/host/classic_data_faults.h"

#include <gtest/gtest.h>

#include <string>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/data_files.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "tools/classic/classic_data_builder.h"
#include "tools/classic/classic_test_data.h"

namespace {

using classic_builder::BuildTestData;
using classic_builder::ScopedDataFolder;
using classic_builder::StandardTestSource;

// The player's answer to the engine's missing-file message: the game is closed.
int CloseTheGame(const char*, int, int) {
  vrask::vraskState().quit = true;
  return 0;
}

// The engine asked for a data file in vain (the disk file went after the
// check at the start): the stop names that file as the program names data
// files, with '/', and says the classic game cannot read it, rather than the
// engine's last fatal words.
TEST(ClassicDataFaults, AStopOnAFileTheEngineAskedForInVainNamesThatFile) {
  vrask::resetVraskState();
  ScopedDataFolder folder;
  folder.Write(BuildTestData(StandardTestSource()));
  folder.Remove(classic_builder::DiskFileName(1));
  const vrask::EngineExit exit = vrask::runEngineJob([] {
    vrask::openBuiltData(512);
    vrask::vraskState().queries.showMessageBox = CloseTheGame;
    vrask::loadResource(vrask::kResRoom, 1);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
  std::string file, why;
  DescribeClassicDataStop(&file, &why);
  EXPECT_EQ(file, "classic/en/quorbant.001");
  EXPECT_EQ(why, "the classic game cannot read it (missing, cut short or damaged)");
  vrask::resetVraskState();
}

}  // namespace
