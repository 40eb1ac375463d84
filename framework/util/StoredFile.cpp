/*
 * Reads and writes files as a whole or not at all: a partial read is thrown away, and new bytes go
 * to the path plus ".tmp", which takes the real name only after it is flushed and closed.
 */
#include "framework/util/StoredFile.h"

#include <string>

#include "platform/system/Files.h"

namespace stored_file {

int ReadWhole(const char* path, std::vector<BYTE>& out) {
  out.clear();
  if (!path) return 0;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  bool ok = size != INVALID_FILE_SIZE && high == 0 && size <= kMaxSize;
  if (ok) {
    out.resize(size);
    DWORD got = 0;
    // A read may succeed with fewer bytes than asked, so the count is compared; an empty file
    // counts as success.
    ok = size == 0 || (::ReadFile(file, out.data(), size, &got, nullptr) && got == size);
  }
  CloseHandle(file);
  if (!ok) out.clear();
  return ok ? 1 : 0;
}

int WriteReplacing(const char* path, const BYTE* data, size_t size) {
  if (!path || (!data && size) || size > kMaxSize) return 0;
  std::string temporary = std::string(path) + ".tmp";
  HANDLE file =
      CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  bool ok = size == 0 || (WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size);
  // On the disk before the rename, so that a crash right after it cannot leave an empty file.
  ok = ok && FlushFileBuffers(file);
  // CloseHandle stands first so that the file is closed even after a failed write; it was opened
  // without sharing, which would block the rename.
  ok = CloseHandle(file) && ok;
  if (!ok || !MoveFileExA(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(temporary.c_str());
    return 0;
  }
  return 1;
}

}  // namespace stored_file
