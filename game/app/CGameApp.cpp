// The life of CGameApp: construction and destruction of the game's objects, the
// single-instance lock, start-up, the frame loop, the quit question, the shut-down and the
// window procedure.
#include "game/app/CGameApp.h"

#include <string>

#include "debug/CViewerNumList.h"
#include "debug/CViewerScript.h"
#include "debug/CViewerSound.h"
#include "debug/CViewerSurf.h"
#include "debug/CViewerTask.h"
#include "framework/app/CEngineStatics.h"
#include "framework/archive/LayoutTable.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/util/CLogFile.h"
#include "game/app/GameAppShared.h"
#include "game/data/CEventCgList.h"
#include "game/data/CImageAliasList.h"
#include "game/data/CInitSetting.h"
#include "game/data/CKeyConfig.h"
#include "game/data/CKidokuManager.h"
#include "game/data/CNameTable.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/ui/CPanicManager.h"
#include "game/ui/CRightClickMenu.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/base/Cp932.h"
#include "platform/base/Crt.h"
#include "platform/mm/Time.h"
#include "platform/system/HostPath.h"
#include "platform/system/Sync.h"
#include "platform/window/Ime.h"
#include "platform/window/Shell.h"
#include "platform/window/Window.h"
#include "scene/movie/CMovieDxShow.h"
#include "scene/movie/CMovieHost.h"
#include "scene/text/CTextRenderer.h"
#include "screens/backlog/CHistory.h"
#include "screens/config/CConfig.h"
#include "screens/saveload/CSaveLoad.h"
#include "screens/title/CTitle.h"
#include "screens/yesno/CYesNoManager.h"

using game_app::kInstanceCaption;

namespace {

// The quit question in the panic cover's disguise: the editor's question about an unsaved file.
constexpr const char* kEditorQuestion = u8"ファイル 無題 の内容は変更されています。\r\n変更を保存しますか?"_sj;
constexpr const char* kEditorCaption = u8"メモ帳"_sj;
constexpr const char* kGameErrorLogName = "GameErrorLog.txt";
constexpr const char* kInstanceLockFailedText = u8"[×]多重起動を防ぐロックを作成できませんでした"_sj;


// What the movie task asks of the game: the folder, the movie switch, pictures through the
// game's loader and the yes/no dialog's state.
class GameMovieHost : public CMovieHost {
 public:
  explicit GameMovieHost(CGameApp* app) : m_app(app) {}
  std::string GetBaseFolder() override { return m_app->GetBaseFolder(); }
  int IsMovieEnabled() override { return m_app->IsMovieEnabled(); }
  // The picture that heads every disguised movie: "鍵.bmp" of the data archive.
  int ReadDisguiseKey(std::vector<BYTE>* bytes) override {
    if (!bytes) return 0;
    const char* name = u8"鍵.bmp"_sj;
    if (!m_app->FileExists(name, CGameApp::kDataArchive)) return 0;
    BYTE* buffer = nullptr;
    DWORD size = 0;
    const int read = m_app->ReadFile(name, CGameApp::kDataArchive, &buffer, &size);
    if (read) bytes->assign(buffer, buffer + size);
    CGameApp::FreeBuffer(&buffer);
    return read && size > 0 ? 1 : 0;
  }
  int LoadSurface(CDirectDrawSurface* surface, const char* file) override { return m_app->LoadSurface(file, surface); }
  int IsDialogRunning() override { return m_app->GetYesNo().IsOpen() == 1 ? 1 : 0; }

 private:
  CGameApp* m_app;
};

}  // namespace

CGameApp* GetGameApp() { return dynamic_cast<CGameApp*>(GetApp()); }

CGameApp::CGameApp() {
  // In this order; none of them reads a file. Objects of the game that are not built yet
  // take their places in the order as they arrive.
  m_errorLog = std::make_unique<CErrorLog>();
  m_keyConfig = std::make_unique<CKeyConfig>();
  m_initSetting = std::make_unique<CInitSetting>();
  m_textRenderer = std::make_unique<CTextRenderer>();
  m_panicManager = std::make_unique<CPanicManager>();
  m_variables = std::make_unique<CVariableManager>();
  m_nameTable = std::make_unique<CNameTable>();
  m_systemButtons = std::make_unique<CSystemButtonManager>();
  m_kidoku = std::make_unique<CKidokuManager>();
  m_yesNo = std::make_unique<CYesNoManager>();
  m_viewerTask = std::make_unique<CViewerTask>();
  m_viewerScript = std::make_unique<CViewerScript>();
  m_viewerNumList = std::make_unique<CViewerNumList>();
  m_viewerSurf = std::make_unique<CViewerSurf>();
  m_viewerSound = std::make_unique<CViewerSound>();
  m_gameSound = std::make_unique<CSoundManager>();
  m_gameMain = std::make_unique<CGameMain>();
  m_title = std::make_unique<CTitle>();
  m_history = std::make_unique<CHistory>();
  m_config = std::make_unique<CConfig>();
  m_saveLoad = std::make_unique<CSaveLoad>();
  m_eventCgList = std::make_unique<CEventCgList>();
  m_imageAliases = std::make_unique<CImageAliasList>();
  for (auto& surface : m_workSurfaces) surface = std::make_unique<CDirectDrawSurface>();
  m_rightClickMenu = std::make_unique<CRightClickMenu>();
  m_variables->SetViewer(m_viewerNumList.get());
  m_movieHost = std::make_unique<GameMovieHost>(this);
  m_movie = std::make_unique<CMovieDxShow>();
  m_movie->SetHost(m_movieHost.get());
  m_gameMain->SetMovieTask(m_movie.get());
  m_gameMain->SetSceneMovie(m_movie.get());
}

