// Critical sections (recursive) and named mutexes. A named mutex is an atomic try-lock on a
// lock file in the user's runtime folder, released when its handle is closed or the process
// ends: CreateMutexA answers a handle with GetLastError() == ERROR_ALREADY_EXISTS when
// another holder has it, and OpenMutexA answers a handle only while somebody holds it.
#pragma once

#include "platform/system/Files.h"
#include "platform/base/Types.h"

struct CRITICAL_SECTION {
  void* impl;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);

#define SYNCHRONIZE 0x00100000L
#define MUTEX_ALL_ACCESS 0x001F0001L

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name);
HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);
