// One data archive (*.arc): a header, a directory of named members scrambled with a key
// text, and the members' bytes, stored plain or all LZSS-compressed (see ArchiveEntry.h for
// the layout). The directory is read once by Open and kept; every member read opens the
// archive file again, so no handle stays open between reads.
//
// The file is outside input: Open refuses a header or directory that does not fit the file,
// and a member whose data lies outside the file or whose sizes contradict each other counts
// as absent, so that a damaged archive never makes the reader touch memory outside its
// buffers.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "framework/archive/ArchiveEntry.h"
#include "framework/archive/CArchiveCache.h"
#include "platform/base/Types.h"

class CArchiveFile {
 public:
  // Ordered by the lower-cased name in ascending unsigned byte order (std::string compares
  // its bytes as unsigned char); the read-text flags number the scripts in this order.
  using Directory = std::map<std::string, ArchiveEntry, std::less<>>;

  // Why the last Open answered 0 (kNone after a successful Open).
  enum OpenError {
    kNone = 0,
    kCannotOpen = 1,         // missing or unreadable; the message box was shown
    kTooShort = 2,           // smaller than the 8-byte header
    kDirectoryPastEnd = 3,   // N entries of 44 bytes do not fit in the file
    kShortRead = 4,          // the header or the directory could not be read whole
  };

  // The longest requested name Find copies; a longer one cannot be a member's name.
  static constexpr size_t kLookupSize = 256;

  CArchiveFile() = default;
  CArchiveFile(const CArchiveFile&) = delete;
  CArchiveFile& operator=(const CArchiveFile&) = delete;

  // The directory key used by the next Open; empty means the directory is stored plain.
  void SetKey(const char* keyText);
  CArchiveCache& GetCache() { return m_cache; }

  // 1 when the directory is loaded; 0 when the file cannot be opened (message box) or its
  // header or directory does not fit the file (engine log line; see GetOpenError).
  int Open(const char* path);
  OpenError GetOpenError() const { return m_openError; }

  // The member's entry, or null when the name is not in the directory, its stored size is 0
  // or it is damaged. The caller's text is copied before it is lower-cased.
  const ArchiveEntry* Find(const char* name) const;
  // 1 and the decoded size, or 0 and size 0 when absent.
  int GetSize(const char* name, DWORD* size) const;
  // 1 when the member is present and the archive file can still be opened for reading.
  int Exists(const char* name) const;
  // 1 when the member's decoded size bytes are in `buffer` (at least GetSize bytes); 0 when
  // absent, when the archive file cannot be opened (message box), or when the member's bytes
  // cannot be read whole or do not decode to its decoded size (engine log line).
  int Read(const char* name, void* buffer);

  // The classic LZSS of this format: a 4096-byte window of zeros written from 0xFEE, flags
  // from bit 0 of each flag byte (1 = literal byte, 0 = a match of 12-bit window position and
  // 4-bit length - 3). Produces exactly `destinationSize` bytes, cutting the last match there.
  // Answers 0 when the destination is full, 1 when the source ended first (the rest of the
  // destination is then zero-filled). Never reads past `sourceSize` bytes.
  static int DecodeLzss(const BYTE* source, DWORD sourceSize, BYTE* destination, DWORD destinationSize);
  // In place: single-byte A-Z become a-z; a lead byte and the byte after it stay as they are.
  // Stops at the NUL, also when it follows a lead byte.
  static void LowerName(char* name);

  // Walks the directory in its order (each entry's lower-cased name and sizes). Damaged
  // entries and entries of stored size 0 are listed too, flagged as they are, so that a tool
  // can show them; Find never answers them.
  const Directory& GetDirectory() const { return m_directory; }
  DWORD GetCount() const { return m_count; }
  DWORD IsCompressed() const { return m_compressed; }
  // The directory entries of the last Open whose data lies past the end of the file (a file
  // cut short): they are left out, the other members open as usual.
  DWORD GetPastEndCount() const { return m_pastEndCount; }
  int IsOpened() const { return m_opened; }
  const std::string& GetPath() const { return m_path; }

 private:
  void DescrambleDirectory(DWORD count, BYTE* directory) const;
  void ShowMissingBox(const char* path) const;
  int Refuse(OpenError error, const char* what);

  std::string m_path;
  std::string m_key;
  Directory m_directory;
  DWORD m_compressed = 0;
  DWORD m_count = 0;
  DWORD m_pastEndCount = 0;
  int m_opened = 0;
  OpenError m_openError = kNone;
  CArchiveCache m_cache;
};
