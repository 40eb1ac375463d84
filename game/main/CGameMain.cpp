#include "game/main/CGameMain.h"

#include <algorithm>

#include "framework/display/CDraw.h"
#include "framework/image/CDirectDrawSurface.h"
#include "game/app/CGameApp.h"
#include "game/data/CKidokuManager.h"
#include "game/data/CVariableManager.h"
#include "game/save/SaveNames.h"
#include "game/ui/CRightClickMenu.h"
#include "game/ui/CSystemButtonManager.h"
#include "scene/movie/CMovieDxShow.h"
#include "platform/base/Cp932.h"
#include "platform/mm/Time.h"
#include "screens/config/CConfig.h"
#include "screens/saveload/CSaveLoad.h"
#include "screens/yesno/CYesNoManager.h"
#include "screens/title/CTitle.h"

CGameMain::CGameMain() {
  SetNames("CGameMain", u8"CGameMain::【ゲームメイン】"_sj);
  SetHandler<&CGameMain::OnUpdate>(0);
  SetHandler<&CGameMain::OnDraw>(1);
  m_drawMessage.SetLayers(this);
  for (auto& surface : m_surfaces) surface = std::make_unique<CDirectDrawSurface>();
  SetDefaultSettings();
}

CGameMain::~CGameMain() = default;

