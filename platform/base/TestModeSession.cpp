#include "platform/base/TestMode.h"
#include "platform/base/TestModeReset.h"
#include "platform/display/TestModeDisplay.h"

namespace platform::test {

void Reset() {
  internal::ResetTestClock();
  internal::ResetTestTimers();
  internal::ResetTestInput();
  internal::ResetTestMessageBoxes();
  ResetDisplay();
  internal::ResetTestAudio();
  internal::ResetTestClipboard();
  internal::ResetTestDebugOutput();
  internal::ResetTestShell();
}

// Both reset with the mode on: outside it, the display's reset asks the windowing library for
// the real desktop, which would start its video.
Session::Session(DWORD clockStart) {
  Enable(true);
  Reset();
  SetClock(clockStart);
}

Session::~Session() {
  Enable(true);
  Reset();
  Enable(false);
}

}  // namespace platform::test
