/*
 * Fades one picture into another over a rectangle, drawing each frame from the untouched sources,
 * so skipped frames do no harm. A missing destination only suppresses the drawing: the fade still
 * runs its time and ends.
 */
#include "scene/transition/CUpdateCross.h"

#include "framework/image/CDirectDrawSurface.h"

CUpdateCross::CUpdateCross() : CTransition("CUpdateCross") { SetHandler<&CUpdateCross::OnDraw>(1); }

void CUpdateCross::Prepare(DWORD duration, CDirectDrawSurface* destination, CDirectDrawSurface* from,
                           CDirectDrawSurface* to, const Area* area) {
  BeginStart(duration);
  m_from = from;
  m_to = to;
  m_destination = BindTarget(destination, to ? to : from);
  // The area is copied, so the caller's may go away after Start.
  m_area = area ? *area : Area{};
}

void CUpdateCross::Copy(CDirectDrawSurface* source) {
  if (!m_destination) return;
  m_destination->BitBlt(m_area.x, m_area.y, m_area.w, m_area.h, source, m_area.x, m_area.y, 0);
}

void CUpdateCross::Finish() {
  // A plain copy leaves the exact new picture, whatever rounding the blend had and however early a
  // release came.
  Copy(m_to);
  End();
}

void CUpdateCross::OnDraw() {
  if (SkipRequested()) {
    Finish();
    return;
  }
  DWORD opacity = Progress(m_timing, Elapsed());
  if (opacity == 0) {
    Copy(m_from);
    return;
  }
  if (m_destination) {
    m_destination->BlendBlt(m_from, m_area.x, m_area.y, m_area.w, m_area.h, m_to, m_area.x, m_area.y,
                            static_cast<int>(opacity));
  }
  if (opacity == 255) Finish();
}
