/*
 * Answers every request for an input-method window with null.
 */
#include "platform/Ime.h"

HWND ImmGetDefaultIMEWnd(HWND) { return nullptr; }
