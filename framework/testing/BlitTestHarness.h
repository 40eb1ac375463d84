// Tests only: the harness of the blit tests. Each case of a table runs once per pixel format
// (8888, 888, 565, 555 and the DIB mode, code 0) and per road (plain, MMX): surfaces of that
// format filled at random, snapshots of them for the reference (BlitReference.h), and the
// comparison of a surface with the reference picture.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "framework/testing/BlitReference.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/image/MmxFlag.h"
#include "platform/display/DirectDraw.h"
#include "platform/display/TestModeDisplay.h"

namespace blit_test {

using blit_reference::Image;
using Surface = std::unique_ptr<CDirectDrawSurface>;

constexpr int kCodes[] = {8888, 888, 565, 555, 0};

// How Randomise fills a surface.
struct Fill {
  int keyPercent = 10;   // pixels set to the colour key
  bool bit15 = false;    // 555 pixels with bit 15 set at random
  bool plane = true;     // fill the plane (with runs of 0, of 255 and of other values)
};

class Harness {
 public:
  Harness(int code, bool mmx) : m_code(code), m_mmx(mmx), m_rng(static_cast<uint32_t>(code * 2 + (mmx ? 1 : 0))) {
    ForceMmxAvailable(mmx ? 1 : 0);
    platform::test::ResetDisplay();
    if (code != 0) platform::test::SetDisplayPixelFormat(code);
    DirectDrawCreate(nullptr, &m_directDraw, nullptr);
    m_directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  }
  ~Harness() {
    m_directDraw->Release();
    platform::test::ResetDisplay();
    ForceMmxAvailable(-1);
  }
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  int code() const { return m_code; }
  bool mmx() const { return m_mmx; }
  bool dib() const { return m_code == 0; }
  std::mt19937& rng() { return m_rng; }
  int Random(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

  // A blank surface (black, plane all 0) of this format.
  Surface Make(int w, int h) {
    auto s = std::make_unique<CDirectDrawSurface>();
    EXPECT_EQ(s->CreateSurface(m_directDraw, w, h, DDSCAPS_SYSTEMMEMORY, m_code), 0);
    return s;
  }
  // A surface of another format (DirectDraw mode only), for the refusals.
  Surface MakeIn(int code, int w, int h) {
    platform::test::SetDisplayPixelFormat(code);
    auto s = std::make_unique<CDirectDrawSurface>();
    EXPECT_EQ(s->CreateSurface(m_directDraw, w, h, DDSCAPS_SYSTEMMEMORY, code), 0);
    if (m_code != 0) platform::test::SetDisplayPixelFormat(m_code);
    return s;
  }
  Surface MakeRandom(int w, int h, const Fill& fill = Fill{}) {
    Surface s = Make(w, h);
    Randomise(*s, fill);
    return s;
  }

  // The key as this format stores it, with a fourth byte of 255 in 8888.
  uint32_t Key() const {
    switch (m_code) {
      case 565:
        return 0x07E0;
      case 555:
        return 0x03E0;
      case 8888:
        return 0xFF00FF00u;
      default:
        return 0x00FF00;
    }
  }

  void Randomise(CDirectDrawSurface& s, const Fill& fill = Fill{}) {
    int bpp = blit_reference::Bpp(m_code);
    BYTE* bits = s.Lock();
    for (int y = 0; y < s.GetHeight(); ++y) {
      BYTE* row = bits + static_cast<ptrdiff_t>(y) * s.GetPitch();
      for (int x = 0; x < s.GetWidth(); ++x) {
        uint32_t v = m_rng();
        if (m_code == 555 && !fill.bit15) v &= 0x7FFF;
        if (Random(0, 99) < fill.keyPercent) v = Key();
        for (int k = 0; k < bpp; ++k) row[x * bpp + k] = static_cast<BYTE>(v >> (8 * k));
      }
    }
    s.Unlock();
    CAlphaPlane* plane = s.GetAlphaPlane();
    if (!fill.plane || plane->IsEmpty()) return;
    BYTE* data = plane->GetData();
    size_t n = static_cast<size_t>(plane->GetWidth()) * plane->GetHeight();
    for (size_t i = 0; i < n;) {
      size_t run = static_cast<size_t>(Random(1, 12));
      int kind = Random(0, 9);
      for (; run > 0 && i < n; --run, ++i) data[i] = static_cast<BYTE>(kind < 4 ? 0 : kind < 7 ? 255 : Random(0, 255));
    }
  }

  // Every pixel (and the plane, when asked) of the surface as the reference sees it.
  Image Snapshot(CDirectDrawSurface& s, bool withPlane = true) const {
    Image image;
    image.code = m_code;
    image.width = s.GetWidth();
    image.height = s.GetHeight();
    int bpp = blit_reference::Bpp(m_code);
    image.bytes.resize(static_cast<size_t>(image.width) * image.height * bpp);
    const BYTE* bits = s.Lock();
    for (int y = 0; y < image.height; ++y) {
      std::memcpy(image.Px(0, y), bits + static_cast<ptrdiff_t>(y) * s.GetPitch(), static_cast<size_t>(image.width) * bpp);
    }
    s.Unlock();
    const CAlphaPlane* plane = s.GetAlphaPlane();
    if (withPlane && !plane->IsEmpty()) {
      image.alpha.assign(plane->GetData(), plane->GetData() + static_cast<size_t>(image.width) * image.height);
    }
    return image;
  }

  // The surface equals the reference picture: pixels, and the plane when the picture has one.
  ::testing::AssertionResult Matches(const Image& want, CDirectDrawSurface& got) const {
    Image have = Snapshot(got, !want.alpha.empty());
    for (int y = 0; y < want.height; ++y) {
      for (int x = 0; x < want.width; ++x) {
        if (want.Get(x, y) != have.Get(x, y)) {
          std::ostringstream text;
          text << "pixel (" << x << ", " << y << ") is 0x" << std::hex << have.Get(x, y) << ", the reference says 0x"
               << want.Get(x, y);
          return ::testing::AssertionFailure() << text.str();
        }
      }
    }
    if (want.alpha != have.alpha) return ::testing::AssertionFailure() << "the planes differ";
    return ::testing::AssertionSuccess();
  }

  uint32_t Pixel(CDirectDrawSurface& s, int x, int y) const { return Snapshot(s, false).Get(x, y); }
  void SetPixel(CDirectDrawSurface& s, int x, int y, uint32_t v) const {
    int bpp = blit_reference::Bpp(m_code);
    BYTE* p = s.Lock() + static_cast<ptrdiff_t>(y) * s.GetPitch() + x * bpp;
    for (int k = 0; k < bpp; ++k) p[k] = static_cast<BYTE>(v >> (8 * k));
    s.Unlock();
  }
  void FillPixels(CDirectDrawSurface& s, uint32_t v) const {
    for (int y = 0; y < s.GetHeight(); ++y) {
      for (int x = 0; x < s.GetWidth(); ++x) SetPixel(s, x, y, v);
    }
  }

  // White, as this format stores it (the fourth byte of 8888 included).
  uint32_t White() const {
    switch (m_code) {
      case 565:
        return 0xFFFF;
      case 555:
        return 0x7FFF;
      case 8888:
        return 0xFFFFFFFFu;
      default:
        return 0xFFFFFF;
    }
  }

 private:
  int m_code;
  bool m_mmx;
  std::mt19937 m_rng;
  IDirectDraw* m_directDraw = nullptr;
};

// The surface's dirty rectangle is `want` in DirectDraw mode and empty in DIB mode, where the
// blits keep none.
inline void ExpectDirty(const Harness& h, const CDirectDrawSurface& s, RECT want) {
  RECT got{};
  s.GetDirtyRect(&got);
  if (h.dib()) want = RECT{0, 0, 0, 0};
  EXPECT_EQ(got.left, want.left);
  EXPECT_EQ(got.top, want.top);
  EXPECT_EQ(got.right, want.right);
  EXPECT_EQ(got.bottom, want.bottom);
}

// A case of a table. Every case runs once per format and road, each run a test of its own
// named <case>_<format>_<road> (OpacityZeroChangesNothing_Format565_Mmx), so that one run can
// be chosen alone with --gtest_filter and fails alone in the report. A case that does not
// apply to a format or road says so with GTEST_SKIP.
struct Case {
  const char* name;  // the function's own name (BLIT_CASE), which gtest takes as a test name
  void (*run)(Harness& h);
};

#define BLIT_CASE(function) ::blit_test::Case{#function, function}

// gtest prints a parameter in the report; a case prints as its name.
inline void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

using CaseParam = std::tuple<Case, int, bool>;

// The fixture of a table: each test makes a fresh harness (the random numbers start from the
// seed of its format and road, whatever ran before) and runs its one case.
class CaseTest : public ::testing::TestWithParam<CaseParam> {
 protected:
  void RunCase() {
    Harness h(std::get<1>(GetParam()), std::get<2>(GetParam()));
    std::get<0>(GetParam()).run(h);
  }
};

inline std::string CaseName(const ::testing::TestParamInfo<CaseParam>& info) {
  int code = std::get<1>(info.param);
  return std::string(std::get<0>(info.param).name) + (code == 0 ? "_Dib" : "_Format" + std::to_string(code)) +
         (std::get<2>(info.param) ? "_Mmx" : "_Plain");
}

// Every case of the table on every format and road.
template <size_t N>
auto EveryCaseAndRoad(const Case (&cases)[N]) {
  return ::testing::Combine(::testing::ValuesIn(cases), ::testing::ValuesIn(kCodes), ::testing::Bool());
}

}  // namespace blit_test
