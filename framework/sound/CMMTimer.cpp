/*
 * Raises the system timer resolution for the object's lifetime and runs one one-shot timer at that
 * resolution.
 */
#include "framework/sound/CMMTimer.h"

#include "platform/mm/Time.h"

CMMTimer::CMMTimer() {
  TIMECAPS caps{};
  if (timeGetDevCaps(&caps, sizeof(caps)) == TIMERR_NOERROR && timeBeginPeriod(caps.wPeriodMin) == TIMERR_NOERROR) {
    // Stays 0 unless both calls succeed, so the destructor ends only a period that was begun.
    m_resolution = caps.wPeriodMin;
  }
}

CMMTimer::~CMMTimer() {
  Kill();
  if (m_resolution != 0) timeEndPeriod(m_resolution);
}

UINT CMMTimer::Set(UINT delay, LPTIMECALLBACK callback, DWORD_PTR user) {
  m_timerId = timeSetEvent(delay, m_resolution, callback, user, TIME_ONESHOT);
  return m_timerId;
}

void CMMTimer::Kill() {
  UINT id = Disarm();
  if (id != 0) timeKillEvent(id);
}

UINT CMMTimer::Disarm() {
  UINT id = m_timerId;
  m_timerId = 0;
  return id;
}
