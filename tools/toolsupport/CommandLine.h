// The command lines of the authoring tools: --help, flags, options with a value, operands,
// and the one way each tool reports a failure.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tools {

struct CommandLine {
  std::set<std::string> flags;
  std::map<std::string, std::string> values;
  std::vector<std::string> operands;

  bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
  std::string Value(const std::string& option, const std::string& fallback) const {
    auto it = values.find(option);
    return it == values.end() ? fallback : it->second;
  }
};

// Parses argv. Answers -1 to go on, or the exit code to end with: 0 after printing the usage
// for --help, 2 after reporting an unknown option or a missing value.
int ParseCommandLine(const char* tool, const char* usage, int argc, char** argv, const std::set<std::string>& flags,
                     const std::set<std::string>& valued, CommandLine& out);

// "tool: message" on standard error; answers 1, the exit code of a failed run.
int Fail(const char* tool, const std::string& message);
// "tool: message", a blank line and the usage on standard error; answers 2, the exit code of
// a wrong command line.
int UsageError(const char* tool, const char* usage, const std::string& message);

}  // namespace tools
