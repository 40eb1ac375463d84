// The filtered zooms, the smooth stretch and the rotations in every pixel format and the DIB
// mode, against the scalar reference and the edge cases worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/testing/BlitTestHarness.h"

namespace {

namespace ref = blit_reference;
using blit_test::Case;
using blit_test::Fill;
using blit_test::Harness;
using blit_test::Image;
using blit_test::Surface;

// The walk of a zoom of a w x h destination rectangle at (x, y) whose first source column and
// row are u and v (16.16), cut to the destination.
ref::Walk CutWalk(const Image& d, int x, int y, int64_t w, int64_t h, int64_t u, int64_t v, int64_t stepX,
                  int64_t stepY) {
  // i0 and i1 bound the destination columns that survive, counted from the left edge of the
  // unclipped rectangle. With x = -3, w = 10 and a 40-pixel-wide destination they are 3 and 10, so
  // seven columns remain.
  int64_t i0 = std::max<int64_t>(0, -x), i1 = std::min<int64_t>(w, d.width - x);
  int64_t j0 = std::max<int64_t>(0, -y), j1 = std::min<int64_t>(h, d.height - y);
  // An empty cut comes back with width 0. Callers test walk.w == 0 to expect the result 3.
  if (i0 >= i1 || j0 >= j1) return ref::Walk{0, 0, 0, 0, 0, 0, stepX, stepY};
  // The source start moves on by one step for each column or row cut away, so clipping doesn't
  // shift the picture. Three columns cut at a step of 32768 start the walk 98304 further on, which
  // is 1.5 source columns.
  return ref::Walk{static_cast<int>(x + i0), static_cast<int>(y + j0), static_cast<int>(i1 - i0),
                   static_cast<int>(j1 - j0),   u + i0 * stepX,          v + j0 * stepY,
                   stepX,                       stepY};
}

// Both scaled sizes must be at least 1, because the steps divide by them. ZoomsMatchTheReference
// rules out the zero sizes before it calls this.
ref::Walk AlphaZoomWalk(const Image& d, const Image& s, int x, int y, int scale) {
  int64_t w = static_cast<int64_t>(scale) * s.width / 1024, h = static_cast<int64_t>(scale) * s.height / 1024;
  // The steps come from the truncated size and not from the scale. A width of 3 at scale 700 gives
  // 2100 / 1024 = 2 columns, so the step is 3 * 65536 / 2 = 98304.
  return CutWalk(d, x, y, w, h, 0, 0, s.width * 65536LL / w, s.height * 65536LL / h);
}

// Angles count 1024 to the full turn and the results are scaled by 1024. The casts cut toward zero
// instead of rounding, which the comparison with the blitter depends on.
void TrigOf(int angle, int* sine, int* cosine) {
  // The remainder of a negative angle is negative in C++, hence the second step: -1100 % 1024 is
  // -76, and adding 1024 gives 948.
  int j = ((angle % 1024) + 1024) % 1024;
  *sine = static_cast<int>(std::sin(j * 2 * 3.14159265358979323846 / 1024) * 1024.0);
  *cosine = static_cast<int>(std::cos(j * 2 * 3.14159265358979323846 / 1024) * 1024.0);
}

void AZoomAtOneOfOpaquePictures(Harness& h) {
  Surface src = h.Make(5, 4);
  h.FillPixels(*src, h.White());
  src->GetAlphaPlane()->Fill(255);
  Surface dst = h.MakeRandom(8, 8, Fill{0});
  dst->GetAlphaPlane()->Fill(255);
  // The 5 x 4 picture lands on columns 1 to 5 and rows 2 to 5, so the pixel (3, 3) read below is
  // inside it, from source (2, 1).
  EXPECT_EQ(dst->ZoomBltAlpha(1, 2, src.get(), 1024), 0);
  // 24 and 32 bits: the colour exactly (the fourth byte of 8888 left). The 16-bit formats
  // follow their formulas, which divide by 256 three times with the channels in place: 555
  // white comes out as (28, 29, 28), 565 white as (29, 61, 31).
  uint32_t got = h.Pixel(*dst, 3, 3);
  switch (h.code()) {
    case 555:
      EXPECT_EQ(got, 29u << 10 | 29u << 5 | 28u);
      break;
    case 565:
      EXPECT_EQ(got, 29u << 11 | 61u << 5 | 31u);
      break;
    default:
      EXPECT_EQ(got & 0xFFFFFF, 0xFFFFFFu);
      break;
  }
  // Both planes held 255, so this also shows that the sum of the alphas stops at 255.
  EXPECT_EQ(dst->GetAlphaPlane()->GetRow(3)[3], 255);
}

// The zooms report the first condition that fails: 1 for a zero width, 2 for a zero height, 3 for
// nothing left after clipping. Each call below is built to meet exactly one of these first.
void ZoomSizesAndResults(Harness& h) {
  Surface dst = h.Make(16, 16);
  // At scale 1 a side of 1100 becomes 1 and a side of 2 becomes 0, so each surface loses one
  // dimension and keeps the other.
  Surface wide = h.Make(1100, 2), tall = h.Make(2, 1100);
  EXPECT_EQ(dst->ZoomBltAlpha(0, 0, tall.get(), 1), 1) << "the width scales to 0";
  EXPECT_EQ(dst->ZoomBltAlpha(0, 0, wide.get(), 1), 2) << "only the height scales to 0";
  EXPECT_EQ(dst->ZoomBltAlpha(16, 0, tall.get(), 1024), 3) << "nothing left after clipping";
  Surface src = h.MakeRandom(6, 6);
  Image before = h.Snapshot(*dst);
  EXPECT_EQ(dst->ZoomBlt(0, 0, src.get(), 0, 0, 6, 6, 1024, 0, 0), 0);
  EXPECT_EQ(dst->ZoomBlt(0, 0, src.get(), 0, 0, 6, 6, 1024, 256, 0), 0);
  EXPECT_TRUE(h.Matches(before, *dst)) << "opacity 0 and 256 draw nothing";
  // 6 * 100 / 1024 is below 1. The opacity is 255 here because 0 or 256 would give the result 0
  // seen above.
  EXPECT_EQ(dst->ZoomBlt(0, 0, src.get(), 0, 0, 6, 6, 100, 255, 0), 1);
  EXPECT_EQ(dst->StretchBltSmooth(0, 0, 0, 4, src.get(), 0, 0, 6, 6), 1);
  EXPECT_EQ(dst->StretchBltSmooth(0, 0, 4, 0, src.get(), 0, 0, 6, 6), 2);
  EXPECT_EQ(dst->StretchBltSmooth(20, 0, 4, 4, src.get(), 0, 0, 6, 6), 3);
}

void TheZoomAddsItsAlphaIntoThePlane(Harness& h) {
  Surface src = h.Make(4, 1);
  src->GetAlphaPlane()->Fill(100);
  Surface dst = h.Make(4, 1);
  // The values stand around the limit when 100 is added: 300 and 256 are held at 255, 155 reaches
  // 255 exactly, and 100 gives a plain 200. A sum that wrapped in a byte would turn 156 into 0.
  const BYTE start[4] = {200, 156, 155, 100};
  std::copy(start, start + 4, dst->GetAlphaPlane()->GetRow(0));
  // At 1:1 every sample falls on its pixel (fx = fy = 0): the filtered alpha is 100.
  dst->ZoomBltAlpha(0, 0, src.get(), 1024);
  const BYTE* plane = dst->GetAlphaPlane()->GetRow(0);
  EXPECT_EQ(plane[0], 255);
  EXPECT_EQ(plane[1], 255);
  EXPECT_EQ(plane[2], 255);
  EXPECT_EQ(plane[3], 200);
}

void ZoomsMatchTheReference(Harness& h) {
  // The list has an even length, so a scale's place also fixes the mode i % 2 used below: 1024,
  // 1536 and 700 run in mode 0, the others in mode 1.
  const int scales[] = {1024, 512, 1536, 2051, 700, 3000};
  for (int i = 0; i < 24; ++i) {
    Surface src = h.MakeRandom(h.Random(1, 23), h.Random(1, 17));
    Surface dst = h.MakeRandom(40, 30);
    int scale = scales[i % 6], x = h.Random(-15, 35), y = h.Random(-12, 25);
    Image want = h.Snapshot(*dst), from = h.Snapshot(*src);
    int64_t w = static_cast<int64_t>(scale) * from.width / 1024, hh = static_cast<int64_t>(scale) * from.height / 1024;
    int expected = w == 0 ? 1 : hh == 0 ? 2 : 0;
    // The walk is built only for non-zero sizes, since its steps divide by them. A 1-pixel-wide
    // source at scale 512 stops here with the result 1.
    if (expected == 0) {
      ref::Walk walk = AlphaZoomWalk(want, from, x, y, scale);
      if (walk.w == 0) expected = 3;
      ref::Zoom(want, from, walk, 0, 0);
    }
    EXPECT_EQ(dst->ZoomBltAlpha(x, y, src.get(), scale), expected);
    // ASSERT ends the case at the first mismatch. The next two blits draw onto the same dst, so
    // going on would only repeat the difference.
    ASSERT_TRUE(h.Matches(want, *dst)) << "ZoomBltAlpha " << i << " at scale " << scale;

    // ZoomBlt of a rectangle that need not start at 0, in both modes.
    int sx = h.Random(0, from.width - 1), sy = h.Random(0, from.height - 1);
    int sw = h.Random(1, from.width + 3), sh = h.Random(1, from.height + 3);
    int g = h.Random(1, 255), mode = i % 2;
    Image zoomed = h.Snapshot(*dst, false);
    // The source rectangle is cut to the sheet before it is scaled. With a width of 6, sx = 4 and
    // sw = 9, two columns remain and the zoomed width follows from 2.
    int cw = std::min(sw, from.width - sx), ch = std::min(sh, from.height - sy);
    double s = scale / 1024.0;
    int64_t zw = static_cast<int64_t>(std::floor(cw * s)), zh = static_cast<int64_t>(std::floor(ch * s));
    int result = zw == 0 ? 1 : zh == 0 ? 2 : 0;
    if (result == 0) {
      ref::Walk walk = CutWalk(zoomed, x, y, zw, zh, int64_t{sx} << 16, int64_t{sy} << 16, cw * 65536LL / zw,
                               ch * 65536LL / zh);
      if (walk.w == 0) result = 3;
      // The reference numbers its blends apart from the blitter's modes: 0 for ZoomBltAlpha, 1 and
      // 2 for modes 0 and 1 of ZoomBlt, 3 for the smooth stretch.
      ref::Zoom(zoomed, from, walk, mode == 1 ? 2 : 1, g);
    }
    EXPECT_EQ(dst->ZoomBlt(x, y, src.get(), sx, sy, sw, sh, scale, g, mode), result);
    ASSERT_TRUE(h.Matches(zoomed, *dst)) << "ZoomBlt " << i << " from (" << sx << ", " << sy << ")";

    // The smooth stretch of (0, 0, sw, sh) into a rectangle of any size.
    int dw = h.Random(1, 50), dh = h.Random(1, 40);
    Image smooth = h.Snapshot(*dst, false);
    int tw = std::min(sw, from.width), th = std::min(sh, from.height);
    // Cutting the source doesn't shrink the destination here, unlike in ZoomBlt: the remaining tw
    // columns are spread over all dw. As dw and dh start at 1, the results 1 and 2 can't occur
    // below.
    ref::Walk walk = CutWalk(smooth, x, y, dw, dh, 0, 0, tw * 65536LL / dw, th * 65536LL / dh);
    ref::Zoom(smooth, from, walk, 3, 0);
    EXPECT_EQ(dst->StretchBltSmooth(x, y, dw, dh, src.get(), 0, 0, sw, sh), walk.w == 0 ? 3 : 0);
    ASSERT_TRUE(h.Matches(smooth, *dst)) << "StretchBltSmooth " << i;
  }
}

void ZoomBltStartsAtItsRectangle(Harness& h) {
  // One row of ten distinct pixels, opaque; 1:1 from x = 6 with a width that passes the end.
  Surface src = h.Make(10, 1);
  for (int i = 0; i < 10; ++i) h.SetPixel(*src, i, 0, ref::Grey(h.code(), 20 * i + 10));
  src->GetAlphaPlane()->Fill(255);
  Surface dst = h.Make(12, 1);
  // A width of 10 from column 6 passes the end of the ten-column row, so four columns are left to
  // draw.
  EXPECT_EQ(dst->ZoomBlt(0, 0, src.get(), 6, 0, 10, 1, 1024, 255, 0), 0);
  Image want = h.Snapshot(*dst, false);
  Image blank = h.Snapshot(*h.Make(12, 1), false);
  // The expected walk is written out by hand instead of using CutWalk, which makes the start 6 <<
  // 16 and the width 4 independent of the clipping arithmetic above.
  ref::Zoom(blank, h.Snapshot(*src), ref::Walk{0, 0, 4, 1, 6 << 16, 0, 65536, 65536}, 1, 255);
  EXPECT_TRUE(h.Matches(blank, *dst)) << "columns 6 to 9 only";
  EXPECT_EQ(want.Get(4, 0), 0u);
  // At 1.5 x from column 7: the first destination pixel samples column 7 itself.
  Surface wide = h.Make(12, 1);
  wide->ZoomBlt(0, 0, src.get(), 7, 0, 2, 1, 1536, 255, 0);
  Image one = h.Snapshot(*h.Make(12, 1), false);
  // Two columns at 1.5 x make three, with a step of 131072 / 3 = 43690. The samples fall near 7,
  // 7.67 and 8.33.
  ref::Zoom(one, h.Snapshot(*src), ref::Walk{0, 0, 3, 1, 7 << 16, 0, 2 * 65536 / 3, 65536}, 1, 255);
  EXPECT_TRUE(h.Matches(one, *wide));
}

void The565ZoomSkipsOnlyAllFourZero(Harness& h) {
  if (h.code() != 565) GTEST_SKIP() << "a rule of the 565 zoom";
  Surface src = h.Make(3, 1);
  h.FillPixels(*src, 0x1234);
  // The first pixel has alpha 0 but a right neighbour of 255, while the last has no non-zero
  // neighbour. At 1:1 the filtered alpha is 0 for both, so a change in the first shows that it
  // went through the blend.
  const BYTE alphas[3] = {0, 255, 0};
  std::copy(alphas, alphas + 3, src->GetAlphaPlane()->GetRow(0));
  Surface dst = h.Make(3, 1);
  h.FillPixels(*dst, 0xFFFF);
  dst->ZoomBlt(0, 0, src.get(), 0, 0, 3, 1, 1024, 255, 0);
  EXPECT_NE(h.Pixel(*dst, 0, 0), 0xFFFFu) << "a00 alone is 0: drawn";
  EXPECT_EQ(h.Pixel(*dst, 2, 0), 0xFFFFu) << "all four are 0: skipped";
}

void AnUnturnedRotationIsAKeyedCopy(Harness& h) {
  // Sizes whose square (half side floor(sqrt(2) x half size)) holds the whole rectangle.
  const int sizes[][2] = {{2, 2}, {8, 9}, {13, 14}, {20, 17}};
  for (const auto& size : sizes) {
    Surface src = h.MakeRandom(24, 24, Fill{25});
    Surface a = h.MakeRandom(40, 40), b = h.Make(40, 40);
    // Both surfaces start from the same random background, so pixels that the keyed copy and the
    // rotation leave alone compare equal as well.
    b->BitBlt(0, 0, 40, 40, a.get(), 0, 0, 0);
    EXPECT_EQ(a->RotateBlt(7, 9, src.get(), 3, 4, size[0], size[1], 0, 1024.0f), 0);
    b->BitBlt(7, 9, size[0], size[1], src.get(), 3, 4, 1);
    EXPECT_TRUE(h.Matches(h.Snapshot(*b, false), *a)) << size[0] << " x " << size[1];
  }
}

void AQuarterTurnPutsTheTopEdgeRight(Harness& h) {
  Surface src = h.MakeRandom(8, 8, Fill{0});
  Surface dst = h.Make(30, 30);
  EXPECT_EQ(dst->RotateBlt(10, 10, src.get(), 0, 0, 8, 8, 256, 1024.0f), 0);
  // The middle is (14, 14); the top row runs down the column at x = 14 + 4.
  for (int u = 0; u < 8; ++u) EXPECT_EQ(h.Pixel(*dst, 18, 10 + u), h.Pixel(*src, u, 0)) << u;
}

void RotationResults(Harness& h) {
  Surface src = h.MakeRandom(8, 8);
  Surface dst = h.MakeRandom(30, 30);
  Image before = h.Snapshot(*dst);
  // 3.9 lies just under 4, a scale that SmallScalesDoNotOverflow expects to be drawn.
  EXPECT_EQ(dst->RotateBlt(10, 10, src.get(), 0, 0, 8, 8, 0, 3.9f), 1);
  EXPECT_EQ(dst->RotateBltAlpha(10, 10, src.get(), 0, 0, 8, 8, 0, 3.9f, -1024, -1024), 1);
  EXPECT_EQ(dst->RotateBlt(-100, 10, src.get(), 0, 0, 8, 8, 100, 1024.0f), 2) << "wholly left";
  EXPECT_EQ(dst->RotateBlt(10, 40, src.get(), 0, 0, 8, 8, 100, 1024.0f), 2) << "wholly below";
  EXPECT_TRUE(h.Matches(before, *dst));
}

void RotationCentres(Harness& h) {
  Surface src = h.MakeRandom(8, 8, Fill{0});
  src->GetAlphaPlane()->Fill(255);
  // A half turn about the middle: source (c, r) lands at (x + 8 - c, y + 8 - r); about the
  // corner (0, 0): at (x - c, y - r).
  Surface middle = h.Make(30, 30), corner = h.Make(30, 30);
  // A centre of -1024 stands for the middle of the rectangle. Source (0, 0) is then (-4, -4) from
  // (14, 14) and the half turn puts it at (18, 18).
  EXPECT_EQ(middle->RotateBltAlpha(10, 10, src.get(), 0, 0, 8, 8, 512, 1024.0f, -1024, -1024), 0);
  EXPECT_EQ(corner->RotateBltAlpha(20, 20, src.get(), 0, 0, 8, 8, 512, 1024.0f, 0, 0), 0);
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      EXPECT_EQ(h.Pixel(*middle, 18 - c, 18 - r), h.Pixel(*src, c, r)) << c << ", " << r;
      EXPECT_EQ(h.Pixel(*corner, 20 - c, 20 - r), h.Pixel(*src, c, r)) << c << ", " << r;
    }
  }
}

