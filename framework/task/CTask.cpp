#include "framework/task/CTask.h"

CTask::CTask() {
  for (Handler& h : m_handlers) h = &CTask::Empty;
}

CTask::~CTask() {
  // A task destroyed while still linked (its owner deleted it before the list) leaves the
  // list, so that no walk of the list reaches freed memory.
  if (m_prev && m_next) {
    m_prev->m_next = m_next;
    m_next->m_prev = m_prev;
  }
}

void CTask::Dispatch(int phase) {
  if (m_kill || m_sleep) return;
  if (phase < 0 || phase >= kPhaseCount) return;
  m_handlers[phase](this);
}

void CTask::InsertAfter(CTask* task) {
  task->m_next = m_next;
  if (m_next) m_next->m_prev = task;
  m_next = task;
  task->m_prev = this;
}
