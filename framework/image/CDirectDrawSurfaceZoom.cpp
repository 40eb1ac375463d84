// The zoom, smooth stretch and rotation blits of CDirectDrawSurface. In DIB mode they run the
// same algorithms on the 24-bit pictures (the surface's lock hands out the picture).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/app/CEngineStatics.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/image/CSurfaceLock.h"
#include "framework/image/pixel/PixelOps.h"
#include "framework/util/CEffectTable.h"

namespace {

// Sizes are capped at 2^30 so that the later casts to int cannot overflow, however large the
// scale.
constexpr int64_t kLargest = int64_t{1} << 30;
constexpr double kPi = 3.14159265358979323846;

// The 1024-step sine and cosine (times 1024, truncated), from the effect table once it is
// built, else from the same formula.
void Trig(int angle, int* sine, int* cosine) {
  // The % operator keeps the sign of its left side, so 1024 is added and the remainder taken
  // again: -1 becomes 1023 and 1024 becomes 0.
  int j = ((angle % 1024) + 1024) % 1024;
  const CEffectTable& table = GetEffectTable();
  if (table.Sine1024() && table.Cosine1024()) {
    *sine = table.Sine1024()[j];
    *cosine = table.Cosine1024()[j];
    return;
  }
  *sine = static_cast<int>(std::sin(j * 2 * kPi / 1024) * 1024.0);
  *cosine = static_cast<int>(std::cos(j * 2 * kPi / 1024) * 1024.0);
}

// A plain cast truncates toward zero; floor takes -0.5 to -1 instead of 0.
int64_t Floor(double v) { return static_cast<int64_t>(std::floor(v)); }

}  // namespace

int CDirectDrawSurface::ZoomBltAlpha(int x, int y, CDirectDrawSurface* source, int scale) {
  if (IsDibMode()) return CDIB::ZoomBltAlpha(x, y, source, scale);
  if (!source) return 2;
  pixel_ops::ZoomWalk walk;
  // The walk is worked out from the sizes alone, before any lock, and a non-zero result goes
  // straight to the caller.
  int result = pixel_ops::ZoomAlphaWalk(GetWidth(), GetHeight(), source->GetWidth(), source->GetHeight(), x, y, scale,
                                        &walk);
  if (result != 0) return result;
  CSurfaceLock dst(this);
  if (!dst.IsLocked()) return 1;
  CSurfaceLock src(source);
  if (!src.IsLocked() || source->GetPixelFormat() != m_pixelFormat) return 2;
  pixel_ops::ZoomAlpha(m_pixelFormat, dst.View(), src.View(), walk);
  return 0;
}

int CDirectDrawSurface::ZoomBlt(int x, int y, CDirectDrawSurface* source, int sx, int sy, int sw, int sh, int scale,
                                int opacity, int mode) {
  // Opacity outside 1 to 255 draws nothing and counts as success, even with a null source, because
  // it is tested first.
  if (opacity < 1 || opacity > 255) return 0;
  if (!source) return 2;
  // The rectangle is cut to the source, so that its first pixel is where the walk begins.
  int sourceW = source->GetWidth(), sourceH = source->GetHeight();
  // A negative start shortens the rectangle without moving the target: sx = -4 with sw = 10
  // becomes sx = 0 and sw = 6, still drawn at x.
  if (sx < 0) {
    sw += sx;
    sx = 0;
  }
  if (sy < 0) {
    sh += sy;
    sy = 0;
  }
  // The sum is 64-bit so that a huge sw cannot overflow. A start beyond the source makes sw
  // negative, which std::max below turns into an empty width.
  if (static_cast<int64_t>(sx) + sw > sourceW) sw = sourceW - sx;
  if (static_cast<int64_t>(sy) + sh > sourceH) sh = sourceH - sy;
  double s = scale / 1024.0;
  // A scale of 1024 is life size; sw = 10 at 1536 gives 15 target pixels, with fractions dropped.
  int64_t w = std::min(Floor(std::max(sw, 0) * s), kLargest);
  int64_t h = std::min(Floor(std::max(sh, 0) * s), kLargest);
  if (w <= 0) return 1;
  if (h <= 0) return 2;
  ClipRecord c;
  // The zoomed size also stands in as the source size with start (0, 0), so outSourceX and
  // outSourceY come back as the target pixels cut off: x = -5 gives 5.
  if (!ClipBlitRect(x, y, static_cast<int>(w), static_cast<int>(h), GetWidth(), GetHeight(), static_cast<int>(w),
                    static_cast<int>(h), 0, 0, &c)) {
    return 3;
  }
  CSurfaceLock dst(this);
  if (!dst.IsLocked()) return 1;
  CSurfaceLock src(source);
  if (!src.IsLocked() || source->GetPixelFormat() != m_pixelFormat) return 2;
  // Truncating the step keeps the walk inside the rectangle: 10 pixels over 15 give 43690, and the
  // last pixel, 14 steps on, lies at 9.33.
  int64_t stepX = static_cast<int64_t>(sw) * 65536 / w, stepY = static_cast<int64_t>(sh) * 65536 / h;
  // The clipped corner's source position: the rectangle's corner plus the pixels cut off,
  // walked at the step.
  pixel_ops::ZoomWalk walk{c.outX,
                           c.outY,
                           c.outWidth,
                           c.outHeight,
                           (static_cast<int64_t>(sx) << 16) + c.outSourceX * stepX,
                           (static_cast<int64_t>(sy) << 16) + c.outSourceY * stepY,
                           stepX,
                           stepY};
  pixel_ops::ZoomOpacity(m_pixelFormat, dst.View(), src.View(), walk, opacity, mode);
  return 0;
}

