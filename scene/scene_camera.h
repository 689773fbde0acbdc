#pragma once
// The room view of a scene: the smoothed horizontal camera, the eased scroll
// offsets of a scrolling room change, and the two projections built from them
// (the room's and the previous room's saved picture). Pure arithmetic on
// numbers the scene reads from the frame snapshot, so it can be tested alone.
//
// Room units are classic pixels: 320 units per classic screen width. Classic
// pixels are 1.2 times as high as wide, so the visible width of a room is its
// classic height / (5/6) x the view's aspect.

#include <cstdint>

#include "runtime/matrix4.h"

namespace scene {

inline constexpr float kCameraJumpDistance = 140.0f;  // farther than this: the camera jumps
inline constexpr float kCameraEaseDistance = 16.0f;   // nearer than this: the speed falls off
inline constexpr float kCameraMaxSpeed = 80.0f;       // room units per second
inline constexpr float kClassicPixelAspect = 0.8333333f;  // 5/6
inline constexpr float kClassicScreenWidth = 320.0f;

// The camera's next x. Jumps to target when snap is set or the target is more
// than 140 units away; otherwise moves towards it at most 80 x seconds units,
// slower (smoothstep) within the last 16 units, and never past it.
float ScrollCamera(float cameraX, float target, bool snap, float seconds);

// One axis of the scroll hand-over between two rooms. `state` follows the
// engine's offset (target) at most maxStep per call; the first non-zero target
// seeds it at n x (target / (n - 1)) so it starts one step beyond. The result
// is the eased offset in room units, its sign taken from the step (the picture
// moves against the direction the state moves; a zero step counts as
// negative). Horizontal: range 320, step 8, n 40; vertical: 144, 4, 18.
float EaseOffset(int32_t target, int32_t* state, float range, int32_t maxStep, int32_t n);
float EaseScrollOffsetX(int32_t target, int32_t* state);
float EaseScrollOffsetY(int32_t target, int32_t* state);

// Visible width in room units of a room `classicHeight` units high in a view
// of the given aspect (width / height).
float VisibleRoomWidth(float classicHeight, float aspect);

// Room point (x, y) -> clip x = 2(x + ox)/W - 1, clip y = 1 - 2(y + sy)/H, with
// W the visible width and H the classic height; z is dropped (m10 = 0).
qon::Matrix4 RoomProjection(float visibleWidth, float classicHeight, float ox, float sy);

// The previous room's picture one classic screen to the side it scrolls out
// to: +320 when the engine's horizontal scroll offset is negative, else -320.
qon::Matrix4 SavedFrameProjection(const qon::Matrix4& projection, float cameraX, float ox, float savedCameraX,
                                  int32_t scrollOffsetX);

// What the scene keeps between frames for its view, and the frame's results.
struct SceneView {
  uint8_t snap = 1;          // set until the first prepared frame: the camera jumps to its target
  uint8_t skip = 1;          // set until the first actor update: nothing is prepared
  float cameraX = 0.0f;
  float lastOffsetX = 0.0f;  // last horizontal eased offset
  int32_t easeStateX = 0;
  int32_t easeStateY = 0;

  // Results of the last Prepare.
  qon::Matrix4 projection = qon::Matrix4::Identity();
  qon::Matrix4 savedProjection = qon::Matrix4::Identity();

  // The camera and both projections for one frame (view width and height,
  // frame seconds, the snapshot's camera x and scroll offsets, the room's
  // classic height, the saved picture's camera x). Clears snap. Returns true
  // when the horizontal scroll has just ended (eased offset back at 0 after a
  // non-zero one): the caller releases the saved picture then.
  bool Prepare(float viewWidth, float viewHeight, float seconds, float cameraTarget, int32_t scrollOffsetX,
               int32_t scrollOffsetY, float classicHeight, float savedCameraX);
};

}  // namespace scene
