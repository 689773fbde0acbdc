/*
 * Turns the fingers present at each poll into two lasting records, then answers gesture questions
 * from those records. Poll stamps the frame, matches fingers to records by id and releases the
 * records it did not see. TouchQuery compares the stored start and end times with that same stamp,
 * so Find belongs after the frame's Poll. A query's results point into the TouchInput, which must
 * outlive them, and they are worked out again only by the next Find.
 */
#include "game/input/touch_input.h"

#include <SDL2/SDL.h>

#include "game/input/input_device_reads.h"
#include "render/render_device.h"
#include "runtime/countdown_timer.h"

qon::Vector2 TouchFinger::GetPixelPosition() const {
  return {position.x * static_cast<float>(Renderer::GetViewportWidth()),
          position.y * static_cast<float>(Renderer::GetViewportHeight())};
}

// --- TouchInput ---

void TouchInput::DisableEvents() {
  deviceIndex_ = 0;
  SDL_EventState(SDL_FINGERDOWN, SDL_IGNORE);
  SDL_EventState(SDL_FINGERUP, SDL_IGNORE);
  SDL_EventState(SDL_FINGERMOTION, SDL_IGNORE);
}

void TouchInput::Poll(float seconds) {
  frameStamp_ = qon::CountdownTimer::NowMs();
  // Stamp and count are renewed before the early returns, so once the clock has moved, a began or
  // ended answer does not repeat while no device is present.
  taken_ = 0;
  if (reads_ == nullptr) return;
  const int64_t device = reads_->GetTouchDevice(deviceIndex_);
  if (device == 0) return;
  const int32_t count = reads_->GetFingerCount(device);
  for (int32_t i = 0; i < count && taken_ < kFingerCount; ++i) {
    TouchPoint point;
    if (!reads_->GetFinger(device, i, &point)) continue;
    TouchFinger* known = nullptr;
    for (TouchFinger& finger : fingers_) {
      // A released record keeps its old id, so the id counts only while the record is active.
      if (finger.active && finger.id == point.id) {
        known = &finger;
        break;
      }
    }
    if (known != nullptr) {
      known->position = {point.x, point.y};
      known->heldSeconds += seconds;
      known->lastSeen = frameStamp_;
    } else {
      for (TouchFinger& finger : fingers_) {
        if (finger.active) continue;
        finger.heldSeconds = 0.0f;
        finger.active = true;
        finger.id = point.id;
        finger.position = finger.start = {point.x, point.y};
        finger.lastSeen = finger.startTime = frameStamp_;
        break;
      }
    }
    ++taken_;
  }
  for (TouchFinger& finger : fingers_) {
    // Release comes after the matching loop, so a record freed here can take a new finger only in
    // the next poll. Its position and start stay, because the tap test still measures them.
    if (finger.active && finger.lastSeen != frameStamp_) {
      finger.active = false;
      finger.endTime = frameStamp_;
    }
  }
}

// --- TouchQuery ---

bool TouchQuery::Find(const TouchInput* touch, int32_t kind) {
  count_ = 0;
  cursor_ = 0;
  // Evaluate resets the count but not these pointers; without this, a Find that fails would leave
  // First returning the previous answer.
  fingers_[0] = fingers_[1] = nullptr;
  evaluated_ = false;
  touch_ = touch;
  kind_ = kind;
  Evaluate();
  return count_ != 0;
}

int32_t TouchQuery::Count() {
  if (!evaluated_) Evaluate();
  return count_;
}

const TouchFinger* TouchQuery::First() {
  if (!evaluated_) Evaluate();
  cursor_ = 0;
  return fingers_[0];
}

const TouchFinger* TouchQuery::Next() {
  if (!evaluated_) Evaluate();
  // First stands on index 0, Next moves to 1 and then to 2, where it stays and gives null. Find
  // also leaves the cursor at 0, so Next without First gives the second finger.
  if (cursor_ >= 2) return nullptr;
  ++cursor_;
  return cursor_ < 2 ? fingers_[cursor_] : nullptr;
}

namespace {

bool Answers(const TouchFinger& f, int32_t kind, uint32_t stamp) {
  switch (kind) {
    case TouchQuery::kBegan:
      return f.active && f.startTime == stamp;
    case TouchQuery::kEnded:
      return !f.active && f.endTime == stamp;
    case TouchQuery::kTouching:
      return f.active;
    case TouchQuery::kTap:
      // The unsigned difference stays right when the millisecond clock wraps. A touch from 1000 to
      // 1250 lasts 250 and is a tap; one to 1260 is not.
      return !f.active && f.endTime == stamp && f.endTime != 0 && f.endTime - f.startTime <= TouchQuery::kTapMs &&
             f.GetMovement() <= TouchQuery::kTapMovement;
    default:
      return false;
  }
}

// The cosine between the moving finger's path and the line from the other
// finger to it; false when either direction is not defined (coinciding points).
bool MovementCosine(const TouchFinger& moving, const TouchFinger& other, float* cosine) {
  const qon::Vector2 path = moving.position.Subtract(moving.start);
  const qon::Vector2 apart = moving.position.Subtract(other.position);
  // A zero vector has no direction to normalise.
  if (path.Dot(path) == 0.0f || apart.Dot(apart) == 0.0f) return false;
  *cosine = path.Normalised().Dot(apart.Normalised());
  return true;
}

}  // namespace

void TouchQuery::Evaluate() {
  evaluated_ = true;
  count_ = 0;
  if (touch_ == nullptr) return;
  const uint32_t stamp = touch_->GetFrameStamp();
  if (kind_ == kBegan || kind_ == kEnded || kind_ == kTouching || kind_ == kTap) {
    for (int i = 0; i < TouchInput::kFingerCount && count_ < 2; ++i) {
      if (Answers(touch_->GetFinger(i), kind_, stamp)) fingers_[count_++] = &touch_->GetFinger(i);
    }
    return;
  }
  if (kind_ != kPinch && kind_ != kSpread) return;
  const TouchFinger* active[2] = {};
  int n = 0;
  for (int i = 0; i < TouchInput::kFingerCount && n < 2; ++i) {
    if (touch_->GetFinger(i).active) active[n++] = &touch_->GetFinger(i);
  }
  if (n < 2) return;
  float cosine = 0.0f;
  bool defined = false;
  // Movement is measured from where the touch began, not from the last poll. The second finger is
  // considered only when the first has not moved far enough.
  if (active[0]->GetMovement() > kGestureMovement) {
    defined = MovementCosine(*active[0], *active[1], &cosine);
  } else if (active[1]->GetMovement() > kGestureMovement) {
    defined = MovementCosine(*active[1], *active[0], &cosine);
  }
  if (!defined) return;
  // Moving from x 0.2 to 0.3 with the other finger at 0.5 gives a path of +0.1 and a line of -0.2:
  // opposed, cosine -1, a pinch. Moving to 0.1 instead gives -0.1 and -0.4, cosine +1, a spread.
  const bool found = kind_ == kPinch ? cosine <= -kGestureCosine : cosine >= kGestureCosine;
  if (!found) return;
  fingers_[0] = active[0];
  fingers_[1] = active[1];
  count_ = 2;
}