CGameApp::~CGameApp() {
  // The display manager outlives the application: it must not keep calling into it.
  if (m_pictureReaderSet) {
    CDirectDrawManager& manager = GetDirectDrawManager();
    manager.SetPictureReader(nullptr);
    manager.SetImageArchive(nullptr);
  }
  // Held still when start-up failed or the loop never reached the shut-down.
  ReleaseInstanceLock();
  // In the order of construction, except the game's sound manager: deleting a sound manager
  // releases the one sound device, so it goes only when every holder of sound channels (the
  // game task, the screens, the sound viewer) is gone. The archives go with the object.
  m_errorLog.reset();
  m_keyConfig.reset();
  m_initSetting.reset();
  m_textRenderer.reset();
  m_panicManager.reset();
  m_variables.reset();
  m_nameTable.reset();
  m_systemButtons.reset();
  m_kidoku.reset();
  m_yesNo.reset();
  m_viewerTask.reset();
  m_viewerScript.reset();
  m_viewerNumList.reset();
  m_viewerSurf.reset();
  m_viewerSound.reset();
  // The backlog screen reads the game's ring and the configuration writes the game's
  // settings: they go first.
  m_history.reset();
  m_config.reset();
  // The save/load screen draws through the game: it goes before it too.
  m_saveLoad.reset();
  m_gameMain.reset();
  // The game borrowed the movie task: it goes after the game.
  m_movie.reset();
  m_movieHost.reset();
  m_title.reset();
  m_eventCgList.reset();
  m_imageAliases.reset();
  m_gameSound.reset();
  for (auto& surface : m_workSurfaces) surface.reset();
  m_rightClickMenu.reset();
}

int CGameApp::CheckSingleInstance() {
  if (HANDLE launcher = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, kLauncherMutexName)) {
    CloseHandle(launcher);
    MessageBoxA(nullptr, u8"起動メニューが起動されています、起動メニューを終了して再度起動して下さい。"_sj,
                kInstanceCaption, MB_OK | MB_ICONERROR);
    return 0;
  }
  // One atomic try-lock: testing for the game's lock and then creating it would let two
  // instances that start together both pass.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, kGameMutexName);
  DWORD error = GetLastError();
  if (mutex && error == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    MessageBoxA(nullptr, u8"既にゲームが起動されています。"_sj, kInstanceCaption, MB_OK | MB_ICONERROR);
    return 0;
  }
  if (!mutex) {
    // The lock could not be made at all (its folder cannot be written, say): that tells
    // nothing of another instance, so the game runs without the guard and says so, here and
    // in its own error log once that is set up.
    m_instanceLockFailed = 1;
    GetEngineLog().Print("the single-instance lock %s cannot be created (error %lu): a second instance is not refused",
                         kGameMutexName, static_cast<unsigned long>(error));
    return 1;
  }
  m_instanceMutex = mutex;
  return 1;
}

void CGameApp::ReleaseInstanceLock() {
  if (!m_instanceMutex) return;
  ReleaseMutex(m_instanceMutex);
  CloseHandle(m_instanceMutex);
  m_instanceMutex = nullptr;
}

// ---- Start-up, frame loop and shut-down ----

