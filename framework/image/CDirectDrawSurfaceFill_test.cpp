// The fills, lines, colour operations, screen blend, additive stretch, noise, plane view and
// GDI copies in every pixel format and the DIB mode, against the scalar reference and the
// edge cases worked out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "framework/testing/BlitTestHarness.h"
#include "framework/image/NoiseGenerator.h"

namespace {

namespace ref = blit_reference;
using blit_test::Case;
using blit_test::ExpectDirty;
using blit_test::Fill;
using blit_test::Harness;
using blit_test::Image;
using blit_test::Surface;

void FillRectCutsToTheSurface(Harness& h) {
  Surface s = h.MakeRandom(30, 20);
  Image want = h.Snapshot(*s);
  ref::Fill(want, -10, -10, 20, 20, 255, 0, 0);
  // Drops the marks left by building the surface, so that the check below sees only the fill's own
  // rectangle.
  s->ClearDirtyRect();
  EXPECT_EQ(s->FillRect(-10, -10, 20, 20, 255, 0, 0), 0);
  EXPECT_TRUE(h.Matches(want, *s));
  ExpectDirty(h, *s, RECT{0, 0, 10, 10});
  if (h.code() == 565) {
    // (9, 9) is the last pixel inside the cut rectangle; pure red in 565 is 31 << 11, which is
    // 0xF800.
    EXPECT_EQ(h.Pixel(*s, 9, 9), 0xF800u);
  }
  // Column 30 is the first one outside a width of 30. The surface answers 2, while the DIB branch
  // of FillRect always returns 0.
  EXPECT_EQ(s->FillRect(30, 0, 5, 5, 1, 2, 3), h.dib() ? 0 : 2);
  // Only the low 8 bits of each colour count.
  ref::Fill(want, 3, 4, 7, 5, 255, 0, 128);
  // 0x1FF, 0x100 and 0x180 reduce to 255, 0 and 128, the colours handed to the reference above.
  EXPECT_EQ(s->FillRect(3, 4, 7, 5, 0x1FF, 0x100, 0x180), 0);
  EXPECT_TRUE(h.Matches(want, *s));
  EXPECT_EQ(s->Clear(0, 0, 0), 0);
  Image black = h.Snapshot(*s);
  ref::Fill(black, 0, 0, 30, 20, 0, 0, 0);
  EXPECT_TRUE(h.Matches(black, *s));
}

void TranslucentFills(Harness& h) {
  Surface s = h.MakeRandom(25, 9);
  Image before = h.Snapshot(*s);
  EXPECT_EQ(s->FillRectAlpha(0, 0, 25, 9, 0, 200, 100, 50), 0);
  EXPECT_TRUE(h.Matches(before, *s)) << "alpha 0 leaves every pixel";
  // Clipped away: the surface answers 1, the DIB only fails when it has no memory.
  EXPECT_EQ(s->FillRectAlpha(25, 0, 5, 5, 128, 1, 2, 3), h.dib() ? 0 : 1) << "clipped away";
  EXPECT_TRUE(h.Matches(before, *s)) << "clipped away";
  // Each round starts from the pixels the previous one left, so the snapshot is taken again inside
  // the loop. The rectangle is cut to columns 0 to 7 and rows 3 to 8.
  for (int alpha : {1, 128, 200, 255}) {
    Image want = h.Snapshot(*s);
    ref::FillAlpha(want, -2, 3, 10, 20, alpha, 255, 242, 0);
    EXPECT_EQ(s->FillRectAlpha(-2, 3, 10, 20, alpha, 255, 242, 0), 0);
    EXPECT_TRUE(h.Matches(want, *s)) << alpha;
    // The expectation builds on the fill just checked: BlendColor must equal a translucent fill of
    // the whole 25 by 9 surface.
    ref::FillAlpha(want, 0, 0, 25, 9, alpha, 10, 20, 30);
    EXPECT_EQ(s->BlendColor(alpha, 10, 20, 30), 0);
    EXPECT_TRUE(h.Matches(want, *s)) << "BlendColor " << alpha;
  }
  if (h.code() == 888 || h.dib()) {
    Surface black = h.Make(2, 1);
    black->FillRectAlpha(0, 0, 2, 1, 128, 200, 100, 7);
    // The products are truncated, not rounded: 128 * 200 / 255 is 100, 128 * 100 / 255 is 50 and
    // 128 * 7 / 255 is 3 (from 3.5).
    EXPECT_EQ(h.Pixel(*black, 1, 0), static_cast<uint32_t>((128 * 200 / 255) << 16 | (128 * 100 / 255) << 8 | 3));
  }
}

void NegateTwice(Harness& h) {
  Surface s = h.MakeRandom(13, 5, Fill{10, true});
  Image want = h.Snapshot(*s);
  // Copied before the reference changes want, to compare with after the second negation.
  Image original = want;
  ref::Negate(want);
  EXPECT_EQ(s->Negate(), 0);
  EXPECT_TRUE(h.Matches(want, *s));
  s->Negate();
  // In these two formats the bits outside the colours do not come back, so the result is held
  // against a second reference negation instead of the original picture.
  if (h.code() == 8888 || h.code() == 555) {
    ref::Negate(want);
    EXPECT_TRUE(h.Matches(want, *s)) << "the fourth byte (bit 15) ends as 0";
    EXPECT_EQ(h.Pixel(*s, 4, 2) & (h.code() == 555 ? 0x8000u : 0xFF000000u), 0u);
  } else {
    EXPECT_TRUE(h.Matches(original, *s)) << "twice restores the picture";
  }
}

void LinesClipAndLighten(Harness& h) {
  Surface s = h.Make(100, 20);
  EXPECT_EQ(s->DrawLine(-50, 10, 50, 10, 255), 0);
  Image got = h.Snapshot(*s, false);
  int drawn = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 100; ++x) {
      // Counting non-zero pixels works because the surface starts out black.
      if (got.Get(x, y) == 0) continue;
      ++drawn;
      EXPECT_TRUE(y == 10 && x <= 50) << x << ", " << y;
    }
  }
  // The line is cut to x = 0 to 50, and both ends are drawn, which makes 51 pixels.
  EXPECT_EQ(drawn, 51);
  // Full intensity on black: white in 24 and 32 bits, (31, 63, 31) in 565, 30s in 555.
  uint32_t white = h.code() == 565 ? 0xFFFFu : h.code() == 555 ? (30u << 10 | 30u << 5 | 30u) : h.White();
  EXPECT_EQ(got.Get(50, 10), white);
  Image before = h.Snapshot(*s);
  // The rows run from -5 to -1 and never reach row 0; a line that misses still reports success.
  EXPECT_EQ(s->DrawLine(5, -5, 60, -1, 255), 0) << "wholly above the surface";
  EXPECT_TRUE(h.Matches(before, *s));
}

