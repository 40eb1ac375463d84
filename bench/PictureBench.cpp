// Loading an 800 x 600 picture (a background) from a file into a surface: read, decode into a
// 24-bit DIB, convert through GDI into the display's pixel format and build the plane. The
// argument is the display's pixel-format code.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "framework/image/CDIB.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/testing/PictureTestData.h"
#include "platform/base/TestMode.h"
#include "platform/display/TestModeDisplay.h"

namespace {

using picture_test::Rgb;

// A picture with gradients and some noise, so that the PNG compresses as a real one does.
Rgb Background(int x, int y) {
  uint32_t noise = static_cast<uint32_t>(x * 2654435761u ^ y * 40503u) >> 29;
  return Rgb{static_cast<uint8_t>(x * 255 / 799), static_cast<uint8_t>(y * 255 / 599 + noise),
             static_cast<uint8_t>((x + y) & 0xFF)};
}

class PictureFiles {
 public:
  PictureFiles() {
    m_folder = std::filesystem::temp_directory_path() / ("corvinwick-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(m_folder);
    Write("back.bmp", picture_test::Bmp24(800, 600, Background));
    Write("back.png", picture_test::PngRgba(800, 600, Background, [](int x, int) { return uint8_t(x & 0xFF); }));
  }
  ~PictureFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  std::string Path(const char* name) const { return (m_folder / name).string(); }

 private:
  void Write(const char* name, const picture_test::Bytes& bytes) {
    std::ofstream out(m_folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path m_folder;
};

const PictureFiles& Files() {
  static const PictureFiles files;
  return files;
}

void LoadIntoSurface(benchmark::State& state, const char* name) {
  int code = static_cast<int>(state.range(0));
  platform::test::Session session;
  platform::test::SetDisplayPixelFormat(code);
  IDirectDraw* dd = nullptr;
  DirectDrawCreate(nullptr, &dd, nullptr);
  dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  std::string path = Files().Path(name);
  for (auto _ : state) {
    CDirectDrawSurface surface;
    if (surface.Read(dd, path.c_str(), DDSCAPS_SYSTEMMEMORY, code, nullptr) != 0) {
      state.SkipWithError("the picture did not load");
      break;
    }
    benchmark::DoNotOptimize(surface.Lock());
  }
  dd->Release();
}

void BM_LoadBmpIntoSurface(benchmark::State& state) { LoadIntoSurface(state, "back.bmp"); }
void BM_LoadPngIntoSurface(benchmark::State& state) { LoadIntoSurface(state, "back.png"); }

// The decoding alone, into a 24-bit DIB (the GDI-only display's road).
void BM_DecodePngIntoDib(benchmark::State& state) {
  std::string path = Files().Path("back.png");
  for (auto _ : state) {
    CDIB dib;
    if (dib.Read(path.c_str(), nullptr) != 0) {
      state.SkipWithError("the picture did not load");
      break;
    }
    benchmark::DoNotOptimize(dib.GetBits());
  }
}

}  // namespace

BENCHMARK(BM_LoadBmpIntoSurface)->Arg(8888)->Arg(888)->Arg(565)->Arg(555)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPngIntoSurface)->Arg(8888)->Arg(565)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePngIntoDib)->Unit(benchmark::kMillisecond);
