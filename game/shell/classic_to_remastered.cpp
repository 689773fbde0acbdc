/*
 * Converts classic screen points to remastered frame units, each axis with its own factor over a
 * shared scale.
 */
#include "game/shell/classic_to_remastered.h"

namespace {

float Scale(bool narrow) { return narrow ? kClassicToRemasteredNarrowScale : kClassicToRemasteredScale; }

}  // namespace

// Without narrow, 320 gives 4800 / 3.6548 = 1313.3.
float ClassicToRemasteredX(float x, bool narrow) { return x * 15.0f / Scale(narrow); }

float ClassicToRemasteredY(float y, bool narrow) { return 18.0f / Scale(narrow) * y; }

qon::Vector2 ClassicToRemasteredPoint(const qon::Vector2& classic, bool narrow) {
  return qon::Vector2(ClassicToRemasteredX(classic.x, narrow), ClassicToRemasteredY(classic.y, narrow));
}
