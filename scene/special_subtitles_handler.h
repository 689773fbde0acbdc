#pragma once
// SpecialSubtitlesHandler: one line of text at a classic screen position for
// a given time, asked for by a classic message of type 3; while it shows,
// the classic engine's speech wait holds. Not built from room data: the
// frame update registers one after each room set-up. The current instance
// is reachable while it is registered (Deactivate forgets it).
//
// Message type 3 payload (272 bytes, little-endian): text (256 bytes,
// zero-terminated), x, y (i32, classic screen), colour (u32, low 16 bits a
// classic palette index), duration (f32, seconds). Main thread only.

#include <cstdint>

#include "scene/effect_handler.h"

class SpecialSubtitlesHandler : public ICustomGameStateHandler {
 public:
  static constexpr int32_t kMessageType = 3;
  static constexpr uint32_t kTextBytes = 256;
  static constexpr float kLeftEdge = 0.075f;     // of the viewport width
  static constexpr float kRightEdge = 0.925f;
  static constexpr float kMaxWrapShare = 0.85f;  // of the viewport width
  static constexpr float kDepth = 0.1f;

  explicit SpecialSubtitlesHandler(CustomGameStateManager* manager) : ICustomGameStateHandler(manager) {}

  static SpecialSubtitlesHandler* GetCurrent();  // the registered instance, or null

  void Activate() override;    // no text; becomes the current instance
  void Deactivate() override;  // stops being the current instance
  void OnMessage(const vrask::ClassicMessage* message) override;  // type 3 replaces the text at once
  void Update(float seconds) override;
  void DrawOverlay(int32_t) override;  // into frame composition's text buffer

  const char* GetText() const { return text_; }
  int32_t GetX() const { return x_; }
  int32_t GetY() const { return y_; }
  uint32_t GetColour() const { return colour_; }
  float GetRemaining() const { return remaining_; }  // seconds; 0 when nothing shows

 private:
  char text_[kTextBytes] = {};
  int32_t x_ = 0;
  int32_t y_ = 0;
  uint32_t colour_ = 0;
  float remaining_ = 0.0f;
};
