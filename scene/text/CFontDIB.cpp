/*
 * Draws a string of Shift-JIS text with an edge around it onto a DirectDraw surface. GDI renders
 * the text in white at twice the wanted height into a 24-bit DIB, and averaging 2 x 2 blocks
 * brings it down to smooth coverage values. That coverage is first spread into an edge mask and
 * blended, then restored from a copy and blended as the text itself. The steps pass their results
 * through the same DIB and two side buffers, so their order matters. A dirty extent records how
 * much of the DIB's top-left corner must be cleared before reuse.
 */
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

// An unknown code leaves *out untouched.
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

// The surface's lock, its format and its plane, for the two blend passes; empty when the
// surface cannot be locked or has pixel-format code 0.
struct Target {
  CSurfaceLock lock;
  Layout layout;
  bool ok = false;
  CAlphaPlane* plane = nullptr;

  explicit Target(CDirectDrawSurface* surface) : lock(surface) {
    // The order of the tests matters: the format is asked only of a surface that is not null and
    // is locked.
    ok = surface && lock.IsLocked() && LayoutOf(surface->GetPixelFormat(), &layout);
    if (ok) plane = surface->GetAlphaPlane();
  }
  // Row i of the plane when it covers column x, else null.
  BYTE* PlaneRow(int row, int column) const {
    // Edge passes the last column it will write, so one test covers the whole span; a plane too
    // narrow for it is skipped for that row, not partly filled.
    if (!plane || plane->IsEmpty() || column >= plane->GetWidth()) return nullptr;
    return plane->GetRow(row);
  }
};

}  // namespace

CFontDIB::CFontDIB() { Create(); }

CFontDIB::~CFontDIB() { Release(); }