void RotationsMatchTheReference(Harness& h) {
  for (int i = 0; i < 30; ++i) {
    Surface src = h.MakeRandom(h.Random(1, 24), h.Random(1, 24), Fill{20});
    Surface dst = h.MakeRandom(48, 40);
    Surface maskHolder = h.MakeRandom(48, 40);
    Image from = h.Snapshot(*src);
    // Rectangles may reach past the sheet (frames of a sprite sheet come from data).
    ref::Rotation r{h.Random(-20, 45), h.Random(-20, 35), h.Random(-4, from.width), h.Random(-4, from.height),
                    h.Random(1, 26),   h.Random(1, 26),   h.Random(-1100, 2100), h.Random(300, 3000) + 0.0,
                    -1024,             -1024};
    int kind = i % 3;
    // The centre is a parameter of RotateBltAlpha alone, so the other kinds keep -1024. Of the
    // alpha runs, the odd ones (5, 11, 17, 23 and 29) get a random centre, which may lie outside
    // the rectangle.
    if (kind == 2 && i % 2) {
      r.centreX = h.Random(-5, 30);
      r.centreY = h.Random(-5, 30);
    }
    int sine, cosine;
    TrigOf(r.angle, &sine, &cosine);
    const CAlphaPlane* mask = maskHolder->GetAlphaPlane();
    // The reference reads the mask as one flat array of 48 x 40 bytes, so the mask must have the
    // size of dst.
    std::vector<uint8_t> bytes(mask->GetData(), mask->GetData() + 48 * 40);
    Image want = h.Snapshot(*dst);
    ref::Rotate(want, from, r, kind, bytes, sine, cosine);
    float scale = static_cast<float>(r.scale);
    if (kind == 0) {
      dst->RotateBlt(r.x, r.y, src.get(), r.sx, r.sy, r.sw, r.sh, r.angle, scale);
    } else if (kind == 1) {
      dst->RotateBltMasked(r.x, r.y, src.get(), r.sx, r.sy, r.sw, r.sh, r.angle, scale, mask);
    } else {
      dst->RotateBltAlpha(r.x, r.y, src.get(), r.sx, r.sy, r.sw, r.sh, r.angle, scale, r.centreX, r.centreY);
    }
    ASSERT_TRUE(h.Matches(want, *dst)) << "rotation " << i << " of kind " << kind << ", angle " << r.angle
                                       << ", scale " << r.scale;
  }
}

