// What the file system records about a named file: its attributes, its size and its times,
// and the conversion of those times into calendar fields. File times count 100-nanosecond
// intervals since 1601-01-01 00:00 UTC, as on the platform; a local file time is the same
// count shifted by the local zone's offset from UTC at that instant.
#pragma once

#include "platform/system/Files.h"
#include "platform/mm/Time.h"

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard = 0 };

struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;  // the last status change: the host keeps no creation time
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
};

// Fills a WIN32_FILE_ATTRIBUTE_DATA for the file or folder (level GetFileExInfoStandard
// only); FALSE with the last error set when it does not exist or the level is unknown.
BOOL GetFileAttributesExA(LPCSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID information);
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime);
// Calendar fields of a file time (weekday 0 = Sunday); FALSE for a time past the year 30827.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
