/*
 * Runs the script-level palette commands against a freshly reset engine and reads the results
 * straight from the shared palette state. No room or data file is loaded, so the commands covered
 * are ones that work without a room palette.
 */
#include "classic/graphics/palette_ops.h"

#include <gtest/gtest.h>

#include "classic/engine/main_loop.h"
#include "classic/graphics/palette.h"

namespace vrask {
namespace {

class PaletteOpsTest : public ::testing::Test {
 protected:
  void SetUp() override { resetWholeEngine(); }
  void TearDown() override { resetWholeEngine(); }
};

TEST_F(PaletteOpsTest, EntryCommandsTakeSixBitComponents) {
  // 63 is passed on as 252 and divided back to 63, so no precision is lost.
  setPaletteEntry(7, 63, 32, 1);
  copyPaletteEntry(7, 8);
  const uint8_t* entries = paletteState().currentPalette;
  for (int i : {7, 8}) {
    EXPECT_EQ(entries[3 * i], 63);
    EXPECT_EQ(entries[3 * i + 1], 32);
    EXPECT_EQ(entries[3 * i + 2], 1);
  }
  EXPECT_EQ(paletteState().paletteDirtyFirst, 7);
  EXPECT_EQ(paletteState().paletteDirtyLast, 8);
}

TEST_F(PaletteOpsTest, CycleDelayCommandSetsTheStepOfItsSlotOnly) {
  struct Case {
    int slot, value, expected;
  };
  // Values outside 16 bits are clamped, not wrapped: 70000 becomes 65535.
  for (const Case& c : {Case{1, 215, 215}, Case{16, 0, 0}, Case{2, -5, 0}, Case{3, 70000, 0xFFFF}}) {
    setCycleDelay(c.slot, c.value);
    EXPECT_EQ(paletteState().cycles[c.slot].cycleStep, c.expected) << c.slot;
  }
  setCycleDelay(0, 9);
  setCycleDelay(17, 9);
  EXPECT_EQ(paletteState().cycles[0].cycleStep, 0);
}

TEST_F(PaletteOpsTest, FreezeCountersNeverGoBelowZero) {
  freezeColorCycles();
  freezeColorCycles();
  unfreezeColorCycles();
  EXPECT_EQ(paletteState().cycleFreeze[5], 1);
  unfreezeColorCycles();
  // This third unfreeze outnumbers the two freezes.
  unfreezeColorCycles();
  for (int count : paletteState().cycleFreeze) EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace vrask
