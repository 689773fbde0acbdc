/*
 * Advances the room camera and the two scroll offsets by one frame and turns them into the
 * projections of the current room and of the saved one. Prepare runs the chain in a fixed order:
 * the camera first, then both eased offsets, then the room projection, from which the saved one is
 * derived. The camera moves by elapsed seconds while the offsets move by a fixed step per call, so
 * Prepare must run once per frame.
 */
#include "scene/scene_camera.h"

#include <algorithm>
#include <cmath>

namespace scene {

namespace {

float Smoothstep(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3.0f - 2.0f * x);
}

}  // namespace

float ScrollCamera(float cameraX, float target, bool snap, float seconds) {
  const float d = target - cameraX;
  if (snap || std::fabs(d) > kCameraJumpDistance) return target;
  const float c = std::clamp(d, -kCameraEaseDistance, kCameraEaseDistance);
  const float s = Smoothstep(std::fabs(c) / kCameraEaseDistance);
  const float step = s * (c < 0.0f ? -1.0f : 1.0f) * kCameraMaxSpeed * seconds;
  const float move = step < 0.0f ? std::max(d, step) : std::min(d, step);
  return cameraX + move;
}

float EaseOffset(int32_t target, int32_t* state, float range, int32_t maxStep, int32_t n) {
  // Integer division sets the seed: -312 / 39 = -8, times 40 gives -320, and the step below brings
  // it to -312. A target smaller in size than n - 1 seeds 0.
  if (*state == 0 && target != 0) *state = n * (target / (n - 1));
  const int32_t step = std::clamp(target - *state, -maxStep, maxStep);
  *state += step;
  const float f = static_cast<float>(std::abs(*state)) / range;
  return Smoothstep(f) * range * (step < 0 ? 1.0f : -1.0f);
}

float EaseScrollOffsetX(int32_t target, int32_t* state) { return EaseOffset(target, state, 320.0f, 8, 40); }

float EaseScrollOffsetY(int32_t target, int32_t* state) { return EaseOffset(target, state, 144.0f, 4, 18); }

float VisibleRoomWidth(float classicHeight, float aspect) { return classicHeight / kClassicPixelAspect * aspect; }

qon::Matrix4 RoomProjection(float visibleWidth, float classicHeight, float ox, float sy) {
  qon::Matrix4 m =
      qon::Matrix4::Translation(ox, sy, 0.0f).Multiply(qon::Matrix4::Orthographic(visibleWidth, classicHeight));
  m.rows[2].z = 0.0f;  // the depth is dropped
  return m;
}

qon::Matrix4 SavedFrameProjection(const qon::Matrix4& projection, float cameraX, float ox, float savedCameraX,
                                  int32_t scrollOffsetX) {
  const float side = scrollOffsetX < 0 ? kClassicScreenWidth : -kClassicScreenWidth;
  qon::Matrix4 m = projection;
  // ox already contains -cameraX, so adding cameraX cancels it; saved point savedCameraX + s then
  // lands where room point cameraX + side + s does.
  m.rows[3].x = (cameraX + ox + side - savedCameraX) * projection.rows[0].x - 1.0f;
  return m;
}

bool SceneView::Prepare(float viewWidth, float viewHeight, float seconds, float cameraTarget, int32_t scrollOffsetX,
                        int32_t scrollOffsetY, float classicHeight, float savedCameraX) {
  cameraX = ScrollCamera(cameraX, cameraTarget, snap != 0, seconds);
  snap = 0;
  const float width = VisibleRoomWidth(classicHeight, viewWidth / viewHeight);
  const float base = (width - kClassicScreenWidth) * 0.5f - cameraX;
  const float sx = EaseScrollOffsetX(scrollOffsetX, &easeStateX);
  const float ox = sx + base;
  const float sy = EaseScrollOffsetY(scrollOffsetY, &easeStateY);
  projection = RoomProjection(width, classicHeight, ox, sy);
  savedProjection = SavedFrameProjection(projection, cameraX, ox, savedCameraX, scrollOffsetX);
  // The comparison needs the previous call's offset, so it comes before the store below.
  const bool scrollEnded = sx == 0.0f && lastOffsetX != 0.0f;
  lastOffsetX = sx;
  return scrollEnded;
}

}  // namespace scene
