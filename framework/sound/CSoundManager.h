// Stand-in until the sound device exists: lets the application base start silent.
#pragma once

#include "framework/app/CMessageReceiver.h"

class CSoundManager : public CMessageReceiver {
 public:
  CSoundManager();
  ~CSoundManager() override;
  // Answers 1: no device, the game runs silent.
  int Init(HWND window);
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
};
