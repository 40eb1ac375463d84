// The engine's millisecond clock.
#pragma once

#include "platform/base/Types.h"

// timeGetTime() when the timer device is fine (minimum period below 10 ms), else
// GetTickCount(). Safe from any thread.
DWORD GetTime();
