// One input event as the platform delivers it, before it is routed to a window: from the
// windowing library (positions in the real window's pixels) or from the test mode
// (positions in the emulated client area of the window that has the focus or the capture).
#pragma once

#include "platform/base/Types.h"

namespace platform {

struct WindowInputEvent {
  enum class Kind { MouseMove, MouseButton, MouseWheel, Key, CloseBox, QuitRequest, Expose, Focus, WindowMoved };

  Kind kind = Kind::MouseMove;
  // The window the event arrived at; null for the test mode, whose input goes to the
  // window with the capture or the focus, else the first top-level window.
  HWND hwnd = nullptr;
  // Positions in the real window's pixels, to be scaled into the emulated client area;
  // WindowMoved: the real window's new client origin on the screen.
  bool fromDevice = false;
  int x = 0;
  int y = 0;
  int button = 0;     // 0 left, 1 right, 2 middle
  bool down = false;  // a press; for Focus: the application gains the focus
  UINT vk = 0;
  UINT scanCode = 0;
  bool extended = false;
  bool repeat = false;
  int delta = 0;  // wheel units, WHEEL_DELTA a notch, positive forward
};

}  // namespace platform
