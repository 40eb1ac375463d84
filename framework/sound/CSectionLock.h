// Holds a critical section for the life of a scope.
#pragma once

#include "framework/util/CCriticalSection.h"

class CSectionLock {
 public:
  explicit CSectionLock(CCriticalSection& section) : m_section(section) { m_section.Enter(); }
  ~CSectionLock() { m_section.Leave(); }
  CSectionLock(const CSectionLock&) = delete;
  CSectionLock& operator=(const CSectionLock&) = delete;

 private:
  CCriticalSection& m_section;
};