int CGameApp::Init() {
  crt::srand(GetTickCount());
  HWND hwnd = GetHwnd();
  m_errorLog->Init(1, hwnd, (m_baseFolder + kGameErrorLogName).c_str());
  if (m_instanceLockFailed) m_errorLog->Report(kInstanceLockFailedText, 1);
  if (!OpenMainArchives() || !OpenContentArchives()) return 0;

  m_kidoku->Build(&m_mainArchives[kScriptArchive]);
  m_kidoku->Load("kidoku.dat");
  m_textRenderer->Init(hwnd);
  LoadKeyTable();
  LoadSystemButtons();
  m_imageAliases->Read(u8"省略.csv"_sj);
  m_rightClickMenu->Load();
  // The panic cover's picture; without it the panic command does nothing.
  LoadSurface("panic.bmp", m_workSurfaces[kPanicSurface].get());
  m_eventCgList->LoadDefault();

  SetQuitRequest(0);
  m_startingUp = 0;
  GetDraw().SetFps(30);
  if (HWND ime = ImmGetDefaultIMEWnd(GetHwnd())) DestroyWindow(ime);
  m_arrowCursor = LoadCursorA(nullptr, IDC_ARROW);
  SetCursor(m_arrowCursor);

  CTaskList& tasks = GetTaskList();
  tasks.SweepKilled();
  tasks.AddTask(&GetDraw(), CDraw::kPriority);

  int w = 0, h = 0;
  GetGameSize(&w, &h);
  GetDraw().GetBackBuffer()->FillRect(0, 0, w, h, 0, 0, 0);
  for (int i = 0; i < 2; ++i) m_workSurfaces[i]->Create(w, h, DDSCAPS_SYSTEMMEMORY);
  return 1;
}

void CGameApp::LoadKeyTable() {
  ReadLayoutTable("system2.lib", [this](const char* text, size_t size) { m_keyConfig->Read(text, size); });
}

void CGameApp::LoadSystemButtons() {
  // Window type 0 (the one at start) has its own bar; the script's other type has another.
  bool first = m_gameMain->GetWindowType() == 0;
  LoadSurface(first ? "choices_parts.bmp" : "h_choices_parts.bmp",
              m_gameMain->GetSurface(CGameMain::kChoicePartsSurface));
  ReadLayoutTable(first ? "system1.lib" : "system1-2.lib",
                  [this](const char* text, size_t size) { m_systemButtons->LoadDefinition(text, size); });
}

bool CGameApp::ReadLayoutTable(const char* name, const std::function<void(const char*, size_t)>& read) {
  BYTE* buffer = nullptr;
  DWORD size = 0;
  if (!FileExists(name, kLayoutArchive) || !ReadFile(name, kLayoutArchive, &buffer, &size)) {
    FreeBuffer(&buffer);
    std::string text = std::string(name) + u8" がありません。"_sj;
    MessageBoxA(GetHwnd(), text.c_str(), "ERROR", MB_OK);
    return false;
  }
  DescrambleLayoutTable(name, buffer, size);
  read(reinterpret_cast<const char*>(buffer), size);
  FreeBuffer(&buffer);
  return true;
}

int CGameApp::MainLoop() {
  GetGameSize(&m_screenWidth, &m_screenHeight);
  if (!Init()) return 0;
  if (GetDraw().GetBackBuffer()->GetPixelFormat() == 0) {
    // The game does not run on the GDI fallback.
    MessageBoxA(GetHwnd(), u8"DirectDrawに対応していません。"_sj, "ERROR", MB_OK);
    ChangeDisplaySettingsA(nullptr, 0);
    return 0;
  }
  m_gameMain->InitSystemData();
  m_title->Start(CTitle::kBoot);
  m_panicManager->Start(GetDraw().GetBackBuffer(), m_workSurfaces[kPanicSurface].get());

  CTaskList& tasks = GetTaskList();
  while (PumpMessage()) {
    tasks.Lock();
    tasks.RunPhase(0);
    tasks.RunPhase(1);
    tasks.Unlock();
    ++m_frameCount;
    Sleep(1);
    if (m_quitRequest == 1 && !m_yesNo->IsOpen()) {
      SetQuitRequest(0);
      if (m_yesNo->GetAnswer() == 1) {
        m_yesNo->SetAnswer(0);
        break;
      }
    }
  }
  m_gameMain->SaveSystemData("option.dat");
  m_gameMain->SetGameMode(CGameMain::kModeNormal);
  Shutdown();
  return 0;
}

void CGameApp::SetQuitRequest(int flag) {
  m_quitRequest = flag;
  if (flag != 1) return;
  if (IsPanicActive()) {
    ShowEditorQuestion();
    return;
  }
  int mode = m_gameMain->GetGameMode();
  int type = (mode == CGameMain::kModeSceneReplay || mode == CGameMain::kModeMusicRoom)
                 ? CYesNoManager::kQuestionQuitReplay
                 : CYesNoManager::kQuestionQuit;
  if (!m_yesNo->Ask(type)) m_quitRequest = 0;
}

void CGameApp::ShowEditorQuestion() {
  int answer = MessageBoxA(GetHwnd(), kEditorQuestion, kEditorCaption, MB_YESNOCANCEL | MB_ICONWARNING);
  // "No" (do not save) quits. Yes and Cancel leave the game running, whatever answer an
  // earlier question left behind.
  m_yesNo->SetAnswer(answer == IDNO ? 1 : 3);
}

