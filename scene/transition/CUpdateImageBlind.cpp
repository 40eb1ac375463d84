/*
 * Wipes by a rule picture: each frame adds the progress to the rule value of a pixel, turns the
 * sum into a weight and blends the two pictures through the resulting map. The map is carried from
 * frame to frame within a run, and Prepare makes a new one for each start.
 */
#include "scene/transition/CUpdateImageBlind.h"

#include "framework/image/CDirectDrawSurface.h"

CUpdateImageBlind::CUpdateImageBlind() : CTransition("CUpdateImageBlind") {
  SetHandler<&CUpdateImageBlind::OnDraw>(1);
}

int CUpdateImageBlind::MapValue(int e, int soft) {
  if (e >= 255) return 255;
  // The mask takes away 2560 over the whole ramp: 236 * 11 + 10 = 2606 gives 46, and 254 gives
  // 2804 - 2560 = 244.
  if (soft && e >= 236) return (e * 11 + 10) & 0xFF;
  return -1;
}

bool CUpdateImageBlind::Prepare(DWORD duration, const CAlphaPlane* rule, CDirectDrawSurface* destination,
                                CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, int soft) {
  BeginStart(duration);
  m_old = oldPicture;
  m_new = newPicture;
  m_destination = BindTarget(destination, newPicture ? newPicture : oldPicture);
  m_soft = soft;
  m_map.Release();
  if (!m_destination) return false;
  int w = m_destination->GetWidth(), h = m_destination->GetHeight();
  return FitPlane(rule, w, h, &m_rule) && m_map.Create(w, h) == 0;
}

void CUpdateImageBlind::Finish() {
  if (m_destination && m_new) {
    m_destination->BitBlt(0, 0, m_destination->GetWidth(), m_destination->GetHeight(), m_new, 0, 0, 0);
  }
  m_rule.Release();
  m_map.Release();
  End();
}

void CUpdateImageBlind::OnDraw() {
  if (SkipRequested()) {
    Finish();
    return;
  }
  // The progress does not fall during a run, so a pixel reaches the ramp and then 255 without
  // going back; a long frame may jump over the ramp.
  DWORD p = Progress(m_timing, Elapsed());
  if (p == 0) {
    if (m_destination && m_old) {
      m_destination->BitBlt(0, 0, m_destination->GetWidth(), m_destination->GetHeight(), m_old, 0, 0, 0);
    }
    return;
  }
  // The rule value r gives the map byte for r + p: one table per frame instead of a test per pixel.
  int byRule[256];
  for (int r = 0; r < 256; ++r) byRule[r] = MapValue(r + static_cast<int>(p), m_soft);
  for (int y = 0; y < m_map.GetHeight(); ++y) {
    const BYTE* rule = m_rule.GetRow(y);
    BYTE* map = m_map.GetRow(y);
    for (int x = 0; x < m_map.GetWidth(); ++x) {
      int v = byRule[rule[x]];
      // A value of -1 must not be stored: as a byte it would be 255 and show the new picture at
      // once.
      if (v >= 0) map[x] = static_cast<BYTE>(v);
    }
  }
  if (m_destination) m_destination->MaskBlend(m_old, m_new, &m_map);
  // At 255 even a rule value of 0 has reached full weight; Finish then copies the new picture
  // unblended and frees the planes.
  if (p == 255) Finish();
}
