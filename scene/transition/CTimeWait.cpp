/*
 * Lets time pass undrawn until progress reaches 255 (765 ms for a nominal 1000) or a skip ends it.
 */
#include "scene/transition/CTimeWait.h"

CTimeWait::CTimeWait() : CTransition("CTimeWait") { SetHandler<&CTimeWait::OnDraw>(1); }

void CTimeWait::OnDraw() {
  if (SkipRequested() || Progress(m_timing, Elapsed()) >= 255) End();
}
