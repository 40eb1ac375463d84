/*
 * Keeps the window's client size and the desktop size, and works out from them where the window's
 * frame must go. Init has to run first, since GetFrameRect and Center read the styles of the
 * stored window. WndProc raises the size limits so that a frame larger than the screen can be set.
 */
#include "framework/display/CDisplayMode.h"

#include "framework/app/CQBLWindow.h"

namespace {

constexpr int kLargestSide = 2000;

}  // namespace

CDisplayMode::CDisplayMode() { SetClassNameText("CDisplayMode"); }

CDisplayMode::~CDisplayMode() = default;

int CDisplayMode::Init(HWND hwnd, int clientWidth, int clientHeight, int fullScreen) {
  m_hwnd = hwnd;
  m_clientWidth = clientWidth;
  m_clientHeight = clientHeight;
  m_fullScreen = fullScreen;
  // Read before any switch of display mode made by this program, so that it is the size to return
  // to.
  m_desktopWidth = GetSystemMetrics(SM_CXSCREEN);
  m_desktopHeight = GetSystemMetrics(SM_CYSCREEN);
  return 0;
}

RECT CDisplayMode::GetFrameRect(int clientWidth, int clientHeight) const {
  RECT frame{0, 0, clientWidth, clientHeight};
  // The menu flag is the window object's, found through the window's property.
  const auto* window = static_cast<const CQBLWindow*>(GetPropA(m_hwnd, CQBLWindow::kPropertyName));
  BOOL menu = window && window->HasMenu() ? TRUE : FALSE;
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(m_hwnd, GWL_STYLE)), menu,
                     static_cast<DWORD>(GetWindowLongA(m_hwnd, GWL_EXSTYLE)));
  // Only the size is taken from the adjusted rectangle; the position follows from the system
  // metrics. With border 1, edge 2 and caption 19, an 800 x 600 client gives 806 x 625 at (-3,
  // -22).
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  RECT r;
  r.left = -(GetSystemMetrics(SM_CXBORDER) + GetSystemMetrics(SM_CXEDGE));
  r.top = -(GetSystemMetrics(SM_CYEDGE) + GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYCAPTION));
  r.right = r.left + width;
  r.bottom = r.top + height;
  return r;
}

void CDisplayMode::Center(int clientWidth, int clientHeight) {
  RECT frame = GetFrameRect(clientWidth, clientHeight);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  // Uses the current screen size, not the desktop size stored at Init.
  int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  MoveWindow(m_hwnd, left, top, width, height, TRUE);
}

int CDisplayMode::WndProc(HWND, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_GETMINMAXINFO && lParam != 0) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    info->ptMaxSize = POINT{kLargestSide, kLargestSide};
    info->ptMaxTrackSize = POINT{kLargestSide, kLargestSide};
  }
  return 0;
}
