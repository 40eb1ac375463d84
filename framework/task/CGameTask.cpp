#include "framework/task/CGameTask.h"

#include "framework/app/CQBLApp.h"

CGameTask::CGameTask() = default;

CGameTask::~CGameTask() = default;

void CGameTask::SetNames(const char* className, const char* description) {
  SetClassNameText(className);
  SetName(description);
}

int CGameTask::Start(DWORD priority) {
  CQBLApp* app = GetApp();
  if (!app) return 1;
  app->GetWindow().GetReceiverList().Add(this, 0);
  m_startPriority = priority;
  int result = app->GetTaskList().AddTask(this, priority);
  // A task ended while it was not listed keeps its kill flag, as no sweep reaches it: newly
  // listed with it, the task would never run and the next sweep would drop it.
  if (result == 0) SetKill(0);
  m_click = 0;
  m_click2 = 0;
  return result;
}

void CGameTask::End() {
  SetKill(1);
  SetRemoved(1);
  // Copied and cleared first: a completion that ends this task again must not run twice.
  CGameTask* owner = m_owner;
  EndCallback callback = m_endCallback;
  if (owner && callback) {
    m_owner = nullptr;
    m_endCallback = nullptr;
    callback(owner);
  }
  m_click2 = 0;
}

int CGameTask::Suspend(int flag) {
  CQBLApp* app = GetApp();
  if (!app) return 0;
  CTaskList& tasks = app->GetTaskList();
  if (flag) {
    if (!tasks.Contains(this)) return 0;
    SetKill(1);
    SetRemoved(1);
    return 1;
  }
  if (tasks.Contains(this)) return 1;
  app->GetWindow().GetReceiverList().Add(this, 0);
  int result = tasks.AddTask(this, m_startPriority);
  if (result == 0) SetKill(0);  // as in Start
  return result;
}

int CGameTask::WndProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (m_inputEnabled != 1) return 0;
  if ((message == WM_KEYUP && wParam == VK_RETURN) || message == WM_LBUTTONUP || message == WM_RBUTTONUP) {
    m_click = 1;
    m_click2 = 1;
  }
  return 0;
}
