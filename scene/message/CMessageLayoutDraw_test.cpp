// The drawing half of the message layout: the fade steps and their opacities against the
// blitters called directly, the show-all answers, DrawString's and RenderSmall's positions
// against the styled renderer called directly (with a synthetic glyph, so no font is needed),
// and damaged records that must stay inside the record and the surfaces.
#include "scene/message/CMessageLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/testing/BlitTestHarness.h"
#include "platform/base/Cp932.h"
#include "scene/object/CObjectLoader.h"
#include "scene/testing/GreyAlphaPng.h"
#include "scene/text/CFontDIB.h"
#include "scene/text/CTextRenderer.h"

namespace {

using blit_test::Harness;
using blit_test::Surface;

// Every character the styled renderer draws becomes a filled square at its origin, so that
// each drawing shows exactly where it went and at what size.
void SolidGlyph(BYTE* dib, int rowBytes, int originX, int originY, void*) {
  std::memset(dib, 0, static_cast<size_t>(rowBytes) * CTextRenderer::kDibHeight);
  for (int v = 0; v < 6; ++v) {
    for (int u = 0; u < 6; ++u) {
      BYTE* px = dib + static_cast<ptrdiff_t>(originY + v) * rowBytes + (originX + u) * 3;
      px[0] = px[1] = px[2] = 1;
    }
  }
}

// One full-width cell of size 20 at the line's start, with the given fade step.
void OneCell(WindowTextState* s, int fade) {
  s->count = 1;
  s->cells[0].kind = MessageCell::kDoubleByte;
  s->cells[0].size = 20;
  s->lineHeights[0] = 20;
  s->cells[0].fade = fade;
}

class FadeTest : public ::testing::Test {
 protected:
  FadeTest() : harness(8888, false) {
    text = harness.Make(200, 100);
    // A text surface of distinct pixels and plane values, so that any offset, size or
    // opacity error changes the destination.
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 200; ++x) {
        harness.SetPixel(*text, x, y, 0xFF000000u | static_cast<uint32_t>((x * 5) << 16 | (y * 7) << 8 | 200));
        text->GetAlphaPlane()->GetRow(y)[x] = static_cast<BYTE>(100 + (x + y) % 150);
      }
    }
  }
  Surface Destination() {
    Surface d = harness.Make(200, 100);
    harness.FillPixels(*d, 0xFF102030u);
    d->ClearDirtyRect();
    return d;
  }
  Harness harness;
  Surface text;
  CMessageLayout layout;
  WindowTextState state;
};

TEST_F(FadeTest, AFadeStartedAtStepOneRunsThroughTheNineOpacities) {
  OneCell(&state, 1);
  const MessagePoint p = layout.GetCellPos(&state, 0);
  const int wanted[] = {51, 76, 102, 127, 153, 178, 204, 229, 255};
  for (int frame = 0; frame < 9; ++frame) {
    Surface got = Destination();
    Surface want = Destination();
    EXPECT_EQ(layout.BlitFade(&state, got.get(), 30, 40, text.get(), 255), 1);
    want->BitBltAlpha(30 + p.x, 40 + p.y, 21, 21, text.get(), p.x, p.y, wanted[frame]);
    EXPECT_TRUE(harness.Matches(harness.Snapshot(*want), *got)) << "frame " << frame;
    EXPECT_EQ(state.cells[0].fade, frame + 2);
  }
  EXPECT_EQ(CMessageLayout::IsAllShown(&state), 1);
}

TEST_F(FadeTest, AShownCellAtFullAlphaIsCopiedByItsPlane) {
  OneCell(&state, 10);
  const MessagePoint p = layout.GetCellPos(&state, 0);
  Surface got = Destination();
  Surface want = Destination();
  layout.BlitFade(&state, got.get(), 30, 40, text.get(), 255);
  want->BitBlt(30 + p.x, 40 + p.y, 21, 21, text.get(), p.x, p.y, 2);
  EXPECT_TRUE(harness.Matches(harness.Snapshot(*want), *got));
  // The per-pixel copy marks the screen dirty; an opacity blend would not.
  blit_test::ExpectDirty(harness, *got, RECT{30 + p.x, 40 + p.y, 30 + p.x + 21, 40 + p.y + 21});
  EXPECT_EQ(state.cells[0].fade, 10);
}

