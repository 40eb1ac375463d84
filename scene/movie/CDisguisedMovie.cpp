/*
 * Presents the movie inside a disguised file as one continuous run of bytes. Open checks the
 * length and the leading key and keeps the handle; Read then turns each movie offset into a file
 * position through Locate and fetches it with ReadAt, and CopyTo is a loop over Read. Close brings
 * the object back to its empty state and is used by the destructor, by a new Open and by each
 * failed check.
 */
#include "scene/movie/CDisguisedMovie.h"

#include <algorithm>

#include "platform/system/Files.h"

namespace {

// Copies go through a buffer of this size, so that a movie of any length needs little memory.
constexpr DWORD kCopyChunk = 256 * 1024;

}  // namespace

CDisguisedMovie::~CDisguisedMovie() { Close(); }

void CDisguisedMovie::Close() {
  if (m_file) CloseHandle(m_file);
  m_file = nullptr;
  m_fileSize = 0;
  m_keySize = 0;
}

// With a key of 3 and a file of 10 bytes the movie has 7: offset 2 lies at 7 + 2 = 9 with a run of
// 1, while offset 3 lies at 3 with a run of 7 - 3 = 4.
uint64_t CDisguisedMovie::Locate(uint64_t offset, uint64_t keySize, uint64_t fileSize, uint64_t* run) {
  const uint64_t dataSize = fileSize - keySize;
  if (offset < keySize) {
    *run = keySize - offset;
    return dataSize + offset;
  }
  *run = dataSize - offset;
  return offset;
}

// The output has the key's length plus the movie's; the length check keeps both movie ranges
// inside the vector.
std::vector<BYTE> CDisguisedMovie::Disguise(const std::vector<BYTE>& movie, const std::vector<BYTE>& key) {
  if (key.empty() || movie.size() < key.size()) return {};
  std::vector<BYTE> out(key);
  out.insert(out.end(), movie.begin() + static_cast<ptrdiff_t>(key.size()), movie.end());
  out.insert(out.end(), movie.begin(), movie.begin() + static_cast<ptrdiff_t>(key.size()));
  return out;
}

bool CDisguisedMovie::ReadAt(uint64_t position, BYTE* buffer, DWORD size) {
  LONG high = static_cast<LONG>(position >> 32);
  // INVALID_SET_FILE_POINTER can also be the low half of a valid position, so only the error code
  // tells a failure.
  if (SetFilePointer(m_file, static_cast<LONG>(position & 0xFFFFFFFFu), &high, FILE_BEGIN) ==
          INVALID_SET_FILE_POINTER &&
      GetLastError() != ERROR_SUCCESS) {
    return false;
  }
  DWORD done = 0;
  // A short read counts as a failure, so callers never take a partly filled buffer for data.
  return ReadFile(m_file, buffer, size, &done, nullptr) && done == size;
}

int CDisguisedMovie::Open(const char* path, const std::vector<BYTE>& key) {
  Close();
  if (!path) return kCannotOpen;
  HANDLE file =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || !file) return kCannotOpen;
  // Stored before the checks, so that Close releases the handle on every failing path below.
  m_file = file;
  DWORD high = 0;
  DWORD low = GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) {
    Close();
    return kReadFailed;
  }
  m_fileSize = (static_cast<uint64_t>(high) << 32) | low;
  m_keySize = key.size();
  // The movie's first b bytes sit at the end and must not overlap the key.
  if (key.empty() || m_fileSize < 2 * m_keySize) {
    Close();
    return kNotDisguised;
  }
  std::vector<BYTE> head(key.size());
  if (!ReadAt(0, head.data(), static_cast<DWORD>(head.size()))) {
    Close();
    return kReadFailed;
  }
  // The whole key is compared, since a file with another picture's head has its movie bytes split
  // elsewhere.
  if (head != key) {
    Close();
    return kNotDisguised;
  }
  return kOk;
}

DWORD CDisguisedMovie::Read(uint64_t offset, BYTE* buffer, DWORD size) {
  if (!m_file || !buffer) return 0;
  const uint64_t dataSize = GetSize();
  DWORD done = 0;
  // Each pass reads one unbroken run. With a 3-byte key and a 10-byte file, three bytes from
  // offset 2 come from position 9, then from 3 and 4.
  while (done < size && offset < dataSize) {
    uint64_t run = 0;
    uint64_t position = Locate(offset, m_keySize, m_fileSize, &run);
    DWORD part = static_cast<DWORD>(std::min<uint64_t>(run, size - done));
    // Bytes fetched by earlier passes are given up too: the result is 0, not a partial count.
    if (!ReadAt(position, buffer + done, part)) return 0;
    done += part;
    offset += part;
  }
  return done;
}

int CDisguisedMovie::CopyTo(const char* path) {
  if (!m_file) return kCannotOpen;
  if (!path) return kWriteFailed;
  HANDLE out = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE || !out) return kWriteFailed;
  std::vector<BYTE> chunk(kCopyChunk);
  const uint64_t dataSize = GetSize();
  int result = kOk;
  for (uint64_t offset = 0; offset < dataSize && result == kOk;) {
    DWORD want = static_cast<DWORD>(std::min<uint64_t>(kCopyChunk, dataSize - offset));
    DWORD got = Read(offset, chunk.data(), want);
    DWORD written = 0;
    // The amount wanted never reaches past the data's end, so getting less can only mean a failed
    // read.
    if (got != want) {
      result = kReadFailed;
    } else if (!WriteFile(out, chunk.data(), got, &written, nullptr) || written != got) {
      result = kWriteFailed;
    }
    offset += got;
  }
  CloseHandle(out);
  // Removes the incomplete copy; the handle, opened without sharing, has to be closed before this.
  if (result != kOk) DeleteFileA(path);
  return result;
}
