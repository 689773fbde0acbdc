#pragma once
// The camera: a centre column with 20 columns each side, a target it moves to
// one column a frame, following an actor that leaves the middle of the view,
// and the limits of variables 23 and 24.

namespace zindle {

void ZindleClampCamera();
void ZindleMoveCamera();        // once a frame
void ZindleSetCamera(int column);
void ZindleFollowActor(int actor);

}  // namespace zindle
