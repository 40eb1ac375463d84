// The message queue of the window thread, without any windowing library behind it: input
// that has already been routed to a window (client and screen coordinates worked out) becomes
// the window messages the system's code expects, in the order the platform delivers them.
//
// Retrieval order: posted and input messages in arrival order; then WM_QUIT once nothing
// else matches; then one WM_PAINT per exposed window. Consecutive mouse moves to the same
// window coalesce into the latest; a button arriving where the last move did not leave the
// cursor queues a move to its position first; keys pressed while Alt is held (and F10) are
// system keys. Posting may come from any thread; everything else from the window thread.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/window/Window.h"

namespace platform {

class MessageQueue {
 public:
  // Where a mouse event lands: the window that receives it, the position in its emulated
  // client area, the same position on the screen, and whether its class asked for
  // double clicks (CS_DBLCLKS).
  struct MouseTarget {
    HWND hwnd;
    POINT client;
    POINT screen;
    bool doubleClicks;
  };

  // A second press of the same button counts as a double click within this many
  // milliseconds, inside a rectangle of this size centred on the first press.
  static constexpr DWORD kDoubleClickTime = 500;
  static constexpr int kDoubleClickWidth = 4;
  static constexpr int kDoubleClickHeight = 4;

  void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD time);
  // Queued ahead of everything else: the characters TranslateMessage makes from a key come
  // before the input that followed the key, as on the platform.
  void PostFront(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD time);
  void PostQuit(int exitCode);

  void MouseMove(const MouseTarget& target, DWORD time);
  // button: 0 left, 1 right, 2 middle.
  void MouseButton(const MouseTarget& target, int button, bool down, DWORD time);
  // delta in wheel units (WHEEL_DELTA a notch), positive forward; screen position of the cursor.
  void MouseWheel(HWND hwnd, int delta, POINT screen, DWORD time);
  // vk may name a left or right modifier (VK_LSHIFT ...): the message carries the generic
  // code (VK_SHIFT ...), as on the platform. scanCode is the set-1 code, extended the E0 flag.
  void Key(HWND hwnd, UINT vk, UINT scanCode, bool extended, bool down, bool repeat, DWORD time);
  // Forgets held keys and buttons without any message: after the focus went elsewhere the
  // releases never arrive, and a forgotten Alt would turn every later key into a system key.
  void ResetInputState();

  bool IsKeyDown(UINT vk) const;
  // MK_ flags of the buttons and of Shift and Ctrl as they stand.
  WPARAM KeyFlags() const;
  // The character of a key message for TranslateMessage (0 when the key has none), with the
  // Shift state as it stands.
  char CharacterOf(const MSG& msg) const;

  void Invalidate(HWND hwnd);
  void Validate(HWND hwnd);
  bool NeedsPaint(HWND hwnd) const;
  // A destroyed window's queued messages and paint request go with it.
  void RemoveWindow(HWND hwnd);

  // hwnd null: any message; (HWND)-1: only messages posted without a window; else that
  // window's. filterMin == filterMax == 0: every message, else that inclusive range.
  // WM_QUIT is retrieved whatever the filters.
  bool Peek(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove);
  // Counts every addition to the queue: a waiter remembers it before looking, then waits
  // for it to move (or for the time to be up), so that queued messages its filter does not
  // take do not keep it spinning.
  uint64_t Sequence() const;
  void WaitForPost(uint64_t seenSequence, std::chrono::milliseconds timeout);

  POINT CursorPos() const;
  void SetCursorPos(POINT screen);

  // Empties everything (tests start from a clean queue).
  void Clear();

 private:
  struct LastClick {
    HWND hwnd = nullptr;
    int button = -1;
    DWORD time = 0;
    POINT client{};
  };

  static bool Matches(const MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax);
  void QueueMoveLocked(const MouseTarget& target, DWORD time);
  WPARAM KeyFlagsLocked() const;
  bool AltDownLocked() const;

  mutable std::mutex m_mutex;
  std::condition_variable m_posted;
  std::deque<MSG> m_messages;
  std::vector<HWND> m_paint;  // exposed windows, in the order they were exposed
  bool m_quit = false;
  int m_exitCode = 0;
  uint64_t m_sequence = 0;
  std::array<bool, 256> m_keyDown{};
  bool m_buttonDown[3] = {false, false, false};
  bool m_haveLastMove = false;
  HWND m_lastMoveWindow = nullptr;
  POINT m_lastMove{};
  LastClick m_lastClick;
  POINT m_cursor{};
};

}  // namespace platform
