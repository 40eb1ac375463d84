// Tests only: a DirectDraw display of one pixel format (8888 or 888) with its primary, and an
// object loader over memory: files by name, pictures made from a colour function and an
// optional plane function. Pixels are read back as 0xRRGGBB.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/app/CEngineStatics.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/image/CDirectDrawSurface.h"
#include "platform/display/TestModeDisplay.h"
#include "scene/object/CObjectLoader.h"

namespace object_test {

using Colour = std::function<uint32_t(int, int)>;  // 0xRRGGBB at (x, y)
using Plane = std::function<uint8_t(int, int)>;

// GetPixelFormat gives a format code, not a bit count; anything but 8888 is taken as the
// three-byte format.
inline int Bpp(const CDirectDrawSurface& s) { return s.GetPixelFormat() == 8888 ? 4 : 3; }

// Locks and unlocks for the one pixel, so no lock is held between calls. Bytes lie blue, green,
// red: 33 22 11 reads as 0x112233, and a fourth byte is ignored, which makes both formats
// comparable.
inline uint32_t Pixel(CDirectDrawSurface& s, int x, int y) {
  const BYTE* p = s.Lock() + static_cast<ptrdiff_t>(y) * s.GetPitch() + x * Bpp(s);
  uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
  s.Unlock();
  return v;
}

// Writes three bytes only; at 8888 the fourth keeps its value.
inline void SetPixel(CDirectDrawSurface& s, int x, int y, uint32_t rgb) {
  BYTE* p = s.Lock() + static_cast<ptrdiff_t>(y) * s.GetPitch() + x * Bpp(s);
  p[0] = static_cast<BYTE>(rgb);
  p[1] = static_cast<BYTE>(rgb >> 8);
  p[2] = static_cast<BYTE>(rgb >> 16);
  s.Unlock();
}

inline void Paint(CDirectDrawSurface& s, const Colour& colour) {
  for (int y = 0; y < s.GetHeight(); ++y) {
    for (int x = 0; x < s.GetWidth(); ++x) SetPixel(s, x, y, colour(x, y));
  }
}

inline void PaintPlane(CDirectDrawSurface& s, const Plane& plane) {
  CAlphaPlane* p = s.GetAlphaPlane();
  for (int y = 0; y < p->GetHeight(); ++y) {
    for (int x = 0; x < p->GetWidth(); ++x) p->GetRow(y)[x] = plane(x, y);
  }
}

// Same size, pixels and plane.
inline ::testing::AssertionResult Same(CDirectDrawSurface& a, CDirectDrawSurface& b) {
  // Sizes come first because the loops run over a's size and use the same coordinates in b.
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) {
    return ::testing::AssertionFailure() << "sizes differ";
  }
  // Stops at the first difference, rows top-down, and names its place in the failure message.
  for (int y = 0; y < a.GetHeight(); ++y) {
    for (int x = 0; x < a.GetWidth(); ++x) {
      if (Pixel(a, x, y) != Pixel(b, x, y)) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << std::hex << Pixel(a, x, y)
                                             << " against " << Pixel(b, x, y);
      }
      if (a.GetAlphaPlane()->GetRow(y)[x] != b.GetAlphaPlane()->GetRow(y)[x]) {
        return ::testing::AssertionFailure() << "plane (" << x << ", " << y << ")";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// An object loader that answers from two maps, by exact name, and logs what it was asked for in
// reads, loads and greys, so a test can check which calls were made and how often. Its methods
// return 1 for success and 0 for failure.
class MemoryLoader : public CObjectLoader {
 public:
  struct Picture {
    int width = 0;
    int height = 0;
    Colour colour;
    Plane plane;  // none: an opaque picture
  };

  void AddFile(const std::string& name, std::vector<BYTE> bytes) { m_files[name] = std::move(bytes); }
  void AddPicture(const std::string& name, Picture picture) { m_pictures[name] = std::move(picture); }

  int ReadFile(const char* name, int archiveIndex, std::vector<BYTE>* bytes) override {
    // Logged before the lookup, so failed reads are listed too. The index shows only in the log:
    // name "a" with index 2 becomes "a@2".
    reads.push_back(std::string(name) + "@" + std::to_string(archiveIndex));
    auto it = m_files.find(name);
    if (it == m_files.end()) return 0;
    *bytes = it->second;
    return 1;
  }
  int LoadSurface(const char* name, CDirectDrawSurface* surface) override {
    loads.push_back(name);
    // Released before the lookup, so an unknown name does not leave the old picture in place.
    surface->Release();
    auto it = m_pictures.find(name);
    if (it == m_pictures.end()) return 0;
    const Picture& p = it->second;
    // Create reports success as 0, the reverse of this loader's own results.
    if (surface->Create(p.width, p.height, DDSCAPS_SYSTEMMEMORY) != 0) return 0;
    Paint(*surface, p.colour);
    // Calling an empty std::function throws, so a picture without a plane function gets a constant
    // 255.
    PaintPlane(*surface, p.plane ? p.plane : Plane([](int, int) { return uint8_t{255}; }));
    return 1;
  }
  // The game's rule: the integer average of the three channels.
  int GreyFilter(CDirectDrawSurface* surface) override {
    greys += 1;
    for (int y = 0; y < surface->GetHeight(); ++y) {
      for (int x = 0; x < surface->GetWidth(); ++x) {
        uint32_t v = Pixel(*surface, x, y);
        // 0x102030 gives (48 + 32 + 16) / 3 = 32, so the pixel becomes 0x202020.
        uint32_t g = ((v & 0xFF) + (v >> 8 & 0xFF) + (v >> 16 & 0xFF)) / 3;
        SetPixel(*surface, x, y, g << 16 | g << 8 | g);
      }
    }
    return 1;
  }

  std::vector<std::string> reads;
  std::vector<std::string> loads;
  int greys = 0;

 private:
  std::map<std::string, std::vector<BYTE>> m_files;
  std::map<std::string, Picture> m_pictures;
};

// The display of one format, as the game sets it up, for the life of a test.
class World : public ::testing::Test {
 protected:
  // Tests begin at 8888; one that needs the other format calls Start(888) itself.
  void SetUp() override { Start(8888); }
  void TearDown() override {
    // The primary goes first, before the manager's surfaces are cleared and the display is reset.
    m_primary.Release();
    GetDirectDrawManager().ClearSurfaces();
    platform::test::ResetDisplay();
  }
  // Can be called again within a test, as it drops the old primary and display first. The format
  // must be set before Init and CreatePrimary. A failed ASSERT leaves only this function, so a
  // test that calls it directly runs on with the failure recorded.
  void Start(int code) {
    m_primary.Release();
    platform::test::ResetDisplay();
    ASSERT_TRUE(platform::test::SetDisplayPixelFormat(code));
    ASSERT_EQ(GetDirectDrawManager().Init(nullptr, 0, 0), 0);
    ASSERT_EQ(GetDirectDrawManager().CreatePrimary(&m_primary), 0);
  }
  // A blank surface of the display's format, painted.
  static void Make(CDirectDrawSurface& s, int w, int h, uint32_t rgb, uint8_t plane = 255) {
    // Lets a test pass the same surface again with another size.
    s.Release();
    ASSERT_EQ(s.Create(w, h, DDSCAPS_SYSTEMMEMORY), 0);
    Paint(s, [rgb](int, int) { return rgb; });
    s.GetAlphaPlane()->Fill(plane);
  }

  CDirectDrawSurface m_primary;
  MemoryLoader m_loader;
};

}  // namespace object_test
