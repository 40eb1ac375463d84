// The program's life as a process: the single-instance rule, the launcher's lock, and the
// roads by which a running game ends with exit code 0.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "GameDataFolder.h"
#include "ProgramProcess.h"
#include "platform/system/Sync.h"

namespace {

namespace fs = std::filesystem;

class InstanceTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // A game that starts and runs until it is ended.
    ASSERT_TRUE(game_data::WriteCompleteGame(GameFolder()));
  }

  std::string Game() const { return GameFolder().string(); }

  // Waits until a running instance holds the game's lock.
  static bool WaitForGameLock(ProgramProcess& p) {
    for (int i = 0; i < 1000; ++i) {
      if (HANDLE h = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Corvinwick_XQ_app")) {
        CloseHandle(h);
        return true;
      }
      if (!p.Running()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

const char kRunning[] = "既にゲームが起動されています。";
const char kLauncher[] = "起動メニューが起動されています、起動メニューを終了して再度起動して下さい。";
const char kCaption[] = "「Corvinwick-体験版-」";

TEST_F(InstanceTest, SecondInstanceIsRefusedAndTheFirstEndsOnSigterm) {
  ProgramProcess first(Game(), Runtime());
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(WaitForGameLock(first)) << first.Stderr();

  ProgramProcess second(Game(), Runtime());
  ASSERT_TRUE(second.Start({"--ignored", "arguments"}));
  EXPECT_EQ(second.Wait(20000), 0);
  std::string err = second.Stderr();
  EXPECT_NE(err.find(kRunning), std::string::npos) << err;
  EXPECT_NE(err.find(kCaption), std::string::npos) << err;
  EXPECT_TRUE(first.Running());

  first.Signal(SIGTERM);
  EXPECT_EQ(first.Wait(20000), 0) << first.Stderr();
  // After the end the lock is gone, so the game may start again at once.
  HANDLE h = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Corvinwick_XQ_app");
  EXPECT_EQ(h, nullptr);
  if (h) CloseHandle(h);
}

TEST_F(InstanceTest, LauncherLockShowsOnlyTheLauncherMessage) {
  HANDLE launcher = CreateMutexA(nullptr, FALSE, "Corvinwick_XQ_menu");
  ASSERT_NE(launcher, nullptr);
  ProgramProcess p(Game(), Runtime());
  ASSERT_TRUE(p.Start());
  EXPECT_EQ(p.Wait(20000), 0);
  std::string err = p.Stderr();
  EXPECT_NE(err.find(kLauncher), std::string::npos) << err;
  EXPECT_EQ(err.find(kRunning), std::string::npos) << err;
  CloseHandle(launcher);
}

TEST_F(InstanceTest, InterruptEndsTheGameNormally) {
  ProgramProcess p(Game(), Runtime());
  ASSERT_TRUE(p.Start());
  ASSERT_TRUE(WaitForGameLock(p)) << p.Stderr();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a few frames
  EXPECT_TRUE(p.Running());
  p.Signal(SIGINT);
  EXPECT_EQ(p.Wait(20000), 0) << p.Stderr();
}

}  // namespace
