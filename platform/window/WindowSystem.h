// The emulated windows of the window thread: classes, windows with their geometry, styles
// and properties, focus and capture, the cursor, and the road from platform input events
// (the windowing library's or the test mode's) to window messages.
//
// Geometry: a window's rectangle is in screen coordinates (a child's in its parent's client
// coordinates); the client area lies inside a frame that depends on the styles alone (see
// Frame), the same for AdjustWindowRectEx, GetClientRect and the frame metrics of
// GetSystemMetrics. The real window shows the client area; its mouse positions are scaled
// into the emulated client area when the two sizes differ.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/MessageQueue.h"
#include "platform/display/SdlVideo.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInputEvent.h"

namespace platform {

class WindowSystem {
 public:
  // Frame thicknesses of the styles: the sides and bottom are the fixed dialog frame
  // (border + edge) or the sizing frame, the top adds the caption and the menu bar.
  static constexpr int kBorder = 1;
  static constexpr int kEdge = 2;
  static constexpr int kSizingFrame = 4;
  static constexpr int kCaption = 19;
  static constexpr int kMenuBar = 19;
  // The desktop when there is no real one (dummy driver, test mode).
  static constexpr int kHeadlessScreenWidth = 1920;
  static constexpr int kHeadlessScreenHeight = 1080;

  static WindowSystem& Instance();

  // The frame around the client area: left, top, right and bottom thicknesses.
  static RECT Frame(DWORD style, DWORD exStyle, bool menu);
  // Copies at most dstMax - 1 bytes of CP932 text and a terminating zero, never the first
  // byte of a double-byte character without its second; answers the bytes copied.
  static int CopyText(std::string_view src, LPSTR dst, int dstMax);

  WORD RegisterClass(const WNDCLASSA* wc);
  BOOL UnregisterClass(LPCSTR className);
  HWND CreateWindow(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
  BOOL Destroy(HWND hwnd);
  bool IsWindow(HWND hwnd) const;
  BOOL Show(HWND hwnd, int cmdShow);
  BOOL Update(HWND hwnd);
  BOOL SetText(HWND hwnd, LPCSTR text);
  int GetText(HWND hwnd, LPSTR text, int maxCount) const;
  BOOL SetPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
  BOOL GetRect(HWND hwnd, LPRECT rect) const;
  BOOL GetClient(HWND hwnd, LPRECT rect) const;
  BOOL ClientToScreen(HWND hwnd, LPPOINT point) const;
  BOOL ScreenToClient(HWND hwnd, LPPOINT point) const;
  BOOL Invalidate(HWND hwnd);
  BOOL Validate(HWND hwnd);
  LONG GetLong(HWND hwnd, int index) const;
  LONG SetLong(HWND hwnd, int index, LONG value);
  BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
  HANDLE GetProp(HWND hwnd, LPCSTR name) const;
  HANDLE RemoveProp(HWND hwnd, LPCSTR name);
  int GetSystemMetrics(int index);
  LRESULT DefProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HMENU GetSystemMenu(HWND hwnd, BOOL revert);
  BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
  bool SystemMenuHas(HWND hwnd, UINT command) const;
  // Every top-level window, in the order of creation.
  std::vector<HWND> TopLevelWindows() const;

  BOOL Peek(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
  BOOL Get(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
  BOOL Translate(const MSG* msg);
  LRESULT Dispatch(const MSG* msg);
  LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  BOOL Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void PostQuit(int exitCode);

  HWND SetCapture(HWND hwnd);
  BOOL ReleaseCapture();
  HWND GetCapture() const { return m_capture; }
  BOOL GetCursorPos(LPPOINT point) const;
  BOOL SetCursorPos(int x, int y);
  HCURSOR SetCursor(HCURSOR cursor);
  int ShowCursor(BOOL show);
  HWND GetFocus() const { return m_active; }
  static HCURSOR ArrowCursor();

  // Queues an input event for the next look at the queue; any thread.
  void Inject(const WindowInputEvent& event);
  // A quit from outside the program (SIGTERM, SIGINT); safe inside a signal handler. It
  // waits until a top-level window exists to receive the WM_CLOSE; a message box open at the
  // time ends as if closed (platform/window/MessageBoxQuit.h).
  static void NoteQuitSignal();
  // Whether a quit signal was noted and has not yet reached the windows.
  static bool QuitSignalPending();

  MessageQueue& Queue() { return m_queue; }
  SdlVideo& Video() { return m_video; }

  // Destroys every window and class and empties the queue: each test starts clean.
  void Reset();
  // Forgets the input not yet handled (injected events, a noted quit signal) and the keys and
  // buttons held; the windows and their messages stay.
  void ResetInput();

 private:
  struct WindowClass {
    std::string name;
    std::string key;  // the name folded for comparison
    WORD atom;
    UINT style;
    WNDPROC proc;
    HICON icon;
    HCURSOR cursor;
    int windowCount = 0;
  };
  struct Property {
    std::string key;
    HANDLE data;
  };
  struct Window {
    HWND handle;
    WindowClass* wndClass;
    HWND parent;
    DWORD style;
    DWORD exStyle;
    bool menu;
    RECT rect;
    std::string text;
    LONG userData = 0;
    std::vector<Property> props;
    // The commands taken out of the window's copy of the system menu.
    std::vector<UINT> removedMenuItems;
    bool destroying = false;
  };

  WindowSystem() = default;
  Window* Find(HWND hwnd);
  const Window* Find(HWND hwnd) const;
  // Find, and the platform's error for a handle that names no window.
  Window* Lookup(HWND hwnd);
  const Window* Lookup(HWND hwnd) const;
  WindowClass* FindClass(LPCSTR name);
  HWND FirstTopLevel() const;
  POINT ClientOrigin(const Window& w) const;
  SIZE ClientSize(const Window& w) const;
  // WM_GETMINMAXINFO, then the size clamped to the tracking limits for framed windows.
  void SizeLimits(HWND hwnd, int* width, int* height);
  void Free(HWND hwnd);
  void Activate(HWND hwnd);
  void Deactivate();
  void UpdateCursor();
  void Pump();
  void Handle(const WindowInputEvent& event);
  void HandleMouse(const WindowInputEvent& event);
  // Where input goes: the mouse to the capture before the focus, keys and the wheel to the
  // focus before the capture; then the window it arrived at, then the first top-level one.
  HWND InputTarget(HWND arrived, bool mouse) const;

  MessageQueue m_queue;
  SdlVideo m_video;
  std::vector<std::unique_ptr<WindowClass>> m_classes;
  WORD m_nextAtom = 0xC000;
  // Handles grow with creation and are never used again, so that a stale handle stays
  // invalid; the map's order is the order of creation.
  std::map<uintptr_t, std::unique_ptr<Window>> m_windows;
  uintptr_t m_nextHandle = 0x10010;
  // Guards m_windows against other threads' IsWindow (PostMessageA); the window thread
  // takes it only to change the map.
  mutable std::mutex m_windowsMutex;
  HWND m_active = nullptr;
  HWND m_lastActive = nullptr;
  bool m_appActive = false;
  HWND m_capture = nullptr;
  HCURSOR m_cursor = ArrowCursor();
  int m_showCount = 0;
  std::mutex m_inputMutex;
  std::deque<WindowInputEvent> m_pending;
};

}  // namespace platform
