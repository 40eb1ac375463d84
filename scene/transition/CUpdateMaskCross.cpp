/*
 * Sweeps a threshold through a grey mask and redraws the whole destination from both pictures
 * every frame. OnDraw derives the threshold from elapsed time and hands Blend the two pictures in
 * the order the direction needs; Blend turns the threshold into a table of 256 weights and runs
 * the loop for the pixel format. Prepare must have fitted m_mask to the destination first, since
 * Blend draws nothing when the sizes differ. Finish copies the new picture, frees the mask and
 * ends the run.
 */
#include "scene/transition/CUpdateMaskCross.h"

#include <cstdint>

#include "framework/image/CDirectDrawSurface.h"
#include "framework/image/CSurfaceLock.h"

namespace {

// The share of `from` for each mask value at one threshold: 0 takes `to`, 256 takes `from`,
// anything else is the soft edge's weight.
void BuildWeights(int threshold, int weights[256]) {
  // With threshold 100, mask values up to 100 give 0, 101 gives 36, 107 gives 252, and 108 upward
  // gives 256. The 256 is a marker for a plain copy and must not reach Mix, where 255 - g would
  // turn negative.
  for (int m = 0; m < 256; ++m) {
    int above = m - threshold;
    weights[m] = above <= 0 ? 0 : above > 7 ? 256 : CUpdateMaskCross::EdgeWeight(above);
  }
}

inline uint32_t Mix(uint32_t from, uint32_t to, int g) {
  // The weights add up to 255 but the shift divides by 256, so mixing two equal values of 255
  // gives 254. That is why pixels outside the soft edge are copied instead of mixed.
  return (static_cast<uint32_t>(g) * from + static_cast<uint32_t>(255 - g) * to) >> 8;
}

// Byte formats: every byte of the pixel is a channel (8888's fourth byte goes along).
template <int Bytes>
void BlendBytes(const pixel::PixelView& out, const pixel::PixelView& from, const pixel::PixelView& to,
                const CAlphaPlane& mask, const int weights[256]) {
  for (int y = 0; y < out.height; ++y) {
    BYTE* o = out.Row(y);
    const BYTE* f = from.Row(y);
    const BYTE* t = to.Row(y);
    const BYTE* m = mask.GetRow(y);
    for (int x = 0; x < out.width; ++x, o += Bytes, f += Bytes, t += Bytes) {
      int g = weights[m[x]];
      if (g == 0) {
        // Copied byte for byte, so settled pixels match the picture exactly.
        for (int i = 0; i < Bytes; ++i) o[i] = t[i];
      } else if (g == 256) {
        for (int i = 0; i < Bytes; ++i) o[i] = f[i];
      } else {
        for (int i = 0; i < Bytes; ++i) o[i] = static_cast<BYTE>(Mix(f[i], t[i], g));
      }
    }
  }
}

// 16-bit formats: each channel mixed as the small integer it is.
void Blend16(const pixel::PixelView& out, const pixel::PixelView& from, const pixel::PixelView& to,
             const CAlphaPlane& mask, const int weights[256], bool is555) {
  const int shifts[3] = {is555 ? 10 : 11, 5, 0};
  // The largest value of each channel, used as its mask after the shift; green has 6 bits in 565
  // and 5 in 555.
  const uint32_t maxima[3] = {31, is555 ? 31u : 63u, 31};
  for (int y = 0; y < out.height; ++y) {
    BYTE* o = out.Row(y);
    const BYTE* f = from.Row(y);
    const BYTE* t = to.Row(y);
    const BYTE* m = mask.GetRow(y);
    for (int x = 0; x < out.width; ++x) {
      int g = weights[m[x]];
      uint32_t pf = pixel::Load16(f + 2 * x);
      uint32_t pt = pixel::Load16(t + 2 * x);
      // A weight of 0 needs no further work: the pixel of `to` is stored whole, including any bit
      // outside the three channels.
      uint32_t result = pt;
      if (g == 256) {
        result = pf;
      } else if (g != 0) {
        result = 0;
        for (int c = 0; c < 3; ++c) {
          uint32_t cf = (pf >> shifts[c]) & maxima[c];
          uint32_t ct = (pt >> shifts[c]) & maxima[c];
          result |= Mix(cf, ct, g) << shifts[c];
        }
      }
      pixel::Store16(o + 2 * x, result);
    }
  }
}

}  // namespace

