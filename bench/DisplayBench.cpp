// One present of the display, as the frame loop does it: CDraw::Present onto the primary and
// the look at the queue that shows it on the (headless) screen. The letterbox frame is the
// whole 1280 x 768 display with its bands, in full screen; the scaled frame is the whole
// 800 x 600 game area stretched into a 640 x 480 window (screen mode 1).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "framework/app/CQBLApp.h"
#include "framework/display/CDraw.h"
#include "platform/base/TestMode.h"
#include "platform/display/TestModeDisplay.h"

namespace {

// The application as the entry sets it up (800 x 600, letterbox display 1280 x 768), with a
// window of the game's style made here: the benchmark has no string resources for the
// window class.
class BenchApp : public CQBLApp {
 public:
  using CQBLApp::SetGameSize;
};

LRESULT CALLBACK BenchProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool RunApp(int screenMode, const std::function<void(BenchApp&, HWND)>& body) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  platform::test::Session session;
  WNDCLASSA wc{};
  wc.lpfnWndProc = BenchProc;
  wc.lpszClassName = "DisplayBench";
  if (!RegisterClassA(&wc)) return false;
  BenchApp app;
  app.SetGameSize(800, 600);
  app.SetScreenModeValue(screenMode);
  SetApp(&app);
  int w = 0, h = 0;
  app.GetScreenSize(&w, &h);
  RECT frame{0, 0, w, h};
  const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  HWND hwnd = CreateWindowExA(0, "DisplayBench", "bench", style, 100, 100, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
  bool ok = hwnd != nullptr;
  if (ok) {
    CDraw& draw = app.GetDraw();
    draw.SetLetterboxGeometry(1280, 768, 800, 600, 240, 84);
    draw.Init(hwnd, 800, 600, 0, DDSCAPS_SYSTEMMEMORY, 0, 1);
    ShowWindow(hwnd, SW_SHOW);
    body(app, hwnd);
    DestroyWindow(hwnd);
  }
  SetApp(nullptr);
  UnregisterClassA("DisplayBench", nullptr);
  return ok;
}

// A picture that is not one colour, so that nothing can take a short cut.
void Draw(CDirectDrawSurface* back) {
  BYTE* bits = back->Lock();
  if (!bits) return;
  for (int y = 0; y < back->GetHeight(); ++y) {
    BYTE* row = bits + static_cast<ptrdiff_t>(y) * back->GetPitch();
    for (int x = 0; x < back->GetWidth() * 4; ++x) row[x] = static_cast<BYTE>(x ^ y);
  }
  back->Unlock();
}

void Show() {
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

void BM_PresentLetterbox(benchmark::State& state) {
  bool ran = RunApp(0, [&](BenchApp& app, HWND) {
    CDraw& draw = app.GetDraw();
    Draw(draw.GetBackBuffer());
    if (draw.SetFullScreenLetterbox(1) != 0 || !draw.IsLetterbox()) {
      state.SkipWithError("no letterbox full screen");
      return;
    }
    for (auto _ : state) {
      draw.Present();
      Show();
    }
    draw.SetFullScreenLetterbox(0);
  });
  if (!ran) state.SkipWithError("no window");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PresentLetterbox)->Unit(benchmark::kMillisecond);

// The yardstick of the letterbox present: one memcpy of the bytes it presents (the whole
// 1280 x 768 display at 4 bytes a pixel), between buffers as large as a back buffer.
void BM_MemcpyLetterboxBytes(benchmark::State& state) {
  const size_t bytes = size_t{1280} * 768 * 4;
  std::vector<BYTE> from(bytes), to(bytes);
  for (size_t i = 0; i < bytes; ++i) from[i] = static_cast<BYTE>(i * 7);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(to.data());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_MemcpyLetterboxBytes)->Unit(benchmark::kMillisecond);

void BM_PresentScaled640x480(benchmark::State& state) {
  bool ran = RunApp(1, [&](BenchApp& app, HWND) {
    CDraw& draw = app.GetDraw();
    CDirectDrawSurface* back = draw.GetBackBuffer();
    Draw(back);
    for (auto _ : state) {
      // Something was drawn this frame: a window presents only then.
      back->AddDirtyRect(0, 0, 1, 1);
      draw.Present();
      Show();
    }
  });
  if (!ran) state.SkipWithError("no window");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PresentScaled640x480)->Unit(benchmark::kMillisecond);

}  // namespace
