// The filtered zooms, the smooth stretch and the rotations, in every format.
//
// A filtered sample reads the 2 x 2 neighbourhood right of and below the source position;
// neighbours that lie past the picture's last column or last row read as zero (transparent
// black), so no read leaves the picture.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/image/pixel/BlendTables.h"
#include "framework/image/kernels/BlitKernels.h"
#include "framework/image/pixel/PixelOps.h"

namespace pixel_ops {

namespace {

template <typename F>
BYTE* At(const PixelView& v, int x, int y) {
  return v.Row(y) + x * F::kBytesPerPixel;
}

// The exact form ((q - p) x f + 255 x p + 255) >> 8, on values that may be channels in place.
int Exact(int p, int q, int f) { return ((q - p) * f + 255 * p + 255) >> 8; }
// The lerp form (p x (255 - f) + q x f) >> 8.
int Lerp(int p, int q, int f) { return (p * (255 - f) + q * f) >> 8; }
// BilinearSample, the table form: exactly p00 at fx = fy = 0.
int Bilinear(int fx, int fy, int p00, int p01, int p10, int p11) {
  using blit::Div255;
  int top = Div255(p00 * (255 - fx)) + Div255(p01 * fx);
  int bottom = Div255(p10 * (255 - fx)) + Div255(p11 * fx);
  return Div255(top * (255 - fy)) + Div255(bottom * fy);
}

// The plane of a source, where it covers the picture: its bytes and row length.
struct PlaneBytes {
  const BYTE* data = nullptr;
  int pitch = 0;

