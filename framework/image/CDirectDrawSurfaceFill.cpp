// The fills, lines, colour operations, screen blend, additive stretch, noise, plane view,
// GDI copies and picture dump of CDirectDrawSurface.
#include <algorithm>
#include <cstdint>

#include "framework/image/CDirectDrawSurface.h"
#include "framework/image/CSurfaceLock.h"
#include "framework/image/pixel/PixelOps.h"
#include "framework/util/CLogFile.h"
#include "platform/base/Cp932.h"

namespace {

using pixel_ops::BlitRect;

// Alpha and intensity pass through here, so 300 becomes 255 and -5 becomes 0; the r, g and b
// arguments go on to the pixel routines as given.
int ClampByte(int v) { return std::clamp(v, 0, 255); }

// The additive stretch of the whole source into (x, y, w, h), masked or not.
int StretchAddInto(CDirectDrawSurface* self, int x, int y, int w, int h, CDirectDrawSurface* source,
                   const CAlphaPlane* mask) {
  // Besides answering "nothing to draw", this keeps the two step divisions below from dividing by
  // zero.
  if (w <= 0 || h <= 0) return 3;
  BlitRect r;
  // Clipping needs only the size, so a view holding just width and height lets a rectangle that is
  // clipped away return before either surface is locked.
  pixel::PixelView bounds;
  bounds.width = self->GetWidth();
  bounds.height = self->GetHeight();
  if (!pixel_ops::ClipToView(bounds, x, y, w, h, &r)) return 3;
  CSurfaceLock dst(self);
  if (!dst.IsLocked()) return 1;
  CSurfaceLock src(source);
  // The lock is asked first, so source is not dereferenced when it could not be locked. Both
  // surfaces must share one format because a single format value drives the whole stretch.
  if (!src.IsLocked() || source->GetPixelFormat() != self->GetPixelFormat()) return 2;
  // 16.16 source step per target pixel, taken from the unclipped w and h so that clipping does not
  // change the scale: 20 source pixels over 40 target pixels give 32768, half a pixel. The 64-bit
  // product cannot overflow for wide sources.
  int64_t stepX = static_cast<int64_t>(src.View().width) * 65536 / w;
  int64_t stepY = static_cast<int64_t>(src.View().height) * 65536 / h;
  pixel_ops::StretchAdd(self->GetPixelFormat(), dst.View(), src.View(), pixel_ops::WalkFrom(r, stepX, stepY), mask);
  return 0;
}

}  // namespace

int CDirectDrawSurface::FillRect(int x, int y, int w, int h, int r, int g, int b) {
  if (IsDibMode()) {
    // The picture's own result is dropped here, so DIB mode answers 0 even when the rectangle lies
    // wholly outside.
    CDIB::FillRect(x, y, w, h, r, g, b);
    return 0;
  }
  if (!m_surface) return 3;
  CSurfaceLock lock(this);
  if (!lock.IsLocked()) return 1;
  BlitRect c;
  if (!pixel_ops::ClipToView(lock.View(), x, y, w, h, &c)) return 2;
  // The dirty rectangle takes edges, not a size: filling (-10, -10, 20, 20) is cut to 10 by 10 and
  // marks (0, 0, 10, 10).
  AddDirtyRect(c.x, c.y, c.x + c.w, c.y + c.h);
  pixel_ops::FillRect(m_pixelFormat, lock.View(), c.x, c.y, c.w, c.h, r, g, b);
  return 0;
}

int CDirectDrawSurface::Clear(int r, int g, int b) { return FillRect(0, 0, GetWidth(), GetHeight(), r, g, b); }

int CDirectDrawSurface::FillRectAlpha(int x, int y, int w, int h, int alpha, int r, int g, int b) {
  if (IsDibMode()) return CDIB::FillRectAlpha(x, y, w, h, alpha, r, g, b);
  BlitRect c;
  pixel::PixelView bounds;
  bounds.width = GetWidth();
  bounds.height = GetHeight();
  // A rectangle that is clipped away and a failed lock both answer 1, so a caller cannot tell them
  // apart by the result.
  if (!pixel_ops::ClipToView(bounds, x, y, w, h, &c)) return 1;
  CSurfaceLock lock(this);
  if (!lock.IsLocked()) return 1;
  pixel_ops::FillRectAlpha(m_pixelFormat, lock.View(), c.x, c.y, c.w, c.h, ClampByte(alpha), r, g, b);
  return 0;
}

int CDirectDrawSurface::BlendColor(int alpha, int r, int g, int b) {
  if (IsDibMode()) return CDIB::BlendColor(alpha, r, g, b);
  CSurfaceLock lock(this);
  if (!lock.IsLocked()) return 1;
  const pixel::PixelView& v = lock.View();
  // The rectangle is the locked view's own size, so it needs no clipping.
  pixel_ops::FillRectAlpha(m_pixelFormat, v, 0, 0, v.width, v.height, ClampByte(alpha), r, g, b);
  return 0;
}

int CDirectDrawSurface::Negate() {
  if (IsDibMode()) return CDIB::Negate();
  CSurfaceLock lock(this);
  if (!lock.IsLocked()) return 1;
  pixel_ops::Negate(m_pixelFormat, lock.View());
  return 0;
}

int CDirectDrawSurface::DrawLine(int x1, int y1, int x2, int y2, int intensity) {
  if (IsDibMode()) return CDIB::DrawLine(x1, y1, x2, y2, intensity);
  // The surface's own alpha plane serves as the mask.
  return DrawLineMasked(x1, y1, x2, y2, intensity, GetAlphaPlane());
}

