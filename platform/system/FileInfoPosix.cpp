// File information over stat, and file-time arithmetic over the C library's calendar.
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/system/FileInfo.h"
#include "platform/system/HostPath.h"

namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr uint64_t kEpochDifference = 116444736000000000ull;
constexpr uint64_t kTicksPerSecond = 10000000ull;
// The platform's limit: 30827-12-31 23:59:59.
constexpr uint64_t kLargestTime = 0x7FFF35F4F06C7FFFull;

// The high half is widened before the shift, since shifting a 32-bit value by 32 places is
// undefined.
uint64_t ToTicks(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME FromTicks(uint64_t ticks) {
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// Whole seconds and the nanosecond part are added separately, then moved from the 1970 epoch to
// the 1601 one. tv_nsec counts forward even before 1970, so -1 s with 500000000 ns gives -5000000
// ticks from 1970, half a second before it. Nanoseconds below 100 are dropped.
FILETIME FromTimespec(const timespec& ts) {
  // A time before 1601 cannot be told: it becomes the earliest one.
  int64_t seconds = static_cast<int64_t>(ts.tv_sec);
  int64_t ticks = seconds * static_cast<int64_t>(kTicksPerSecond) + ts.tv_nsec / 100 +
                  static_cast<int64_t>(kEpochDifference);
  return FromTicks(ticks < 0 ? 0 : static_cast<uint64_t>(ticks));
}

// Seconds since 1970 of a file time (negative before 1970).
int64_t UnixSeconds(uint64_t ticks) {
  // Each term is divided before the subtraction, so the result rounds down on both sides of 1970.
  // One tick before 1970 gives 11644473599 - 11644473600 = -1; subtracting first and dividing
  // after would give 0.
  return static_cast<int64_t>(ticks / kTicksPerSecond) - static_cast<int64_t>(kEpochDifference / kTicksPerSecond);
}

}  // namespace

BOOL GetFileAttributesExA(LPCSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
  // The checks run before the structure is touched, so a failed call leaves the caller's data as
  // it was.
  if (level != GetFileExInfoStandard || !information) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  std::string path = platform::ResolvePath(name);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    // ENOTDIR means that a part of the path before the last name is not a folder.
    SetLastError(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : errno == ENOENT ? ERROR_FILE_NOT_FOUND
                                                                           : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
  if (S_ISDIR(st.st_mode)) {
    data->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  } else {
    // access asks whether this process may write, not what the mode bits say: a file that only its
    // owner may write is read-only to another ordinary user.
    data->dwFileAttributes = access(path.c_str(), W_OK) == 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  }
  data->ftCreationTime = FromTimespec(st.st_ctim);
  data->ftLastAccessTime = FromTimespec(st.st_atim);
  data->ftLastWriteTime = FromTimespec(st.st_mtim);
  // A folder's st_size is a detail of the host file system, so folders report 0.
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime) {
  if (!fileTime || !localFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t ticks = ToTicks(*fileTime);
  // The zone offset is looked up for the file's own instant, so a summer date gets the summer
  // offset even when asked in winter.
  time_t seconds = static_cast<time_t>(UnixSeconds(ticks));
  struct tm local;
  if (!localtime_r(&seconds, &local)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The offset is added to the full tick count, which keeps the fraction of a second. Nine hours
  // east adds 32400 * 10000000 = 324000000000 ticks. West of UTC, the first hours of 1601 would
  // fall below zero and are held at 0.
  int64_t shifted = static_cast<int64_t>(ticks) + static_cast<int64_t>(local.tm_gmtoff) * static_cast<int64_t>(kTicksPerSecond);
  *localFileTime = FromTicks(shifted < 0 ? 0 : static_cast<uint64_t>(shifted));
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
  // The limit also keeps the year within the 16-bit wYear.
  if (!fileTime || !systemTime || ToTicks(*fileTime) > kLargestTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t ticks = ToTicks(*fileTime);
  time_t seconds = static_cast<time_t>(UnixSeconds(ticks));
  struct tm fields;
  if (!gmtime_r(&seconds, &fields)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  systemTime->wYear = static_cast<WORD>(fields.tm_year + 1900);
  systemTime->wMonth = static_cast<WORD>(fields.tm_mon + 1);
  systemTime->wDayOfWeek = static_cast<WORD>(fields.tm_wday);
  systemTime->wDay = static_cast<WORD>(fields.tm_mday);
  systemTime->wHour = static_cast<WORD>(fields.tm_hour);
  systemTime->wMinute = static_cast<WORD>(fields.tm_min);
  systemTime->wSecond = static_cast<WORD>(fields.tm_sec);
  // The epochs lie a whole number of seconds apart, so the remainder is the fraction before 1970
  // too. A remainder of 1230000 ticks gives 123 ms; anything finer is cut off.
  systemTime->wMilliseconds = static_cast<WORD>((ticks % kTicksPerSecond) / 10000u);
  return TRUE;
}
