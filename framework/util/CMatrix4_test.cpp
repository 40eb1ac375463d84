/*
 * Checks the matrices by sending points through them as row vectors, so a swapped row and column
 * or a reversed sine sign shows as a wrong coordinate.
 */
#include "framework/util/CMatrix4.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/app/CEngineStatics.h"
#include "framework/util/CEffectTable.h"

namespace {

void Apply(const CMatrix4& m, float x, float y, float z, float out[3]) {
  float p[4] = {x, y, z, 1};
  for (int c = 0; c < 3; ++c) {
    out[c] = 0;
    for (int k = 0; k < 4; ++k) out[c] += p[k] * m.m[k][c];
  }
}

TEST(CMatrix4, TranslationLiesInTheFourthRow) {
  CMatrix4 m;
  m.TranslateXYZ(1, 2, 3);
  m.Translate(CVector3(10, 20, 30));
  float p[3];
  Apply(m, 1, 1, 1, p);
  // Both moves add up: 1 + 1 + 10.
  EXPECT_FLOAT_EQ(p[0], 12);
  EXPECT_FLOAT_EQ(p[1], 23);
  EXPECT_FLOAT_EQ(p[2], 34);
  CVector3 v = -CVector3(1, -2, 3);
  EXPECT_FLOAT_EQ(v.y, 2);
}

TEST(CMatrix4, RotationsFollowTheFineSineTable) {
  // Built first because the rotation computes its sines itself while there is no table.
  GetEffectTable().Build(4, 4);
  const float quarter = static_cast<float>(M_PI / 2);
  struct Case {
    float ax, ay, az;
    float in[3], out[3];
  } cases[] = {
      // Row vectors: Rz takes x to y.
      {0, 0, quarter, {1, 0, 0}, {0, 1, 0}},
      {quarter, 0, 0, {0, 1, 0}, {0, 0, 1}},
      {0, quarter, 0, {0, 0, 1}, {1, 0, 0}},
      // A negative angle wraps into the table.
      {0, 0, -quarter, {1, 0, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    CMatrix4 m;
    m.RotateXYZ(c.ax, c.ay, c.az);
    float p[3];
    Apply(m, c.in[0], c.in[1], c.in[2], p);
    // One table step is about 0.0015 radians, so an angle cut to the step below still passes.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.out[i], 0.01f) << c.ax << " " << c.ay << " " << c.az;
  }
}

}  // namespace
