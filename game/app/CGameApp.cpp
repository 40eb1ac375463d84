#include "game/app/CGameApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "debug/CViewerNumList.h"
#include "debug/CViewerScript.h"
#include "debug/CViewerSound.h"
#include "debug/CViewerSurf.h"
#include "debug/CViewerTask.h"
#include "framework/app/CEngineStatics.h"
#include "framework/archive/LayoutTable.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/image/CAlphaPlane.h"
#include "framework/image/CDIB.h"
#include "framework/image/CDirectDrawSurface.h"
#include "game/app/ArchiveKeys.h"
#include "game/data/CEventCgList.h"
#include "game/data/CImageAliasList.h"
#include "game/data/CInitSetting.h"
#include "game/data/CKeyConfig.h"
#include "game/data/CKidokuManager.h"
#include "game/data/CNameTable.h"
#include "game/data/CTextParser.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/ui/CPanicManager.h"
#include "game/ui/CRightClickMenu.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/window/Ime.h"
#include "platform/window/Shell.h"
#include "platform/window/Clipboard.h"
#include "platform/base/Cp932.h"
#include "platform/base/Crt.h"
#include "platform/system/Files.h"
#include "platform/system/Registry.h"
#include "platform/system/Sync.h"
#include "platform/mm/Time.h"
#include "platform/window/Window.h"
#include "scene/text/CTextRenderer.h"
#include "screens/title/CTitle.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

// The title string is not loaded yet when the instance check runs, so its text is spelt here.
constexpr const char* kInstanceCaption = u8"「Corvinwick-体験版-」"_sj;
constexpr const char* kInstallKey = "Software\\Mirabe\\Corvinwick";
// The most of a text CopyToClipboard puts on the clipboard.
constexpr size_t kClipboardLimit = 1024;
// movie.ini's first word is read as far as this many bytes.
constexpr size_t kMovieWordLimit = 259;

// The main archives that start-up opens: the picture and sound main archives are never used.
constexpr int kOpenedMainArchives[] = {CGameApp::kScriptArchive, CGameApp::kDataArchive, CGameApp::kLayoutArchive};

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

// The quit question in the panic cover's disguise: the editor's question about an unsaved file.
constexpr const char* kEditorQuestion = u8"ファイル 無題 の内容は変更されています。\r\n変更を保存しますか?"_sj;
constexpr const char* kEditorCaption = u8"メモ帳"_sj;
constexpr const char* kGameErrorLogName = "GameErrorLog.txt";

const char* KeyOf(int index) {
  return index == CGameApp::kLayoutArchive ? archive_keys::kLayoutArchiveKey : archive_keys::kArchiveKey;
}

bool CanOpenForReading(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// One box listing the archive files, each on a line of its own.
void ShowArchiveList(HWND owner, const char* heading, const std::vector<std::string>& paths) {
  std::string text = heading;
  for (const std::string& path : paths) {
    text += "\r\n";
    text += u8"・"_sj;
    text += path;
  }
  MessageBoxA(owner, text.c_str(), "ERROR", MB_OK);
}

// Copies the text into a zero-filled destination when it fits whole; otherwise the
// destination stays empty and the answer is 0.
int CopyWhole(char* destination, int size, const std::string& text) {
  if (!destination || size <= 0) return 0;
  std::memset(destination, 0, static_cast<size_t>(size));
  if (text.size() >= static_cast<size_t>(size)) return 0;
  std::memcpy(destination, text.data(), text.size());
  return 1;
}

// The offset where the file-name part of a path starts: after the last "\", "/" or ":"; a
// trail byte of 0x5C belongs to its character.
size_t FileNameStart(const char* path) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(path);
  size_t start = 0;
  for (size_t i = 0; p[i];) {
    if (cp932::IsLeadByte(p[i]) && p[i + 1]) {
      i += 2;
      continue;
    }
    if (p[i] == '\\' || p[i] == '/' || p[i] == ':') start = i + 1;
    ++i;
  }
  return start;
}

