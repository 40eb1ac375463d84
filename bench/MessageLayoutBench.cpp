// The layout pass over a full message window: 400 cells of mixed text (kana and kanji lines
// with kinsoku marks, single-byte words, script line ends and automatic breaks, two icons and
// ruby). Every append lays the whole buffer out again, so a window filled one command at a
// time costs a pass per command; the frame budget is 33 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/base/Cp932.h"
#include "scene/message/CMessageLayout.h"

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

}  // namespace
