// The input and the system commands of CGameApp: keys, buttons and the wheel into input
// indexes, the key table's commands carried out, the window and full-screen switches.
#include "game/app/CGameApp.h"

#include <string>

#include "debug/CViewerScript.h"
#include "debug/CViewerSound.h"
#include "debug/CViewerSurf.h"
#include "debug/CViewerTask.h"
#include "game/app/GameAppShared.h"
#include "game/data/CKeyConfig.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/ui/CPanicManager.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/window/Window.h"
#include "screens/backlog/CHistory.h"
#include "screens/config/CConfig.h"
#include "screens/saveload/CSaveLoad.h"
#include "screens/tarot/CTarot.h"
#include "screens/yesno/CYesNoManager.h"

using game_app::CanOpenForReading;

namespace {

// The input index of each key the game reads; every other key does nothing.
struct KeyIndex {
  WPARAM virtualKey;
  int index;
};
constexpr KeyIndex kKeyIndexes[] = {
    {VK_BACK, CGameApp::kInputBackspace}, {VK_RETURN, CGameApp::kInputEnter},   {VK_SHIFT, CGameApp::kInputShift},
    {VK_CONTROL, CGameApp::kInputControl}, {VK_ESCAPE, CGameApp::kInputEscape}, {VK_SPACE, CGameApp::kInputSpace},
    {VK_PRIOR, CGameApp::kInputPageUp},   {VK_NEXT, CGameApp::kInputPageDown},  {VK_END, CGameApp::kInputEnd},
    {VK_HOME, CGameApp::kInputHome},      {VK_INSERT, CGameApp::kInputInsert},  {VK_DELETE, CGameApp::kInputDelete},
    {'C', CGameApp::kInputKeyC},          {'L', CGameApp::kInputKeyL},          {'S', CGameApp::kInputKeyS},
    {VK_F1, CGameApp::kInputF1},          {VK_F2, CGameApp::kInputF1 + 1},      {VK_F3, CGameApp::kInputF1 + 2},
    {VK_F4, CGameApp::kInputF1 + 3},      {VK_F5, CGameApp::kInputF1 + 4},      {VK_F6, CGameApp::kInputF1 + 5},
    {VK_F7, CGameApp::kInputF1 + 6},      {VK_F8, CGameApp::kInputF1 + 7},      {VK_F9, CGameApp::kInputF1 + 8},
    {VK_F10, CGameApp::kInputF1 + 9},     {VK_F11, CGameApp::kInputF1 + 10},    {VK_F12, CGameApp::kInputF1 + 11},
};

// The screens that end the game task while open; each takes its own right click.
int IsScreenOverGame(CGameApp& app) {
  return (app.GetConfig().IsOpen() || app.GetSaveLoad().IsOpen() || app.GetHistory().IsOpen() ||
          app.GetGameMain().GetTarotScreen().IsRunning())
             ? 1
             : 0;
}

}  // namespace

int CGameApp::InputIndexOfKey(WPARAM virtualKey) {
  for (const KeyIndex& key : kKeyIndexes) {
    if (key.virtualKey == virtualKey) return key.index;
  }
  return -1;
}

int CGameApp::OnInputKey(int index, int pressed) { return DoSystemCommand(m_keyConfig->GetCommand(index), pressed); }

void CGameApp::FlushInput() { FlushInput(WM_NULL); }

void CGameApp::FlushInput(UINT keepRelease) {
  static constexpr UINT kFlushed[] = {WM_KEYDOWN, WM_LBUTTONUP, WM_RBUTTONUP};
  bool quit = false;
  WPARAM exitCode = 0;
  MSG kept{};
  bool haveKept = false;
  for (UINT message : kFlushed) {
    MSG m;
    while (PeekMessageA(&m, nullptr, message, message, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        // A filtered look takes the quit as well: it is put back once the flush is done.
        quit = true;
        exitCode = m.wParam;
        break;
      }
      // A press already followed by its release keeps that release: without it the click
      // would do nothing and the mouse would stay captured.
      if (m.message == keepRelease && !haveKept) {
        kept = m;
        haveKept = true;
      }
    }
  }
  if (haveKept) PostMessageA(kept.hwnd, kept.message, kept.wParam, kept.lParam);
  if (quit) PostQuitMessage(static_cast<int>(exitCode));
}

