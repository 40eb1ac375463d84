/*
 * Exercises the named mutexes and the critical section through the calls a program makes. The
 * mutex tests share a fixture that points XDG_RUNTIME_DIR at a fresh folder before each body runs
 * and deletes that folder afterwards, so the lock names of one test cannot meet those of another.
 * The critical section needs no folder and is tried with a second thread instead.
 */
#include "platform/system/Sync.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class SyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of each test's own: ctest runs tests side by side, and the locks are real.
    m_dir = fs::temp_directory_path() / ("sync-runtime-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_dir);
    // The last argument replaces a value already set, so the session's own runtime folder is not
    // used.
    setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path m_dir;
};

TEST_F(SyncTest, NamedMutexIsAnAtomicTryLock) {
  EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Test_XQ_app"), nullptr);
  HANDLE first = CreateMutexA(nullptr, FALSE, "Test_XQ_app");
  ASSERT_NE(first, nullptr);
  // Both creations below give a non-null handle; only the last error tells a new mutex from an
  // existing one, so it is read before any other call can change it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

  HANDLE opened = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Test_XQ_app");
  EXPECT_NE(opened, nullptr);
  CloseHandle(opened);

  HANDLE second = CreateMutexA(nullptr, FALSE, "Test_XQ_app");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(second);
  // The probe and the refused attempt did not take the lock from its holder.
  EXPECT_NE(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Test_XQ_app"), nullptr);

  EXPECT_TRUE(ReleaseMutex(first));
  EXPECT_TRUE(CloseHandle(first));
  EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Test_XQ_app"), nullptr);
  HANDLE again = CreateMutexA(nullptr, FALSE, "Test_XQ_app");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(again);
}

TEST_F(SyncTest, MutexNamesStayInsideTheRuntimeFolder) {
  HANDLE m = CreateMutexA(nullptr, FALSE, "..\\..\\escape/x");
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(fs::exists(m_dir.parent_path() / "escape"));
  int inside = 0;
  for (auto& e : fs::directory_iterator(m_dir)) inside += e.path().filename().string().find('/') == std::string::npos;
  EXPECT_GE(inside, 1);
  CloseHandle(m);
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);  // the same thread enters again
  int shared = 0;
  std::thread other([&] {
    EnterCriticalSection(&cs);
    shared = 2;
    LeaveCriticalSection(&cs);
  });
  shared = 1;
  LeaveCriticalSection(&cs);
  // Two enters need two leaves: after the first leave the other thread is still shut out, so its 2
  // cannot have arrived.
  EXPECT_EQ(shared, 1);
  LeaveCriticalSection(&cs);
  // Joining comes before the last read and the delete, as the thread still uses both variables.
  other.join();
  EXPECT_EQ(shared, 2);
  DeleteCriticalSection(&cs);
}

}  // namespace
