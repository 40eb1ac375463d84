/*
 * Checks the log through its public calls: the last message is kept while the log is off, dated
 * lines reach the file once it is on, and overlong text is cut. The file tests use fixed names in
 * the temporary folder and remove them first, because Write appends and the lines of an earlier
 * run would spoil the comparison.
 */
#include "framework/util/CLogFile.h"

#include <optional>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"

namespace {

namespace fs = std::filesystem;

TEST(CLogFile, DisabledLogKeepsTheLastMessageAndWritesNothing) {
  fs::path file = fs::temp_directory_path() / "clogfile-disabled.txt";
  fs::remove(file);
  CLogFile log(file.c_str());
  log.Print("%s %d", "frame", 7);
  EXPECT_EQ(log.GetLastMessage(), "frame 7");
  log.Print(42);
  EXPECT_EQ(log.GetLastMessage(), "42");
  EXPECT_FALSE(fs::exists(file));
}

TEST(CLogFile, EnabledLogAppendsDatedLines) {
  fs::path file = fs::temp_directory_path() / "clogfile-enabled.txt";
  fs::remove(file);
  std::optional<platform::test::Session> testMode(std::in_place);
  platform::test::SetLocalTime(2026, 3, 9, 7, 5, 4);
  CLogFile log(file.c_str());
  log.SetEnabled(1);
  log.Write("first");
  log.Write("100% %s");  // data is never a format
  testMode.reset();
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "03/09/26 07:05:04 : first\n03/09/26 07:05:04 : 100% %s\n");
  fs::remove(file);
}

TEST(CLogFile, LongTextsStayInsideTheBuffers) {
  CLogFile log("unused.txt");
  std::string longText(2000, 'x');
  log.Print("%s", longText.c_str());
  EXPECT_EQ(log.GetLastMessage().size(), CLogFile::kFormatBufferSize - 1);
  // The 20-byte date prefix and the line end leave 234 of the 255 bytes for text, so 2000 letters
  // are cut but the line end stays.
  std::string line = CLogFile::FormatLine(longText.c_str(), 1, 2, 2026, 3, 4, 5);
  EXPECT_EQ(line.size(), CLogFile::kLineBufferSize - 1);
  EXPECT_EQ(line.back(), '\n');
  // A double-byte character is never cut in two.
  std::string kana;
  for (int i = 0; i < 200; ++i) kana += u8"ア"_sj;
  line = CLogFile::FormatLine(kana.c_str(), 1, 2, 2026, 3, 4, 5);
  size_t prefix = std::string("01/02/26 03:04:05 : ").size();
  // Without prefix and line end only two-byte characters remain, so an odd count would mean half a
  // character.
  EXPECT_EQ((line.size() - 1 - prefix) % 2, 0u);
  EXPECT_LE(line.size(), CLogFile::kLineBufferSize - 1);
}

}  // namespace
