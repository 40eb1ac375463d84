/*
 * Recomputes the table entries by division, then checks the blend built on them at its ends and
 * midway.
 */
#include "framework/image/pixel/BlendTables.h"

#include <gtest/gtest.h>

#include "framework/image/CDIB.h"

namespace {

TEST(BlendTables, EveryEntryIsTheProductRuleOfItsIndex) {
  CDIB::BuildBlendTables();
  const BYTE* byAlpha = ScaleTableByAlpha();
  const BYTE* scale = ScaleTable();
  const BYTE* remainder = RemainderTable();
  int wrong = 0;
  for (int a = 0; a < 256; ++a) {
    for (int x = 0; x < 256; ++x) {
      int p = a * x / 255;
      // Mismatches are counted, so a broken table gives one failure instead of thousands.
      wrong += byAlpha[a * 256 + x] != p;
      wrong += scale[x * 256 + a] != p;
      wrong += remainder[x * 256 + a] != x - p;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(BlendTables, TheBlendIsExactAtBothEndsAndStaysInRange) {
  for (int d = 0; d < 256; ++d) {
    // Steps of 5 include both 0 and 255.
    for (int s = 0; s < 256; s += 5) {
      EXPECT_EQ(TableBlend(static_cast<BYTE>(d), static_cast<BYTE>(s), 0), d);
      EXPECT_EQ(TableBlend(static_cast<BYTE>(d), static_cast<BYTE>(s), 255), s);
      int half = TableBlend(static_cast<BYTE>(d), static_cast<BYTE>(s), 128);
      // Each product is divided separately: d = 100, s = 200 gives 100 + 100 - 50 = 150.
      EXPECT_EQ(half, 128 * s / 255 + d - 128 * d / 255);
    }
  }
  // Row 255 of ScaleTable is the identity: lightening toward white.
  for (int a = 0; a < 256; ++a) {
    EXPECT_EQ(ScaleTable()[255 * 256 + a], a);
    EXPECT_EQ(TableBlend(100, 255, static_cast<BYTE>(a)), 100 + a - a * 100 / 255);
  }
}

}  // namespace
