/*
 * Checks file attributes and file-time conversion against real files and known dates. The fixture
 * gives each of its tests a fresh temporary folder and makes it the current one, so names can be
 * passed relative to it, and afterwards returns to the old folder. The calendar and zone tests
 * need no files and build their times straight from tick counts. The zone test changes the
 * process's TZ setting and puts it back at its end.
 */
#include "platform/system/FileInfo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

uint64_t Ticks(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }
FILETIME FileTime(uint64_t ticks) { return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}; }

class FileInfoTest : public ::testing::Test {
 protected:
  // The folder carries the test's name, so tests of this fixture do not share files. Remains of an
  // interrupted run are removed first.
  void SetUp() override {
    m_old = fs::current_path();
    m_dir = fs::temp_directory_path() /
            ("fileinfo-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "sys");
    fs::current_path(m_dir);
    std::ofstream(m_dir / "Data.arc", std::ios::binary) << "12345";
  }
  // The old folder becomes current again before the temporary one is deleted, so the process is
  // not left in a folder that no longer exists.
  void TearDown() override {
    fs::current_path(m_old);
    fs::remove_all(m_dir);
  }
  fs::path m_old, m_dir;
};

TEST_F(FileInfoTest, AttributesSizeAndWriteTime) {
  // 2024-03-15 12:34:56 UTC, a Friday.
  timespec times[2] = {{1710506096, 0}, {1710506096, 0}};
  // Sets both the access and the write time, which makes the expected ticks fixed: (1710506096 +
  // 11644473600) * 10000000 = 133549796960000000.
  ASSERT_EQ(utimensat(AT_FDCWD, (m_dir / "Data.arc").c_str(), times, 0), 0);

  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExA("data.ARC", GetFileExInfoStandard, &data));  // the case is folded
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(Ticks(data.ftLastWriteTime), 133549796960000000ull);

  SYSTEMTIME st{};
  ASSERT_TRUE(FileTimeToSystemTime(&data.ftLastWriteTime, &st));
  EXPECT_EQ(st.wYear, 2024);
  EXPECT_EQ(st.wMonth, 3);
  EXPECT_EQ(st.wDay, 15);
  EXPECT_EQ(st.wDayOfWeek, 5);
  EXPECT_EQ(st.wHour, 12);
  EXPECT_EQ(st.wMinute, 34);
  EXPECT_EQ(st.wSecond, 56);

  // data still holds the file's values here, so a size of 0 shows that the folder's size was
  // really written over the earlier 5.
  ASSERT_TRUE(GetFileAttributesExA("sys", GetFileExInfoStandard, &data));
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(data.nFileSizeLow, 0u);

  // Clearing the last error first ensures that the code read below comes from this failure.
  SetLastError(0);
  EXPECT_FALSE(GetFileAttributesExA("missing.arc", GetFileExInfoStandard, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The file exists, so only the unknown level can make this call fail.
  EXPECT_FALSE(GetFileAttributesExA("Data.arc", static_cast<GET_FILEEX_INFO_LEVELS>(1), &data));
  EXPECT_FALSE(GetFileAttributesExA(nullptr, GetFileExInfoStandard, &data));
}

TEST(FileTimeTest, CalendarFields) {
  struct Case {
    uint64_t ticks;
    WORD year, month, day, weekday, hour, minute, second, ms;
  } cases[] = {
      {0, 1601, 1, 1, 1, 0, 0, 0, 0},                                 // the first instant, a Monday
      {116444736000000000ull, 1970, 1, 1, 4, 0, 0, 0, 0},             // a Thursday
      {133537247991230000ull, 2024, 2, 29, 4, 23, 59, 59, 123},       // a leap day, with milliseconds
  };
  // The tick count is printed with a failed check to tell which row it came from.
  for (const Case& c : cases) {
    FILETIME ft = FileTime(c.ticks);
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st)) << c.ticks;
    EXPECT_EQ(st.wYear, c.year) << c.ticks;
    EXPECT_EQ(st.wMonth, c.month) << c.ticks;
    EXPECT_EQ(st.wDay, c.day) << c.ticks;
    EXPECT_EQ(st.wDayOfWeek, c.weekday) << c.ticks;
    EXPECT_EQ(st.wHour, c.hour) << c.ticks;
    EXPECT_EQ(st.wMinute, c.minute) << c.ticks;
    EXPECT_EQ(st.wSecond, c.second) << c.ticks;
    EXPECT_EQ(st.wMilliseconds, c.ms) << c.ticks;
  }
  // The top bit puts this count above the largest accepted time, so the call must refuse it.
  FILETIME tooLate = FileTime(0x8000000000000000ull);
  SYSTEMTIME st{};
  EXPECT_FALSE(FileTimeToSystemTime(&tooLate, &st));
}

TEST(FileTimeTest, LocalTimeIsShiftedByTheZone) {
  // getenv's pointer may become stale once setenv runs, so the text is copied. Later, old serves
  // only to tell whether TZ was set at all.
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  // POSIX zone strings count westward, so -9 means nine hours ahead of UTC.
  setenv("TZ", "JST-9", 1);
  // localtime_r need not reread TZ by itself; tzset makes the new zone take effect.
  tzset();
  FILETIME utc = FileTime(133549796960000000ull);  // 2024-03-15 12:34:56 UTC
  FILETIME local{};
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  SYSTEMTIME st{};
  // FileTimeToSystemTime applies no zone, so the shifted count reads out as local time: 12:34 + 9
  // h = 21:34.
  ASSERT_TRUE(FileTimeToSystemTime(&local, &st));
  EXPECT_EQ(st.wDay, 15);
  EXPECT_EQ(st.wHour, 21);
  EXPECT_EQ(st.wMinute, 34);
  // Past midnight in the zone: the next day, a Saturday.
  FILETIME late = FileTime(133549796960000000ull + 6ull * 3600 * 10000000);
  // Six hours later is 18:34 UTC, and nine more make 03:34 on the 16th.
  ASSERT_TRUE(FileTimeToLocalFileTime(&late, &local));
  ASSERT_TRUE(FileTimeToSystemTime(&local, &st));
  EXPECT_EQ(st.wDay, 16);
  EXPECT_EQ(st.wDayOfWeek, 6);
  EXPECT_EQ(st.wHour, 3);
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  // Lets later tests in the same process see the restored zone.
  tzset();
}

}  // namespace