void TheMaskLeavesExactlyIts255s(Harness& h) {
  Surface src = h.MakeRandom(12, 12, Fill{0});
  Surface dst = h.MakeRandom(20, 20);
  CAlphaPlane mask;
  mask.Create(20, 20);
  mask.FillRect(0, 0, 20, 10, 255);
  // 254 is the closest value to 255, so rows 10 to 15 prove that the test is for equality and not
  // for a threshold.
  mask.FillRect(0, 10, 20, 10, 254);
  Image before = h.Snapshot(*dst);
  dst->RotateBltMasked(4, 4, src.get(), 0, 0, 12, 12, 0, 1024.0f, &mask);
  for (int y = 4; y < 16; ++y) {
    for (int x = 4; x < 16; ++x) {
      uint32_t expected = y < 10 ? before.Get(x, y) : h.Pixel(*src, x - 4, y - 4);
      EXPECT_EQ(h.Pixel(*dst, x, y), expected) << x << ", " << y;
    }
  }
}

void SmallScalesDoNotOverflow(Harness& h) {
  if (h.mmx()) GTEST_SKIP() << "one road is enough: the rotations have one";
  // Scale 4 (1/256): a 1024-pixel-wide sheet becomes 4 pixels, far from the origin, where a
  // 16.16 start value in 32 bits would overflow.
  Surface src = h.MakeRandom(1024, 8, Fill{0});
  Surface dst = h.MakeRandom(800, 600);
  // The middle is at x = 188 + 512 = 700. Each destination pixel spans 256 source pixels, so
  // column 0 maps to about -179200, which in 16.16 is near -11.7 thousand million and far outside
  // 32 bits.
  ref::Rotation r{188, 400, 0, 0, 1024, 8, 0, 4.0, -1024, -1024};
  Image before = h.Snapshot(*dst);
  Image want = before;
  ref::Rotate(want, h.Snapshot(*src), r, 0, {}, 0, 1024);
  // Without this check a reference that drew nothing would agree with a blitter that drew nothing.
  EXPECT_NE(want.bytes, before.bytes) << "the reference draws something";
  EXPECT_EQ(dst->RotateBlt(188, 400, src.get(), 0, 0, 1024, 8, 0, 4.0f), 0);
  EXPECT_TRUE(h.Matches(want, *dst));
}

