/*
 * Runs the error log against a real file, a real window title and the message boxes that test mode
 * collects. The fixture fixes the local time, so expected lines can be written out in full with
 * their 19-byte stamp. A test passes the backslash path to Init, logs, then reads the result back
 * through FileText, Title or TakeMessageBoxes. Title needs MakeWindow to have run first.
 */
#include "game/app/CErrorLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "platform/window/Window.h"

namespace {

// Leaves every message to the default procedure, which in Win32 also keeps the title text that
// Title reads back.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class CErrorLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::Enable();
    // Month, day, hour and minute are single digits, so the zero padding shows: 3 becomes "03".
    // The 41 seconds must not appear in a line.
    platform::test::SetLocalTime(2024, 3, 9, 7, 5, 41);
    // Drops boxes left from before, so that a test counts its own alone.
    platform::test::TakeMessageBoxes();
    // The random number keeps test runs that overlap out of each other's folder.
    m_folder = std::filesystem::temp_directory_path() /
               ("corvinwick-errorlog-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(m_folder);
    m_hostPath = m_folder / "GameErrorLog.txt";
    m_path = m_hostPath.string();
    for (char& c : m_path) {
      if (c == '/') c = '\\';
    }
  }
  void TearDown() override {
    if (m_window) DestroyWindow(m_window);
    std::error_code ignored;
    // With an error code passed in, a failed removal does not throw out of the teardown.
    std::filesystem::remove_all(m_folder, ignored);
    platform::test::Enable(false);
  }

  // The result of RegisterClassA is not checked: in Win32 a second registration of the same name
  // in one process fails, and the first class still serves.
  HWND MakeWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "ErrorLogTestWindow";
    RegisterClassA(&wc);
    m_window = CreateWindowExA(0, "ErrorLogTestWindow", "title", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
    return m_window;
  }

  // Binary mode keeps the CR LF pairs visible to the comparisons. A file that does not exist reads
  // as an empty string.
  std::string FileText() const {
    std::ifstream in(m_hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string Title() const {
    char text[512] = {};
    GetWindowTextA(m_window, text, sizeof(text));
    return text;
  }

  std::filesystem::path m_folder;
  std::filesystem::path m_hostPath;
  std::string m_path;
  HWND m_window = nullptr;
};

TEST_F(CErrorLogTest, AppendsTimeStampedLinesEndingInCrLf) {
  CErrorLog log;
  ASSERT_EQ(log.Init(1, nullptr, m_path.c_str()), 1);
  EXPECT_EQ(log.Report(u8"既読情報が一致しませんので、既読情報を初期化します"_sj, 1), 1);
  EXPECT_EQ(log.Report("second", 1), 1);
  const std::string expected = std::string("2024/03/09 07:05 : ") + u8"既読情報が一致しませんので、既読情報を初期化します"_sj +
                               "\r\n2024/03/09 07:05 : second\r\n";
  EXPECT_EQ(FileText(), expected);
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
}

TEST_F(CErrorLogTest, FileErrorsNameTheFileInBrackets) {
  CErrorLog log;
  log.Init(1, nullptr, m_path.c_str());
  log.ReportFile(u8"[×]ファイルがアーカイブファイル内に見つかりませんでした"_sj, "bg_room01.png", 1);
  EXPECT_EQ(FileText(), std::string("2024/03/09 07:05 : ") + u8"[×]ファイルがアーカイブファイル内に見つかりませんでした"_sj +
                            " [bg_room01.png]\r\n");
}

TEST_F(CErrorLogTest, WindowTitleShowsTheLatestLine) {
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  CErrorLog log;
  log.Init(1, window, m_path.c_str());
  log.Report("first", 1);
  EXPECT_EQ(Title(), "2024/03/09 07:05 : first");
  platform::test::SetLocalTime(2024, 12, 31, 23, 59, 0);
  log.Report("later", 1);
  EXPECT_EQ(Title(), "2024/12/31 23:59 : later");
}

TEST_F(CErrorLogTest, ModeZeroAlsoShowsABox) {
  HWND window = MakeWindow();
  CErrorLog log;
  log.Init(0, window, m_path.c_str());
  log.Report("boxed", 1);
  auto boxes = platform::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, window);
  EXPECT_EQ(boxes[0].text, "2024/03/09 07:05 : boxed");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
  EXPECT_EQ(FileText(), "2024/03/09 07:05 : boxed\r\n");
}

// An unset log has mode 0 and an empty path, so Report shows the box and AppendLine skips the
// file.
TEST_F(CErrorLogTest, ReportBeforeInitShowsAnOwnerlessBoxAndWritesNoFile) {
  CErrorLog log;
  EXPECT_EQ(log.Report("early", 1), 1);
  auto boxes = platform::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].text, "2024/03/09 07:05 : early");
  EXPECT_EQ(log.GetMode(), 0);
  EXPECT_STREQ(log.GetPath(), "");
  EXPECT_TRUE(std::filesystem::is_empty(m_folder));
}

TEST_F(CErrorLogTest, LongTextIsCutOnACharacterBoundary) {
  CErrorLog log;
  log.Init(1, nullptr, m_path.c_str());
  // The 19-byte stamp and "x" leave 239 bytes: 119 double-byte characters fit, the 120th
  // would split.
  std::string text = "x";
  for (int i = 0; i < 200; ++i) text += u8"あ"_sj;
  log.Report(text.c_str(), 1);
  // The bracketed name is joined on before the cut, so 300 letters push it off the end: 259 - 19
  // leaves 240 of them.
  log.ReportFile(std::string(300, 'y').c_str(), "never.txt", 1);
  const std::string file = FileText();
  const size_t firstEnd = file.find("\r\n");
  ASSERT_NE(firstEnd, std::string::npos);
  EXPECT_EQ(firstEnd, 19u + 1 + 2 * 119);
  const std::string second = file.substr(firstEnd + 2);
  EXPECT_EQ(second, "2024/03/09 07:05 : " + std::string(CErrorLog::kLineSize - 1 - 19, 'y') + "\r\n");
}

TEST_F(CErrorLogTest, WritingAnewReplacesTheFile) {
  CErrorLog log;
  log.Init(1, nullptr, m_path.c_str());
  log.Report("old", 1);
  log.Report("new", 0);
  EXPECT_EQ(FileText(), "2024/03/09 07:05 : new\r\n");
  // The temporary file used for the replacement must not stay behind.
  EXPECT_FALSE(std::filesystem::exists(m_folder / "GameErrorLog.txt.tmp"));
}

TEST_F(CErrorLogTest, UnwritableFileIsSkippedAndTheTitleStillChanges) {
  HWND window = MakeWindow();
  CErrorLog log;
  // This folder is never created, so opening the file fails; the title is set after that attempt.
  std::string missingFolder = m_path + "-missing\\GameErrorLog.txt";
  log.Init(1, window, missingFolder.c_str());
  EXPECT_EQ(log.Report("lost", 1), 1);
  EXPECT_EQ(Title(), "2024/03/09 07:05 : lost");
}

TEST_F(CErrorLogTest, FormatTimeFillsABoundedBuffer) {
  CErrorLog log;
  char buffer[32];
  std::memset(buffer, 'Z', sizeof(buffer));
  log.FormatTime(buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "2024/03/09 07:05 : ");
  EXPECT_EQ(buffer[31], 0);  // zeroed past the text
  // Eight bytes hold seven characters and the NUL, so the stamp stops after the month.
  char small[8];
  log.FormatTime(small, sizeof(small));
  EXPECT_STREQ(small, "2024/03");
}

}  // namespace
