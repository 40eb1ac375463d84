// Fills, lines, colour operations, the screen blend, the additive stretch, noise and the grey
// view of a plane, in every format.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/image/pixel/BlendTables.h"
#include "framework/image/NoiseGenerator.h"
#include "framework/image/pixel/PixelOps.h"

namespace pixel_ops {

namespace {

// Changes a picture's pixels in place, or combines a second picture or an alpha plane into it. The
// functions at the end pass a format code to WithFormat, which calls a generic lambda whose
// argument type F selects the template above, and they return its bool. The loops then work
// through F's Load, Store, masks and shifts, with compile-time branches where 16-bit and byte
// formats need different arithmetic. Rectangles, line ends and walks are not clipped here, so
// callers must pass coordinates that lie inside the views.
template <typename F>
BYTE* At(const PixelView& v, int x, int y) {
  return v.Row(y) + x * F::kBytesPerPixel;
}

// One pixel written into every pixel of the rectangle: the first row built, the others copied.
template <typename F>
void Fill(const PixelView& v, int x, int y, int w, int h, uint32_t pixel) {
  // The first row is written before h is looked at, so h must be at least 1.
  constexpr int bpp = F::kBytesPerPixel;
  BYTE* first = At<F>(v, x, y);
  BYTE bytes[bpp];
  F::Store(bytes, pixel);
  for (int i = 0; i < w; ++i) std::memcpy(first + bpp * i, bytes, bpp);
  for (int j = 1; j < h; ++j) std::memcpy(At<F>(v, x, y + j), first, static_cast<size_t>(w) * bpp);
}

// The 16-bit branch weighs the colour by a and the old pixel by 256 - a, so a = 255 does not quite
// reach the colour: a low five-bit channel going from 0 to 31 gives 255 * 31 >> 8 = 30.
template <typename F>
void FillAlpha(const PixelView& v, int x, int y, int w, int h, int a, int r, int g, int b) {
  if constexpr (F::kSixteenBit) {
    uint32_t colour = F::FillColour(r, g, b);
    for (int j = 0; j < h; ++j) {
      BYTE* p = At<F>(v, x, y + j);
      for (int i = 0; i < w; ++i, p += 2) {
        uint32_t d = F::Load(p);
        uint32_t out = 0;
        // Each channel is blended where it sits in the pixel; the final mask drops fraction bits
        // that the shift pushes into the channel below.
        for (uint32_t m : F::kMasks) out |= ((a * (colour & m) + (d & m) * (256 - a)) >> 8) & m;
        F::Store(p, out);
      }
    }
  } else {
    const BYTE target[4] = {static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r), static_cast<BYTE>(a)};
    // The fourth byte of 8888 moves toward the alpha value itself.
    constexpr int bytes = F::kBytesPerPixel == 4 ? 4 : 3;
    const TableBlender blend;
    for (int j = 0; j < h; ++j) {
      BYTE* p = At<F>(v, x, y + j);
      for (int i = 0; i < w; ++i, p += F::kBytesPerPixel) {
        for (int c = 0; c < bytes; ++c) p[c] = blend(p[c], target[c], a);
      }
    }
  }
}

template <typename F>
void NegateAll(const PixelView& v) {
  for (int y = 0; y < v.height; ++y) {
    BYTE* p = v.Row(y);
    if constexpr (F::kBytesPerPixel == 3) {
      // Every byte of the row, its padding included.
      for (int i = 0; i < v.pitch; ++i) p[i] = static_cast<BYTE>(~p[i]);
    } else if constexpr (F::kSixteenBit) {
      // The mask keeps bits that belong to no channel from being set by the inversion.
      for (int i = 0; i < v.width; ++i) F::Store(p + 2 * i, ~F::Load(p + 2 * i) & F::kPixelMask);
    } else {
      // The fourth byte comes out as zero whatever it held: 0xFF102030 becomes 0x00EFDFCF, so
      // negating twice restores the colours but not that byte.
      for (int i = 0; i < v.width; ++i) F::Store(p + 4 * i, ~F::Load(p + 4 * i) & 0x00FFFFFFu);
    }
  }
}

template <typename F>
void GreyAll(const PixelView& v) {
  for (int y = 0; y < v.height; ++y) {
    BYTE* p = v.Row(y);
    for (int i = 0; i < v.width; ++i, p += F::kBytesPerPixel) F::Store(p, F::Grey(F::ChannelAverage(p)));
  }
}

// A pixel of the line lightened toward white by v.
template <typename F>
void Lighten(BYTE* p, int v) {
  // 555 mixes each channel with its full value m: 0 at v = 128 becomes 31 * 128 >> 8 = 15.
  if constexpr (F::kCode == 555) {
    uint32_t d = F::Load(p);
    uint32_t out = 0;
    for (uint32_t m : F::kMasks) out |= (((d & m) * (256 - v) + m * v) >> 8) & m;
    F::Store(p, out);
  } else if constexpr (F::kCode == 565) {
    // 565 adds the grey of v instead of mixing, so equal v lightens differently from 555. Capping
    // at m stops a full channel from carrying into its neighbour.
    uint32_t d = F::Load(p);
    uint32_t grey = F::Grey(v);
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
      uint32_t m = F::kMasks[c];
      out |= std::min((d & m) + (grey & m), m);
    }
    F::Store(p, out);
  } else {
    constexpr int bytes = F::kBytesPerPixel;
    for (int c = 0; c < bytes; ++c) p[c] = TableBlend(p[c], 255, static_cast<BYTE>(v));
  }
}

