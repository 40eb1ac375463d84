// The launch settings, kept apart from the game's own settings: the file that the launcher's
// settings dialog keeps (a 304-byte record) and the data-folder choice that the file layer
// may be given.
#pragma once

#include <cstddef>

class CInitSetting {
 public:
  static constexpr size_t kRecordSize = 304;
  // The int of the record that makes the launcher show its settings dialog.
  static constexpr size_t kDialogFlagOffset = 36;
  static constexpr size_t kPathSize = 260;

  // The launch-settings file; none until it is set. Answers 1, or 0 (and no file) when the
  // name does not fit.
  int SetFileName(const char* path);
  // Clears the dialog flag of the file's record: the file is read, its int at byte 36 set to
  // 0 and the record written back through a temporary file. A file that does not open, or
  // that is not a whole record, is left as it is. Answers 1.
  int ResetDialogFlag();
  // The data-folder choice: 1 with a folder, 0 without. A path that does not fit is refused
  // (0) and the choice stays as it was.
  int SetDataPath(const char* path);
  int HasDataPath() const { return m_dataFolder; }
  // The folder into a zero-filled destination when there is one and it fits: 1; else 0.
  int GetDataPath(char* destination, size_t size) const;

 private:
  char m_fileName[kPathSize] = {};
  int m_dataFolder = 0;
  char m_dataPath[kPathSize] = {};
};
