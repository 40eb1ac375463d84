/*
 * Checks which requests ShellExecuteA accepts and exactly which arguments the opener receives.
 * Most tests open a test-mode Session and install a Launches recorder, which stands in for
 * starting a process and notes each argument list. The last test switches the test mode off and
 * lets a script named xdg-open, found through PATH, record what it was given.
 */
#include "platform/system/ShellExecute.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "platform/system/TestModeShellExecute.h"

namespace {

// The handle carries a plain number, compared against 32 or an SE_ERR_ code.
uintptr_t Code(HINSTANCE result) { return reinterpret_cast<uintptr_t>(result); }

std::string Sj(const char* text) { return text; }
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Every launch the test mode would have started.
struct Launches {
  std::vector<std::vector<std::string>> seen;
  // What the launcher reports back; false plays an opener that could not start.
  bool answer = true;
  void Install() {
    // The lambda captures this, so the object must stay alive and in place for as long as a call
    // can reach the launcher.
    platform::test::SetShellLauncher([this](const std::vector<std::string>& argv) {
      seen.push_back(argv);
      return answer;
    });
  }
};

TEST(ShellExecute, AWebAddressReachesTheOpenerAsItsOneArgument) {
  platform::test::Session session;
  Launches launches;
  launches.Install();
  // The second address mixes an upper-case scheme with characters a shell would act on; it must
  // arrive byte for byte, its scheme not lowered.
  const char* addresses[] = {"http://www.example.com/", "HTTPS://a.example/p?q=1&r=$(id);x", "http://h/~a%20b"};
  for (const char* address : addresses) {
    launches.seen.clear();
    EXPECT_GT(Code(ShellExecuteA(nullptr, nullptr, address, nullptr, nullptr, 1)), 32u) << address;
    ASSERT_EQ(launches.seen.size(), 1u) << address;
    EXPECT_EQ(launches.seen[0], (std::vector<std::string>{"xdg-open", address}));
  }
  // The "open" verb and empty parameters are the same request.
  launches.seen.clear();
  EXPECT_GT(Code(ShellExecuteA(nullptr, "open", "http://a.example", "", "", 1)), 32u);
  EXPECT_EQ(launches.seen.size(), 1u);
}

TEST(ShellExecute, CP932TextInTheAddressReachesTheOpenerAsUtf8) {
  platform::test::Session session;
  Launches launches;
  launches.Install();
  const std::string address = Sj(u8"http://example.jp/日本"_sj);
  EXPECT_GT(Code(ShellExecuteA(nullptr, nullptr, address.c_str(), nullptr, nullptr, 1)), 32u);
  ASSERT_EQ(launches.seen.size(), 1u);
  // Entry 0 is the opener's name, so the converted address is entry 1.
  EXPECT_EQ(launches.seen[0][1], Utf8(u8"http://example.jp/日本"));
}

TEST(ShellExecute, AnythingButAPlainWebAddressIsRefusedAndStartsNothing) {
  platform::test::Session session;
  Launches launches;
  launches.Install();
  struct Case {
    const char* operation;
    const char* file;
    const char* parameters;
  } cases[] = {
      {nullptr, "ftp://a.example/", nullptr},  {nullptr, "file:///etc/passwd", nullptr},
      {nullptr, "-e", nullptr},                {nullptr, "/usr/bin/xterm", nullptr},
      {nullptr, "http://", nullptr},           {nullptr, "https://", nullptr},
      {nullptr, "http://a b.example", nullptr}, {nullptr, "http://a\tb", nullptr},
      {nullptr, "http://a\x7f", nullptr},      {nullptr, "http://a\r\nb", nullptr},
      {nullptr, "", nullptr},                  {nullptr, nullptr, nullptr},
      {"print", "http://a.example", nullptr},  {"explore", "http://a.example", nullptr},
      {nullptr, "http://a.example", "--new-window"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Code(ShellExecuteA(nullptr, c.operation, c.file, c.parameters, nullptr, 1)),
              static_cast<uintptr_t>(SE_ERR_NOASSOC))
        << (c.file ? c.file : "(null)");
  }
  EXPECT_TRUE(launches.seen.empty());
}

TEST(ShellExecute, InTheTestModeNothingStartsWithoutALauncherAndAResetRemovesIt) {
  // Declared outside the inner block so that the recorder outlives the first session and can still
  // be counted after the second.
  Launches launches;
  {
    platform::test::Session session;
    // The address itself is acceptable, so the answer is SE_ERR_FNF, not the SE_ERR_NOASSOC of a
    // refused request.
    EXPECT_EQ(Code(ShellExecuteA(nullptr, nullptr, "http://a.example", nullptr, nullptr, 1)),
              static_cast<uintptr_t>(SE_ERR_FNF));
    launches.Install();
    launches.answer = false;
    EXPECT_EQ(Code(ShellExecuteA(nullptr, nullptr, "http://a.example", nullptr, nullptr, 1)),
              static_cast<uintptr_t>(SE_ERR_FNF))
        << "a launcher that could not start is a failure";
  }
  platform::test::Session next;
  EXPECT_EQ(Code(ShellExecuteA(nullptr, nullptr, "http://a.example", nullptr, nullptr, 1)),
            static_cast<uintptr_t>(SE_ERR_FNF));
  // The recorder would also have answered false, so the result code alone cannot show that it was
  // removed. The count does: it stays at the one launch from the first session.
  EXPECT_EQ(launches.seen.size(), 1u);
}

// Outside the test mode the real opener is started: here one of the test's own, found first on
// the search path, that writes down the arguments it was given. Characters a shell would act
// on arrive as they were written.
TEST(ShellExecute, TheRealOpenerIsStartedWithoutAShell) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "shell-execute-test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path out = dir / "args.txt";
  const fs::path marker = dir / "marker";
  {
    std::ofstream script(dir / "xdg-open");
    // The script writes the argument count and then each argument on its own line. It writes to
    // args.tmp and renames it afterwards, so the waiting loop below never finds a half-written
    // args.txt.
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << (dir / "args.tmp").string() << "\"\nmv \""
           << (dir / "args.tmp").string() << "\" \"" << out.string() << "\"\n";
  }
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  const char* oldPath = getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  // Putting the folder first makes the search find this script before an installed opener.
  setenv("PATH", (dir.string() + ":" + saved).c_str(), 1);
  platform::test::Enable(false);

  // ${IFS} takes the place of a blank, which the address check would refuse. If a shell expanded
  // this text, touch would create the marker file.
  const std::string address = "http://a.example/x;touch${IFS}" + marker.string() + "&y=$(touch${IFS}" +
                              marker.string() + ")";
  const uintptr_t result = Code(ShellExecuteA(nullptr, nullptr, address.c_str(), nullptr, nullptr, 1));
  // The search for the opener is over once the call returns, so PATH can be restored before the
  // script has finished.
  setenv("PATH", saved.c_str(), 1);
  EXPECT_GT(result, 32u);
  // ShellExecuteA does not wait for the opener, so the test polls for up to 500 times 10 ms, about
  // five seconds.
  for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out);
  const std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The leading 1 proves that the whole address arrived as a single argument.
  EXPECT_EQ(args, "1\n" + address + "\n");
  EXPECT_FALSE(fs::exists(marker));
  fs::remove_all(dir);
}

}  // namespace
