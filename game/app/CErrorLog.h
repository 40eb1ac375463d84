// The game's error log: failures the game survives (a file missing from the archives, a
// read-flag table that no longer matches) are appended as time-stamped lines to
// GameErrorLog.txt and shown in the main window's title, so that they are seen at once. In
// mode 0 each entry is also shown in a message box.
#pragma once

#include "platform/base/Types.h"

class CErrorLog {
 public:
  // A whole line (time stamp and text) fits this buffer, its NUL included; a longer text is
  // cut on a character boundary.
  static constexpr int kLineSize = 260;

  // Mode 1: file only; mode 0: file and message box. The window (may be null) gets the
  // title and owns the box. Answers 1.
  int Init(int mode, HWND window, const char* path);
  // Logs the text. Before Init there is no window and no path: the entry is shown in an
  // ownerless message box and no file is written. Answers 1.
  int Report(const char* text, int append);
  // Logs text + " [" + file + "]". Answers 1.
  int ReportFile(const char* text, const char* file, int append);
  // Appends (append 1) or writes anew (append 0) the time-stamped line to the file, ending
  // in CR LF as text-mode writes do, and puts the line in the window title. A file that
  // cannot be written is skipped; the title still changes. Answers 1.
  int AppendLine(const char* path, const char* text, int append);
  // A message box of the time-stamped text, caption "Error", OK only; the window title
  // becomes the same text. Answers 1.
  int ShowBox(HWND window, const char* text);
  // "YYYY/MM/DD hh:mm : " of the local time into the zeroed buffer. Answers 1.
  int FormatTime(char* buffer, int size);

  int IsEnabled() const { return m_enabled; }
  int GetMode() const { return m_mode; }
  HWND GetWindow() const { return m_window; }
  const char* GetPath() const { return m_path; }

 private:
  void BuildLine(char* line, const char* text);

  int m_enabled = 0;
  int m_mode = 0;
  HWND m_window = nullptr;
  char m_path[MAX_PATH] = {};
};
