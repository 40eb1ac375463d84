// The blits over one 800 x 600 frame, against the two yardsticks of their speed: memcpy of the
// same bytes (the memory-bandwidth limit) and the same operation in pixman (OVER with
// a8r8g8b8, SRC copy, bilinear scale, a nearest-pixel rotation, a solid fill).
//
// The surfaces are 8888 (the emulated display's format) unless a benchmark says otherwise.
// The first argument picks the road (1 MMX, what x86 players see; 0 plain); the second the
// source's plane: 0 "soft" (every pixel between 1 and 254, the worst case) or 1 "sprite" (an
// opaque ellipse with a soft edge on a transparent ground, as character pictures are).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/image/CDirectDrawSurface.h"
#include "framework/image/MmxFlag.h"
#include "platform/base/TestMode.h"
#include "platform/display/DirectDraw.h"
#include "platform/display/TestModeDisplay.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int64_t kFrameBytes = int64_t{kWidth} * kHeight * 4;

int SoftAlpha(int x, int y) { return (x * 7 + y * 3) % 254 + 1; }

int SpriteAlpha(int x, int y, int w, int h) {
  double dx = (x - w / 2.0) / (w * 0.4), dy = (y - h / 2.0) / (h * 0.45);
  double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * 40.0;
  return static_cast<int>(std::clamp(edge * 255.0, 0.0, 255.0));
}

int AlphaOf(int kind, int x, int y, int w, int h) { return kind == 0 ? SoftAlpha(x, y) : SpriteAlpha(x, y, w, h); }

uint32_t ColourOf(int x, int y) {
  return static_cast<uint32_t>((x * 255 / kWidth) << 16 | (y * 255 / kHeight) << 8 | ((x + y) & 0xFF));
}

// A DirectDraw display of one format and its surfaces for one benchmark.
class Display {
 public:
  explicit Display(int code = 8888, int road = 1) : m_code(code) {
    platform::test::SetDisplayPixelFormat(code);
    DirectDrawCreate(nullptr, &m_directDraw, nullptr);
    m_directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    ForceMmxAvailable(road);
  }
  ~Display() {
    m_directDraw->Release();
    ForceMmxAvailable(-1);
  }
  // A picture with colour gradients and the plane of the given kind.
  std::unique_ptr<CDirectDrawSurface> Picture(int w, int h, int plane) {
    auto s = std::make_unique<CDirectDrawSurface>();
    s->CreateSurface(m_directDraw, w, h, DDSCAPS_SYSTEMMEMORY, m_code);
    BYTE* bits = s->Lock();
    int bpp = m_code == 8888 ? 4 : m_code == 888 ? 3 : 2;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint32_t c = ColourOf(x, y);
        if (bpp == 2) c = (c >> 8 & 0xF800) | (c >> 5 & 0x07E0) | (c >> 3 & 0x1F);
        std::memcpy(bits + y * s->GetPitch() + x * bpp, &c, bpp);
        s->GetAlphaPlane()->GetRow(y)[x] = static_cast<BYTE>(AlphaOf(plane, x, y, w, h));
      }
    }
    return s;
  }

 private:
  // First: every switch of the test mode is at its default before the display is made, and
  // back there after it is gone.
  platform::test::Session m_session;
  int m_code;
  IDirectDraw* m_directDraw = nullptr;
};

void Frame(benchmark::State& state) { state.SetBytesProcessed(state.iterations() * kFrameBytes); }

void BM_Memcpy(benchmark::State& state) {
  std::vector<BYTE> from(kFrameBytes, 1), to(kFrameBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kFrameBytes);
    benchmark::ClobberMemory();
  }
  Frame(state);
}

void BM_BitBltCopy(benchmark::State& state) {
  Display display;
  auto src = display.Picture(kWidth, kHeight, 1), dst = display.Picture(kWidth, kHeight, 1);
  for (auto _ : state) dst->BitBlt(0, 0, kWidth, kHeight, src.get(), 0, 0, 0);
  Frame(state);
}

void BM_BitBltKeyed(benchmark::State& state) {
  Display display;
  auto src = display.Picture(kWidth, kHeight, 1), dst = display.Picture(kWidth, kHeight, 1);
  for (auto _ : state) dst->BitBlt(0, 0, kWidth, kHeight, src.get(), 0, 0, 1);
  Frame(state);
}

// The third argument is the pixel format.
void BM_BitBltAlphaPlane(benchmark::State& state) {
  Display display(static_cast<int>(state.range(2)), static_cast<int>(state.range(0)));
  auto src = display.Picture(kWidth, kHeight, static_cast<int>(state.range(1)));
  auto dst = display.Picture(kWidth, kHeight, 1);
  for (auto _ : state) dst->BitBlt(0, 0, kWidth, kHeight, src.get(), 0, 0, 2);
  Frame(state);
}

void BM_BitBltAlphaOpacity(benchmark::State& state) {
  Display display(8888, static_cast<int>(state.range(0)));
  auto src = display.Picture(kWidth, kHeight, static_cast<int>(state.range(1)));
  auto dst = display.Picture(kWidth, kHeight, 1);
  for (auto _ : state) dst->BitBltAlpha(0, 0, kWidth, kHeight, src.get(), 0, 0, 200);
  Frame(state);
}

void BM_BlendBlt(benchmark::State& state) {
  Display display(8888, static_cast<int>(state.range(0)));
  auto back = display.Picture(kWidth, kHeight, 1), src = display.Picture(kWidth, kHeight, 0);
  auto dst = display.Picture(kWidth, kHeight, 1);
  for (auto _ : state) dst->BlendBlt(back.get(), 0, 0, kWidth, kHeight, src.get(), 0, 0, 128);
  Frame(state);
}

