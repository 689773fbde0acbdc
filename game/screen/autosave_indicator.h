#pragma once
// AutosaveIndicator: the icon that pulses in the corner while the save manager
// works and fades out within 1.5 s after it. Its time runs from 0 to 1.5 s (1.5
// is hidden); the icon's alpha follows one cosine pulse over that span. It is
// placed at a fraction of the display rectangle and scaled with it against
// 1920 x 1080. Main thread.

#include <cstdint>

#include "runtime/resource_handle.h"

struct DisplayRect;

struct AutosaveIconPose {
  bool visible = false;
  float alpha = 0.0f;
  float x = 0.0f, y = 0.0f;  // top-left corner of the sprite, screen pixels
  float scale = 1.0f;
};

class AutosaveIndicator {
 public:
  static constexpr float kPeriod = 1.5f;

  void Setup(const qon::ResourceHandle& sheet, int32_t frame, float positionX, float positionY);
  bool IsAnimating() const { return time_ < kPeriod; }
  void Restart() { time_ = 0.0f; }
  // A frame: loops while an action is pending, else runs out to hidden. The
  // pose says where and how the sheet's icon frame is drawn.
  AutosaveIconPose Update(uint32_t ms, bool actionPending, const DisplayRect& display);
  AutosaveIconPose Advance(uint32_t ms, bool looping, const DisplayRect& display);

  float GetTime() const { return time_; }
  const qon::ResourceHandle& GetSheet() const { return sheet_; }
  int32_t GetFrame() const { return frame_; }

 private:
  float time_ = kPeriod;
  qon::ResourceHandle sheet_;
  int32_t frame_ = 0;
  float positionX_ = 0.0f, positionY_ = 0.0f;
};
