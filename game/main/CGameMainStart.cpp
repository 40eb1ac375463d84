// The life of a game around the game task: its reset, its start from the title, the return to
// the title, the sub-script that runs apart from the story, and demos.
#include <cstring>
#include <string>

#include "framework/display/CDraw.h"
#include "framework/task/CTaskList.h"
#include "game/app/CErrorLog.h"
#include "game/app/CGameApp.h"
#include "game/data/CKidokuManager.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/save/SaveNames.h"
#include "game/ui/CRightClickMenu.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/base/Cp932.h"
#include "platform/system/Files.h"
#include "scene/movie/CMovieDxShow.h"
#include "screens/backlog/CHistory.h"
#include "screens/config/CConfig.h"
#include "screens/saveload/CSaveLoad.h"
#include "screens/title/CTitle.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

constexpr int kYesNoTitleReturn = 2;
constexpr int kYesNoReplayReturn = 3;
constexpr DWORD kTitleFps = 30;

void LogLine(const char* text) {
  if (CGameApp* app = GetGameApp()) app->GetErrorLog().Report(text, 1);
}

}  // namespace

int CGameMain::Init(const char* script) {
  CGameApp* app = GetGameApp();
  m_currentWindow = 0;
  m_windowType = 0;
  m_clickWait = 0;
  m_movieWait = 0;
  m_sceneAnimating = 0;
  if (app) app->GetRightClickMenu().Load();

  ResetBacklog();
  ApplySoundVolumes();
  ResetWindowStyles();
  for (WindowTextState& text : m_windowText) text.ClearMessage();
  // The choice text, the mask and the tarot entries go with the choices.
  ResetChoices();

  // The window text and the name plate draw nothing without the two renderers.
  if (app) {
    if (!m_edgedText.IsCreated()) m_edgedText.Create();
    m_messageLayout.SetRenderers(&app->GetTextRenderer(), m_edgedText.IsCreated() ? &m_edgedText : nullptr);
  }
  CreateSceneSurfaces();
  // A missing table only leaves the covers out.
  LoadHighlightList("highlight.csv");

  std::memset(m_sceneTitle, 0, sizeof m_sceneTitle);
  // The game begins at the top of its script; one that cannot be read leaves the last one,
  // which the error log tells.
  ReadScript(script ? script : "main.txt");
  m_scriptPosition = 0;
  if (app) app->GetKidokuManager().SetPosition(m_script.name, 0);

  CreateImageObjects(kStartImageObjects);
  CreateZoomObjects(kStartZoomObjects);
  InitScriptChannels(kChannelCount);
  ResetSoundRecords();
  // The weather of the last run (the story a sub-script puts aside) stops with its record.
  StopWeather();
  GetWeatherRecord() = WeatherRecord{};
  return 1;
}

int CGameMain::StartGame(const char* script, const char* save) {
  CGameApp* app = GetGameApp();
  CGameTask::Start(kPriority);
  m_leftClick = kIdle;
  Init(script);
  m_gameStarted = 1;
  if (app) {
    // Ending the last game freed the bar's definition; each game starts with the menu closed.
    app->LoadSystemButtons();
    app->GetSystemButtons().Start(app->GetDraw().GetBackBuffer());
    m_drawMessage.Start(app->GetDraw().GetBackBuffer());
  }
  m_resumeDisplay = 0;
  m_voiceDucking = 0;

  if (save) {
    // A save is read only in normal play, which the game about to start is.
    m_gameMode = kModeNormal;
    if (!Load(save)) {
      // The load told the player why; nothing of the half-started game stays behind.
      Teardown();
      if (IsListed()) End();
      return 0;
    }
  } else if (app) {
    // Local variables back to their first values; the globals and the settings as stored.
    // A table that cannot be read leaves the variables as they were rather than none at all.
    CVariableManager& variables = app->GetVariableManager();
    const CVariableManager before = variables;
    if (!variables.Load("variable.csv")) variables = before;
    LoadSystemData("option.dat");
  }
  // Off whatever the stored settings held, with the frame rate and the indicators.
  SetSkipMode(0);
  SetAutoMode(0);

  SetGameMode(kModeNormal);
  UpdateSaveCaption();
  SetLetterbox(0, 1);
  // A new game keeps the bar hidden until its script shows it (SystemIcon, WinOn), and the
  // flag goes with it, so that showing the message window again does not bring the bar back
  // early; a loaded game shows it as its save says.
  if (!save) SetSystemIconFlag(0);
  HideSystemButtons(GetSystemIconFlag() ? 0 : 1);

  SetTimedWait(0);
  if (app) DeleteFileA((app->GetBaseFolder() + "save\\" + save_names::kSelection).c_str());
  FadeInScene(1);
  return 1;
}

