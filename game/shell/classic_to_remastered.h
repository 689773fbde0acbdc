#pragma once
// Classic screen points in the frame units rooms are composed in: the classic
// screen's 197 rows of the room view span 720 screen lines (518.4 with the
// narrow scale), a classic pixel being 15 units across and 18 down per step.

#include "runtime/vector2.h"

inline constexpr float kClassicToRemasteredScale = 3.6548223f;        // 720 / 197
inline constexpr float kClassicToRemasteredNarrowScale = 2.6314721f;  // 518.4 / 197

float ClassicToRemasteredX(float x, bool narrow);  // x x 15 / s
float ClassicToRemasteredY(float y, bool narrow);  // 18 / s x y
qon::Vector2 ClassicToRemasteredPoint(const qon::Vector2& classic, bool narrow);
