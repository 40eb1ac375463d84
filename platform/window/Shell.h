// The shell's About box.
#pragma once

#include "platform/base/Types.h"

// The system's About box: `app` is the title bar text (before a "#", the text after it is the
// first line), `otherStuff` the lines below; shown as a message box with the OK button.
int ShellAboutA(HWND owner, LPCSTR app, LPCSTR otherStuff, HICON icon);
