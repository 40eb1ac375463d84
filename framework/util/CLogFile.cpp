/*
 * Appends time-stamped messages to a text file, opening and closing it for each one. Both Print
 * forms end in Write, which remembers the message, checks the enabled flag and has FormatLine
 * build the line. The lock guards the remembered message and the flag, but is not held during file
 * work.
 */
#include "framework/util/CLogFile.h"

#include <cstdarg>
#include <cstdio>

#include "platform/base/Cp932.h"
#include "platform/system/Files.h"
#include "platform/mm/Time.h"

namespace {

// The length of the longest prefix of `text` within `limit` bytes that does not end inside
// a double-byte character.
size_t CutOnCharacter(const char* text, size_t length, size_t limit) {
  if (length <= limit) return length;
  size_t i = 0;
  while (i < limit) {
    size_t step = cp932::IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    // A double-byte character that would cross the limit is left out whole: three of them with a
    // limit of 5 give 4.
    if (i + step > limit) break;
    i += step;
  }
  return i;
}

}  // namespace

CLogFile::CLogFile() : m_fileName("errorlog.txt") {}

CLogFile::CLogFile(const char* fileName) : m_fileName(fileName ? fileName : "errorlog.txt") {}

CLogFile::~CLogFile() = default;

int CLogFile::Print(const char* format, ...) {
  char buffer[kFormatBufferSize];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // On a formatting error the buffer's content cannot be relied on, so an empty message is logged.
  if (n < 0) buffer[0] = '\0';
  size_t len = CutOnCharacter(buffer, std::char_traits<char>::length(buffer), sizeof buffer - 1);
  buffer[len] = '\0';
  return Write(buffer);
}

int CLogFile::Print(int number) { return Print("%d", number); }

std::string CLogFile::FormatLine(const char* text, int month, int day, int year, int hour, int minute, int second) {
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "%02d/%02d/%02d %02d:%02d:%02d : ", month, day, year % 100, hour, minute,
                second);
  std::string line = prefix;
  // The line, its newline included, fits the 256-byte line buffer with its terminator.
  size_t room = kLineBufferSize - 2 - line.size();
  size_t textLength = std::char_traits<char>::length(text);
  line.append(text, CutOnCharacter(text, textLength, room));
  line += '\n';
  return line;
}

int CLogFile::Write(const char* text) {
  if (!text) text = "";
  m_lock.Enter();
  // Stored before the flag is checked, so GetLastMessage also returns messages that were not
  // written to the file.
  m_lastMessage = text;
  int enabled = m_enabled;
  m_lock.Leave();
  // Only the value 1 enables writing; any other number counts as off.
  if (enabled != 1) return 0;
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::string line = FormatLine(text, now.wMonth, now.wDay, now.wYear, now.wHour, now.wMinute, now.wSecond);
  HANDLE file = CreateFileA(m_fileName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;  // the line is lost, nothing else happens
  // OPEN_ALWAYS keeps existing content but starts at its beginning, so without this seek the line
  // would overwrite the oldest entries.
  SetFilePointer(file, 0, nullptr, FILE_END);
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}

int CLogFile::SetEnabled(int flag) {
  m_lock.Enter();
  m_enabled = flag;
  m_lock.Leave();
  return 0;
}

std::string CLogFile::GetLastMessage() {
  m_lock.Enter();
  // Copied under the lock, so the caller's string is unaffected by later messages.
  std::string copy = m_lastMessage;
  m_lock.Leave();
  return copy;
}
