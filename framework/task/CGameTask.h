// Base of the game's screens, managers, effects and transitions: a task that is also a
// window-message receiver, with the completion convention by which a task started over
// another hands control back when it ends.
#pragma once

#include "framework/app/CMessageReceiver.h"
#include "framework/task/CTask.h"

class CGameTask : public CTask, public CMessageReceiver {
 public:
  // The completion: a thunk that calls a member function of the owner.
  using EndCallback = void (*)(CGameTask* owner);
  static constexpr DWORD kDefaultPriority = 0x80000000u;

  CGameTask();
  ~CGameTask() override;

  // 0 started, 1 refused, 2 already running. The receiver is registered in every case. A
  // task that is started runs, even when it was ended while not listed; one still listed
  // (ended in this phase) keeps its kill flag and goes with the sweep.
  int Start(DWORD priority = kDefaultPriority);
  // Kills the task, removes its receiver and calls the completion function once.
  void End();
  // 1: out of the task and receiver lists without completing; 0: back at the start priority.
  int Suspend(int flag);
  // Records clicks (Enter released, left or right button released) when input is enabled.
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  CGameTask* GetParent() const { return m_owner; }
  void SetParent(CGameTask* owner) { m_owner = owner; }
  // SetEndCallback<&CGameMain::OnScreenClosed>(): the owner's member function to call.
  template <auto Function, typename T = MemberClassOf<Function>>
  void SetEndCallback() {
    m_endCallback = &EndThunk<T, Function>;
  }
  void ClearEndCallback() { m_endCallback = nullptr; }
  EndCallback GetEndCallback() const { return m_endCallback; }

  void SetInputEnabled(int flag) { m_inputEnabled = flag; }
  int IsInputEnabled() const { return m_inputEnabled; }
  int GetClick() const { return m_click; }
  int GetClick2() const { return m_click2; }
  void SetClick(int flag) { m_click = flag; }
  void SetClick2(int flag) { m_click2 = flag; }
  DWORD GetStartPriority() const { return m_startPriority; }

 protected:
  // The receiver's class-name text and the task's description, e.g. "CConfig" and
  // "CConfig::【コンフィグ】".
  void SetNames(const char* className, const char* description);

 private:
  // The owner's class is a template argument of its own, for the reason MemberClassOf gives.
  template <typename T, auto Function>
  static void EndThunk(CGameTask* owner) {
    (static_cast<T*>(owner)->*Function)();
  }

  int m_inputEnabled = 1;
  int m_click = 0;
  int m_click2 = 0;
  CGameTask* m_owner = nullptr;
  EndCallback m_endCallback = nullptr;
  DWORD m_startPriority = kDefaultPriority;
};
