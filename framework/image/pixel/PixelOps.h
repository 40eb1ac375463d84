// The pixel work of every blit, written once over the pixel-format traits (PixelFormat.h) and
// instantiated for the codes 8888, 888, 565, 555 and 0 (the 24-bit DIB). The callers
// (CDirectDrawSurface and CDIB) lock, clip and keep the dirty rectangle; these bodies get views
// and rectangles that already lie inside every view they touch, and answer false only for a
// pixel-format code they do not know (nothing drawn).
//
// `mmx` picks the MMX road of the blits that have one (the flag of MmxFlag.h); the other
// blits have a single road.
#pragma once

#include <cstdint>

#include "framework/image/ClipRecord.h"
#include "framework/image/pixel/PixelFormat.h"

class CAlphaPlane;

namespace pixel_ops {

using pixel::PixelView;

// A clipped blit: w x h pixels from (sx, sy) of the source to (x, y) of the destination.
struct BlitRect {
  int x = 0, y = 0, sx = 0, sy = 0, w = 0, h = 0;
};

inline BlitRect ClippedRect(const ClipRecord& c) {
  return BlitRect{c.outX, c.outY, c.outSourceX, c.outSourceY, c.outWidth, c.outHeight};
}

// The clip of a rectangle blit between two views (ClipBlitRect): true with *out set.
inline bool ClipViews(const PixelView& dst, const PixelView& src, int x, int y, int w, int h, int sx, int sy,
                      BlitRect* out) {
  ClipRecord c;
  if (!ClipBlitRect(x, y, w, h, dst.width, dst.height, src.width, src.height, sx, sy, &c)) return false;
  *out = ClippedRect(c);
  return true;
}

// A w x h rectangle at (x, y) cut to the view (a clip whose source is the rectangle itself).
inline bool ClipToView(const PixelView& v, int x, int y, int w, int h, BlitRect* out) {
  ClipRecord c;
  if (!ClipBlitRect(x, y, w, h, v.width, v.height, w, h, 0, 0, &c)) return false;
  *out = ClippedRect(c);
  return true;
}

// A walk over a clipped destination rectangle with the source position of its first pixel
// and the steps per column and per row, all in 16.16 fixed point (no rotation).
struct ZoomWalk {
  int x = 0, y = 0, w = 0, h = 0;
  int64_t u0 = 0, v0 = 0;
  int64_t stepX = 0, stepY = 0;
};

// The walk of a clipped rectangle whose source position is its clipped source corner times
// the steps.
inline ZoomWalk WalkFrom(const BlitRect& r, int64_t stepX, int64_t stepY) {
  return ZoomWalk{r.x, r.y, r.w, r.h, r.sx * stepX, r.sy * stepY, stepX, stepY};
}

// The rotation's walk: destination columns x0..x1 - 1 and rows y0..y1 - 1 (already cut to the
// destination); the source point of (X, Y), relative to the source rectangle's corner, is
// (u0 + X du/dx + Y du/dy, v0 + X dv/dx + Y dv/dy) in 16.16 fixed point (64 bits, so that no
// scale overflows it). A pixel is drawn when that point lies in the source rectangle and on
// the source picture.
struct RotateWalk {
  int x0, y0, x1, y1;
  int64_t u0, v0;
  int64_t duDx, dvDx, duDy, dvDy;
  int sx, sy, sw, sh;
};

enum class RotateKind { kKeyed, kMasked, kAlpha };

// Which plane bytes stop a line: any non-zero byte (DirectDraw surfaces) or 255 (DIB).
enum class LineMask { kNonZero, kOpaque };

// The walk of the whole-picture alpha zoom of a srcW x srcH picture at `scale` (1024 = 1.0)
// with its corner at (x, y) on destW x destH: 0 with *walk set; 1 the scaled width is 0 (or
// less); 2 the scaled height is; 3 nothing is left after clipping.
int ZoomAlphaWalk(int destW, int destH, int srcW, int srcH, int x, int y, int scale, ZoomWalk* walk);

// ---- copies and blends ----
// Mode 0 copies whole rows, keyed copies skip the colour key; overlapping rectangles of one
// picture copy as if through a temporary copy.
bool CopyRect(int code, const PixelView& dst, const PixelView& src, const BlitRect& r, bool keyed);
// Blends by the source's plane (a picture without a plane counts as opaque); opacity -1 gives
// the weights of InnerAlphaBlt, 0..255 those of BitBltAlpha.
bool AlphaBlend(int code, const PixelView& dst, const PixelView& src, const BlitRect& r, int opacity, bool mmx);
// out = background (at the destination position) mixed with the source by the opacity 1..254
// (0 and 255 included for the DIB, which has no early answers for them).
bool BlendRect(int code, const PixelView& out, const PixelView& background, const PixelView& src, const BlitRect& r,
               int opacity, bool mmx);
// out = a mixed with b per pixel by the map; all four of out's size.
bool MaskBlendRect(int code, const PixelView& out, const PixelView& a, const PixelView& b, const CAlphaPlane& map,
                   bool mmx);

// ---- fills, lines, colour operations ----
bool FillRect(int code, const PixelView& v, int x, int y, int w, int h, int r, int g, int b);
// alpha 0..255.
bool FillRectAlpha(int code, const PixelView& v, int x, int y, int w, int h, int alpha, int r, int g, int b);
bool Negate(int code, const PixelView& v);
// Every pixel becomes the grey of its channels' average (ChannelAverage); the fourth byte of
// 8888 becomes 0.
bool GreyAverage(int code, const PixelView& v);
// A line already clipped to the picture; intensity 0..255; pixels whose byte in `mask` stops
// lines by `rule` are left.
bool DrawLine(int code, const PixelView& v, int x1, int y1, int x2, int y2, int intensity, const CAlphaPlane* mask,
              LineMask rule);
bool ScreenBlt(int code, const PixelView& dst, const PixelView& src, const BlitRect& r);
// The nearest source pixel of each destination pixel added with saturation; destination
// pixels whose mask byte is 255 are left (a null mask masks nothing).
bool StretchAdd(int code, const PixelView& dst, const PixelView& src, const ZoomWalk& walk, const CAlphaPlane* mask);
// Grey noise in pairs of pixels from the process-wide generator (NoiseGenerator.h).
bool Noise(int code, const PixelView& v, int x, int y, int w, int h);
// The grey of the plane's bytes from (r.sx, r.sy) at (r.x, r.y).
bool DrawPlane(int code, const PixelView& v, const CAlphaPlane& plane, const BlitRect& r);

// ---- filtered zoom and rotation ----
// The whole-picture alpha zoom: blends by the filtered alpha and adds it into the
// destination's plane.
bool ZoomAlpha(int code, const PixelView& dst, const PixelView& src, const ZoomWalk& walk);
// The zoom with an opacity 1..255; mode 1 screens, any other value blends.
bool ZoomOpacity(int code, const PixelView& dst, const PixelView& src, const ZoomWalk& walk, int opacity, int mode);
bool StretchSmooth(int code, const PixelView& dst, const PixelView& src, const ZoomWalk& walk);
bool Rotate(int code, const PixelView& dst, const PixelView& src, const RotateWalk& walk, RotateKind kind,
            const CAlphaPlane* mask);

}  // namespace pixel_ops
