/*
 * Keeps one clock in seconds and derives the icon's whole pose from it each frame, so Restart only
 * has to set the clock back to zero.
 */
#include "game/screen/autosave_indicator.h"

#include <algorithm>
#include <cmath>

#include "game/screen/game_rendering.h"

void AutosaveIndicator::Setup(const qon::ResourceHandle& sheet, int32_t frame, float positionX, float positionY) {
  time_ = kPeriod;
  sheet_ = sheet;
  frame_ = frame;
  positionX_ = positionX;
  positionY_ = positionY;
}

AutosaveIconPose AutosaveIndicator::Update(uint32_t ms, bool actionPending, const DisplayRect& display) {
  return Advance(ms, actionPending, display);
}

AutosaveIconPose AutosaveIndicator::Advance(uint32_t ms, bool looping, const DisplayRect& display) {
  float t = time_ + static_cast<float>(ms) * 0.001f;
  t = looping ? std::fmod(t, kPeriod) : std::min(t, kPeriod);
  time_ = t;
  AutosaveIconPose pose;
  // Both ends give the default, hidden pose, so a Restart followed by a 0 ms frame shows nothing
  // yet.
  if (!(t > 0.0f && t < kPeriod)) return pose;
  pose.visible = true;
  // Zero at both ends and 1 in the middle: t = 0.375 gives 0.5 - 0.5 * cos(90 degrees) = 0.5.
  pose.alpha = 0.5f - 0.5f * std::cos(t * 2.0f * 3.14159265358979f / kPeriod);
  pose.scale = std::min(display.width / 1920.0f, display.height / 1080.0f);
  pose.x = display.left + positionX_ * display.width;
  pose.y = display.top + positionY_ * display.height;
  return pose;
}
