// The styled text renderer: exact pixels of each style from synthetic glyph bits put into
// the glyph DIB after GDI drew, in the four pixel formats and the DIB mode; the settings and
// their limits; the face lists; real text with the IPA fonts (skipped when not installed).
#include "scene/text/CTextRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/testing/BlitTestHarness.h"
#include "platform/base/Cp932.h"

namespace {

using blit_test::Harness;
using blit_test::Surface;

// Copies a C string into an owning object, so that texts can be joined with + and compared by
// content instead of by address.
std::string Sj(const char* s) { return std::string(s); }

// Glyph bits at double size (or cell size for the plain style) relative to the drawing
// origin; everything else of the DIB is cleared.
struct Pattern {
  // Column and row of each set bit. PutPattern does not check them, so origin plus offset must
  // stay inside the DIB.
  std::vector<std::pair<int, int>> bits;
  bool everywhere = false;  // every byte of the DIB set
};

// The glyph source of the tests: context is the Pattern to draw. It runs after GDI has drawn the
// character, so the whole DIB is cleared first, or real ink would mix with the pattern. Every
// character of a string gets the same bits, whatever its code.
void PutPattern(BYTE* dib, int rowBytes, int originX, int originY, void* context) {
  auto* p = static_cast<Pattern*>(context);
  std::memset(dib, p->everywhere ? 1 : 0, static_cast<size_t>(rowBytes) * CTextRenderer::kDibHeight);
  for (auto [u, v] : p->bits) {
    // Three bytes per pixel: with rows of 1920 bytes and origin (8, 8), bit (1, 2) lands at 10 *
    // 1920 + 9 * 3 = 19227.
    BYTE* px = dib + static_cast<ptrdiff_t>(originY + v) * rowBytes + (originX + u) * 3;
    px[0] = px[1] = px[2] = 1;
  }
}

// A filled rectangle with exclusive ends: Block(1, 1, 9, 9) sets columns and rows 1 to 9.
Pattern Block(int u0, int v0, int w, int h) {
  Pattern p;
  for (int v = v0; v < v0 + h; ++v)
    for (int u = u0; u < u0 + w; ++u) p.bits.emplace_back(u, v);
  return p;
}

BYTE AlphaAt(CDirectDrawSurface& s, int x, int y) { return s.GetAlphaPlane()->GetRow(y)[x]; }

// The text colour as the format stores it: narrowed by dropping low bits.
uint32_t Narrowed(int code, int r, int g, int b) {
  // For example (200, 100, 50) becomes fields 25, 25, 6 in 565, which is 0xCB26, and 25, 12, 6 in
  // 555, which is 0x6586.
  switch (code) {
    case 555:
      return static_cast<uint32_t>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    case 565:
      return static_cast<uint32_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
    default:
      return static_cast<uint32_t>(r << 16 | g << 8 | b);
  }
}
// Scaled to the field widths, as the outlined styles do.
uint32_t Scaled(int code, int r, int g, int b) {
  // Multiplying before dividing keeps the precision: 200 gives 200 * 31 / 255 = 24 here, where
  // dropping low bits gives 25. At 255 both ways fill the field.
  switch (code) {
    case 555:
      return static_cast<uint32_t>((r * 31 / 255) << 10 | (g * 31 / 255) << 5 | b * 31 / 255);
    case 565:
      return static_cast<uint32_t>((r * 31 / 255) << 11 | (g * 63 / 255) << 5 | b * 31 / 255);
    default:
      return static_cast<uint32_t>(r << 16 | g << 8 | b);
  }
}

// One renderer with its glyph source attached. The renderer holds the address of the pattern
// member, so a test may assign a new Pattern between draws and the next character uses it without
// registering again.
class Renderer {
 public:
  explicit Renderer(int code) : harness(code, false) {
    // EXPECT and not ASSERT, since an ASSERT returns from the function, which a constructor does
    // not allow.
    EXPECT_EQ(text.Init(nullptr), 1);
    text.SetGlyphSource(PutPattern, &pattern);
  }
  Harness harness;
  CTextRenderer text;
  Pattern pattern;
};

// The parameter is the pixel format code handed to the harness and to the expected-colour helpers.
class TextFormats : public ::testing::TestWithParam<int> {};

TEST_P(TextFormats, PlainSetsTheColourAtFullAlphaWhereGlyphBitsAre) {
  Renderer r(GetParam());
  Surface s = r.harness.Make(60, 40);
  r.pattern = Block(0, 0, 3, 2);
  // A bit apart from the block: the plain style maps DIB pixels one to one, so with the position
  // (5, 6) it must appear at (15, 13).
  r.pattern.bits.emplace_back(10, 7);
  r.text.SetColor(200, 100, 50);
  r.text.SetPos(5, 6);
  ASSERT_TRUE(r.text.DrawText(s.get(), u8"あ"_sj));
  uint32_t colour = Narrowed(GetParam(), 200, 100, 50);
  for (auto [u, v] : r.pattern.bits) {
    EXPECT_EQ(r.harness.Pixel(*s, 5 + u, 6 + v), colour) << u << "," << v;
    EXPECT_EQ(AlphaAt(*s, 5 + u, 6 + v), 255);
  }
  EXPECT_EQ(r.harness.Pixel(*s, 5 + 3, 6), 0u);
  EXPECT_EQ(AlphaAt(*s, 5 + 3, 6), 0);
}

// Checks the coverage arithmetic at its full value, for a single bit, and when mixed over an
// opaque background.
TEST_P(TextFormats, AntiAliasedFullAndIsolatedCoverage) {
  Renderer r(GetParam());
  Surface s = r.harness.Make(60, 40);
  r.text.SetStyle(2);
  r.text.SetColor(255, 128, 8);
  // A block of double-size bits: output pixels (1..4, 1..4) see it all around (s = 16); a
  // lone bit at double-size (20, 20) is output pixel (10, 10) with s = 4.
  r.pattern = Block(1, 1, 9, 9);
  r.pattern.bits.emplace_back(20, 20);
  r.text.SetPos(3, 2);
  ASSERT_TRUE(r.text.DrawText(s.get(), u8"あ"_sj));
  uint32_t colour = Narrowed(GetParam(), 255, 128, 8);
  EXPECT_EQ(r.harness.Pixel(*s, 3 + 2, 2 + 2), colour);
  EXPECT_EQ(AlphaAt(*s, 3 + 2, 2 + 2), 255);
  // Coverage 4 of 16 gives 255 * 4 / 16 = 63, rounded down.
  EXPECT_EQ(AlphaAt(*s, 3 + 10, 2 + 10), 63);
  EXPECT_EQ(r.harness.Pixel(*s, 3 + 10, 2 + 10), colour) << "over a transparent pixel the colour stays whole";
  EXPECT_EQ(AlphaAt(*s, 3 + 11, 2 + 10), 0);
  // Over an opaque pixel the coverage mixes: black at alpha 255 under coverage 63.
  Surface opaque = r.harness.Make(60, 40);
  // Only the alpha changes; the pixels keep the zero colour, which makes the background opaque
  // black.
  opaque->GetAlphaPlane()->Fill(255);
  r.pattern = Pattern{};
  r.pattern.bits.emplace_back(20, 20);
  ASSERT_TRUE(r.text.DrawText(opaque.get(), u8"あ"_sj));
  // The background keeps 255 * 192 / 255 = 192, so out is 63 + 192 = 255 and the text colour (255,
  // 128, 8) is weighted to (63, 31, 1) before it is narrowed.
  int kept = 255 * (255 - 63) / 255;
  int out = 63 + kept;
  uint32_t want = Narrowed(GetParam(), 255 * 63 / out, 128 * 63 / out, 8 * 63 / out);
  EXPECT_EQ(r.harness.Pixel(*opaque, 3 + 10, 2 + 10), want);
  EXPECT_EQ(AlphaAt(*opaque, 3 + 10, 2 + 10), out);
}

// Checks the inside, the ring and the outside of an outlined square, first with the hard edge of
// style 3, then with the soft one of style 4.
TEST_P(TextFormats, OutlinedStylesRingTheGlyph) {
  Renderer r(GetParam());
  const int code = GetParam();
  Surface s = r.harness.Make(60, 40);
  r.text.SetStyle(3);
  r.text.SetColor(255, 255, 255);
  r.pattern = Block(4, 4, 8, 8);  // double-size (4..11): output pixels (2..5) inside
  r.text.SetPos(1, 1);
  ASSERT_TRUE(r.text.DrawText(s.get(), u8"あ"_sj));
  EXPECT_EQ(r.harness.Pixel(*s, 1 + 3, 1 + 3), Scaled(code, 255, 255, 255));
  EXPECT_EQ(AlphaAt(*s, 1 + 3, 1 + 3), 255);
  // Output (1, 3) averages double-size columns 2 and 3 on rows 6, 7: black (2) and grey (3).
  uint32_t grey = code == 555 ? 0x3DEF : code == 565 ? 0x7BEF : code == 888 ? 0x808080 : 0xAAAAAA;
  uint32_t half = 0;
  const int shifts[3] = {code == 565 ? 11 : code == 555 ? 10 : 16, 5, 0};
  const uint32_t masks[3] = {code == 565 || code == 555 ? 31u : 255u, code == 565 ? 63u : code == 555 ? 31u : 255u,
                             code == 565 || code == 555 ? 31u : 255u};
  // Each colour field is averaged by itself so that no bits run into its neighbour. Two of the
  // four samples are grey and two are black, hence * 2 / 4: 0x80 becomes 0x40 in 888, and the 565
  // fields 15, 31, 15 become 7, 15, 7.
  for (int k = 0; k < 3; ++k) {
    // The two wide formats have their fields at bits 16, 8 and 0 and take the shifts from here;
    // only the 16-bit formats use the table.
    int s8 = code == 888 || code == 8888 ? (k == 1 ? 8 : (k == 0 ? 16 : 0)) : shifts[k];
    half |= (((grey >> s8) & masks[k]) * 2 / 4) << s8;
  }
  EXPECT_EQ(r.harness.Pixel(*s, 1 + 1, 1 + 3), half);
  EXPECT_EQ(AlphaAt(*s, 1 + 1, 1 + 3), 255);
  // Output column 0 covers double-size columns 0 and 1, and the glyph begins at column 4.
  EXPECT_EQ(AlphaAt(*s, 1 + 0, 1 + 3), 0) << "three pixels away from the glyph: no shape";

  // A fresh surface, because the opaque ring left by style 3 would hide the partial alpha of style
  // 4.
  Surface soft = r.harness.Make(60, 40);
  r.text.SetStyle(4);
  ASSERT_TRUE(r.text.DrawText(soft.get(), u8"あ"_sj));
  EXPECT_EQ(AlphaAt(*soft, 1 + 3, 1 + 3), 255);
  EXPECT_EQ(r.harness.Pixel(*soft, 1 + 3, 1 + 3), Scaled(code, 255, 255, 255));
  // Same pixel as the ring sample above, which style 3 makes fully opaque; here only partial
  // coverage is required, not an exact value.
  int ring = AlphaAt(*soft, 1 + 1, 1 + 3);
  EXPECT_GT(ring, 0);
  EXPECT_LT(ring, 255);
}

// A single bit must grow by three double-size pixels to each side before the coverage is taken.
TEST_P(TextFormats, BoldWidensEachBitBySeven) {
  Renderer r(GetParam());
  Surface s = r.harness.Make(60, 40);
  r.text.SetStyle(5);
  r.pattern.bits.emplace_back(12, 12);  // widened to double-size 9..15: output 5..7 inside
  r.text.SetPos(0, 0);
  ASSERT_TRUE(r.text.DrawText(s.get(), u8"あ"_sj));
  for (int i = 5; i <= 7; ++i) {
    EXPECT_EQ(AlphaAt(*s, i, 6), 255) << i;
    EXPECT_EQ(AlphaAt(*s, 6, i), 255) << i;
  }
  // Output column 9 and row 3 lie beyond the widened square, while column 4 touches its edge at
  // double-size 9 and so gets partial coverage.
  EXPECT_EQ(AlphaAt(*s, 9, 6), 0);
  EXPECT_EQ(AlphaAt(*s, 6, 3), 0);
  EXPECT_GT(AlphaAt(*s, 4, 6), 0);
}

TEST_P(TextFormats, HugeCellsDrawInsideTheBuffers) {
  Renderer r(GetParam());
  Surface s = r.harness.Make(1000, 700);
  // With the margins of the DIB set as well, reading past the cell shows up as ink on the surface.
  r.pattern.everywhere = true;
  r.text.SetSize(300, 300);
  // All five styles draw into the same surface, so a pixel still at 0 afterwards was reached by
  // none of them. The surface is larger than the box, so its edge cannot hide an overrun.
  for (int style : {0, 2, 3, 4, 5}) {
    r.text.SetStyle(style);
    ASSERT_TRUE(r.text.DrawText(s.get(), u8"あ"_sj)) << style;
  }
  // Every style drew within the box of the largest cell the DIB holds.
  int right = 2 * CTextRenderer::kMaxPlainCellWidth, bottom = CTextRenderer::kMaxPlainCellHeight;
  EXPECT_EQ(AlphaAt(*s, 0, 0), 255);
  EXPECT_EQ(AlphaAt(*s, right, 0), 0);
  EXPECT_EQ(AlphaAt(*s, 0, bottom), 0);
  EXPECT_EQ(AlphaAt(*s, 2 * CTextRenderer::kMaxDoubleCellWidth - 1, CTextRenderer::kMaxDoubleCellHeight - 1), 255);
}

// Every TEST_P above runs once per format; code 0, the mode without DirectDraw, has a test of its
// own.
INSTANTIATE_TEST_SUITE_P(AllFormats, TextFormats, ::testing::Values(8888, 888, 565, 555));

TEST(TextRenderer, SettingsAndTheirLimits) {
  CTextRenderer text;
  ASSERT_EQ(text.Init(nullptr), 1);
  EXPECT_EQ(std::string(text.GetFace()), Sj(u8"ＭＳ ゴシック"_sj));
  EXPECT_EQ(text.GetWeight(), 400);
  EXPECT_EQ(text.GetCellWidth(), 20);
  // The weight is held to 0..10 and stored times 100, so 12 gives 1000 and -1 gives 0.
  struct {
    int in, weight;
  } weights[] = {{12, 1000}, {-1, 0}, {0, 0}, {7, 700}, {10, 1000}};
  for (auto w : weights) {
    EXPECT_TRUE(text.SetWeight(w.in));
    EXPECT_EQ(text.GetWeight(), w.weight) << w.in;
  }
  EXPECT_TRUE(text.SetStyle(4));
  // An unknown style is refused and the old one stays, unlike weight, size and colour, which are
  // brought into range and accepted.
  for (int bad : {7, -1, 100}) {
    EXPECT_FALSE(text.SetStyle(bad));
    EXPECT_EQ(text.GetStyle(), 4);
  }
  EXPECT_TRUE(text.SetSize(-3, -4));
  EXPECT_EQ(text.GetCellWidth(), 0);
  EXPECT_EQ(text.GetCellHeight(), 0);
  EXPECT_TRUE(text.SetColor(300, -2, 77));
  int red, green, blue;
  text.GetColor(&red, &green, &blue);
  EXPECT_EQ(red, 255);
  EXPECT_EQ(green, 0);
  EXPECT_EQ(blue, 77);
  EXPECT_TRUE(text.SetAngle(270));
  // The escapement is in tenths of a degree, the unit of GDI's logical font.
  EXPECT_EQ(text.GetEscapement(), 2700);
  // 258 single bytes and one two-byte character make 260. A cut at 259 would leave a lone lead
  // byte, so the whole character goes and 258 bytes remain.
  std::string longFace = std::string(258, 'a') + Sj(u8"あ"_sj);
  text.SetFace(longFace.c_str());
  EXPECT_EQ(std::string(text.GetFace()), std::string(258, 'a'));
}

TEST(TextRenderer, AdvancesAndTheFirstCellCheck) {
  Renderer r(8888);
  Surface s = r.harness.Make(80, 30);
  // One bit at the drawing origin marks where each character starts.
  r.pattern.bits.emplace_back(0, 0);
  r.text.SetColor(10, 20, 30);
  r.text.SetPos(5, 3);
  ASSERT_TRUE(r.text.DrawText(s.get(), "abc"));
  // Single-byte characters advance half the cell width of 20, so the starts are 5, 15 and 25.
  for (int x : {5, 15, 25}) EXPECT_EQ(AlphaAt(*s, x, 3), 255) << x;
  for (int x : {10, 20, 30, 35}) EXPECT_EQ(AlphaAt(*s, x, 3), 0) << x;
  Surface mixed = r.harness.Make(80, 30);
  ASSERT_TRUE(r.text.DrawText(mixed.get(), (Sj(u8"あ"_sj) + "b" + Sj(u8"い"_sj)).c_str()));
  // The two-byte character advances by 20 and the "b" by 10: 5, 25, 35.
  for (int x : {5, 25, 35}) EXPECT_EQ(AlphaAt(*mixed, x, 3), 255) << x;
  // The settings are as before.
  EXPECT_EQ(r.text.GetX(), 5);
  int red, green, blue;
  r.text.GetColor(&red, &green, &blue);
  EXPECT_EQ(red, 10);

  // The first cell must fit: x + cell width and y + cell height inside the surface.
  Surface small = r.harness.Make(40, 30);
  // Both sums must be strictly below the surface size: 19 + 20 = 39 fits in 40, while 20 + 20 = 40
  // is refused. The full cell width counts even for the half-width "a".
  struct {
    int x, y;
    bool ok;
  } starts[] = {{19, 9, true}, {20, 9, false}, {19, 10, false}, {-1, 0, false}, {0, -1, false}};
  for (auto st : starts) {
    r.text.SetPos(st.x, st.y);
    EXPECT_EQ(r.text.DrawText(small.get(), "a"), st.ok) << st.x << "," << st.y;
  }
  EXPECT_FALSE(r.text.DrawText(nullptr, "a"));
}

TEST(TextRenderer, StylesOneAndSixDrawNothing) {
  Renderer r(565);
  // Random content, so that any write would be noticed; a blank surface would not show zeros
  // written over zeros.
  Surface s = r.harness.MakeRandom(60, 40);
  blit_reference::Image before = r.harness.Snapshot(*s);
  r.pattern.everywhere = true;
  for (int style : {1, 6}) {
    r.text.SetStyle(style);
    EXPECT_TRUE(r.text.DrawText(s.get(), u8"あいう"_sj));
  }
  EXPECT_TRUE(r.harness.Matches(before, *s));
}

TEST(TextRenderer, CutAtTheRightEdgeAndAfterTheLastCharacter) {
  Renderer r(888);
  // Three characters at 5, 25 and 45 of a 50-wide surface: the third is cut at the edge and
  // never runs into the next row.
  Surface s = r.harness.Make(50, 30);
  r.pattern.everywhere = true;
  r.text.SetPos(5, 2);
  ASSERT_TRUE(r.text.DrawText(s.get(), u8"あああ"_sj));
  // The third character begins at 45, so columns 45 to 49 are still drawn. A missing cut would
  // continue at the start of the following row.
  EXPECT_EQ(AlphaAt(*s, 49, 2), 255);
  EXPECT_EQ(AlphaAt(*s, 0, 3), 0);
  EXPECT_EQ(AlphaAt(*s, 4, 21), 0);
  // At most 1024 characters; a lead byte at the end makes none.
  Surface wide = r.harness.Make(1200, 10);
  r.pattern = Pattern{};
  r.pattern.bits.emplace_back(0, 0);
  // A cell width of 2 gives an advance of 1, so character n marks pixel n. The 1200 columns leave
  // room for all 1100, which makes the character limit the only thing that can stop the drawing.
  r.text.SetSize(2, 2);
  r.text.SetPos(0, 0);
  std::string many(1100, 'a');
  ASSERT_TRUE(r.text.DrawText(wide.get(), many.c_str()));
  EXPECT_EQ(AlphaAt(*wide, 1023, 0), 255);
  EXPECT_EQ(AlphaAt(*wide, 1024, 0), 0);
  Surface lone = r.harness.Make(40, 10);
  // 0x82 opens a two-byte character, but the terminator follows; it must not be paired with it,
  // nor drawn alone.
  ASSERT_TRUE(r.text.DrawText(lone.get(), "a\x82"));
  EXPECT_EQ(AlphaAt(*lone, 0, 0), 255);
  EXPECT_EQ(AlphaAt(*lone, 1, 0), 0);
}

// Code 0 selects the default routine for styles 2 and 5. Its lone bit gives 31 where the format
// routines give 63.
TEST(TextRenderer, WithoutDirectDrawTheAntiAliasedStylesShareOneRoutine) {
  Renderer r(0);
  Surface s = r.harness.Make(60, 40);
  r.text.SetStyle(2);
  r.pattern = Block(1, 1, 9, 9);
  r.pattern.bits.emplace_back(20, 20);  // k = 1 + 0: coverage 31
  ASSERT_TRUE(r.text.DrawText(s.get(), u8"あ"_sj));
  EXPECT_EQ(AlphaAt(*s, 2, 2), 255);
  EXPECT_EQ(AlphaAt(*s, 10, 10), 31);
  r.text.SetStyle(5);
  Surface bold = r.harness.Make(60, 40);
  ASSERT_TRUE(r.text.DrawText(bold.get(), u8"あ"_sj));
  EXPECT_TRUE(r.harness.Matches(r.harness.Snapshot(*s), *bold)) << "no widening without DirectDraw";
}

TEST(TextRenderer, FaceListsComeInPairs) {
  CTextRenderer text;
  ASSERT_EQ(text.Init(nullptr), 1);
  // Fatal on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(text.GetHorizontalFaceCount(), text.GetVerticalFaceCount());
  for (int i = 0; i < text.GetHorizontalFaceCount(); ++i) {
    EXPECT_EQ(std::string(text.GetVerticalFace(i)->lfFaceName), "@" + std::string(text.GetHorizontalFace(i)->lfFaceName));
    EXPECT_EQ(text.GetHorizontalFace(i)->lfCharSet, SHIFTJIS_CHARSET);
  }
  EXPECT_EQ(text.GetHorizontalFace(text.GetHorizontalFaceCount()), nullptr);
  EXPECT_EQ(text.GetVerticalFace(-1), nullptr);
  // Init again does not list them twice.
  int count = text.GetHorizontalFaceCount();
  text.Init(nullptr);
  EXPECT_EQ(text.GetHorizontalFaceCount(), count);
  // Only TrueType faces of the Japanese character set are kept.
  LOGFONTA lf{};
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::strcpy(lf.lfFaceName, "Kept");
  CTextRenderer::EnumFontProc(&lf, nullptr, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&text));
  CTextRenderer::EnumFontProc(&lf, nullptr, 1, reinterpret_cast<LPARAM>(&text));
  lf.lfCharSet = ANSI_CHARSET;
  // A rejected face also returns 1, since GDI ends an enumeration when the callback returns 0.
  EXPECT_EQ(CTextRenderer::EnumFontProc(&lf, nullptr, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&text)), 1);
  EXPECT_EQ(text.GetHorizontalFaceCount(), count + 1);
  // A name filling all 32 bytes is kept to 31, never ending in half a character.
  std::string full = "x" + Sj(u8"あいうえおかきくけこさしすせそ"_sj) + "y";  // 32 bytes
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::memcpy(lf.lfFaceName, full.data(), LF_FACESIZE);
  CTextRenderer::EnumFontProc(&lf, nullptr, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&text));
  EXPECT_EQ(std::string(text.GetHorizontalFace(count + 1)->lfFaceName), full.substr(0, 31));
  // Shifted by one byte, the cut at 31 falls inside a kana: "xy" and 29 bytes, the last a lone
  // lead byte. It is dropped, leaving "xy" and 28 bytes.
  std::memcpy(lf.lfFaceName, ("xy" + full.substr(1, 30)).data(), LF_FACESIZE);
  CTextRenderer::EnumFontProc(&lf, nullptr, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&text));
  EXPECT_EQ(std::string(text.GetHorizontalFace(count + 2)->lfFaceName), "xy" + full.substr(1, 28));
}

