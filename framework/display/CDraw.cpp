#include "framework/display/CDraw.h"

#include "framework/app/CEngineStatics.h"
#include "framework/app/CQBLApp.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/util/GetTime.h"
#include "platform/Time.h"

CDraw::CDraw() {
  SetClassNameText("CDraw");
  SetName("CDraw::Flip");
  SetHandler<&CDraw::Flip>(0);
}

CDraw::~CDraw() = default;

int CDraw::Init(HWND, int width, int height, int, DWORD, int, int letterbox) {
  CQBLApp* app = GetApp();
  if (app) {
    CMessageReceiverList& receivers = app->GetWindow().GetReceiverList();
    receivers.Add(&GetDirectDrawManager(), 1);
    receivers.Add(this, 1);
  }
  m_letterboxCapable = letterbox;
  if (letterbox == 1 && m_displayWidth > 0) {
    m_backBuffer.SetSize(m_displayWidth, m_displayHeight);
  } else {
    m_backBuffer.SetSize(width, height);
  }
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
