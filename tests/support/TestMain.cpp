// The main of every test program: runs headless unless the caller chose drivers itself, and
// with a runtime folder of its own, so that the instance locks of test programs that ctest
// runs side by side never meet (a test that needs another folder still sets its own).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string pattern = (std::filesystem::temp_directory_path() / "corvinwick-test-XXXXXX").string();
  const char* runtime = mkdtemp(pattern.data());
  if (runtime) setenv("XDG_RUNTIME_DIR", runtime, 1);
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  if (runtime) {
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
  }
  return result;
}