TEST_F(FadeTest, AShownCellOfAWindowAtAlpha150HasOpacity127) {
  OneCell(&state, 10);
  const MessagePoint p = layout.GetCellPos(&state, 0);
  Surface got = Destination();
  layout.BlitFade(&state, got.get(), 0, 0, text.get(), 150);
  for (int opacity : {126, 127, 128}) {
    Surface want = Destination();
    want->BitBltAlpha(p.x, p.y, 21, 21, text.get(), p.x, p.y, opacity);
    EXPECT_EQ(harness.Matches(harness.Snapshot(*want), *got) ? 1 : 0, opacity == 127 ? 1 : 0) << opacity;
  }
}

TEST_F(FadeTest, AHiddenCellDrawsNothingAndStaysHidden) {
  OneCell(&state, 0);
  Surface got = Destination();
  const auto before = harness.Snapshot(*got);
  layout.BlitFade(&state, got.get(), 0, 0, text.get(), 255);
  EXPECT_TRUE(harness.Matches(before, *got));
  EXPECT_EQ(state.cells[0].fade, 0);
}

TEST_F(FadeTest, RubyWaitsForItsFirstCellsFade) {
  OneCell(&state, 0);
  state.rubyCount = 1;
  state.ruby[0].used = 1;
  std::strcpy(state.ruby[0].text, "ab");
  state.ruby[0].fade = 1;  // the run says it has started, its cell has not
  Surface got = Destination();
  const auto before = harness.Snapshot(*got);
  layout.BlitFade(&state, got.get(), 0, 0, text.get(), 255);
  EXPECT_TRUE(harness.Matches(before, *got)) << "ruby drawn before its cell";

  ASSERT_EQ(CMessageLayout::SetCellFade(&state, 0, 1), 1);
  EXPECT_EQ(state.ruby[0].fade, 1);
  Surface faded = Destination();
  layout.BlitFade(&state, faded.get(), 0, 0, text.get(), 255);
  // The cell moved to step 2 in this frame, and the ruby follows it at 51.
  Surface want = Destination();
  const MessagePoint c = layout.GetCellPos(&state, 0);
  want->BitBltAlpha(c.x, c.y, 21, 21, text.get(), c.x, c.y, 51);
  for (int j = 0; j < 2; ++j) {
    const MessagePoint r = layout.GetRubyCharPos(&state, 0, j);
    want->BitBltAlpha(r.x - 1, r.y - 1, 7, 14, text.get(), r.x - 1, r.y - 1, 51);
  }
  EXPECT_TRUE(harness.Matches(harness.Snapshot(*want), *faded));
}

TEST_F(FadeTest, DamagedRecordsStayInsideTheRecordAndTheSurfaces) {
  struct Case {
    const char* name;
    int32_t count, rubyCount, first, fade, size, line, x;
  } cases[] = {
      {"count past the cells", 100000, 0, 0, 5, 20, 0, 0},
      {"negative count", -7, 0, 0, 5, 20, 0, 0},
      {"ruby past the table", 1, 5000, 0, 5, 20, 0, 0},
      {"ruby on a cell outside", 1, 1, 123456, 10, 20, 0, 0},
      {"ruby on a negative cell", 1, 1, -3, 10, 20, 0, 0},
      {"huge step", 1, 0, 0, 0x7FFFFFFF, 20, 0, 0},
      {"huge size", 1, 0, 0, 10, 0x7FFFFFF0, 0, 0},
      {"line past the tables", 1, 0, 0, 4, 20, 5000, 0},
      {"far off the surface", 1, 0, 0, 4, 20, -90, -0x7FFFFFF0},
  };
  for (const Case& c : cases) {
    auto s = std::make_unique<WindowTextState>();
    for (MessageCell& cell : s->cells) {
      cell.fade = c.fade;
      cell.size = c.size;
      cell.line = c.line;
      cell.x = c.x;
    }
    s->count = c.count;
    s->rubyCount = c.rubyCount;
    for (RubyRun& run : s->ruby) {
      run.first = c.first;
      run.fade = 1;
      std::memset(run.text, 'x', sizeof run.text);  // not terminated
    }
    Surface d = Destination();
    EXPECT_EQ(layout.BlitFade(s.get(), d.get(), 10, 10, text.get(), 255), 1) << c.name;
    EXPECT_EQ(layout.BlitFade(s.get(), d.get(), 10, 10, text.get(), 77), 1) << c.name;
    CMessageLayout::ShowAll(s.get());
    EXPECT_EQ(CMessageLayout::IsAllShown(s.get()), 1) << c.name;
  }
}

