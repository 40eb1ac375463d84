// The picture of the program: the back buffer every task draws into in its draw phase, the
// primary surface that is the window on the screen, and the copy of the one onto the other
// once a frame, in a window or full screen, at the game's size, scaled (screen modes 1 and
// 2), or centred between black bands on a larger display (the letterbox).
//
// It is a task at 0xFFFFFFFE, so its update handler Flip runs after every other task's
// update: it presents and then waits out the frame. The screen therefore shows what the
// draw phase drew in the previous frame.
//
// Without DirectDraw (pixel-format code 0) the back buffer is a plain DIB, presenting goes
// through GDI and full screen through the display settings.
#pragma once

#include "framework/display/CDisplayMode.h"
#include "framework/display/CFrameRate.h"
#include "framework/image/CDIB.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/task/CTask.h"

class CDraw : public CTask, public CDisplayMode {
 public:
  static constexpr DWORD kPriority = 0xFFFFFFFEu;

  CDraw();
  ~CDraw() override;

  // Sets up DirectDraw, the primary surface and the back buffer (at the letterbox display's
  // size when letterbox is 1), falling back to GDI mode when the back buffer cannot be made;
  // registers the DirectDraw manager and the display as receivers; 30 frames per second.
  // Answers 1: it never fails.
  int Init(HWND hwnd, int width, int height, int fullScreen, DWORD backBufferCaps, int gdiOnly, int letterbox);
  // The letterbox display (1280 x 768 in this game), the game area and its offset on it.
  void SetLetterboxGeometry(int displayWidth, int displayHeight, int gameWidth, int gameHeight, int offsetX,
                            int offsetY);
  // The letterbox active flag: the mouse subtracts the offsets while it is 1.
  int IsLetterbox() const { return m_letterboxActive; }
  int GetLetterboxOffsetX() const { return m_offsetX; }
  int GetLetterboxOffsetY() const { return m_offsetY; }
  CDirectDrawSurface* GetBackBuffer() { return &m_backBuffer; }
  CDirectDrawSurface* GetPrimary() { return &m_primary; }
  void SetFps(int fps) { m_frameRate.SetFps(static_cast<DWORD>(fps)); }
  CFrameRate& GetFrameRate() { return m_frameRate; }
  // When set, Flip paces the frame without presenting.
  void SetSkipPresent(int flag) { m_skipPresent = flag; }

  // The task's update handler: presents (unless skip-present is set) and waits out the
  // frame. Called from a repaint (WM_PAINT), it presents only: a repaint is no frame.
  void Flip();
  // Copies the back buffer to the screen.
  void Present();
  // Enters or leaves full screen in the current screen mode: the SetDisplayMode result
  // (0 success).
  int SetFullScreen(int on);
  // Likewise for the letterbox display, in screen mode 0.
  int SetFullScreenLetterbox(int on);

  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The picture size on the screen (GetScreenSize) and the game area, from the application
  // when there is one.
  void ScreenSize(int* w, int* h) const;
  void GameSize(int* w, int* h) const;
  int ScreenMode() const;
  // One Blt of the back buffer onto the primary; a failure is logged.
  void Blit(const RECT& to, const RECT& from);
  // The display-settings road of both full-screen calls, without DirectDraw.
  int SetFullScreenBySettings(int on);
  // The DirectDraw road: target is the display size for the letterbox (0 x 0: the mode's).
  int SwitchDisplay(int on, bool letterbox);
  void SaveBackBuffer(CDirectDrawSurface* saved);
  void RestoreBackBuffer(CDirectDrawSurface* saved);
  DWORD BackBufferBits() const { return m_backDesc.ddpfPixelFormat.dwRGBBitCount; }

  int m_skipPresent = 0;
  int m_switching = 0;
  // Set by WM_PAINT, for the back buffer's repaint that follows in the same dispatch.
  int m_repaintPending = 0;
  CFrameRate m_frameRate;
  CDirectDrawSurface m_primary;
  CDirectDrawSurface m_backBuffer;
  DDSURFACEDESC m_backDesc{};
  CDIB m_workImage;
  int m_letterboxCapable = 0;
  int m_letterboxActive = 0;
  int m_displayWidth = 0;
  int m_displayHeight = 0;
  int m_gameWidth = 0;
  int m_gameHeight = 0;
  int m_offsetX = 0;
  int m_offsetY = 0;
};