int CGameApp::IsYesNoRunning() { return GetTaskList().Contains(m_yesNo.get()); }

int CGameApp::IsGameRunning() { return GetTaskList().Contains(m_gameMain.get()); }

// ---- System commands ----

int CGameApp::DoSystemCommand(int id, int pressed) {
  if (m_startingUp || IsYesNoRunning()) return 0;
  bool game = IsGameRunning();
  if (game && id == kCommandHoldSkip) {
    if (m_gameMain->GetSetting(CGameMain::kSettingHoldSkip)) {
      // Skips as long as the key is held; the auto-repeated presses of a held key do
      // nothing more.
      if (!pressed) {
        m_gameMain->SetSkipMode(0);
      } else if (!m_gameMain->IsSkipMode()) {
        m_gameMain->SetSkipMode(1);
      }
    } else if (!pressed) {
      m_gameMain->SetSkipMode(m_gameMain->IsSkipMode() ? 0 : 1);
    }
    return 0;
  }
  if (pressed) return 0;
  if (m_gameMain->GetGameMode() == CGameMain::kModeDemo) {
    // During a demo every command only ends it.
    if (m_gameMain->IsDemoPending()) {
      m_gameMain->EndDemo();
    } else {
      m_gameMain->ReturnToTitle();
      m_gameMain->SetGameMode(CGameMain::kModeNormal);
    }
    return 0;
  }
  switch (id) {
    case kCommandDecide:
    case kCommandDecide2:
      // A click on a system button belongs to the bar.
      if (m_systemButtons->HitTestMouse() == -1) m_gameMain->SetLeftClick(0);
      return 1;
    case kCommandCancel:
      // The right click that leaves a screen is the screen's: noted for a game under it, it
      // would be acted on again once the game resumes.
      if (game && !IsScreenOverGame(*this)) m_gameMain->SetRightClick(0);
      return 1;
    case kCommandMenu:
    case kCommandHistoryDown:
      return 1;
    case kCommandPanic:
      // The cover switches only when there is a picture to show.
      m_panicManager->Toggle();
      return 1;
    case kCommandTitle:
      m_gameMain->RequestTitleReturn();
      return 1;
    case kCommandQuit:
      OnQuitCommand();
      return 1;
    case kCommandSurfaceViewer:
    case kCommandSoundViewer:
    case kCommandScriptViewer:
    case kCommandTaskViewer:
      ToggleViewer(id);
      return 1;
    case kCommandScreenChange:
      SwitchScreen();
      return 1;
    case kCommandMinimise:
      Minimise();
      return 1;
    case kCommandVoiceReplay:
      m_gameMain->ReplayVoices();
      return 1;
    case kCommandKeyList:
      m_yesNo->Ask(CYesNoManager::kQuestionKeyList);
      return 1;
    case kCommandHideWindow:
    case kCommandFlow:
    case kCommandMap:
    case kCommandAuto:
    case kCommandSkip:
    case kCommandSave:
    case kCommandLoad:
    case kCommandQuickSave:
    case kCommandQuickLoad:
    case kCommandToggleBar:
    case kCommandConfig:
    case kCommandSliderMenu:
    case kCommandHistory:
    case kCommandHistoryUp:
    case kCommandLastChoice:
    case kCommandLoveStatus:
      // Commands of the game do nothing on the title and the extras screens.
      if (game) DoGameCommand(id);
      return 1;
    default:
      return 0;
  }
}

