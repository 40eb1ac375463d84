// The registry of a host that has none: no key can be opened.
#include "platform/system/Registry.h"

LONG RegOpenKeyExA(HKEY, LPCSTR, DWORD, DWORD, PHKEY result) {
  if (result) *result = nullptr;
  return ERROR_FILE_NOT_FOUND;
}

LONG RegQueryValueExA(HKEY, LPCSTR, LPDWORD, LPDWORD, BYTE*, LPDWORD size) {
  // No key was ever handed out, so every handle is unknown.
  if (size) *size = 0;
  return ERROR_INVALID_HANDLE;
}

LONG RegCloseKey(HKEY) { return ERROR_INVALID_HANDLE; }
