// The clipboard side of the platform's test mode (platform/base/TestMode.h): in the test mode the
// clipboard's text stays inside the process, where the test reads it.
#pragma once

#include <string>

namespace platform::test {

// The CF_TEXT last put on the clipboard, CP932 as the system passed it; "" after
// EmptyClipboard.
std::string ClipboardText();
// While held, OpenClipboard fails, as when another program has the clipboard open.
void HoldClipboard(bool held);
// What the desktop's clipboard holds, as UTF-8: what a text put there outside the test mode
// became.
std::string DesktopClipboardText();

}  // namespace platform::test
