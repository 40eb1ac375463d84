#include "scene/text/CFontDIB.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/image/CAlphaPlane.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/image/CSurfaceLock.h"
#include "platform/base/Cp932.h"

namespace {

int Channel(int value) { return std::clamp(value, 0, 255); }

// The side of a square cut to the DIB (and the planes, which have its size).
int Side(long long side) { return static_cast<int>(std::clamp<long long>(side, 0, CFontDIB::kHeight)); }

// The channel positions of a pixel format: shift and maximum of red, green and blue.
struct Layout {
  int bytes = 0;
  int shift[3] = {0, 0, 0};
  int max[3] = {255, 255, 255};
};

bool LayoutOf(int code, Layout* out) {
  switch (code) {
    case 555:
      *out = Layout{2, {10, 5, 0}, {31, 31, 31}};
      return true;
    case 565:
      *out = Layout{2, {11, 5, 0}, {31, 63, 31}};
      return true;
    case 888:
      *out = Layout{3, {16, 8, 0}, {255, 255, 255}};
      return true;
    case 8888:
      *out = Layout{4, {16, 8, 0}, {255, 255, 255}};
      return true;
    default:
      return false;
  }
}

uint32_t LoadPixel(const BYTE* p, int bytes) {
  uint32_t v = 0;
  for (int k = 0; k < bytes; ++k) v |= static_cast<uint32_t>(p[k]) << (8 * k);
  return v;
}

void StorePixel(BYTE* p, int bytes, uint32_t v) {
  for (int k = 0; k < bytes; ++k) p[k] = static_cast<BYTE>(v >> (8 * k));
}

// The surface's lock, its format and its plane, for the two blend passes; empty when the
// surface cannot be locked or has pixel-format code 0.
struct Target {
  CSurfaceLock lock;
  Layout layout;
  bool ok = false;
  CAlphaPlane* plane = nullptr;

  explicit Target(CDirectDrawSurface* surface) : lock(surface) {
    ok = surface && lock.IsLocked() && LayoutOf(surface->GetPixelFormat(), &layout);
    if (ok) plane = surface->GetAlphaPlane();
  }
  // Row i of the plane when it covers column x, else null.
  BYTE* PlaneRow(int row, int column) const {
    if (!plane || plane->IsEmpty() || column >= plane->GetWidth()) return nullptr;
    return plane->GetRow(row);
  }
};

}  // namespace

CFontDIB::CFontDIB() { Create(); }

CFontDIB::~CFontDIB() { Release(); }

