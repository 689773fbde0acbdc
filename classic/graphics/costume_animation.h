#pragma once
// Starting and stepping an actor's costume animation. An animation entry
// (frame x 4 + facing) tells each limb which run of the costume's commands to
// play, once or in a loop; every animation pass moves each limb one command on.

#include <cstdint>

namespace vrask {

inline constexpr int kTurnFrame = 62;            // StartAnim: change the facing only
inline constexpr uint16_t kAllLimbs = 0xFFFF;    // limb selection, bit 15 = limb 0

// Frames 56-60 stand for the actor's init, walk, stand, talk-start and
// talk-stop frames. Fatal "StartAnim Illegal Actor %d" outside 1..12.
void StartAnim(int actor, int frame, int facing);
void clearLimbs(int actor);                       // every limb off, none hidden
void changeFacing(int actor, int facing);         // each limb's entry again in the new facing
// Sets the selected limbs (bit 15 = limb 0) from animation entry `entry`;
// nothing for an entry past the costume's last or without an offset.
void decodeAnim(int actor, int entry, uint16_t limbSelect);
bool stepLimb(int actor, int limb);               // true when the limb's image changed
// The costume's palette with the actor's own colours laid over it: 16 or 32
// entries into `out`; returns the count.
int setupCostumePalette(int actor, uint8_t* out);

}  // namespace vrask
