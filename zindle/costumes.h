#pragma once
// Costumes and drawing actors: animation definitions set the 16 limbs of an
// actor slot, every drawn frame advances them, and each limb's picture is
// drawn into the composed plane behind or before the room's foreground mask,
// in the actor's colours or as a silhouette.
//
// A turn animation (248 + facing) keeps every limb running and reads, for each
// limb an animation below 248 set, that animation's definition for the new
// facing: the actor shows the new facing in the pose it was in.

namespace zindle {

void ZindleSetAnimation(int slot, int animation);  // fatal error 20 for a costume without its mark
void ZindleDrawActors();                           // once a frame, nearest last
void ZindleDrawActor(int slot, int column, int row);

}  // namespace zindle
