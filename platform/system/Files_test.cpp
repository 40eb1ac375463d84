/*
 * Runs the Win32-style file calls against the real file system and checks their results together
 * with the codes GetLastError gives. The fixture makes a fresh folder under the temp directory the
 * current one, so the relative names in the tests land there. Several tests create a name in one
 * case and reach it in another, because lookups ignore ASCII case. The current directory belongs
 * to the whole process, so these tests cannot run on parallel threads of one process.
 */
#include "platform/system/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_old = fs::current_path();
    // The test's own name keeps the folders of different tests apart; removing the folder first
    // clears what an aborted run left behind.
    m_dir = fs::temp_directory_path() / ("files-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    fs::current_path(m_dir);
  }
  void TearDown() override {
    // The folder is left before it is deleted; otherwise the process would stand in a removed
    // directory and the next current_path() call would fail.
    fs::current_path(m_old);
    fs::remove_all(m_dir);
  }
  static bool WriteAll(const char* name, const std::string& data) {
    HANDLE f = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    CloseHandle(f);
    // A short write counts as failure too, so a test never goes on with a truncated file.
    return ok && written == data.size();
  }
  fs::path m_old, m_dir;
};

TEST_F(FilesTest, WriteReadSeekAndSize) {
  ASSERT_TRUE(CreateDirectoryA("sys", nullptr));
  ASSERT_TRUE(WriteAll("sys\\option.dat", "0123456789"));
  HANDLE f = CreateFileA("SYS\\Option.DAT", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  // Starts nonzero so that the later zero proves the call wrote the high half.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(f, &high), 10u);
  EXPECT_EQ(high, 0u);
  // Four back from the end of ten bytes is offset 6, which leaves "6789" to read.
  EXPECT_EQ(SetFilePointer(f, -4, nullptr, FILE_END), 6u);
  char buf[16] = {};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(f, buf, sizeof buf, &read, nullptr));  // a short read at the end succeeds
  EXPECT_EQ(read, 4u);
  EXPECT_EQ(std::string(buf, read), "6789");
  // At the end of the file a read still succeeds; only the count of zero tells the caller.
  EXPECT_TRUE(ReadFile(f, buf, sizeof buf, &read, nullptr));
  EXPECT_EQ(read, 0u);
  EXPECT_TRUE(CloseHandle(f));
  EXPECT_FALSE(CloseHandle(f));  // a stale handle is refused, not freed twice
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FilesTest, OpeningMissingFilesAndFolders) {
  EXPECT_EQ(CreateFileA("missing.arc", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesA("missing.arc"), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(CreateDirectoryA("movie", nullptr));
  EXPECT_FALSE(CreateDirectoryA("movie", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(GetFileAttributesA("MOVIE"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(CreateFileA("movie", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  // The first call creates x.dat, so the identical second call must fail, with ERROR_FILE_EXISTS
  // rather than the ERROR_ALREADY_EXISTS that CreateDirectoryA gives.
  EXPECT_EQ(CreateFileA("x.dat", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr) == INVALID_HANDLE_VALUE, false);
  EXPECT_EQ(CreateFileA("x.dat", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
}

TEST_F(FilesTest, MoveFileRefusesAnExistingTargetUnlessAskedToReplace) {
  ASSERT_TRUE(WriteAll("a.tmp", "new"));
  ASSERT_TRUE(WriteAll("a.sav", "old"));
  EXPECT_FALSE(MoveFileA("a.tmp", "a.sav"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileExA("a.tmp", "a.sav", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetFileAttributesA("a.tmp"), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(WriteAll("b.tmp", "b"));
  EXPECT_TRUE(MoveFileA("b.tmp", "b.sav"));
  EXPECT_TRUE(DeleteFileA("B.SAV"));
  EXPECT_FALSE(DeleteFileA("b.sav"));
}

TEST_F(FilesTest, CurrentDirectoryUsesBackslashesAndReportsTheSizeItNeeds) {
  // The size query counts the terminating null while a successful call does not: a path of 20
  // characters gives 21 here and 20 below.
  DWORD needed = GetCurrentDirectoryA(0, nullptr);
  std::string expected = m_dir.string();
  ASSERT_EQ(needed, expected.size() + 1);
  std::vector<char> buf(needed);
  EXPECT_EQ(GetCurrentDirectoryA(needed, buf.data()), expected.size());
  for (char& c : expected) {
    if (c == '/') c = '\\';
  }
  EXPECT_EQ(std::string(buf.data()), expected);
  char tiny[4];
  // A buffer that is too small gets the needed size as the answer, so a caller detects it by a
  // result larger than what it passed.
  EXPECT_EQ(GetCurrentDirectoryA(sizeof tiny, tiny), needed);
  ASSERT_TRUE(CreateDirectoryA("sub", nullptr));
  EXPECT_TRUE(SetCurrentDirectoryA("SUB"));
  EXPECT_EQ(fs::current_path(), m_dir / "sub");
}

}  // namespace