int CDirectDrawSurface::StretchBltSmooth(int x, int y, int w, int h, CDirectDrawSurface* source, int, int, int sw,
                                         int sh) {
  if (w < 1) return 1;
  if (h < 1) return 2;
  if (!source) return 2;
  // The source size is cut first, so the steps below spread only pixels that exist over w and h.
  sw = std::min(sw, source->GetWidth());
  sh = std::min(sh, source->GetHeight());
  if (sw < 1) return 1;
  if (sh < 1) return 2;
  pixel::PixelView bounds;
  bounds.width = GetWidth();
  bounds.height = GetHeight();
  pixel_ops::BlitRect r;
  if (!pixel_ops::ClipToView(bounds, x, y, w, h, &r)) return 3;
  CSurfaceLock dst(this);
  if (!dst.IsLocked()) return 1;
  CSurfaceLock src(source);
  if (!src.IsLocked() || source->GetPixelFormat() != m_pixelFormat) return 2;
  // The steps use the full w and h, not the clipped ones, so a partly hidden picture keeps its
  // scale; WalkFrom receives the clipped rectangle along with them.
  pixel_ops::StretchSmooth(m_pixelFormat, dst.View(), src.View(),
                           pixel_ops::WalkFrom(r, static_cast<int64_t>(sw) * 65536 / w,
                                               static_cast<int64_t>(sh) * 65536 / h));
  return 0;
}

int CDirectDrawSurface::RotateBlt(int x, int y, CDirectDrawSurface* source, int sx, int sy, int sw, int sh, int angle,
                                  float scale) {
  // -1024 marks a centre that was not given; for this kind Rotate takes the middle of the
  // rectangle.
  return Rotate(x, y, source, sx, sy, sw, sh, angle, scale, -1024, -1024,
                static_cast<int>(pixel_ops::RotateKind::kKeyed), nullptr);
}

int CDirectDrawSurface::RotateBltMasked(int x, int y, CDirectDrawSurface* source, int sx, int sy, int sw, int sh,
                                        int angle, float scale, const CAlphaPlane* mask) {
  return Rotate(x, y, source, sx, sy, sw, sh, angle, scale, -1024, -1024,
                static_cast<int>(pixel_ops::RotateKind::kMasked), mask);
}

int CDirectDrawSurface::RotateBltAlpha(int x, int y, CDirectDrawSurface* source, int sx, int sy, int sw, int sh,
                                       int angle, float scale, int centreX, int centreY) {
  // Each axis is judged by itself, so a caller can pass -1024 for one coordinate to get the middle
  // there and set the other freely.
  return Rotate(x, y, source, sx, sy, sw, sh, angle, scale, centreX, centreY,
                static_cast<int>(pixel_ops::RotateKind::kAlpha), nullptr);
}