TEST(MessageShowAll, AnswersWhetherSomethingWasRevealed) {
  struct Case {
    const char* name;
    std::vector<int> fades;
    int reveal;
    int answer;
    int allShownBefore;
  } cases[] = {
      {"all shown", {10, 10, 10}, 3, 0, 1},
      {"one fading", {10, 4, 10}, 3, 0, 0},
      {"one hidden, not yet revealed", {10, 10, 0}, 2, 1, 0},
      {"shown but reveal index behind", {10, 10}, 0, 1, 1},
      {"empty buffer", {}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    WindowTextState s;
    s.count = static_cast<int>(c.fades.size());
    for (size_t i = 0; i < c.fades.size(); ++i) s.cells[i].fade = c.fades[i];
    s.revealIndex = c.reveal;
    s.rubyCount = 1;
    s.ruby[0].first = 0;
    EXPECT_EQ(CMessageLayout::IsAllShown(&s), c.allShownBefore) << c.name;
    EXPECT_EQ(CMessageLayout::ShowAll(&s), c.answer) << c.name;
    EXPECT_EQ(s.revealIndex, s.count) << c.name;
    for (int i = 0; i < s.count; ++i) EXPECT_EQ(s.cells[i].fade, 10) << c.name;
    EXPECT_EQ(s.ruby[0].fade, s.count > 0 ? 10 : 0) << c.name;
    EXPECT_EQ(CMessageLayout::IsAllShown(&s), 1) << c.name;
    EXPECT_EQ(CMessageLayout::ShowAll(&s), 0) << c.name;
  }
}

TEST(MessageSetCellFade, RefusesCellsOutsideTheCount) {
  WindowTextState s;
  s.count = 2;
  s.rubyCount = 2;
  s.ruby[0].first = 1;
  s.ruby[1].first = 0;
  EXPECT_EQ(CMessageLayout::SetCellFade(&s, 2, 1), 0);
  EXPECT_EQ(CMessageLayout::SetCellFade(&s, -1, 1), 0);
  EXPECT_EQ(s.cells[2].fade, 0);
  EXPECT_EQ(CMessageLayout::SetCellFade(&s, 1, 3), 1);
  EXPECT_EQ(s.cells[1].fade, 3);
  EXPECT_EQ(s.ruby[0].fade, 3);
  EXPECT_EQ(s.ruby[1].fade, 0);
}

class StyledDrawTest : public ::testing::Test {
 protected:
  StyledDrawTest() : harness(8888, false) {
    EXPECT_EQ(styled.Init(nullptr), 1);
    styled.SetGlyphSource(SolidGlyph, nullptr);
    EXPECT_EQ(edged.Create(), 1);
    layout.SetRenderers(&styled, &edged);
  }
  // The character drawn straight through the renderer, as the layout should have drawn it.
  void Direct(CDirectDrawSurface* s, const char* character, int x, int y, int w, int h) {
    styled.SetSize(w, h);
    styled.SetPos(x, y);
    styled.DrawText(s, character);
  }
  Harness harness;
  CTextRenderer styled;
  CFontDIB edged;
  CMessageLayout layout;
};

TEST_F(StyledDrawTest, DrawStringBreaksAtCrAndAdvancesHalfForSingleBytes) {
  Surface got = harness.Make(200, 120);
  ASSERT_EQ(layout.DrawString("AB\r\nC", got.get(), 30, 20, 20, 255, 0, 0), 1);
  Surface want = harness.Make(200, 120);
  styled.SetColor(255, 0, 0);
  Direct(want.get(), "A", 30, 20, 20, 20);
  Direct(want.get(), "B", 40, 20, 20, 20);
  Direct(want.get(), "C", 30, 40, 20, 20);
  EXPECT_TRUE(harness.Matches(harness.Snapshot(*want), *got));
  // Something was drawn at all (the glyph is not empty).
  EXPECT_NE(got->GetAlphaPlane()->GetRow(21)[31], 0);
}

TEST_F(StyledDrawTest, DrawStringNeedsADirectDrawSurface) {
  CDirectDrawSurface none;
  EXPECT_EQ(layout.DrawString("A", &none, 0, 0, 20, 0, 0, 0), 0);
  CMessageLayout bare;
  Surface s = harness.Make(20, 20);
  EXPECT_EQ(bare.DrawString("A", s.get(), 0, 0, 20, 0, 0, 0), 0);
}

TEST_F(StyledDrawTest, RenderSmallDrawsAt19PixelsFromTheMovedOrigin) {
  layout.SetOrigin(100, 50);
  WindowTextState s;
  layout.AddString(&s, u8"あA"_sj, 3);
  layout.Relayout(&s, 15);
  ASSERT_EQ(s.count, 2);
  ASSERT_EQ(s.cells[0].size, 15);
  Surface got = harness.Make(300, 200);
  ASSERT_EQ(layout.RenderSmall(&s, got.get(), 10, 5, 0, 1), 1);
  Surface want = harness.Make(300, 200);
  styled.SetColor(0, 0, 0);
  styled.SetStyle(layout.GetRendererStyle());
  for (int i = 0; i < 2; ++i) {
    const MessagePoint p = layout.GetCellPos(&s, i);
    Direct(want.get(), s.cells[i].character, p.x - 100 + 10, p.y - 50 + 5, 19, 19);
  }
  EXPECT_TRUE(harness.Matches(harness.Snapshot(*want), *got));
  EXPECT_EQ(styled.GetCellWidth(), 19);
  EXPECT_EQ(styled.GetCellHeight(), 19);
}

TEST_F(StyledDrawTest, FontsAreFoundInTheHorizontalListAndTakenFromTheMatchingOne) {
  const int n = styled.GetHorizontalFaceCount();
  if (n < 2 || styled.GetVerticalFaceCount() < 2) GTEST_SKIP() << "fewer than two Japanese faces are installed";
  const std::string second = styled.GetHorizontalFace(1)->lfFaceName;
  EXPECT_EQ(layout.FindFont(second.c_str()), 1);
  EXPECT_EQ(layout.FindFont("no such face"), 0);
  layout.SetVertical(1);
  EXPECT_EQ(styled.GetEscapement(), 2700);
  layout.SetFont(second.c_str());
  EXPECT_STREQ(layout.GetFontName(), styled.GetVerticalFace(1)->lfFaceName);
  layout.SetVertical(0);
  EXPECT_EQ(styled.GetEscapement(), 0);
  layout.SetFont("no such face");
  EXPECT_STREQ(layout.GetFontName(), styled.GetHorizontalFace(0)->lfFaceName);
  layout.SetFontByIndex(n, 0);
  EXPECT_STREQ(layout.GetFontName(), styled.GetHorizontalFace(0)->lfFaceName);
}

// Icon pictures from memory: a white 10 x 10 square, opaque, for every name but "missing".
class IconLoader : public CObjectLoader {
 public:
  IconLoader() {
    DirectDrawCreate(nullptr, &m_directDraw, nullptr);
    m_directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  }
  ~IconLoader() override { m_directDraw->Release(); }
  int ReadFile(const char*, int, std::vector<BYTE>*) override { return 0; }
  int LoadSurface(const char* name, CDirectDrawSurface* surface) override {
    names.emplace_back(name);
    if (std::string(name) == "missing.png") return 0;
    if (surface->CreateSurface(m_directDraw, 10, 10, DDSCAPS_SYSTEMMEMORY, 8888) != 0) return 0;
    surface->FillRect(0, 0, 10, 10, 255, 255, 255);
    surface->GetAlphaPlane()->Fill(255);
    return 1;
  }
  int GreyFilter(CDirectDrawSurface*) override { return 0; }
  std::vector<std::string> names;

 private:
  IDirectDraw* m_directDraw = nullptr;
};

TEST_F(StyledDrawTest, IconsAreDecodedOnceAndScaledToTheCell) {
  IconLoader loader;
  layout.SetIconLoader(&loader);
  const char list[] = "no,name,file\r\n1,star,star.png\r\n2,gone,missing.png\r\n";
  layout.ReadIconList(list, sizeof list - 1);
  WindowTextState s;
  ASSERT_EQ(layout.AddIcon(&s, "star", 4), 1);
  ASSERT_EQ(layout.AddIcon(&s, "gone", 4), 1);
  ASSERT_EQ(layout.AddIcon(&s, "star", 4), 1);
  Surface got = harness.Make(200, 100);
  for (int pass = 0; pass < 3; ++pass) ASSERT_EQ(layout.Render(&s, got.get(), 0, 0, 0, 1), 1);
  EXPECT_EQ(loader.names, (std::vector<std::string>{"star.png", "missing.png"}));
  // The 10-pixel picture fills the 20-pixel cell, and the unloadable icon draws nothing.
  for (int i = 0; i < 3; ++i) {
    const MessagePoint p = layout.GetCellPos(&s, i);
    const BYTE* row = got->GetAlphaPlane()->GetRow(p.y + 10);
    EXPECT_EQ(row[p.x + 10] != 0, i != 1) << i;
  }
  const MessagePoint first = layout.GetCellPos(&s, 0);
  EXPECT_EQ(got->GetAlphaPlane()->GetRow(first.y + 17)[first.x + 17], 255);
  EXPECT_EQ(got->GetAlphaPlane()->GetRow(first.y + 21)[first.x + 5], 0);
  // A new list drops the pictures.
  layout.ReadIconList(list, sizeof list - 1);
  layout.Render(&s, got.get(), 0, 0, 0, 1);
  EXPECT_EQ(loader.names.size(), 4u);
}

bool IpaFontsInstalled() {
  // The platform lists the standard faces under their game names only when the IPA fonts
  // stand behind them.
  bool found = false;
  EnumFontFamiliesA(
      nullptr, nullptr,
      [](const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM data) -> int {
        if (std::string(lf->lfFaceName) == u8"ＭＳ ゴシック"_sj) *reinterpret_cast<bool*>(data) = true;
        return 1;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The golden pictures: a window of mixed text rendered with the real fonts, compared pixel by
// pixel with the reference in testdata/. CORVINWICK_REGENERATE_GOLDEN=1 rewrites the
// reference instead (see README.md).
class GoldenTest : public ::testing::TestWithParam<int> {};

TEST_P(GoldenTest, MixedTextMatchesTheReference) {
  if (!IpaFontsInstalled()) GTEST_SKIP() << "the IPA fonts are not installed";
  const int vertical = GetParam();
  Harness harness(8888, false);
  CTextRenderer styled;
  ASSERT_EQ(styled.Init(nullptr), 1);
  CFontDIB edged;
  ASSERT_EQ(edged.Create(), 1);
  IconLoader loader;
  CMessageLayout layout;
  layout.SetRenderers(&styled, &edged);
  layout.SetIconLoader(&loader);
  const char list[] = "no,name,file\r\n1,star,star.png\r\n";
  layout.ReadIconList(list, sizeof list - 1);
  // A vertical window's face is the "@" twin, as the script's font choice gives it.
  layout.SetFontName(vertical ? u8"@ＭＳ ゴシック"_sj : u8"ＭＳ ゴシック"_sj);
  layout.SetFontSize(20);
  layout.SetOrigin(4, 2);
  const int width = vertical ? 84 : 610;
  const int height = vertical ? 610 : 84;
  layout.SetArea(0, width, height);
  WindowTextState s;
  s.vertical = vertical;
  const std::string base = u8"漢字"_sj;
  const std::string ruby = u8"かんじ"_sj;
  // 27 columns (single bytes count half, the icon none), then a hanging full stop; the
  // second line has the brackets and the long-vowel mark that a vertical window turns.
  const std::string rest = u8"はABCDひらがなとカタカナの混ざった文を書いてみるよ。\r\n「ゴール」の行、Ruby。"_sj;
  ASSERT_EQ(layout.AddRubyText(&s, base.data(), base.size(), ruby.data(), ruby.size()), 1);
  ASSERT_EQ(layout.AddIcon(&s, "star", 4), 1);
  ASSERT_EQ(layout.AddString(&s, rest.data(), rest.size()), 1);
  ASSERT_EQ(s.cells[28].line, 0) << "the full stop hangs on the first line";

  Surface surface = harness.Make(width, height);
  ASSERT_EQ(layout.RenderAtOrigin(&s, surface.get(), 0, 1), 1);
  const auto image = harness.Snapshot(*surface);
  std::vector<uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t v = image.Get(x, y);
      const int r = v >> 16 & 255, g = v >> 8 & 255, b = v & 255;
      // Black glyphs, white edges and a white icon: every pixel is a grey.
      ASSERT_TRUE(r == g && g == b) << "(" << x << ", " << y << ") is 0x" << std::hex << v;
      pixels.push_back(static_cast<uint8_t>(b));
      pixels.push_back(image.alpha[static_cast<size_t>(y) * width + x]);
    }
  }
  const std::string path = std::string(CORVINWICK_SOURCE_DIR) + "/scene/message/testdata/golden-" +
                           (vertical ? "vertical" : "horizontal") + ".png";
  const char* regenerate = std::getenv("CORVINWICK_REGENERATE_GOLDEN");
  if (regenerate != nullptr && std::string(regenerate) == "1") {
    ASSERT_TRUE(grey_alpha_png::Write(path, width, height, pixels));
    GTEST_SKIP() << "rewrote " << path;
  }
  int w = 0, h = 0;
  std::vector<uint8_t> want;
  ASSERT_TRUE(grey_alpha_png::Read(path, &w, &h, &want)) << "cannot read " << path;
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, height);
  size_t inked = 0;
  for (size_t i = 0; i < pixels.size(); i += 2) {
    if (pixels[i + 1] != 0) ++inked;
    if (pixels[i] != want[i] || pixels[i + 1] != want[i + 1]) {
      const size_t k = i / 2;
      FAIL() << "pixel (" << k % width << ", " << k / width << ") is grey " << int{pixels[i]} << " alpha "
             << int{pixels[i + 1]} << ", the reference says " << int{want[i]} << " alpha " << int{want[i + 1]};
    }
  }
  EXPECT_GT(inked, pixels.size() / 20);
}

INSTANTIATE_TEST_SUITE_P(Directions, GoldenTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param ? "Vertical" : "Horizontal");
                         });

