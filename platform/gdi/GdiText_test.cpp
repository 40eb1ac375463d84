// GDI text: the cell, the face mapping, bold, quality, turning, the vertical faces and the
// enumeration, checked against FreeType's own rendering of the IPA fonts (skipped when they
// are not installed).
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Cp932.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCanvas.h"
#include "platform/gdi/GdiObjects.h"

namespace {

std::string Sj(const char* s) { return std::string(s); }

// The file of an installed family, or empty.
std::string FontFile(const char* family) {
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcPattern* m = FcFontMatch(nullptr, p, &result);
  std::string file;
  FcChar8* name = nullptr;
  FcChar8* got = nullptr;
  if (m && FcPatternGetString(m, FC_FAMILY, 0, &got) == FcResultMatch &&
      std::string(reinterpret_cast<char*>(got)) == family && FcPatternGetString(m, FC_FILE, 0, &name) == FcResultMatch) {
    file = reinterpret_cast<char*>(name);
  }
  if (m) FcPatternDestroy(m);
  FcPatternDestroy(p);
  return file;
}

#define REQUIRE_IPA_FONTS()                                                                       \
  if (FontFile("IPAGothic").empty() || FontFile("IPAMincho").empty() || FontFile("IPAPGothic").empty()) \
  GTEST_SKIP() << "the IPA fonts are not installed (fonts-ipafont-gothic, fonts-ipafont-mincho)"

// A top-down 24-bit DIB in its own memory DC, black.
class Target {
 public:
  Target(int width, int height) : m_width(width), m_height(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_bits = static_cast<BYTE*>(bits);
    m_dc = CreateCompatibleDC(nullptr);
    m_old = SelectObject(m_dc, m_bitmap);
    m_stride = (width * 3 + 3) / 4 * 4;
  }
  ~Target() {
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
    DeleteObject(m_bitmap);
  }
  HDC dc() const { return m_dc; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  BYTE At(int x, int y) const { return m_bits[y * m_stride + x * 3]; }
  void Clear() { std::memset(m_bits, 0, static_cast<size_t>(m_stride) * m_height); }

  // White text on black, transparent: every blue byte is the coverage.
  void Draw(const std::string& face, int height, const std::string& text, int x, int y, int weight = FW_NORMAL,
            int escapement = 0, DWORD quality = DEFAULT_QUALITY) {
    HFONT font = CreateFontA(height, 0, escapement, 0, weight, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, quality, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    HGDIOBJ old = SelectObject(m_dc, font);
    SetBkMode(m_dc, TRANSPARENT);
    SetTextColor(m_dc, RGB(255, 255, 255));
    EXPECT_TRUE(TextOutA(m_dc, x, y, text.data(), static_cast<int>(text.size())));
    SelectObject(m_dc, old);
    DeleteObject(font);
  }
  SIZE Extent(const std::string& face, int height, const std::string& text, int weight = FW_NORMAL) {
    HFONT font = CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, face.c_str());
    HGDIOBJ old = SelectObject(m_dc, font);
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(m_dc, text.data(), static_cast<int>(text.size()), &size));
    SelectObject(m_dc, old);
    DeleteObject(font);
    return size;
  }
  std::vector<BYTE> Pixels() const {
    std::vector<BYTE> out;
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x) out.push_back(At(x, y));
    return out;
  }
  // The ink's bounding box: left, top, right, bottom (exclusive); all 0 without ink.
  RECT Ink() const {
    RECT r{m_width, m_height, 0, 0};
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x)
        if (At(x, y)) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    if (r.right == 0) r = RECT{0, 0, 0, 0};
    return r;
  }
  int64_t Sum() const {
    int64_t s = 0;
    for (BYTE b : Pixels()) s += b;
    return s;
  }

 private:
  int m_width, m_height, m_stride = 0;
  HBITMAP m_bitmap = nullptr;
  HDC m_dc = nullptr;
  HGDIOBJ m_old = nullptr;
  BYTE* m_bits = nullptr;
};