// An integer error term decides when to step along the shorter axis. From (0,0) to (4,2) the error
// starts at -4 and the points are (0,0), (1,1), (2,1), (3,2), (4,2). Both ends are drawn, and
// equal ends give one pixel.
template <typename F>
void Line(const PixelView& view, int x1, int y1, int x2, int y2, int v, const CAlphaPlane* mask, LineMask rule) {
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int stepX = x2 >= x1 ? 1 : -1, stepY = y2 >= y1 ? 1 : -1;
  bool alongX = dx >= dy;
  int longer = alongX ? dx : dy, shorter = alongX ? dy : dx;
  int error = -longer;
  int x = x1, y = y1;
  for (int i = 0; i <= longer; ++i) {
    int byte = pixel::PlaneAt(mask, x, y);
    // A masked point is only left undrawn; the walk goes on, so the line keeps its shape behind
    // the mask.
    bool stopped = rule == LineMask::kNonZero ? byte > 0 : byte == 255;
    if (!stopped) Lighten<F>(At<F>(view, x, y), v);
    error += 2 * shorter;
    if (error >= 0) {
      if (alongX) {
        y += stepY;
      } else {
        x += stepX;
      }
      error -= 2 * longer;
    }
    if (alongX) {
      x += stepX;
    } else {
      y += stepY;
    }
  }
}

template <typename F>
void Screen(const PixelView& dst, const PixelView& src, const BlitRect& r) {
  constexpr int bpp = F::kBytesPerPixel;
  for (int j = 0; j < r.h; ++j) {
    BYTE* d = At<F>(dst, r.x, r.y + j);
    const BYTE* s = At<F>(src, r.sx, r.sy + j);
    for (int i = 0; i < r.w; ++i, d += bpp, s += bpp) {
      if (F::IsKey(s)) continue;
      if constexpr (F::kSixteenBit) {
        uint32_t pd = F::Load(d), ps = F::Load(s);
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
          uint32_t max = F::kMaxima[c];
          int bits = max == 63 ? 6 : 5;
          uint32_t cd = (pd >> F::kShifts[c]) & max, cs = (ps >> F::kShifts[c]) & max;
          // The source is below 2^bits, so the sum cannot pass max: five-bit 10 under 16 gives 10
          // + (21 * 16 >> 5) = 20.
          out |= (cd + (((max - cd) * cs) >> bits)) << F::kShifts[c];
        }
        F::Store(d, out);
      } else {
        for (int c = 0; c < bpp; ++c) d[c] = static_cast<BYTE>(d[c] + (((255 - d[c]) * s[c]) >> 8));
      }
    }
  }
}

template <typename F>
void AddPixel(BYTE* d, const BYTE* s) {
  if constexpr (F::kSixteenBit) {
    uint32_t pd = F::Load(d), ps = F::Load(s);
    uint32_t out = 0;
    // The sum is capped in place, so low five-bit channels 20 and 15 give 31 with no carry into
    // the next channel.
    for (uint32_t m : F::kMasks) out |= std::min((pd & m) + (ps & m), m);
    F::Store(d, out);
  } else {
    for (int c = 0; c < F::kBytesPerPixel; ++c) d[c] = static_cast<BYTE>(std::min(255, d[c] + s[c]));
  }
}

