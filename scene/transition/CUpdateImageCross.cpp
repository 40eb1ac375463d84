/*
 * Blends two pictures through a map computed from a rule picture and the position in time. Unlike
 * the blind wipe, it writes every map byte anew in each frame, so a frame depends only on the
 * current position and not on those before it.
 */
#include "scene/transition/CUpdateImageCross.h"

#include "framework/image/CDirectDrawSurface.h"

CUpdateImageCross::CUpdateImageCross() : CTransition("CUpdateImageCross") {
  SetHandler<&CUpdateImageCross::OnDraw>(1);
}

bool CUpdateImageCross::Prepare(DWORD duration, const CAlphaPlane* rule, CDirectDrawSurface* destination,
                                CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture) {
  // The 9 asks for the timing of 512 steps; OnDraw must read the progress with the matching cap.
  BeginStart(duration, 9);
  m_old = oldPicture;
  m_new = newPicture;
  m_destination = BindTarget(destination, newPicture ? newPicture : oldPicture);
  m_map.Release();
  if (!m_destination) return false;
  int w = m_destination->GetWidth(), h = m_destination->GetHeight();
  // A rule that cannot be fitted or a map that cannot be made answers false, and the run is not
  // launched.
  return FitPlane(rule, w, h, &m_rule) && m_map.Create(w, h) == 0;
}

void CUpdateImageCross::Finish() {
  if (m_destination && m_new) {
    m_destination->BitBlt(0, 0, m_destination->GetWidth(), m_destination->GetHeight(), m_new, 0, 0, 0);
  }
  // The planes belong to this object and serve one run only, so they are freed here, after the
  // last blend has used the map.
  m_rule.Release();
  m_map.Release();
  End();
}

void CUpdateImageCross::OnDraw() {
  if (SkipRequested()) {
    Finish();
    return;
  }
  DWORD position = Progress(m_timing, Elapsed(), kCap);
  if (position == 0) {
    if (m_destination && m_old) {
      m_destination->BitBlt(0, 0, m_destination->GetWidth(), m_destination->GetHeight(), m_old, 0, 0, 0);
    }
    return;
  }
  BYTE byRule[256];
  // MapValue runs 256 times a frame, not once for each of the 480,000 pixels of an 800 x 600
  // screen.
  for (int r = 0; r < 256; ++r) byRule[r] = static_cast<BYTE>(MapValue(r, static_cast<int>(position)));
  for (int y = 0; y < m_map.GetHeight(); ++y) {
    const BYTE* rule = m_rule.GetRow(y);
    BYTE* map = m_map.GetRow(y);
    for (int x = 0; x < m_map.GetWidth(); ++x) map[x] = byRule[rule[x]];
  }
  if (m_destination) m_destination->MaskBlend(m_old, m_new, &m_map);
  // Reaching the cap is what ends an undisturbed run, so kCap must be a position that the timing
  // can reach.
  if (position == kCap) Finish();
}
