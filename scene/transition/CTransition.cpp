/*
 * Turns elapsed time into capped integer progress and wraps a transition's draw phase in a fetch
 * and a copy back. BeginStart has to come before the target is bound, because it unbinds. During a
 * draw, Dispatch and End share two flags so that the frame is copied back once, whichever of them
 * gets there first.
 */
#include "scene/transition/CTransition.h"

#include <algorithm>
#include <cstdint>

#include "framework/image/CAlphaPlane.h"
#include "framework/util/GetTime.h"

CTransition::CTransition(const char* name) { SetNames(name, name); }

CTransition::Timing CTransition::MakeTiming(DWORD duration, int shift) {
  Timing t;
  t.duration = std::max<DWORD>(duration, 1);
  t.step = std::max<DWORD>(t.duration >> shift, 1);
  // For 100 ms at shift 8, step is 1 and factor 256 / 100 = 2, so 255 is reached at 128 ms.
  t.factor = std::max<DWORD>((DWORD{1} << shift) / t.duration, 1);
  return t;
}

DWORD CTransition::Progress(const Timing& timing, DWORD elapsed, DWORD cap) {
  uint64_t progress = static_cast<uint64_t>(elapsed / timing.step) * timing.factor;
  return static_cast<DWORD>(std::min<uint64_t>(progress, cap));
}

void CTransition::BeginStart(DWORD duration, int shift) {
  m_target.Unbind();
  m_startTime = GetTime();
  m_timing = MakeTiming(duration, shift);
}

DWORD CTransition::Elapsed() const { return GetTime() - m_startTime; }

bool CTransition::FitPlane(const CAlphaPlane* source, int w, int h, CAlphaPlane* out) {
  // Released before the checks, so a failure leaves no old plane behind; `out` must not be
  // `source`.
  out->Release();
  if (!source || source->IsEmpty() || out->Create(w, h) != 0) return false;
  out->Blt(0, 0, w, h, source, 0, 0, 0);
  return true;
}

void CTransition::Dispatch(int phase) {
  if (phase != 1 || IsKilled() || IsSleeping()) {
    CGameTask::Dispatch(phase);
    return;
  }
  m_presented = false;
  m_drawing = true;
  m_target.Fetch();
  CGameTask::Dispatch(phase);
  m_drawing = false;
  if (!m_presented) m_target.Present();
}

void CTransition::End() {
  if (m_drawing && !m_presented) {
    m_target.Present();
    // Set before the base End, whose completion may draw on the destination: Dispatch then does
    // not copy the old frame over it.
    m_presented = true;
  }
  CGameTask::End();
}