template <typename F>
void Add(const PixelView& dst, const PixelView& src, const ZoomWalk& walk, const CAlphaPlane* mask) {
  constexpr int bpp = F::kBytesPerPixel;
  std::vector<int> columns(walk.w);
  // Positions are 16.16 fixed point and the fraction is dropped, so u0 = 0 with a step of 0x8000
  // reads columns 0, 0, 1, 1. Rows are chosen the same way.
  for (int i = 0; i < walk.w; ++i) columns[i] = static_cast<int>((walk.u0 + i * walk.stepX) >> 16);
  for (int j = 0; j < walk.h; ++j) {
    int y = walk.y + j;
    const BYTE* row = src.Row(static_cast<int>((walk.v0 + j * walk.stepY) >> 16));
    BYTE* d = At<F>(dst, walk.x, y);
    for (int i = 0; i < walk.w; ++i, d += bpp) {
      // The mask is indexed by destination position, not by source position.
      if (mask && pixel::PlaneAt(mask, walk.x + i, y) == 255) continue;
      AddPixel<F>(d, row + columns[i] * bpp);
    }
  }
}

template <typename F>
void NoiseRows(const PixelView& v, int x, int y, int w, int h) {
  constexpr int bpp = F::kBytesPerPixel;
  for (int j = 0; j < h; ++j) {
    BYTE* p = At<F>(v, x, y + j);
    // Pairs from the left; the last pixel of an odd width is left.
    for (int i = 0; i + 1 < w; i += 2, p += 2 * bpp) {
      // One grey serves both pixels of a pair, so a 5 x 2 rectangle takes four values from the
      // generator.
      uint32_t grey = F::Grey(NextNoiseGrey());
      F::Store(p, grey);
      F::Store(p + bpp, grey);
    }
  }
}

template <typename F>
void PlaneRows(const PixelView& v, const CAlphaPlane& plane, const BlitRect& r) {
  for (int j = 0; j < r.h; ++j) {
    // r.sx and r.sy are positions in the plane, while r.x and r.y are positions in the picture.
    const BYTE* from = plane.GetRow(r.sy + j) + r.sx;
    BYTE* p = At<F>(v, r.x, r.y + j);
    for (int i = 0; i < r.w; ++i, p += F::kBytesPerPixel) F::Store(p, F::Grey(from[i]));
  }
}

}  // namespace

bool FillRect(int code, const PixelView& v, int x, int y, int w, int h, int r, int g, int b) {
  return pixel::WithFormat(code, [&](auto f) {
    using F = decltype(f);
    Fill<F>(v, x, y, w, h, F::FillColour(r, g, b));
  });
}

bool FillRectAlpha(int code, const PixelView& v, int x, int y, int w, int h, int alpha, int r, int g, int b) {
  // Colours are cut to their low eight bits, but alpha passes unchanged and must stay within
  // 0..255 for the blend weights to hold.
  return pixel::WithFormat(code, [&](auto f) { FillAlpha<decltype(f)>(v, x, y, w, h, alpha, r & 0xFF, g & 0xFF, b & 0xFF); });
}

bool Negate(int code, const PixelView& v) {
  return pixel::WithFormat(code, [&](auto f) { NegateAll<decltype(f)>(v); });
}

bool GreyAverage(int code, const PixelView& v) {
  return pixel::WithFormat(code, [&](auto f) { GreyAll<decltype(f)>(v); });
}

bool DrawLine(int code, const PixelView& v, int x1, int y1, int x2, int y2, int intensity, const CAlphaPlane* mask,
              LineMask rule) {
  return pixel::WithFormat(code, [&](auto f) { Line<decltype(f)>(v, x1, y1, x2, y2, intensity, mask, rule); });
}

bool ScreenBlt(int code, const PixelView& dst, const PixelView& src, const BlitRect& r) {
  return pixel::WithFormat(code, [&](auto f) { Screen<decltype(f)>(dst, src, r); });
}

bool StretchAdd(int code, const PixelView& dst, const PixelView& src, const ZoomWalk& walk, const CAlphaPlane* mask) {
  return pixel::WithFormat(code, [&](auto f) { Add<decltype(f)>(dst, src, walk, mask); });
}

bool Noise(int code, const PixelView& v, int x, int y, int w, int h) {
  return pixel::WithFormat(code, [&](auto f) { NoiseRows<decltype(f)>(v, x, y, w, h); });
}

bool DrawPlane(int code, const PixelView& v, const CAlphaPlane& plane, const BlitRect& r) {
  return pixel::WithFormat(code, [&](auto f) { PlaneRows<decltype(f)>(v, plane, r); });
}

}  // namespace pixel_ops
