/*
 * Checks WrapToRange against a table of angles: 725 in [0, 360) gives a floor of 2 and leaves 5;
 * -725 gives -3 and leaves 355.
 */
#include "ui/overlay/wrap_to_range.h"

#include <gtest/gtest.h>

namespace {

TEST(WrapToRange, WrapsIntoTheHalfOpenRange) {
  const struct {
    float value, low, high, wrapped;
  } cases[] = {
      {370, 0, 360, 10}, {-10, 0, 360, 350}, {360, 0, 360, 0},  {0, 0, 360, 0},
      {725, 0, 360, 5},  {-725, 0, 360, 355}, {190, -180, 180, -170}, {-180, -180, 180, -180},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(WrapToRange(c.value, c.low, c.high), c.wrapped) << c.value << " in " << c.low << ".." << c.high;
  }
}

}  // namespace
