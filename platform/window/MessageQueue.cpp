/*
 * Turns routed input and posted messages into one ordered queue that Peek hands out. All state
 * sits behind m_mutex, which is not recursive: public methods take it, and those ending in Locked
 * expect it held. Whatever adds work raises m_sequence under the lock and then notifies m_posted,
 * so a loop reads Sequence, tries Peek, and passes the number it read to WaitForPost when nothing
 * came. Quit and paint requests live outside m_messages, as a flag and a list, and become messages
 * only when no queued one matches.
 */
#include "platform/window/MessageQueue.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

// These four tables share one index, the button number of MouseButton, and must keep the same
// order.
constexpr int kButtonFlags[3] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
constexpr UINT kButtonDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
constexpr UINT kButtonUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
constexpr UINT kButtonDoubleClick[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};

// Key messages carry the generic modifier codes; the left and right codes exist only for
// the tables that name physical keys.
UINT GenericKey(UINT vk) {
  // Key and IsKeyDown both fold codes through here, so the left and right keys of a pair share one
  // slot of m_keyDown.
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
      return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
      return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
      return VK_MENU;
    default:
      return vk;
  }
}

// Client coordinates travel as two signed 16-bit halves: positions left of or above the
// window (under capture) stay negative for GET_X_LPARAM.
LPARAM PackPoint(POINT p) {
  // For (-5, 10) the low half is 0xFFFB and the high half 0x000A. Without the 16-bit casts the
  // sign bits of x would spill into y.
  return MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(p.x)), static_cast<WORD>(static_cast<int16_t>(p.y)));
}

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD time, POINT pt) {
  MSG msg{};
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = time;
  msg.pt = pt;
  return msg;
}

}  // namespace

void MessageQueue::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD time) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back(MakeMessage(hwnd, message, wParam, lParam, time, m_cursor));
    ++m_sequence;
  }
  // Notified after the lock is released, so a woken waiter can take the mutex at once.
  m_posted.notify_all();
}

// Two calls in a row come out in reverse: the message posted last is retrieved first.
void MessageQueue::PostFront(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD time) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_front(MakeMessage(hwnd, message, wParam, lParam, time, m_cursor));
    ++m_sequence;
  }
  m_posted.notify_all();
}

void MessageQueue::PostQuit(int exitCode) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only a flag, so a second call before retrieval replaces the exit code and still yields a
    // single WM_QUIT.
    m_quit = true;
    m_exitCode = exitCode;
    ++m_sequence;
  }
  m_posted.notify_all();
}

void MessageQueue::QueueMoveLocked(const MouseTarget& target, DWORD time) {
  // Set before the early return below, as the screen position can change while the client position
  // stays the same.
  m_cursor = target.screen;
  // A move that leaves the cursor where the last one put it is no move at all.
  if (m_haveLastMove && m_lastMoveWindow == target.hwnd && SamePoint(m_lastMove, target.client)) return;
  m_haveLastMove = true;
  m_lastMoveWindow = target.hwnd;
  m_lastMove = target.client;
  MSG msg = MakeMessage(target.hwnd, WM_MOUSEMOVE, KeyFlagsLocked(), PackPoint(target.client), time, target.screen);
  // Only the newest message may be replaced. In move, press, move, both moves survive, so the
  // press keeps its place between them.
  if (!m_messages.empty() && m_messages.back().message == WM_MOUSEMOVE && m_messages.back().hwnd == target.hwnd) {
    m_messages.back() = msg;
  } else {
    m_messages.push_back(msg);
  }
}

void MessageQueue::MouseMove(const MouseTarget& target, DWORD time) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    QueueMoveLocked(target, time);
    // Counted even when the move was dropped; a waiter then wakes, finds nothing new and waits
    // again.
    ++m_sequence;
  }
  m_posted.notify_all();
}

void MessageQueue::MouseButton(const MouseTarget& target, int button, bool down, DWORD time) {
  if (button < 0 || button > 2) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The system reads the position of a click from the last move it handled.
    QueueMoveLocked(target, time);
    // Changed after the move is queued and before the button message is built: the move carries
    // the old button flags, a press includes its own flag and a release no longer does.
    m_buttonDown[button] = down;
    UINT message = down ? kButtonDown[button] : kButtonUp[button];
    if (down) {
      const LastClick& last = m_lastClick;
      // A cleared LastClick has button -1 and matches no press. The time difference is unsigned
      // and so survives the clock's wrap: from 0xFFFFFF00 to 0x10 is 272 ms. Half of the 4-pixel
      // size is 2, so after a press at x = 100 one at 102 still pairs and one at 103 does not.
      bool isDouble = target.doubleClicks && last.hwnd == target.hwnd && last.button == button &&
                      time - last.time <= kDoubleClickTime &&
                      std::abs(target.client.x - last.client.x) <= kDoubleClickWidth / 2 &&
                      std::abs(target.client.y - last.client.y) <= kDoubleClickHeight / 2;
      if (isDouble) {
        message = kButtonDoubleClick[button];
        // A third press starts over as a single click.
        m_lastClick = LastClick{};
      } else {
        // Any other press becomes the new first click, so left, right, left gives no double click.
        m_lastClick = LastClick{target.hwnd, button, time, target.client};
      }
    }
    m_messages.push_back(
        MakeMessage(target.hwnd, message, KeyFlagsLocked(), PackPoint(target.client), time, target.screen));
    ++m_sequence;
  }
  m_posted.notify_all();
}

