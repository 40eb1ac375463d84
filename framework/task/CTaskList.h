// The scheduler: a doubly linked list between the sentinels "HeadTask" (priority 0) and
// "TailTask" (0xFFFFFFFF), ascending by priority. Each frame runs phase 0 of every task,
// then phase 1; a sweep after each phase unlinks the killed tasks, and owned tasks are
// deleted at a later Unlock.
#pragma once

#include <vector>

#include "framework/task/CTask.h"

class CTaskList {
 public:
  static constexpr DWORD kTailPriority = 0xFFFFFFFFu;

  CTaskList();
  ~CTaskList();
  CTaskList(const CTaskList&) = delete;
  CTaskList& operator=(const CTaskList&) = delete;

  // 0 inserted, 1 refused (the tail's priority), 2 already in the list (nothing changes).
  int AddTask(CTask* task, DWORD priority);
  // 0 unlinked, 3 unlinked and queued for deletion (owned), 2 no next link (the tail or a
  // task not linked), 1 no previous link (the head).
  // Any removal a phase handler makes, of its own task or of others, leaves the walk of the
  // phase going: when the running task itself goes, the walk goes on with the task that
  // followed it (or, when that went too, with the first one after it still listed).
  int RemoveTask(CTask* task);
  void RunPhase(int phase);
  void SweepKilled();
  int Contains(const CTask* task) const;
  void Lock();
  void Unlock();
  void RemoveAll();

  CTask* GetHead() { return &m_head; }
  CTask* GetTail() { return &m_tail; }
  size_t GetGarbageCount() const { return m_garbage.size(); }

 private:
  void DeleteGarbage();

  CTask m_head;
  CTask m_tail;
  std::vector<CTask*> m_garbage;
  int m_lockCount = 0;
  int m_queued = 0;
  // The task whose phase handler runs (null once a handler removed it), and where the walk
  // goes on when it was removed.
  CTask* m_walking = nullptr;
  CTask* m_resume = nullptr;
};