// FreeType's own rendering of a string in one font file at a cell height, placed by the cell
// rule (the cell is the Windows ascent plus descent, its top at y, the baseline at the
// ascent scaled to the cell).
std::vector<BYTE> Reference(const std::string& file, int cell, const std::u32string& text, int x, int y, int width,
                            int height) {
  std::vector<BYTE> out(static_cast<size_t>(width) * height, 0);
  FT_Library lib;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  EXPECT_EQ(FT_New_Face(lib, file.c_str(), 0, &face), 0);
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double units = os2->usWinAscent + os2->usWinDescent;
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(cell * 64.0 * face->units_per_EM / units)), 72, 72);
  int baseline = y + static_cast<int>(std::lround(cell * os2->usWinAscent / units));
  int pen = x;
  for (char32_t cp : text) {
    FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP);
    FT_GlyphSlot g = face->glyph;
    for (unsigned r = 0; r < g->bitmap.rows; ++r)
      for (unsigned c = 0; c < g->bitmap.width; ++c) {
        int px = pen + g->bitmap_left + static_cast<int>(c), py = baseline - g->bitmap_top + static_cast<int>(r);
        if (px < 0 || py < 0 || px >= width || py >= height) continue;
        // Each glyph moves the pixel toward white by its coverage, rounded.
        BYTE& d = out[static_cast<size_t>(py) * width + px];
        int a = g->bitmap.buffer[r * g->bitmap.pitch + c];
        d = static_cast<BYTE>((d * (255 - a) + 255 * a + 127) / 255);
      }
    pen += static_cast<int>((g->advance.x + 32) >> 6);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return out;
}

TEST(GdiText, JapaneseTextMatchesFreeTypeAtTheCellRule) {
  REQUIRE_IPA_FONTS();
  // Kana, kanji, full-width punctuation, a half-width ASCII run and half-width katakana.
  const std::string text = Sj(u8"かな漢字、「Ab1」ｱ"_sj);
  const std::u32string codes = U"かな漢字、「Ab1」\uFF71";
  for (int cell : {12, 24, 37, 48}) {
    Target t(cell * 12, cell * 3);
    t.Draw(Sj(u8"ＭＳ ゴシック"_sj), cell, text, 5, cell / 2);
    EXPECT_EQ(t.Pixels(), Reference(FontFile("IPAGothic"), cell, codes, 5, cell / 2, t.width(), t.height()))
        << "cell " << cell;
  }
}

TEST(GdiText, PositiveHeightIsTheCellAndTheCellTopLandsAtY) {
  REQUIRE_IPA_FONTS();
  Target t(200, 200);
  for (const char* face : {u8"ＭＳ ゴシック"_sj, u8"ＭＳ 明朝"_sj, "IPAPGothic"}) {
    for (int cell : {10, 20, 31, 64}) {
      SIZE s = t.Extent(face, cell, Sj(u8"漢"_sj));
      EXPECT_EQ(s.cy, cell);
      // A full block fills the cell's height but for the font's own side bearings.
      t.Clear();
      t.Draw(face, cell, Sj(u8"■"_sj), 3, 7);
      RECT ink = t.Ink();
      EXPECT_GE(ink.top, 7) << face << " " << cell;
      EXPECT_LE(ink.bottom, 7 + cell) << face << " " << cell;
      EXPECT_GT(ink.bottom - ink.top, cell / 2) << face << " " << cell;
    }
  }
  // A negative height is the em: the cell is the em scaled by the font's ascent plus descent,
  // never smaller.
  SIZE em = t.Extent(Sj(u8"ＭＳ ゴシック"_sj), -40, "A");
  EXPECT_GE(em.cy, 40);
  EXPECT_LE(em.cy, 60);
  // Height 0 is the default cell of 16.
  EXPECT_EQ(t.Extent(Sj(u8"ＭＳ ゴシック"_sj), 0, "A").cy, 16);
}

