// What a disguised movie costs before it plays: its data read back through the disguise view
// and written to the plain copy the stream opens, for a 16 MiB file behind a 54-byte key
// ("bytes_per_second" is the movie's data copied per second).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "scene/movie/CDisguisedMovie.h"

namespace {

void CopyDisguised(benchmark::State& state) {
  std::random_device random;
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("bench-disguise-" + std::to_string(random()));
  const std::string stored = base.string() + ".bmp", copy = base.string() + ".mpg";
  std::vector<BYTE> key(54, 0x42);
  std::vector<BYTE> movie(16u << 20);
  for (size_t i = 0; i < movie.size(); ++i) movie[i] = static_cast<BYTE>(i * 31 + (i >> 12));
  {
    std::vector<BYTE> bytes = CDisguisedMovie::Disguise(movie, key);
    std::ofstream out(stored, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  for (auto _ : state) {
    CDisguisedMovie view;
    if (view.Open(stored.c_str(), key) != CDisguisedMovie::kOk || view.CopyTo(copy.c_str()) != CDisguisedMovie::kOk) {
      state.SkipWithError("the disguised file does not copy");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(movie.size()));
  std::error_code ec;
  std::filesystem::remove(stored, ec);
  std::filesystem::remove(copy, ec);
}

}  // namespace

BENCHMARK(CopyDisguised)->Unit(benchmark::kMillisecond);