// A vertical window's glyphs stand upright in their cells: the long-vowel mark as a
// standing bar inside the cell its layout gave it, the single-byte letter lying turned in
// its half-high cell; and the edged renderer is horizontal again for whoever draws next.
TEST(MessageRenderVertical, GlyphsFollowTheBufferAndTheRendererIsFlatAfterwards) {
  if (!IpaFontsInstalled()) GTEST_SKIP() << "the IPA fonts are not installed";
  Harness harness(8888, false);
  CTextRenderer styled;
  ASSERT_EQ(styled.Init(nullptr), 1);
  CFontDIB edged;
  CMessageLayout layout;
  layout.SetRenderers(&styled, &edged);
  layout.SetFontName(u8"ＭＳ ゴシック"_sj);
  layout.SetFontSize(30);
  layout.SetArea(0, 100, 200);
  // The box of the black text's ink on the layer.
  auto ink = [&](CDirectDrawSurface& s) {
    RECT r{s.GetWidth(), s.GetHeight(), 0, 0};
    for (int y = 0; y < s.GetHeight(); ++y)
      for (int x = 0; x < s.GetWidth(); ++x) {
        if (s.GetAlphaPlane()->GetRow(y)[x] < 128 || (harness.Pixel(s, x, y) & 0xFF) > 96) continue;
        r.left = std::min<LONG>(r.left, x);
        r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1);
        r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
    return r;
  };
  // One character in a window of the given direction: its cell's position and its ink.
  auto draw = [&](const std::string& text, int vertical, MessagePoint* cell) {
    WindowTextState s;
    s.vertical = vertical;
    EXPECT_EQ(layout.AddString(&s, text.data(), text.size()), 1);
    Surface surface = harness.Make(100, 200);
    EXPECT_EQ(layout.RenderAtOrigin(&s, surface.get(), 0, 1), 1);
    EXPECT_EQ(edged.GetVertical(), 0);
    *cell = layout.GetCellPos(&s, 0);
    return ink(*surface);
  };
  const std::string bar = u8"ー"_sj;
  for (int vertical = 0; vertical < 2; ++vertical) {
    SCOPED_TRACE(vertical);
    MessagePoint at;
    const RECT b = draw(bar, vertical, &at);
    ASSERT_LT(b.left, b.right);
    const int w = b.right - b.left, h = b.bottom - b.top;
    EXPECT_GT(vertical ? h : w, 3 * (vertical ? w : h)) << "the bar lies along the line";
    EXPECT_GE(b.left, at.x);
    EXPECT_GE(b.top, at.y);
    EXPECT_LE(b.right, at.x + 31);
    EXPECT_LE(b.bottom, at.y + 31);
    const RECT l = draw("l", vertical, &at);
    ASSERT_LT(l.left, l.right);
    // Along the line the letter keeps to its half cell (15 pixels and the gap).
    if (vertical) {
      EXPECT_GE(l.top, at.y);
      EXPECT_LE(l.bottom, at.y + 16);
      EXPECT_GT(l.right - l.left, 3 * (l.bottom - l.top)) << "the letter lies turned";
    } else {
      EXPECT_GE(l.left, at.x);
      EXPECT_LE(l.right, at.x + 16);
      EXPECT_GT(l.bottom - l.top, 3 * (l.right - l.left));
    }
  }
}

TEST(MessageLoadColors, TakesTheColoursAndTheSwitchFromTheSettings) {
  std::vector<BYTE> settings(200, 0);
  settings[128] = 1;
  settings[129] = 2;
  settings[130] = 3;
  settings[132] = 1;
  settings[136] = 7;
  settings[137] = 8;
  settings[138] = 9;
  CMessageLayout layout;
  EXPECT_EQ(layout.LoadColors(settings.data(), 138), 0);
  EXPECT_EQ(layout.GetRed(), 255);
  EXPECT_EQ(layout.LoadColors(settings.data(), settings.size()), 1);
  EXPECT_EQ(layout.GetRed(), 1);
  EXPECT_EQ(layout.GetGreen(), 2);
  EXPECT_EQ(layout.GetBlue(), 3);
  EXPECT_EQ(layout.GetReadColorSwitch(), 1);
  EXPECT_EQ(layout.GetReadRed(), 7);
  EXPECT_EQ(layout.GetReadGreen(), 8);
  EXPECT_EQ(layout.GetReadBlue(), 9);
}

}  // namespace
