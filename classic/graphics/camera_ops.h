#pragma once
// The camera: which 320-pixel window of a room up to 1,600 pixels wide is
// shown. It follows an actor, pans 8 pixels per pass or jumps, always settling
// on whole 8-pixel strips, and keeps the first and last visible strips in step.
// Engine variables: 2 camera x (written when the camera moved), 17 and 18 the
// least and greatest camera x, 26 fast camera (jump instead of pan), 27 the
// script started when the camera moved (0 none).

#include "classic/graphics/camera_state.h"

namespace vrask {

CameraState& cameraState();
int cameraX();
int cameraFirstStrip();
int cameraLastStrip();

void moveCamera();                  // once per pass with a room
void updateCamera();                // the main loop's name for moveCamera
void clampCamera();                 // x kept inside the room; first and last strip follow x
// Script command: x and destination, clamped to variables 17..18 but not to the
// room. Leaves x alone while following an actor that is within 160 pixels.
void setCameraAt(int x);
void placeCamera(int x);            // x and destination as given: no clamp, no camera script
void enterRoomCamera();             // room entry: still camera at 160
void panCameraTo(int x);            // pan mode towards x
// Follow mode with the actor; an actor outside the follow window moves the
// camera to it. Returns the actor followed before.
int cameraFollowActor(int actor);
bool cameraAtDestination();         // the camera's strip equals its destination's strip
void setCameraMargins(int n);       // the follow window becomes visible strips n .. 40 - n
void resetCamera();                 // start-up values

}  // namespace vrask
