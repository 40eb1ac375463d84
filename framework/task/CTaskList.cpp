#include "framework/task/CTaskList.h"

CTaskList::CTaskList() {
  m_head.SetName("HeadTask");
  m_tail.SetName("TailTask");
  m_head.m_priority = 0;
  m_tail.m_priority = kTailPriority;
  m_head.m_next = &m_tail;
  m_tail.m_prev = &m_head;
}

CTaskList::~CTaskList() {
  DeleteGarbage();
  // Tasks still linked belong to their owners; leave them unlinked rather than pointing here.
  for (CTask* t = m_head.m_next; t && t != &m_tail;) {
    CTask* next = t->m_next;
    t->m_next = nullptr;
    t->m_prev = nullptr;
    t = next;
  }
}

int CTaskList::AddTask(CTask* task, DWORD priority) {
  if (!task || priority == kTailPriority) return 1;
  if (Contains(task)) return 2;
  // The last task of lower priority: a new task goes before older ones of equal priority.
  CTask* after = &m_head;
  for (CTask* t = &m_head; t; t = t->m_next) {
    if (t->m_priority < priority) after = t;
  }
  task->m_priority = priority;
  after->InsertAfter(task);
  return 0;
}

int CTaskList::RemoveTask(CTask* task) {
  if (!task || !task->m_next) return 2;
  if (!task->m_prev) return 1;
  // The walk of a phase goes on behind the task it would have read its next link from.
  if (task == m_walking) {
    m_walking = nullptr;
    m_resume = task->m_next;
  } else if (task == m_resume) {
    m_resume = task->m_next;
  }
  task->m_prev->m_next = task->m_next;
  task->m_next->m_prev = task->m_prev;
  // Cleared, so that a second RemoveTask cannot splice stale neighbours together.
  task->m_next = nullptr;
  task->m_prev = nullptr;
  if (task->m_owned) {
    task->m_owned = 0;
    m_garbage.push_back(task);
    m_queued = 1;
    return 3;
  }
  return 0;
}

void CTaskList::RunPhase(int phase) {
  m_queued = 0;
  CTask* outerWalking = m_walking;
  CTask* outerResume = m_resume;
  for (CTask* t = &m_head; t;) {
    m_walking = t;
    m_resume = nullptr;
    t->Dispatch(phase);
    // Read after the handler: it may have linked tasks behind this one. When it removed the
    // task itself (whose links are cleared), the walk goes on where the task was.
    t = m_walking == t ? t->m_next : m_resume;
  }
  m_walking = outerWalking;
  m_resume = outerResume;
  SweepKilled();
}

void CTaskList::SweepKilled() {
  for (CTask* t = m_head.m_next; t && t != &m_tail;) {
    CTask* next = t->m_next;  // before the unlink clears it
    if (t->m_kill) {
      t->m_kill = 0;
      t->m_sleep = 0;
      RemoveTask(t);
    }
    t = next;
  }
}

int CTaskList::Contains(const CTask* task) const {
  if (!task) return 0;
  for (const CTask* t = &m_head; t; t = t->m_next) {
    if (t == task) return 1;
  }
  return 0;
}

void CTaskList::Lock() { ++m_lockCount; }

void CTaskList::Unlock() {
  --m_lockCount;
  if (!m_queued) DeleteGarbage();
}

void CTaskList::RemoveAll() {
  for (CTask* t = m_head.m_next; t && t != &m_tail;) {
    CTask* next = t->m_next;
    t->m_kill = 0;
    RemoveTask(t);
    t = next;
  }
  DeleteGarbage();
}

void CTaskList::DeleteGarbage() {
  std::vector<CTask*> garbage;
  garbage.swap(m_garbage);  // a destructor may end further tasks
  for (CTask* t : garbage) delete t;
}