TEST(GdiText, FaceNamesMapToTheInstalledFonts) {
  REQUIRE_IPA_FONTS();
  auto render = [](const std::string& face) {
    Target t(160, 40);
    t.Draw(face, 30, Sj(u8"永あA"_sj), 2, 2);
    return t.Pixels();
  };
  struct Case {
    std::string face;
    const char* family;
  };
  const Case cases[] = {
      {Sj(u8"ＭＳ ゴシック"_sj), "IPAGothic"}, {"MS Gothic", "IPAGothic"},  {Sj(u8"ＭＳ Ｐゴシック"_sj), "IPAPGothic"},
      {Sj(u8"ＭＳ 明朝"_sj), "IPAMincho"},     {"MS Mincho", "IPAMincho"},  {Sj(u8"ＭＳ Ｐ明朝"_sj), "IPAPMincho"},
  };
  for (const Case& c : cases) EXPECT_EQ(render(c.face), render(c.family)) << c.family;
  EXPECT_NE(render("IPAGothic"), render("IPAMincho"));
  // A face that is not installed still draws Japanese.
  Target t(64, 40);
  t.Draw("No Such Face", 30, Sj(u8"あ"_sj), 2, 2);
  EXPECT_GT(t.Sum(), 30 * 255);
  // The proportional face sets half-width letters closer.
  EXPECT_LT(t.Extent(Sj(u8"ＭＳ Ｐゴシック"_sj), 30, "iiii").cx, t.Extent(Sj(u8"ＭＳ ゴシック"_sj), 30, "iiii").cx);
  EXPECT_EQ(t.Extent(Sj(u8"ＭＳ ゴシック"_sj), 30, "iiii").cx, 2 * t.Extent(Sj(u8"ＭＳ ゴシック"_sj), 30, Sj(u8"漢"_sj)).cx);
}

TEST(GdiText, BoldIsHeavierAndQualityPicksTheRaster) {
  REQUIRE_IPA_FONTS();
  Target normal(80, 80), bold(80, 80), mono(80, 80);
  normal.Draw(Sj(u8"ＭＳ 明朝"_sj), 60, Sj(u8"漢"_sj), 4, 4, FW_NORMAL);
  bold.Draw(Sj(u8"ＭＳ 明朝"_sj), 60, Sj(u8"漢"_sj), 4, 4, 699 + 1);
  EXPECT_GT(bold.Sum(), normal.Sum() * 11 / 10);
  Target heavy(80, 80);
  heavy.Draw(Sj(u8"ＭＳ 明朝"_sj), 60, Sj(u8"漢"_sj), 4, 4, 699);
  EXPECT_EQ(heavy.Pixels(), normal.Pixels()) << "699 is not bold yet";

  mono.Draw(Sj(u8"ＭＳ 明朝"_sj), 60, Sj(u8"漢"_sj), 4, 4, FW_NORMAL, 0, NONANTIALIASED_QUALITY);
  int greys = 0, monoGreys = 0, monoInk = 0;
  for (BYTE b : normal.Pixels()) greys += b > 0 && b < 255;
  for (BYTE b : mono.Pixels()) {
    monoGreys += b > 0 && b < 255;
    monoInk += b == 255;
  }
  EXPECT_GT(greys, 50);
  EXPECT_EQ(monoGreys, 0);
  EXPECT_GT(monoInk, 200);
}

TEST(GdiText, Cp932DecodingAtTheEdge) {
  REQUIRE_IPA_FONTS();
  Target a(120, 40), b(120, 40);
  a.Draw(Sj(u8"ＭＳ ゴシック"_sj), 30, "Ab", 2, 2);
  // A lead byte at the end of the text is left out.
  b.Draw(Sj(u8"ＭＳ ゴシック"_sj), 30, std::string("Ab\x82", 3), 2, 2);
  EXPECT_EQ(a.Pixels(), b.Pixels());
  EXPECT_EQ(a.Extent(Sj(u8"ＭＳ ゴシック"_sj), 30, std::string("Ab\x82", 3)).cx,
            a.Extent(Sj(u8"ＭＳ ゴシック"_sj), 30, "Ab").cx);
  // The count bounds the text; a half-width katakana byte is one half-width character.
  b.Clear();
  b.Draw(Sj(u8"ＭＳ ゴシック"_sj), 30, "AbXYZ", 2, 2);
  EXPECT_NE(a.Pixels(), b.Pixels());
  HDC dc = a.dc();
  EXPECT_TRUE(TextOutA(dc, 0, 0, "AbXYZ", 0));
  EXPECT_FALSE(TextOutA(dc, 0, 0, "Ab", -1));
  EXPECT_FALSE(TextOutA(dc, 0, 0, nullptr, 2));
  EXPECT_EQ(a.Extent(Sj(u8"ＭＳ ゴシック"_sj), 30, Sj(u8"ｱｲ"_sj)).cx, a.Extent(Sj(u8"ＭＳ ゴシック"_sj), 30, Sj(u8"ア"_sj)).cx);
}

