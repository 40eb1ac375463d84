// The DIB-mode rectangle blits of CDIB: copy, colour key, alpha, opacity blend and mask blend
// on 24-bit pictures.
#include <algorithm>

#include "framework/image/CDIB.h"
#include "framework/image/CSurfaceLock.h"
#include "framework/image/MmxFlag.h"
#include "framework/image/pixel/PixelOps.h"

// ClipViews cuts the rectangle to both pictures and shifts the source position to match; the mode
// is looked at only after that, so a rectangle clipped away gives 1 in every mode.
int CDIB::BitBlt(int x, int y, int w, int h, const CDIB* source, int sx, int sy, int mode) {
  if (!source || source == this) return 1;
  pixel::PixelView dst = CSurfaceLock::DibView(this), src = CSurfaceLock::DibView(source);
  pixel_ops::BlitRect r;
  if (!pixel_ops::ClipViews(dst, src, x, y, w, h, sx, sy, &r)) return 1;
  // The rectangle passed on is already cut, so the second clipping inside InnerAlphaBlt finds
  // nothing more to remove.
  if (mode == 2) return InnerAlphaBlt(r.x, r.y, r.w, r.h, source, r.sx, r.sy);
  pixel_ops::CopyRect(0, dst, src, r, mode != 0);
  return 0;
}

int CDIB::InnerAlphaBlt(int x, int y, int w, int h, const CDIB* source, int sx, int sy) {
  if (!source || source == this) return 1;
  pixel::PixelView dst = CSurfaceLock::DibView(this), src = CSurfaceLock::DibView(source);
  pixel_ops::BlitRect r;
  if (!pixel_ops::ClipViews(dst, src, x, y, w, h, sx, sy, &r)) return 1;
  pixel_ops::AlphaBlend(0, dst, src, r, -1, GetMmxAvailable() != 0);
  return 0;
}

RECT CDIB::BlendBlt(const CDIB* background, int x, int y, int w, int h, const CDIB* source, int sx, int sy,
                    int opacity) {
  const RECT none{0, 0, 0, 0};
  if (!background || !source) return none;
  pixel::PixelView out = CSurfaceLock::DibView(this), back = CSurfaceLock::DibView(background),
                   src = CSurfaceLock::DibView(source);
  // The background is read at the destination's own coordinates, so it must have exactly this
  // picture's size; the source may have any size and is clipped.
  if (back.IsEmpty() || back.width != out.width || back.height != out.height) return none;
  pixel_ops::BlitRect r;
  if (!pixel_ops::ClipViews(out, src, x, y, w, h, sx, sy, &r)) return none;
  pixel_ops::BlendRect(0, out, back, src, r, std::clamp(opacity, 0, 255), GetMmxAvailable() != 0);
  // Right and bottom are exclusive: x 2 with width 3 gives right 5.
  return RECT{r.x, r.y, r.x + r.w, r.y + r.h};
}

int CDIB::MaskBlend(const CDIB* a, const CDIB* b, const CAlphaPlane* map) {
  if (!a || !b || !map || map->IsEmpty()) return 1;
  pixel::PixelView out = CSurfaceLock::DibView(this), va = CSurfaceLock::DibView(a), vb = CSurfaceLock::DibView(b);
  if (out.IsEmpty() || va.IsEmpty() || vb.IsEmpty()) return 1;
  // With all sizes equal, the blend can run over the whole area without a clipping step.
  for (const pixel::PixelView* v : {&va, &vb}) {
    if (v->width != out.width || v->height != out.height) return 1;
  }
  if (map->GetWidth() != out.width || map->GetHeight() != out.height) return 1;
  pixel_ops::MaskBlendRect(0, out, va, vb, *map, GetMmxAvailable() != 0);
  return 0;
}