int CFontDIB::Create() {
  // The DC is the last thing made that can fail, so having one means the DIB and both buffers
  // exist too.
  if (m_dc) return 1;
  auto header = std::make_unique<BITMAPINFO>();
  *header = BITMAPINFO{};
  header->bmiHeader.biSize = 40;
  header->bmiHeader.biWidth = kWidth;
  // A negative height makes the DIB top-down, so row r starts at r * kRowBytes, as the loops here
  // assume.
  header->bmiHeader.biHeight = -kHeight;
  header->bmiHeader.biPlanes = 1;
  header->bmiHeader.biBitCount = 24;
  header->bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  m_dib = CreateDIBSection(nullptr, header.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
  header.reset();
  if (!m_dib) return 0;
  // With nothrow a shortage of memory shows as null and takes the same way out as a missing DC:
  // Release frees what was made and the result is 0.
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
  // The DC gets its first bitmap back before it goes, because GDI does not delete a bitmap that is
  // still selected. Null checks let this run on a half-made object or a second time.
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

// Copies as many whole characters as fit. When one byte is left and the next character takes two,
// it is dropped, since a lone lead byte would corrupt the end of the name. Null or empty text sets
// an empty name.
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

int CFontDIB::SetVertical(int flag) {
  // Only 1 turns vertical writing on; 2 or -1 mean horizontal.
  m_vertical = flag == 1 ? 1 : 0;
  return 1;
}

// Zeroes only the marked corner, not the whole DIB. A step that writes outside the marked extent
// must call MarkDirty, or its pixels would show up in a later string.
void CFontDIB::ClearDirty() {
  if (!m_bits) return;
  for (int r = 0; r < m_dirtyHeight; ++r) {
    std::memset(m_bits + static_cast<ptrdiff_t>(r) * kRowBytes, 0, static_cast<size_t>(m_dirtyWidth) * 3);
  }
  m_dirtyWidth = m_dirtyHeight = 0;
}

// The extents only grow until ClearDirty resets them, and the clamps keep that clearing inside the
// DIB.
void CFontDIB::MarkDirty(int width, int height) {
  m_dirtyWidth = std::max(m_dirtyWidth, std::clamp(width, 0, kWidth));
  m_dirtyHeight = std::max(m_dirtyHeight, std::clamp(height, 0, kHeight));
}

// Building the edge mask overwrites the DIB, so the coverage is saved before it and restored
// after. The edge is laid down first and the text over it. If the height limit allows h = 24, the
// text is rendered 48 high and reduced to 24, then the edge fills a box of 28 and the text one of
// 24, both from (x, y).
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
  // The vertical twin's name: the face with an "@" in front, unless it has one already.
  char twin[sizeof m_faceName + 1] = {};
  const bool vertical = m_vertical == 1;
  if (vertical) {
    const char* name = face ? face : "";
    twin[0] = '@';
    // At most sizeof m_faceName - 1 bytes follow the "@", so the last zero of twin remains as the
    // terminator.
    std::memcpy(twin + (name[0] == '@' ? 0 : 1), name, strnlen(name, sizeof m_faceName - 1));
    face = twin;
  }
  HFONT font = CreateFontA(height, 0, vertical ? 2700 : 0, vertical ? 2700 : 0, FW_BOLD, FALSE, FALSE, FALSE,
                           SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, face);
  SelectObject(m_dc, font);
  // A transparent background leaves old pixels standing, which is why the DIB is cleared first.
  // White ink on black makes a byte's value the coverage, so later steps read just one byte of
  // each three.
  SetBkMode(m_dc, TRANSPARENT);
  ::SetTextColor(m_dc, RGB(255, 255, 255));
  int length = text ? static_cast<int>(strnlen(text, 1u << 20)) : 0;
  // Where the text can leave ink: no character of these faces advances more than two cells,
  // and no glyph reaches more than a cell past its advance or below its cell (a turned glyph
  // of a vertical face stays within a cell of its own either way).
  long long characters = 0;
  // Counts characters, not bytes: two double-byte characters and one single-byte one are 5 bytes
  // but 3 characters.
  for (int i = 0; i < length; ++i, ++characters) {
    if (cp932::IsLeadByte(static_cast<unsigned char>(text[i]))) ++i;
  }
  // A negative height is the em, whose cell is less than twice it; 0 is the default cell.
  long long cell = height > 0 ? height : height < 0 ? -2LL * height : 16;
  // Four characters at height 48 give along = 9 * 48 + 2 = 434, and across = 98 for horizontal
  // text or 146 for vertical.
  const long long along = (2 * characters + 1) * cell + 2;
  const long long across = vertical ? 3 * cell + 2 : 2 * cell + 2;
  MarkDirty(static_cast<int>(std::min<long long>(kWidth, vertical ? across : along)),
            static_cast<int>(std::min<long long>(kHeight, vertical ? along : across)));
  // At escapement 2700 the line runs downward from the pen and its cell lies left of it: the
  // pen one cell in from the left keeps the cell in the top-left square.
  TextOutA(m_dc, vertical ? static_cast<int>(std::min<long long>(cell, kWidth)) : 0, 0, text, length);
  // GDI does not delete a font that is still selected, so a stock font takes its place first.
  SelectObject(m_dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  return 1;
}

// Takes one byte per pixel from the top-left square of side n + 2. Scratch outside that square
// keeps older values, so a caller must ask for all it will read.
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
  // The copy below has side n + 4, which this clamp keeps within kHeight; the averaging reads no
  // further than index n + 1.
  n = std::clamp(n, 0, kHeight - 4);
  CopyToScratch(n + 2);
  // Cleared only after the copy, so that no double-size pixels remain outside the reduced square.
  ClearDirty();
  int h = n / 2;
  const BYTE* s = m_scratch.get();
  for (int r = 0; r <= h; ++r) {
    BYTE* row = m_bits + static_cast<ptrdiff_t>(r) * kRowBytes;
    const BYTE* top = s + 2 * r * kWidth;
    const BYTE* bottom = top + kWidth;
    for (int c = 0; c <= h; ++c) {
      // The truncated mean of a 2 x 2 block: 255, 255, 0, 0 gives 510 / 4 = 127, a half-covered
      // edge pixel.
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

// Needs the h given to SaveCoverage. Its square of side h + 2 covers what BuildEdgeMask wrote, so
// no mask is left under the text.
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

// Spreads the glyph by one pixel each way: a mask value is the sum of the halved 3 x 3
// neighbourhood, capped at 255. A lone pixel of 255 yields 127 on itself and its neighbours, two
// side by side yield 254 where both count, and three reach the cap.
int CFontDIB::BuildEdgeMask(int h) {
  if (!m_bits) return 1;
  h = std::clamp(h, -2, kHeight - 4);
  // The copy is two pixels wider than the mask, so the neighbours past its right and bottom
  // borders are current values.
  CopyToScratch(h + 2);
  int side = h + 2;
  if (side <= 0) return 1;
  const BYTE* s = m_scratch.get();
  // The sums of three halved neighbours along each row, for the rows r - 1 .. r + 1 of the
  // pixel at hand (rows outside the DIB count as none).
  int sums[3][kWidth];
  auto rowSums = [&](int rr, int* out) {
    if (rr < 0 || rr >= kHeight) {
      std::fill(out, out + side, 0);
      return;
    }
    const BYTE* row = s + rr * kWidth;
    for (int c = 0; c < side; ++c) {
      int sum = row[c] / 2;
      if (c > 0) sum += row[c - 1] / 2;
      if (c + 1 < kWidth) sum += row[c + 1] / 2;
      out[c] = sum;
    }
  };
  rowSums(-1, sums[0]);
  rowSums(0, sums[1]);
  // The three buffers rotate, so each step sums just one new row. At r = 1, sums[1] holds row 0,
  // sums[2] holds row 1 and sums[0] receives row 2.
  for (int r = 0; r < side; ++r) {
    rowSums(r + 1, sums[(r + 2) % 3]);
    const int* above = sums[r % 3];
    const int* here = sums[(r + 1) % 3];
    const int* below = sums[(r + 2) % 3];
    BYTE* row = m_bits + static_cast<ptrdiff_t>(r) * kRowBytes;
    for (int c = 0; c < side; ++c) {
      BYTE v = static_cast<BYTE>(std::min(above[c] + here[c] + below[c], 255));
      row[c * 3] = row[c * 3 + 1] = row[c * 3 + 2] = v;
    }
  }
  MarkDirty(side, side);
  return 1;
}

namespace {

// The two passes over one pixel layout, with its channel positions known at compile time.
template <int Bytes, int RedShift, int GreenShift, int RedMax, int GreenMax>
struct Pass {
  static constexpr int kShift[3] = {RedShift, GreenShift, 0};
  // Blue sits at shift 0 with red's maximum in all four formats, so it needs no parameters.
  static constexpr int kMax[3] = {RedMax, GreenMax, RedMax};

  static uint32_t Load(const BYTE* p) {
    if constexpr (Bytes == 2) return static_cast<uint32_t>(p[0] | p[1] << 8);
    if constexpr (Bytes == 3) return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
    return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
  }
  // At four bytes the last one comes from v's top bits, which both passes leave 0.
  static void Store(BYTE* p, uint32_t v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    if constexpr (Bytes >= 3) p[2] = static_cast<BYTE>(v >> 16);
    if constexpr (Bytes == 4) p[3] = static_cast<BYTE>(v >> 24);
  }

  // Rows [i0, i1) and columns [j0, j1) of the box lie on the surface.
  static void Edge(const pixel::PixelView& view, const Target& t, int x, int y, int i0, int i1, int j0, int j1,
                   const BYTE* dib, const int colour[3]) {
    uint32_t packed = 0;
    // Scales 0..255 to the channel's range: 128 becomes 128 * 63 / 255 = 31 in the green of 565.
    for (int k = 0; k < 3; ++k) packed |= static_cast<uint32_t>(colour[k] * kMax[k] / 255) << kShift[k];
    for (int i = i0; i < i1; ++i) {
      BYTE* pixels = view.Row(y + i) + static_cast<ptrdiff_t>(x) * Bytes;
      const BYTE* mask = dib + static_cast<ptrdiff_t>(i) * CFontDIB::kRowBytes;
      BYTE* alpha = t.PlaneRow(y + i, x + j1 - 1);
      for (int j = j0; j < j1; ++j) {
        // The colour goes to every pixel of the box whatever the mask holds; the edge's shape goes
        // into the plane alone, where 200 + 100 stops at 255.
        Store(pixels + j * Bytes, packed);
        if (alpha) alpha[x + j] = static_cast<BYTE>(std::min(255, alpha[x + j] + mask[j * 3]));
      }
    }
  }

  static void Text(const pixel::PixelView& view, int x, int y, int i0, int i1, int j0, int j1, const BYTE* dib,
                   const int colour[3]) {
    // This pass leaves the plane as the edge pass set it and mixes colours by coverage alone.
    int scaled[3];
    for (int k = 0; k < 3; ++k) scaled[k] = colour[k] * kMax[k] / 255;
    for (int i = i0; i < i1; ++i) {
      BYTE* pixels = view.Row(y + i) + static_cast<ptrdiff_t>(x) * Bytes;
      const BYTE* coverage = dib + static_cast<ptrdiff_t>(i) * CFontDIB::kRowBytes;
      for (int j = j0; j < j1; ++j) {
        int c = coverage[j * 3];
        BYTE* p = pixels + j * Bytes;
        uint32_t old = Load(p);
        uint32_t out = 0;
        for (int k = 0; k < 3; ++k) {
          int channel = static_cast<int>((old >> kShift[k]) & static_cast<uint32_t>(kMax[k]));
          // Coverage 0 keeps the old channel and 255 replaces it: old 100, text 200 and c = 51
          // give (100 * 204 + 200 * 51) / 255 = 120.
          out |= static_cast<uint32_t>((channel * (255 - c) + scaled[k] * c) / 255) << kShift[k];
        }
        Store(p, out);
      }
    }
  }
};

using Pass555 = Pass<2, 10, 5, 31, 31>;
using Pass565 = Pass<2, 11, 5, 31, 63>;
using Pass888 = Pass<3, 16, 8, 255, 255>;
using Pass8888 = Pass<4, 16, 8, 255, 255>;

// The part of an n-square at (x, y) that lies on the view: rows [i0, i1), columns [j0, j1);
// false when none.
bool Cut(const pixel::PixelView& view, int x, int y, int n, int* i0, int* i1, int* j0, int* j1) {
  // Computed in long long because negating the lowest int, or subtracting it, would overflow. For
  // n = 28, x = -5 on a view 640 wide gives columns [5, 28), and x = 630 gives [0, 10).
  long long top = std::max<long long>(0, -static_cast<long long>(y));
  long long left = std::max<long long>(0, -static_cast<long long>(x));
  long long bottom = std::min<long long>(n, static_cast<long long>(view.height) - y);
  long long right = std::min<long long>(n, static_cast<long long>(view.width) - x);
  if (top >= bottom || left >= right) return false;
  *i0 = static_cast<int>(top);
  *i1 = static_cast<int>(bottom);
  *j0 = static_cast<int>(left);
  *j1 = static_cast<int>(right);
  return true;
}

}  // namespace

// Returns 1 even when nothing is drawn, as with an unusable surface or a box wholly off it.
int CFontDIB::BlendEdge(CDirectDrawSurface* surface, int x, int y, int n, int red, int green, int blue) {
  if (!m_bits) return 1;
  Target t(surface);
  if (!t.ok) return 1;
  const pixel::PixelView& view = t.lock.View();
  int colour[3] = {Channel(red), Channel(green), Channel(blue)};
  int i0, i1, j0, j1;
  if (!Cut(view, x, y, Side(n), &i0, &i1, &j0, &j1)) return 1;
  // Chooses the pass once, outside the pixel loops. The two-byte formats are told apart by green's
  // maximum, 63 or 31.
  switch (t.layout.bytes == 2 ? (t.layout.max[1] == 63 ? 565 : 555) : t.layout.bytes == 3 ? 888 : 8888) {
    case 555: Pass555::Edge(view, t, x, y, i0, i1, j0, j1, m_bits, colour); break;
    case 565: Pass565::Edge(view, t, x, y, i0, i1, j0, j1, m_bits, colour); break;
    case 888: Pass888::Edge(view, t, x, y, i0, i1, j0, j1, m_bits, colour); break;
    default: Pass8888::Edge(view, t, x, y, i0, i1, j0, j1, m_bits, colour); break;
  }
  return 1;
}

// Takes the same path as BlendEdge, but needs the coverage back in the DIB: with the mask still
// there, the letters would come out spread by a pixel.
int CFontDIB::BlendText(CDirectDrawSurface* surface, int x, int y, int n, int red, int green, int blue) {
  if (!m_bits) return 1;
  Target t(surface);
  if (!t.ok) return 1;
  const pixel::PixelView& view = t.lock.View();
  int colour[3] = {Channel(red), Channel(green), Channel(blue)};
  int i0, i1, j0, j1;
  if (!Cut(view, x, y, Side(n), &i0, &i1, &j0, &j1)) return 1;
  switch (t.layout.bytes == 2 ? (t.layout.max[1] == 63 ? 565 : 555) : t.layout.bytes == 3 ? 888 : 8888) {
    case 555: Pass555::Text(view, x, y, i0, i1, j0, j1, m_bits, colour); break;
    case 565: Pass565::Text(view, x, y, i0, i1, j0, j1, m_bits, colour); break;
    case 888: Pass888::Text(view, x, y, i0, i1, j0, j1, m_bits, colour); break;
    default: Pass8888::Text(view, x, y, i0, i1, j0, j1, m_bits, colour); break;
  }
  return 1;
}
