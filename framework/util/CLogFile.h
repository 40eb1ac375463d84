// A text log of dated lines "MM/DD/YY HH:MM:SS : text". The engine writes its diagnostics
// to one ("errorlog.txt"); nothing in the program switches it on, so no file is written,
// but the last message is always kept.
#pragma once

#include <string>

#include "framework/util/CCriticalSection.h"

class CLogFile {
 public:
  static constexpr size_t kFormatBufferSize = 512;
  static constexpr size_t kLineBufferSize = 256;

  CLogFile();
  explicit CLogFile(const char* fileName);
  virtual ~CLogFile();
  CLogFile(const CLogFile&) = delete;
  CLogFile& operator=(const CLogFile&) = delete;

  // printf-style; the text is cut to fit the 512-byte buffer.
  virtual int Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  virtual int Print(int number);
  virtual int Write(const char* text);
  virtual int SetEnabled(int flag);
  virtual std::string GetLastMessage();

  // The line Write would append for `text` at the given local time (cut to the line buffer).
  static std::string FormatLine(const char* text, int month, int day, int year, int hour, int minute, int second);

 private:
  int m_enabled = 0;
  std::string m_fileName;
  // The window thread and the sound timer thread both write the last message.
  CCriticalSection m_lock;
  std::string m_lastMessage;
};

CLogFile& GetEngineLog();
