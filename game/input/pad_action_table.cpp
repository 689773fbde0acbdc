/*
 * Turns the pad's latest poll into one action word by walking a fixed table from the top and
 * stopping at the first row that fits. The caller's mode word picks the rows that count, and
 * PadState::TestAction judges each one against the pad's held sets. Nothing is stored here, so the
 * same pad and mode give the same answer until the next poll.
 */
#include "game/input/pad_action_table.h"

namespace {

// Value indices of the pad (pad_input.h).
enum : int32_t {
  kA = 0, kB = 1, kX = 2, kY = 3, kBack = 4, kStart = 5,
  kDpadLeft = 8, kDpadRight = 9, kDpadUp = 10, kDpadDown = 11,
  kLeftStickLeft = 15, kLeftStickRight = 16, kLeftStickUp = 17, kLeftStickDown = 18,
  // A whole axis sets its held bit in either direction, so rows that need one direction use the
  // split values below; these two serve the off-centre test.
  kRightStickX = 20, kRightStickY = 21,
  kRightStickLeft = 22, kRightStickRight = 23, kRightStickUp = 24, kRightStickDown = 25,
  kLeftShoulder = 26, kRightShoulder = 28,
};
// Tests.
enum : int32_t { kPressed = 1, kHeld = 3, kAxis = 5 };
// Overlay modes.
enum : uint32_t { kFree = 1, kInventory = 2, kWheel = 4, kVerbBar = 8, kBlocked = 16, kItem = 32 };

}  // namespace

// Order decides when several rows fit. When B goes down in kFree, both skip rows pass and the
// pressed one wins; the held one can match from the next poll on. With kItem and kInventory both
// set (34), A gives 0x8000, not 0x4. Adding a row means raising kPadActionRowCount, or the table
// does not compile.
const PadActionRow kPadActionTable[kPadActionRowCount] = {
    {kA, kPressed, kActionClassicDot, kBlocked},
    {kA, kPressed, 0x1, kVerbBar},
    {kX, kPressed, 0x2, kVerbBar},
    {kA, kPressed, 0x3000, kWheel},
    {kX, kPressed, 0x3000, kWheel},
    {kB, kPressed, 0x2000, kWheel},
    {kDpadLeft, kHeld, 0x80, kWheel},
    {kLeftStickLeft, kHeld, 0x80, kWheel},
    {kRightStickLeft, kHeld, 0x80, kWheel},
    {kDpadRight, kHeld, 0x100, kWheel},
    {kLeftStickRight, kHeld, 0x100, kWheel},
    {kRightStickRight, kHeld, 0x100, kWheel},
    {kDpadUp, kPressed, 0x20, kWheel},
    {kLeftStickUp, kPressed, 0x20, kWheel},
    {kRightStickUp, kPressed, 0x20, kWheel},
    {kDpadDown, kPressed, 0x40, kWheel},
    {kLeftStickDown, kPressed, 0x40, kWheel},
    {kRightStickDown, kPressed, 0x40, kWheel},
    {kB, kPressed, 0x10, kItem},
    {kA, kPressed, 0x8000, kInventory},
    {kY, kPressed, 0x10000, kInventory},
    {kB, kPressed, 0x10000, kInventory},
    {kA, kPressed, 0x4, kItem},
    {kA, kPressed, 0x1, kFree},
    {kY, kPressed, 0x4000, kFree},
    {kRightStickX, kAxis, kActionSnapToHotspot, kFree},
    {kRightStickY, kAxis, kActionSnapToHotspot, kFree},
    {kX, kPressed, 0x800, kFree | kInventory},
    {kLeftShoulder, kPressed, 0x20000, kFree | kInventory},
    {kRightShoulder, kPressed, 0x40000, kFree | kInventory},
    {kDpadDown, kPressed, kActionCommentary, kFree | kVerbBar | kBlocked},
    {kDpadLeft, kPressed, kActionDpadLeft, kFree | kVerbBar},
    {kDpadRight, kPressed, kActionDpadRight, kFree | kVerbBar},
    {kDpadUp, kHeld, kActionRevealHotspots, kFree | kVerbBar | kBlocked},
    {kB, kPressed, kActionSkipPressed, kFree | kVerbBar | kBlocked},
    {kB, kHeld, kActionSkipHeld, kFree | kVerbBar | kBlocked},
    {kBack, kPressed, kActionArtMode, kFree | kInventory | kVerbBar | kBlocked},
    {kStart, kPressed, kActionPause, kFree | kInventory | kVerbBar | kBlocked},
};

uint32_t MatchPadAction(const PadState& pad, uint32_t controlMode) {
  for (const PadActionRow& row : kPadActionTable) {
    if ((controlMode & row.modes) != 0 && pad.TestAction(row)) return row.action;
  }
  // Each row has action bits, so 0 can only mean that no row fitted.
  return 0;
}
