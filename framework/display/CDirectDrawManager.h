// Stand-in until the DirectDraw device exists: the display singleton as a receiver, with no
// device (pixel-format code 0).
#pragma once

#include "framework/app/CMessageReceiver.h"

class CDirectDrawManager : public CMessageReceiver {
 public:
  CDirectDrawManager();
  ~CDirectDrawManager() override;
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  // The pixel-format code of the back buffer: 0, no DirectDraw.
  int GetPixelFormatCode() const { return 0; }
};