void LinesSkipTheirMask(Harness& h) {
  for (int i = 0; i < 12; ++i) {
    Surface s = h.MakeRandom(40, 30);
    int x1 = h.Random(0, 39), y1 = h.Random(0, 29), x2 = h.Random(0, 39), y2 = h.Random(0, 29);
    int v = h.Random(0, 255);
    // The surface's own plane: any non-zero byte stops a DirectDraw line, only 255 a DIB one.
    Image want = h.Snapshot(*s);
    for (auto [x, y] : ref::LinePixels(x1, y1, x2, y2)) {
      int a = want.A(x, y);
      // The expectation restates each mode's rule: the DIB draws unless the byte is 255, the
      // surface only where it is 0. A byte of 100 therefore separates the two.
      if (h.dib() ? a != 255 : a == 0) ref::Lighten(want, x, y, v);
    }
    EXPECT_EQ(s->DrawLine(x1, y1, x2, y2, v), 0);
    ASSERT_TRUE(h.Matches(want, *s)) << "DrawLine " << i;
    // A mask smaller than the surface: pixels outside it are drawn.
    Surface maskHolder = h.MakeRandom(25, 18);
    const CAlphaPlane* mask = maskHolder->GetAlphaPlane();
    // Taken after the first line, so the expectation holds both lines, the second lightening on
    // top of the first.
    Image masked = h.Snapshot(*s);
    for (auto [x, y] : ref::LinePixels(x1, y1, x2, y2)) {
      // -1 stands for a place outside the 25 by 18 mask. It passes neither stop test, so the pixel
      // is drawn.
      int a = x < 25 && y < 18 ? mask->GetRow(y)[x] : -1;
      bool stopped = h.dib() ? a == 255 : a > 0;
      if (!stopped) ref::Lighten(masked, x, y, v);
    }
    EXPECT_EQ(s->DrawLineMasked(x1, y1, x2, y2, v, mask), 0);
    ASSERT_TRUE(h.Matches(masked, *s)) << "DrawLineMasked " << i;
  }
  Surface s = h.MakeRandom(10, 10);
  Image want = h.Snapshot(*s);
  for (auto [x, y] : ref::LinePixels(0, 0, 9, 4)) ref::Lighten(want, x, y, 100);
  // The empty plane is passed explicitly and takes the place of the surface's own plane, so the
  // whole line must appear.
  CAlphaPlane empty;
  EXPECT_EQ(s->DrawLineMasked(0, 0, 9, 4, 100, &empty), 0);
  EXPECT_TRUE(h.Matches(want, *s)) << "a mask without bytes masks nothing";
}

