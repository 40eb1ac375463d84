// One save and one load of a busy scene, as bytes: three full message windows and a full
// choice text, ten image objects and five zoom objects, twenty sound channels and a
// variable table of 400 numbers and 100 strings. The frame budget is 33 ms; each should stay
// well under it (the file is about 290 KB). The thumbnail's reduction of an 800 x 600 scene is
// measured apart.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/save/SaveFile.h"
#include "game/save/SaveThumbnail.h"

namespace {

std::unique_ptr<save_file::SaveFileContents> BusySave() {
  auto c = std::make_unique<save_file::SaveFileContents>();
  std::strcpy(c->scriptName, "main.txt");
  c->stack.top = 50;
  for (int i = 0; i < 50; ++i) std::strcpy(c->stack.scriptName[i], "sub.txt");
  for (WindowTextState* w : {&c->windows[0], &c->windows[1], &c->windows[2], &c->choiceText}) {
    w->count = WindowTextState::kMaxCells;
    for (int i = 0; i < WindowTextState::kMaxCells; ++i) {
      w->cells[i].character[0] = static_cast<char>(0x82);
      w->cells[i].character[1] = static_cast<char>(0xA0 + i % 80);
      w->cells[i].size = 24;
      w->cells[i].fade = 10;
    }
    w->rubyCount = WindowTextState::kMaxRuby;
  }
  c->images.resize(10);
  for (int i = 0; i < 10; ++i) {
    std::strcpy(c->images[i].pictureName, ("ch" + std::to_string(i) + ".bmp").c_str());
    c->images[i].priority = i;
    c->images[i].rotation.angle = 3.0 * i;
  }
  c->zooms.resize(5);
  for (int i = 0; i < save_file::kChannels; ++i) std::strcpy(c->channels[i].file, "se.ogg");
  c->numbers.resize(400);
  c->strings.resize(100);
  return c;
}

void BM_SaveFileEncode(benchmark::State& state) {
  auto c = BusySave();
  for (auto _ : state) {
    std::vector<BYTE> bytes = save_file::Encode(*c);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_SaveFileEncode)->Unit(benchmark::kMillisecond);

void BM_SaveFileDecode(benchmark::State& state) {
  std::vector<BYTE> bytes = save_file::Encode(*BusySave());
  auto out = std::make_unique<save_file::SaveFileContents>();
  for (auto _ : state) {
    if (!save_file::Decode(bytes.data(), bytes.size(), *out)) state.SkipWithError("the busy save was refused");
    benchmark::DoNotOptimize(out->images.data());
  }
}
BENCHMARK(BM_SaveFileDecode)->Unit(benchmark::kMillisecond);

void BM_SaveThumbnailReduce(benchmark::State& state) {
  std::vector<BYTE> scene(800 * 600 * 4);
  for (size_t i = 0; i < scene.size(); ++i) scene[i] = static_cast<BYTE>(i * 31);
  std::vector<BYTE> out(save_thumbnail::kSize);
  for (auto _ : state) {
    save_thumbnail::Reduce(scene.data(), 3200, 4, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_SaveThumbnailReduce)->Unit(benchmark::kMillisecond);

}  // namespace
