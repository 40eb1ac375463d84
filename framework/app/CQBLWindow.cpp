/*
 * Creates the main window and passes its messages to the list of receivers. The static window
 * procedure finds the object through a window property, or through the creation parameter while
 * the property is not yet set. After that the receiver list decides the answer.
 */
#include "framework/app/CQBLWindow.h"

#include "framework/app/CQBLApp.h"

namespace {
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
}

CQBLWindow::CQBLWindow() { SetClassNameText("CQBLWindow"); }

CQBLWindow::~CQBLWindow() = default;

int CQBLWindow::Create() {
  const CQBLApp::AppInfo& info = CQBLApp::GetAppInfo();
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &CQBLWindow::StaticWndProc;
  wc.hInstance = info.instance;
  wc.hIcon = info.icon;
  wc.hCursor = info.cursor;
  wc.lpszClassName = info.className;
  if (!RegisterClassA(&wc)) return 0;
  // The 400x400 size is provisional; CQBLApp::Run sets the real one before showing the window.
  // Passing this lets the window procedure reach the object during creation.
  HWND hwnd = CreateWindowExA(0, info.className, info.title, kWindowStyle, 0, 0, 400, 400, nullptr, nullptr,
                              info.instance, this);
  if (!hwnd) return 0;
  m_hwnd = hwnd;
  m_receivers.Add(this, 1);
  SetPropA(hwnd, kPropertyName, this);
  return 1;
}

void CQBLWindow::Destroy() {
  if (!m_hwnd) return;
  if (IsWindow(m_hwnd)) {
    // With the property gone first, the WM_DESTROY sent by DestroyWindow finds no object and ges
    // to the default procedure. The receivers do not see it, so no WM_QUIT is posted on this path.
    RemovePropA(m_hwnd, kPropertyName);
    DestroyWindow(m_hwnd);
  }
  m_hwnd = nullptr;
}

BOOL CQBLWindow::Show(int cmdShow) { return ShowWindow(m_hwnd, cmdShow); }

void CQBLWindow::Center() {
  RECT r;
  if (!GetWindowRect(m_hwnd, &r)) return;
  int w = r.right - r.left;
  int h = r.bottom - r.top;
  int left = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
  int top = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  MoveWindow(m_hwnd, left, top, w, h, TRUE);
}

void CQBLWindow::SetClientSize(int w, int h) {
  RECT window;
  if (!GetWindowRect(m_hwnd, &window)) return;
  RECT r{0, 0, w, h};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(m_hwnd, GWL_STYLE)), m_menu ? TRUE : FALSE,
                     static_cast<DWORD>(GetWindowLongA(m_hwnd, GWL_EXSTYLE)));
  // AdjustWindowRectEx grows the rectangle outwards and can make left and top negative, so the
  // outer size is the difference of the edges. The window keeps its upper left corner.
  MoveWindow(m_hwnd, window.left, window.top, r.right - r.left, r.bottom - r.top, TRUE);
}

int CQBLWindow::WndProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

LRESULT CALLBACK CQBLWindow::StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* window = static_cast<CQBLWindow*>(GetPropA(hwnd, kPropertyName));
  if (!window) {
    if (message == WM_NCCREATE || message == WM_CREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
      if (cs) window = static_cast<CQBLWindow*>(cs->lpCreateParams);
    } else if (message == WM_INITDIALOG) {
      window = reinterpret_cast<CQBLWindow*>(lParam);
    }
  }
  // Messages that arrive before WM_NCCREATE have neither property nor parameter and get the
  // default handling.
  if (!window) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == window->m_blockedMessage) return 0;
  LRESULT answer = window->m_receivers.Dispatch(hwnd, message, wParam, lParam);
  // The property is removed after the dispatch, so receivers still get WM_DESTROY when the window
  // is closed from outside Destroy.
  if (message == WM_DESTROY) RemovePropA(hwnd, kPropertyName);
  return window->m_dialog ? 0 : answer;
}