void TheLineClipper(Harness& h) {
  // GTEST_SKIP returns from the function it stands in, so the table below is not walked in the
  // other runs.
  if (h.code() != 8888 || h.mmx()) GTEST_SKIP() << "one run is enough: it touches no pixels";
  // Each row gives the size, the line, the result and the expected ends. For (-5, 20) to (3, -4)
  // the slope is -3: at x = 0, y is 5, and y = 0 is met at x = 1.67, cut to 1. In the last row the
  // left end is reckoned from the right one: 9 * 7 / 10 is 6.3, cut to 6, and 7 - 6 gives y = 1,
  // where reckoning from the left end would give 0.
  struct Clip {
    int w, h, x1, y1, x2, y2;
    int result, ox1, oy1, ox2, oy2;
  } cases[] = {
      {100, 20, -50, 10, 50, 10, 1, 0, 10, 50, 10},
      {100, 20, 5, -5, 50, -1, 0, 0, 0, 0, 0},
      {10, 10, 2, 3, 7, 8, 1, 2, 3, 7, 8},
      {5, 5, -10, -10, 10, 10, 1, 0, 0, 4, 4},
      {10, 10, -5, 20, 3, -4, 1, 0, 5, 1, 0},
      {10, 10, -3, 2, 2, -3, 0, 0, 0, 0, 0},  // passes the corner
      {10, 10, -1, 0, 9, 7, 1, 0, 1, 9, 7},   // -6.3 truncates toward zero
  };
  for (const Clip& c : cases) {
    int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    EXPECT_EQ(CDIB::ClipLine(c.w, c.h, &x1, &y1, &x2, &y2), c.result) << c.x1 << ", " << c.y1;
    // For a rejected line the expected ends are only filler, so they are not compared.
    if (!c.result) continue;
    EXPECT_EQ(x1, c.ox1);
    EXPECT_EQ(y1, c.oy1);
    EXPECT_EQ(x2, c.ox2);
    EXPECT_EQ(y2, c.oy2);
  }
}

void ScreenSkipsTheKey(Harness& h) {
  Surface dst = h.MakeRandom(30, 20);
  Surface src = h.MakeRandom(20, 20, Fill{30, true});
  Image want = h.Snapshot(*dst);
  // The rectangle loses 3 rows at the top and 5 columns at the right: 15 by 17 pixels land at (15,
  // 0), read from the source at (2, 3).
  ref::Screen(want, h.Snapshot(*src), ref::Clip(30, 20, 20, 20, 15, -3, 20, 20, 2, 0));
  EXPECT_EQ(dst->ScreenBlt(15, -3, 20, 20, src.get(), 2, 0), 0);
  EXPECT_TRUE(h.Matches(want, *dst));
  EXPECT_EQ(dst->ScreenBlt(30, 0, 5, 5, src.get(), 0, 0), 3);
  // A null source must answer 2 in both modes, before its format is asked for.
  EXPECT_EQ(dst->ScreenBlt(0, 0, 5, 5, nullptr, 0, 0), 2);
  if (h.code() == 8888) {
    Surface one = h.Make(2, 1), under = h.Make(2, 1);
    h.SetPixel(*one, 0, 0, 0x0000FF00);
    h.SetPixel(*one, 1, 0, 0x00FF0000);
    // Red rises from 0x40 to 0xFE, not 0xFF; green and blue are screened with 0 and keep 0x40, and
    // the destination's top byte 0x80 stays.
    h.FillPixels(*under, 0x80404040);
    under->ScreenBlt(0, 0, 2, 1, one.get(), 0, 0);
    EXPECT_EQ(h.Pixel(*under, 0, 0), 0x80404040u) << "pure green is the key";
    EXPECT_EQ(h.Pixel(*under, 1, 0), 0x80FE4040u) << "pure red is screened";
  }
}