int CFontDIB::Create() {
  if (m_dc) return 1;
  auto header = std::make_unique<BITMAPINFO>();
  *header = BITMAPINFO{};
  header->bmiHeader.biSize = 40;
  header->bmiHeader.biWidth = kWidth;
  header->bmiHeader.biHeight = -kHeight;
  header->bmiHeader.biPlanes = 1;
  header->bmiHeader.biBitCount = 24;
  header->bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  m_dib = CreateDIBSection(nullptr, header.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
  header.reset();
  if (!m_dib) return 0;
  m_scratch.reset(new (std::nothrow) BYTE[kWidth * kHeight]());
  m_coverage.reset(new (std::nothrow) BYTE[kWidth * kHeight]());
  m_dc = m_scratch && m_coverage ? CreateCompatibleDC(nullptr) : nullptr;
  if (!m_dc) {
    Release();
    return 0;
  }
  m_bits = static_cast<BYTE*>(bits);
  m_previous = SelectObject(m_dc, m_dib);
  m_dirtyWidth = m_dirtyHeight = 0;
  return 1;
}

int CFontDIB::Release() {
  if (m_dc) {
    if (m_previous) SelectObject(m_dc, m_previous);
    DeleteDC(m_dc);
    m_dc = nullptr;
  }
  if (m_dib) {
    DeleteObject(m_dib);
    m_dib = nullptr;
  }
  if (m_previous) {
    DeleteObject(m_previous);
    m_previous = nullptr;
  }
  m_bits = nullptr;
  m_scratch.reset();
  m_coverage.reset();
  m_dirtyWidth = m_dirtyHeight = 0;
  return 1;
}

int CFontDIB::SetFaceName(const char* face) {
  size_t n = 0;
  while (face && face[n]) {
    size_t step = cp932::IsLeadByte(static_cast<unsigned char>(face[n])) && face[n + 1] ? 2 : 1;
    if (n + step > sizeof m_faceName - 1) break;
    n += step;
  }
  if (n) std::memcpy(m_faceName, face, n);
  m_faceName[n] = '\0';
  return 1;
}

int CFontDIB::SetTextColor(int red, int green, int blue) {
  m_textColor[0] = Channel(red);
  m_textColor[1] = Channel(green);
  m_textColor[2] = Channel(blue);
  return 1;
}

int CFontDIB::SetEdgeColor(int red, int green, int blue) {
  m_edgeColor[0] = Channel(red);
  m_edgeColor[1] = Channel(green);
  m_edgeColor[2] = Channel(blue);
  return 1;
}

void CFontDIB::ClearDirty() {
  if (!m_bits) return;
  for (int r = 0; r < m_dirtyHeight; ++r) {
    std::memset(m_bits + static_cast<ptrdiff_t>(r) * kRowBytes, 0, static_cast<size_t>(m_dirtyWidth) * 3);
  }
  m_dirtyWidth = m_dirtyHeight = 0;
}

void CFontDIB::MarkDirty(int width, int height) {
  m_dirtyWidth = std::max(m_dirtyWidth, std::clamp(width, 0, kWidth));
  m_dirtyHeight = std::max(m_dirtyHeight, std::clamp(height, 0, kHeight));
}

int CFontDIB::Draw(CDirectDrawSurface* surface, const char* text, int x, int y, int h) {
  if (!m_dc) return 1;
  h = std::clamp(h, 0, kMaxGlyphHeight);
  RenderString(text, 2 * h, m_faceName);
  Downsample(2 * h);
  SaveCoverage(h);
  BuildEdgeMask(h);
  BlendEdge(surface, x, y, h + 4, m_edgeColor[0], m_edgeColor[1], m_edgeColor[2]);
  RestoreCoverage(h);
  BlendText(surface, x, y, h, m_textColor[0], m_textColor[1], m_textColor[2]);
  return 1;
}

int CFontDIB::RenderString(const char* text, int height, const char* face) {
  if (!m_dc) return 1;
  ClearDirty();
  HFONT font = CreateFontA(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
  SelectObject(m_dc, font);
  SetBkMode(m_dc, TRANSPARENT);
  ::SetTextColor(m_dc, RGB(255, 255, 255));
  int length = text ? static_cast<int>(strnlen(text, 1u << 20)) : 0;
  SIZE extent{};
  if (GetTextExtentPoint32A(m_dc, text, length, &extent)) {
    // Where the text can have left ink: its advance and cell, and the overhang of a glyph
    // that reaches past them, which is less than a cell.
    MarkDirty(extent.cx + extent.cy + 2, 2 * extent.cy + 2);
  } else {
    MarkDirty(kWidth, kHeight);
  }
  TextOutA(m_dc, 0, 0, text, length);
  SelectObject(m_dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  return 1;
}

int CFontDIB::CopyToScratch(int n) {
  if (!m_bits) return 1;
  int side = Side(static_cast<long long>(n) + 2);
  for (int r = 0; r < side; ++r) {
    const BYTE* src = m_bits + static_cast<ptrdiff_t>(r) * kRowBytes;
    BYTE* dst = m_scratch.get() + r * kWidth;
    for (int c = 0; c < side; ++c) dst[c] = src[c * 3];
  }
  return 1;
}

int CFontDIB::Downsample(int n) {
  if (!m_bits) return 1;
  n = std::clamp(n, 0, kHeight - 4);
  CopyToScratch(n + 2);
  ClearDirty();
  int h = n / 2;
  const BYTE* s = m_scratch.get();
  for (int r = 0; r <= h; ++r) {
    BYTE* row = m_bits + static_cast<ptrdiff_t>(r) * kRowBytes;
    const BYTE* top = s + 2 * r * kWidth;
    const BYTE* bottom = top + kWidth;
    for (int c = 0; c <= h; ++c) {
      BYTE v = static_cast<BYTE>((top[2 * c] + top[2 * c + 1] + bottom[2 * c] + bottom[2 * c + 1]) / 4);
      row[c * 3] = row[c * 3 + 1] = row[c * 3 + 2] = v;
    }
  }
  MarkDirty(h + 1, h + 1);
  return 1;
}

int CFontDIB::SaveCoverage(int h) {
  if (!m_bits) return 1;
  int side = Side(static_cast<long long>(h) + 2);
  for (int r = 0; r < side; ++r) {
    const BYTE* src = m_bits + static_cast<ptrdiff_t>(r) * kRowBytes;
    BYTE* dst = m_coverage.get() + r * kWidth;
    for (int c = 0; c < side; ++c) dst[c] = src[c * 3];
  }
  return 1;
}

int CFontDIB::RestoreCoverage(int h) {
  if (!m_bits) return 1;
  int side = Side(static_cast<long long>(h) + 2);
  for (int r = 0; r < side; ++r) {
    BYTE* dst = m_bits + static_cast<ptrdiff_t>(r) * kRowBytes;
    const BYTE* src = m_coverage.get() + r * kWidth;
    for (int c = 0; c < side; ++c) dst[c * 3] = dst[c * 3 + 1] = dst[c * 3 + 2] = src[c];
  }
  MarkDirty(side, side);
  return 1;
}

int CFontDIB::BuildEdgeMask(int h) {
  if (!m_bits) return 1;
  h = std::clamp(h, -2, kHeight - 4);
  CopyToScratch(h + 2);
  int side = h + 2;
  const BYTE* s = m_scratch.get();
  for (int r = 0; r < side; ++r) {
    BYTE* row = m_bits + static_cast<ptrdiff_t>(r) * kRowBytes;
    for (int c = 0; c < side; ++c) {
      int sum = 0;
      for (int rr = std::max(r - 1, 0); rr <= std::min(r + 1, kHeight - 1); ++rr) {
        for (int cc = std::max(c - 1, 0); cc <= std::min(c + 1, kWidth - 1); ++cc) sum += s[rr * kWidth + cc] / 2;
      }
      BYTE v = static_cast<BYTE>(std::min(sum, 255));
      row[c * 3] = row[c * 3 + 1] = row[c * 3 + 2] = v;
    }
  }
  MarkDirty(side, side);
  return 1;
}

int CFontDIB::BlendEdge(CDirectDrawSurface* surface, int x, int y, int n, int red, int green, int blue) {
  if (!m_bits) return 1;
  Target t(surface);
  if (!t.ok) return 1;
  const pixel::PixelView& view = t.lock.View();
  const Layout& l = t.layout;
  int colour[3] = {Channel(red), Channel(green), Channel(blue)};
  uint32_t packed = 0;
  for (int k = 0; k < 3; ++k) packed |= static_cast<uint32_t>(colour[k] * l.max[k] / 255) << l.shift[k];
  n = Side(n);
  for (int i = 0; i < n; ++i) {
    // Unsigned comparisons: a negative coordinate is outside too.
    unsigned row = static_cast<unsigned>(y) + static_cast<unsigned>(i);
    if (row >= static_cast<unsigned>(view.height)) continue;
    BYTE* pixels = view.Row(static_cast<int>(row));
    const BYTE* mask = m_bits + static_cast<ptrdiff_t>(i) * kRowBytes;
    for (int j = 0; j < n; ++j) {
      unsigned column = static_cast<unsigned>(x) + static_cast<unsigned>(j);
      if (column >= static_cast<unsigned>(view.width)) continue;
      StorePixel(pixels + column * l.bytes, l.bytes, packed);
      if (BYTE* alpha = t.PlaneRow(static_cast<int>(row), static_cast<int>(column))) {
        alpha[column] = static_cast<BYTE>(std::min(255, alpha[column] + mask[j * 3]));
      }
    }
  }
  return 1;
}

int CFontDIB::BlendText(CDirectDrawSurface* surface, int x, int y, int n, int red, int green, int blue) {
  if (!m_bits) return 1;
  Target t(surface);
  if (!t.ok) return 1;
  const pixel::PixelView& view = t.lock.View();
  const Layout& l = t.layout;
  int colour[3] = {Channel(red), Channel(green), Channel(blue)};
  int scaled[3];
  for (int k = 0; k < 3; ++k) scaled[k] = colour[k] * l.max[k] / 255;
  n = Side(n);
  for (int i = 0; i < n; ++i) {
    unsigned row = static_cast<unsigned>(y) + static_cast<unsigned>(i);
    if (row >= static_cast<unsigned>(view.height)) continue;
    BYTE* pixels = view.Row(static_cast<int>(row));
    const BYTE* coverage = m_bits + static_cast<ptrdiff_t>(i) * kRowBytes;
    for (int j = 0; j < n; ++j) {
      unsigned column = static_cast<unsigned>(x) + static_cast<unsigned>(j);
      if (column >= static_cast<unsigned>(view.width)) continue;
      int c = coverage[j * 3];
      BYTE* p = pixels + column * l.bytes;
      uint32_t old = LoadPixel(p, l.bytes);
      uint32_t out = 0;
      for (int k = 0; k < 3; ++k) {
        int channel = static_cast<int>((old >> l.shift[k]) & static_cast<uint32_t>(l.max[k]));
        out |= static_cast<uint32_t>((channel * (255 - c) + scaled[k] * c) / 255) << l.shift[k];
      }
      StorePixel(p, l.bytes, out);
    }
  }
  return 1;
}
