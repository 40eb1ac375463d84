/*
 * Cuts rectangles to the surfaces they lie on, one axis at a time. A blit takes three cuts: the
 * source rectangle to its source, the limit to the destination, then what is left of the source to
 * what is left of the limit. Any cut that leaves nothing ends the work with a zero size.
 */
#include "framework/image/ClipRecord.h"

#include <cstdint>

namespace {

// One axis of the single-rectangle clip, in 64 bits so that no sum of the caller's numbers
// overflows.
void ClipAxis(int64_t position, int64_t length, int64_t size, int* out, int* offset, int* outLength) {
  int64_t o = 0;
  int64_t start = position;
  int64_t n = length;
  if (position < 0) {
    start = 0;
    o = -position;
    n = position + length;
  }
  // Both ends may be cut: position -10, length 30, size 5 gives n = 20 above, then 20 - 15 = 5.
  if (position + length > size) n -= position + length - size;
  *out = static_cast<int>(start);
  *offset = static_cast<int>(o);
  *outLength = static_cast<int>(n);
}

}  // namespace

int ClipRectRecord(RectClipRecord* c) {
  int64_t x = c->x, y = c->y, w = c->width, h = c->height;
  if (w <= 0 || h <= 0 || c->surfaceWidth <= 0 || c->surfaceHeight <= 0 || x >= c->surfaceWidth ||
      y >= c->surfaceHeight || x + w - 1 < 0 || y + h - 1 < 0) {
    c->outWidth = 0;
    c->outHeight = 0;
    return 0;
  }
  ClipAxis(x, w, c->surfaceWidth, &c->outX, &c->offsetX, &c->outWidth);
  ClipAxis(y, h, c->surfaceHeight, &c->outY, &c->offsetY, &c->outHeight);
  return 1;
}

int ClipBltRecord(ClipRecord* c) {
  // Cleared first, so each early return below leaves an empty result.
  c->outWidth = 0;
  c->outHeight = 0;
  RectClipRecord a{c->sourceX, c->sourceY, c->sourceWidth, c->sourceHeight, c->sourceRectWidth, c->sourceRectHeight,
                   0, 0, 0, 0, 0, 0};
  if (!ClipRectRecord(&a)) return 0;
  RectClipRecord b{c->limitX, c->limitY, c->destWidth, c->destHeight, c->limitWidth, c->limitHeight,
                   0, 0, 0, 0, 0, 0};
  if (!ClipRectRecord(&b)) return 0;
  // Where the remaining source corner lands, relative to the limit's remaining corner.
  int64_t landX = static_cast<int64_t>(c->x) + a.outX - c->sourceX - b.outX;
  int64_t landY = static_cast<int64_t>(c->y) + a.outY - c->sourceY - b.outY;
  // The record for the last cut holds ints, so a corner outside their range counts as nothing left
  // instead of wrapping.
  if (landX < INT32_MIN || landX > INT32_MAX || landY < INT32_MIN || landY > INT32_MAX) return 0;
  RectClipRecord cut{static_cast<int>(landX), static_cast<int>(landY), b.outWidth, b.outHeight, a.outWidth,
                     a.outHeight, 0, 0, 0, 0, 0, 0};
  if (!ClipRectRecord(&cut)) return 0;
  // The last cut was made relative to the limit's corner, which is added back here. With x = -30,
  // width 100 and source x 10, landX is -30 and 30 columns are cut, so the source starts at 40.
  c->outX = cut.outX + b.outX;
  c->outY = cut.outY + b.outY;
  c->outSourceX = a.outX + cut.offsetX;
  c->outSourceY = a.outY + cut.offsetY;
  c->outWidth = cut.outWidth;
  c->outHeight = cut.outHeight;
  return 1;
}

int ClipBlitRect(int x, int y, int w, int h, int destWidth, int destHeight, int sourceWidth, int sourceHeight, int sx,
                 int sy, ClipRecord* out) {
  *out = ClipRecord{x, y, destWidth, destHeight, sourceWidth, sourceHeight, 0, 0, 0, 0, 0, 0, x, y, w, h, sx, sy, w, h};
  return ClipBltRecord(out);
}
