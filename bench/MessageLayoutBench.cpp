// The layout pass over a full message window: 400 cells of mixed text (kana and kanji lines
// with kinsoku marks, single-byte words, script line ends and automatic breaks, two icons and
// ruby). Every append lays the whole buffer out again, so a window filled one command at a
// time costs a pass per command; the frame budget is 33 ms. Then the drawing: Render of that
// window into its 800 x 600 text surface (once per change of the text), and one frame of the
// fade copy of three such windows onto the screen, all 1,200 cells fading at once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "framework/image/CDirectDrawSurface.h"
#include "platform/base/Cp932.h"
#include "platform/display/DirectDraw.h"
#include "scene/message/CMessageLayout.h"
#include "scene/text/CFontDIB.h"
#include "scene/text/CTextRenderer.h"

namespace {

std::string Sj(const char* s) { return s; }

// A window filled to its 400 cells.
std::unique_ptr<WindowTextState> FullWindow(CMessageLayout* layout) {
  auto state = std::make_unique<WindowTextState>();
  const std::string line = Sj(u8"今日は朝から雨が降っている。「傘を持ってきたか」と彼女が窓の外を見て聞いた、"_sj);
  const std::string base = Sj(u8"薄暗"_sj);
  const std::string ruby = Sj(u8"うすぐら"_sj);
  while (state->count < WindowTextState::kMaxCells) {
    const int before = state->count;
    layout->AddString(state.get(), line.data(), line.size());
    layout->AddString(state.get(), "Some single-byte words, ", 24);
    layout->AddIcon(state.get(), "heart", 5);
    layout->AddRubyText(state.get(), base.data(), base.size(), ruby.data(), ruby.size());
    layout->AddString(state.get(), "\r\n", 2);
    if (state->count == before) break;
  }
  return state;
}

void BM_MessageLayoutFullWindow(benchmark::State& bench) {
  CMessageLayout layout;
  const std::string icons = "no,name,file\r\n1,heart,heart.png\r\n";
  layout.ReadIconList(icons.data(), icons.size());
  auto state = FullWindow(&layout);
  for (auto _ : bench) {
    layout.Layout(state.get());
    benchmark::DoNotOptimize(state->cells[399].x);
  }
  bench.counters["cells"] = state->count;
}
BENCHMARK(BM_MessageLayoutFullWindow);

// The backlog shrinks each page it shows to 15-pixel text.
void BM_MessageRelayoutFullWindow(benchmark::State& bench) {
  CMessageLayout layout;
  auto state = FullWindow(&layout);
  int size = 15;
  for (auto _ : bench) {
    layout.Relayout(state.get(), size);
    size = size == 15 ? 16 : 15;
    benchmark::DoNotOptimize(state->lineHeights[0]);
  }
}
BENCHMARK(BM_MessageRelayoutFullWindow);

// The renderers and 800 x 600 surfaces of the 32-bit screen.
struct DrawWorld {
  DrawWorld() {
    DirectDrawCreate(nullptr, &directDraw, nullptr);
    directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    styled.Init(nullptr);
    edged.Create();
    layout.SetRenderers(&styled, &edged);
    if (const LOGFONTA* face = styled.GetHorizontalFace(0)) layout.SetFontName(face->lfFaceName);
    for (CDirectDrawSurface& s : surfaces) s.CreateSurface(directDraw, 800, 600, DDSCAPS_SYSTEMMEMORY, 8888);
  }
  ~DrawWorld() { directDraw->Release(); }
  IDirectDraw* directDraw = nullptr;
  CTextRenderer styled;
  CFontDIB edged;
  CMessageLayout layout;
  CDirectDrawSurface surfaces[4];  // three text surfaces and the screen
};

void BM_MessageRenderFullWindow(benchmark::State& bench) {
  DrawWorld world;
  auto state = FullWindow(&world.layout);
  for (auto _ : bench) {
    world.layout.RenderAtOrigin(state.get(), &world.surfaces[0], 0, 1);
    benchmark::ClobberMemory();
  }
  bench.counters["cells"] = state->count;
}
BENCHMARK(BM_MessageRenderFullWindow)->Unit(benchmark::kMillisecond);

void BM_MessageBlitFadeThreeWindows(benchmark::State& bench) {
  DrawWorld world;
  std::unique_ptr<WindowTextState> windows[3];
  for (int w = 0; w < 3; ++w) {
    windows[w] = FullWindow(&world.layout);
    world.layout.RenderAtOrigin(windows[w].get(), &world.surfaces[w], 0, 1);
  }
  int frame = 0;
  for (auto _ : bench) {
    // Every cell restarts its fade each nine frames, so that every frame copies 1,200 fading
    // cells (the slowest case: an opacity blend per cell).
    if (frame++ % 9 == 0) {
      for (auto& window : windows) {
        for (MessageCell& cell : window->cells) cell.fade = 1;
      }
    }
    for (int w = 0; w < 3; ++w) {
      world.layout.BlitFade(windows[w].get(), &world.surfaces[3], 0, 0, &world.surfaces[w], 255);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MessageBlitFadeThreeWindows)->Unit(benchmark::kMicrosecond);

}  // namespace
