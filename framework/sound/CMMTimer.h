// The holder of one one-shot multimedia timer, at the timer device's finest period for the
// holder's lifetime.
#pragma once

#include "platform/mm/Multimedia.h"
#include "platform/base/Types.h"

class CMMTimer {
 public:
  CMMTimer();
  virtual ~CMMTimer();
  CMMTimer(const CMMTimer&) = delete;
  CMMTimer& operator=(const CMMTimer&) = delete;

  // Arms the timer; answers its id, 0 when it could not be armed.
  UINT Set(UINT delay, LPTIMECALLBACK callback, DWORD_PTR user);
  // Disarms the timer. timeKillEvent waits for a callback that is running, so the owner must
  // not hold a lock that its callback takes.
  void Kill();
  // Forgets the armed timer without killing it and answers its id, for an owner that holds
  // the lock of its callback: the owner kills the id once it has let go of the lock, and a
  // callback that comes first finds the id changed and does nothing.
  UINT Disarm();
  UINT GetTimerId() const { return m_timerId; }

 protected:
  UINT m_timerId = 0;
  UINT m_resolution = 0;  // milliseconds; 0 when the device gave none
};
