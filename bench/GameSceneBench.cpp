// The game screen's busy frame, as the task and the message display draw it onto the back
// buffer: ten 800 x 600 image objects with alpha planes (one of them moving, so the scene
// cache cannot be used), two zoom views, three windows fading text in and the letterbox
// rising. The frame budget is 33 ms; the target is a tenth of it, about 60 times one memcpy
// of an 800 x 600 frame, and the counter "memcpys" gives the frame in those units. The still
// frame is the same scene with nothing moving: one copy of the scene cache and the windows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/testing/PictureTestData.h"
#include "game/main/CGameMain.h"
#include "game/main/WindowFields.h"
#include "game/testing/SceneTestApp.h"

namespace {

constexpr size_t kFrameBytes = size_t{800} * 600 * 4;

// Seconds of one memcpy of an 800 x 600 frame of 4-byte pixels, between buffers of that size.
double MemcpySeconds() {
  std::vector<BYTE> from(kFrameBytes), to(kFrameBytes);
  for (size_t i = 0; i < kFrameBytes; ++i) from[i] = static_cast<BYTE>(i * 7);
  constexpr int kRounds = 200;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    std::memcpy(to.data(), from.data(), kFrameBytes);
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  benchmark::DoNotOptimize(to.data());
  return spent.count() / kRounds;
}

uint8_t Body(int x, int y) {
  const double dx = (x - 400.0) / 240.0, dy = (y - 300.0) / 270.0;
  const double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * 40.0;
  return static_cast<uint8_t>(std::clamp(edge * 255.0, 0.0, 255.0));
}

scene_test::Members Pictures() {
  scene_test::Members pictures;
  for (int i = 0; i < 10; ++i) {
    const auto tint = static_cast<uint8_t>(i * 25);
    pictures.push_back({"chara" + std::to_string(i) + ".png",
                        picture_test::PngRgba(
                            800, 600,
                            [tint](int x, int y) {
                              return picture_test::Rgb{static_cast<uint8_t>(x ^ tint), static_cast<uint8_t>(y),
                                                       tint};
                            },
                            Body)});
  }
  pictures.push_back({"adv_win.bmp", picture_test::Bmp24(
                                         800, 150, [](int, int) { return picture_test::Rgb{20, 20, 70}; },
                                         [](int, int) { return uint8_t{200}; })});
  return pictures;
}

// The busy scene in the game's arrays; `moving` 0 leaves it still.
void BuildScene(CGameMain& main, int moving) {
  main.CreateImageObjects(10);
  for (int i = 0; i < 10; ++i) {
    ImageObjectRecord* record = main.GetImageObject(i);
    CObjectManager::LoadImage(record, ("chara" + std::to_string(i) + ".png").c_str());
    CObjectManager::SetVisible(record, 1);
    CObjectManager::SetPos(record, i * 40 - 200, 0);
  }
  if (moving) {
    ImageObjectRecord* mover = main.GetImageObject(4);
    mover->positionMover = MoverRecord{-100, 0, 300, 0};
    mover->positionMover.stepCount = 1 << 30;
    mover->positionMover.active = 1;
  }
  main.CreateZoomObjects(2);
  for (int i = 0; i < 2; ++i) {
    ZoomObjectRecord* zoom = main.GetZoomObject(i);
    CObjectManager::SetVisible(zoom, 1);
    CObjectManager::SetZoomDst(zoom, i * 400 + 20, 420, 300, 160);
    CObjectManager::SetZoomSrc(zoom, 200, 100, 400, 300);
  }
  const std::string line(60, 'a');
  for (int w = 0; w < CGameMain::kWindowCount; ++w) {
    WindowTextState* text = main.GetWindowText(w);
    WindowFields fields = window_fields::Read(*text);
    fields.y = 450 - 150 * w;
    fields.style.frameOff = 0;
    fields.style.sizes[0] = 20;
    fields.style.originX = 40;
    fields.style.originY = 30;
    window_fields::Write(fields, text);
    main.ApplyWindowStyle(w);
    main.GetMessageLayout().AddString(text, line.data(), line.size());
  }
  main.SetSetting(CGameMain::kSettingTextSpeed, 9);
  if (moving) main.SetLetterbox(1, 0);
  main.SetSceneAnimating(1);
}

// Every cell of the three windows fading in again, and the letterbox rising again.
void Restart(CGameMain& main) {
  for (int w = 0; w < CGameMain::kWindowCount; ++w) {
    WindowTextState* text = main.GetWindowText(w);
    for (int c = 0; c < text->count; ++c) CMessageLayout::SetCellFade(text, c, 1 + c % 9);
    text->revealIndex = 0;
  }
}

void Frame(benchmark::State& state, int moving) {
  const double memcpySeconds = MemcpySeconds();
  scene_test::SceneApp app(8888, Pictures());
  if (!app.IsOpen()) {
    state.SkipWithError("no display or archives");
    return;
  }
  CGameMain& main = app.Main();
  BuildScene(main, moving);
  for (int w = 1; w < CGameMain::kWindowCount; ++w) main.GetWindowSurface(w)->image.Create(800, 150, DDSCAPS_SYSTEMMEMORY);
  for (int w = 1; w < CGameMain::kWindowCount; ++w) {
    main.GetWindowSurface(w)->image.BitBlt(0, 0, 800, 150, &main.GetWindowSurface(0)->image, 0, 0, 0);
  }
  auto back = scene_test::SceneApp::Make(800, 600, 0, 0, 0);
  int frame = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (++frame % 10 == 0) Restart(main);
    if (moving && main.GetLetterboxLevel() == CGameMain::kLetterboxFull) {
      main.SetLetterbox(0, 1);
      main.SetLetterbox(1, 0);
    }
    main.DrawScene(back.get(), 1, 1);
    main.DrawEyes(back.get());
    main.DrawZoomObjects(back.get());
    main.DrawWindows(back.get());
    benchmark::DoNotOptimize(back->Lock());
    back->Unlock();
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  const double perFrame = spent.count() / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["memcpys"] = memcpySeconds > 0 ? perFrame / memcpySeconds : 0.0;
  back.reset();
}

void GameBusyFrame(benchmark::State& state) { Frame(state, 1); }
void GameStillFrame(benchmark::State& state) { Frame(state, 0); }

BENCHMARK(GameBusyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(GameStillFrame)->Unit(benchmark::kMillisecond);

}  // namespace