void BM_ZoomBltAlpha(benchmark::State& state) {
  // 533 x 400 at 1.5 x fills the frame.
  Display display;
  auto src = display.Picture(533, 400, static_cast<int>(state.range(0)));
  auto dst = display.Picture(kWidth, kHeight, 1);
  for (auto _ : state) dst->ZoomBltAlpha(0, 0, src.get(), 1536);
  Frame(state);
}

void BM_RotateBltAlpha(benchmark::State& state) {
  // The whole frame turned by 30 degrees about its middle.
  Display display;
  auto src = display.Picture(kWidth, kHeight, static_cast<int>(state.range(0)));
  auto dst = display.Picture(kWidth, kHeight, 1);
  for (auto _ : state) dst->RotateBltAlpha(0, 0, src.get(), 0, 0, kWidth, kHeight, 85, 1024.0f, -1024, -1024);
  Frame(state);
}

void BM_FillRect(benchmark::State& state) {
  Display display;
  auto dst = display.Picture(kWidth, kHeight, 1);
  for (auto _ : state) dst->FillRect(0, 0, kWidth, kHeight, 10, 20, 30);
  Frame(state);
}

// ---- pixman ----
class PixmanImage {
 public:
  PixmanImage(int w, int h, int plane, bool withAlpha) : m_bits(static_cast<size_t>(w) * h) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint32_t a = withAlpha ? static_cast<uint32_t>(AlphaOf(plane, x, y, w, h)) : 255;
        uint32_t c = ColourOf(x, y);
        // Premultiplied, as pixman keeps a8r8g8b8.
        uint32_t r = (c >> 16 & 0xFF) * a / 255, g = (c >> 8 & 0xFF) * a / 255, b = (c & 0xFF) * a / 255;
        m_bits[static_cast<size_t>(y) * w + x] = a << 24 | r << 16 | g << 8 | b;
      }
    }
    m_image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, m_bits.data(), w * 4);
  }
  ~PixmanImage() { pixman_image_unref(m_image); }
  pixman_image_t* Get() const { return m_image; }

 private:
  std::vector<uint32_t> m_bits;
  pixman_image_t* m_image;
};

void BM_PixmanOver(benchmark::State& state) {
  PixmanImage src(kWidth, kHeight, static_cast<int>(state.range(0)), true), dst(kWidth, kHeight, 1, false);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src.Get(), nullptr, dst.Get(), 0, 0, 0, 0, 0, 0, kWidth, kHeight);
  }
  Frame(state);
}

void BM_PixmanSrcCopy(benchmark::State& state) {
  PixmanImage src(kWidth, kHeight, 1, true), dst(kWidth, kHeight, 1, false);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src.Get(), nullptr, dst.Get(), 0, 0, 0, 0, 0, 0, kWidth, kHeight);
  }
  Frame(state);
}

// OVER of a picture through a transform (destination to source coordinates) and a filter.
void PixmanTransformedOver(benchmark::State& state, int w, int h, const pixman_transform_t& transform,
                           pixman_filter_t filter) {
  PixmanImage src(w, h, static_cast<int>(state.range(0)), true), dst(kWidth, kHeight, 1, false);
  pixman_image_set_transform(src.Get(), &transform);
  pixman_image_set_filter(src.Get(), filter, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src.Get(), nullptr, dst.Get(), 0, 0, 0, 0, 0, 0, kWidth, kHeight);
  }
  Frame(state);
}

void BM_PixmanBilinearScaleOver(benchmark::State& state) {
  pixman_transform_t scale;
  pixman_transform_init_scale(&scale, pixman_double_to_fixed(533.0 / 800.0), pixman_double_to_fixed(400.0 / 600.0));
  PixmanTransformedOver(state, 533, 400, scale, PIXMAN_FILTER_BILINEAR);
}

void BM_PixmanRotateOver(benchmark::State& state) {
  // The inverse mapping about the middle by 30 degrees, nearest pixel, nothing outside.
  pixman_transform_t t;
  pixman_transform_init_translate(&t, pixman_int_to_fixed(kWidth / 2), pixman_int_to_fixed(kHeight / 2));
  pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(0.52)), pixman_double_to_fixed(std::sin(0.52)));
  pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(-kWidth / 2), pixman_int_to_fixed(-kHeight / 2));
  PixmanTransformedOver(state, kWidth, kHeight, t, PIXMAN_FILTER_NEAREST);
}

void BM_PixmanFill(benchmark::State& state) {
  PixmanImage dst(kWidth, kHeight, 1, false);
  pixman_color_t colour{0x1E00, 0x1400, 0x0A00, 0xFFFF};
  pixman_box32_t box{0, 0, kWidth, kHeight};
  for (auto _ : state) pixman_image_fill_boxes(PIXMAN_OP_SRC, dst.Get(), &colour, 1, &box);
  Frame(state);
}

}  // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BitBltCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BitBltKeyed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BitBltAlphaPlane)->ArgsProduct({{1, 0}, {0, 1}, {8888}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BitBltAlphaPlane)->ArgsProduct({{1}, {0, 1}, {888, 565}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BitBltAlphaOpacity)->ArgsProduct({{1, 0}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendBlt)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZoomBltAlpha)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotateBltAlpha)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillRect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanOver)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanSrcCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanBilinearScaleOver)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanRotateOver)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanFill)->Unit(benchmark::kMicrosecond);
