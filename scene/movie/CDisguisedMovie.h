// A movie stored disguised as a picture, read back without ever being written. The stored file
// of a movie M of n bytes is n + b bytes long, b being the length of the key picture: the key
// picture's b bytes, then bytes b to n - 1 of M, then the first b bytes of M. This view gives
// back M: its first b bytes from the file's end, the rest from offset b.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

class CDisguisedMovie {
 public:
  enum Result {
    kOk = 0,
    kCannotOpen = 1,    // the file is missing or unreadable
    kNotDisguised = 2,  // no key, too short for its key, or not headed by the key picture
    kReadFailed = 3,
    kWriteFailed = 4,
  };

  CDisguisedMovie() = default;
  ~CDisguisedMovie();
  CDisguisedMovie(const CDisguisedMovie&) = delete;
  CDisguisedMovie& operator=(const CDisguisedMovie&) = delete;

  // Opens `path` (CP932) for reading only and checks it against the key picture's bytes.
  int Open(const char* path, const std::vector<BYTE>& key);
  void Close();
  int IsOpen() const { return m_file ? 1 : 0; }
  // The length of the movie's own data (0 when nothing is open).
  uint64_t GetSize() const { return m_file ? m_fileSize - m_keySize : 0; }
  // Up to `size` bytes of the movie's data from `offset` into `buffer`: how many were read
  // (fewer only at the end of the data; 0 past it, on a read failure or when nothing is open).
  DWORD Read(uint64_t offset, BYTE* buffer, DWORD size);
  // The movie's data written to `path` (created or replaced).
  int CopyTo(const char* path);

  // Where byte `offset` of the movie's data lies in a disguised file of `fileSize` bytes with a
  // key of `keySize` bytes, and in `run` how many bytes of the data follow it there without a
  // break. `offset` must lie below fileSize - keySize, and fileSize be at least 2 * keySize.
  static uint64_t Locate(uint64_t offset, uint64_t keySize, uint64_t fileSize, uint64_t* run);
  // The stored form of `movie` under `key`; empty when the movie is shorter than the key or
  // the key is empty.
  static std::vector<BYTE> Disguise(const std::vector<BYTE>& movie, const std::vector<BYTE>& key);

 private:
  bool ReadAt(uint64_t position, BYTE* buffer, DWORD size);

  HANDLE m_file = nullptr;
  uint64_t m_fileSize = 0;
  uint64_t m_keySize = 0;
};