int CGameApp::OnQuitCommand() {
  if (IsYesNoRunning()) return 0;
  if (IsGameRunning()) {
    m_gameMain->StopAuto();
    m_gameMain->StopSkip();
  }
  SetQuitRequest(1);
  return 1;
}

int CGameApp::IsPanicActive() const { return m_panicManager->IsShowing(); }

int CGameApp::Shutdown() {
  TakeSettingsScreenMode();
  for (int i = 0; i < 2; ++i) m_workSurfaces[i]->Release();
  m_gameMain->EndGame();
  GetWindow().Destroy();
  PostQuitMessage(0);
  // Last: a second instance may start only once the system data and the read flags are
  // written.
  ReleaseInstanceLock();
  return 1;
}

void CGameApp::TakeSettingsScreenMode() {
  int mode = m_gameMain->GetSetting(CGameMain::kSettingScreenMode);
  bool changed = mode != GetScreenMode();
  SetScreenModeValue(mode);
  if (changed || GetDraw().IsFullScreen()) GetDraw().SetFullScreen(0);
}

// ---- Window messages and input ----

int CGameApp::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP: {
      int index = InputIndexOfKey(wParam);
      if (index >= 0) OnInputKey(index, message == WM_KEYDOWN ? 1 : 0);
      return 0;
    }
    case WM_LBUTTONDOWN:
      FlushInput(WM_LBUTTONUP);
      OnInputKey(kInputLeftButton, 1);
      return 0;
    case WM_LBUTTONUP:
      FlushInput();
      OnInputKey(kInputLeftButton, 0);
      return 0;
    case WM_RBUTTONDOWN:
      FlushInput(WM_RBUTTONUP);
      OnInputKey(kInputRightButton, 1);
      return 0;
    case WM_RBUTTONUP:
      FlushInput();
      OnInputKey(kInputRightButton, 0);
      return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      OnInputKey(kInputMiddleButton, message == WM_MBUTTONDOWN ? 1 : 0);
      return 0;
    case WM_MOUSEWHEEL:
      // Releases only; with the option off the wheel is left to the other receivers.
      if (!IsGameRunning() || !m_gameMain->GetSetting(CGameMain::kSettingWheel)) return 0;
      if (GET_WHEEL_DELTA_WPARAM(wParam) > 0) {
        OnInputKey(kInputWheelForward, 0);
      } else if (!m_gameMain->IsChoiceActive()) {
        OnInputKey(kInputEnter, 0);
      }
      return 1;
    case WM_ACTIVATEAPP:
      // Losing the focus leaves full screen, and the settings remember the window.
      if (wParam == 0) {
        TakeSettingsScreenMode();
        m_gameMain->SetSetting(CGameMain::kSettingWindow, 1);
      }
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) SetCursor(m_arrowCursor);
      return 0;
    case WM_GETMINMAXINFO:
      if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) {
        info->ptMaxSize = POINT{2000, 2000};
        info->ptMaxTrackSize = POINT{2000, 2000};
      }
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          // The close box asks the quit question; answered here, the window is not closed.
          OnQuitCommand();
          return 1;
        case SC_SCREENSAVE:
          return 1;
        default:
          return 0;
      }
    case WM_ERASEBKGND:
      return 1;
    case WM_DESTROY:
      // However the window went, the frame loop ends and the game ends on its normal road.
      PostQuitMessage(0);
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kMenuAbout:
          ShellAboutA(hwnd, CQBLApp::GetTitle(), u8"Version 1.00"_sj, GetAppInfo().icon);
          break;
        case kMenuExit:
          OnQuitCommand();
          break;
        case kMenuLaunchSettings:
          m_initSetting->ResetDialogFlag();
          break;
        case kMenuSurfaceViewer:
          ToggleViewer(kCommandSurfaceViewer);
          break;
        case kMenuTaskViewer:
          ToggleViewer(kCommandTaskViewer);
          break;
        case kMenuScriptViewer:
          ToggleViewer(kCommandScriptViewer);
          break;
        case kMenuSoundViewer:
          ToggleViewer(kCommandSoundViewer);
          break;
        case kMenuPath:
          MessageBoxA(hwnd, platform::ShownPath(m_baseFolder).c_str(), u8"パス"_sj, MB_OK);
          break;
        default:
          break;
      }
      return 0;
    default:
      return 0;
  }
}

int CGameApp::GetScreenSize(int* w, int* h) const {
  if (w) *w = kGameWidth;
  if (h) *h = kGameHeight;
  return 0;
}

CDirectDrawSurface* CGameApp::GetWorkSurface(int n) {
  return (n >= 0 && n < kWorkSurfaceCount) ? m_workSurfaces[n].get() : nullptr;
}
