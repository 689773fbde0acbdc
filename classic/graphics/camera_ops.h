#pragma once
// Camera entry points. Until the camera part is built the camera jumps to its
// destination at once, so waits for the camera never hang.

namespace vrask {

int cameraX();
void setCameraAt(int x);          // mode 1
void panCameraTo(int x);          // mode 3
void cameraFollowActor(int actor);  // mode 2
bool cameraAtDestination();       // the camera's strip equals its destination's strip
void updateCamera();
void resetCamera();

}  // namespace vrask
