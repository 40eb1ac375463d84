// The program's only lock type: a recursive critical section.
#pragma once

#include "platform/system/Sync.h"

// Ties a CRITICAL_SECTION to the object's lifetime, so no thread may still hold it at destruction.
// A thread must call Leave once for each Enter.
class CCriticalSection {
 public:
  CCriticalSection() { InitializeCriticalSection(&m_cs); }
  ~CCriticalSection() { DeleteCriticalSection(&m_cs); }
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  void Enter() { EnterCriticalSection(&m_cs); }
  void Leave() { LeaveCriticalSection(&m_cs); }

 private:
  CRITICAL_SECTION m_cs;
};