  explicit PlaneBytes(const PixelView& v) {
    if (pixel::PlaneRowCovering(v.plane, v.width, v.height, 0)) {
      data = v.plane->GetData();
      pitch = v.plane->GetWidth();
    }
  }
  const BYTE* Row(int y) const { return data ? data + static_cast<ptrdiff_t>(y) * pitch : nullptr; }
  // The alpha of pixel x of a row from Row(): 255 for a picture without a plane.
  int At(const BYTE* row, int x) const { return row ? row[x] : 255; }
};

// The filtered colour of a 16-bit format: the channels in place, 555 by the lerp form, 565 by
// the exact form, each masked at the end.
template <typename F>
uint32_t Colour16(const uint32_t p[4], int fx, int fy) {
  uint32_t c = 0;
  for (uint32_t m : F::kMasks) {
    int p00 = static_cast<int>(p[0] & m), p01 = static_cast<int>(p[1] & m);
    int p10 = static_cast<int>(p[2] & m), p11 = static_cast<int>(p[3] & m);
    int v = F::kCode == 555 ? Lerp(Lerp(p00, p01, fx), Lerp(p10, p11, fx), fy)
                            : Exact(Exact(p00, p01, fx), Exact(p10, p11, fx), fy);
    c |= static_cast<uint32_t>(v) & m;
  }
  return c;
}

// The filtered alpha, or -1 when the pixel is skipped: 565 skips only when all four samples
// are 0 and filters by the exact form; 555 skips on a00 = 0 and uses the table form.
template <typename F>
int Alpha16(const int a[4], int fx, int fy) {
  if constexpr (F::kCode == 565) {
    if ((a[0] | a[1] | a[2] | a[3]) == 0) return -1;
    return Exact(Exact(a[0], a[1], fx), Exact(a[2], a[3], fx), fy);
  } else {
    if (a[0] == 0) return -1;
    return Bilinear(fx, fy, a[0], a[1], a[2], a[3]);
  }
}

// The colour laid over the destination pixel by the weight x (0..255): 555 by
// (c x x + d x (255 - x)) >> 8, 565 by the exact form, the byte formats by the table blend
// on bytes 0..2.
template <typename F>
void Blend(BYTE* p, uint32_t c, int x, const TableBlender& blend) {
  if constexpr (F::kCode == 555) {
    uint32_t d = F::Load(p);
    uint32_t out = 0;
    for (uint32_t m : F::kMasks) out |= (((c & m) * x + (d & m) * (255 - x)) >> 8) & m;
    F::Store(p, out);
  } else if constexpr (F::kCode == 565) {
    uint32_t d = F::Load(p);
    uint32_t out = 0;
    for (uint32_t m : F::kMasks) {
      out |= static_cast<uint32_t>(Exact(static_cast<int>(d & m), static_cast<int>(c & m), x)) & m;
    }
    F::Store(p, out);
  } else {
    for (int k = 0; k < 3; ++k) p[k] = blend(p[k], (c >> (8 * k)) & 0xFF, x);
  }
}

// The screen blend of the colour scaled by the weight w (0..256).
template <typename F>
void ScreenOver(BYTE* p, uint32_t c, int w) {
  if constexpr (F::kSixteenBit) {
    uint32_t d = F::Load(p);
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
      uint32_t max = F::kMaxima[k];
      int bits = max == 63 ? 6 : 5;
      int shift = F::kShifts[k];
      uint32_t scaled = std::min<uint32_t>(255, (((c >> shift) & max) * static_cast<uint32_t>(w)) >> 8);
      uint32_t cd = (d >> shift) & max;
      out |= (cd + (((max - cd) * scaled) >> bits)) << shift;
    }
    F::Store(p, out);
  } else {
    for (int k = 0; k < 3; ++k) {
      uint32_t scaled = std::min<uint32_t>(255, (((c >> (8 * k)) & 0xFF) * static_cast<uint32_t>(w)) >> 8);
      p[k] = static_cast<BYTE>(p[k] + (((255 - p[k]) * scaled) >> 8));
    }
  }
}

enum class ZoomKind { kAlpha, kNormal, kScreen, kSmooth };

// One filtered pixel laid over the destination by its kind.
template <typename F>
void ZoomPixel(BYTE* p, BYTE* plane, uint32_t c, int a, ZoomKind kind, int scaled, const TableBlender& blend) {
  if (kind == ZoomKind::kAlpha) {
    Blend<F>(p, c, a, blend);
    if (plane) *plane = static_cast<BYTE>(std::min(255, *plane + a));
    return;
  }
  int w = (scaled * (a + (a != 0 ? 1 : 0))) >> 8;
  if (kind == ZoomKind::kScreen) {
    ScreenOver<F>(p, c, w);
  } else {
    Blend<F>(p, c, std::min(w, 255), blend);
  }
}

// The first pass of the byte formats' filter over the source rows that a zoom samples, each
// row computed once while consecutive destination rows share it.
class FilteredRows {
 public:
  FilteredRows(const PixelView& src, const PlaneBytes& alpha, const std::vector<int32_t>& columns,
               const std::vector<BYTE>& fractions, int bytesPerPixel)
      : m_src(src), m_alpha(alpha), m_columns(columns), m_bytesPerPixel(bytesPerPixel),
        m_kernels(blit::SelectedKernels()), m_weights(columns.size() * 8), m_top(columns.size() * 4),
        m_bottom(columns.size() * 4), m_topFirst(columns.size()), m_bottomFirst(columns.size()) {
    blit::ColumnWeights(m_weights.data(), fractions.data(), static_cast<int>(columns.size()));
  }
  // The first pass of source rows py (and py + 1 when it exists, else null), and the top-left
  // sample alphas of row py.
  void Rows(int py, const BYTE** top, const BYTE** bottom, const BYTE** topLeft) {
    if (m_topRow != py) {
      if (m_bottomRow == py) {
        std::swap(m_top, m_bottom);
        std::swap(m_topFirst, m_bottomFirst);
        std::swap(m_topRow, m_bottomRow);
      } else {
        Filter(py, m_top.data(), m_topFirst.data());
        m_topRow = py;
      }
    }
    *top = m_top.data();
    *topLeft = m_topFirst.data();
    *bottom = nullptr;
    if (py + 1 >= m_src.height) return;
    if (m_bottomRow != py + 1) {
      Filter(py + 1, m_bottom.data(), m_bottomFirst.data());
      m_bottomRow = py + 1;
    }
    *bottom = m_bottom.data();
  }

