// One node of the task scheduler: a table of phase handlers (0 update, 1 draw), flags,
// an unsigned priority and the list links.
#pragma once

#include <string>

#include "platform/base/Types.h"

class CTaskList;

class CTask {
 public:
  // A phase handler: a thunk that calls a member function of the derived class.
  using Handler = void (*)(CTask*);
  static constexpr int kPhaseCount = 16;

  CTask();
  virtual void Dispatch(int phase);
  virtual ~CTask();

  // Links `task` directly behind this one.
  void InsertAfter(CTask* task);

  // Installs a member function of the derived class as the handler of a phase (0 update,
  // 1 draw): SetHandler<&CConfig::OnUpdate>(0).
  template <auto Function>
  void SetHandler(int phase) {
    using T = typename MemberOf<decltype(Function)>::Class;
    if (phase >= 0 && phase < kPhaseCount) m_handlers[phase] = [](CTask* t) { (static_cast<T*>(t)->*Function)(); };
  }

  void SetName(const char* name) { m_name = name; }
  const std::string& GetName() const { return m_name; }
  void SetSleep(int flag) { m_sleep = flag; }
  int IsSleeping() const { return m_sleep; }
  void SetKill(int flag) { m_kill = flag; }
  int IsKilled() const { return m_kill; }
  void SetOwned(int flag) { m_owned = flag; }
  int IsOwned() const { return m_owned; }
  DWORD GetPriority() const { return m_priority; }
  CTask* GetNext() const { return m_next; }
  CTask* GetPrev() const { return m_prev; }

 private:
  friend class CTaskList;
  template <typename F>
  struct MemberOf;
  template <typename C>
  struct MemberOf<void (C::*)()> {
    using Class = C;
  };
  static void Empty(CTask*) {}

  int m_sleep = 0;
  int m_kill = 0;
  int m_owned = 0;
  std::string m_name = "DefaultName";
  Handler m_handlers[kPhaseCount];
  DWORD m_priority = 0;
  CTask* m_next = nullptr;
  CTask* m_prev = nullptr;
};
