#pragma once
// StillFrames: whether the window needs its next frame drawn. A window whose
// picture stands still (a menu nobody touches, a paused screen) is not drawn
// again and again: once several frames in a row have sent GL the very same
// work as the frame before last (their signatures, render/frame_signature_gl_api.h,
// match; a render target draws into its two halves by turns, so frames two
// apart bind the same ones), the frames after them are only checked: they run
// in full but draw nothing and present nothing, until one of them differs
// (input moved something, an animation stepped) or the window lost its
// picture (exposed, resized). The frame after that is drawn again. Pure
// bookkeeping: the frame loop asks and tells.

#include <cstdint>

class StillFrames {
 public:
  // Frames in a row that match the frame before last before the window
  // rests: each half of every target has then had the same work done to it
  // twice, so it holds what the next frame would draw into it.
  static constexpr uint32_t kAlikeToRest = 2;

  bool DrawsNext() const { return !resting_; }  // false: the next frame is only checked
  bool IsResting() const { return resting_; }
  // After each frame: its signature and whether it was drawn.
  void AfterFrame(uint64_t signature, bool drawn);
  // The window's picture is to be drawn again whatever the signatures say.
  void Wake();

 private:
  uint64_t recent_[2] = {};  // the last frame's signature and the one before it
  uint32_t known_ = 0;       // how many of recent_ hold a frame's (up to 2)
  uint32_t alike_ = 0;       // drawn frames in a row that matched the frame before last
  bool resting_ = false;
};