 private:
  void Filter(int y, BYTE* out, BYTE* topLeft) {
    m_kernels.filterColumns(out, topLeft, m_src.Row(y), m_alpha.Row(y), m_columns.data(), m_weights.data(),
                            m_src.width, m_bytesPerPixel, static_cast<int>(m_columns.size()));
  }

  const PixelView& m_src;
  const PlaneBytes& m_alpha;
  const std::vector<int32_t>& m_columns;
  int m_bytesPerPixel;
  const blit::RowKernels& m_kernels;
  std::vector<uint16_t> m_weights;
  std::vector<BYTE> m_top, m_bottom;
  std::vector<BYTE> m_topFirst, m_bottomFirst;
  int m_topRow = -1, m_bottomRow = -1;
};

template <typename F>
void Zoom(const PixelView& dst, const PixelView& src, const ZoomWalk& walk, ZoomKind kind, int opacity) {
  constexpr int bpp = F::kBytesPerPixel;
  const TableBlender blend;
  const blit::RowKernels& kernels = blit::SelectedKernels();
  const PlaneBytes alpha(src);
  const int scaled = opacity + 1;
  // The columns are the same on every row.
  std::vector<int32_t> columns(walk.w);
  std::vector<BYTE> fractions(walk.w);
  for (int i = 0; i < walk.w; ++i) {
    int64_t u = walk.u0 + i * walk.stepX;
    columns[i] = static_cast<int32_t>(u >> 16);
    fractions[i] = static_cast<BYTE>((u >> 8) & 0xFF);
  }
  FilteredRows rows(src, alpha, columns, fractions, bpp);
  std::vector<BYTE> filtered(F::kSixteenBit ? 0 : static_cast<size_t>(walk.w) * 4);
  for (int j = 0; j < walk.h; ++j) {
    int y = walk.y + j;
    int64_t v = walk.v0 + j * walk.stepY;
    int py = static_cast<int>(v >> 16), fy = static_cast<int>((v >> 8) & 0xFF);
    BYTE* p = At<F>(dst, walk.x, y);
    BYTE* plane = kind == ZoomKind::kAlpha
                      ? const_cast<BYTE*>(pixel::PlaneRowCovering(dst.plane, dst.width, dst.height, y))
                      : nullptr;
    if (plane) plane += walk.x;
    if constexpr (!F::kSixteenBit) {
      const BYTE *top, *bottom, *topLeft;
      rows.Rows(py, &top, &bottom, &topLeft);
      kernels.filterRows(filtered.data(), top, bottom, fy, walk.w * 4);
      if (kind == ZoomKind::kAlpha || kind == ZoomKind::kNormal) {
        kernels.blendFilteredRow(p, plane, filtered.data(), topLeft, bpp, kind == ZoomKind::kAlpha ? -1 : opacity,
                                 walk.w);
        continue;
      }
      for (int i = 0; i < walk.w; ++i, p += bpp) {
        const BYTE* f = filtered.data() + 4 * i;
        if (kind == ZoomKind::kSmooth) {
          p[0] = f[0];
          p[1] = f[1];
          p[2] = f[2];
          continue;
        }
        // The skip test looks at the top-left sample's alpha, not at the filtered one.
        if (topLeft[i] == 0) continue;
        ScreenOver<F>(p, static_cast<uint32_t>(f[0] | f[1] << 8 | f[2] << 16),
                      (scaled * (f[3] + (f[3] != 0 ? 1 : 0))) >> 8);
      }
    } else {
      bool below = py + 1 < src.height;
      const BYTE* alphaTop = alpha.Row(py);
      const BYTE* top = src.Row(py);
      const BYTE* bottom = below ? src.Row(py + 1) : nullptr;
      const BYTE* alphaBottom = below ? alpha.Row(py + 1) : nullptr;
      for (int i = 0; i < walk.w; ++i, p += bpp) {
        int px = columns[i], fx = fractions[i];
        bool right = px + 1 < src.width;
        uint32_t q[4] = {F::Load(top + px * bpp), right ? F::Load(top + (px + 1) * bpp) : 0,
                         bottom ? F::Load(bottom + px * bpp) : 0,
                         bottom && right ? F::Load(bottom + (px + 1) * bpp) : 0};
        uint32_t c = Colour16<F>(q, fx, fy);
        if (kind == ZoomKind::kSmooth) {
          F::Store(p, c);
          continue;
        }
        int a[4] = {alpha.At(alphaTop, px), right ? alpha.At(alphaTop, px + 1) : 0,
                    bottom ? alpha.At(alphaBottom, px) : 0, bottom && right ? alpha.At(alphaBottom, px + 1) : 0};
        int weight = Alpha16<F>(a, fx, fy);
        if (weight < 0) continue;
        ZoomPixel<F>(p, plane ? plane + i : nullptr, c, weight, kind, scaled, blend);
      }
    }
  }
}

// One rotated pixel: s the source pixel, a its alpha.
template <typename F>
void AlphaOver(BYTE* p, const BYTE* s, int a, const TableBlender& blend) {
  if constexpr (F::kSixteenBit) {
    uint32_t d = F::Load(p), ps = F::Load(s);
    uint32_t m16 = static_cast<uint32_t>(a + (a != 0 ? 1 : 0));
    uint32_t out = 0;
    for (uint32_t m : F::kMasks) out |= (((ps & m) * m16 + (d & m) * (256 - m16)) >> 8) & m;
    F::Store(p, out);
  } else {
    // 8888 blends all four bytes, 888 and the DIB bytes 0..2. The table blend is exact at 0
    // and 255.
    if (a == 0) return;
    if (a == 255) {
      std::copy(s, s + F::kBytesPerPixel, p);
      return;
    }
    for (int k = 0; k < F::kBytesPerPixel; ++k) p[k] = blend(p[k], s[k], a);
  }
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// The columns X in [first, end) for which start + X x step lies in [lo, hi), cut to the
// columns given.
void Span(int64_t start, int64_t step, int64_t lo, int64_t hi, int64_t* first, int64_t* end) {
  if (step == 0) {
    if (start < lo || start >= hi) *end = *first;
    return;
  }
  int64_t from, to;
  if (step > 0) {
    from = -FloorDiv(start - lo, step);         // ceil((lo - start) / step)
    to = -FloorDiv(start - hi, step);           // ceil((hi - start) / step)
  } else {
    from = FloorDiv(start - hi, -step) + 1;
    to = FloorDiv(start - lo, -step) + 1;
  }
  *first = std::max(*first, from);
  *end = std::min(*end, to);
}

template <typename F>
void RotateRows(const PixelView& dst, const PixelView& src, const RotateWalk& w, RotateKind kind,
                const CAlphaPlane* mask) {
  constexpr int bpp = F::kBytesPerPixel;
  const TableBlender blend;
  const PlaneBytes alpha(src);
  const blit::RowKernels& kernels = blit::SelectedKernels();
  std::vector<BYTE> gathered, weights;
  // A point is drawn when it lies in the source rectangle and on the source picture (the
  // rectangle may reach past it: frames of a sprite sheet come from data).
  const int64_t uLo = std::max<int64_t>(0, -static_cast<int64_t>(w.sx) << 16);
  const int64_t uHi = std::min<int64_t>(static_cast<int64_t>(w.sw) << 16, static_cast<int64_t>(src.width - w.sx) << 16);
  const int64_t vLo = std::max<int64_t>(0, -static_cast<int64_t>(w.sy) << 16);
  const int64_t vHi =
      std::min<int64_t>(static_cast<int64_t>(w.sh) << 16, static_cast<int64_t>(src.height - w.sy) << 16);
  for (int y = w.y0; y < w.y1; ++y) {
    int64_t uRow = w.u0 + y * w.duDy, vRow = w.v0 + y * w.dvDy;
    int64_t first = w.x0, end = w.x1;
    Span(uRow, w.duDx, uLo, uHi, &first, &end);
    Span(vRow, w.dvDx, vLo, vHi, &first, &end);
    if (first >= end) continue;
    const BYTE* maskRow = kind == RotateKind::kMasked && mask && y < mask->GetHeight() ? mask->GetRow(y) : nullptr;
    int maskWidth = maskRow ? mask->GetWidth() : 0;
    int64_t u = uRow + first * w.duDx, v = vRow + first * w.dvDx;
    BYTE* p = At<F>(dst, static_cast<int>(first), y);
    if constexpr (F::kCode == 8888) {
      if (kind == RotateKind::kAlpha) {
        // The span's source pixels and alphas gathered, then blended on all four bytes at once.
        int n = static_cast<int>(end - first);
        gathered.resize(static_cast<size_t>(n) * 4);
        weights.resize(n);
        blit::RotatedSpan span{src.bits, src.pitch, static_cast<int64_t>(src.pitch) * src.height, alpha.data,
                               alpha.pitch, alpha.data ? static_cast<int64_t>(alpha.pitch) * src.height : 0,
                               w.sx, w.sy, u, v, w.duDx, w.dvDx};
        kernels.gatherSpan32(gathered.data(), weights.data(), span, n);
        kernels.tableMix32(p, p, gathered.data(), weights.data(), n);
        continue;
      }
    }
    for (int64_t x = first; x < end; ++x, p += bpp, u += w.duDx, v += w.dvDx) {
      int px = w.sx + static_cast<int>(u >> 16);
      int py = w.sy + static_cast<int>(v >> 16);
      const BYTE* s = At<F>(src, px, py);
      if (kind == RotateKind::kAlpha) {
        AlphaOver<F>(p, s, alpha.At(alpha.Row(py), px), blend);
        continue;
      }
      if (F::IsKey(s)) continue;
      if (maskRow && x < maskWidth && maskRow[x] == 255) continue;
      std::copy(s, s + bpp, p);
    }
  }
}

}  // namespace

int ZoomAlphaWalk(int destW, int destH, int srcW, int srcH, int x, int y, int scale, ZoomWalk* walk) {
  // Sizes past any picture are cut short: the clip needs ints.
  constexpr int64_t kLargest = int64_t{1} << 30;
  int64_t w = std::min(static_cast<int64_t>(scale) * srcW / 1024, kLargest);
  int64_t h = std::min(static_cast<int64_t>(scale) * srcH / 1024, kLargest);
  if (w <= 0) return 1;
  if (h <= 0) return 2;
  ClipRecord c;
  if (!ClipBlitRect(x, y, static_cast<int>(w), static_cast<int>(h), destW, destH, static_cast<int>(w),
                    static_cast<int>(h), 0, 0, &c)) {
    return 3;
  }
  *walk = WalkFrom(ClippedRect(c), static_cast<int64_t>(srcW) * 65536 / w, static_cast<int64_t>(srcH) * 65536 / h);
  return 0;
}

bool ZoomAlpha(int code, const PixelView& dst, const PixelView& src, const ZoomWalk& walk) {
  return pixel::WithFormat(code, [&](auto f) { Zoom<decltype(f)>(dst, src, walk, ZoomKind::kAlpha, 0); });
}

bool ZoomOpacity(int code, const PixelView& dst, const PixelView& src, const ZoomWalk& walk, int opacity, int mode) {
  ZoomKind kind = mode == 1 ? ZoomKind::kScreen : ZoomKind::kNormal;
  return pixel::WithFormat(code, [&](auto f) { Zoom<decltype(f)>(dst, src, walk, kind, opacity); });
}

bool StretchSmooth(int code, const PixelView& dst, const PixelView& src, const ZoomWalk& walk) {
  return pixel::WithFormat(code, [&](auto f) { Zoom<decltype(f)>(dst, src, walk, ZoomKind::kSmooth, 0); });
}

bool Rotate(int code, const PixelView& dst, const PixelView& src, const RotateWalk& walk, RotateKind kind,
            const CAlphaPlane* mask) {
  return pixel::WithFormat(code, [&](auto f) { RotateRows<decltype(f)>(dst, src, walk, kind, mask); });
}

}  // namespace pixel_ops
