// Runs the real program as a child process in a folder of its own, with its own runtime
// folder for the instance locks, and collects what it writes to standard error. It runs
// headless (SDL's dummy drivers) unless it is given an X display.
#pragma once

#include <string>
#include <vector>

class ProgramProcess {
 public:
  ProgramProcess(const std::string& workDir, const std::string& runtimeDir);
  ~ProgramProcess();
  // The program shows its window on this X display instead of SDL's dummy driver (call
  // before Start).
  void UseXDisplay(const std::string& display) { m_xDisplay = display; }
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
  std::string m_xDisplay;
  int m_pid = -1;
  int m_status = -1;
};
