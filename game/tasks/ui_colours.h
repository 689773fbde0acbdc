#pragma once
// The small fixed palette the menus and the message box draw their controls
// in: red, green, blue, alpha as floats 0-1. The half-alpha colours take their
// full colour's red, green and blue.

#include "runtime/vector4.h"

namespace UiColours {

inline constexpr qon::Vector4 Clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr qon::Vector4 White{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr qon::Vector4 Black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr qon::Vector4 DarkGrey{0.16f, 0.16f, 0.16f, 1.0f};
inline constexpr qon::Vector4 Green{2.0f / 255.0f, 1.0f, 14.0f / 255.0f, 1.0f};
inline constexpr qon::Vector4 GreenFaint{Green.x, Green.y, Green.z, 0.4f};
inline constexpr qon::Vector4 GreenHalf{Green.x, Green.y, Green.z, 0.5f};
inline constexpr qon::Vector4 DarkBlue{0.0f, 29.0f / 255.0f, 58.0f / 255.0f, 1.0f};
inline constexpr qon::Vector4 Blue{0.0f, 120.0f / 255.0f, 240.0f / 255.0f, 1.0f};
inline constexpr qon::Vector4 PaleYellow{254.0f / 255.0f, 254.0f / 255.0f, 169.0f / 255.0f, 1.0f};
inline constexpr qon::Vector4 PaleYellowHalf{PaleYellow.x, PaleYellow.y, PaleYellow.z, 0.5f};

}  // namespace UiColours