void CGameApp::DoGameCommand(int id) {
  CGameMain& game = *m_gameMain;
  switch (id) {
    case kCommandHideWindow:
      game.ToggleMessageWindowCommand();
      break;
    case kCommandFlow:
      if (m_variables->GetNumber("g_scene_mode") != 1) game.OpenFlow();
      break;
    case kCommandMap:
      if (game.GetGameMode() == CGameMain::kModeNormal) game.EnterSubScript("map.txt");
      break;
    case kCommandAuto:
      game.SetAutoMode(game.IsAutoMode() ? 0 : 1);
      break;
    case kCommandSkip:
      game.SetSkipMode(game.IsSkipMode() ? 0 : 1);
      break;
    case kCommandSave:
      game.OpenSaveMenu();
      break;
    case kCommandLoad:
      game.OpenLoadMenu();
      break;
    case kCommandQuickSave:
      game.RequestQuickSave();
      break;
    case kCommandQuickLoad:
      QuickLoad();
      break;
    case kCommandToggleBar:
      m_systemButtons->SetButtonEnabled(0, m_systemButtons->IsButtonEnabled(0) ? 0 : 1);
      m_systemButtons->ToggleCollapsed();
      break;
    case kCommandConfig:
      game.OpenConfig();
      break;
    case kCommandSliderMenu:
      game.OpenRightClickMenu();
      break;
    case kCommandHistory:
    case kCommandHistoryUp:
      game.OpenHistory();
      break;
    case kCommandLastChoice:
      BackToLastChoice();
      break;
    case kCommandLoveStatus:
      game.OpenLoveStatus();
      break;
    default:
      break;
  }
}

void CGameApp::ToggleViewer(int id) {
  auto toggle = [](auto& viewer) { viewer.Show(viewer.IsVisible() ? 0 : 1); };
  switch (id) {
    case kCommandSurfaceViewer:
      toggle(*m_viewerSurf);
      break;
    case kCommandSoundViewer:
      toggle(*m_viewerSound);
      break;
    case kCommandScriptViewer:
      toggle(*m_viewerScript);
      break;
    case kCommandTaskViewer:
      toggle(*m_viewerTask);
      break;
    default:
      break;
  }
}

std::string CGameApp::QuickLoadPath(int quickSaveIndex) const {
  // The slot written last: the one before the index, counted round the eight quick saves.
  // The index comes from the stored settings, so any value gives one of the eight.
  int64_t slot = ((static_cast<int64_t>(quickSaveIndex) + 7) % 8 + 8) % 8;
  return m_baseFolder + "save\\save" + std::to_string(96 + slot) + ".sav";
}

void CGameApp::QuickLoad() {
  if (!CanOpenForReading(QuickLoadPath(m_gameMain->GetSetting(CGameMain::kSettingQuickSaveIndex)))) return;
  m_yesNo->Ask(CYesNoManager::kQuestionQuickLoad);
  m_gameMain->SetQuickLoadPending(1);
}

void CGameApp::BackToLastChoice() {
  if (!CanOpenForReading(m_baseFolder + "save\\save_sel.sav")) return;
  m_yesNo->Ask(CYesNoManager::kQuestionLastChoice);
  m_gameMain->SetSelectLoadPending(1);
}

void CGameApp::SwitchScreen() {
  CGameMain& game = *m_gameMain;
  if (game.GetSetting(CGameMain::kSettingWindow)) {
    // The settings say full screen only when it was reached.
    if (SetScreenMode(1, game.GetSetting(CGameMain::kSettingLetterbox), 0, 0)) {
      game.SetSetting(CGameMain::kSettingWindow, 0);
    }
    return;
  }
  bool changed = GetScreenMode() != 0;
  SetScreenModeValue(0);
  if (changed || GetDraw().IsFullScreen()) GetDraw().SetFullScreen(0);
  game.SetSetting(CGameMain::kSettingWindow, 1);
}

void CGameApp::Minimise() {
  TakeSettingsScreenMode();
  m_gameMain->SetSetting(CGameMain::kSettingWindow, 1);
  m_gameMain->StopAuto();
  m_gameMain->StopSkip();
  CloseWindow(GetHwnd());
}

int CGameApp::SetScreenMode(int fullScreen, int letterbox, int screenMode, int force) {
  bool changed = screenMode != GetScreenMode() || force == 1;
  if (changed) SetScreenModeValue(screenMode);
  CDraw& draw = GetDraw();
  if (fullScreen == 1) {
    int result = letterbox == 1 ? draw.SetFullScreenLetterbox(1) : draw.SetFullScreen(1);
    if (result == 0) return 1;
    draw.SetFullScreen(0);
    return 0;
  }
  if (draw.IsFullScreen() || changed) draw.SetFullScreen(0);
  return 1;
}
