// Text for a debugger. Nobody reads it in a normal run; with CORVINWICK_DEBUG_OUTPUT set in
// the environment it goes to standard error (as UTF-8), and the test mode keeps it for the
// test (platform/audio/TestModeAudio.h).
#pragma once

#include "platform/base/Types.h"

void OutputDebugStringA(LPCSTR text);