void AdditiveStretch(Harness& h) {
  Surface one = h.Make(1, 1);
  // In 555 the word 0x0421 is 1 in each channel; in 565 the same bits are green 33 and blue 1.
  h.SetPixel(*one, 0, 0, h.code() == 565 || h.code() == 555 ? 0x0421 : 0x01020304);
  Surface dst = h.MakeRandom(12, 12);
  Image want = h.Snapshot(*dst);
  // The step is 65536 / 10 = 6553, and nine steps reach 58977, still below 65536, so all ten
  // columns read the one source pixel.
  ref::StretchAdd(want, h.Snapshot(*one), 1, 1, 10, 10, nullptr);
  EXPECT_EQ(dst->StretchBltAdd(1, 1, 10, 10, one.get()), 0);
  EXPECT_TRUE(h.Matches(want, *dst)) << "one pixel added to all 100";
  for (int i = 0; i < 10; ++i) {
    Surface src = h.MakeRandom(h.Random(1, 20), h.Random(1, 20));
    Surface to = h.MakeRandom(30, 25);
    Surface maskHolder = h.MakeRandom(30, 25);
    int x = h.Random(-10, 25), y = h.Random(-10, 20), w = h.Random(1, 40), hh = h.Random(1, 40);
    Image plain = h.Snapshot(*to);
    ref::StretchAdd(plain, h.Snapshot(*src), x, y, w, hh, nullptr);
    // The masked stretch runs on the surface that already holds the plain one, so its expectation
    // starts from that result.
    Image masked = plain;
    // w and hh are at least 1 here, so the answer 3 can come only from a rectangle that misses the
    // 30 by 25 target.
    bool visible = x < 30 && y < 25 && x + w > 0 && y + hh > 0;
    EXPECT_EQ(to->StretchBltAdd(x, y, w, hh, src.get()), visible ? 0 : 3);
    ASSERT_TRUE(h.Matches(plain, *to)) << i;
    const CAlphaPlane* mask = maskHolder->GetAlphaPlane();
    std::vector<uint8_t> bytes(mask->GetData(), mask->GetData() + 30 * 25);
    ref::StretchAdd(masked, h.Snapshot(*src), x, y, w, hh, &bytes);
    to->StretchBltAddMasked(x, y, w, hh, src.get(), mask);
    ASSERT_TRUE(h.Matches(masked, *to)) << "masked " << i;
  }
  EXPECT_EQ(dst->StretchBltAdd(0, 0, 0, 5, one.get()), 3);
}

void NoiseRunsOnFromOne(Harness& h) {
  SetNoiseState(1);
  Surface s = h.MakeRandom(8, 3);
  Image want = h.Snapshot(*s);
  // The generator of the program, rebuilt here: the grey is bits 16..23 of each new state.
  uint32_t state = 1;
  auto next = [&] {
    // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. From 1 the first state
    // is 1103527590, whose bits 16 to 23 are 198; the second gives 126.
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0xFF);
  };
  for (int y = 1; y < 3; ++y) {
    // One value colours two neighbouring pixels. The clipped columns are 2 to 6, so the pairs are
    // 2-3 and 4-5 and column 6 stays as it was.
    for (int x = 2; x + 1 < 7; x += 2) {
      uint32_t grey = ref::Grey(h.code(), next());
      want.Set(x, y, grey);
      want.Set(x + 1, y, grey);
    }
  }
  EXPECT_EQ(s->Noise(2, 1, 5, 5), 0);
  EXPECT_TRUE(h.Matches(want, *s)) << "a clipped width of 5 writes 4 pixels per row";
  // The generator's state is shared by the whole program, so it is set back before checking known
  // values.
  SetNoiseState(1);
  Surface first = h.Make(4, 1);
  first->Noise(0, 0, 4, 1);
  EXPECT_EQ(h.Pixel(*first, 0, 0), ref::Grey(h.code(), 198));
  EXPECT_EQ(h.Pixel(*first, 1, 0), ref::Grey(h.code(), 198));
  EXPECT_EQ(h.Pixel(*first, 2, 0), ref::Grey(h.code(), 126));
  first->Noise(0, 0, 1, 1);
  EXPECT_EQ(GetNoiseState() >> 16 & 0xFF, 126u) << "a width of 1 writes nothing and steps nothing";
  EXPECT_EQ(first->Noise(9, 0, 2, 1), 0);
}

