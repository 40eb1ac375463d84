// The registry, read only. The host has no registry: every key is missing, so a reader takes
// the road the platform gives it when the program was never installed.
#pragma once

#include "platform/base/Types.h"

struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))
#define KEY_QUERY_VALUE 0x0001
#define KEY_READ 0x20019
#define REG_SZ 1
#define REG_DWORD 4
#define ERROR_MORE_DATA 234L

// ERROR_SUCCESS and the key, or an error code (ERROR_FILE_NOT_FOUND here) and a null key.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, DWORD desired, PHKEY result);
// ERROR_SUCCESS with the value's type, bytes and size; otherwise an error code.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, BYTE* data, LPDWORD size);
LONG RegCloseKey(HKEY key);