// A name that can only mean a file directly in the start-up folder.
bool IsPlainFileName(const char* name) {
  if (!name || !*name) return false;
  if (FileNameStart(name) != 0) return false;
  return std::strstr(name, "..") == nullptr;
}

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The first whitespace-separated word of the file, read as far as `limit` bytes of it.
std::string FirstWord(HANDLE file, size_t limit) {
  std::string word;
  char chunk[512];
  DWORD got = 0;
  while (::ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0) {
    for (DWORD i = 0; i < got; ++i) {
      unsigned char c = static_cast<unsigned char>(chunk[i]);
      if (IsBlank(c)) {
        if (!word.empty()) return word;
        continue;
      }
      word += static_cast<char>(c);
      if (word.size() >= limit) return word;
    }
  }
  return word;
}

int Average(int r, int g, int b) { return (r + g + b) / 3; }

void GreyRow(BYTE* row, int width, int format) {
  for (int x = 0; x < width; ++x) {
    switch (format) {
      case 8888: {
        BYTE* p = row + x * 4;
        BYTE v = static_cast<BYTE>(Average(p[2], p[1], p[0]));
        p[0] = p[1] = p[2] = v;
        p[3] = 0;
        break;
      }
      case 888: {
        BYTE* p = row + x * 3;
        BYTE v = static_cast<BYTE>(Average(p[2], p[1], p[0]));
        p[0] = p[1] = p[2] = v;
        break;
      }
      case 565:
      case 555: {
        BYTE* p = row + x * 2;
        unsigned pixel = p[0] | (p[1] << 8);
        unsigned r, g, b, v;
        if (format == 565) {
          r = ((pixel >> 11) & 0x1F) << 3;
          g = ((pixel >> 5) & 0x3F) << 2;
          b = (pixel & 0x1F) << 3;
          v = static_cast<unsigned>(Average(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b)));
          pixel = ((v >> 3) << 11) | ((v >> 2) << 5) | (v >> 3);
        } else {
          r = ((pixel >> 10) & 0x1F) << 3;
          g = ((pixel >> 5) & 0x1F) << 3;
          b = (pixel & 0x1F) << 3;
          v = static_cast<unsigned>(Average(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b)));
          pixel = ((v >> 3) << 10) | ((v >> 3) << 5) | (v >> 3);
        }
        p[0] = static_cast<BYTE>(pixel & 0xFF);
        p[1] = static_cast<BYTE>(pixel >> 8);
        break;
      }
      default:
        return;
    }
  }
}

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
  m_eventCgList = std::make_unique<CEventCgList>();
  m_imageAliases = std::make_unique<CImageAliasList>();
  for (auto& surface : m_workSurfaces) surface = std::make_unique<CDirectDrawSurface>();
  m_rightClickMenu = std::make_unique<CRightClickMenu>();
  m_variables->SetViewer(m_viewerNumList.get());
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
  m_gameMain.reset();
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
  // instances that start together both pass, and a lock that cannot be taken is a refusal.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, kGameMutexName);
  if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
    if (mutex) CloseHandle(mutex);
    MessageBoxA(nullptr, u8"既にゲームが起動されています。"_sj, kInstanceCaption, MB_OK | MB_ICONERROR);
    return 0;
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

int CGameApp::SetArchivePaths(int mode) {
  if (mode == 1) {
    if (ReadInstallPaths()) return 1;
    MessageBoxA(nullptr, u8"「Corvinwick-体験版-」がインストールされていません。"_sj, kInstanceCaption,
                MB_OK | MB_ICONERROR);
    return 0;
  }
  // The current folder may be of any length: it is kept whole.
  RecordCurrentDir();
  m_baseFolder = GetCurrentDir();
  for (int i = 0; i < kMainArchiveCount; ++i) m_mainArchivePaths[i] = m_baseFolder + kMainArchiveNames[i];
  return 1;
}

