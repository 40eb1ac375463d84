#include "game/data/CInitSetting.h"

#include <cstring>
#include <string>

#include "framework/util/StoredFile.h"
#include "platform/system/Files.h"

namespace {

// Copies the text whole into a zero-filled field: 0 (and an empty field) when it does not fit,
// since a cut path names another file.
int CopyWholeText(char* destination, size_t size, const char* text) {
  if (!destination || size == 0) return 0;
  std::memset(destination, 0, size);
  if (!text) return 0;
  size_t length = std::strlen(text);
  if (length >= size) return 0;
  std::memcpy(destination, text, length);
  return 1;
}

// The whole record, or false when the file holds anything else.
bool ReadRecord(const char* path, unsigned char* record) {
  HANDLE file =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  DWORD got = 0;
  bool ok = size == CInitSetting::kRecordSize && high == 0 &&
            ::ReadFile(file, record, static_cast<DWORD>(CInitSetting::kRecordSize), &got, nullptr) &&
            got == CInitSetting::kRecordSize;
  CloseHandle(file);
  return ok;
}

void WriteRecord(const char* path, const unsigned char* record) {
  stored_file::WriteReplacing(path, record, CInitSetting::kRecordSize);
}

}  // namespace

int CInitSetting::SetFileName(const char* path) { return CopyWholeText(m_fileName, sizeof(m_fileName), path); }

int CInitSetting::ResetDialogFlag() {
  if (!m_fileName[0]) return 1;
  unsigned char record[kRecordSize];
  if (!ReadRecord(m_fileName, record)) return 1;
  // A little-endian int, written byte by byte.
  for (size_t i = 0; i < 4; ++i) record[kDialogFlagOffset + i] = 0;
  WriteRecord(m_fileName, record);
  return 1;
}

int CInitSetting::SetDataPath(const char* path) {
  char copy[kPathSize];
  if (!path || !CopyWholeText(copy, sizeof(copy), path)) return 0;
  std::memcpy(m_dataPath, copy, sizeof(m_dataPath));
  m_dataFolder = 1;
  return 1;
}

int CInitSetting::GetDataPath(char* destination, size_t size) const {
  if (m_dataFolder != 1) {
    if (destination && size) std::memset(destination, 0, size);
    return 0;
  }
  return CopyWholeText(destination, size, m_dataPath);
}
