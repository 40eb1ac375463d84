// Test support: the application object over a start-up folder whose bg.arc holds the given
// pictures and whose dat.arc holds the given tables, with a DirectDraw display of one pixel
// format (8888 or 565), set as the program's application; and the game's scene surfaces
// made as a game start makes them. Pixels are read back as 0xRRGGBB (565 widened by
// repeating the top bits).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/CEngineStatics.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/testing/PictureTestData.h"
#include "game/main/CGameMain.h"
#include "game/testing/GameArchiveFixture.h"
#include "platform/base/TestMode.h"
#include "platform/display/TestModeDisplay.h"

namespace scene_test {

using Bytes = GameArchiveFixture::Bytes;
using Members = GameArchiveFixture::Members;

// An RGBA PNG of one colour inside the rectangle (x0, y0, x1, y1) of its size and alpha
// 0 outside it (the whole picture when the rectangle is empty).
inline Bytes ShapePng(int width, int height, picture_test::Rgb colour, int x0 = 0, int y0 = 0, int x1 = 0,
                      int y1 = 0) {
  const bool whole = x1 <= x0 || y1 <= y0;
  return picture_test::PngRgba(
      width, height, [colour](int, int) { return colour; },
      [=](int x, int y) { return static_cast<uint8_t>((whole || (x >= x0 && x < x1 && y >= y0 && y < y1)) ? 255 : 0); });
}

inline uint32_t Pixel(CDirectDrawSurface& s, int x, int y) {
  const BYTE* row = s.Lock() + static_cast<ptrdiff_t>(y) * s.GetPitch();
  uint32_t rgb;
  if (s.GetPixelFormat() == 565) {
    const uint32_t v = static_cast<uint32_t>(row[2 * x]) | static_cast<uint32_t>(row[2 * x + 1]) << 8;
    const uint32_t r = v >> 11 & 31, g = v >> 5 & 63, b = v & 31;
    rgb = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
  } else {
    const int bpp = s.GetPixelFormat() == 8888 ? 4 : 3;
    const BYTE* p = row + x * bpp;
    rgb = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
  }
  s.Unlock();
  return rgb;
}

// The surface's pixels, row by row, in its own bytes (no padding).
inline std::vector<uint8_t> RawPixels(CDirectDrawSurface& s) {
  const int bpp = s.GetPixelFormat() == 565 ? 2 : (s.GetPixelFormat() == 8888 ? 4 : 3);
  std::vector<uint8_t> out;
  const BYTE* base = s.Lock();
  for (int y = 0; y < s.GetHeight(); ++y) {
    const BYTE* row = base + static_cast<ptrdiff_t>(y) * s.GetPitch();
    out.insert(out.end(), row, row + static_cast<ptrdiff_t>(s.GetWidth()) * bpp);
  }
  s.Unlock();
  return out;
}

class SceneApp {
 public:
  SceneApp(int pixelFormat, const Members& pictures, const Members& tables = {}) {
    platform::test::Enable();
    platform::test::ResetDisplay();
    m_open = platform::test::SetDisplayPixelFormat(pixelFormat) && GetDirectDrawManager().Init(nullptr, 0, 0) == 0 &&
             GetDirectDrawManager().CreatePrimary(&m_primary) == 0;
    m_fixture = std::make_unique<GameArchiveFixture>();
    m_open = m_open && m_fixture->WriteArchive("bg.arc", pictures) && m_fixture->WriteArchive("dat.arc", tables);
    m_fixture->CompleteArchives();
    m_app = std::make_unique<CGameApp>();
    m_open = m_open && GameArchiveFixture::OpenAll(*m_app);
    m_app->GetErrorLog().Init(1, nullptr, (m_app->GetBaseFolder() + "GameErrorLog.txt").c_str());
    SetApp(m_app.get());
    m_open = m_open && Main().CreateSceneSurfaces() == 1;
  }
  ~SceneApp() {
    m_app.reset();
    SetApp(nullptr);
    m_primary.Release();
    GetDirectDrawManager().ClearSurfaces();
    platform::test::ResetDisplay();
    m_fixture.reset();
    platform::test::Enable(false);
  }
  SceneApp(const SceneApp&) = delete;
  SceneApp& operator=(const SceneApp&) = delete;

  bool IsOpen() const { return m_open; }
  CGameApp& App() { return *m_app; }
  CGameMain& Main() { return m_app->GetGameMain(); }
  GameArchiveFixture& Folder() { return *m_fixture; }

  // Rewrites bg.arc and opens the picture archives again.
  bool ReplacePictures(const Members& pictures) {
    return m_fixture->WriteArchive("bg.arc", pictures) && m_app->OpenContentArchives();
  }

  // A surface of the display's format, filled.
  static std::unique_ptr<CDirectDrawSurface> Make(int w, int h, int r, int g, int b) {
    auto s = std::make_unique<CDirectDrawSurface>();
    if (s->Create(w, h, DDSCAPS_SYSTEMMEMORY) != 0) return nullptr;
    s->Clear(r, g, b);
    return s;
  }

 private:
  // Tells the display's pixel format to every surface made and loaded.
  CDirectDrawSurface m_primary;
  std::unique_ptr<GameArchiveFixture> m_fixture;
  std::unique_ptr<CGameApp> m_app;
  bool m_open = false;
};

}  // namespace scene_test