int CDirectDrawSurface::DrawLineMasked(int x1, int y1, int x2, int y2, int intensity, const CAlphaPlane* mask) {
  if (IsDibMode()) return CDIB::DrawLineMasked(x1, y1, x2, y2, intensity, mask);
  // ClipLine moves the end points in place. A line that misses the surface counts as success and
  // returns 0 without taking the lock.
  if (!CDIB::ClipLine(GetWidth(), GetHeight(), &x1, &y1, &x2, &y2)) return 0;
  CSurfaceLock lock(this);
  if (!lock.IsLocked()) return 1;
  // With kNonZero, a mask byte of 1 already stops a pixel; the DIB path stops only at 255.
  pixel_ops::DrawLine(m_pixelFormat, lock.View(), x1, y1, x2, y2, ClampByte(intensity), mask,
                      pixel_ops::LineMask::kNonZero);
  return 0;
}

int CDirectDrawSurface::ScreenBlt(int x, int y, int w, int h, CDirectDrawSurface* source, int sx, int sy) {
  if (IsDibMode()) return CDIB::ScreenBlt(x, y, w, h, source, sx, sy);
  CSurfaceLock dst(this);
  if (!dst.IsLocked()) return 1;
  CSurfaceLock src(source);
  // This comes before the clipping, so a source that cannot be locked answers 2 even when the
  // rectangle would also be clipped away.
  if (!src.IsLocked() || source->GetPixelFormat() != m_pixelFormat) return 2;
  BlitRect r;
  if (!pixel_ops::ClipViews(dst.View(), src.View(), x, y, w, h, sx, sy, &r)) return 3;
  pixel_ops::ScreenBlt(m_pixelFormat, dst.View(), src.View(), r);
  return 0;
}

int CDirectDrawSurface::StretchBltAdd(int x, int y, int w, int h, CDirectDrawSurface* source) {
  if (IsDibMode()) return CDIB::StretchBltAdd(x, y, w, h, source);
  return StretchAddInto(this, x, y, w, h, source, nullptr);
}

int CDirectDrawSurface::StretchBltAddMasked(int x, int y, int w, int h, CDirectDrawSurface* source,
                                            const CAlphaPlane* mask) {
  if (IsDibMode()) return CDIB::StretchBltAdd(x, y, w, h, source, mask);
  return StretchAddInto(this, x, y, w, h, source, mask);
}

int CDirectDrawSurface::Noise(int x, int y, int w, int h) {
  CSurfaceLock lock(this);
  BlitRect c;
  pixel::PixelView bounds;
  bounds.width = GetWidth();
  bounds.height = GetHeight();
  // Clipping is tested before the lock's result, so an empty rectangle answers 0 even if the lock
  // failed.
  if (!pixel_ops::ClipToView(bounds, x, y, w, h, &c)) return 0;
  if (!lock.IsLocked()) return 1;
  // A format the noise routine refuses is only logged; the caller still gets 0.
  if (!pixel_ops::Noise(m_pixelFormat, lock.View(), c.x, c.y, c.w, c.h)) {
    GetEngineLog().Print(u8"CDirectDrawSurface::Noiseで謎のピクセルフォーマットが… %d"_sj, m_pixelFormat);
  }
  return 0;
}

int CDirectDrawSurface::DrawPlane(int x, int y, int w, int h, const CAlphaPlane* plane, int px, int py) {
  CSurfaceLock lock(this);
  if (!lock.IsLocked() || !plane || plane->IsEmpty()) return 1;
  ClipRecord c;
  // The rectangle is cut against both the surface and the plane, and px, py shift with whatever is
  // cut off at the left and top.
  if (!ClipBlitRect(x, y, w, h, lock.View().width, lock.View().height, plane->GetWidth(), plane->GetHeight(), px, py,
                    &c)) {
    return 1;
  }
  // Each pixel shows the plane's byte at its own place in the clipped source rectangle.
  pixel_ops::DrawPlane(m_pixelFormat, lock.View(), *plane, pixel_ops::ClippedRect(c));
  return 0;
}

int CDirectDrawSurface::CopyFromDIB(CDIB* picture) {
  // The copy is one to one, so sizes must match exactly.
  if (!picture || picture->GetWidth() != GetWidth() || picture->GetHeight() != GetHeight()) return 1;
  // Marked before the device context is fetched, so the whole surface counts as dirty even when
  // the call then returns 2.
  AddDirtyRect(0, 0, GetWidth(), GetHeight());
  HDC hdc = nullptr;
  if (GetDC(&hdc) != 0 || !hdc) return 2;
  ::BitBlt(hdc, 0, 0, GetWidth(), GetHeight(), picture->GetDC(), 0, 0, SRCCOPY);
  ReleaseDC(hdc);
  return 0;
}

int CDirectDrawSurface::SaveBmp(const char* path) {
  if (IsDibMode()) return CDIB::SaveBmp(path);
  CDIB picture;
  // A temporary 24-bit picture receives the pixels, and GDI converts them from the surface's
  // format during the copy.
  if (picture.Create(GetWidth(), GetHeight(), 1, 24) != 0) return 1;
  HDC hdc = nullptr;
  if (GetDC(&hdc) != 0 || !hdc) return 2;
  ::BitBlt(picture.GetDC(), 0, 0, GetWidth(), GetHeight(), hdc, 0, 0, SRCCOPY);
  // The device context is given back before the file is written, so a slow or failing save does
  // not hold it.
  ReleaseDC(hdc);
  return picture.SaveBmp(path);
}
