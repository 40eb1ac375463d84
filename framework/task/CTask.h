// One node of the task scheduler: a table of phase handlers (0 update, 1 draw), flags,
// an unsigned priority and the list links.
#pragma once

#include <string>

#include "platform/base/Types.h"

class CTaskList;

// The class of a pointer to a member function taking nothing. Templates that take such a
// pointer as a value argument also take this class as a defaulted type argument: GCC 12 gives
// a template instantiated with only a pointer to a member of a class in an unnamed namespace
// outside linkage, so two such classes of the same name in two files (test owners, say) shared
// one instantiation and called each other's function. The class argument keeps it local.
template <typename F>
struct MemberFunctionClass;
template <typename C>
struct MemberFunctionClass<void (C::*)()> {
  using Type = C;
};
template <auto F>
using MemberClassOf = typename MemberFunctionClass<decltype(F)>::Type;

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
  template <auto Function, typename T = MemberClassOf<Function>>
  void SetHandler(int phase) {
    if (phase >= 0 && phase < kPhaseCount) m_handlers[phase] = &HandlerThunk<T, Function>;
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
  // The class is a template argument of its own, for the reason MemberClassOf gives.
  template <typename T, auto Function>
  static void HandlerThunk(CTask* t) {
    (static_cast<T*>(t)->*Function)();
  }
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
