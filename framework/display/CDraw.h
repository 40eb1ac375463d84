// Stand-in until the display exists: the task at 0xFFFFFFFE whose update handler paces the
// frames, the letterbox geometry, the primary surface and the back buffer. Nothing is
// presented yet.
#pragma once

#include "framework/app/CMessageReceiver.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/task/CTask.h"

class CDraw : public CTask, public CMessageReceiver {
 public:
  static constexpr DWORD kPriority = 0xFFFFFFFEu;

  CDraw();
  ~CDraw() override;

  // Sets up DirectDraw, the primary surface and the back buffer (GDI mode when the back
  // buffer cannot be made with DirectDraw), and registers the DirectDraw manager and the
  // display as receivers; answers 1.
  int Init(HWND hwnd, int width, int height, int fullScreen, DWORD backBufferCaps, int gdiOnly, int letterbox);
  void SetLetterboxGeometry(int displayWidth, int displayHeight, int gameWidth, int gameHeight, int offsetX,
                            int offsetY);
  int IsLetterbox() const { return m_letterboxActive; }
  void SetLetterboxActive(int on) { m_letterboxActive = m_letterboxCapable || on ? on : 0; }
  int GetLetterboxOffsetX() const { return m_offsetX; }
  int GetLetterboxOffsetY() const { return m_offsetY; }
  CDirectDrawSurface* GetBackBuffer() { return &m_backBuffer; }
  void SetFps(int fps);
  // Waits out the rest of the frame period.
  void Flip();

  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CDirectDrawSurface m_primary;
  CDirectDrawSurface m_backBuffer;
  int m_letterboxCapable = 0;
  int m_letterboxActive = 0;
  int m_displayWidth = 0;
  int m_displayHeight = 0;
  int m_offsetX = 0;
  int m_offsetY = 0;
  int m_fps = 30;
  DWORD m_nextFrame = 0;
};
