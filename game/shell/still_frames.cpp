#include "game/shell/still_frames.h"

void StillFrames::AfterFrame(uint64_t signature, bool drawn) {
  const bool matches = known_ == 2 && signature == recent_[1];
  recent_[1] = recent_[0];
  recent_[0] = signature;
  if (known_ < 2) ++known_;
  if (!drawn) {
    // A checked frame that differs shows a change: draw from the next frame on.
    if (!matches) Wake();
    return;
  }
  alike_ = matches ? alike_ + 1 : 0;
  if (alike_ >= kAlikeToRest) resting_ = true;
}

void StillFrames::Wake() {
  resting_ = false;
  alike_ = 0;
}
