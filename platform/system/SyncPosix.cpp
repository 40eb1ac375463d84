// Critical sections over recursive mutexes; named mutexes as open-file-description locks on
// lock files in the user's runtime folder. Such a lock is tested without being taken
// (F_OFD_GETLK), so asking whether another program holds a mutex never disturbs that program's
// own attempt to take it, and it goes away with the process that holds it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/base/Cp932.h"
#include "platform/base/HandleTable.h"
#include "platform/system/Sync.h"

void InitializeCriticalSection(LPCRITICAL_SECTION cs) { cs->impl = new std::recursive_mutex; }

void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  delete static_cast<std::recursive_mutex*>(cs->impl);
  cs->impl = nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) { static_cast<std::recursive_mutex*>(cs->impl)->lock(); }

void LeaveCriticalSection(LPCRITICAL_SECTION cs) { static_cast<std::recursive_mutex*>(cs->impl)->unlock(); }

namespace {

class MutexObject : public platform::KernelObject {
 public:
  explicit MutexObject(int fd) : m_fd(fd) {}
  ~MutexObject() override {
    if (m_fd >= 0) close(m_fd);  // closing the description releases its lock
  }

 private:
  int m_fd;
};

std::string RuntimeFolder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (xdg && *xdg && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode)) return xdg;
  std::string folder = "/tmp/corvinwick-" + std::to_string(getuid());
  mkdir(folder.c_str(), 0700);
  return folder;
}

// The lock file of a mutex name: the name in UTF-8 with every character that a file name
// must not carry replaced, so that no name can reach outside the runtime folder.
std::string LockPath(LPCSTR name) {
  std::string file;
  for (char c : cp932::ToUtf8(name)) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                 c == '-' || (static_cast<unsigned char>(c) >= 0x80);
    file += plain ? c : '_';
  }
  return RuntimeFolder() + "/" + file + ".lock";
}

flock WholeFile(short type) {
  flock lk{};
  lk.l_type = type;
  lk.l_whence = SEEK_SET;
  lk.l_start = 0;
  lk.l_len = 0;
  return lk;
}

}  // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_SUCCESS);
    return platform::AddHandle(new MutexObject(-1));
  }
  int fd = open(LockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  flock lk = WholeFile(F_WRLCK);
  if (fcntl(fd, F_OFD_SETLK, &lk) != 0) {
    close(fd);
    if (errno == EAGAIN || errno == EACCES) {
      // The platform answers a handle to the existing mutex; the caller learns from the
      // error code that somebody else has it.
      SetLastError(ERROR_ALREADY_EXISTS);
      return platform::AddHandle(new MutexObject(-1));
    }
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return platform::AddHandle(new MutexObject(fd));
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int fd = open(LockPath(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  flock lk = WholeFile(F_WRLCK);
  bool held = fcntl(fd, F_OFD_GETLK, &lk) == 0 && lk.l_type != F_UNLCK;
  close(fd);
  if (!held) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return platform::AddHandle(new MutexObject(-1));
}

BOOL ReleaseMutex(HANDLE mutex) {
  if (!platform::LookupHandleAs<MutexObject>(mutex)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The lock is the mutex's existence for other programs; it ends with CloseHandle.
  return TRUE;
}
