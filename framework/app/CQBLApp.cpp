/*
 * Brings the engine up, runs the message loop and takes the window down again. InitAppInfo has to
 * come before Run, because creating the window reads the class name, title and icon stored there.
 * Run then creates the window, publishes the application object, initializes display and sound,
 * and adds receivers to the window's list in the order in which they are to see messages. The
 * application pointer, the start-up information and the start-up folder are file-level variables
 * shared by the whole process.
 */
#include "framework/app/CQBLApp.h"

#include <vector>

#include "framework/app/CEngineStatics.h"
#include "framework/image/CDIB.h"
#include "framework/util/CEffectTable.h"
#include "framework/util/CLogFile.h"
#include "framework/util/CAppMouse.h"
#include "platform/system/Files.h"

namespace {

CQBLApp* g_app = nullptr;
CQBLApp::AppInfo g_appInfo;
std::string g_currentDir;

}  // namespace

CQBLApp* GetApp() { return g_app; }

void SetApp(CQBLApp* app) { g_app = app; }

CQBLApp::CQBLApp() {
  SetClassNameText("CQBLApp");
  CDIB::BuildBlendTables();
}

// The pointer is cleared only if it still names this object, so destroying another instance leaves
// the current application in place.
CQBLApp::~CQBLApp() {
  if (g_app == this) g_app = nullptr;
}

void CQBLApp::InitAppInfo(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int cmdShow, UINT iconId,
                          UINT titleId, UINT classNameId) {
  g_appInfo.instance = instance;
  g_appInfo.prevInstance = prevInstance;
  g_appInfo.cmdLine = cmdLine;
  g_appInfo.cmdShow = cmdShow;
  g_appInfo.icon = LoadIconA(instance, MAKEINTRESOURCEA(iconId));
  // LoadStringA takes the buffer size in characters, which equals sizeof for a char array, and
  // cuts longer text to fit with its NUL.
  LoadStringA(instance, titleId, g_appInfo.title, sizeof g_appInfo.title);
  LoadStringA(instance, classNameId, g_appInfo.className, sizeof g_appInfo.className);
  g_appInfo.cursor = nullptr;
}

const CQBLApp::AppInfo& CQBLApp::GetAppInfo() { return g_appInfo; }

const char* CQBLApp::GetTitle() { return g_appInfo.title; }

const char* CQBLApp::GetClassName() { return g_appInfo.className; }

const std::string& CQBLApp::GetCurrentDir() { return g_currentDir; }

void CQBLApp::RecordCurrentDir() {
  // The folder may be longer than any fixed buffer: ask for the size first.
  DWORD needed = GetCurrentDirectoryA(0, nullptr);
  std::string dir;
  if (needed > 0) {
    std::vector<char> buffer(needed + 1);
    DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    // On success the call answers the length without the NUL. An answer as large as the buffer
    // means that the folder no longer fits, for instance because it changed between the two calls,
    // and the contents are not used.
    if (n > 0 && n < buffer.size()) dir.assign(buffer.data(), n);
  }
  // A folder the system cannot name is reached through the relative form.
  if (dir.empty()) dir = ".";
  // A root folder already ends in the separator and gets no second one; the fallback "." becomes
  // ".\".
  if (dir.back() != '\\') dir += '\\';
  g_currentDir = dir;
}

int CQBLApp::Run(int width, int height, DWORD backBufferCaps, int gdiOnly, int screenMode, int letterbox,
                 int displayWidth, int displayHeight) {
  m_screenMode = screenMode;
  m_gameWidth = width;
  m_gameHeight = height;
  // The spare space is split evenly on both sides: a game of 800x600 on a 1024x768 display starts
  // at (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84.
  if (letterbox == 1) {
    m_draw.SetLetterboxGeometry(displayWidth, displayHeight, width, height, (displayWidth - width) / 2,
                                (displayHeight - height) / 2);
  }
  RecordCurrentDir();
  GetEffectTable().Build(width, height);

  CLogFile& log = GetEngineLog();
  log.Print("CreateWindow");
  if (!m_window.Create()) {
    MessageBoxA(nullptr, "Create Window error.", "err", MB_OK);
    return 0;
  }
  log.Print("CreateWindow done");

  SetApp(this);
  CMessageReceiverList& receivers = m_window.GetReceiverList();
  // The window put itself into the list in Create, so the application comes after it and does not
  // see the messages sent during creation.
  receivers.Add(this, 1);

  log.Print("CDraw Initializing");
  if (!m_draw.Init(m_window.GetHandle(), width, height, 0, backBufferCaps, gdiOnly, letterbox)) return 0;
  log.Print("CDraw Initalized");
  receivers.Add(m_draw.GetBackBuffer(), 1);

  m_soundManager.Init(m_window.GetHandle());  // a failure leaves the game silent
  receivers.Add(&m_soundManager, 1);

  GetAppMouse().Register();

  int w = 0, h = 0;
  GetScreenSize(&w, &h);
  // The size must be set before centering, since Center works from the current outer size. Showing
  // the window last keeps both moves out of sight.
  m_window.SetClientSize(w, h);
  m_window.Center();
  m_window.Show(SW_SHOW);

  MainLoop();

  // If the user closed the window, it is already gone here and Destroy merely clears the handle.
  m_window.Destroy();
  return 0;
}

int CQBLApp::MainLoop() {
  MSG msg;
  for (;;) {
    // The peek leaves the message in the queue, so GetMessageA finds one waiting. It answers 0 for
    // WM_QUIT, which ends the loop.
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) continue;
    if (!GetMessageA(&msg, nullptr, 0, 0)) return 0;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

int CQBLApp::PumpMessage() {
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) return 1;
  if (!GetMessageA(&msg, nullptr, 0, 0)) return 0;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
  return 1;
}

// Closing the window leads here through the receiver list; the posted WM_QUIT then ends MainLoop.
// The answer 0 lets later receivers see the message too.
int CQBLApp::WndProc(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return 0;
}

CMouse& CQBLApp::GetMouse() { return GetAppMouse(); }

int CQBLApp::GetGameSize(int* w, int* h) const {
  if (w) *w = m_gameWidth;
  if (h) *h = m_gameHeight;
  return 0;
}

// Modes 1 and 2 have fixed sizes; any other value gives the game size. Either pointer may be null
// if that dimension is not wanted.
int CQBLApp::GetScreenSize(int* w, int* h) const {
  int sw = m_gameWidth, sh = m_gameHeight;
  if (m_screenMode == 1) {
    sw = 640;
    sh = 480;
  } else if (m_screenMode == 2) {
    sw = 800;
    sh = 600;
  }
  if (w) *w = sw;
  if (h) *h = sh;
  return 0;
}
