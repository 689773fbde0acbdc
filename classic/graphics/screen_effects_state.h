#pragma once
// The state of the screen effects: the transition record the presentation
// layer reads between steps, the column effects' generator, the scratch copy of
// the host screen, and the cursor image with its saved copy for the options
// screen. One member of the engine's state record, reset with it.

#include <cstdint>

#include "classic/host/classic_screen.h"

namespace vrask {

inline constexpr int kTransitionStepSlots = 4;
inline constexpr int kTransitionRecordBytes = 76;
inline constexpr int kCursorDataBytes = 1024;
inline constexpr int kCursorBitmapBytes = 4096;

// One uploaded area of a transition step, as fractions of the 40 strips and of
// the main screen's 8-row blocks.
struct TransitionStep {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

// Serialised as 16 little-endian floats, then step count, kind and pending flag
// (32-bit each): 76 bytes (see writeTransitionRecord).
struct TransitionRecord {
  TransitionStep steps[kTransitionStepSlots];
  int32_t stepCount = 0;  // 0-4
  int32_t kind = 0;       // box-wipe kind 0-2, or 129 for the instant cut
  int32_t pending = 0;    // the transition-pending flag when the parameters were set
};

struct TransitionState {
  TransitionRecord record;      // being built by the running effect
  TransitionRecord published;   // the copy both frame snapshots receive
  uint32_t publishCount = 0;    // bumps on every publish; lets a reader see a new step
  int16_t wipeX = 0;            // scroll progress offsets for the frame snapshots
  int16_t wipeY = 0;
  bool uploadScreenFirst = false;  // the reveal had no effect: screen before palette this pass
  // The column effects' generator words. Seeded with non-zero constants at
  // reset: with both zero every draw would be 0 and the columns would not scatter.
  uint32_t generatorA = 0x2545F491u;
  uint32_t generatorB = 0x9E3779B9u;
  uint8_t hostCopy[kClassicWidth * kClassicHeight] = {};  // the picture being scrolled or scattered
};

struct SavedCursor {
  uint16_t hotspotX = 8;
  uint16_t hotspotY = 7;
  uint16_t width = 16;
  uint16_t height = 16;
};

struct CursorState {
  uint8_t data[kCursorDataBytes] = {};  // row run-length rows: u16 LE byte count, then groups
  bool builtIn = false;                 // the active image is the built-in crosshair, not data
  uint16_t hotspotX = 8;
  uint16_t hotspotY = 7;
  uint16_t width = 16;
  uint16_t height = 16;
  SavedCursor saved;
  uint8_t imageState = 0;  // 0 while an image is made or a transition runs, 1 revealed, 3 set, 4 transparency
  uint8_t bitmap[kCursorBitmapBytes] = {};  // what the host draws; colour 1 is transparent
};

struct ScreenEffectsState {
  TransitionState transition;
  CursorState cursor;
};

}  // namespace vrask
