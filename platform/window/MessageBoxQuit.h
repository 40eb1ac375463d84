// Inside the platform: a quit signal ends an open message box (platform/window/WindowMessageBox.cpp).
//
// The windowing library shows its box in a child process and waits for it; while it waits, the
// window thread looks at nothing, so a quit from outside would wait for the player to close the
// box. The child tells its process id on its way in (a fork handler writes it into a pipe), and
// the quit signal ends that child: the box answers as if closed, and the quit then reaches the
// windows as WM_CLOSE, as it does without a box.
#pragma once

namespace platform::internal {

// Ends the box open now, if any, as its close box would; safe inside a signal handler.
void EndMessageBoxForQuit();

}  // namespace platform::internal
