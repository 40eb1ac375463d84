// ShellExecuteA over posix_spawnp of xdg-open. The address reaches the opener as one argv
// entry, so no byte of it is ever read by a shell; the checks below keep anything that is not
// a plain web address (an option-like "-...", a file path, a blank that some openers split
// at) from reaching it at all.
#include "platform/system/ShellExecute.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "platform/base/TestModeReset.h"
#include "platform/system/TestModeShellExecute.h"

extern char** environ;

namespace {

constexpr char kOpener[] = "xdg-open";
// Any value above 32 tells the caller the opener started.
constexpr uintptr_t kStarted = 42;

std::mutex g_lock;
platform::test::ShellLauncher g_launcher;
// Openers started and not yet reaped: each is collected by a later call once it has ended,
// so that none stays a zombie for long and the window thread never waits for a browser.
std::vector<pid_t> g_children;

HINSTANCE Result(uintptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

bool IsEmpty(LPCSTR text) { return !text || text[0] == '\0'; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// An http or https address with something after the scheme, of bytes a URL may hold as
// written: none at or below the blank, no DEL. Bytes of 0x80 and above are CP932 text and
// are passed on as UTF-8.
bool IsWebAddress(std::string_view file) {
  size_t scheme = 0;
  if (StartsWithNoCase(file, "http://")) {
    scheme = 7;
  } else if (StartsWithNoCase(file, "https://")) {
    scheme = 8;
  } else {
    return false;
  }
  if (file.size() == scheme) return false;
  for (char c : file) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b == 0x7F) return false;
  }
  return true;
}

void ReapEndedChildren() {
  for (size_t i = 0; i < g_children.size();) {
    int status = 0;
    const pid_t done = waitpid(g_children[i], &status, WNOHANG);
    if (done == 0) {
      ++i;
    } else {
      // Ended, or no longer ours to wait for.
      g_children.erase(g_children.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

// The opener in a process group of its own with the default signal dispositions and nothing
// blocked, so that the game's handling of quit signals is not passed on to the browser.
bool Spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return false;
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t child = 0;
  const int failed = posix_spawnp(&child, kOpener, nullptr, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) return false;
  g_children.push_back(child);
  return true;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT) {
  if (!IsEmpty(operation) && std::string_view(operation) != "open") return Result(SE_ERR_NOASSOC);
  if (!IsEmpty(parameters) || !IsEmpty(directory) || !file) return Result(SE_ERR_NOASSOC);
  if (!IsWebAddress(file)) return Result(SE_ERR_NOASSOC);
  std::vector<std::string> argv;
  argv.emplace_back(kOpener);
  argv.push_back(cp932::ToUtf8(file));

  if (platform::test::IsEnabled()) {
    // Tests never start a browser: the launcher sees what would have started. It is called
    // outside the lock, so that it may install another.
    platform::test::ShellLauncher launcher;
    {
      std::lock_guard<std::mutex> hold(g_lock);
      launcher = g_launcher;
    }
    return Result(launcher && launcher(argv) ? kStarted : SE_ERR_FNF);
  }
  std::lock_guard<std::mutex> hold(g_lock);
  ReapEndedChildren();
  return Result(Spawn(argv) ? kStarted : SE_ERR_FNF);
}

namespace platform::test {

void SetShellLauncher(ShellLauncher launcher) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_launcher = std::move(launcher);
}

}  // namespace platform::test

namespace platform::internal {

void ResetTestShell() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_launcher = nullptr;
}

}  // namespace platform::internal
