// The game's application object: derives from the engine's application base, holds the
// single-instance lock and runs the game's frame loop.
#pragma once

#include <string>

#include "framework/app/CQBLApp.h"

class CGameApp : public CQBLApp {
 public:
  static constexpr const char* kLauncherMutexName = "Corvinwick_XQ_menu";
  static constexpr const char* kGameMutexName = "Corvinwick_XQ_app";

  CGameApp();
  ~CGameApp() override;

  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  int MainLoop() override;

  // 1: this instance may run (the game's lock is held); 0: refused, a message box was shown.
  int CheckSingleInstance();
  // Mode 0: the base folder is the current folder; answers 1.
  int SetArchivePaths(int mode);
  int Init();
  int Shutdown();
  void SetQuitRequest(int flag) { m_quitRequest = flag; }
  int GetQuitRequest() const { return m_quitRequest; }
  int IsStartingUp() const { return m_startingUp; }
  const std::string& GetBaseFolder() const { return m_baseFolder; }
  // The number of frames the loop has run.
  unsigned GetFrameCount() const { return m_frameCount; }

 private:
  void ReleaseInstanceLock();

  int m_quitRequest = 0;
  int m_startingUp = 1;
  HANDLE m_instanceMutex = nullptr;
  int m_screenWidth = 0;
  int m_screenHeight = 0;
  std::string m_baseFolder;
  unsigned m_frameCount = 0;
};
