/*
 * Sorts a tool's arguments into flags, options with a value and operands, and prints its errors; a
 * wrong command line ends with code 2 through UsageError, a failed run with 1 through Fail.
 */
#include "tools/toolsupport/CommandLine.h"

#include <cstdio>

namespace tools {

int ParseCommandLine(const char* tool, const char* usage, int argc, char** argv, const std::set<std::string>& flags,
                     const std::set<std::string>& valued, CommandLine& out) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage, stdout);
      return 0;
    }
    if (flags.count(arg)) {
      out.flags.insert(arg);
    } else if (valued.count(arg)) {
      if (i + 1 >= argc) return UsageError(tool, usage, arg + " needs a value");
      // The next argument is taken as it stands, even with a leading dash; a repeated option keeps
      // its last value.
      out.values[arg] = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError(tool, usage, "unknown option " + arg);
    } else {
      // A lone "-" lands here too.
      out.operands.push_back(arg);
    }
  }
  return -1;
}

int Fail(const char* tool, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
  return 1;
}

int UsageError(const char* tool, const char* usage, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n\n%s", tool, message.c_str(), usage);
  return 2;
}

}  // namespace tools