int CGameApp::ReadInstallPaths() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kInstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS || !key) return 0;
  // In this order; the first value that is missing ends the reading.
  struct TextValue {
    const char* name;
    std::string* target;
  } texts[] = {
      {"INSTALL_PATH", &m_baseFolder},
      {"PICT_ARC", &m_mainArchivePaths[kPictureArchive]},
      {"SCRIPT_ARC", &m_mainArchivePaths[kScriptArchive]},
      {"SOUND_ARC", &m_mainArchivePaths[kSoundArchive]},
      {"DATA_ARC", &m_mainArchivePaths[kDataArchive]},
      {"LIB_ARC", &m_mainArchivePaths[kLayoutArchive]},
      {"MEDIA_TYPE", &m_mediaType},
  };
  int ok = 1;
  for (const TextValue& value : texts) {
    char text[kRegistryTextSize] = {};
    DWORD size = sizeof(text);
    DWORD type = 0;
    if (RegQueryValueExA(key, value.name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        type != REG_SZ || size > sizeof(text)) {
      ok = 0;
      break;
    }
    *value.target = std::string(text, strnlen(text, sizeof(text) - 1));
  }
  if (ok) {
    DWORD installType = 0;
    DWORD size = sizeof(installType);
    DWORD type = 0;
    if (RegQueryValueExA(key, "INSTALL_TYPE", nullptr, &type, reinterpret_cast<BYTE*>(&installType), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(installType)) {
      ok = 0;
    } else {
      m_installType = installType;
    }
  }
  RegCloseKey(key);
  return ok;
}

// ---- Start-up, frame loop and shut-down ----

int CGameApp::Init() {
  crt::srand(GetTickCount());
  HWND hwnd = GetHwnd();
  m_errorLog->Init(1, hwnd, (m_baseFolder + kGameErrorLogName).c_str());
  if (!OpenMainArchives() || !OpenContentArchives()) return 0;

  m_kidoku->Build(&m_mainArchives[kScriptArchive]);
  m_kidoku->Load("kidoku.dat");
  m_textRenderer->Init(hwnd);
  LoadKeyTable();
  LoadSystemButtons();
  m_imageAliases->Read(u8"省略.csv"_sj);
  m_rightClickMenu->Load();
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
  int type = (mode == CGameMain::kModeSceneReplay || mode == CGameMain::kModeMusicRoom) ? 1 : 0;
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

int CGameApp::IsPanicActive() const { return m_panicManager->IsActive(); }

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
          MessageBoxA(hwnd, m_baseFolder.c_str(), u8"パス"_sj, MB_OK);
          break;
        default:
          break;
      }
      return 0;
    default:
      return 0;
  }
}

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
      m_gameMain->SetRightClick(0);
      return 1;
    case kCommandMenu:
    case kCommandHistoryDown:
    case kCommandPanic:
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
      m_yesNo->Ask(14);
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
  m_yesNo->Ask(11);
  m_gameMain->SetQuickLoadPending(1);
}

