// The geometry of the main window: the desktop size kept at Init (and restored when full
// screen is left), the client size of screen mode 0, the full-screen flag, the frame
// rectangle whose client area starts exactly at the screen origin, and centring. As a
// receiver it lets the window grow to 2000 x 2000.
#pragma once

#include "framework/app/CMessageReceiver.h"

class CDisplayMode : public CMessageReceiver {
 public:
  CDisplayMode();
  ~CDisplayMode() override;

  // Stores the window, its client size and the full-screen flag, and the desktop size: 0.
  int Init(HWND hwnd, int clientWidth, int clientHeight, int fullScreen);
  int IsFullScreen() const { return m_fullScreen; }
  // The frame of a window whose client area of that size starts at the screen origin, from
  // the window's styles and menu flag: left and top are minus the frame's thicknesses.
  RECT GetFrameRect(int clientWidth, int clientHeight) const;
  RECT GetFrameRect() const { return GetFrameRect(m_clientWidth, m_clientHeight); }
  // Moves the window (the frame for that client size) to the middle of the screen.
  void Center(int clientWidth, int clientHeight);
  void Center() { Center(m_clientWidth, m_clientHeight); }

  // WM_GETMINMAXINFO: the largest size and tracking size become 2000 x 2000. 0 always.
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  HWND GetHwnd() const { return m_hwnd; }
  int GetClientWidth() const { return m_clientWidth; }
  int GetClientHeight() const { return m_clientHeight; }
  int GetDesktopWidth() const { return m_desktopWidth; }
  int GetDesktopHeight() const { return m_desktopHeight; }

 protected:
  void SetFullScreenFlag(int flag) { m_fullScreen = flag; }

 private:
  int m_desktopWidth = 0;
  int m_desktopHeight = 0;
  int m_clientWidth = 0;
  int m_clientHeight = 0;
  HWND m_hwnd = nullptr;
  int m_fullScreen = 0;
};