TEST(GdiText, FarPositionsAndLongTextsStayCheap) {
  Target t(50, 50);
  std::string longText(20000, 'W');
  HFONT font = CreateFontA(1000, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "IPAGothic");
  HGDIOBJ old = SelectObject(t.dc(), font);
  // Opaque: the cells' background is filled only where it meets the canvas.
  for (int x : {INT32_MAX - 5, INT32_MIN + 5, 20}) {
    for (int escapement : {0, 900, 1800, 2700}) {
      HFONT turned = CreateFontA(1000, 0, escapement, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "IPAGothic");
      SelectObject(t.dc(), turned);
      EXPECT_TRUE(TextOutA(t.dc(), x, x, longText.data(), static_cast<int>(longText.size())));
      SelectObject(t.dc(), font);
      DeleteObject(turned);
    }
  }
  // The four turns at (20, 20) filled the four quarters around it, each at a cell's corner
  // where no glyph reaches.
  for (auto [x, y] : {std::pair{49, 49}, std::pair{0, 0}, std::pair{49, 0}, std::pair{0, 49}}) {
    EXPECT_EQ(t.At(x, y), 255) << x << "," << y;
  }
  SelectObject(t.dc(), old);
  DeleteObject(font);
}

TEST(GdiText, EscapementTurnsTheLineAboutItsOrigin) {
  REQUIRE_IPA_FONTS();
  const std::string face = Sj(u8"ＭＳ ゴシック"_sj);
  const std::string text = Sj(u8"あA漢"_sj);
  Target flat(120, 120), down(120, 120);
  flat.Draw(face, 24, text, 0, 0);
  down.Draw(face, 24, text, 60, 10, FW_NORMAL, 2700);
  // Text pixel (u, v) of the flat line lands at (60 - 1 - v, 10 + u).
  for (int v = 0; v < 24; ++v)
    for (int u = 0; u < 100; ++u) ASSERT_EQ(down.At(60 - 1 - v, 10 + u), flat.At(u, v)) << u << "," << v;
  EXPECT_LE(down.Ink().right, 60);
}

TEST(GdiText, VerticalFacesDrawTheVerticalForms) {
  REQUIRE_IPA_FONTS();
  const std::string vertical = Sj(u8"@ＭＳ ゴシック"_sj);
  const std::string horizontal = Sj(u8"ＭＳ ゴシック"_sj);
  // Upright kana read the same in a vertical line as in a flat one, up to where the cell
  // places them.
  Target flat(60, 60), down(60, 60);
  flat.Draw(horizontal, 40, Sj(u8"あ"_sj), 0, 0);
  down.Draw(vertical, 40, Sj(u8"あ"_sj), 40, 0, FW_NORMAL, 2700);
  int best = 0, ink = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ink += flat.At(x, y) > 128;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) {
      int same = 0;
      for (int y = 4; y < 44; ++y)
        for (int x = 4; x < 44; ++x) same += flat.At(x, y) > 128 && down.At(x + dx, y + dy) > 128;
      best = std::max(best, same);
    }
  EXPECT_GT(best, ink * 9 / 10);
  // The long-vowel mark stands up in a vertical line.
  Target bar(60, 60);
  bar.Draw(vertical, 40, Sj(u8"ー"_sj), 40, 0, FW_NORMAL, 2700);
  RECT r = bar.Ink();
  EXPECT_GT(r.bottom - r.top, 3 * (r.right - r.left));
  Target flatBar(60, 60);
  flatBar.Draw(horizontal, 40, Sj(u8"ー"_sj), 0, 0);
  r = flatBar.Ink();
  EXPECT_GT(r.right - r.left, 3 * (r.bottom - r.top));
  // The opening bracket's vertical form has its corner at the top right; the flat one at
  // the top left.
  // The ink of the lower half of the glyph, in its left and right halves: only the upright
  // stroke reaches there.
  auto strokeSides = [](const Target& t) {
    RECT r = t.Ink();
    int left = 0, right = 0;
    for (int y = (r.top + r.bottom) / 2; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        if (t.At(x, y) <= 128) continue;
        (2 * x < r.left + r.right ? left : right)++;
      }
    return std::make_pair(left, right);
  };
  Target bracket(60, 60), flatBracket(60, 60);
  bracket.Draw(vertical, 40, Sj(u8"「"_sj), 40, 0, FW_NORMAL, 2700);
  flatBracket.Draw(horizontal, 40, Sj(u8"「"_sj), 0, 0);
  auto [vl, vr] = strokeSides(bracket);
  auto [hl, hr] = strokeSides(flatBracket);
  EXPECT_GT(vr, 3 * vl);
  EXPECT_GT(hl, 3 * hr);
}