int CGameMain::IsListed() {
  CGameApp* app = GetGameApp();
  return (app && app->GetTaskList().Contains(this)) ? 1 : 0;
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

CDirectDrawSurface* CGameMain::GetSurface(int n) {
  return (n >= 0 && n < kSurfaceCount) ? m_surfaces[n].get() : nullptr;
}

int CGameMain::IsMessageReadOrSkippable() {
  if (IsSkipUnreadAllowed()) return 1;
  CGameApp* app = GetGameApp();
  return (app && app->GetKidokuManager().IsCurrentMessageRead()) ? 1 : 0;
}

int CGameMain::SetSkipMode(int on) {
  CGameApp* app = GetGameApp();
  if (on) {
    if (!IsListed() || !IsBarShown() || !IsMessageReadOrSkippable() || IsAnyChoiceOpen()) return 0;
    m_skip = 1;
    m_settings[kSettingSkipState] = 1;
    if (app) {
      app->GetSystemButtons().SetSkipIndicator(1);
      // No frame wait while skipping.
      app->GetDraw().SetFps(kSkipFps);
    }
    // The screens' sounds (hover, click, the dialog, voices) would only pile up at this speed;
    // the title music on channel 1 plays on.
    for (int channel = 2; channel < kChannelCount; ++channel) m_systemChannels[channel].Stop();
    return 1;
  }
  m_skip = 0;
  m_settings[kSettingSkipState] = 0;
  if (app) {
    app->GetSystemButtons().SetSkipIndicator(0);
    app->GetDraw().SetFps(kNormalFps);
  }
  return 1;
}

int CGameMain::StopSkip() { return m_skip ? SetSkipMode(0) : 0; }

int CGameMain::TryStartSkip() { return SetSkipMode(1); }

int CGameMain::SetAutoMode(int on) {
  if (on && (!IsListed() || !IsBarShown() || IsAnyChoiceOpen())) return 0;
  m_auto = on ? 1 : 0;
  m_settings[kSettingAutoState] = m_auto;
  if (m_auto) RestartAutoClock();
  if (CGameApp* app = GetGameApp()) app->GetSystemButtons().SetAutoIndicator(m_auto);
  return 1;
}

int CGameMain::StopAuto() { return m_auto ? SetAutoMode(0) : 0; }

void CGameMain::RestartAutoClock() { m_settings[kSettingAutoClock] = static_cast<int>(timeGetTime()); }

int CGameMain::IsBarShown() {
  CGameApp* app = GetGameApp();
  return app ? app->GetSystemButtons().IsButtonEnabled(0) : 0;
}

int CGameMain::AdvanceMessage() {
  m_clickWait = 0;
  if (m_settings[kSettingStopVoiceOnAdvance] == 1) StopVoices();
  return 1;
}

void CGameMain::SetTimedWait(DWORD milliseconds) {
  if (milliseconds == 0) {
    m_timedWaitActive = 0;
    m_timedWaitStart = 0;
    m_timedWaitDuration = 0;
    return;
  }
  m_timedWaitActive = 1;
  m_timedWaitStart = timeGetTime();
  m_timedWaitDuration = milliseconds;
}

int CGameMain::UpdateTimedWait() {
  if (!m_timedWaitActive) return 0;
  if (timeGetTime() - m_timedWaitStart < m_timedWaitDuration) return 1;
  SetTimedWait(0);
  return 0;
}

int CGameMain::IsYesNoActive() {
  CGameApp* app = GetGameApp();
  return (app && app->GetYesNo().IsOpen() == 1) ? 1 : 0;
}

int CGameMain::IsMovieWaiting() { return m_movieWait == 1 ? 1 : 0; }

int CGameMain::SuspendMessageDisplay(int flag) {
  m_drawMessage.Suspend(flag);
  if (CGameApp* app = GetGameApp()) app->GetSystemButtons().Suspend(flag);
  if (flag) m_resumeDisplay = 1;
  return 1;
}

void CGameMain::OnResume() {
  CGameTask::Start(kPriority);
  m_leftClick = kIdle;
}

int CGameMain::ServePendingAnswers() {
  CGameApp* app = GetGameApp();
  if (!app) return 0;
  CYesNoManager& yesNo = app->GetYesNo();
  const int closed = yesNo.IsOpen() != 1;
  const int yes = yesNo.GetAnswer() == 1;
  if (m_titleReturnPending && closed) {
    m_titleReturnPending = 0;
    if (yes) {
      ReturnToTitle();
      return 1;
    }
  }
  // Save and Load tell the player themselves when a file cannot be written or read. A load
  // puts the game at another point: the rest of this update belongs to the game left behind.
  if (m_quickSavePending && closed) {
    m_quickSavePending = 0;
    if (yes) {
      Request("QuickSave");
      QuickSave();
    }
  }
  if (m_quickLoadPending && closed) {
    m_quickLoadPending = 0;
    if (yes) {
      Request("QuickLoad");
      if (QuickLoad()) return 1;
    }
  }
  if (m_selectLoadPending && closed) {
    m_selectLoadPending = 0;
    if (yes && m_gameMode == kModeNormal) {
      Request("Load save_sel.sav");
      if (Load(save_names::kSelection)) return 1;
    }
  }
  return 0;
}

void CGameMain::UpdateAuto() {
  const WindowTextState* text = GetWindowText(-1);
  if (!text || text->revealIndex <= text->count - 1) return;
  const int speed = m_settings[m_voiceAtWait == 1 ? kSettingAutoSpeedVoice : kSettingAutoSpeed];
  // The stored speeds are held to 0..11; a larger one simply waits no time.
  const DWORD delay = static_cast<DWORD>(kAutoStepMilliseconds * std::max(0, 11 - speed));
  if (timeGetTime() - GetAutoClock() > delay && !IsVoicePlaying()) {
    AdvanceMessage();
    RestartAutoClock();
  }
}

void CGameMain::OnUpdate() {
  CGameApp* app = GetGameApp();
  if (!app) return;
  if (m_settings[kSettingSkipRequest] == 1) {
    m_settings[kSettingSkipRequest] = 0;
    SetSkipMode(1);
  }
  if (m_settings[kSettingAutoRequest] == 1) {
    m_settings[kSettingAutoRequest] = 0;
    SetAutoMode(1);
  }
  if (m_resumeDisplay) {
    m_drawMessage.Suspend(0);
    app->GetSystemButtons().Suspend(0);
    m_resumeDisplay = 0;
  }
  if (ServePendingAnswers()) return;
  UpdateZap();

  if (app->GetRightClickMenu().IsOpen()) {
    if (m_leftClick == kReleased) ServeRightClickMenu();
    if (m_rightClick == kReleased) app->GetRightClickMenu().Close();
    DecayClickState();
    return;
  }
  if (IsChoiceActive()) {
    if (!m_windowHidden) ServeChoice();
    DecayClickState();
    return;
  }
  if (IsMaskChoiceActive()) {
    ServeMaskChoice();
    DecayClickState();
    return;
  }

  if (IsMovieWaiting()) {
    // The wait holds while the movie task plays; the update that finds it finished (or no
    // movie at all) ends the wait and runs no script.
    if (m_movieTask && m_movieTask->IsPlaying() && !m_movieTask->IsFinished()) {
      DecayClickState();
      return;
    }
    m_movieWait = 0;
    DecayClickState();
    return;
  }
  if (m_voiceDucking == 1 && !IsVoicePlaying()) {
    m_voiceDucking = 0;
    ApplySoundVolumes();
  }
  if (m_skip) {
    if (m_timedWaitActive) SetTimedWait(0);
    if (m_clickWait) AdvanceMessage();
  }
  // The click stays recorded through the wait, to be taken when it ends.
  if (UpdateTimedWait()) return;
  if (m_auto) UpdateAuto();
  if (m_clickWait) {
    if (m_leftClick == kReleased) {
      // The first click shows what is still fading in; only a click on the whole text goes on.
      if (!CMessageLayout::ShowAll(GetWindowText(-1))) AdvanceMessage();
    }
    DecayClickState();
    return;
  }
  RunScript();
  // A wait for a click shows the window's new text: it is rendered whole into the window's
  // text surface here, once per change, and revealed from there cell by cell.
  if (m_clickWait) RenderCurrentWindowText();
  m_arrowKey = kArrowNone;
  DecayClickState();
}

void CGameMain::RenderCurrentWindowText() {
  WindowTextState* text = GetWindowText(-1);
  WindowSurfacePair* pair = GetWindowSurface(-1);
  if (!text || !pair || !pair->text.GetSurface()) return;
  ApplyWindowStyle(-1);
  m_messageLayout.RenderAtOrigin(text, &pair->text, 0, 1);
  if (m_skip) CMessageLayout::ShowAll(text);
}

void CGameMain::OnDraw() {
  CGameApp* app = GetGameApp();
  if (!app) return;
  const int movies = app->IsMovieEnabled() ? 1 : 0;
  DrawScene(app->GetDraw().GetBackBuffer(), movies, movies);
}
// The screens not built yet are noted by name; none opens while a waited movie plays.
int CGameMain::OpenFlow() { return IsScreenBlockedByMovie() ? 0 : Request("OpenFlow"); }
int CGameMain::OpenSaveMenu() { return OpenSaveLoadScreen(CSaveLoad::kModeSave); }
int CGameMain::OpenLoadMenu() { return OpenSaveLoadScreen(CSaveLoad::kModeLoad); }
int CGameMain::RequestQuickSave() {
  Request("RequestQuickSave");
  CGameApp* app = GetGameApp();
  if (!app || m_gameMode != kModeNormal) return 0;
  // The update saves once the dialog is closed with a yes (at once when the player switched
  // the question off); a dialog already open keeps its own question.
  if (!app->GetYesNo().Ask(CYesNoManager::kQuestionQuickSave)) return 0;
  m_quickSavePending = 1;
  return 1;
}
int CGameMain::OpenConfig() {
  if (IsScreenBlockedByMovie()) return 0;
  Request("OpenConfig");
  // A movie-gallery replay has no settings of its own to change: it goes back instead.
  if (m_gameMode == kModeMovieExtras) {
    RequestTitleReturn();
    return 0;
  }
  CGameApp* app = GetGameApp();
  if (!app || !IsListed()) return 0;
  if (app->GetConfig().Start<&CGameMain::OnResume>(this)) End();
  return 1;
}
int CGameMain::OpenRightClickMenu() {
  Request("OpenRightClickMenu");
  if (m_gameMode != kModeNormal || IsScreenBlockedByMovie()) return 0;
  if (CGameApp* app = GetGameApp()) app->GetRightClickMenu().Open();
  return 1;
}
int CGameMain::OpenHistory() {
  Request("OpenHistory");
  if (IsScreenBlockedByMovie()) return 0;
  return OpenBacklogScreen();
}
// The system command and the right-click menu ask the question. Without a game there is
// nothing to return from, and an answer left pending would end the next game at its start.
int CGameMain::RequestTitleReturn() {
  Request("RequestTitleReturn");
  return m_gameStarted ? AskTitleReturn() : 0;
}
int CGameMain::OpenLoveStatus() { return IsScreenBlockedByMovie() ? 0 : Request("OpenLoveStatus"); }


std::vector<std::string> CGameMain::TakeRequests() {
  std::vector<std::string> out;
  out.swap(m_requests);
  return out;
}
