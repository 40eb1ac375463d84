// Text drawing: the edged renderer's Draw of one 24-pixel full-width character, a full
// message window of 400 such cells, and the styled renderer's DrawText of a 40-character
// line, beside FreeType's own load-and-render of the same glyph at the doubled size (48
// pixels), the floor of a design that renders at twice the height.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>

#include "framework/image/CDirectDrawSurface.h"
#include "platform/base/Cp932.h"
#include "platform/display/DirectDraw.h"
#include "platform/display/TestModeDisplay.h"
#include "scene/text/CFontDIB.h"
#include "scene/text/CTextRenderer.h"

namespace {

constexpr int kSize = 24;

class TextLayer {
 public:
  TextLayer() {
    platform::test::SetDisplayPixelFormat(8888);
    DirectDrawCreate(nullptr, &m_directDraw, nullptr);
    m_directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    surface = std::make_unique<CDirectDrawSurface>();
    surface->CreateSurface(m_directDraw, 800, 600, DDSCAPS_SYSTEMMEMORY, 8888);
  }
  ~TextLayer() {
    surface.reset();
    m_directDraw->Release();
    platform::test::ResetDisplay();
  }
  std::unique_ptr<CDirectDrawSurface> surface;

 private:
  IDirectDraw* m_directDraw = nullptr;
};

void BM_FontDibDraw(benchmark::State& state) {
  TextLayer layer;
  CFontDIB font;
  font.SetFaceName(u8"ＭＳ ゴシック"_sj);
  font.SetEdgeColor(0, 0, 0);
  for (auto _ : state) font.Draw(layer.surface.get(), u8"漢"_sj, 100, 100, kSize);
}
BENCHMARK(BM_FontDibDraw);

// A message window: 20 lines of 20 cells, placed size + 1 apart.
void BM_FontDibMessageWindow400(benchmark::State& state) {
  TextLayer layer;
  CFontDIB font;
  font.SetFaceName(u8"ＭＳ ゴシック"_sj);
  const std::string line = u8"吾輩は猫である。名前はまだ無い。どこで生れた"_sj;
  for (auto _ : state) {
    for (int cell = 0; cell < 400; ++cell) {
      size_t at = static_cast<size_t>(cell % 20) * 2;
      font.Draw(layer.surface.get(), line.substr(at, 2).c_str(), 10 + (cell % 20) * (kSize + 1),
                10 + (cell / 20) * (kSize + 4), kSize);
    }
  }
}
BENCHMARK(BM_FontDibMessageWindow400)->Unit(benchmark::kMillisecond);

void BM_TextRendererLine40(benchmark::State& state) {
  TextLayer layer;
  CTextRenderer text;
  text.Init(nullptr);
  text.SetStyle(2);
  text.SetSize(kSize, kSize);
  text.SetPos(0, 100);
  const std::string line = u8"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何で"_sj;
  for (auto _ : state) text.DrawText(layer.surface.get(), line.c_str());
}
BENCHMARK(BM_TextRendererLine40)->Unit(benchmark::kMicrosecond);

// FreeType alone: the glyph loaded and rendered at twice the height, every time.
void BM_FreeTypeDoubledGlyph(benchmark::State& state) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
    state.SkipWithError("no font file");
    return;
  }
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face);
  FT_Set_Pixel_Sizes(face, 0, 2 * kSize);
  FT_UInt glyph = FT_Get_Char_Index(face, U'漢');
  for (auto _ : state) {
    FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP);
    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
    benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  FcPatternDestroy(match);
  FcPatternDestroy(pattern);
}
BENCHMARK(BM_FreeTypeDoubledGlyph);

}  // namespace