CDirectDrawSurface* CGameMain::ComposeFadeIn(int withZoom) {
  CGameApp* app = GetGameApp();
  if (!app) return nullptr;
  CDirectDrawSurface* screen = app->GetDraw().GetBackBuffer();
  if (!screen || !m_sceneCache.GetSurface() || !m_previousScreen.GetSurface()) return nullptr;
  DrawObjects(&m_sceneCache);
  if (withZoom) DrawZoomObjects(&m_sceneCache);
  ++m_sceneComposeCount;
  m_previousScreen.BitBlt(0, 0, kSceneWidth, kSceneHeight, screen, 0, 0, 0);
  return screen;
}

int CGameMain::FadeInScene(int withZoom) {
  CDirectDrawSurface* screen = ComposeFadeIn(withZoom);
  if (!screen) return 0;
  // The game leaves the list until the fade ends: a game that went on drawing its scene would
  // cover the fade and its script would start under it, and with the game out of the list no
  // screen opens over the fade.
  const int started = m_startFade.Start<&CGameMain::OnResume>(kStartFadeMilliseconds, screen, &m_previousScreen,
                                                               &m_sceneCache, nullptr, this);
  // A refused start has called OnResume already.
  if (started == 1) return 0;
  if (IsListed()) End();
  return 1;
}

void CGameMain::SetSceneVariables(int mode, int page, int number) {
  CGameApp* app = GetGameApp();
  if (!app) return;
  CVariableManager& variables = app->GetVariableManager();
  variables.SetNumber("g_scene_page", page, 1);
  variables.SetNumber("g_scene_no", number, 1);
  variables.SetNumber("g_scene_mode", mode, 1);
}

void CGameMain::SetGameMode(int mode) {
  switch (mode) {
    case kModeNormal:
    case kModeGalleryReplay:
      SetSceneVariables(0, 0, 0);
      break;
    case kModeSceneReplay:
      // The replay screen's page and scene are set by that screen, which is not built yet.
      SetSceneVariables(1, 0, 0);
      break;
    case kModeMusicRoom:
    case kModeMovieExtras:
    case kModeDemo:
      SetSceneVariables(1, 0, 0);
      break;
    default:
      break;
  }
  m_gameMode = mode;
}

void CGameMain::UpdateSaveCaption() {
  CGameApp* app = GetGameApp();
  if (!app) return;
  char date[256] = {};
  app->GetVariableManager().GetString("DATE", date, sizeof date);
  app->GetSystemButtons().SetSaveCaption(m_sceneTitle, date);
}

int CGameMain::IsScreenBlockedByMovie() {
  if (m_movieWait != 1) return 0;
  return (m_movieTask && m_movieTask->GetLoop()) ? 0 : 1;
}

int CGameMain::AskTitleReturn() {
  CGameApp* app = GetGameApp();
  if (!app) return 0;
  if (!app->GetYesNo().Ask(m_gameMode == kModeSceneReplay ? kYesNoReplayReturn : kYesNoTitleReturn)) return 0;
  m_titleReturnPending = 1;
  return 1;
}

void CGameMain::EndScreensOverGame() {
  CGameApp* app = GetGameApp();
  if (!app) return;
  m_drawMessage.Stop();
  m_tarotScreen.Terminate();
  if (app->GetHistory().IsOpen()) app->GetHistory().Terminate();
  if (app->GetConfig().IsOpen()) app->GetConfig().Terminate();
  if (app->GetSaveLoad().IsOpen()) app->GetSaveLoad().Terminate();
}

int CGameMain::ReturnToTitle() {
  Request("ReturnToTitle");
  CGameApp* app = GetGameApp();
  if (app) app->GetDraw().SetFps(kTitleFps);
  if (!m_gameStarted) {
    // A screen opened over the title: there is no game to tear down, and the title comes
    // back at its menu with its music playing on.
    EndScreensOverGame();
    if (app) app->GetTitle().Start(CTitle::kMenu);
    return 1;
  }
  EndScreensOverGame();
  Teardown();
  if (IsListed()) End();
  if (app) {
    switch (m_gameMode) {
      case kModeSubScriptPlay:
        app->GetTitle().Start(CTitle::kBoot);
        break;
      case kModeDemo:
        SetSceneVariables(0, 0, 0);
        m_gameMode = kModeNormal;
        app->GetTitle().Start(CTitle::kMenu);
        break;
      default:
        // The extras screens are not built yet: their replays end at the title menu too.
        app->GetTitle().Start(CTitle::kMenu);
        break;
    }
  }
  return 1;
}