// A case function runs only if it has an entry here. The functions return void because ASSERT and
// GTEST_SKIP leave by a plain return.
const Case kCases[] = {
    BLIT_CASE(AZoomAtOneOfOpaquePictures),
    BLIT_CASE(ZoomSizesAndResults),
    BLIT_CASE(TheZoomAddsItsAlphaIntoThePlane),
    BLIT_CASE(ZoomsMatchTheReference),
    BLIT_CASE(ZoomBltStartsAtItsRectangle),
    BLIT_CASE(The565ZoomSkipsOnlyAllFourZero),
    BLIT_CASE(AnUnturnedRotationIsAKeyedCopy),
    BLIT_CASE(AQuarterTurnPutsTheTopEdgeRight),
    BLIT_CASE(RotationResults),
    BLIT_CASE(RotationCentres),
    BLIT_CASE(RotationsMatchTheReference),
    BLIT_CASE(TheMaskLeavesExactlyIts255s),
    BLIT_CASE(SmallScalesDoNotOverflow),
};

class CDirectDrawSurfaceZoomTest : public blit_test::CaseTest {};

TEST_P(CDirectDrawSurfaceZoomTest, Case) { RunCase(); }

INSTANTIATE_TEST_SUITE_P(Zoom, CDirectDrawSurfaceZoomTest, blit_test::EveryCaseAndRoad(kCases), blit_test::CaseName);

}  // namespace
