#include "game/main/CGameMain.h"

#include "framework/display/CDraw.h"
#include "framework/image/CDirectDrawSurface.h"
#include "game/app/CGameApp.h"
#include "game/data/CKidokuManager.h"
#include "game/data/CVariableManager.h"
#include "game/ui/CRightClickMenu.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/base/Cp932.h"
#include "screens/title/CTitle.h"

CGameMain::CGameMain() {
  SetNames("CGameMain", u8"CGameMain::【ゲームメイン】"_sj);
  for (auto& surface : m_surfaces) surface = std::make_unique<CDirectDrawSurface>();
  SetDefaultSettings();
}

CGameMain::~CGameMain() = default;

int CGameMain::IsListed() {
  CGameApp* app = GetGameApp();
  return (app && app->GetTaskList().Contains(this)) ? 1 : 0;
}

int CGameMain::StartGame(const char*, const char*) {
  CGameTask::Start(kPriority);
  if (CGameApp* app = GetGameApp()) {
    // Ending the last game freed the bar's definition; each game starts with the menu closed.
    app->LoadSystemButtons();
    app->GetRightClickMenu().Load();
    app->GetSystemButtons().Start(app->GetDraw().GetBackBuffer());
  }
  m_leftClick = kIdle;
  m_gameMode = kModeNormal;
  StopSkip();
  StopAuto();
  return 1;
}

int CGameMain::EndGame() {
  Request("EndGame");
  if (CGameApp* app = GetGameApp()) {
    app->GetKidokuManager().Save("kidoku.dat");
    EndSystemButtons(*app);
  }
  if (IsListed()) End();
  return 1;
}

void CGameMain::EndSystemButtons(CGameApp& app) {
  CSystemButtonManager& bar = app.GetSystemButtons();
  // Its pictures go with the game whether or not the bar was listed.
  if (app.GetTaskList().Contains(&bar)) {
    bar.End();
  } else {
    bar.Clear();
  }
  app.GetRightClickMenu().Close();
}

int CGameMain::ReturnToTitle() {
  Request("ReturnToTitle");
  if (CGameApp* app = GetGameApp()) EndSystemButtons(*app);
  if (IsListed()) End();
  if (CGameApp* app = GetGameApp()) app->GetTitle().Start(CTitle::kMenu);
  return 1;
}

int CGameMain::StartDemo(int, const char*, const char*) {
  m_demoPending = 1;
  m_demoReturnMode = m_gameMode;
  m_gameMode = kModeDemo;
  return 1;
}

int CGameMain::EndDemo() {
  Request("EndDemo");
  m_gameMode = m_demoReturnMode;
  m_demoPending = 0;
  return 1;
}

CDirectDrawSurface* CGameMain::GetSurface(int n) {
  return (n >= 0 && n < kSurfaceCount) ? m_surfaces[n].get() : nullptr;
}

int CGameMain::SetLeftClick(int press) {
  if (!press && m_windowHidden) {
    // A release while the windows are hidden only shows them again.
    m_windowHidden = 0;
    return 0;
  }
  // While the right-click menu is open a click only serves it.
  if (!press && ServeRightClickMenu()) return 1;
  m_leftClick = press ? kPressed : kReleased;
  return 1;
}

int CGameMain::SetRightClick(int press) {
  CGameApp* app = GetGameApp();
  if (!press && app && app->GetRightClickMenu().IsOpen()) {
    // The right button closes an open menu instead of its usual action.
    app->GetRightClickMenu().Close();
    return 1;
  }
  m_rightClick = press ? kPressed : kReleased;
  return 1;
}

int CGameMain::ToggleMessageWindowCommand() {
  StopSkip();
  StopAuto();
  m_windowHidden = m_windowHidden ? 0 : 1;
  return 1;
}

int CGameMain::SetSkipMode(int on) {
  CGameApp* app = GetGameApp();
  if (on) {
    if (!IsListed() || !IsBarShown()) return 0;
    m_skip = 1;
    if (app) app->GetSystemButtons().SetSkipIndicator(1);
    // No frame wait while skipping.
    if (app) app->GetDraw().SetFps(0);
    return 1;
  }
  m_skip = 0;
  if (app) {
    app->GetSystemButtons().SetSkipIndicator(0);
    app->GetDraw().SetFps(30);
  }
  return 1;
}

int CGameMain::StopSkip() { return m_skip ? SetSkipMode(0) : 0; }

int CGameMain::SetAutoMode(int on) {
  if (on && (!IsListed() || !IsBarShown())) return 0;
  m_auto = on ? 1 : 0;
  if (CGameApp* app = GetGameApp()) app->GetSystemButtons().SetAutoIndicator(m_auto);
  return 1;
}

int CGameMain::IsBarShown() {
  CGameApp* app = GetGameApp();
  return app ? app->GetSystemButtons().IsButtonEnabled(0) : 0;
}

int CGameMain::StopAuto() { return m_auto ? SetAutoMode(0) : 0; }

int CGameMain::OpenFlow() { return Request("OpenFlow"); }
int CGameMain::OpenSaveMenu() { return Request("OpenSaveMenu"); }
int CGameMain::OpenLoadMenu() { return Request("OpenLoadMenu"); }
int CGameMain::RequestQuickSave() { return Request("RequestQuickSave"); }
int CGameMain::OpenConfig() { return Request("OpenConfig"); }
int CGameMain::OpenRightClickMenu() {
  Request("OpenRightClickMenu");
  if (m_gameMode != kModeNormal) return 0;
  if (CGameApp* app = GetGameApp()) app->GetRightClickMenu().Open();
  return 1;
}
int CGameMain::OpenHistory() { return Request("OpenHistory"); }
int CGameMain::RequestTitleReturn() { return Request("RequestTitleReturn"); }
int CGameMain::ReplayVoices() { return Request("ReplayVoices"); }
int CGameMain::OpenLoveStatus() { return Request("OpenLoveStatus"); }

int CGameMain::EnterSubScript(const char* script) {
  return Request(std::string("EnterSubScript ") + (script ? script : ""));
}


int CGameMain::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return CGameTask::WndProc(hwnd, message, wParam, lParam);
}

int CGameMain::TryStartSkip() { return SetSkipMode(1); }

void CGameMain::RestartAutoClock() {}

std::vector<std::string> CGameMain::TakeRequests() {
  std::vector<std::string> out;
  out.swap(m_requests);
  return out;
}
