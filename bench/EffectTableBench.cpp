// Building the lookup tables for the game's size, once per run before the window opens.
#include <benchmark/benchmark.h>

#include "framework/util/CEffectTable.h"

static void BM_EffectTableBuild(benchmark::State& state) {
  for (auto _ : state) {
    CEffectTable table;
    table.Build(800, 600);
    benchmark::DoNotOptimize(table.RingPattern());
  }
}
BENCHMARK(BM_EffectTableBuild)->Unit(benchmark::kMillisecond);