// No glyph source is set here, so the ink comes from GDI and only its placement is checked, not
// exact pixels.
TEST(TextRenderer, RealJapaneseTextInEveryStyle) {
  CTextRenderer probe;
  probe.Init(nullptr);
  if (probe.GetHorizontalFaceCount() == 0 ||
      std::string(probe.GetHorizontalFace(0)->lfFaceName) != Sj(u8"ＭＳ ゴシック"_sj)) {
    GTEST_SKIP() << "the IPA fonts are not installed";
  }
  Harness h(8888, false);
  for (int style : {0, 2, 3, 4, 5}) {
    CTextRenderer text;
    text.Init(nullptr);
    text.SetStyle(style);
    text.SetSize(24, 24);
    text.SetPos(4, 4);
    Surface s = h.Make(400, 40);
    ASSERT_TRUE(text.DrawText(s.get(), u8"漢字かな、ABC"_sj));
    // Ink in each character's cell (seven cells of 24, then three half cells), none above the
    // start row or beyond the last cell.
    int cells[] = {4, 28, 52, 76, 100, 124, 136};
    for (int left : cells) {
      int ink = 0;
      for (int y = 4; y < 28; ++y)
        for (int x = left; x < left + 10; ++x) ink += AlphaAt(*s, x, y) > 0;
      EXPECT_GT(ink, 3) << "style " << style << " cell at " << left;
    }
    // Row 2 and not row 3, which leaves a row above the start for outlines and soft edges.
    for (int x = 0; x < 400; ++x) EXPECT_EQ(AlphaAt(*s, x, 2), 0) << style;
    // The text ends at 4 + 120 + 36 = 160; the column checked is one full cell further, at 184.
    for (int y = 0; y < 40; ++y) EXPECT_EQ(AlphaAt(*s, 4 + 24 * 5 + 12 * 3 + 24, y), 0) << style;
  }
}

