// Copies and blends: the pixel work of BitBlt, InnerAlphaBlt, BitBltAlpha, BlendBlt and
// MaskBlend in every format, on both roads.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/image/kernels/BlitKernels.h"
#include "framework/image/pixel/PixelOps.h"

namespace pixel_ops {

namespace {

using pixel::Format555;
using pixel::Format565;

BYTE* At(const PixelView& v, int x, int y, int bytesPerPixel) { return v.Row(y) + x * bytesPerPixel; }

// The source's alpha row under the blit, or a row of 255 when the source has no plane that
// covers it.
class AlphaRows {
 public:
  AlphaRows(const PixelView& src, int sx, int width) : m_src(src), m_sx(sx) {
    if (!pixel::PlaneRowCovering(src.plane, src.width, src.height, 0)) m_opaque.assign(width, 255);
  }
  const BYTE* Row(int y) const {
    if (!m_opaque.empty()) return m_opaque.data();
    return m_src.plane->GetRow(y) + m_sx;
  }

 private:
  const PixelView& m_src;
  int m_sx;
  std::vector<BYTE> m_opaque;
};

template <typename F>
void CopyRows(const PixelView& dst, const PixelView& src, const BlitRect& r, bool keyed) {
  constexpr int bpp = F::kBytesPerPixel;
  // Within one picture a rectangle below (or right of) its source is walked from the far
  // end, so that no source pixel is overwritten before it is read.
  bool same = dst.bits == src.bits;
  bool upward = same && r.y > r.sy;
  bool leftward = same && r.y == r.sy && r.x > r.sx;
  for (int j = 0; j < r.h; ++j) {
    int row = upward ? r.h - 1 - j : j;
    BYTE* to = At(dst, r.x, r.y + row, bpp);
    const BYTE* from = At(src, r.sx, r.sy + row, bpp);
    if (!keyed) {
      std::memmove(to, from, static_cast<size_t>(r.w) * bpp);
      continue;
    }
    if (leftward || bpp == 3) {
      for (int i = 0; i < r.w; ++i) {
        int column = leftward ? r.w - 1 - i : i;
        const BYTE* p = from + column * bpp;
        if (!F::IsKey(p)) std::memcpy(to + column * bpp, p, bpp);
      }
      continue;
    }
    if constexpr (bpp == 4) {
      blit::SelectedKernels().keyedCopy32(to, from, r.w);
    } else {
      blit::SelectedKernels().keyedCopy16(to, from, static_cast<uint16_t>(F::FillColour(0, 255, 0)), r.w);
    }
  }
}

template <typename F>
void AlphaRowsOf(const PixelView& dst, const PixelView& src, const BlitRect& r, int opacity, bool mmx) {
  constexpr int bpp = F::kBytesPerPixel;
  const blit::RowKernels& k = blit::SelectedKernels();
  // The weight of an alpha a: without an opacity a itself for the byte formats and
  // a + (a != 0) for the 16-bit ones; with one, that scaled by opacity + (opacity != 0).
  const bool identity = opacity < 0;
  const int scaled = identity ? 256 : opacity + (opacity > 0 ? 1 : 0);
  AlphaRows alpha(src, r.sx, r.w);
  if constexpr (bpp == 4 && !F::kDib) {
    if (mmx) {
      // The MMX road of 8888 takes the rectangle in one call.
      const BYTE* first = alpha.Row(r.sy);
      ptrdiff_t alphaPitch = r.h > 1 ? alpha.Row(r.sy + 1) - first : 0;
      k.groupBlend32Rect(At(dst, r.x, r.y, bpp), dst.pitch, At(src, r.sx, r.sy, bpp), src.pitch, first, alphaPitch,
                         identity ? -1 : scaled, r.w, r.h);
      return;
    }
  }
  std::vector<uint16_t> sixteen(F::kSixteenBit ? r.w : 0);
  std::vector<BYTE> perPixel(identity ? 0 : r.w);
  std::vector<BYTE> perByte(bpp == 3 ? static_cast<size_t>(r.w) * 3 : 0);
  for (int j = 0; j < r.h; ++j) {
    BYTE* d = At(dst, r.x, r.y + j, bpp);
    const BYTE* s = At(src, r.sx, r.sy + j, bpp);
    const BYTE* a = alpha.Row(r.sy + j);
    if constexpr (F::kSixteenBit) {
      k.weights16(sixteen.data(), a, scaled, r.w);
      k.mix16(F::kCode == 555, d, d, s, sixteen.data(), 256, r.w);
    } else {
      const BYTE* w = a;
      if (!identity) {
        k.weights8(perPixel.data(), a, scaled, r.w);
        w = perPixel.data();
      }
      if constexpr (F::kDib) {
        // The DIB's blend is exact at 0 and 255 on both roads.
        k.spread3(perByte.data(), w, r.w);
        k.exactBlend(d, s, perByte.data(), r.w * 3);
      } else if (!mmx) {
        if constexpr (bpp == 4) {
          k.tableMix32(d, d, s, w, r.w);
        } else {
          blit::TableMixPixels(d, d, s, w, r.w, bpp);
        }
      } else if constexpr (bpp == 4) {
        k.groupBlend32(d, s, w, r.w);
      } else {
        k.spread3(perByte.data(), w, r.w);
        k.groupBlend(d, s, perByte.data(), r.w * 3);
      }
    }
  }
}

template <typename F>
void BlendRows(const PixelView& out, const PixelView& background, const PixelView& src, const BlitRect& r, int g,
               bool mmx) {
  constexpr int bpp = F::kBytesPerPixel;
  const blit::RowKernels& k = blit::SelectedKernels();
  std::vector<uint16_t> plainWeights;
  std::vector<uint16_t> mmxWeights;
  std::vector<BYTE> weights(static_cast<size_t>(r.w) * bpp, static_cast<BYTE>(g));
  if constexpr (F::kSixteenBit) {
    // 555 weighs the background by 255 - g and the source by g (a total of 255); 565 gives
    // the source g + 1; the MMX road weighs both formats by 256 - g and g.
    plainWeights.assign(r.w, static_cast<uint16_t>(F::kCode == 555 ? g : g + 1));
    mmxWeights.assign(r.w, static_cast<uint16_t>(g));
  }
  const int plainTotal = F::kCode == 555 ? 255 : 256;
  if constexpr (bpp == 4 && !F::kDib) {
    if (mmx) {
      // The MMX road of 8888 takes the rectangle in one call, one row of weights for all rows.
      k.groupMix32Rect(At(out, r.x, r.y, bpp), out.pitch, At(background, r.x, r.y, bpp), background.pitch,
                       At(src, r.sx, r.sy, bpp), src.pitch, weights.data(), 0, r.w, r.h);
      return;
    }
  }
  for (int j = 0; j < r.h; ++j) {
    BYTE* o = At(out, r.x, r.y + j, bpp);
    const BYTE* b = At(background, r.x, r.y + j, bpp);
    const BYTE* s = At(src, r.sx, r.sy + j, bpp);
    if constexpr (F::kSixteenBit) {
      // The MMX road takes four pixels a step; the row's remaining pixels are plain.
      int grouped = mmx ? r.w / 4 * 4 : 0;
      if (grouped > 0) k.mix16(F::kCode == 555, o, b, s, mmxWeights.data(), 256, grouped);
      k.mix16(F::kCode == 555, o + 2 * grouped, b + 2 * grouped, s + 2 * grouped, plainWeights.data(), plainTotal,
              r.w - grouped);
    } else if (!mmx) {
      if constexpr (bpp == 4) {
        k.tableMix32(o, b, s, weights.data(), r.w);
      } else {
        blit::TableMix(o, b, s, weights.data(), r.w * bpp);
      }
    } else if (F::kDib && (g == 0 || g == 255)) {
      // The DIB's MMX road copies the source at 255 and leaves the destination as it is at 0,
      // even where the background is another picture (the plain road writes the background).
      if (g == 255) std::memmove(o, s, static_cast<size_t>(r.w) * bpp);
    } else if constexpr (bpp == 4) {
      k.groupMix32(o, b, s, weights.data(), r.w);
    } else {
      int n = r.w * bpp;
      k.groupMix(o, b, s, weights.data(), n / blit::kGroupBytes * blit::kGroupBytes, n);
    }
  }
}

template <typename F>
void MaskRows(const PixelView& out, const PixelView& a, const PixelView& b, const CAlphaPlane& map, bool mmx) {
  constexpr int bpp = F::kBytesPerPixel;
  const blit::RowKernels& k = blit::SelectedKernels();
  int w = out.width;
  if constexpr (bpp == 4 && !F::kDib) {
    if (mmx) {
      const BYTE* first = map.GetRow(0);
      ptrdiff_t mapPitch = out.height > 1 ? map.GetRow(1) - first : 0;
      k.groupMix32Rect(out.Row(0), out.pitch, a.Row(0), a.pitch, b.Row(0), b.pitch, first, mapPitch, w, out.height);
      return;
    }
  }
  std::vector<uint16_t> sixteen(F::kSixteenBit ? w : 0);
  std::vector<BYTE> perByte(bpp == 3 ? static_cast<size_t>(w) * 3 : 0);
  for (int y = 0; y < out.height; ++y) {
    const BYTE* m = map.GetRow(y);
    BYTE* o = out.Row(y);
    const BYTE* pa = a.Row(y);
    const BYTE* pb = b.Row(y);
    if constexpr (F::kSixteenBit) {
      for (int i = 0; i < w; ++i) sixteen[i] = static_cast<uint16_t>(m[i] + (m[i] != 0 ? 1 : 0));
      k.mix16(F::kCode == 555, o, pa, pb, sixteen.data(), 256, w);
    } else if (!mmx) {
      blit::TableMixPixels(o, pa, pb, m, w, bpp);
    } else if constexpr (bpp == 4) {
      k.groupMix32(o, pa, pb, m, w);
    } else {
      k.spread3(perByte.data(), m, w);
      // The DIB walks eight pixels (24 bytes) a step, the 888 surface eight bytes.
      int formula = F::kDib ? w / 8 * 24 : w * 3 / blit::kGroupBytes * blit::kGroupBytes;
      k.groupMix(o, pa, pb, perByte.data(), formula, w * 3);
    }
  }
}

}  // namespace

bool CopyRect(int code, const PixelView& dst, const PixelView& src, const BlitRect& r, bool keyed) {
  return pixel::WithFormat(code, [&](auto f) { CopyRows<decltype(f)>(dst, src, r, keyed); });
}

bool AlphaBlend(int code, const PixelView& dst, const PixelView& src, const BlitRect& r, int opacity, bool mmx) {
  return pixel::WithFormat(code, [&](auto f) { AlphaRowsOf<decltype(f)>(dst, src, r, opacity, mmx); });
}

bool BlendRect(int code, const PixelView& out, const PixelView& background, const PixelView& src, const BlitRect& r,
               int opacity, bool mmx) {
  return pixel::WithFormat(code, [&](auto f) { BlendRows<decltype(f)>(out, background, src, r, opacity, mmx); });
}

bool MaskBlendRect(int code, const PixelView& out, const PixelView& a, const PixelView& b, const CAlphaPlane& map,
                   bool mmx) {
  return pixel::WithFormat(code, [&](auto f) { MaskRows<decltype(f)>(out, a, b, map, mmx); });
}

}  // namespace pixel_ops
