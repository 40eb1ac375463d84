// The program's entry, called by the platform's process start with the module's instance,
// no previous instance, the command line (CP932) and SW_SHOWDEFAULT. The platform's start
// returns its answer as the exit code.
#pragma once

#include "platform/base/Types.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int cmdShow);
