// One frame of each weather kind at its fullest: 1999 particles spread over their paths, drawn
// onto an 800 x 600 back buffer, in the 32-bit and the 16-bit display formats. The leaves use
// sheets of the script's frame sizes and the snow flakes of 32 x 32. The frame budget is 33 ms;
// each kind should stay under a tenth of it.
#include <benchmark/benchmark.h>

#include <memory>
#include <type_traits>

#include "platform/base/Crt.h"
#include "scene/effect/CEasyLeaf.h"
#include "scene/effect/CEasyRain.h"
#include "scene/effect/CEasySnow.h"
#include "scene/effect/testing/WeatherTestWorld.h"

namespace {

template <typename Effect>
bool Dress(Effect&, weather_test::Display&) {
  return true;
}

template <>
bool Dress(CEasySnow& e, weather_test::Display& d) {
  return d.Make(e.GetSprite(0), 32, 32, 0x303030, 255) && d.Make(e.GetSprite(1), 32, 32, 0x404040, 255) &&
         d.Make(e.GetSprite(2), 32, 32, 0x202020, 255);
}

template <>
bool Dress(CEasyLeaf& e, weather_test::Display& d) {
  bool made = d.Make(e.GetSprite(0), 480, 64, 0xA05020, 255) && d.Make(e.GetSprite(1), 640, 80, 0x906010, 255) &&
              d.Make(e.GetSprite(2), 896, 48, 0x703010, 255);
  return made;
}

template <typename Effect>
void WeatherFrame(benchmark::State& state) {
  weather_test::Display display(static_cast<int>(state.range(0)));
  auto target = display.Surface(800, 600, 0x304060, 0);
  auto effect = std::make_unique<Effect>();
  if (!target || !Dress(*effect, display)) {
    state.SkipWithError("no display");
    return;
  }
  crt::srand(1);
  effect->SetCount(CEasyWeather::kMaxCount);
  effect->Reset(target.get(), 1);
  if constexpr (std::is_same_v<Effect, CEasyLeaf>) effect->SetScriptSprites();
  effect->SetVisible(1);
  for (auto _ : state) {
    effect->OnDraw();
    benchmark::DoNotOptimize(target->Lock());
    target->Unlock();
  }
}

BENCHMARK_TEMPLATE(WeatherFrame, CEasyRain)->Arg(8888)->Arg(565)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(WeatherFrame, CEasySnow)->Arg(8888)->Arg(565)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(WeatherFrame, CEasyLeaf)->Arg(8888)->Arg(565)->Unit(benchmark::kMillisecond);

}  // namespace
