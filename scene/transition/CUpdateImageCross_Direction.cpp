/*
 * Slides a grey gradient over the screen and blends the old and new pictures by it. Prepare fixes
 * the travel and timing and fits the gradient and the map to the destination, so it must succeed
 * before a frame is drawn. Each OnDraw turns elapsed time into a step count c, BuildMap lays the
 * gradient and its two fills into m_map, and MaskBlend mixes the pictures by that map. Finish
 * shows the new picture, frees both planes and ends the run.
 */
#include "scene/transition/CUpdateImageCross_Direction.h"

#include <algorithm>

#include "framework/image/CDirectDrawSurface.h"

CUpdateImageCross_Direction::CUpdateImageCross_Direction() : CTransition("CUpdateImageCross_Direction") {
  SetHandler<&CUpdateImageCross_Direction::OnDraw>(1);
}

bool CUpdateImageCross_Direction::Prepare(DWORD duration, const CAlphaPlane* gradient,
                                          CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
                                          CDirectDrawSurface* newPicture, int direction) {
  BeginStart(duration);
  m_old = oldPicture;
  m_new = newPicture;
  m_destination = BindTarget(destination, newPicture ? newPicture : oldPicture);
  m_direction = direction;
  m_map.Release();
  if (!m_destination || direction < kFromLeft || direction > kFromBottom) return false;
  int w = m_destination->GetWidth(), h = m_destination->GetHeight();
  bool across = direction == kFromLeft || direction == kFromRight;
  // The last offset is 8 * m_travel, three times the side: 800 pixels give 300 steps, so 2400. The
  // floor of 1 keeps the division below valid for sides under 3 pixels.
  m_travel = std::max<DWORD>(static_cast<DWORD>(3 * (across ? w : h) / 8), 1);
  m_timing.step = std::max<DWORD>(m_timing.duration / m_travel, 1);
  m_timing.factor = std::max<DWORD>(m_travel / m_timing.duration, 1);
  return FitPlane(gradient, w, h, &m_gradient) && m_map.Create(w, h) == 0;
}

void CUpdateImageCross_Direction::Finish() {
  if (m_destination && m_new) {
    m_destination->BitBlt(0, 0, m_destination->GetWidth(), m_destination->GetHeight(), m_new, 0, 0, 0);
  }
  m_gradient.Release();
  m_map.Release();
  End();
}

void CUpdateImageCross_Direction::BuildMap(int offset) {
  int w = m_map.GetWidth(), h = m_map.GetHeight();
  // The gradient's corner, and the fills on either side of it (FillRect cuts them to the map).
  int gx = 0, gy = 0;
  switch (m_direction) {
    case kFromLeft:
      // At offset 400 on 800 pixels gx is -400: columns 0 to 399 hold the gradient's right half,
      // the rest get 0 (old), and the left fill has no width. From offset 1600 on, gx is 800 or
      // more and everything is 255 (new).
      gx = offset - w;
      m_map.FillRect(0, 0, gx, h, 255);
      m_map.FillRect(gx + w, 0, w - (gx + w), h, 0);
      break;
    case kFromRight:
      gx = w - offset;
      m_map.FillRect(0, 0, gx, h, 0);
      m_map.FillRect(gx + w, 0, w - (gx + w), h, 255);
      break;
    case kFromTop:
      gy = offset - h;
      m_map.FillRect(0, 0, w, gy, 255);
      m_map.FillRect(0, gy + h, w, h - (gy + h), 0);
      break;
    default:
      gy = h - offset;
      m_map.FillRect(0, 0, w, gy, 0);
      m_map.FillRect(0, gy + h, w, h - (gy + h), 255);
      break;
  }
  m_map.Blt(gx, gy, w, h, &m_gradient, 0, 0, 0);
}

void CUpdateImageCross_Direction::OnDraw() {
  if (SkipRequested()) {
    Finish();
    return;
  }
  if (!m_old || !m_new || !m_destination) return;
  DWORD c = Progress(m_timing, Elapsed(), m_travel);
  if (c == 0) {
    m_destination->BitBlt(0, 0, m_destination->GetWidth(), m_destination->GetHeight(), m_old, 0, 0, 0);
    return;
  }
  BuildMap(static_cast<int>(8 * c));
  m_destination->MaskBlend(m_old, m_new, &m_map);
  // The last map is already all 255; Finish still copies the new picture and calls the completion.
  if (c == m_travel) Finish();
}
