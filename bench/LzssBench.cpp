// LZSS decoding against the physical limit (a memcpy of the same output size), and the
// encoder, on inputs shaped like the archives' contents.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "framework/archive/CArchiveFile.h"
#include "framework/archive/CLzssEncoder.h"
#include "framework/testing/LzssTestData.h"

namespace {

// 1 << 20 is 1,048,576 bytes. The picture is brought to this length too, so that it can be set
// beside the other kinds.
constexpr size_t kSize = 1 << 20;

// Kind 0 is text, 1 a picture, and any other value falls to random bytes. The Arg values at the
// registrations below rely on this numbering.
std::vector<uint8_t> Input(int kind) {
  switch (kind) {
    case 0:
      return lzss_test::ScriptText(kSize);
    case 1: {
      std::vector<uint8_t> picture = lzss_test::Picture(800, 437);
      // Cuts a longer picture or fills a shorter one with zero bytes, so the length no longer
      // depends on the 800 x 437 dimensions.
      picture.resize(kSize);
      return picture;
    }
    default:
      return lzss_test::Random(kSize, 5);
  }
}

// Must follow the numbering in Input, or the report labels a run with the wrong kind.
const char* KindName(int kind) { return kind == 0 ? "text" : kind == 1 ? "picture" : "random"; }

void BM_DecodeLzss(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const std::vector<uint8_t> input = Input(kind);
  std::vector<uint8_t> stream;
  CLzssEncoder encoder;
  // Encoding once before the loop keeps its cost out of the decoding time.
  encoder.Encode(input.data(), input.size(), stream);
  std::vector<uint8_t> out(input.size());
  for (auto _ : state) {
    CArchiveFile::DecodeLzss(stream.data(), static_cast<DWORD>(stream.size()), out.data(), static_cast<DWORD>(out.size()));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // Compared after the loop so that the check is not timed; it sees what the last pass left in the
  // buffer.
  if (out != input) state.SkipWithError("decoded output differs from the input");
  // Counts decoded bytes, not stream bytes, so the rate can be read directly against
  // BM_MemcpyOutput.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
  state.SetLabel(KindName(kind));
  // Stream size over input size: 0.25 means a quarter of the input, and above 1 the stream grew.
  state.counters["ratio"] = static_cast<double>(stream.size()) / static_cast<double>(input.size());
}
BENCHMARK(BM_DecodeLzss)->Arg(0)->Arg(1)->Arg(2);

// The same output size copied: what no decoder can beat.
void BM_MemcpyOutput(benchmark::State& state) {
  const std::vector<uint8_t> input = Input(0);
  std::vector<uint8_t> out(input.size());
  for (auto _ : state) {
    std::memcpy(out.data(), input.data(), input.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_MemcpyOutput);

void BM_EncodeLzss(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const std::vector<uint8_t> input = Input(kind);
  std::vector<uint8_t> stream;
  CLzssEncoder encoder;
  for (auto _ : state) {
    encoder.Encode(input.data(), input.size(), stream);
    benchmark::DoNotOptimize(stream.data());
  }
  // The rate is in input bytes consumed, whatever the size of the stream produced.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
  state.SetLabel(KindName(kind));
  state.counters["ratio"] = static_cast<double>(stream.size()) / static_cast<double>(input.size());
}
BENCHMARK(BM_EncodeLzss)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
