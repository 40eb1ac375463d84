// Inside the platform: each area's part of putting the test mode back to its defaults, which
// test::Reset (platform/base/TestModeSession.cpp) calls in turn.
#pragma once

namespace platform::internal {

// The virtual clock at 0, no sleep handler, the real local time (platform/mm/TimePosix.cpp).
void ResetTestClock();
// No timer armed in the test mode waiting to be due by the virtual clock
// (platform/mm/MultimediaTimer.cpp): its callback's data may be gone with the test.
void ResetTestTimers();
// No injected input waiting, no key or button held, no quit signal noted
// (platform/window/TestModeInput.cpp).
void ResetTestInput();
// No recorded box, the default button answers (platform/window/WindowMessageBox.cpp).
void ResetTestMessageBoxes();
// A device is found; an open test device drops its recorded output and fails no more
// restores (platform/audio/DirectSoundSdl.cpp).
void ResetTestAudio();
// The clipboard closed, not held by another program and empty of test text
// (platform/window/ClipboardSdl.cpp); the debug output recorded so far dropped
// (platform/base/Debug.cpp).
void ResetTestClipboard();
void ResetTestDebugOutput();
// No shell launcher installed: opens fail and start nothing (platform/system/ShellExecutePosix.cpp).
void ResetTestShell();

}  // namespace platform::internal
