#include "game/app/CErrorLog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/util/StoredFile.h"
#include "platform/base/Cp932.h"
#include "platform/system/Files.h"
#include "platform/mm/Time.h"
#include "platform/window/Window.h"

namespace {

// Appends as much of `text` to the NUL-terminated `buffer` of `size` bytes as fits, never
// splitting a double-byte character.
void AppendBounded(char* buffer, size_t size, const char* text) {
  size_t used = strnlen(buffer, size);
  if (used >= size) return;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  while (*p) {
    size_t n = (cp932::IsLeadByte(*p) && p[1]) ? 2 : 1;
    if (used + n >= size) break;
    std::memcpy(buffer + used, p, n);
    used += n;
    p += n;
  }
  buffer[used] = '\0';
}

int WriteAll(HANDLE file, const std::string& bytes) {
  DWORD written = 0;
  return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

// Adds the line at the end of the file: an append cannot damage the lines already there.
void AppendToFile(const char* path, const std::string& bytes) {
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  LONG high = 0;
  SetFilePointer(file, 0, &high, FILE_END);
  WriteAll(file, bytes);
  CloseHandle(file);
}

// Writes the file anew under a temporary name and puts it in place only when the write
// succeeded, so a failure leaves the old log as it was.
void ReplaceFile(const char* path, const std::string& bytes) {
  stored_file::WriteReplacing(path, reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
}

}  // namespace

int CErrorLog::Init(int mode, HWND window, const char* path) {
  m_enabled = 1;
  m_mode = mode;
  m_window = window;
  std::memset(m_path, 0, sizeof(m_path));
  // A path that does not fit is not cut (that would name another file): no file is written.
  if (path && strnlen(path, sizeof(m_path)) < sizeof(m_path)) std::strcpy(m_path, path);
  return 1;
}

int CErrorLog::Report(const char* text, int append) {
  if (!m_enabled) {
    m_mode = 0;
    m_window = nullptr;
  }
  if (m_mode == 0) ShowBox(m_window, text);
  AppendLine(m_path, text, append);
  return 1;
}

int CErrorLog::ReportFile(const char* text, const char* file, int append) {
  std::string line = text ? text : "";
  line += " [";
  line += file ? file : "";
  line += "]";
  return Report(line.c_str(), append);
}

int CErrorLog::AppendLine(const char* path, const char* text, int append) {
  char line[kLineSize];
  BuildLine(line, text);
  if (path && *path) {
    std::string bytes = std::string(line) + "\r\n";
    if (append == 1) {
      AppendToFile(path, bytes);
    } else {
      ReplaceFile(path, bytes);
    }
  }
  if (m_window) SetWindowTextA(m_window, line);
  return 1;
}

int CErrorLog::ShowBox(HWND window, const char* text) {
  char line[kLineSize];
  BuildLine(line, text);
  MessageBoxA(window, line, "Error", MB_OK);
  if (window) SetWindowTextA(window, line);
  return 1;
}

int CErrorLog::FormatTime(char* buffer, int size) {
  if (!buffer || size <= 0) return 1;
  std::memset(buffer, 0, static_cast<size_t>(size));
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::snprintf(buffer, static_cast<size_t>(size), "%04d/%02d/%02d %02d:%02d : ", now.wYear, now.wMonth, now.wDay,
                now.wHour, now.wMinute);
  return 1;
}

void CErrorLog::BuildLine(char* line, const char* text) {
  FormatTime(line, kLineSize);
  AppendBounded(line, kLineSize, text);
}
