// The clock, the timer resolution and the local time. timeGetTime and GetTickCount are one
// monotonic millisecond clock as unsigned 32 bits (differences survive wrap-around); in the
// test mode it is a virtual clock that moves only when the test (or Sleep) moves it.
#pragma once

#include "platform/base/Types.h"

#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97

struct TIMECAPS {
  UINT wPeriodMin;
  UINT wPeriodMax;
};
typedef TIMECAPS* LPTIMECAPS;

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

DWORD timeGetTime();
DWORD GetTickCount();
UINT timeGetDevCaps(LPTIMECAPS caps, UINT size);
UINT timeBeginPeriod(UINT period);
UINT timeEndPeriod(UINT period);
void Sleep(DWORD milliseconds);
void GetLocalTime(LPSYSTEMTIME time);