CUpdateMaskCross::CUpdateMaskCross() : CTransition("CUpdateMaskCross") { SetHandler<&CUpdateMaskCross::OnDraw>(1); }

bool CUpdateMaskCross::Prepare(DWORD duration, const CAlphaPlane* mask, CDirectDrawSurface* destination,
                               CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, int reverse) {
  BeginStart(duration);
  m_old = oldPicture;
  m_new = newPicture;
  m_destination = BindTarget(destination, newPicture ? newPicture : oldPicture);
  m_reverse = reverse;
  if (!m_destination) return false;
  // Fails when there is no mask to copy or no memory, and Start then refuses the run.
  return FitPlane(mask, m_destination->GetWidth(), m_destination->GetHeight(), &m_mask);
}

void CUpdateMaskCross::Finish() {
  if (m_destination && m_new) {
    m_destination->BitBlt(0, 0, m_destination->GetWidth(), m_destination->GetHeight(), m_new, 0, 0, 0);
  }
  m_mask.Release();
  End();
}

void CUpdateMaskCross::Blend(CDirectDrawSurface* from, CDirectDrawSurface* to, int threshold) {
  if (!from || !to) return;
  CSurfaceLock lf(from);
  CSurfaceLock lt(to);
  CSurfaceLock lo(m_destination);
  const pixel::PixelView& o = lo.View();
  if (!lo.IsLocked() || !lf.IsLocked() || !lt.IsLocked()) return;
  int code = m_destination->GetPixelFormat();
  // The loops walk all three surfaces with one pixel size and no conversion, so the formats must
  // agree.
  if (from->GetPixelFormat() != code || to->GetPixelFormat() != code) return;
  for (const pixel::PixelView* v : {&lf.View(), &lt.View()}) {
    if (v->width != o.width || v->height != o.height) return;
  }
  // The mask is read with the destination's x and y, so a smaller plane would be read past its
  // end.
  if (m_mask.GetWidth() != o.width || m_mask.GetHeight() != o.height) return;
  int weights[256];
  // Built once per frame, which leaves a single table lookup per pixel.
  BuildWeights(threshold, weights);
  switch (code) {
    case 8888:
      BlendBytes<4>(o, lf.View(), lt.View(), m_mask, weights);
      break;
    case 888:
      BlendBytes<3>(o, lf.View(), lt.View(), m_mask, weights);
      break;
    case 565:
    case 555:
      Blend16(o, lf.View(), lt.View(), m_mask, weights, code == 555);
      break;
    default:
      // Another format draws nothing until the end shows the new picture.
      return;
  }
  // The pixels were written through the lock and not by a blit, so the changed area is reported
  // here.
  m_destination->AddDirtyRect(0, 0, o.width, o.height);
}

void CUpdateMaskCross::OnDraw() {
  if (SkipRequested()) {
    Finish();
    return;
  }
  DWORD elapsed = Elapsed();
  // The blend of the last frame would be covered by the new picture at once.
  if (elapsed >= m_timing.duration) {
    Finish();
    return;
  }
  // Runs from 0 to 254. The product needs 64 bits, since elapsed * 255 passes 32 bits above
  // 16843009 ms.
  int threshold = static_cast<int>(static_cast<uint64_t>(elapsed) * 255 / m_timing.duration);
  if (m_reverse) {
    // The pictures swap roles and the threshold falls from 255. At 255 no mask value lies above
    // it, so the old picture shows everywhere; as it falls, high mask values turn to the new one
    // first.
    Blend(m_new, m_old, 255 - threshold);
  } else {
    Blend(m_old, m_new, threshold);
  }
}
