// The rectangle blits in every pixel format and the DIB mode, on both roads, against the
// scalar reference (BlitReference.h) and the edge cases worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/testing/BlitTestHarness.h"

namespace {

namespace ref = blit_reference;
using blit_test::Case;
using blit_test::ExpectDirty;
using blit_test::Fill;
using blit_test::Harness;
using blit_test::Image;
using blit_test::Surface;
using ref::Rect;

bool IsZero(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

void ClipOfABlitOffTheCorner(Harness& h) {
  // 100 x 100 at (-30, 550) onto 800 x 600: the 70 x 50 pixels from (sx + 30, sy) at (0, 550).
  Surface src = h.MakeRandom(200, 200);
  for (int mode : {0, 1, 2}) {
    Surface dst = h.MakeRandom(800, 600);
    Image want = h.Snapshot(*dst), from = h.Snapshot(*src);
    const Rect r{0, 550, 40, 20, 70, 50};
    if (mode == 2) {
      ref::Alpha(want, from, r, -1, h.mmx());
    } else {
      ref::Copy(want, from, r, mode == 1);
    }
    dst->ClearDirtyRect();
    EXPECT_EQ(dst->BitBlt(-30, 550, 100, 100, src.get(), 10, 20, mode), 0) << mode;
    EXPECT_TRUE(h.Matches(want, *dst)) << mode;
    ExpectDirty(h, *dst, RECT{0, 550, 70, 600});
  }
  Surface dst = h.Make(8, 8);
  EXPECT_EQ(dst->BitBlt(8, 0, 4, 4, src.get(), 0, 0, 0), h.dib() ? 0 : 1);
}

void TheColourKeyOfEachFormat(Harness& h) {
  Surface dst = h.MakeRandom(6, 2, Fill{0});
  Surface src = h.Make(6, 2);
  h.FillPixels(*src, h.Key());
  Image before = h.Snapshot(*dst);
  EXPECT_EQ(dst->BitBlt(0, 0, 6, 2, src.get(), 0, 0, 1), 0);
  EXPECT_TRUE(h.Matches(before, *dst)) << "a source full of the key leaves the destination";
  // Next to the key: values that are not it are copied.
  struct Near {
    int code;
    uint32_t value;
    bool copied;
  } nears[] = {
      {555, 0x83E0, true},       {555, 0x03E1, true},      {565, 0x07E1, true},     {565, 0x07E0, false},
      {8888, 0xFF00FF00, false}, {8888, 0x0000FF00, false}, {8888, 0x0001FF00, true}, {888, 0x00FE00, true},
      {888, 0x00FF00, false},    {0, 0x00FF01, true},       {0, 0x00FF00, false},
  };
  for (const Near& n : nears) {
    if (n.code != h.code()) continue;
    h.SetPixel(*src, 3, 1, n.value);
    h.SetPixel(*dst, 3, 1, 0x0101);
    dst->BitBlt(0, 0, 6, 2, src.get(), 0, 0, 1);
    EXPECT_EQ(h.Pixel(*dst, 3, 1), n.copied ? n.value : 0x0101u) << std::hex << n.value;
  }
  // A keyed copy of a random picture with keys in it, against the reference.
  Surface picture = h.MakeRandom(37, 23, Fill{30, true});
  Surface under = h.MakeRandom(50, 40, Fill{0, true});
  Image want = h.Snapshot(*under);
  ref::Copy(want, h.Snapshot(*picture), ref::Clip(50, 40, 37, 23, 20, 25, 30, 20, 3, 2), true);
  under->BitBlt(20, 25, 30, 20, picture.get(), 3, 2, 1);
  EXPECT_TRUE(h.Matches(want, *under));
}

void AnOpaquePlaneBlendsAsACopy(Harness& h) {
  for (int w : {1, 2, 3, 5, 8, 31}) {
    // Pictures as GDI converts them: 555 pixels have bit 15 clear.
    Surface src = h.MakeRandom(w, 7, Fill{10, false});
    src->GetAlphaPlane()->Fill(255);
    Surface dst = h.MakeRandom(40, 9);
    Image want = h.Snapshot(*dst);
    ref::Copy(want, h.Snapshot(*src), Rect{3, 1, 0, 0, w, 7}, false);
    EXPECT_EQ(dst->BitBlt(3, 1, w, 7, src.get(), 0, 0, 2), 0);
    EXPECT_TRUE(h.Matches(want, *dst)) << w;
    Surface again = h.MakeRandom(40, 9, Fill{10, false});
    Image copy = h.Snapshot(*again);
    ref::Copy(copy, h.Snapshot(*src), Rect{3, 1, 0, 0, w, 7}, false);
    EXPECT_EQ(again->BitBltAlpha(3, 1, w, 7, src.get(), 0, 0, 255), 0);
    EXPECT_TRUE(h.Matches(copy, *again)) << "opacity 255 on a plane of 255, width " << w;
  }
}

void ABlendOntoItselfIsRefused(Harness& h) {
  Surface s = h.MakeRandom(16, 16);
  Image before = h.Snapshot(*s);
  EXPECT_EQ(s->InnerAlphaBlt(0, 0, 8, 8, s.get(), 4, 4), 4);
  EXPECT_EQ(s->BitBltAlpha(0, 0, 8, 8, s.get(), 4, 4, 128), 4);
  EXPECT_EQ(s->BitBlt(0, 0, 8, 8, s.get(), 4, 4, 2), 0);
  EXPECT_TRUE(h.Matches(before, *s));
}

void CopiesWithinOneSurfaceOverlap(Harness& h) {
  struct Shift {
    int x, y, sx, sy;
  } shifts[] = {{5, 0, 0, 0}, {0, 0, 5, 0}, {0, 3, 0, 0}, {0, 0, 0, 3}, {4, 2, 1, 1}, {1, 1, 4, 2}};
  for (int mode : {0, 1}) {
    for (const Shift& s : shifts) {
      Surface surface = h.MakeRandom(24, 12, Fill{20});
      Image want = h.Snapshot(*surface);
      // The DIB refuses a copy onto the picture itself.
      if (!h.dib()) ref::Copy(want, want, ref::Clip(24, 12, 24, 12, s.x, s.y, 16, 8, s.sx, s.sy), mode == 1);
      surface->BitBlt(s.x, s.y, 16, 8, surface.get(), s.sx, s.sy, mode);
      EXPECT_TRUE(h.Matches(want, *surface)) << "mode " << mode << " to (" << s.x << ", " << s.y << ")";
    }
  }
}

void OpacityZeroChangesNothing(Harness& h) {
  Surface src = h.MakeRandom(20, 10);
  Surface dst = h.MakeRandom(20, 10, Fill{0, false});
  Image before = h.Snapshot(*dst);
  EXPECT_EQ(dst->BitBltAlpha(0, 0, 20, 10, src.get(), 0, 0, 0), 0);
  EXPECT_TRUE(h.Matches(before, *dst));
  EXPECT_EQ(dst->BitBltAlpha(30, 0, 20, 10, src.get(), 0, 0, 100), 1) << "clipped away";
}

void WeightsOfTheSixteenBitBlend(Harness& h) {
  if (h.code() != 565) GTEST_SKIP() << "worked out by hand in 565";
  // a = 1 weighs the source by 2/256: white under black keeps 254/256 of each channel.
  Surface src = h.Make(2, 1);
  Surface dst = h.Make(2, 1);
  h.FillPixels(*dst, 0xFFFF);
  src->GetAlphaPlane()->GetRow(0)[0] = 1;
  src->GetAlphaPlane()->GetRow(0)[1] = 0;
  dst->InnerAlphaBlt(0, 0, 2, 1, src.get(), 0, 0);
  EXPECT_EQ(h.Pixel(*dst, 0, 0), (30u << 11) | (62u << 5) | 30u);
  EXPECT_EQ(h.Pixel(*dst, 1, 0), 0xFFFFu) << "a = 0 leaves the pixel";
}

void TheMmxRoadDarkensOpaquePixelsOfMixedGroups(Harness& h) {
  // Black under white, alphas 255, 128, 255, 255: on the MMX road the first group (in 8888
  // the first two pixels, in 888 the first eight bytes) is mixed, so its opaque pixel comes
  // out at 254; the plain road gives 255. 16-bit formats and the DIB give 255 on both roads.
  Surface src = h.Make(4, 1);
  Surface dst = h.Make(4, 1);
  h.FillPixels(*src, h.White());
  const BYTE alphas[4] = {255, 128, 255, 255};
  std::copy(alphas, alphas + 4, src->GetAlphaPlane()->GetRow(0));
  dst->BitBlt(0, 0, 4, 1, src.get(), 0, 0, 2);
  bool darkened = h.mmx() && (h.code() == 8888 || h.code() == 888);
  uint32_t first = h.Pixel(*dst, 0, 0);
  if (darkened) {
    EXPECT_EQ(first, h.code() == 8888 ? 0xFEFEFEFEu : 0xFEFEFEu);
  } else {
    EXPECT_EQ(first, h.White());
  }
  EXPECT_EQ(h.Pixel(*dst, 3, 0), h.White()) << "a whole group of 255 is copied";
}

void AlphaBlitsMatchTheReference(Harness& h) {
  for (int i = 0; i < 40; ++i) {
    int sw = h.Random(1, 40), sh = h.Random(1, 12);
    Surface src = h.MakeRandom(sw, sh);
    Surface dst = h.MakeRandom(h.Random(1, 48), h.Random(1, 12));
    int x = h.Random(-10, 45), y = h.Random(-4, 10), w = h.Random(0, 45), hh = h.Random(0, 14);
    int sx = h.Random(-5, sw), sy = h.Random(-3, sh);
    int opacity = i % 3 == 0 ? -1 : h.Random(0, 255);
    Image want = h.Snapshot(*dst);
    Rect r = ref::Clip(want.width, want.height, sw, sh, x, y, w, hh, sx, sy);
    ref::Alpha(want, h.Snapshot(*src), r, opacity, h.mmx());
    if (opacity < 0) {
      EXPECT_EQ(dst->BitBlt(x, y, w, hh, src.get(), sx, sy, 2), r.w > 0 || h.dib() ? 0 : 1);
    } else {
      EXPECT_EQ(dst->BitBltAlpha(x, y, w, hh, src.get(), sx, sy, opacity), r.w > 0 ? 0 : 1);
    }
    ASSERT_TRUE(h.Matches(want, *dst)) << "case " << i << ": " << w << " x " << hh << " at (" << x << ", " << y
                                       << "), opacity " << opacity;
  }
}

void BlendBltAnswersWhatItWrote(Harness& h) {
  Surface back = h.MakeRandom(30, 10);
  Surface src = h.MakeRandom(30, 10);
  for (int g : {0, 255, 128, 1, 254}) {
    Surface dst = h.MakeRandom(30, 10);
    Image want = h.Snapshot(*dst);
    Rect r = ref::Clip(30, 10, 30, 10, -3, 2, 20, 20, 4, 0);
    bool early = !h.dib() && (g == 0 || g == 255);
    if (g == 255 && early) {
      ref::Copy(want, h.Snapshot(*src), r, false);
    } else if (h.dib() && h.mmx() && g == 0) {
      // The DIB's MMX road leaves the destination as it is; the background is another picture.
    } else if (!early) {
      ref::Blend(want, h.Snapshot(*back), h.Snapshot(*src), r, g, h.mmx());
    }
    RECT out = dst->BlendBlt(back.get(), -3, 2, 20, 20, src.get(), 4, 0, g);
    if (early) {
      EXPECT_TRUE(IsZero(out)) << g;
    } else {
      EXPECT_EQ(out.left, 0);
      EXPECT_EQ(out.top, 2);
      EXPECT_EQ(out.right, r.w);
      EXPECT_EQ(out.bottom, 10);
    }
    EXPECT_TRUE(h.Matches(want, *dst)) << g;
  }
  // The background is this surface itself, the common case.
  Surface self = h.MakeRandom(30, 10);
  Image want = h.Snapshot(*self);
  ref::Blend(want, want, h.Snapshot(*src), Rect{0, 0, 0, 0, 30, 10}, 77, h.mmx());
  self->BlendBlt(self.get(), 0, 0, 30, 10, src.get(), 0, 0, 77);
  EXPECT_TRUE(h.Matches(want, *self));
  // A background of another size is refused.
  Surface small = h.MakeRandom(29, 10);
  Image before = h.Snapshot(*self);
  EXPECT_TRUE(IsZero(self->BlendBlt(small.get(), 0, 0, 30, 10, src.get(), 0, 0, 77)));
  EXPECT_TRUE(h.Matches(before, *self));
}

void NarrowRowsBlendEveryPixel(Harness& h) {
  for (int w : {1, 2, 3, 4, 5, 7, 8, 9, 13, 17, 25}) {
    Surface a = h.MakeRandom(w, 3), b = h.MakeRandom(w, 3), dst = h.MakeRandom(w, 3);
    Image want = h.Snapshot(*dst);
    ref::Blend(want, h.Snapshot(*a), h.Snapshot(*b), Rect{0, 0, 0, 0, w, 3}, 100, h.mmx());
    dst->BlendBlt(a.get(), 0, 0, w, 3, b.get(), 0, 0, 100);
    EXPECT_TRUE(h.Matches(want, *dst)) << "BlendBlt, width " << w;

    // A random map: the plane of another random surface.
    Surface weights = h.MakeRandom(w, 3);
    const CAlphaPlane& map = *weights->GetAlphaPlane();
    Image mixed = h.Snapshot(*dst, false);
    std::vector<uint8_t> bytes(map.GetData(), map.GetData() + w * 3);
    ref::Mask(mixed, h.Snapshot(*a), h.Snapshot(*b), bytes, h.mmx());
    EXPECT_EQ(dst->MaskBlend(a.get(), b.get(), &map), 0);
    EXPECT_TRUE(h.Matches(mixed, *dst)) << "MaskBlend, width " << w;
  }
}

void MaskBlendChecksItsSizes(Harness& h) {
  Surface a = h.MakeRandom(12, 6), b = h.MakeRandom(12, 6), dst = h.MakeRandom(12, 6);
  Surface narrow = h.MakeRandom(11, 6);
  CAlphaPlane map, shortMap;
  map.Create(12, 6);
  shortMap.Create(12, 5);
  Image before = h.Snapshot(*dst);
  EXPECT_EQ(dst->MaskBlend(narrow.get(), b.get(), &map), 1);
  EXPECT_EQ(dst->MaskBlend(a.get(), narrow.get(), &map), 1);
  EXPECT_EQ(dst->MaskBlend(a.get(), b.get(), &shortMap), 1);
  EXPECT_EQ(dst->MaskBlend(a.get(), b.get(), nullptr), 1);
  EXPECT_EQ(narrow->MaskBlend(a.get(), b.get(), &map), 1);
  EXPECT_TRUE(h.Matches(before, *dst));
  // A map of 255 shows b: exactly on the plain road and in 16 bits; on the MMX road of the
  // byte formats the group formula gives (255 x b) >> 8.
  map.Fill(255);
  dst->ClearDirtyRect();
  EXPECT_EQ(dst->MaskBlend(a.get(), b.get(), &map), 0);
  Image want = h.Snapshot(*dst, false);
  ref::Mask(want, h.Snapshot(*a), h.Snapshot(*b), std::vector<uint8_t>(12 * 6, 255), h.mmx());
  Image exact = h.Snapshot(*b, false);
  EXPECT_EQ(want.bytes == exact.bytes, !h.mmx() || ref::Is16(h.code()));
  EXPECT_TRUE(h.Matches(want, *dst));
  if (!h.dib()) ExpectDirty(h, *dst, RECT{0, 0, 12, 6});
}

void ASourceOfAnotherFormatIsRefused(Harness& h) {
  if (h.dib()) GTEST_SKIP() << "the DIB mode has one format";
  Surface other = h.MakeIn(h.code() == 565 ? 555 : 565, 8, 8);
  Surface dst = h.MakeRandom(8, 8);
  Image before = h.Snapshot(*dst);
  EXPECT_EQ(dst->BitBlt(0, 0, 8, 8, other.get(), 0, 0, 0), 1);
  EXPECT_EQ(dst->BitBltAlpha(0, 0, 8, 8, other.get(), 0, 0, 100), 1);
  EXPECT_EQ(dst->InnerAlphaBlt(0, 0, 8, 8, other.get(), 0, 0), 1);
  EXPECT_TRUE(IsZero(dst->BlendBlt(dst.get(), 0, 0, 8, 8, other.get(), 0, 0, 100)));
  EXPECT_TRUE(h.Matches(before, *dst));
}

// The nearest-pixel mapping of the stretch: destination pixel i of w shows source pixel
// from + (2i + 1) x length / (2w).
int Nearest(int i, int w, int from, int length) { return from + (2 * i + 1) * length / (2 * w); }

void TheStretchMapsByTheNearestPixel(Harness& h) {
  Surface src = h.MakeRandom(9, 7, Fill{0});
  Image from = h.Snapshot(*src);
  struct Stretch {
    int x, y, w, h, sx, sy, sw, sh;
  } stretches[] = {
      {2, 1, 21, 17, 0, 0, 9, 7},   // 7/3 and more: no cut, the rectangles pass unchanged
      {0, 0, 10, 3, 1, 2, 3, 5},    // 10/3 across, 3/5 down
      {5, 4, 3, 2, 0, 0, 9, 7},     // shrunk
      {-4, -2, 18, 14, 0, 0, 9, 7}, // cut at the left and top on whole source pixels (2x)
      {22, 26, 18, 14, 0, 0, 9, 7}, // cut at the right and bottom on whole source pixels
  };
  for (const Stretch& s : stretches) {
    Surface dst = h.MakeRandom(32, 32, Fill{0});
    Image want = h.Snapshot(*dst, false);
    for (int j = 0; j < s.h; ++j) {
      for (int i = 0; i < s.w; ++i) {
        if (want.Inside(s.x + i, s.y + j)) {
          // DirectDraw writes the fourth byte of 8888 as 0.
          uint32_t v = from.Get(Nearest(i, s.w, s.sx, s.sw), Nearest(j, s.h, s.sy, s.sh));
          want.Set(s.x + i, s.y + j, h.code() == 8888 ? v & 0xFFFFFF : v);
        }
      }
    }
    EXPECT_EQ(dst->StretchBlt(s.x, s.y, s.w, s.h, src.get(), s.sx, s.sy, s.sw, s.sh), 0);
    EXPECT_TRUE(h.Matches(want, *dst)) << s.w << " x " << s.h << " at (" << s.x << ", " << s.y << ")";
  }
  Surface dst = h.Make(32, 32);
  EXPECT_EQ(dst->StretchBlt(0, 0, 0, 5, src.get(), 0, 0, 9, 7), h.dib() ? 0 : 1);
  EXPECT_EQ(dst->StretchBlt(0, 0, 5, 5, src.get(), 0, 0, 0, 7), h.dib() ? 0 : 1);
  EXPECT_EQ(dst->StretchBlt(40, 0, 5, 5, src.get(), 0, 0, 9, 7), h.dib() ? 0 : 2);
}

void ACutStretchKeepsItsLastColumn(Harness& h) {
  if (h.dib()) GTEST_SKIP() << "GDI cuts by itself";
  // A 3-pixel source stretched to 10 (a ratio that no float clip keeps whole) with its left
  // part off the surface: the visible part ends with the last source column, and every
  // visible pixel comes from within one column of the exact mapping.
  Surface src = h.Make(3, 1);
  const uint32_t colours[3] = {0x11, 0x22, 0x33};
  for (int i = 0; i < 3; ++i) h.SetPixel(*src, i, 0, colours[i]);
  Surface dst = h.Make(8, 1);
  EXPECT_EQ(dst->StretchBlt(-3, 0, 10, 1, src.get(), 0, 0, 3, 1), 0);
  EXPECT_EQ(h.Pixel(*dst, 6, 0), 0x33u);
  for (int x = 0; x < 7; ++x) {
    int exact = Nearest(x + 3, 10, 0, 3);
    uint32_t got = h.Pixel(*dst, x, 0);
    bool near = false;
    for (int c = std::max(0, exact - 1); c <= std::min(2, exact + 1); ++c) near = near || got == colours[c];
    EXPECT_TRUE(near) << x;
  }
  EXPECT_EQ(h.Pixel(*dst, 7, 0), 0u) << "nothing past the destination rectangle";
}

const Case kCases[] = {
    BLIT_CASE(ClipOfABlitOffTheCorner),
    BLIT_CASE(TheColourKeyOfEachFormat),
    BLIT_CASE(AnOpaquePlaneBlendsAsACopy),
    BLIT_CASE(ABlendOntoItselfIsRefused),
    BLIT_CASE(CopiesWithinOneSurfaceOverlap),
    BLIT_CASE(OpacityZeroChangesNothing),
    BLIT_CASE(WeightsOfTheSixteenBitBlend),
    BLIT_CASE(TheMmxRoadDarkensOpaquePixelsOfMixedGroups),
    BLIT_CASE(AlphaBlitsMatchTheReference),
    BLIT_CASE(BlendBltAnswersWhatItWrote),
    BLIT_CASE(NarrowRowsBlendEveryPixel),
    BLIT_CASE(MaskBlendChecksItsSizes),
    BLIT_CASE(ASourceOfAnotherFormatIsRefused),
    BLIT_CASE(TheStretchMapsByTheNearestPixel),
    BLIT_CASE(ACutStretchKeepsItsLastColumn),
};

class CDirectDrawSurfaceBlitTest : public blit_test::CaseTest {};

TEST_P(CDirectDrawSurfaceBlitTest, Case) { RunCase(); }

INSTANTIATE_TEST_SUITE_P(Blit, CDirectDrawSurfaceBlitTest, blit_test::EveryCaseAndRoad(kCases), blit_test::CaseName);

}  // namespace
