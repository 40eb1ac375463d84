// The shell side of the platform's test mode (platform/base/TestMode.h): in the test mode
// ShellExecuteA never starts a program. A test installs a launcher that is handed what would
// have been started; without one every open fails as an opener that could not be started.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::test {

// The program and its arguments (argv[0] is the program's name, "xdg-open"); answers true
// when it "started". A session's reset removes it.
using ShellLauncher = std::function<bool(const std::vector<std::string>& argv)>;
void SetShellLauncher(ShellLauncher launcher);

}  // namespace platform::test
