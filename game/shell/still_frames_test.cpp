// When the window's frames are drawn and when they are only checked: a
// picture whose frames do the work of the frame before last twice in a row
// rests; a checked frame that differs, or a window that lost its picture,
// wakes it.
#include "game/shell/still_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Frames by signature ('a', 'b', ...), each drawn or checked as the detector
// says; what the detector answered before each frame.
std::string PlayFrames(StillFrames& frames, const std::string& signatures) {
  std::string drawn;
  for (char s : signatures) {
    const bool draw = frames.DrawsNext();
    drawn += draw ? 'D' : 'c';
    frames.AfterFrame(static_cast<uint64_t>(s), draw);
  }
  return drawn;
}

TEST(StillFrames, FramesAlikeInARowRestUntilACheckedFrameDiffers) {
  const struct {
    const char* signatures;
    const char* drawn;
  } cases[] = {
      {"aaaaaa", "DDDDcc"},          // two alike after the first two: the rest only checked
      {"abababab", "DDDDcccc"},      // two halves by turns: alike two apart
      {"abcabcabc", "DDDDDDDDD"},    // an animation never rests
      {"aaaaab", "DDDDcc"},          // the change is seen by a check...
      {"aaaaabbbbbb", "DDDDccDDDcc"},  // ... and drawn from the next frame on
      {"aaabaaaaa", "DDDDDDDDc"},    // alike only in a row
  };
  for (const auto& c : cases) {
    StillFrames frames;
    EXPECT_EQ(PlayFrames(frames, c.signatures), c.drawn) << c.signatures;
  }
}

TEST(StillFrames, AWindowThatLostItsPictureIsDrawnAgain) {
  StillFrames frames;
  EXPECT_EQ(PlayFrames(frames, "aaaaa"), "DDDDc");
  EXPECT_TRUE(frames.IsResting());
  frames.Wake();
  EXPECT_FALSE(frames.IsResting());
  EXPECT_EQ(PlayFrames(frames, "aaa"), "DDc") << "two drawn frames again before resting";
}

}  // namespace