void ThePlaneAsGrey(Harness& h) {
  Surface holder = h.MakeRandom(20, 20);
  const CAlphaPlane* plane = holder->GetAlphaPlane();
  Surface s = h.MakeRandom(10, 10);
  Image want = h.Snapshot(*s);
  // Cut by 3 at the left and 2 at the top: pixel (X, Y) shows the plane at (8 + X, 8 + Y).
  for (int y = 0; y < 6; ++y) {
    // The source start (5, 6) moves by the cut to (8, 8), leaving 5 by 6 pixels; the rest of the
    // surface must not change.
    for (int x = 0; x < 5; ++x) want.Set(x, y, ref::Grey(h.code(), plane->GetRow(8 + y)[8 + x]));
  }
  EXPECT_EQ(s->DrawPlane(-3, -2, 8, 8, plane, 5, 6), 0);
  EXPECT_TRUE(h.Matches(want, *s));
  EXPECT_EQ(s->DrawPlane(0, 0, 5, 5, nullptr, 0, 0), 1);
  EXPECT_EQ(s->DrawPlane(10, 0, 5, 5, plane, 0, 0), 1);
}

void GdiCopiesAndTheDump(Harness& h) {
  CDIB picture;
  ASSERT_EQ(picture.Create(6, 4, 1, 24), 0);
  picture.FillRect(0, 0, 6, 4, 255, 255, 255);
  picture.FillRect(1, 1, 2, 2, 0, 255, 0);
  // Red covers columns 4 and 5 and green a 2 by 2 block, so the checks below would notice swapped
  // channels or a shifted copy.
  picture.FillRect(4, 0, 2, 4, 255, 0, 0);
  Surface s = h.Make(6, 4);
  s->ClearDirtyRect();
  EXPECT_EQ(s->CopyFromDIB(&picture), 0);
  RECT dirty{};
  s->GetDirtyRect(&dirty);
  EXPECT_EQ(dirty.right, 6) << "CopyFromDIB marks the whole surface in both modes";
  EXPECT_EQ(dirty.bottom, 4);
  // In 8888 the copied pixel is expected with a top byte of 0, so that byte is masked out of the
  // key.
  EXPECT_EQ(h.Pixel(*s, 1, 1), h.Key() & (h.code() == 8888 ? 0xFFFFFFu : 0xFFFFFFFFu)) << "green stays the key";
  EXPECT_EQ(h.Pixel(*s, 5, 3), ref::FillColour(h.code(), 255, 0, 0));
  CDIB other;
  ASSERT_EQ(other.Create(5, 4, 1, 24), 0);
  EXPECT_EQ(s->CopyFromDIB(&other), 1);

  // The random number keeps runs going on at the same time out of each other's folder.
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("corvinwick-dump-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  std::string path = (folder / "dump.bmp").string();
  EXPECT_EQ(s->SaveBmp(path.c_str()), 0);
  CDIB back;
  ASSERT_EQ(back.Read(path.c_str(), nullptr), 0);
  EXPECT_EQ(back.GetWidth(), 6);
  const BYTE* green = back.GetPixelPtr(1, 1);
  // The bytes lie in the order blue, green, red, so a red pixel reads 0x0000FF when the first byte
  // is placed highest.
  EXPECT_EQ(green[0] << 16 | green[1] << 8 | green[2], 0x00FF00);
  const BYTE* red = back.GetPixelPtr(5, 3);
  EXPECT_EQ(red[0] << 16 | red[1] << 8 | red[2], 0x0000FF);
  // A failure of the picture's own save is passed on.
  std::string missing = (folder / "no-such-folder" / "dump.bmp").string();
  EXPECT_NE(s->SaveBmp(missing.c_str()), 0);
  std::error_code ignored;
  // The error_code overload does not throw, so a failed clean-up cannot fail the test.
  std::filesystem::remove_all(folder, ignored);
}

// Only functions listed here are run; a new case has to be added to this table.
const Case kCases[] = {
    BLIT_CASE(FillRectCutsToTheSurface),
    BLIT_CASE(TranslucentFills),
    BLIT_CASE(NegateTwice),
    BLIT_CASE(LinesClipAndLighten),
    BLIT_CASE(LinesSkipTheirMask),
    BLIT_CASE(TheLineClipper),
    BLIT_CASE(ScreenSkipsTheKey),
    BLIT_CASE(AdditiveStretch),
    BLIT_CASE(NoiseRunsOnFromOne),
    BLIT_CASE(ThePlaneAsGrey),
    BLIT_CASE(GdiCopiesAndTheDump),
};

class CDirectDrawSurfaceFillTest : public blit_test::CaseTest {};

// The one parameterised body runs whichever case its parameter carries, so every listed function
// becomes a test of its own for each set-up.
TEST_P(CDirectDrawSurfaceFillTest, Case) { RunCase(); }

INSTANTIATE_TEST_SUITE_P(Fill, CDirectDrawSurfaceFillTest, blit_test::EveryCaseAndRoad(kCases), blit_test::CaseName);

}  // namespace