struct Listed {
  std::vector<std::string> faces;
  bool allTrueTypeShiftJis = true;
  int stopAfter = -1;
};

int CALLBACK Collect(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM data) {
  auto* listed = reinterpret_cast<Listed*>(data);
  listed->faces.push_back(lf->lfFaceName);
  if (type != TRUETYPE_FONTTYPE || lf->lfCharSet != SHIFTJIS_CHARSET || tm->tmCharSet != SHIFTJIS_CHARSET ||
      strnlen(lf->lfFaceName, LF_FACESIZE) >= LF_FACESIZE) {
    listed->allTrueTypeShiftJis = false;
  }
  return static_cast<int>(listed->faces.size()) == listed->stopAfter ? 0 : 1;
}

TEST(GdiText, EnumerationListsEachFaceWithItsVerticalTwin) {
  REQUIRE_IPA_FONTS();
  Listed all;
  EXPECT_EQ(EnumFontFamiliesA(nullptr, nullptr, Collect, reinterpret_cast<LPARAM>(&all)), 1);
  ASSERT_GE(all.faces.size(), 8u);
  ASSERT_EQ(all.faces.size() % 2, 0u);
  EXPECT_TRUE(all.allTrueTypeShiftJis);
  for (size_t i = 0; i < all.faces.size(); i += 2) {
    EXPECT_NE(all.faces[i][0], '@');
    EXPECT_EQ(all.faces[i + 1], "@" + all.faces[i]);
  }
  EXPECT_EQ(all.faces[0], Sj(u8"ＭＳ ゴシック"_sj));
  EXPECT_EQ(all.faces[2], Sj(u8"ＭＳ Ｐゴシック"_sj));
  EXPECT_EQ(all.faces[4], Sj(u8"ＭＳ 明朝"_sj));
  EXPECT_EQ(all.faces[6], Sj(u8"ＭＳ Ｐ明朝"_sj));
  for (const std::string& face : all.faces) EXPECT_EQ(face.find("IPA"), std::string::npos) << face;

  Listed one;
  one.stopAfter = 1;
  EXPECT_EQ(EnumFontFamiliesA(nullptr, nullptr, Collect, reinterpret_cast<LPARAM>(&one)), 0);
  EXPECT_EQ(one.faces.size(), 1u);

  Listed named;
  std::string mincho = Sj(u8"@ＭＳ 明朝"_sj);
  EnumFontFamiliesA(nullptr, mincho.c_str(), Collect, reinterpret_cast<LPARAM>(&named));
  EXPECT_EQ(named.faces, std::vector<std::string>{mincho});
}