int CDirectDrawSurface::Rotate(int x, int y, CDirectDrawSurface* source, int sx, int sy, int sw, int sh, int angle,
                               float scale, int centreX, int centreY, int kind, const CAlphaPlane* mask) {
  // Below 4 the inverse mapping would divide by almost nothing; NaN is refused with it.
  if (!(scale >= 4.0f) || !std::isfinite(scale)) return 1;
  if (!source) return 1;
  auto rotation = static_cast<pixel_ops::RotateKind>(kind);
  const double s = scale;
  const bool alpha = rotation == pixel_ops::RotateKind::kAlpha;
  int64_t ox = alpha && centreX != -1024 ? centreX : sw / 2;
  int64_t oy = alpha && centreY != -1024 ? centreY : sh / 2;
  // Half the side of the square that holds the rotated rectangle.
  int64_t m;
  if (alpha) {
    // With a free centre the farther edge decides: sw = 100 and ox = 20 leave 80 pixels on one
    // side, so at scale 1024 the half side is at least 80.
    m = std::max(Floor(s * static_cast<double>(std::max<int64_t>(ox, sw - ox)) / 1024),
                 Floor(s * static_cast<double>(std::max<int64_t>(oy, sh - oy)) / 1024));
  } else {
    // Dividing by 2048 halves the size and removes the 1024 scale in one go: sw = 100 at 1024
    // gives 50.
    m = std::max(Floor(sw * s / 2048), Floor(sh * s / 2048));
  }
  // The half diagonal, which covers the square at any angle: m = 50 gives 70.
  int64_t d = std::min<int64_t>(Floor(std::sqrt(2.0 * static_cast<double>(m) * static_cast<double>(m))), kLargest);
  // The centre sits where it would in the unscaled rectangle placed at (x, y), so scaling grows
  // the picture around that point.
  int64_t cx = x + ox, cy = y + oy;
  const int width = GetWidth(), height = GetHeight();
  // Tested before locking; a square that merely touches an edge from outside also counts as
  // missing the surface.
  if (cx - d >= width || cy - d >= height || cx + d <= 0 || cy + d <= 0) return 2;
  if (sw < 1 || sh < 1) return 0;
  CSurfaceLock dst(this);
  CSurfaceLock src(source);
  if (!dst.IsLocked() || !src.IsLocked() || source->GetPixelFormat() != m_pixelFormat) return 1;
  int sine = 0, cosine = 0;
  Trig(angle, &sine, &cosine);
  // The source point of (X, Y) relative to the rectangle's corner, in 16.16 fixed point: the
  // values at (0, 0), (1, 0) and (0, 1) are computed in floating point and truncated; the
  // steps are their differences. 64 bits keep small scales from overflowing.
  auto fixedU = [&](double px, double py) {
    return static_cast<int64_t>((ox + ((px - cx) * cosine + (py - cy) * sine) / s) * 65536.0);
  };
  auto fixedV = [&](double px, double py) {
    return static_cast<int64_t>((oy + ((py - cy) * cosine - (px - cx) * sine) / s) * 65536.0);
  };
  // The origin is the surface's pixel (0, 0), not the corner of the square, so the walk must count
  // its steps from there.
  int64_t u0 = fixedU(0, 0), v0 = fixedV(0, 0);
  // The square is cut to the surface, with right and bottom exclusive. The checks above guarantee
  // an overlap, so the four values fit an int. sx and sy travel separately because u and v are
  // relative to the rectangle's corner.
  pixel_ops::RotateWalk walk{static_cast<int>(std::max<int64_t>(cx - d, 0)),
                             static_cast<int>(std::max<int64_t>(cy - d, 0)),
                             static_cast<int>(std::min<int64_t>(cx + d, width)),
                             static_cast<int>(std::min<int64_t>(cy + d, height)),
                             u0,
                             v0,
                             fixedU(1, 0) - u0,
                             fixedV(1, 0) - v0,
                             fixedU(0, 1) - u0,
                             fixedV(0, 1) - v0,
                             sx,
                             sy,
                             sw,
                             sh};
  pixel_ops::Rotate(m_pixelFormat, dst.View(), src.View(), walk, rotation, mask);
  return 0;
}
