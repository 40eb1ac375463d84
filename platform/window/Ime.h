// The input-method manager: there is no input-method window on this platform.
#pragma once

#include "platform/base/Types.h"

// Always null: nothing to destroy.
HWND ImmGetDefaultIMEWnd(HWND window);
