#pragma once
// TwoDee::Text::ColourSpan: from the given column of the given line on, text
// is drawn in the span's colour (until a later span takes over).

#include <cstdint>

#include "runtime/colour.h"

namespace TwoDee::Text {

struct ColourSpan {
  qon::Colour colour;
  uint32_t line = 0;
  uint32_t column = 0;
};
static_assert(sizeof(ColourSpan) == 24, "layouts copy spans as 24-byte records");

}  // namespace TwoDee::Text
