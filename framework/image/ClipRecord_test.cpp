/*
 * Tables of rectangles with hand-worked results check both clips: the single rectangle, and the
 * blit whose source and destination must move together. Sizes are compared in every case, corners
 * and offsets only where something remains, because an empty result promises nothing but zero
 * sizes.
 */
#include "framework/image/ClipRecord.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(ClipRecord, SingleRectangle) {
  struct Case {
    int x, y, surfaceW, surfaceH, w, h;
    int result, outX, outY, offsetX, offsetY, outW, outH;
  } cases[] = {
      {10, 20, 100, 100, 30, 40, 1, 10, 20, 0, 0, 30, 40},
      {-5, -7, 100, 100, 30, 40, 1, 0, 0, 5, 7, 25, 33},
      {90, 95, 100, 100, 30, 40, 1, 90, 95, 0, 0, 10, 5},
      {-10, 0, 5, 5, 30, 5, 1, 0, 0, 10, 0, 5, 5},   // wider than the surface on both sides
      {100, 0, 100, 100, 5, 5, 0, 0, 0, 0, 0, 0, 0},  // just right of it
      {-5, 0, 100, 100, 5, 5, 0, 0, 0, 0, 0, 0, 0},   // just left of it
      {0, 0, 100, 100, 0, 5, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 100, 5, 5, 0, 0, 0, 0, 0, 0, 0},
      {INT_MAX - 1, 0, INT_MAX, 10, INT_MAX, 5, 1, INT_MAX - 1, 0, 0, 0, 1, 5},  // no overflow
  };
  for (const Case& c : cases) {
    // The outputs start at -1, so a zero size in the results must have been written by the clip.
    RectClipRecord r{c.x, c.y, c.surfaceW, c.surfaceH, c.w, c.h, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(ClipRectRecord(&r), c.result) << c.x << "," << c.y;
    EXPECT_EQ(r.outWidth, c.outW) << c.x << "," << c.y;
    EXPECT_EQ(r.outHeight, c.outH) << c.x << "," << c.y;
    if (c.result) {
      EXPECT_EQ(r.outX, c.outX);
      EXPECT_EQ(r.outY, c.outY);
      EXPECT_EQ(r.offsetX, c.offsetX);
      EXPECT_EQ(r.offsetY, c.offsetY);
    }
  }
}

// In the case "both cut", the source loses nothing at its left but its width falls from 5 to 4,
// and the limit keeps columns 0 to 2. The source corner lands at -2, so two more columns go:
// source x becomes 1 + 2 = 3 and the width 2.
TEST(ClipRecord, BlitSourceAndDestinationShiftTogether) {
  struct Case {
    const char* what;
    int x, y, dw, dh, sw, sh, w, h, sx, sy;
    int result, outX, outY, outSx, outSy, outW, outH;
  } cases[] = {
      {"off the left and bottom of 800 x 600", -30, 550, 800, 600, 200, 200, 100, 100, 10, 20, 1, 0, 550, 40, 20, 70,
       50},
      {"inside", 5, 6, 800, 600, 200, 200, 10, 10, 1, 2, 1, 5, 6, 1, 2, 10, 10},
      {"source partly left of the source", 10, 0, 800, 600, 4, 2, 3, 2, -1, 0, 1, 11, 0, 0, 0, 2, 2},
      {"source partly below the source", 0, 0, 800, 600, 4, 4, 4, 4, 0, 2, 1, 0, 0, 0, 2, 4, 2},
      {"source wholly outside", 0, 0, 800, 600, 4, 4, 4, 4, 10, 0, 0, 0, 0, 0, 0, 0, 0},
      {"destination wholly outside", 800, 0, 800, 600, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"both cut", -2, -3, 6, 6, 5, 5, 5, 5, 1, 1, 1, 0, 0, 3, 4, 2, 1},
  };
  for (const Case& c : cases) {
    // The limit is the blit's own rectangle, the same record that ClipBlitRect builds.
    ClipRecord r{c.x, c.y, c.dw, c.dh, c.sw, c.sh, 0, 0, 0, 0, 0, 0, c.x, c.y, c.w, c.h, c.sx, c.sy, c.w, c.h};
    EXPECT_EQ(ClipBltRecord(&r), c.result) << c.what;
    EXPECT_EQ(r.outWidth, c.outW) << c.what;
    EXPECT_EQ(r.outHeight, c.outH) << c.what;
    if (!c.result) continue;
    EXPECT_EQ(r.outX, c.outX) << c.what;
    EXPECT_EQ(r.outY, c.outY) << c.what;
    EXPECT_EQ(r.outSourceX, c.outSx) << c.what;
    EXPECT_EQ(r.outSourceY, c.outSy) << c.what;
  }
}

}  // namespace
