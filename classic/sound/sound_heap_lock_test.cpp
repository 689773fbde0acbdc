// The sound timer's thread reads sound blocks through the resource table, so
// the engine heap holds the sound lock while it moves blocks and while a sound
// block is loaded or freed; other blocks come and go without it.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/classic_data_format.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "classic/sound/sound_manager.h"
#include "classic/sound/sound_ops.h"
#include "tools/classic/classic_test_data.h"

namespace vrask {
namespace {

namespace fmt = vrask::format;

// Asked from inside a compaction: can a second thread take the sound lock now?
bool g_askedDuringMove = false;
bool g_otherThreadGotLock = false;

bool probeFromAnotherThread(int) {
  g_askedDuringMove = true;
  std::thread other([] {
    g_otherThreadGotLock = soundLock().TryEnter();
    if (g_otherThreadGotLock) soundLock().Leave();
  });
  other.join();
  return false;
}

TEST(SoundHeapLock, NoOtherThreadTakesTheSoundLockWhileBlocksMove) {
  resetVraskState();
  g_askedDuringMove = false;
  g_otherThreadGotLock = true;
  const EngineExit exit = runEngineJob([] {
    initHeap(16);
    registerResourceType(kResScript, fmt::kTagSCRP, 10, "script", true);
    registerResourceType(kResSound, fmt::kTagSOUN, 10, "sound", true);
    installSoundQueries();
    vraskState().queries.soundPlaying = &probeFromAnotherThread;
    allocGlob(kResScript, 1, 3000);
    allocGlob(kResSound, 2, 2000);
    uint8_t* sound = getGlob(kResSound, 2);
    sound[0] = 0x5A;
    freeGlob(kResScript, 1);
    compactHeap(0);
    EXPECT_NE(getGlob(kResSound, 2), sound);  // it did move
    EXPECT_EQ(getGlob(kResSound, 2)[0], 0x5A);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
  EXPECT_TRUE(g_askedDuringMove);
  EXPECT_FALSE(g_otherThreadGotLock);
  // Released afterwards.
  ASSERT_TRUE(soundLock().TryEnter());
  soundLock().Leave();
  resetVraskState();
}

int g_lockDepth = 0;
int g_lockEntries = 0;

TEST(SoundHeapLock, SoundBlocksAreLoadedAndFreedUnderTheLockAndOtherBlocksWithout) {
  classic_builder::ScopedDataFolder folder;
  folder.Write(classic_builder::BuildTestData(std::string(classic_builder::StandardTestSource()) +
                                              "sound 3 room=1 size=200\n"));
  resetVraskState();
  struct Step {
    const char* name;
    void (*body)();
    int entries;
  };
  const Step steps[] = {
      {"load a script", [] { loadResource(kResScript, 1); }, 0},
      {"load a sound", [] { loadResource(kResSound, 3); }, 1},
      {"free a script", [] { freeGlob(kResScript, 1); }, 0},
      {"free a sound", [] { freeGlob(kResSound, 3); }, 1},
      {"compact", [] { compactHeap(0); }, 1},
  };
  const EngineExit exit = runEngineJob([&] {
    openBuiltData(512);
    vraskState().queries.lockSound = [] {
      ++g_lockDepth;
      ++g_lockEntries;
    };
    vraskState().queries.unlockSound = [] { --g_lockDepth; };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      g_lockEntries = 0;
      step.body();
      EXPECT_EQ(g_lockEntries, step.entries);
      EXPECT_EQ(g_lockDepth, 0);
    }
    EXPECT_FALSE(isGlobLoaded(kResSound, 3));
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
  resetVraskState();
}

}  // namespace
}  // namespace vrask