void MessageQueue::MouseWheel(HWND hwnd, int delta, POINT screen, DWORD time) {
  // The delta travels in a signed 16-bit half of wParam, so a larger one is cut to the limit
  // instead of wrapping to the opposite direction. One notch forward with Ctrl held is 0x00780008.
  int clamped = std::clamp(delta, -32768, 32767);
  if (clamped == 0) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cursor = screen;
    WPARAM wParam = MAKEWPARAM(static_cast<WORD>(KeyFlagsLocked()), static_cast<WORD>(static_cast<int16_t>(clamped)));
    // Unlike the other mouse messages, this one carries the screen position in lParam.
    m_messages.push_back(MakeMessage(hwnd, WM_MOUSEWHEEL, wParam, PackPoint(screen), time, screen));
    ++m_sequence;
  }
  m_posted.notify_all();
}

void MessageQueue::Key(HWND hwnd, UINT vk, UINT scanCode, bool extended, bool down, bool repeat, DWORD time) {
  UINT key = GenericKey(vk);
  // Keeps the index inside the 256 slots of m_keyDown; code 0 names no key.
  if (key == 0 || key > 0xFF) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Must be read before the next line overwrites it, as it decides the previous-state bit.
    bool wasDown = m_keyDown[key];
    m_keyDown[key] = down;
    // Looked up after the update, so pressing Alt itself sets the Alt bit and releasing it does
    // not; the test for VK_MENU below still makes that release a system key.
    bool alt = AltDownLocked();
    bool system = key == VK_F10 || key == VK_MENU || alt;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1 and the scan code in bits 16 to 23. For scan code 0x1E a first press gives
    // 0x001E0001 and its release 0xC01E0001.
    DWORD bits = 1u | ((scanCode & 0xFFu) << 16);
    if (extended) bits |= 1u << 24;
    if (alt) bits |= 1u << 29;
    // A release always reports the key as previously down.
    if (!down || wasDown || repeat) bits |= 1u << 30;
    if (!down) bits |= 1u << 31;
    // The cast through LONG extends bit 31 as a sign, so a release has a negative lParam even
    // where LPARAM is wider than 32 bits.
    m_messages.push_back(MakeMessage(hwnd, message, key, static_cast<LPARAM>(static_cast<LONG>(bits)), time, m_cursor));
    ++m_sequence;
  }
  m_posted.notify_all();
}

void MessageQueue::ResetInputState() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_keyDown.fill(false);
  std::fill(std::begin(m_buttonDown), std::end(m_buttonDown), false);
  // A press from before the reset must not pair with one after it. Messages already queued stay.
  m_lastClick = LastClick{};
}

bool MessageQueue::IsKeyDown(UINT vk) const {
  UINT key = GenericKey(vk);
  if (key > 0xFF) return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_keyDown[key];
}

// The caller holds m_mutex; taking it again here would deadlock.
bool MessageQueue::AltDownLocked() const { return m_keyDown[VK_MENU]; }

WPARAM MessageQueue::KeyFlagsLocked() const {
  WPARAM flags = 0;
  for (int i = 0; i < 3; ++i) {
    if (m_buttonDown[i]) flags |= static_cast<WPARAM>(kButtonFlags[i]);
  }
  if (m_keyDown[VK_SHIFT]) flags |= MK_SHIFT;
  if (m_keyDown[VK_CONTROL]) flags |= MK_CONTROL;
  return flags;
}

// The locking form for callers outside; code that already holds the mutex uses KeyFlagsLocked.
WPARAM MessageQueue::KeyFlags() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return KeyFlagsLocked();
}

