// The shell's open action, as the game uses it: a web page handed to the desktop's browser.
// Only an http or https address is opened; it is started through xdg-open as that program's
// one argument, never through a command line a shell would read.
#pragma once

#include "platform/base/Types.h"

// Results at or below 32 are failures.
#define SE_ERR_FNF 2
#define SE_ERR_NOASSOC 31

// Opens `file` with the desktop's handler for it. `operation` must be null, empty or "open";
// `file` an http:// or https:// address (CP932, any case in the scheme) of printable bytes
// with something after the scheme: no blank, no control character; `parameters` and
// `directory` null or empty; `owner` and `show` are not used. Answers a value above 32 when
// the opener was started (it is not waited for), SE_ERR_NOASSOC for anything else asked,
// SE_ERR_FNF when the opener could not be started.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT show);
