// The DIB-mode alpha zoom of CDIB.
#include "framework/image/CDIB.h"
#include "framework/image/CSurfaceLock.h"
#include "framework/image/pixel/PixelOps.h"

int CDIB::ZoomBltAlpha(int x, int y, const CDIB* source, int scale) {
  pixel::PixelView dst = CSurfaceLock::DibView(this), src = CSurfaceLock::DibView(source);
  if (src.IsEmpty()) return 2;
  pixel_ops::ZoomWalk walk;
  // Works out the walk from the sizes alone, before the destination is checked, so a non-zero
  // result of ZoomAlphaWalk takes precedence over the 1 for missing pixels.
  int result = pixel_ops::ZoomAlphaWalk(m_width, m_height, src.width, src.height, x, y, scale, &walk);
  if (result != 0) return result;
  if (dst.IsEmpty()) return 1;
  pixel_ops::ZoomAlpha(0, dst, src, walk);
  return 0;
}
