#include "classic/graphics/camera_ops.h"

namespace vrask {

namespace {
int g_cameraX = 0;
}  // namespace

int cameraX() { return g_cameraX; }
void setCameraAt(int x) { g_cameraX = x; }
void panCameraTo(int x) { g_cameraX = x; }
void cameraFollowActor(int) {}
bool cameraAtDestination() { return true; }
void updateCamera() {}
void resetCamera() { g_cameraX = 0; }

}  // namespace vrask
