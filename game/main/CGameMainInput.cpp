// The game task's input: the window messages it records for the next update, the clicks the
// system commands hand it, the right button's actions and hiding and showing the windows.
// Messages arrive between frames, one a frame, so nothing here acts on the game beyond
// recording; the update consumes what was recorded.
#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "game/ui/CRightClickMenu.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/mm/Time.h"
#include "platform/window/Window.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

// The choices' arrow-key code of a virtual key, 0 for any other key.
int ArrowKeyOf(WPARAM virtualKey) {
  switch (virtualKey) {
    case VK_LEFT:
      return CGameMain::kArrowLeft;
    case VK_UP:
      return CGameMain::kArrowUp;
    case VK_RIGHT:
      return CGameMain::kArrowRight;
    case VK_DOWN:
      return CGameMain::kArrowDown;
    default:
      return CGameMain::kArrowNone;
  }
}

int Decayed(int state) {
  if (state == CGameMain::kReleased) return CGameMain::kIdle;
  if (state == CGameMain::kPressed) return CGameMain::kHeld;
  return state;
}

}  // namespace

void CGameMain::TakeInputTime() { m_lastInputTime = timeGetTime(); }

int CGameMain::HadRecentInput() { return timeGetTime() - m_lastInputTime <= kRecentInputMilliseconds ? 1 : 0; }

int CGameMain::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (!IsYesNoActive()) {
        const int arrow = ArrowKeyOf(wParam);
        if (arrow != kArrowNone) m_arrowKey = arrow;
        TakeInputTime();
      }
      break;
    case WM_MOUSEMOVE:
      m_followMouse = 1;
      TakeInputTime();
      break;
    case WM_LBUTTONDOWN:
      if (!IsYesNoActive()) {
        m_leftClick = kPressed;
        StopSkip();
        StopAuto();
      }
      TakeInputTime();
      break;
    case WM_LBUTTONUP:
      // The click itself comes as the system command 決定 (SetLeftClick).
      TakeInputTime();
      break;
    case WM_RBUTTONUP:
      StopSkip();
      StopAuto();
      OnRightClick();
      TakeInputTime();
      return 1;
    default:
      break;
  }
  return CGameTask::WndProc(hwnd, message, wParam, lParam);
}

int CGameMain::OnRightClick() {
  CGameApp* app = GetGameApp();
  if (!app || app->GetTaskList().Contains(&app->GetYesNo())) return 0;
  if (app->GetRightClickMenu().IsOpen()) return app->GetRightClickMenu().Close();
  switch (m_settings[kSettingRightClick]) {
    case 0:
      return ToggleWindowHidden();
    case 1:
      return OpenSaveMenu();
    case 2:
      return OpenConfig();
    default:
      return 0;
  }
}

int CGameMain::SetLeftClick(int press) {
  if (IsYesNoActive()) return 0;
  if (!press && m_windowHidden) {
    // A release while the windows are hidden only shows them again.
    ToggleWindowHidden();
    return 0;
  }
  m_leftClick = press ? kPressed : kReleased;
  return 1;
}

int CGameMain::SetRightClick(int press) {
  m_rightClick = press ? kPressed : kReleased;
  return 1;
}

// Both buttons decay on every update that completes, although only the right-click menu reads
// the right one: a release left standing would close a menu opened any time later.
void CGameMain::DecayClickState() {
  m_leftClick = Decayed(m_leftClick);
  m_rightClick = Decayed(m_rightClick);
}

int CGameMain::ToggleWindowHidden() {
  if (m_windowHidden) {
    SetWindowHidden(0);
    HideSystemButtons(0);
  } else {
    SetWindowHidden(1);
    HideSystemButtons(1);
  }
  return 1;
}

int CGameMain::ToggleMessageWindowCommand() {
  StopSkip();
  StopAuto();
  return ToggleWindowHidden();
}

int CGameMain::HideSystemButtons(int flag) {
  CGameApp* app = GetGameApp();
  if (!app) return 0;
  if (flag) return app->GetSystemButtons().SetButtonEnabled(0, 0);
  if (m_systemIcon == 1) return app->GetSystemButtons().SetButtonEnabled(0, 1);
  return 1;
}
