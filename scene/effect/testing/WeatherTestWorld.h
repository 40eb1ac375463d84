// Tests, benchmarks and fuzzing only: a DirectDraw display of one pixel format (8888 or 565)
// with surfaces made in it, sprite pictures for the weather, and read-back of a surface's
// pixel bytes, including the two spare rows below its last row that no drawing may reach.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/image/CAlphaPlane.h"
#include "framework/image/CDirectDrawSurface.h"
#include "platform/display/DirectDraw.h"
#include "platform/display/TestModeDisplay.h"

namespace weather_test {

inline int BytesPerPixel(int code) { return code == 8888 ? 4 : code == 888 ? 3 : 2; }

class Display {
 public:
  explicit Display(int code) : m_code(code) {
    platform::test::ResetDisplay();
    platform::test::SetDisplayPixelFormat(code);
    DirectDrawCreate(nullptr, &m_directDraw, nullptr);
    if (m_directDraw) m_directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  }
  ~Display() {
    if (m_directDraw) m_directDraw->Release();
    platform::test::ResetDisplay();
  }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  int Code() const { return m_code; }

  // Makes `s` a w x h surface of the display's format filled with one colour (0xRRGGBB) and
  // its plane with `plane`: true when it was made.
  bool Make(CDirectDrawSurface* s, int w, int h, uint32_t rgb, BYTE plane) {
    if (!m_directDraw) return false;
    s->Release();
    if (s->CreateSurface(m_directDraw, w, h, DDSCAPS_SYSTEMMEMORY, m_code) != 0) return false;
    s->FillRect(0, 0, w, h, static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                static_cast<int>(rgb & 0xFF));
    CAlphaPlane* p = s->GetAlphaPlane();
    if (p && !p->IsEmpty()) p->Fill(plane);
    return true;
  }
  std::unique_ptr<CDirectDrawSurface> Surface(int w, int h, uint32_t rgb, BYTE plane) {
    auto s = std::make_unique<CDirectDrawSurface>();
    if (!Make(s.get(), w, h, rgb, plane)) return nullptr;
    return s;
  }

 private:
  int m_code;
  IDirectDraw* m_directDraw = nullptr;
};

// The bytes of every row, `extraRows` further rows below the surface included, without the
// padding at the row ends.
inline std::vector<BYTE> Bytes(CDirectDrawSurface& s, int extraRows = 0) {
  std::vector<BYTE> out;
  const int row = s.GetWidth() * BytesPerPixel(s.GetPixelFormat());
  const BYTE* bits = s.Lock();
  if (!bits) return out;
  for (int y = 0; y < s.GetHeight() + extraRows; ++y) {
    const BYTE* p = bits + static_cast<ptrdiff_t>(y) * s.GetPitch();
    out.insert(out.end(), p, p + row);
  }
  s.Unlock();
  return out;
}

// Fills the two spare rows below the surface, and the padding at the end of every row, with
// `value`.
inline void MarkOutside(CDirectDrawSurface& s, BYTE value) {
  const int row = s.GetWidth() * BytesPerPixel(s.GetPixelFormat());
  BYTE* bits = s.Lock();
  if (!bits) return;
  for (int y = 0; y < s.GetHeight() + 2; ++y) {
    BYTE* p = bits + static_cast<ptrdiff_t>(y) * s.GetPitch();
    if (y >= s.GetHeight()) {
      std::memset(p, value, static_cast<size_t>(s.GetPitch()));
    } else if (s.GetPitch() > row) {
      std::memset(p + row, value, static_cast<size_t>(s.GetPitch() - row));
    }
  }
  s.Unlock();
}

// Whether the spare rows and the row padding still hold `value` everywhere.
inline bool OutsideUntouched(CDirectDrawSurface& s, BYTE value) {
  const int row = s.GetWidth() * BytesPerPixel(s.GetPixelFormat());
  const BYTE* bits = s.Lock();
  if (!bits) return false;
  bool same = true;
  for (int y = 0; y < s.GetHeight() + 2 && same; ++y) {
    const BYTE* p = bits + static_cast<ptrdiff_t>(y) * s.GetPitch();
    int from = y >= s.GetHeight() ? 0 : row;
    for (int i = from; i < s.GetPitch(); ++i) same = same && p[i] == value;
  }
  s.Unlock();
  return same;
}

// How many pixels of the surface differ from the colour it was filled with (its first pixel
// of a surface left untouched): the drawn ones.
inline int Changed(CDirectDrawSurface& s, const std::vector<BYTE>& before) {
  std::vector<BYTE> now = Bytes(s);
  const int bpp = BytesPerPixel(s.GetPixelFormat());
  int changed = 0;
  for (size_t i = 0; i + bpp <= now.size() && i + bpp <= before.size(); i += bpp) {
    if (std::memcmp(&now[i], &before[i], bpp) != 0) ++changed;
  }
  return changed;
}

}  // namespace weather_test