TEST(GdiText, FontObjectsAndDcState) {
  Target t(40, 40);
  HDC dc = t.dc();
  HGDIOBJ stock = GetStockObject(SYSTEM_FONT);
  ASSERT_NE(stock, nullptr);
  HFONT font = CreateFontA(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "A");
  EXPECT_EQ(SelectObject(dc, font), stock);
  EXPECT_EQ(SelectObject(dc, stock), font);
  EXPECT_EQ(SelectObject(dc, font), stock);
  // Deleting a selected font leaves the DC with the stock font.
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_EQ(SelectObject(dc, stock), stock);
  EXPECT_TRUE(DeleteObject(stock));
  EXPECT_EQ(GetStockObject(SYSTEM_FONT), stock);
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkMode(dc, 7), 0);
  EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), 0u);
  EXPECT_EQ(SetTextColor(dc, 0), RGB(1, 2, 3));
  EXPECT_EQ(SetTextColor(nullptr, 0), 0xFFFFFFFFu);
  EXPECT_FALSE(TextOutA(nullptr, 0, 0, "A", 1));

  // Face names are cut to 31 bytes, never inside a double-byte character.
  LOGFONTA lf{};
  lf.lfHeight = 20;
  std::string longName = Sj(u8"あいうえおかきくけこさしすせそた"_sj);  // 32 bytes
  std::memcpy(lf.lfFaceName, longName.data(), LF_FACESIZE);
  HFONT cut = CreateFontIndirectA(&lf);
  auto* object = static_cast<platform::gdi::Font*>(static_cast<void*>(cut));
  EXPECT_EQ(std::string(object->logFont.lfFaceName), longName.substr(0, 30));
  DeleteObject(cut);
  std::string odd = "x" + longName;
  HFONT cut2 = CreateFontA(20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, odd.c_str());
  object = static_cast<platform::gdi::Font*>(static_cast<void*>(cut2));
  EXPECT_EQ(std::string(object->logFont.lfFaceName), odd.substr(0, 31));
  DeleteObject(cut2);
}

TEST(GdiText, OpaqueFillsTheCellsAndSurfaceDcsTakeTheirFormat) {
  REQUIRE_IPA_FONTS();
  Target t(100, 40);
  HFONT font = CreateFontA(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "IPAGothic");
  SelectObject(t.dc(), font);
  SetTextColor(t.dc(), RGB(0, 0, 0));
  ASSERT_TRUE(TextOutA(t.dc(), 10, 5, "AB", 2));
  SIZE s{};
  GetTextExtentPoint32A(t.dc(), "AB", 2, &s);
  EXPECT_EQ(t.At(10, 5), 255);  // the cell's corner: background, white
  EXPECT_EQ(t.At(10 + s.cx - 1, 5 + s.cy - 1), 255);
  EXPECT_EQ(t.At(10 + s.cx, 5), 0);
  EXPECT_EQ(t.At(9, 5), 0);
  SelectObject(t.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(font);

  // A 565 surface: white text on black gives full white words where fully covered.
  std::vector<BYTE> memory(64 * 64 * 2, 0);
  platform::gdi::Canvas canvas{memory.data(), 64, 64, 128, false, platform::gdi::PixelLayout::kRgb565};
  HDC dc = platform::gdi::CreateSurfaceDc(canvas);
  HFONT big = CreateFontA(60, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                          "IPAGothic");
  SelectObject(dc, big);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  ASSERT_TRUE(TextOutA(dc, 0, 0, Sj(u8"■"_sj).c_str(), 2));
  int white = 0, other = 0;
  for (size_t i = 0; i < memory.size(); i += 2) {
    int v = memory[i] | memory[i + 1] << 8;
    white += v == 0xFFFF;
    other += v != 0xFFFF && v != 0;
  }
  EXPECT_GT(white, 1000);
  EXPECT_EQ(other, 0);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(big);
  platform::gdi::DeleteSurfaceDc(dc);

  // A 555 surface takes the grey coverage narrowed to its top bits, bit 15 clear.
  std::vector<BYTE> words(64 * 40 * 2, 0);
  platform::gdi::Canvas c555{words.data(), 64, 40, 128, false, platform::gdi::PixelLayout::kRgb555};
  HDC dc555 = platform::gdi::CreateSurfaceDc(c555);
  Target grey(64, 40);
  for (HDC target : {dc555, grey.dc()}) {
    HFONT f = CreateFontA(30, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "IPAMincho");
    SelectObject(target, f);
    SetBkMode(target, TRANSPARENT);
    SetTextColor(target, RGB(255, 255, 255));
    ASSERT_TRUE(TextOutA(target, 2, 2, Sj(u8"永"_sj).c_str(), 2));
    SelectObject(target, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
  }
  int greys = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x) {
      unsigned a = grey.At(x, y) >> 3;
      unsigned v = static_cast<unsigned>(words[(y * 64 + x) * 2] | words[(y * 64 + x) * 2 + 1] << 8);
      ASSERT_EQ(v, a << 10 | a << 5 | a) << x << "," << y;
      greys += a > 0 && a < 31;
    }
  EXPECT_GT(greys, 10);
  platform::gdi::DeleteSurfaceDc(dc555);
}

}  // namespace
