/*
 * Ignores its argument, so callers get null for every window.
 */
#include "platform/window/Ime.h"

HWND ImmGetDefaultIMEWnd(HWND) { return nullptr; }
