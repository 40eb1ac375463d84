/*
 * Spawns the program under test with a controlled environment and tracks it by process id. Start
 * builds the environment and arguments, and sends standard error to a file that Stderr reads back.
 * Wait polls for the exit and reaps the child; Running and the destructor go through it, so m_pid
 * is positive only while an unreaped child exists.
 */
#include "ProgramProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

ProgramProcess::ProgramProcess(const std::string& workDir, const std::string& runtimeDir)
    : m_workDir(workDir), m_runtimeDir(runtimeDir) {
  static int counter = 0;
  m_stderrPath = workDir + "/stderr-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".txt";
}

ProgramProcess::~ProgramProcess() {
  if (Running()) {
    kill(m_pid, SIGKILL);
    Wait(5000);
  }
}

bool ProgramProcess::Start(const std::vector<std::string>& args) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    // Inherited values are dropped first, so the entries added below are the only ones with these
    // names.
    if (v.rfind("XDG_RUNTIME_DIR=", 0) == 0 || v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
        v.rfind("SDL_VIDEODRIVER=", 0) == 0 || v.rfind("SDL_AUDIODRIVER=", 0) == 0)
      continue;
    env.push_back(v);
  }
  env.push_back("XDG_RUNTIME_DIR=" + m_runtimeDir);
  if (m_xDisplay.empty()) {
    env.push_back("SDL_VIDEODRIVER=dummy");
  } else {
    env.push_back("DISPLAY=" + m_xDisplay);
  }
  env.push_back("SDL_AUDIODRIVER=dummy");
  std::vector<char*> envp;
  // These pointers lead into the strings of env, so env must not grow or change until posix_spawn
  // has returned.
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStore = {CORVINWICK_EXE};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, m_workDir.c_str());
  posix_spawn_file_actions_addopen(&actions, 2, m_stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  int rc = posix_spawn(&m_pid, CORVINWICK_EXE, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) m_pid = -1;
  return rc == 0;
}

int ProgramProcess::Wait(int ms) {
  if (m_pid < 0) return m_status;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int status = 0;
    pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
      // Once reaped, the id may be reused by the system; clearing it keeps Signal and the
      // destructor from hitting another process.
      m_pid = -1;
      // Exit code 3 gives 3; death by SIGKILL gives -1.
      m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return m_status;
    }
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void ProgramProcess::Signal(int sig) {
  if (m_pid > 0) kill(m_pid, sig);
}

// Wait also answers -1 for a child killed by a signal, but has then cleared m_pid, so the second
// check tells the two apart.
bool ProgramProcess::Running() { return m_pid > 0 && Wait(0) == -1 && m_pid > 0; }

std::string ProgramProcess::Stderr() const {
  std::ifstream in(m_stderrPath);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
