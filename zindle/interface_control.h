#pragma once
// The interface-flags control (opcode 0x60 and the end of a cut-scene) and
// the cut-scene state: begin saves the interface, freezes the other slots and
// hides the verbs; end restores it and follows the ego again.

#include <cstdint>

namespace zindle {

// c: bit 4 takes flags 0x20-0x80 from c; bit 1 with bit 8 enters the cut-scene
// state (others frozen), without it leaves it; bit 2 takes the cursor bit 0x10.
void ZindleInterfaceControl(uint8_t c);
void ZindleBeginCutscene();
void ZindleEndCutscene();

}  // namespace zindle
