#include "game/app/CGameApp.h"

#include "platform/Cp932.h"
#include "platform/Crt.h"
#include "platform/Sync.h"
#include "platform/Time.h"

namespace {

// The title string is not loaded yet when the instance check runs, so its text is spelt here.
constexpr const char* kInstanceCaption = u8"「Corvinwick-体験版-」"_sj;

}  // namespace

CGameApp::CGameApp() = default;

CGameApp::~CGameApp() { ReleaseInstanceLock(); }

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

int CGameApp::SetArchivePaths(int) {
  RecordCurrentDir();
  m_baseFolder = GetCurrentDir();
  return 1;
}

int CGameApp::Init() {
  crt::srand(GetTickCount());
  SetQuitRequest(0);
  m_startingUp = 0;
  GetDraw().SetFps(30);
  CTaskList& tasks = GetTaskList();
  tasks.SweepKilled();
  tasks.AddTask(&GetDraw(), CDraw::kPriority);
  return 1;
}

int CGameApp::MainLoop() {
  GetGameSize(&m_screenWidth, &m_screenHeight);
  if (!Init()) return 0;
  CTaskList& tasks = GetTaskList();
  while (PumpMessage()) {
    tasks.Lock();
    tasks.RunPhase(0);
    tasks.RunPhase(1);
    tasks.Unlock();
    ++m_frameCount;
    Sleep(1);
  }
  Shutdown();
  return 0;
}

int CGameApp::Shutdown() {
  ReleaseInstanceLock();
  GetWindow().Destroy();
  PostQuitMessage(0);
  return 1;
}

int CGameApp::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return CQBLApp::WndProc(hwnd, message, wParam, lParam);
}
