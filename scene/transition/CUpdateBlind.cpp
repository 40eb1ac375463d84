/*
 * Builds the new picture up on a work surface, strip by strip, and copies that whole surface to
 * the destination in each frame. Prepare seeds the work surface with the old picture and replaces
 * the base timing with one step per strip. OnDraw then replays the steps since m_last, so the work
 * surface must keep its content between frames.
 */
#include "scene/transition/CUpdateBlind.h"

#include <algorithm>

#include "framework/image/CDirectDrawSurface.h"

CUpdateBlind::CUpdateBlind() : CTransition("CUpdateBlind") { SetHandler<&CUpdateBlind::OnDraw>(1); }

bool CUpdateBlind::Prepare(DWORD duration, int vertical, int alpha, CDirectDrawSurface* destination,
                           CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, CDirectDrawSurface* work) {
  BeginStart(duration);
  m_old = oldPicture;
  m_new = newPicture;
  // Must follow BeginStart, which unbinds; the result may be the target's own work surface,
  // separate from `work`.
  m_destination = BindTarget(destination, newPicture ? newPicture : oldPicture);
  m_work = work;
  m_vertical = vertical;
  m_alpha = alpha;
  m_last = 0;
  if (!m_destination || !work) return false;
  m_size = std::max(vertical ? m_destination->GetHeight() : m_destination->GetWidth(), 0);
  m_total = TotalSteps(m_size);
  // BeginStart counted 256 steps; this run needs m_total. An 800-pixel side has 66, so 2000 ms
  // gives a step of 30 ms.
  m_timing.step = std::max<DWORD>(m_timing.duration / m_total, 1);
  m_timing.factor = std::max<DWORD>(m_total / m_timing.duration, 1);
  if (m_old) m_work->BitBlt(0, 0, m_work->GetWidth(), m_work->GetHeight(), m_old, 0, 0, 0);
  return true;
}

void CUpdateBlind::DrawStrip(int strip, int level) {
  int offset = strip * kStrip;
  // The ramp overhangs both ends: step 3 asks for strip -2 at level 5, and the last steps for
  // strips past the edge.
  if (offset < 0 || offset >= m_size || !m_new) return;
  int length = m_vertical ? m_work->GetWidth() : m_work->GetHeight();
  int x = m_vertical ? 0 : offset, y = m_vertical ? offset : 0;
  if (m_alpha) {
    int w = m_vertical ? length : kStrip, h = m_vertical ? kStrip : length;
    // Opacity runs from 15 to 255. Blending starts from the old picture, not from the work
    // surface, so levels do not add up.
    if (m_old) m_work->BlendBlt(m_old, x, y, w, h, m_new, x, y, 15 + 16 * level);
    return;
  }
  // The first level + 1 rows (columns) of the strip.
  int w = m_vertical ? length : level + 1, h = m_vertical ? level + 1 : length;
  m_work->BitBlt(x, y, w, h, m_new, x, y, 0);
}

void CUpdateBlind::ShowNew() {
  if (m_new) m_destination->BitBlt(0, 0, m_destination->GetWidth(), m_destination->GetHeight(), m_new, 0, 0, 0);
}

void CUpdateBlind::OnDraw() {
  if (SkipRequested()) {
    ShowNew();
    End();
    return;
  }
  DWORD n = Progress(m_timing, Elapsed(), m_total);
  if (n == 0) {
    if (m_old) m_destination->BitBlt(0, 0, m_destination->GetWidth(), m_destination->GetHeight(), m_old, 0, 0, 0);
    return;
  }
  // A jump from step 3 to 6 draws 4, 5 and 6. At step 20, strip 20 gets level 0 and strip 5 its
  // last, 15.
  for (DWORD s = m_last + 1; s <= n; ++s) {
    for (int k = 0; k < kStrip; ++k) DrawStrip(static_cast<int>(s) - k, k);
  }
  m_destination->BitBlt(0, 0, m_destination->GetWidth(), m_destination->GetHeight(), m_work, 0, 0, 0);
  if (n == m_total) {
    // Before End, whose completion may already read the destination.
    ShowNew();
    End();
    return;
  }
  m_last = n;
}
