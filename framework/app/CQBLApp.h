// The engine's application base: owns the display, the task list, the sound device and the
// main window, and runs the program.
#pragma once

#include <string>

#include "framework/app/CMessageReceiver.h"
#include "framework/app/CQBLWindow.h"
#include "framework/display/CDraw.h"
#include "framework/sound/CSoundManager.h"
#include "framework/task/CTaskList.h"

class CMouse;

class CQBLApp : public CMessageReceiver {
 public:
  // Process-wide application information, set once by InitAppInfo.
  struct AppInfo {
    HINSTANCE instance = nullptr;
    HINSTANCE prevInstance = nullptr;
    LPSTR cmdLine = nullptr;
    int cmdShow = 0;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;  // none: the game sets the arrow on WM_SETCURSOR
    char title[256] = {};
    char className[256] = {};
  };

  CQBLApp();
  ~CQBLApp() override;

  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual int MainLoop();
  virtual int Run(int width, int height, DWORD backBufferCaps, int gdiOnly, int screenMode, int letterbox,
                  int displayWidth, int displayHeight);

  static void InitAppInfo(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int cmdShow, UINT iconId,
                          UINT titleId, UINT classNameId);
  static const AppInfo& GetAppInfo();

  // At most one message: 1 to go on (also when there was none), 0 for WM_QUIT.
  int PumpMessage();

  CDraw& GetDraw() { return m_draw; }
  CTaskList& GetTaskList() { return m_taskList; }
  CSoundManager& GetSoundManager() { return m_soundManager; }
  CQBLWindow& GetWindow() { return m_window; }
  HWND GetHwnd() const { return m_window.GetHandle(); }
  CMouse& GetMouse();
  int GetGameSize(int* w, int* h) const;
  int GetWidth() const { return m_gameWidth; }
  int GetHeight() const { return m_gameHeight; }
  int GetScreenSize(int* w, int* h) const;
  int GetScreenMode() const { return m_screenMode; }
  void SetScreenModeValue(int mode) { m_screenMode = mode; }
  // The start-up folder, ending in exactly one "\".
  static const std::string& GetCurrentDir();
  static const char* GetTitle();
  static const char* GetClassName();

 protected:
  // Records the current folder as the start-up folder.
  static void RecordCurrentDir();
  void SetGameSize(int w, int h) {
    m_gameWidth = w;
    m_gameHeight = h;
  }

 private:
  CDraw m_draw;
  CTaskList m_taskList;
  CSoundManager m_soundManager;
  CQBLWindow m_window;
  int m_gameWidth = 0;
  int m_gameHeight = 0;
  int m_screenMode = 0;
};

// The one application object, set by CQBLApp::Run as soon as the window exists.
CQBLApp* GetApp();
void SetApp(CQBLApp* app);
