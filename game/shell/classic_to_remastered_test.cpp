/*
 * Checks the point conversion against a table covering both scales, the origin and a negative x.
 */
#include "game/shell/classic_to_remastered.h"

#include <gtest/gtest.h>

namespace {

TEST(ClassicToRemasteredTest, MapsClassicPointsWithEitherScale) {
  const struct {
    float x, y;
    bool narrow;
    float wantX, wantY;
  } cases[] = {
      {320.0f, 200.0f, false, 1313.3f, 985.0f},  // the classic screen's corner
      {0.0f, 0.0f, false, 0.0f, 0.0f},
      {320.0f, 200.0f, true, 1824.1f, 1368.1f},
      {-10.0f, 5.0f, false, -41.04f, 24.63f},
  };
  for (const auto& c : cases) {
    const qon::Vector2 p = ClassicToRemasteredPoint(qon::Vector2(c.x, c.y), c.narrow);
    // The table's values are rounded, hence the tolerance.
    EXPECT_NEAR(p.x, c.wantX, 0.05f) << c.x << "," << c.y << " narrow " << c.narrow;
    EXPECT_NEAR(p.y, c.wantY, 0.05f) << c.x << "," << c.y << " narrow " << c.narrow;
    // Exact equality holds because the point conversion calls these same functions with the same
    // arguments.
    EXPECT_EQ(ClassicToRemasteredX(c.x, c.narrow), p.x);
    EXPECT_EQ(ClassicToRemasteredY(c.y, c.narrow), p.y);
  }
}

}  // namespace
