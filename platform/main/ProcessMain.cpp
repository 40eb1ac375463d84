// The process start: quit signals on the program's close road, then the program's entry.
#include <signal.h>

#include <atomic>
#include <string>

#include "platform/base/Cp932.h"
#include "platform/base/Entry.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace {

// Any non-null address serves as the module's instance handle: there is one module.
constinit char g_module = 0;

std::atomic<int> g_quitSignals{0};

// The first SIGTERM or SIGINT asks every top-level window to close, so that the program
// saves its data on the way out; a second one ends the process at once (a program that
// no longer looks at its messages can still be stopped).
void OnQuitSignal(int signal) {
  if (g_quitSignals.fetch_add(1) > 0) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  platform::WindowSystem::NoteQuitSignal();
}

void InstallQuitSignals() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  InstallQuitSignals();
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  // The arguments arrive in UTF-8; a character CP932 lacks becomes '?'.
  std::string cmdLine;
  cp932::FromUtf8(line, cmdLine);
  return WinMain(reinterpret_cast<HINSTANCE>(&g_module), nullptr, cmdLine.data(), SW_SHOWDEFAULT);
}
