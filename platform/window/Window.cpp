// The window calls of the platform interface, over the emulated windows of WindowSystem.
#include "platform/window/Window.h"

#include "platform/display/TestModeDisplay.h"
#include "platform/window/WindowSystem.h"

using platform::WindowSystem;

namespace {

// Every call here goes through this one instance, so all of them share the same windows, queue,
// capture and cursor.
WindowSystem& Windows() { return WindowSystem::Instance(); }

}  // namespace

WORD RegisterClassA(const WNDCLASSA* wc) { return Windows().RegisterClass(wc); }

// The class is looked up by name alone; `instance` is not used.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) { return Windows().UnregisterClass(className); }

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return Windows().CreateWindow(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance,
                                param);
}

BOOL DestroyWindow(HWND hwnd) { return Windows().Destroy(hwnd); }

BOOL IsWindow(HWND hwnd) { return Windows().IsWindow(hwnd) ? TRUE : FALSE; }

BOOL ShowWindow(HWND hwnd, int cmdShow) { return Windows().Show(hwnd, cmdShow); }

// The handle is checked here because the result of Show is not used, so a bad handle would
// otherwise go unreported to the caller.
BOOL CloseWindow(HWND hwnd) {
  if (!Windows().IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Windows().Show(hwnd, SW_MINIMIZE);
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) { return Windows().Update(hwnd); }

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) { return Windows().SetText(hwnd, text); }

int GetWindowTextA(HWND hwnd, LPSTR text, int maxCount) { return Windows().GetText(hwnd, text, maxCount); }

// The null passed as insertAfter equals HWND_TOP; SWP_NOZORDER is what keeps the window from being
// raised by it. A repaint is requested only once the move has succeeded.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  if (!Windows().SetPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE)) return FALSE;
  if (repaint) Windows().Invalidate(hwnd);
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return Windows().SetPos(hwnd, insertAfter, x, y, cx, cy, flags);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) { return Windows().GetRect(hwnd, rect); }

BOOL GetClientRect(HWND hwnd, LPRECT rect) { return Windows().GetClient(hwnd, rect); }

BOOL ClientToScreen(HWND hwnd, LPPOINT point) { return Windows().ClientToScreen(hwnd, point); }

BOOL ScreenToClient(HWND hwnd, LPPOINT point) { return Windows().ScreenToClient(hwnd, point); }

// Frame gives the thickness of each side, not a rectangle, so left and top are subtracted while
// right and bottom are added. With sides of 3 and a top of 22, a client area of (0, 0, 640, 480)
// becomes (-3, -22, 643, 483). No window is needed, only the styles.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECT f = WindowSystem::Frame(style, exStyle, menu != FALSE);
  rect->left -= f.left;
  rect->top -= f.top;
  rect->right += f.right;
  rect->bottom += f.bottom;
  return TRUE;
}

// `rect` and `erase` are ignored: the whole window is marked for painting, however small the area
// given.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) { return Windows().Invalidate(hwnd); }

// `rect` is ignored here too, so validating a part withdraws the paint request for the whole
// window.
BOOL ValidateRect(HWND hwnd, const RECT* rect) { return Windows().Validate(hwnd); }

LONG GetWindowLongA(HWND hwnd, int index) { return Windows().GetLong(hwnd, index); }

LONG SetWindowLongA(HWND hwnd, int index, LONG value) { return Windows().SetLong(hwnd, index, value); }

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) { return Windows().SetProp(hwnd, name, data); }

HANDLE GetPropA(HWND hwnd, LPCSTR name) { return Windows().GetProp(hwnd, name); }

HANDLE RemovePropA(HWND hwnd, LPCSTR name) { return Windows().RemoveProp(hwnd, name); }

int GetSystemMetrics(int index) { return Windows().GetSystemMetrics(index); }

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return Windows().DefProc(hwnd, message, wParam, lParam);
}

// `removeMsg` is passed on unchanged; with PM_NOREMOVE the message stays queued and the next call
// can find it again.
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  return Windows().Peek(msg, hwnd, filterMin, filterMax, removeMsg);
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  return Windows().Get(msg, hwnd, filterMin, filterMax);
}

BOOL TranslateMessage(const MSG* msg) { return Windows().Translate(msg); }

LRESULT DispatchMessageA(const MSG* msg) { return Windows().Dispatch(msg); }

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return Windows().Send(hwnd, message, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return Windows().Post(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) { Windows().PostQuit(exitCode); }

HWND SetCapture(HWND hwnd) { return Windows().SetCapture(hwnd); }

BOOL ReleaseCapture() { return Windows().ReleaseCapture(); }

HWND GetCapture() { return Windows().GetCapture(); }

BOOL GetCursorPos(LPPOINT point) { return Windows().GetCursorPos(point); }

BOOL SetCursorPos(int x, int y) { return Windows().SetCursorPos(x, y); }

// IDC_ARROW is a number packed into a pointer, so `name` is compared by value and must not be read
// as a string. Other names give null, and `instance` plays no part.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  // The arrow is the only cursor: the program has no cursor resources.
  if (name == IDC_ARROW) return WindowSystem::ArrowCursor();
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) { return Windows().SetCursor(cursor); }

int ShowCursor(BOOL show) { return Windows().ShowCursor(show); }

HWND GetFocus() { return Windows().GetFocus(); }

// There is no separate foreground state: this gives the same answer as GetFocus, so code that
// compares the two always finds them equal when called back to back.
HWND GetForegroundWindow() { return Windows().GetFocus(); }

HMENU GetSystemMenu(HWND hwnd, BOOL revert) { return Windows().GetSystemMenu(hwnd, revert); }

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Windows().RemoveMenu(menu, position, flags); }

namespace platform::test {

// Lets a test see what RemoveMenu or a revert through GetSystemMenu left in the window's menu,
// since both work on the same WindowSystem.
bool SystemMenuHas(HWND hwnd, UINT command) { return Windows().SystemMenuHas(hwnd, command); }

}  // namespace platform::test
