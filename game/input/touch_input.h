#pragma once
// Touch input, read by polling once per frame: up to two fingers are tracked
// with their start and current positions (0 to 1 across the surface) and frame
// stamps, and a query answers the frame's gesture questions. SDL's finger
// events are switched off. Main thread only.
//
// Gesture kinds: 1 a finger began this frame; 2 a finger ended this frame;
// 3 a finger is touching; 6 a tap ended this frame (at most 250 ms, moved at
// most 0.02); 8 pinch and 9 spread (two fingers, one moved more than 0.08
// towards, respectively away from, the other: within 45 degrees).

#include <cstdint>

#include "runtime/vector2.h"

class InputDeviceReads;

struct TouchFinger {
  int64_t id = 0;
  bool active = false;
  qon::Vector2 position;
  qon::Vector2 start;
  float heldSeconds = 0.0f;
  uint32_t lastSeen = 0;   // frame stamps, process milliseconds
  uint32_t startTime = 0;
  uint32_t endTime = 0;

  float GetMovement() const { return position.Subtract(start).Length(); }
  qon::Vector2 GetPixelPosition() const;  // position x the current viewport's size
};

class TouchInput {
 public:
  static constexpr int kFingerCount = 2;

  explicit TouchInput(InputDeviceReads* reads = nullptr) : reads_(reads) {}
  void SetReads(InputDeviceReads* reads) { reads_ = reads; }

  void DisableEvents();      // touch device index 0; SDL's finger events off
  void Poll(float seconds);  // no touch device: the fingers keep their state

  uint32_t GetFrameStamp() const { return frameStamp_; }
  int32_t GetTakenCount() const { return taken_; }
  const TouchFinger& GetFinger(int i) const { return fingers_[i]; }

 private:
  InputDeviceReads* reads_;
  int32_t deviceIndex_ = 0;
  int32_t taken_ = 0;  // fingers taken in the last poll, at most 2
  TouchFinger fingers_[kFingerCount];
  uint32_t frameStamp_ = 0;
};

class TouchQuery {
 public:
  enum Kind : int32_t {
    kBegan = 1,
    kEnded = 2,
    kTouching = 3,
    kTap = 6,
    kPinch = 8,
    kSpread = 9,
  };
  static constexpr uint32_t kTapMs = 250;
  static constexpr float kTapMovement = 0.02f;
  static constexpr float kGestureMovement = 0.08f;
  static constexpr float kGestureCosine = 0.707f;

  bool Find(const TouchInput* touch, int32_t kind);  // true when some finger answers
  int32_t Count();
  const TouchFinger* First();  // resets the cursor
  const TouchFinger* Next();   // null once past the second

 private:
  void Evaluate();
  bool evaluated_ = false;
  const TouchInput* touch_ = nullptr;
  int32_t kind_ = 0;
  int32_t count_ = 0;
  int32_t cursor_ = 0;
  const TouchFinger* fingers_[2] = {};
};
