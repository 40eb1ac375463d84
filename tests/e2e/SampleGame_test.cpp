// The program on the sample game's data, as scripts/play runs it: start-up goes through
// without a message box or an error-log line, the game runs, and it ends on the normal road.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "ProgramProcess.h"
#include "platform/system/Sync.h"

namespace {

namespace fs = std::filesystem;

TEST(SampleGame, StartsWithoutAnyErrorAndEndsNormally) {
  fs::path data = CORVINWICK_SAMPLE_DATA_DIR;
  if (!fs::exists(data / "msg.arc")) GTEST_SKIP() << "the sample data is not built in " << data;
  fs::path dir = fs::temp_directory_path() / ("corvinwick-sample-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "run");
  // A copy: the game writes its save and system folders beside its data.
  fs::copy(data, dir / "game", fs::copy_options::recursive);
  setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);

  ProgramProcess game((dir / "game").string(), (dir / "run").string());
  ASSERT_TRUE(game.Start());
  bool locked = false;
  for (int i = 0; i < 1000 && !locked; ++i) {
    if (HANDLE h = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Corvinwick_XQ_app")) {
      CloseHandle(h);
      locked = true;
    } else if (!game.Running()) {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ASSERT_TRUE(locked) << game.Stderr();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // start-up and some frames
  EXPECT_TRUE(game.Running()) << game.Stderr();
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(20000), 0);
  EXPECT_EQ(game.Stderr(), "");  // a message box would be written here
  EXPECT_FALSE(fs::exists(dir / "game" / "GameErrorLog.txt"));
  fs::remove_all(dir);
}

}  // namespace
