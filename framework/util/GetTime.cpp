/*
 * Chooses the clock at each call; until a CTimerResolution has been constructed, that is
 * GetTickCount.
 */
#include "framework/util/GetTime.h"

#include "framework/util/CTimerResolution.h"
#include "platform/mm/Time.h"

DWORD GetTime() { return CTimerResolution::IsFine() ? timeGetTime() : GetTickCount(); }
