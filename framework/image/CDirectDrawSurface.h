// Stand-in until surfaces exist: the back buffer as a receiver and its size.
#pragma once

#include "framework/app/CMessageReceiver.h"

class CDirectDrawSurface : public CMessageReceiver {
 public:
  CDirectDrawSurface();
  ~CDirectDrawSurface() override;
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetSize(int w, int h) {
    m_width = w;
    m_height = h;
  }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }

 private:
  int m_width = 0;
  int m_height = 0;
};
