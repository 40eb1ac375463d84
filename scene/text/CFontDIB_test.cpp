// The edged glyph renderer in the four pixel formats: exact pixels from a synthetic coverage
// put into the DIB at double size, the limits of the buffers, and real text with the IPA
// fonts (skipped when they are not installed), flat and in vertical mode.
#include "scene/text/CFontDIB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/testing/BlitTestHarness.h"
#include "platform/base/Cp932.h"
#include "platform/gdi/Gdi.h"

namespace {

using blit_test::Harness;
using blit_test::Surface;

std::string Sj(const char* s) { return std::string(s); }

bool IpaFontsInstalled() {
  // The platform lists the standard faces under their game names only when the IPA fonts
  // stand behind them.
  struct Found {
    bool gothic = false;
  } found;
  EnumFontFamiliesA(
      nullptr, nullptr,
      [](const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM data) -> int {
        if (std::string(lf->lfFaceName) == u8"ＭＳ ゴシック"_sj) reinterpret_cast<Found*>(data)->gothic = true;
        return 1;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.gothic;
}

// The colour of a pixel format as red, green and blue of its own field widths.
struct Rgb {
  int r, g, b;
};
Rgb Fields(int code, uint32_t v) {
  switch (code) {
    case 555:
      return {static_cast<int>(v >> 10 & 31), static_cast<int>(v >> 5 & 31), static_cast<int>(v & 31)};
    case 565:
      return {static_cast<int>(v >> 11 & 31), static_cast<int>(v >> 5 & 63), static_cast<int>(v & 31)};
    default:
      return {static_cast<int>(v >> 16 & 255), static_cast<int>(v >> 8 & 255), static_cast<int>(v & 255)};
  }
}
int GreenMax(int code) { return code == 555 ? 31 : code == 565 ? 63 : 255; }
int RedMax(int code) { return blit_reference::Is16(code) ? 31 : 255; }

BYTE AlphaAt(CDirectDrawSurface& s, int x, int y) { return s.GetAlphaPlane()->GetRow(y)[x]; }

// Draw's steps from step 2 on, over a coverage given per target pixel: each value fills the
// 2 x 2 block of the double-size rendering, so the reduction gives it back exactly.
void DrawCoverage(CFontDIB& font, CDirectDrawSurface* surface, int x, int y, int h,
                  const std::vector<std::vector<BYTE>>& coverage) {
  BYTE* bits = font.GetBits();
  ASSERT_NE(bits, nullptr);
  std::memset(bits, 0, static_cast<size_t>(CFontDIB::kRowBytes) * CFontDIB::kHeight);
  for (size_t r = 0; r < coverage.size(); ++r)
    for (size_t c = 0; c < coverage[r].size(); ++c)
      for (int k = 0; k < 4; ++k) {
        BYTE* p = bits + (2 * r + k / 2) * CFontDIB::kRowBytes + (2 * c + k % 2) * 3;
        p[0] = p[1] = p[2] = coverage[r][c];
      }
  font.Downsample(2 * h);
  font.SaveCoverage(h);
  font.BuildEdgeMask(h);
  int edge[3] = {255, 255, 255};
  font.BlendEdge(surface, x, y, h + 4, edge[0], edge[1], edge[2]);
  font.RestoreCoverage(h);
  font.BlendText(surface, x, y, h, 0, 0, 0);
}

// A 6 x 6 square fully covered at (4, 4), one half-covered pixel at (12, 5).
std::vector<std::vector<BYTE>> Square() {
  std::vector<std::vector<BYTE>> c(16, std::vector<BYTE>(16, 0));
  for (int r = 4; r < 10; ++r)
    for (int k = 4; k < 10; ++k) c[r][k] = 255;
  c[5][12] = 128;
  return c;
}

class FontDibFormats : public ::testing::TestWithParam<int> {};

TEST_P(FontDibFormats, WhiteEdgeBlackTextOnATransparentLayer) {
  Harness h(GetParam(), false);
  Surface s = h.Make(40, 30);
  CFontDIB font;
  ASSERT_TRUE(font.IsCreated());
  DrawCoverage(font, s.get(), 2, 3, 16, Square());
  const int code = GetParam();
  // Inside: black at alpha 255.
  EXPECT_EQ(h.Pixel(*s, 2 + 6, 3 + 6), 0u);
  EXPECT_EQ(AlphaAt(*s, 2 + 6, 3 + 6), 255);
  // The ring: white, at the mask's alpha (3 fully covered neighbours sum past 255, one
  // diagonal neighbour gives 255 / 2).
  EXPECT_EQ(h.Pixel(*s, 2 + 3, 3 + 6), h.White() & (code == 8888 ? 0x00FFFFFFu : 0xFFFFFFFFu));
  EXPECT_EQ(AlphaAt(*s, 2 + 3, 3 + 6), 255);
  EXPECT_EQ(AlphaAt(*s, 2 + 3, 3 + 3), 127);
  EXPECT_EQ(AlphaAt(*s, 2 + 2, 3 + 6), 0);
  // Every pixel of the (h + 4) square takes the edge colour; none beyond it.
  Rgb far = Fields(code, h.Pixel(*s, 2 + 19, 3 + 19));
  EXPECT_EQ(far.r, RedMax(code));
  EXPECT_EQ(far.g, GreenMax(code));
  EXPECT_EQ(h.Pixel(*s, 2 + 20, 3 + 5), 0u);
  EXPECT_EQ(h.Pixel(*s, 1, 3), 0u);
  // The half-covered pixel: each channel (white x 127 + black x 128) / 255 at its width.
  Rgb half = Fields(code, h.Pixel(*s, 2 + 12, 3 + 5));
  EXPECT_EQ(half.r, RedMax(code) * 127 / 255);
  EXPECT_EQ(half.g, GreenMax(code) * 127 / 255);
  EXPECT_EQ(AlphaAt(*s, 2 + 12, 3 + 5), 128 / 2) << "an isolated pixel's mask is its own half";
  if (code == 8888) {
    EXPECT_EQ(h.Pixel(*s, 2 + 12, 3 + 5) >> 24, 0u) << "the fourth byte is written as 0";
  }
}

TEST_P(FontDibFormats, AlphaNeverPassesFullHoweverManyBoxesOverlap) {
  Harness h(GetParam(), false);
  Surface s = h.Make(40, 30);
  CFontDIB font;
  for (int n = 1; n <= 4; ++n) {
    DrawCoverage(font, s.get(), 2, 3, 16, Square());
    EXPECT_EQ(AlphaAt(*s, 2 + 3, 3 + 3), std::min(255, 127 * n)) << n;
  }
  const BYTE* plane = s->GetAlphaPlane()->GetData();
  EXPECT_EQ(*std::max_element(plane, plane + 40 * 30), 255);
  EXPECT_EQ(AlphaAt(*s, 2 + 6, 3 + 6), 255);
}

TEST_P(FontDibFormats, EmptyStringShowsNothingAndTheBoxTakesTheEdgeColour) {
  Harness h(GetParam(), false);
  Surface s = h.Make(40, 30);
  CFontDIB font;
  font.SetEdgeColor(255, 255, 255);
  font.SetTextColor(0, 0, 0);
  EXPECT_EQ(font.Draw(s.get(), "", 5, 5, 12), 1);
  const BYTE* plane = s->GetAlphaPlane()->GetData();
  EXPECT_EQ(*std::max_element(plane, plane + 40 * 30), 0);
  Rgb in = Fields(GetParam(), h.Pixel(*s, 5 + 15, 5 + 15));
  EXPECT_EQ(in.g, GreenMax(GetParam()));
  EXPECT_EQ(h.Pixel(*s, 5 + 16, 5), 0u);
  EXPECT_EQ(h.Pixel(*s, 4, 5), 0u);
}

TEST_P(FontDibFormats, CutAtTheRightAndBottomEdgesAndNegativePositionsSkipped) {
  Harness h(GetParam(), false);
  const int code = GetParam();
  Surface reference = h.Make(30, 30);
  CFontDIB font;
  DrawCoverage(font, reference.get(), 0, 0, 16, Square());
  // Near the corner: what lies on the surface matches; the row after a cut row stays.
  Surface corner = h.Make(30, 30);
  h.SetPixel(*corner, 0, 27, 0x1234 & (code == 555 ? 0x7FFF : 0xFFFF));
  DrawCoverage(font, corner.get(), 24, 24, 16, Square());
  for (int y = 24; y < 30; ++y)
    for (int x = 24; x < 30; ++x) {
      EXPECT_EQ(h.Pixel(*corner, x, y), h.Pixel(*reference, x - 24, y - 24));
      EXPECT_EQ(AlphaAt(*corner, x, y), AlphaAt(*reference, x - 24, y - 24));
    }
  EXPECT_EQ(h.Pixel(*corner, 0, 27), 0x1234u & (code == 555 ? 0x7FFFu : 0xFFFFu));
  EXPECT_EQ(AlphaAt(*corner, 0, 25), 0);
  // At negative coordinates: the pixels left and above the surface are skipped.
  Surface negative = h.Make(30, 30);
  DrawCoverage(font, negative.get(), -5, -4, 16, Square());
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 15; ++x) {
      EXPECT_EQ(h.Pixel(*negative, x, y), h.Pixel(*reference, x + 5, y + 4));
      EXPECT_EQ(AlphaAt(*negative, x, y), AlphaAt(*reference, x + 5, y + 4));
    }
  EXPECT_EQ(h.Pixel(*negative, 29, 0), 0u);
}

TEST_P(FontDibFormats, TallGlyphsStayInsideTheBuffers) {
  Harness h(GetParam(), false);
  Surface s = h.Make(400, 400);
  CFontDIB font;
  font.SetEdgeColor(255, 255, 255);
  // h = 400 would need boxes of 804 pixels; it is drawn at the tallest height the DIB holds.
  EXPECT_EQ(font.Draw(s.get(), u8"■"_sj, 0, 0, 400), 1);
  const int side = CFontDIB::kMaxGlyphHeight + 4;
  EXPECT_NE(h.Pixel(*s, side - 1, 0), 0u);
  EXPECT_EQ(h.Pixel(*s, side, 0), 0u);
  EXPECT_EQ(h.Pixel(*s, 0, side), 0u);
  EXPECT_EQ(font.Draw(s.get(), "A", 0, 0, -7), 1);
  // The steps on their own clamp their squares too.
  font.CopyToScratch(100000);
  font.Downsample(100000);
  font.SaveCoverage(100000);
  font.BuildEdgeMask(100000);
  font.RestoreCoverage(100000);
  font.BlendEdge(s.get(), 0, 0, 100000, 1, 2, 3);
  font.BlendText(s.get(), 0, 0, 100000, 1, 2, 3);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, FontDibFormats, ::testing::Values(8888, 888, 565, 555));

TEST(FontDib, NothingIsDrawnWithoutDirectDraw) {
  Harness h(0, false);
  Surface s = h.MakeRandom(30, 30);
  blit_reference::Image before = h.Snapshot(*s);
  CFontDIB font;
  DrawCoverage(font, s.get(), 2, 2, 16, Square());
  font.Draw(s.get(), u8"あ"_sj, 0, 0, 20);
  EXPECT_TRUE(h.Matches(before, *s));
}

TEST(FontDib, SettersCutAndClamp) {
  CFontDIB font;
  std::string longFace(300, 'a');
  font.SetFaceName(longFace.c_str());
  EXPECT_EQ(std::string(font.GetFaceName()), longFace.substr(0, 259));
  // A double-byte character that would straddle the limit is left out whole.
  std::string odd = std::string(258, 'a') + Sj(u8"あ"_sj);
  font.SetFaceName(odd.c_str());
  EXPECT_EQ(std::string(font.GetFaceName()), std::string(258, 'a'));
  font.SetFaceName(nullptr);
  EXPECT_EQ(std::string(font.GetFaceName()), "");

  Harness h(888, false);
  Surface s = h.Make(30, 30);
  font.SetEdgeColor(300, -5, 128);
  font.SetTextColor(0, 0, 0);
  font.Draw(s.get(), "", 0, 0, 10);
  EXPECT_EQ(h.Pixel(*s, 3, 3), 0xFF0080u);
}

TEST(FontDib, RealTextHasItsCoverageAndOnlyTheFirstCellShows) {
  if (!IpaFontsInstalled()) GTEST_SKIP() << "the IPA fonts are not installed";
  Harness h(888, false);
  const int size = 24;
  CFontDIB font;
  font.SetFaceName(u8"ＭＳ ゴシック"_sj);
  font.SetEdgeColor(255, 255, 255);
  font.SetTextColor(0, 0, 0);
  Surface s = h.Make(120, 40);
  font.Draw(s.get(), u8"永永"_sj, 0, 0, size);

  // The same character drawn by GDI in bold at twice the size, reduced 2 x 2 by hand.
  BITMAPINFO info{};
  info.bmiHeader = {40, 100, -100, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  HFONT f = CreateFontA(2 * size, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, DEFAULT_QUALITY, 0,
                        u8"ＭＳ ゴシック"_sj);
  SelectObject(dc, f);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  TextOutA(dc, 0, 0, u8"永"_sj, 2);
  auto at = [&](int x, int y) { return static_cast<const BYTE*>(bits)[y * 300 + x * 3]; };
  int full = 0;
  for (int r = 0; r < size; ++r)
    for (int c = 0; c < size; ++c) {
      int coverage = (at(2 * c, 2 * r) + at(2 * c + 1, 2 * r) + at(2 * c, 2 * r + 1) + at(2 * c + 1, 2 * r + 1)) / 4;
      // Black text over white: each channel is 255 - coverage.
      ASSERT_EQ(h.Pixel(*s, c, r), static_cast<uint32_t>((255 - coverage) * 0x010101)) << c << "," << r;
      full += coverage == 255;
    }
  EXPECT_GT(full, 20) << "a bold glyph has fully covered pixels";
  EXPECT_EQ(AlphaAt(*s, size + 4, 10), 0);
  EXPECT_EQ(h.Pixel(*s, size + 4, 10), 0u) << "the second character is not transferred";
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);

  // A small glyph after a large one comes out as from a fresh renderer: what the large one
  // left in the DIB is cleared.
  CFontDIB fresh;
  fresh.SetFaceName(u8"ＭＳ ゴシック"_sj);
  Surface a = h.Make(60, 60), b = h.Make(60, 60);
  font.Draw(a.get(), u8"■"_sj, 0, 0, 50);
  a = h.Make(60, 60);
  font.SetTextColor(255, 255, 255);
  font.SetEdgeColor(0, 0, 0);
  font.Draw(a.get(), u8"あ"_sj, 0, 0, 12);
  fresh.Draw(b.get(), u8"あ"_sj, 0, 0, 12);
  EXPECT_TRUE(h.Matches(h.Snapshot(*b), *a));
}

// Where the text colour went (black text over a white edge on a transparent layer): the
// box of the dark pixels and their centre.
struct Ink {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  double cx = 0, cy = 0;
  int pixels = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

Ink InkOf(Harness& h, CDirectDrawSurface& s) {
  Ink ink;
  for (int y = 0; y < s.GetHeight(); ++y)
    for (int x = 0; x < s.GetWidth(); ++x) {
      if (AlphaAt(s, x, y) < 128 || (h.Pixel(s, x, y) & 0xFF) > 96) continue;
      ink.left = std::min(ink.left, x);
      ink.top = std::min(ink.top, y);
      ink.right = std::max(ink.right, x + 1);
      ink.bottom = std::max(ink.bottom, y + 1);
      ink.cx += x;
      ink.cy += y;
      ++ink.pixels;
    }
  if (ink.pixels) {
    ink.cx /= ink.pixels;
    ink.cy /= ink.pixels;
  }
  return ink;
}

constexpr int kCell = 40;

TEST(FontDib, VerticalModeSetsTheCharactersAsAVerticalLineDoes) {
  if (!IpaFontsInstalled()) GTEST_SKIP() << "the IPA fonts are not installed";
  Harness h(8888, false);
  // Each character flat and in vertical mode, at (10, 10) of its own layer; the checks see
  // the ink relative to the cell's top-left.
  struct Case {
    const char* name;
    const char* character;
    bool (*holds)(const Ink& flat, const Ink& vertical);
  };
  const Case cases[] = {
      // The long-vowel mark: a flat bar, a standing one.
      {"long vowel", u8"ー"_sj,
       [](const Ink& f, const Ink& v) { return f.Width() > 3 * f.Height() && v.Height() > 3 * v.Width(); }},
      // Small kana and the full stop move to the upper right of the cell in a column.
      {"small ya", u8"ゃ"_sj,
       [](const Ink& f, const Ink& v) {
         return v.cy < kCell / 2 - 2 && v.cx > kCell / 2 + 2 && v.cy < f.cy - 3 && v.cx > f.cx + 3;
       }},
      {"full stop", u8"。"_sj,
       [](const Ink& f, const Ink& v) {
         return f.cy > kCell / 2 + 4 && f.cx < kCell / 2 - 4 && v.cy < kCell / 2 - 4 && v.cx > kCell / 2 + 4;
       }},
      // The opening bracket: its long stroke runs down the left side with the corner at the top
      // left, or turned along the top with the corner at the top right.
      {"opening bracket", u8"「"_sj,
       [](const Ink& f, const Ink& v) {
         return f.Height() > f.Width() && 2 * f.cx < f.left + f.right && 2 * f.cy < f.top + f.bottom &&
                v.Width() > v.Height() && 2 * v.cx > v.left + v.right && 2 * v.cy < v.top + v.bottom;
       }},
      // A single-byte letter lies turned a quarter in its half-high cell.
      {"letter l", "l",
       [](const Ink& f, const Ink& v) {
         return f.Height() > 3 * f.Width() && f.right <= kCell / 2 + 2 && v.Width() > 3 * v.Height() &&
                v.bottom <= kCell / 2 + 2;
       }},
      // Kana stand as they do in a flat line, in the same square.
      {"a", u8"あ"_sj,
       [](const Ink& f, const Ink& v) {
         return std::abs(f.cx - v.cx) < 3 && std::abs(f.cy - v.cy) < 3 && v.Width() > kCell / 2 &&
                v.Height() > kCell / 2;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ink seen[2];
    for (int vertical = 0; vertical < 2; ++vertical) {
      CFontDIB font;
      font.SetFaceName(u8"ＭＳ ゴシック"_sj);
      font.SetEdgeColor(255, 255, 255);
      font.SetTextColor(0, 0, 0);
      font.SetVertical(vertical);
      Surface s = h.Make(80, 80);
      font.Draw(s.get(), c.character, 10, 10, kCell);
      Ink ink = InkOf(h, *s);
      ASSERT_GT(ink.pixels, 10) << "vertical " << vertical;
      ink.left -= 10, ink.right -= 10, ink.top -= 10, ink.bottom -= 10, ink.cx -= 10, ink.cy -= 10;
      EXPECT_GE(ink.left, 0);
      EXPECT_GE(ink.top, 0);
      EXPECT_LE(ink.right, kCell + 4);
      EXPECT_LE(ink.bottom, kCell + 4);
      seen[vertical] = ink;
    }
    auto describe = [](const Ink& i) {
      return std::to_string(i.left) + "," + std::to_string(i.top) + " - " + std::to_string(i.right) + "," +
             std::to_string(i.bottom) + " centre " + std::to_string(i.cx) + "," + std::to_string(i.cy);
    };
    EXPECT_TRUE(c.holds(seen[0], seen[1])) << "flat ink " << describe(seen[0]) << "; vertical ink "
                                           << describe(seen[1]);
  }
}

TEST(FontDib, VerticalModeTakesTheTwinOfTheFaceAndLeavesAFlatRendererAsItWas) {
  if (!IpaFontsInstalled()) GTEST_SKIP() << "the IPA fonts are not installed";
  Harness h(8888, false);
  auto draw = [&](const char* face, int vertical, CFontDIB* font) {
    font->SetFaceName(face);
    font->SetVertical(vertical);
    Surface s = h.Make(60, 60);
    font->Draw(s.get(), u8"ーぁ"_sj, 2, 2, 30);
    return s;
  };
  CFontDIB font;
  Surface twinned = draw(u8"ＭＳ ゴシック"_sj, 1, &font);
  Surface named = draw(u8"@ＭＳ ゴシック"_sj, 1, &font);
  EXPECT_TRUE(h.Matches(h.Snapshot(*twinned), *named)) << "a face named with its \"@\" is the same twin";
  Surface flatAgain = draw(u8"ＭＳ ゴシック"_sj, 0, &font);
  CFontDIB fresh;
  Surface flat = draw(u8"ＭＳ ゴシック"_sj, 0, &fresh);
  EXPECT_TRUE(h.Matches(h.Snapshot(*flat), *flatAgain));
  EXPECT_FALSE(h.Matches(h.Snapshot(*flat), *twinned));
  // Only 1 asks for vertical mode.
  font.SetVertical(2);
  EXPECT_EQ(font.GetVertical(), 0);
}

}  // namespace