char MessageQueue::CharacterOf(const MSG& msg) const {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return 0;
  bool shift, control;
  {
    // The modifiers are read as they are now, which may differ from when the key was queued.
    std::lock_guard<std::mutex> lock(m_mutex);
    shift = m_keyDown[VK_SHIFT];
    control = m_keyDown[VK_CONTROL];
  }
  UINT vk = static_cast<UINT>(msg.wParam);
  if (vk >= 'A' && vk <= 'Z') {
    // Control is tested before Shift, so Ctrl+C and Ctrl+Shift+C both give 3.
    if (control) return static_cast<char>(vk - 'A' + 1);
    return static_cast<char>(shift ? vk : vk - 'A' + 'a');
  }
  // Shifted digits and punctuation depend on the keyboard layout; nothing in the system
  // types them, so they give no character rather than a wrong one.
  if (vk >= '0' && vk <= '9') return shift ? 0 : static_cast<char>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<char>('0' + (vk - VK_NUMPAD0));
  switch (vk) {
    case VK_SPACE:
      return ' ';
    case VK_RETURN:
      return '\r';
    case VK_BACK:
      return '\b';
    case VK_TAB:
      return '\t';
    case VK_ESCAPE:
      return 0x1B;
    case VK_MULTIPLY:
      return '*';
    case VK_ADD:
      return '+';
    case VK_SUBTRACT:
      return '-';
    case VK_DECIMAL:
      return '.';
    case VK_DIVIDE:
      return '/';
    default:
      return 0;
  }
}

void MessageQueue::Invalidate(HWND hwnd) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A window already waiting keeps its place, so repeated calls lead to one WM_PAINT.
    if (std::find(m_paint.begin(), m_paint.end(), hwnd) == m_paint.end()) m_paint.push_back(hwnd);
    ++m_sequence;
  }
  m_posted.notify_all();
}

void MessageQueue::Validate(HWND hwnd) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_paint.erase(std::remove(m_paint.begin(), m_paint.end(), hwnd), m_paint.end());
}

bool MessageQueue::NeedsPaint(HWND hwnd) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return std::find(m_paint.begin(), m_paint.end(), hwnd) != m_paint.end();
}

void MessageQueue::RemoveWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_messages.erase(
      std::remove_if(m_messages.begin(), m_messages.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
      m_messages.end());
  m_paint.erase(std::remove(m_paint.begin(), m_paint.end(), hwnd), m_paint.end());
  // A new window could get the same handle value; its first move must not be dropped as a repeat
  // of the old window's.
  if (m_lastMoveWindow == hwnd) {
    m_haveLastMove = false;
    m_lastMoveWindow = nullptr;
  }
  if (m_lastClick.hwnd == hwnd) m_lastClick = LastClick{};
}

bool MessageQueue::Matches(const MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (hwnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
    if (msg.hwnd != nullptr) return false;
  } else if (hwnd != nullptr && msg.hwnd != hwnd) {
    return false;
  }
  // Both limits must be zero to switch the filter off; 0 with a nonzero maximum is an ordinary
  // range.
  if (filterMin == 0 && filterMax == 0) return true;
  return msg.message >= filterMin && msg.message <= filterMax;
}

// Never waits. Messages passed over by the filter keep their order, and msg is written only when
// the result is true.
bool MessageQueue::Peek(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
    if (!Matches(*it, hwnd, filterMin, filterMax)) continue;
    *msg = *it;
    if (remove) m_messages.erase(it);
    return true;
  }
  // Reached only when no queued message matches, and answered before any paint request. Without
  // remove the flag stays, so the next call can report WM_QUIT again.
  if (m_quit) {
    *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(m_exitCode), 0, 0, m_cursor);
    if (remove) m_quit = false;
    return true;
  }
  for (auto it = m_paint.begin(); it != m_paint.end(); ++it) {
    MSG paint = MakeMessage(*it, WM_PAINT, 0, 0, 0, m_cursor);
    if (*it == nullptr || !Matches(paint, hwnd, filterMin, filterMax)) continue;
    *msg = paint;
    // Removing the message also ends the request; the window is painted again only after another
    // Invalidate.
    if (remove) m_paint.erase(it);
    return true;
  }
  return false;
}

uint64_t MessageQueue::Sequence() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_sequence;
}

void MessageQueue::WaitForPost(uint64_t seenSequence, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The condition is tested before sleeping, so a post made between reading Sequence and this call
  // returns at once. The caller is not told whether a post or the timeout ended the wait and has
  // to look again.
  m_posted.wait_for(lock, timeout, [&] { return m_sequence != seenSequence; });
}

POINT MessageQueue::CursorPos() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_cursor;
}

void MessageQueue::SetCursorPos(POINT screen) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Queues nothing and wakes nobody; later messages take this position as their pt.
  m_cursor = screen;
}

void MessageQueue::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // m_sequence is left alone on purpose of comparison: a count remembered before the clearing can
  // still be told from a later one.
  m_messages.clear();
  m_paint.clear();
  m_quit = false;
  m_exitCode = 0;
  m_keyDown.fill(false);
  std::fill(std::begin(m_buttonDown), std::end(m_buttonDown), false);
  m_haveLastMove = false;
  m_lastMoveWindow = nullptr;
  m_lastMove = POINT{};
  m_lastClick = LastClick{};
  m_cursor = POINT{};
}

}  // namespace platform
