// Asks for the 1 ms timer resolution for the whole run, and records whether the timer
// device is fine enough for GetTime to follow timeGetTime.
#pragma once

#include "platform/base/Types.h"

class CTimerResolution {
 public:
  CTimerResolution();
  ~CTimerResolution();
  CTimerResolution(const CTimerResolution&) = delete;
  CTimerResolution& operator=(const CTimerResolution&) = delete;

  // 1 when the device's minimum period is below 10 ms.
  static int IsFine();
  static UINT GetMinPeriod();
  static UINT GetMaxPeriod();
};
