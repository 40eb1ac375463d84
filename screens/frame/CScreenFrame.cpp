/*
 * Takes a menu screen through its start, its cross-fades and its end on the application's task
 * list. A start passes CanStart and then Begin; a fade collects its surfaces in PrepareFade before
 * m_cross runs it. The screen is off the list while it fades, so m_running rather than the list
 * tells that it is open.
 */
#include "screens/frame/CScreenFrame.h"

#include "framework/app/CQBLApp.h"
#include "framework/image/CDirectDrawSurface.h"
#include "game/app/CGameApp.h"
#include "platform/window/Window.h"

int CScreenFrame::CanStart(CGameTask* screen) const {
  if (!screen || m_running) return 0;
  CQBLApp* app = GetApp();
  return app && !app->GetTaskList().Contains(screen) ? 1 : 0;
}

int CScreenFrame::StartWithoutOwner(CGameTask* screen, DWORD priority) {
  if (!CanStart(screen)) return 0;
  screen->SetParent(nullptr);
  screen->ClearEndCallback();
  return Begin(screen, priority);
}

int CScreenFrame::Begin(CGameTask* screen, DWORD priority) {
  m_state = 0;
  m_clicked = 0;
  m_pressed = 0;
  // Start answers 0 for success, so m_running is set just when the task really started.
  if (screen->Start(priority) != 0) return 0;
  m_running = 1;
  return 1;
}

int CScreenFrame::PrepareFade(const Painter& paint) {
  CGameApp* app = GetGameApp();
  if (!app) return 0;
  m_back = app->GetDraw().GetBackBuffer();
  m_new = app->GetWorkSurface(kNewScreenSurface);
  m_old = app->GetWorkSurface(kOldScreenSurface);
  if (!m_back || !m_new || !m_old) return 0;
  if (paint) paint(m_new);
  m_old->BitBlt(0, 0, CGameApp::kGameWidth, CGameApp::kGameHeight, m_back, 0, 0, 0);
  return 1;
}

void CScreenFrame::ResumeScreen(CGameTask* screen) {
  if (screen) screen->Start(screen->GetStartPriority());
}

int CScreenFrame::IsFading() const {
  CQBLApp* app = GetApp();
  return app && app->GetTaskList().Contains(&m_cross) ? 1 : 0;
}

void CScreenFrame::Close(CGameTask* screen) {
  // Cleared before End, so a completion run by End already finds the screen not running.
  m_running = 0;
  if (screen) screen->End();
}

int CScreenFrame::Terminate(CGameTask* screen) {
  if (!m_running || !screen) return 1;
  if (IsFading()) {
    // The callback must go before End, or the fade's end would run Resume and list the screen.
    m_cross.SetParent(nullptr);
    m_cross.ClearEndCallback();
    m_cross.End();
  }
  screen->SetParent(nullptr);
  screen->ClearEndCallback();
  screen->End();
  m_running = 0;
  return 1;
}

int CScreenFrame::OnMessage(UINT message, int dialogOpen, int leavingState) {
  if (dialogOpen) return 0;
  switch (message) {
    case WM_LBUTTONDOWN:
      m_pressed = 1;
      return 0;
    case WM_LBUTTONUP:
      // Stays set until ClearClick, so a release between two draws is not lost.
      m_clicked = 1;
      m_pressed = 0;
      return 0;
    case WM_RBUTTONUP:
      m_state = leavingState;
      return 1;
    case WM_RBUTTONDOWN:
      return 1;
    default:
      return 0;
  }
}
