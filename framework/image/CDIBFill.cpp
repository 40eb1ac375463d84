// The DIB-mode fills, lines, colour operations, screen blend and additive stretch of CDIB, and
// the line clipper that both modes use.
#include <algorithm>
#include <cstdint>

#include "framework/image/CDIB.h"
#include "framework/image/CSurfaceLock.h"
#include "framework/image/pixel/PixelOps.h"

namespace {

int ClampByte(int v) { return std::clamp(v, 0, 255); }

}  // namespace

int CDIB::FillRect(int x, int y, int w, int h, int r, int g, int b) {
  pixel::PixelView v = CSurfaceLock::DibView(this);
  pixel_ops::BlitRect c;
  if (v.IsEmpty() || !pixel_ops::ClipToView(v, x, y, w, h, &c)) return 1;
  pixel_ops::FillRect(0, v, c.x, c.y, c.w, c.h, r, g, b);
  return 0;
}

int CDIB::FillRectAlpha(int x, int y, int w, int h, int alpha, int r, int g, int b) {
  pixel::PixelView v = CSurfaceLock::DibView(this);
  if (v.IsEmpty()) return 1;
  pixel_ops::BlitRect c;
  if (!pixel_ops::ClipToView(v, x, y, w, h, &c)) return 0;
  pixel_ops::FillRectAlpha(0, v, c.x, c.y, c.w, c.h, ClampByte(alpha), r, g, b);
  return 0;
}

int CDIB::BlendColor(int alpha, int r, int g, int b) {
  pixel::PixelView v = CSurfaceLock::DibView(this);
  if (v.IsEmpty()) return 1;
  // The rectangle is the view itself, so no clipping is needed.
  pixel_ops::FillRectAlpha(0, v, 0, 0, v.width, v.height, ClampByte(alpha), r, g, b);
  return 0;
}

int CDIB::Negate() {
  pixel::PixelView v = CSurfaceLock::DibView(this);
  if (v.IsEmpty()) return 1;
  pixel_ops::Negate(0, v);
  return 0;
}

int CDIB::DrawLine(int x1, int y1, int x2, int y2, int intensity) {
  // Uses the picture's own plane as the mask: where the plane is 255 the line leaves the pixel
  // alone. After Create the plane is empty, so the whole line shows.
  return DrawLineMasked(x1, y1, x2, y2, intensity, GetPlane());
}

int CDIB::DrawLineMasked(int x1, int y1, int x2, int y2, int intensity, const CAlphaPlane* mask) {
  pixel::PixelView v = CSurfaceLock::DibView(this);
  if (v.IsEmpty()) return 1;
  // Clipping replaces the local copies of the ends. A line that misses the picture still counts as
  // success, and 1 is kept for a picture without pixels.
  if (!ClipLine(v.width, v.height, &x1, &y1, &x2, &y2)) return 0;
  pixel_ops::DrawLine(0, v, x1, y1, x2, y2, ClampByte(intensity), mask, pixel_ops::LineMask::kOpaque);
  return 0;
}

int CDIB::ScreenBlt(int x, int y, int w, int h, const CDIB* source, int sx, int sy) {
  pixel::PixelView dst = CSurfaceLock::DibView(this);
  if (dst.IsEmpty()) return 1;
  pixel::PixelView src = CSurfaceLock::DibView(source);
  if (src.IsEmpty()) return 2;
  pixel_ops::BlitRect r;
  if (!pixel_ops::ClipViews(dst, src, x, y, w, h, sx, sy, &r)) return 3;
  pixel_ops::ScreenBlt(0, dst, src, r);
  return 0;
}

int CDIB::StretchBltAdd(int x, int y, int w, int h, const CDIB* source, const CAlphaPlane* mask) {
  // Has to come first: w and h are divisors below.
  if (w <= 0 || h <= 0) return 3;
  pixel::PixelView dst = CSurfaceLock::DibView(this);
  if (dst.IsEmpty()) return 1;
  pixel_ops::BlitRect r;
  if (!pixel_ops::ClipToView(dst, x, y, w, h, &r)) return 3;
  pixel::PixelView src = CSurfaceLock::DibView(source);
  if (src.IsEmpty()) return 2;
  // Source pixels per destination pixel in 16.16 fixed point: a source 100 wide drawn 200 wide
  // gives 32768, half a pixel per step. The full w and h are used, not the clipped size, so a
  // picture partly off the edge keeps its scale.
  int64_t stepX = static_cast<int64_t>(src.width) * 65536 / w;
  int64_t stepY = static_cast<int64_t>(src.height) * 65536 / h;
  pixel_ops::StretchAdd(0, dst, src, pixel_ops::WalkFrom(r, stepX, stepY), mask);
  return 0;
}

// Gives each end a code of the sides it lies beyond, then moves outside ends onto the edge. The
// caller's values are written only on success. In a 10 x 10 area the line (-5, 0) to (5, 10) first
// gets its start moved to (0, 5), then its end to (4, 9).
int CDIB::ClipLine(int width, int height, int* x1, int* y1, int* x2, int* y2) {
  if (width <= 0 || height <= 0) return 0;
  // The last column and row inclusive. 64 bits are used because the difference of two int
  // coordinates may not fit an int.
  const int64_t right = width - 1, bottom = height - 1;
  auto outCode = [&](int64_t x, int64_t y) {
    int code = 0;
    if (x < 0) code |= 1;
    if (x > right) code |= 2;
    if (y < 0) code |= 4;
    if (y > bottom) code |= 8;
    return code;
  };
  int64_t ends[2][2] = {{*x1, *y1}, {*x2, *y2}};
  int first = outCode(ends[0][0], ends[0][1]), second = outCode(ends[1][0], ends[1][1]);
  // A shared bit means that both ends lie beyond the same side, so no part of the line can be
  // inside. It also guarantees that the divisions below are not by zero: the other end is not
  // beyond the edge being crossed, so the two coordinates differ.
  if (first & second) return 0;
  // Each end outside is moved once, the first end first; a crossing is computed from the
  // other end (for the second end, the first end as already moved).
  for (int e = 0; e < 2; ++e) {
    int code = outCode(ends[e][0], ends[e][1]);
    if (code == 0) continue;
    const int64_t* other = ends[1 - e];
    int64_t* end = ends[e];
    bool moved = false;
    // An end beyond a corner has two bits set. The vertical edge is tried first; if the crossing
    // falls outside the height, the horizontal edge gets its turn.
    for (int bit : {1, 2, 4, 8}) {
      if (!(code & bit)) continue;
      int64_t x, y;
      if (bit <= 2) {
        x = bit == 1 ? 0 : right;
        y = other[1] + (end[1] - other[1]) * (x - other[0]) / (end[0] - other[0]);
        if (y < 0 || y > bottom) continue;
      } else {
        y = bit == 4 ? 0 : bottom;
        x = other[0] + (end[0] - other[0]) * (y - other[1]) / (end[1] - other[1]);
        if (x < 0 || x > right) continue;
      }
      end[0] = x;
      end[1] = y;
      moved = true;
      break;
    }
    // The line crosses the extended edges but not the rectangle, as when it passes diagonally
    // outside a corner.
    if (!moved) return 0;
  }
  *x1 = static_cast<int>(ends[0][0]);
  *y1 = static_cast<int>(ends[0][1]);
  *x2 = static_cast<int>(ends[1][0]);
  *y2 = static_cast<int>(ends[1][1]);
  return 1;
}
