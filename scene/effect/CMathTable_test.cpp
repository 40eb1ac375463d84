/*
 * Checks the table's rounded constant, its screen directions and the folding of angles, including
 * the limits of int.
 */
#include "scene/effect/CMathTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TEST(CMathTable, EntriesUseTheRoundedConstant) {
  CMathTable t;
  EXPECT_DOUBLE_EQ(t.GetEntry(1), 3.14 / 180.0);
  EXPECT_DOUBLE_EQ(t.GetEntry(90), 90 * 3.14 / 180.0);
  // 90 degrees is not quite a right angle: the cosine is left over.
  CMathTable::Polar p = t.GetPolar(90, 1.0);
  // 90 x 3.14 / 180 is 1.57, a little short of pi / 2, which leaves a cosine of about 0.0008.
  EXPECT_NEAR(p.y, std::cos(1.57), 1e-15);
  EXPECT_GT(p.y, 7e-4);
}

TEST(CMathTable, ZeroPointsDownAndNinetyRight) {
  CMathTable t;
  CMathTable::Polar down = t.GetPolar(0, 5.0);
  EXPECT_DOUBLE_EQ(down.x, 0.0);
  EXPECT_DOUBLE_EQ(down.y, 5.0);
  CMathTable::Polar right = t.GetPolar(90, 2.0);
  EXPECT_NEAR(right.x, 2.0, 1e-5);
  CMathTable::Polar up = t.GetPolar(180, 1.0);
  // A bound instead of -1, as the entry for 180 degrees is 3.14 radians.
  EXPECT_LT(up.y, -0.99);
}

TEST(CMathTable, AnglesFoldIntoOneTurn) {
  struct Case {
    int in, folded;
  };
  // INT_MIN leaves a remainder of -128, and -128 + 360 is 232.
  const Case cases[] = {{0, 0},       {359, 359}, {360, 0},    {725, 5},     {-30, 330},
                        {-360, 0},    {-390, 330}, {-1, 359},  {INT_MAX, 127}, {INT_MIN, 232}};
  CMathTable t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(CMathTable::FoldAngle(c.in), c.folded);
    CMathTable::Polar a = t.GetPolar(c.in, 3.0), b = t.GetPolar(c.folded, 3.0);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
  }
}

}  // namespace
