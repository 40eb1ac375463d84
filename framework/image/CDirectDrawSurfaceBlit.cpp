// The rectangle blits of CDirectDrawSurface: copy, colour key, alpha, opacity, the opacity
// blend of two surfaces, the mask blend and the hardware stretch.
#include <algorithm>
#include <cstdint>

#include "framework/image/CDirectDrawSurface.h"
#include "framework/image/CSurfaceLock.h"
#include "framework/image/MmxFlag.h"
#include "framework/image/pixel/PixelOps.h"
#include "framework/util/CLogFile.h"
#include "platform/base/Cp932.h"

namespace {

using pixel_ops::BlitRect;

bool MmxRoad() { return GetMmxAvailable() != 0; }

// Both surfaces locked and of one pixel format.
bool Usable(const CSurfaceLock& a, const CSurfaceLock& b, int formatA, int formatB) {
  return a.IsLocked() && b.IsLocked() && formatA == formatB;
}

// One axis of the hardware stretch, cut in integers: destination pixel i of the w at `at`
// shows source column from + (2i + 1) x length / (2w); the pixels kept are those on the
// destination whose source column lies on the source. false when none is kept; otherwise the
// kept destination span and the source span from the column of its first pixel to that of its
// last (the rectangle as given when nothing is cut). DirectDraw scales the two spans onto each
// other: exactly the mapping of the whole rectangle when the cut falls on whole source pixels,
// within a column of it otherwise.
bool StretchAxis(int at, int w, int destSize, int from, int length, int sourceSize, RECT* dest, RECT* source,
                 bool horizontal) {
  auto sourceOf = [&](int64_t i) { return from + (2 * i + 1) * length / (2 * static_cast<int64_t>(w)); };
  int64_t first = std::max<int64_t>(0, -static_cast<int64_t>(at));
  int64_t end = std::min<int64_t>(w, static_cast<int64_t>(destSize) - at);
  // The source column grows with i: search the first kept pixel and the first one past.
  auto firstWhere = [&](int64_t lo, int64_t hi, auto pred) {
    while (lo < hi) {
      int64_t mid = lo + (hi - lo) / 2;
      if (pred(mid)) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return lo;
  };
  if (first < end) first = firstWhere(first, end, [&](int64_t i) { return sourceOf(i) >= 0; });
  if (first < end) end = firstWhere(first, end, [&](int64_t i) { return sourceOf(i) >= sourceSize; });
  if (first >= end) return false;
  int64_t s0 = from, s1 = static_cast<int64_t>(from) + length;
  bool whole = first == 0 && end == w && s0 >= 0 && s1 <= sourceSize;
  if (!whole) {
    // The source pixels that the first and the last kept pixel show.
    s0 = sourceOf(first);
    s1 = sourceOf(end - 1) + 1;
  }
  LONG d0 = static_cast<LONG>(at + first), d1 = static_cast<LONG>(at + end);
  if (horizontal) {
    dest->left = d0;
    dest->right = d1;
    source->left = static_cast<LONG>(s0);
    source->right = static_cast<LONG>(s1);
  } else {
    dest->top = d0;
    dest->bottom = d1;
    source->top = static_cast<LONG>(s0);
    source->bottom = static_cast<LONG>(s1);
  }
  return true;
}

}  // namespace

int CDirectDrawSurface::ClipRect(RectClipRecord* clip) { return clip ? ClipRectRecord(clip) : 0; }

int CDirectDrawSurface::ClipBlt(ClipRecord* clip) { return clip ? ClipBltRecord(clip) : 0; }

int CDirectDrawSurface::BitBlt(int x, int y, int w, int h, CDirectDrawSurface* source, int sx, int sy, int mode) {
  if (IsDibMode()) {
    CDIB::BitBlt(x, y, w, h, source, sx, sy, mode);
    return 0;
  }
  if (!m_surface || !source || !source->GetSurface()) return 3;
  BlitRect r;
  {
    CSurfaceLock dst(this);
    CSurfaceLock src(source);
    if (!Usable(dst, src, m_pixelFormat, source->GetPixelFormat())) return 1;
    if (!pixel_ops::ClipViews(dst.View(), src.View(), x, y, w, h, sx, sy, &r)) return 1;
    AddDirtyRect(r.x, r.y, r.x + r.w, r.y + r.h);
    if (mode != 2) {
      pixel_ops::CopyRect(m_pixelFormat, dst.View(), src.View(), r, mode != 0);
      return 0;
    }
  }
  // Mode 2 unlocks first: the alpha blit takes its own locks.
  InnerAlphaBlt(r.x, r.y, r.w, r.h, source, r.sx, r.sy);
  return 0;
}

int CDirectDrawSurface::InnerAlphaBlt(int x, int y, int w, int h, CDirectDrawSurface* source, int sx, int sy) {
  if (source == this) return 4;
  if (IsDibMode()) {
    CDIB::InnerAlphaBlt(x, y, w, h, source, sx, sy);
    return 0;
  }
  if (!source) return 1;
  CSurfaceLock dst(this);
  CSurfaceLock src(source);
  if (!Usable(dst, src, m_pixelFormat, source->GetPixelFormat())) return 1;
  // Callers pass rectangles that lie inside both surfaces; one that does not is cut to them.
  BlitRect r;
  if (!pixel_ops::ClipViews(dst.View(), src.View(), x, y, w, h, sx, sy, &r)) return 0;
  bool mmx = MmxRoad();
  if (!pixel_ops::AlphaBlend(m_pixelFormat, dst.View(), src.View(), r, -1, mmx)) {
    GetEngineLog().Print("%s", mmx ? u8"CDirectDrawSurface::InnerAlphaBlt(MMX on)で謎のピクセルフォーマットが…"_sj
                             : u8"CDirectDrawSurface::InnerAlphaBlt(MMX off)で謎のピクセルフォーマットが…"_sj);
  }
  return 0;
}

int CDirectDrawSurface::BitBltAlpha(int x, int y, int w, int h, CDirectDrawSurface* source, int sx, int sy,
                                    int opacity) {
  if (source == this) return 4;
  if (!source) return 1;
  opacity = std::clamp(opacity, 0, 255);
  bool mmx = MmxRoad();
  BlitRect r;
  if (IsDibMode()) {
    // The 24-bit pictures blend by the DIB's own rule, the weights scaled as below.
    pixel::PixelView dst = CSurfaceLock::DibView(this), src = CSurfaceLock::DibView(source);
    if (!pixel_ops::ClipViews(dst, src, x, y, w, h, sx, sy, &r)) return 1;
    pixel_ops::AlphaBlend(0, dst, src, r, opacity, mmx);
    return 0;
  }
  CSurfaceLock dst(this);
  CSurfaceLock src(source);
  if (!Usable(dst, src, m_pixelFormat, source->GetPixelFormat())) return 1;
  if (!pixel_ops::ClipViews(dst.View(), src.View(), x, y, w, h, sx, sy, &r)) return 1;
  if (!pixel_ops::AlphaBlend(m_pixelFormat, dst.View(), src.View(), r, opacity, mmx)) {
    GetEngineLog().Print("%s", mmx ? u8"CDirectDrawSurface::InnerAlphaBlt(MMX on)で謎のピクセルフォーマットが…"_sj
                             : u8"CDirectDrawSurface::BitBltAlpha(MMX off)で謎のピクセルフォーマットが…"_sj);
  }
  return 0;
}

RECT CDirectDrawSurface::BlendBlt(CDirectDrawSurface* background, int x, int y, int w, int h,
                                  CDirectDrawSurface* source, int sx, int sy, int opacity) {
  const RECT none{0, 0, 0, 0};
  if (IsDibMode()) return CDIB::BlendBlt(background, x, y, w, h, source, sx, sy, opacity);
  opacity = std::clamp(opacity, 0, 255);
  if (opacity == 0) return none;
  if (opacity == 255) {
    BitBlt(x, y, w, h, source, sx, sy, 0);
    return none;
  }
  if (!background || !source || !pixel::IsKnownFormat(m_pixelFormat)) return none;
  CSurfaceLock back(background);
  CSurfaceLock src(source);
  CSurfaceLock out(this);
  if (!out.IsLocked() || !Usable(back, src, background->GetPixelFormat(), source->GetPixelFormat()) ||
      source->GetPixelFormat() != m_pixelFormat) {
    return none;
  }
  // The background is read at the destination position: it must have this surface's size.
  if (back.View().width != out.View().width || back.View().height != out.View().height) return none;
  BlitRect r;
  if (!pixel_ops::ClipViews(out.View(), src.View(), x, y, w, h, sx, sy, &r)) return none;
  AddDirtyRect(r.x, r.y, r.x + r.w, r.y + r.h);
  pixel_ops::BlendRect(m_pixelFormat, out.View(), back.View(), src.View(), r, opacity, MmxRoad());
  return RECT{r.x, r.y, r.x + r.w, r.y + r.h};
}

int CDirectDrawSurface::MaskBlend(CDirectDrawSurface* a, CDirectDrawSurface* b, const CAlphaPlane* map) {
  if (IsDibMode()) return CDIB::MaskBlend(a, b, map);
  if (!a || !b || !map || map->IsEmpty()) return 1;
  CSurfaceLock la(a);
  CSurfaceLock lb(b);
  CSurfaceLock out(this);
  if (!out.IsLocked() || !Usable(la, lb, a->GetPixelFormat(), b->GetPixelFormat()) ||
      a->GetPixelFormat() != m_pixelFormat) {
    return 1;
  }
  const pixel::PixelView& o = out.View();
  for (const pixel::PixelView* v : {&la.View(), &lb.View()}) {
    if (v->width != o.width || v->height != o.height) return 1;
  }
  if (map->GetWidth() != o.width || map->GetHeight() != o.height) return 1;
  if (m_pixelFormat != 8888 && m_pixelFormat != 888 && m_pixelFormat != 565 && m_pixelFormat != 555) return 1;
  AddDirtyRect(0, 0, o.width, o.height);
  pixel_ops::MaskBlendRect(m_pixelFormat, o, la.View(), lb.View(), *map, MmxRoad());
  return 0;
}

int CDirectDrawSurface::StretchBlt(int x, int y, int w, int h, CDirectDrawSurface* source, int sx, int sy, int sw,
                                   int sh) {
  if (IsDibMode()) {
    if (source) StretchBltFrom(x, y, w, h, source, sx, sy, sw, sh);
    return 0;
  }
  if (w < 1 || h < 1 || sw < 1 || sh < 1) return 1;
  if (!m_surface || !source || !source->GetSurface()) return DDERR_INVALIDOBJECT;
  RECT dest{}, from{};
  if (!StretchAxis(x, w, GetWidth(), sx, sw, source->GetWidth(), &dest, &from, true) ||
      !StretchAxis(y, h, GetHeight(), sy, sh, source->GetHeight(), &dest, &from, false)) {
    return 2;
  }
  return m_surface->Blt(&dest, source->GetSurface(), &from, DDBLT_WAIT, nullptr);
}
