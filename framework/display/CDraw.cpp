#include "framework/display/CDraw.h"

#include <cstdio>

#include "framework/app/CEngineStatics.h"
#include "framework/app/CQBLApp.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/util/CLogFile.h"
#include "framework/util/GetTime.h"
#include "platform/Cp932.h"
#include "platform/Time.h"

CDraw::CDraw() {
  SetClassNameText("CDraw");
  SetName("CDraw::Flip");
  SetHandler<&CDraw::Flip>(0);
}

CDraw::~CDraw() = default;

int CDraw::Init(HWND hwnd, int width, int height, int fullScreen, DWORD backBufferCaps, int gdiOnly, int letterbox) {
  CDirectDrawManager& manager = GetDirectDrawManager();
  CLogFile& log = GetEngineLog();
  if (manager.Init(hwnd, fullScreen, gdiOnly) != 0) log.Print("%s", u8"DirectDrawManagerの初期化に失敗"_sj);
  CQBLApp* app = GetApp();
  if (app) app->GetWindow().GetReceiverList().Add(&manager, 1);
  if (manager.CreatePrimary(&m_primary) != 0) log.Print("%s", u8"PrimarySurfaceの作成に失敗"_sj);
  m_letterboxCapable = letterbox;
  int backWidth = width, backHeight = height;
  if (letterbox == 1 && m_displayWidth > 0) {
    backWidth = m_displayWidth;
    backHeight = m_displayHeight;
  }
  int result = manager.CreateSurface(&m_backBuffer, backWidth, backHeight, backBufferCaps);
  if (result != 0) {
    log.Print("%s", u8"SecondarySurfaceの作成に失敗"_sj);
    char text[128];
    std::snprintf(text, sizeof text, u8"SecondarySurfaceの作成に失敗%d"_sj, result);
    MessageBoxA(nullptr, text, nullptr, MB_OK);
    // GDI mode: the back buffer becomes a plain DIB.
    manager.SetPixelFormat(0);
    m_primary.SetPixelFormat(0);
    manager.CreateSurface(&m_backBuffer, width, height, backBufferCaps);
  }
  m_backBuffer.SetScreen(1);
  if (app) app->GetWindow().GetReceiverList().Add(this, 1);
  return 1;
}

void CDraw::SetLetterboxGeometry(int displayWidth, int displayHeight, int, int, int offsetX, int offsetY) {
  m_displayWidth = displayWidth;
  m_displayHeight = displayHeight;
  m_offsetX = offsetX;
  m_offsetY = offsetY;
}

void CDraw::SetFps(int fps) {
  m_fps = fps;
  m_nextFrame = GetTime();
}

void CDraw::Flip() {
  if (m_fps <= 0) return;
  DWORD now = GetTime();
  DWORD period = static_cast<DWORD>(1000 / m_fps);
  // Wait until the next frame is due; a frame that is late starts the schedule anew.
  int32_t ahead = static_cast<int32_t>(m_nextFrame - now);
  if (ahead > 0 && ahead <= static_cast<int32_t>(period)) {
    Sleep(static_cast<DWORD>(ahead));
    m_nextFrame += period;
  } else {
    m_nextFrame = now + period;
  }
}

int CDraw::WndProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