void CGameApp::BackToLastChoice() {
  if (!CanOpenForReading(m_baseFolder + "save\\save_sel.sav")) return;
  m_yesNo->Ask(12);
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

CDirectDrawSurface* CGameApp::GetWorkSurface(int n) {
  return (n >= 0 && n < kWorkSurfaceCount) ? m_workSurfaces[n].get() : nullptr;
}

// ---- Archives ----

int CGameApp::OpenMainArchives() {
  std::vector<std::string> missing;
  for (int index : kOpenedMainArchives) {
    if (!CanOpenForReading(m_mainArchivePaths[index])) missing.push_back(m_mainArchivePaths[index]);
  }
  if (!missing.empty()) {
    ShowArchiveList(GetHwnd(), u8"以下のアーカイブファイルが存在しません"_sj, missing);
    return 0;
  }
  for (ArchiveFileRecord& record : m_archiveRecords) record = ArchiveFileRecord{};
  bool failed = false;
  std::vector<std::string> unreadable;
  for (int index : kOpenedMainArchives) {
    if (OpenArchive(index, m_mainArchivePaths[index].c_str(), KeyOf(index))) continue;
    failed = true;
    // A file that vanished after the test has had its box from the archive reader already.
    if (m_mainArchives[index].GetOpenError() != CArchiveFile::kCannotOpen) unreadable.push_back(m_mainArchivePaths[index]);
  }
  if (!unreadable.empty()) ShowArchiveList(GetHwnd(), u8"以下のアーカイブファイルを読み込めません"_sj, unreadable);
  if (failed) return 0;
  CDirectDrawManager& manager = GetDirectDrawManager();
  manager.SetImageArchive(&m_mainArchives[kPictureArchive]);
  // The picture main archive is never opened: a surface the display must read again is
  // found the way the game loads it, through the picture archives.
  manager.SetPictureReader([this](const char* name, CDirectDrawSurface* surface) { return ReloadPicture(name, surface); });
  m_pictureReaderSet = 1;
  return 1;
}

int CGameApp::OpenContentArchives() {
  std::vector<std::string> paths;
  std::vector<std::string> missing;
  for (const char* name : kContentArchiveNames) {
    paths.push_back(m_baseFolder + name);
    if (!CanOpenForReading(paths.back())) missing.push_back(paths.back());
  }
  if (!missing.empty()) {
    ShowArchiveList(GetHwnd(), u8"以下のアーカイブファイルが存在しません"_sj, missing);
    return 0;
  }
  bool failed = false;
  std::vector<std::string> unreadable;
  for (int i = 0; i < kContentArchiveCount; ++i) {
    CArchiveFile& archive = m_contentArchives[i];
    archive.GetCache().SetLimit(0);
    archive.SetKey(archive_keys::kArchiveKey);
    if (archive.Open(paths[i].c_str())) continue;
    ReportFile(u8"[×]サブアーカイブデータがありませんでした"_sj, paths[i].c_str());
    failed = true;
    if (archive.GetOpenError() != CArchiveFile::kCannotOpen) unreadable.push_back(paths[i]);
  }
  if (!unreadable.empty()) ShowArchiveList(GetHwnd(), u8"以下のアーカイブファイルを読み込めません"_sj, unreadable);
  return failed ? 0 : 1;
}

int CGameApp::OpenArchive(int index, const char* path, const char* key) {
  if (index < 0 || index >= kMainArchiveCount || !path) return 0;
  CArchiveFile& archive = m_mainArchives[index];
  archive.GetCache().SetLimit(0);
  archive.SetKey(key);
  if (!archive.Open(path)) {
    ReportFile(u8"[×]アーカイブデータがありませんでした"_sj, path);
    return 0;
  }
  ArchiveFileRecord& record = m_archiveRecords[index];
  record.recorded = GetFileAttributesExA(path, GetFileExInfoStandard, &record.info) ? 1 : 0;
  return 1;
}

CArchiveFile* CGameApp::GetMainArchive(int index) {
  return (index >= 0 && index < kMainArchiveCount) ? &m_mainArchives[index] : nullptr;
}

CArchiveFile* CGameApp::GetContentArchive(int index) {
  return (index >= 0 && index < kContentArchiveCount) ? &m_contentArchives[index] : nullptr;
}

const std::string& CGameApp::GetMainArchivePath(int index) const {
  static const std::string none;
  return (index >= 0 && index < kMainArchiveCount) ? m_mainArchivePaths[index] : none;
}

void CGameApp::ReportFile(const char* text, const char* file) { m_errorLog->ReportFile(text, file ? file : "", 1); }

// ---- Reading ----

int CGameApp::ReadFile(const char* name, int index, BYTE** buffer, DWORD* size) {
  if (!buffer) return 0;
  FreeBuffer(buffer);
  return ReadArchiveFile(name, index, buffer, size);
}

int CGameApp::ReadArchiveFile(const char* name, int index, BYTE** buffer, DWORD* size) {
  if (!buffer) return 0;
  if (size) *size = 0;
  const char* shown = name ? name : "";
  CArchiveFile* archive = nullptr;
  if (index == kSoundArchive) {
    archive = FindSoundArchive(name);
    if (!archive) {
      ReportFile(u8"[×]ファイルがアーカイブファイル内に見つかりませんでした"_sj, shown);
      return 0;
    }
  } else {
    archive = GetMainArchive(index);
  }
  DWORD found = 0;
  if (!archive || !name || !archive->GetSize(name, &found)) {
    ReportFile(u8"[×]ファイルのサイズが取得できませんでした"_sj, shown);
    return 0;
  }
  // The size comes from the archive's directory: one that no buffer may have is refused.
  if (!AllocBuffer(buffer, found)) {
    ReportFile(u8"[×]ファイルのサイズが取得できませんでした"_sj, shown);
    return 0;
  }
  if (!archive->Read(name, *buffer)) {
    ReportFile(u8"[×]ファイルがアーカイブファイル内に見つかりませんでした"_sj, shown);
    FreeBuffer(buffer);
    return 0;
  }
  if (size) *size = found;
  return 1;
}

int CGameApp::FreeBuffer(BYTE** buffer) {
  if (buffer && *buffer) {
    std::free(*buffer);
    *buffer = nullptr;
  }
  return 1;
}

int CGameApp::AllocBuffer(BYTE** buffer, DWORD size) {
  if (!buffer) return 0;
  FreeBuffer(buffer);
  if (size > kMaxBufferSize) return 0;
  // One byte at least, so that an empty file still has a buffer to hand back.
  *buffer = static_cast<BYTE*>(std::calloc(size ? size : 1, 1));
  return *buffer ? 1 : 0;
}

DWORD CGameApp::GetFileSize(const char* name, int index) {
  CArchiveFile* archive = GetMainArchive(index);
  DWORD size = 0;
  if (!archive || !name || !archive->GetSize(name, &size)) return 0;
  return size;
}

int CGameApp::FileExists(const char* name, int index) {
  CArchiveFile* archive = GetMainArchive(index);
  return (archive && name && archive->Exists(name)) ? 1 : 0;
}

CArchiveFile* CGameApp::FindImageArchive(const char* name) {
  if (!name) return nullptr;
  for (int i = 0; i < kPictureArchiveCount; ++i) {
    if (m_contentArchives[i].Find(name)) return &m_contentArchives[i];
  }
  return nullptr;
}

CArchiveFile* CGameApp::FindSoundArchive(const char* name) {
  if (!name) return nullptr;
  for (int i = kPictureArchiveCount; i < kContentArchiveCount; ++i) {
    if (m_contentArchives[i].Find(name)) return &m_contentArchives[i];
  }
  return nullptr;
}

// ---- Pictures ----

CArchiveFile* CGameApp::PictureSource(const char* name, CArchiveFile* archive, bool* refused) {
  *refused = false;
  if (archive) return archive;
  if (CArchiveFile* found = FindImageArchive(name)) return found;
  // No archive holds it: the loaders then read a loose file relative to the start-up folder,
  // which must not reach anything outside it.
  *refused = !IsPlainFileName(name);
  return nullptr;
}

int CGameApp::LoadPicture(const char* name, CArchiveFile* archive, const std::function<int(CArchiveFile*)>& load) {
  bool refused = false;
  CArchiveFile* source = PictureSource(name, archive, &refused);
  if (refused) return 1;
  return load(source);
}

int CGameApp::LoadSurface(const char* name, CDirectDrawSurface* surface, CArchiveFile* archive) {
  if (!surface) return 0;
  surface->Release();
  return LoadPicture(name, archive, [&](CArchiveFile* source) { return surface->Load(name, source); }) == 0 ? 1 : 0;
}

int CGameApp::LoadImageFile(const char* name, CDIB* image, CArchiveFile* archive) {
  if (!image) return 0;
  image->Release();
  return LoadPicture(name, archive, [&](CArchiveFile* source) { return image->Read(name, source); }) == 0 ? 1 : 0;
}

int CGameApp::LoadAlphaPlane(const char* name, CAlphaPlane* plane, CArchiveFile* archive) {
  if (!plane) return 0;
  plane->Release();
  return LoadPicture(name, archive, [&](CArchiveFile* source) { return plane->Load(name, source); }) == 0 ? 1 : 0;
}

int CGameApp::ReloadPicture(const char* name, CDirectDrawSurface* surface) {
  if (!surface) return 1;
  return LoadPicture(name, nullptr, [&](CArchiveFile* source) { return surface->Load(name, source); });
}

// ---- Folders and switches ----

int CGameApp::GetBaseDir(char* destination, int size) const { return CopyWhole(destination, size, m_baseFolder); }

int CGameApp::MakeDir(const char* name) const {
  if (!name) return 0;
  std::string path = m_baseFolder + name;
  if (CreateDirectoryA(path.c_str(), nullptr)) return 1;
  DWORD attributes = GetFileAttributesA(path.c_str());
  return (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) ? 1 : 0;
}

int CGameApp::IsMovieEnabled() const {
  std::string path = m_baseFolder + "movie.ini";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::string word = FirstWord(file, kMovieWordLimit);
  CloseHandle(file);
  return word == "off" ? 0 : 1;
}

// ---- Helpers ----

int CGameApp::GetFileName(const char* path, char* destination, int size) {
  if (!path) return CopyWhole(destination, size, "");
  return CopyWhole(destination, size, path + FileNameStart(path));
}

int CGameApp::GetExtension(const char* path, char* destination, int size) {
  if (!path) return CopyWhole(destination, size, "");
  const unsigned char* name = reinterpret_cast<const unsigned char*>(path + FileNameStart(path));
  const unsigned char* dot = nullptr;
  for (size_t i = 0; name[i];) {
    if (cp932::IsLeadByte(name[i]) && name[i + 1]) {
      i += 2;
      continue;
    }
    if (name[i] == '.') dot = name + i;
    ++i;
  }
  return CopyWhole(destination, size, dot ? reinterpret_cast<const char*>(dot + 1) : "");
}

int CGameApp::HasExtension(const char* path, const char* extension) {
  char found[MAX_PATH];
  if (!extension || !GetExtension(path, found, sizeof(found)) || !found[0]) return 0;
  return CTextParser::EqualNoCase(found, extension) ? 1 : 0;
}

int CGameApp::PtInRect(int x, int y, int left, int top, int width, int height) {
  // In 64 bits: a rectangle read from a table may reach past the int range.
  int64_t right = static_cast<int64_t>(left) + width;
  int64_t bottom = static_cast<int64_t>(top) + height;
  return (x >= left && x <= right && y >= top && y <= bottom) ? 1 : 0;
}

int CGameApp::IsLeadByte(const char* text) {
  return (text && cp932::IsLeadByte(static_cast<unsigned char>(text[0]))) ? 1 : 0;
}

int CGameApp::FormatNumber(char* destination, int size, int value, int fullWidth, int commas) {
  static constexpr const char* kWideDigits = u8"０１２３４５６７８９"_sj;
  // The magnitude in 64 bits, so that the most negative int has one.
  int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
  char digits[16];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  std::string text;
  if (value < 0) text += fullWidth ? u8"－"_sj : "-";
  for (int i = count - 1; i >= 0; --i) {
    int digit = digits[i] - '0';
    if (fullWidth) {
      text.append(kWideDigits + digit * 2, 2);
    } else {
      text += digits[i];
    }
    if (commas && i > 0 && i % 3 == 0) text += fullWidth ? u8"，"_sj : ",";
  }
  return CopyWhole(destination, size, text);
}

int CGameApp::GreyFilter(CDirectDrawSurface* surface) {
  if (!surface) return 0;
  int format = surface->GetPixelFormat();
  if (format != 8888 && format != 888 && format != 565 && format != 555) return 1;
  BYTE* pixels = surface->Lock();
  if (!pixels) return 0;
  int width = surface->GetWidth();
  int height = surface->GetHeight();
  int pitch = surface->GetPitch();
  for (int y = 0; y < height; ++y) GreyRow(pixels + static_cast<ptrdiff_t>(y) * pitch, width, format);
  surface->Unlock();
  return 1;
}

int CGameApp::CopyToClipboard(HWND window, const char* text) {
  if (!OpenClipboard(window)) return -2;
  EmptyClipboard();
  // Whole characters only: a lead byte cut from its trail would end the text in half a
  // character.
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text ? text : "");
  size_t length = 0;
  while (t[length]) {
    size_t n = (cp932::IsLeadByte(t[length]) && t[length + 1]) ? 2 : 1;
    if (length + n > kClipboardLimit) break;
    length += n;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, length + 1);
  char* bytes = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
  if (!bytes) {
    if (block) GlobalFree(block);
    CloseClipboard();
    return -1;
  }
  std::memcpy(bytes, t, length);
  bytes[length] = '\0';
  GlobalUnlock(block);
  if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
  CloseClipboard();
  return 0;
}

int CGameApp::GetDateText(char* destination, int size) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char text[32];
  std::snprintf(text, sizeof(text), "%04d/%02d/%02d %02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute);
  return CopyWhole(destination, size, text);
}

int CGameApp::GetArchiveTimeText(int index, char* destination, int size) const {
  static constexpr const char* kWeekdays = u8"日月火水木金土"_sj;
  SYSTEMTIME time{};
  FILETIME local{};
  bool known = index >= 0 && index < kMainArchiveCount && m_archiveRecords[index].recorded &&
               FileTimeToLocalFileTime(&m_archiveRecords[index].info.ftLastWriteTime, &local) &&
               FileTimeToSystemTime(&local, &time) && time.wDayOfWeek < 7;
  if (!known) {
    CopyWhole(destination, size, u8"ファイル実行"_sj);
    return 0;
  }
  char weekday[3] = {kWeekdays[time.wDayOfWeek * 2], kWeekdays[time.wDayOfWeek * 2 + 1], '\0'};
  char text[64];
  std::snprintf(text, sizeof(text), "%4d/%2d/%2d(%2s) %02d:%02d", time.wYear, time.wMonth, time.wDay, weekday,
                time.wHour, time.wMinute);
  return CopyWhole(destination, size, text);
}