void CGameMain::Teardown() {
  CGameApp* app = GetGameApp();
  // A fade-in still running draws from the scene surfaces released below, and its end would
  // list the torn-down game again: it goes without completing.
  if (app && app->GetTaskList().Contains(&m_startFade)) {
    m_startFade.ClearEndCallback();
    m_startFade.End();
  }
  if (m_movieWait == 1) {
    if (m_movieTask) m_movieTask->Stop(0);
    m_movieRecord = MovieRecord{};
    m_movieWait = 0;
  }
  ReleaseSceneSurfaces();
  for (auto& surface : m_surfaces) surface->Release();
  DestroyImageObjects();
  DestroyZoomObjects();
  StopAllSounds();
  ResetChoices();
  m_drawOrder.clear();
  if (app && m_gameStarted) app->GetKidokuManager().Save("kidoku.dat");
  if (app) EndSystemButtons(*app);
  m_drawMessage.Stop();
  StopWeather();
  if (m_movieTask) m_movieTask->Stop(0);
  m_messageLayout.SetRenderers(app ? &app->GetTextRenderer() : nullptr, nullptr);
  m_edgedText.Release();
  m_gameStarted = 0;
}

int CGameMain::EndGame() {
  Request("EndGame");
  Teardown();
  if (IsListed()) End();
  return 1;
}

int CGameMain::SaveForSubScript() { return Save(save_names::kSpecial); }

int CGameMain::EnterSubScript(const char* script) {
  Request(std::string("EnterSubScript ") + (script ? script : ""));
  CGameApp* app = GetGameApp();
  if (!app || !script || script[0] == '\0' || m_gameMode != kModeNormal) return 0;
  // Once the story is put aside the game is reset for the sub-script: one that cannot be read
  // would leave the player in neither, so it is looked for first.
  if (!app->FileExists(script, CGameApp::kScriptArchive)) {
    app->GetErrorLog().ReportFile(u8"サブスクリプトが見つからないため入りません"_sj, script, 1);
    return 0;
  }
  if (!SaveForSubScript()) {
    // Without the story in special.sav the sub-script's end could not bring it back: the
    // player stays where they were.
    LogLine(u8"special.sav を保存できないためサブスクリプトに入りません"_sj);
    return 0;
  }
  m_gameMode = kModeSubScriptPlay;
  Init(nullptr);
  if (!JumpTo(script, "top")) {
    // A sub-script without its label: the story comes back as it was put aside.
    ReturnFromSubScript();
    return 0;
  }
  return 1;
}

int CGameMain::ReturnFromSubScript() {
  SetGameMode(kModeNormal);
  if (!Load(save_names::kSpecial)) {
    // The story cannot be brought back (the load told why): rather than play on in the
    // sub-script as if it were the story, the game ends as a sub-script's end does.
    m_gameMode = kModeSubScriptPlay;
    ReturnToTitle();
    return 0;
  }
  FadeInScene(1);
  return 1;
}

int CGameMain::StartDemo(int number, const char* script, const char* label) {
  m_demo = DemoRecord{};
  m_demo.active = 1;
  m_demo.number = number;
  m_demo.mode = m_gameMode;
  CopyCut(m_demo.script, sizeof m_demo.script, script ? script : "");
  CopyCut(m_demo.label, sizeof m_demo.label, label ? label : "");
  m_demoPending = 1;
  m_demoReturnMode = m_gameMode;
  SetSceneVariables(1, 0, 0);
  m_gameMode = kModeDemo;
  return 1;
}

int CGameMain::EndDemo() {
  Request("EndDemo");
  const DemoRecord demo = m_demo;
  if (demo.script[0] != '\0') {
    JumpTo(demo.script, demo.label);
  } else {
    JumpToLabel(demo.label);
  }
  m_gameMode = demo.active ? demo.mode : m_demoReturnMode;
  m_demo = DemoRecord{};
  m_demoPending = 0;
  return 1;
}
