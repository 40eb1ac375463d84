// Inside the platform: a quit signal ends an open message box (platform/window/WindowMessageBox.cpp).
//
// The box runs its own event loop on the window thread and looks, between events and at
// least every few tens of milliseconds, whether it was ended for a quit: it then answers as
// if closed, and the quit reaches the windows as WM_CLOSE, as it does without a box.
#pragma once

namespace platform::internal {

// Ends the box open now, if any, as its close box would; safe inside a signal handler.
void EndMessageBoxForQuit();

}  // namespace platform::internal