// Compares the long vowel mark, a lying bar in horizontal text, with its standing form from the
// "@" face turned by 270 degrees.
TEST(TextRenderer, VerticalFaceDrawsTheVerticalForms) {
  CTextRenderer text;
  text.Init(nullptr);
  if (text.GetVerticalFaceCount() == 0 || std::string(text.GetVerticalFace(0)->lfFaceName) != Sj(u8"@ＭＳ ゴシック"_sj)) {
    GTEST_SKIP() << "the IPA fonts are not installed";
  }
  Harness h(8888, false);
  text.SetSize(32, 32);
  text.SetPos(2, 2);
  // The ink's box of one character in the plain style.
  auto box = [&](const char* face, int angle, const char* ch) {
    text.SetFace(face);
    text.SetAngle(angle);
    Surface s = h.Make(100, 50);
    EXPECT_TRUE(text.DrawText(s.get(), ch));
    // Starts inside out, so that the first inked pixel sets all four sides. Right and bottom are
    // exclusive, hence the + 1 below.
    RECT r{100, 50, 0, 0};
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 100; ++x)
        if (AlphaAt(*s, x, y)) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  };
  RECT flat = box(u8"ＭＳ ゴシック"_sj, 0, u8"ー"_sj);
  EXPECT_GT(flat.right - flat.left, 3 * (flat.bottom - flat.top));
  RECT upright = box(u8"@ＭＳ ゴシック"_sj, 270, u8"ー"_sj);
  EXPECT_GT(upright.bottom - upright.top, 3 * (upright.right - upright.left));
  // The turned character must still lie within its own cell, columns 2 to 33.
  EXPECT_GE(upright.left, 2);
  EXPECT_LE(upright.right, 2 + 32);
}

}  // namespace
