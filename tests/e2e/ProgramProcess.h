// Runs the real program as a child process in a folder of its own, with its own runtime
// folder for the instance locks, and collects what it writes to standard error.
#pragma once

#include <string>
#include <vector>

class ProgramProcess {
 public:
  ProgramProcess(const std::string& workDir, const std::string& runtimeDir);
  ~ProgramProcess();
  bool Start(const std::vector<std::string>& args = {});
  // Waits up to `ms` for the exit; answers the exit code, or -1 (still running or killed).
  int Wait(int ms);
  void Signal(int sig);
  bool Running();
  std::string Stderr() const;

 private:
  std::string m_workDir;
  std::string m_runtimeDir;
  std::string m_stderrPath;
  int m_pid = -1;
  int m_status = -1;
};
