// Files and folders over POSIX.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/base/Cp932.h"
#include "platform/system/Files.h"
#include "platform/base/HandleTable.h"
#include "platform/system/HostPath.h"

namespace {

// Owns one open descriptor and closes it when the object is destroyed, so the descriptor must not
// be closed elsewhere.
class FileObject : public platform::KernelObject {
 public:
  explicit FileObject(int fd) : m_fd(fd) {}
  ~FileObject() override { close(m_fd); }
  int Fd() const { return m_fd; }

 private:
  int m_fd;
};

// Callers pass errno straight after the failed call, before another call can change it. EEXIST
// becomes ERROR_FILE_EXISTS, which suits CREATE_NEW; moving files and creating folders report
// ERROR_ALREADY_EXISTS instead and handle that case themselves. Codes not listed fall back to
// access denied.
DWORD ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG:
      return ERROR_INVALID_NAME;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

// Callers check the result for null and report ERROR_INVALID_HANDLE.
FileObject* File(HANDLE h) { return platform::LookupHandleAs<FileObject>(h); }

}  // namespace

// Sharing, security, flags and template are ignored. Failure is INVALID_HANDLE_VALUE, not null.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD creation, DWORD, HANDLE) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  std::string path = platform::ResolvePath(name);
  // Keeps the descriptor from leaking into programs started with exec.
  int flags = O_CLOEXEC;
  bool read = access & GENERIC_READ;
  bool write = access & GENERIC_WRITE;
  // With neither access bit set, the file is opened for reading.
  flags |= (read && write) ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  struct stat st;
  // Must be asked before open, which does not tell whether O_CREAT made the file or found it.
  bool existed = stat(path.c_str(), &st) == 0;
  // POSIX would let a folder be opened for reading, so it is refused here.
  if (existed && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  switch (creation) {
    case CREATE_NEW:
      // O_EXCL makes an existing file fail with EEXIST, in the same step as the creation.
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT | O_TRUNC;
      break;
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      // Without O_CREAT, a missing file is an error instead of being created.
      flags |= O_TRUNC;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  // The process's umask takes bits away from 0666.
  int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  // Like the platform, opening over an existing file with CREATE_ALWAYS or OPEN_ALWAYS
  // succeeds and says so.
  SetLastError((existed && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS)) ? ERROR_ALREADY_EXISTS
                                                                                   : ERROR_SUCCESS);
  return platform::AddHandle(new FileObject(fd));
}

BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD toRead, LPDWORD readOut, LPVOID) {
  if (readOut) *readOut = 0;
  FileObject* f = File(h);
  if (!f || (!buffer && toRead)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD total = 0;
  char* p = static_cast<char*>(buffer);
  // read may deliver less than asked, so it is repeated until the request is met or the file ends.
  // Asking for 100 bytes with 60 left reads 60, then 0, and succeeds with 60.
  while (total < toRead) {
    ssize_t n = read(f->Fd(), p + total, toRead - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Bytes read before the error are still reported; the file position has moved past them.
      if (readOut) *readOut = total;
      SetLastError(ErrorFromErrno(errno));
      return FALSE;
    }
    if (n == 0) break;  // end of file: success with fewer bytes, as the platform answers
    total += static_cast<DWORD>(n);
  }
  if (readOut) *readOut = total;
  return TRUE;
}

// Null with a length of 0 is accepted and writes nothing. The count is cleared first, so a bad
// handle reports 0.
BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD toWrite, LPDWORD writtenOut, LPVOID) {
  if (writtenOut) *writtenOut = 0;
  FileObject* f = File(h);
  if (!f || (!buffer && toWrite)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD total = 0;
  const char* p = static_cast<const char*>(buffer);
  // write may take only part of the data: if 70 of 100 bytes go out, the next round sends the
  // other 30 from p + 70.
  while (total < toWrite) {
    ssize_t n = write(f->Fd(), p + total, toWrite - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (writtenOut) *writtenOut = total;
      SetLastError(ErrorFromErrno(errno));
      return FALSE;
    }
    total += static_cast<DWORD>(n);
  }
  if (writtenOut) *writtenOut = total;
  return TRUE;
}

DWORD SetFilePointer(HANDLE h, LONG distance, PLONG distanceHigh, DWORD method) {
  FileObject* f = File(h);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  // With a high half, the low half must be taken as unsigned, or its sign would spread over the
  // high bits: high 1 with low 0x80000000 means 6442450944. Without one, distance itself is
  // signed, so -10 moves back ten bytes.
  int64_t offset = distanceHigh ? (static_cast<int64_t>(*distanceHigh) << 32) | static_cast<uint32_t>(distance)
                                : static_cast<int64_t>(distance);
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  off_t pos = lseek(f->Fd(), static_cast<off_t>(offset), whence);
  // lseek refuses a resulting position before the start of the file.
  if (pos < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
  // A low half of 0xFFFFFFFF can be a real position and equals INVALID_SET_FILE_POINTER. The
  // cleared last error lets the caller tell the two apart.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(static_cast<uint64_t>(pos) & 0xFFFFFFFFu);
}

DWORD GetFileSize(HANDLE h, LPDWORD sizeHigh) {
  FileObject* f = File(h);
  struct stat st;
  if (!f || fstat(f->Fd(), &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  // As with SetFilePointer, a file of 4294967295 bytes returns the same value as
  // INVALID_FILE_SIZE, and only the last error separates them.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL FlushFileBuffers(HANDLE h) {
  FileObject* f = File(h);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return fsync(f->Fd()) == 0 ? TRUE : FALSE;
}

BOOL CloseHandle(HANDLE h) {
  if (!platform::CloseKernelHandle(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileA(LPCSTR name) {
  if (!name) return FALSE;
  std::string path = platform::ResolvePath(name);
  struct stat st;
  // lstat does not follow links, so a symbolic link to a folder is not taken for a folder and the
  // link itself is unlinked. A missing name falls through to unlink, which supplies the error.
  if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (unlink(path.c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

// Both names go through ResolvePath, so a target that differs only in ASCII case from an existing
// file counts as that file.
BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags) {
  if (!existing || !target) return FALSE;
  std::string from = platform::ResolvePath(existing);
  std::string to = platform::ResolvePath(target);
  if (flags & MOVEFILE_REPLACE_EXISTING) {
    // rename swaps the target in one step: another reader finds the old file or the new one, not a
    // gap. It cannot cross file systems; that error ends as access denied.
    if (rename(from.c_str(), to.c_str()) != 0) {
      SetLastError(ErrorFromErrno(errno));
      return FALSE;
    }
    return TRUE;
  }
  // The kernel checks for the target and renames in one step, so a file that appears meanwhile is
  // not overwritten.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
  // EINVAL comes from a file system that lacks the flag, ENOSYS from a kernel that lacks the call;
  // other errors are final.
  if (errno != EINVAL && errno != ENOSYS) {
    SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(errno));
    return FALSE;
  }
  // A file system without atomic no-replace renames.
  struct stat st;
  // lstat also finds a symbolic link whose own target is gone, so that name counts as taken.
  if (lstat(to.c_str(), &st) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (rename(from.c_str(), to.c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL MoveFileA(LPCSTR existing, LPCSTR target) { return MoveFileExA(existing, target, 0); }

BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES) {
  if (!name) return FALSE;
  std::string path = platform::ResolvePath(name);
  // Creates only the last folder of the path; its parent must exist.
  if (mkdir(path.c_str(), 0777) != 0) {
    SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR name) {
  if (!name) return INVALID_FILE_ATTRIBUTES;
  std::string path = platform::ResolvePath(name);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  // Folders are answered before the write check, so they do not carry the read-only attribute.
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  return access(path.c_str(), W_OK) == 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
  std::string cwd;
  {
    std::string buf(PATH_MAX, '\0');
    // ERANGE means the path did not fit; the buffer doubles until it does.
    while (!getcwd(buf.data(), buf.size())) {
      if (errno != ERANGE) {
        SetLastError(ErrorFromErrno(errno));
        return 0;
      }
      buf.resize(buf.size() * 2);
    }
    // Going through c_str cuts the string at the terminator and drops the unused rest of the
    // buffer.
    cwd = buf.c_str();
  }
  std::string text;
  if (!cp932::FromUtf8(cwd, text)) {
    // A folder whose name CP932 cannot spell could not be named again by the system.
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A lead byte takes its trail byte with it, so only single-byte characters are compared with
    // the separator.
    if (cp932::IsLeadByte(c)) {
      ++i;
    } else if (c == '/') {
      text[i] = '\\';
    }
  }
  // For "\home\ab", 8 characters, a buffer of 8 gets the answer 9 and stays untouched, while a
  // buffer of 9 is filled and gets 8. A result below bufferLength therefore means success, except
  // 0, which means failure.
  if (text.size() + 1 > bufferLength || !buffer) return static_cast<DWORD>(text.size() + 1);
  text.copy(buffer, text.size());
  buffer[text.size()] = '\0';
  return static_cast<DWORD>(text.size());
}

BOOL SetCurrentDirectoryA(LPCSTR name) {
  if (!name) return FALSE;
  std::string path = platform::ResolvePath(name);
  // The current folder is shared by the threads of the process, so the change reaches relative
  // paths used by the others.
  if (chdir(path.c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}
