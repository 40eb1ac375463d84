/*
 * Checks the short-name list on a small data archive and on text parsed directly. One test follows
 * complete and sparse lines through to their records; the other goes through the limits on records
 * and name length and the quiet answer for a list that does not exist.
 */
#include "game/data/CImageAliasList.h"

#include <optional>
#include <gtest/gtest.h>

#include <string>

#include "game/testing/GameArchiveFixture.h"
#include "game/data/CTextParser.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"

namespace {

// The CP932 text as a string (a helper call: Clang 14 crashes on std::string(u8"..."_sj) in
// some expressions).
std::string Sj(const char* text) { return text; }

class CImageAliasListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_testMode.emplace();
    platform::test::TakeMessageBoxes();
  }
  void TearDown() override { platform::test::Enable(false); }
  std::optional<platform::test::Session> m_testMode;
};

TEST_F(CImageAliasListTest, ReadsRecordsAfterTheHeader) {
  const std::string name = u8"省略.csv"_sj;
  // Six fields a line. The first record fills all of them, with a negative last number; "bg1"
  // leaves the second name and both numbers empty, which must come out as "" and 0. The
  // description in field 1 is in no record.
  const std::string text = Sj(u8"短縮名,説明,ファイル,二番目,a,b\r\n"_sj) +
                           Sj(u8"春香笑,春香の笑顔,std_haruka_01.bmp,std_haruka_01b.bmp,3,-4\r\n"_sj) +
                           "bg1,,bg_01.bmp,,,\r\n";
  DataArchiveApp data({{name, GameArchiveFixture::ToBytes(text)}});
  ASSERT_TRUE(data.IsOpen());
  CImageAliasList list;
  ASSERT_EQ(list.Read(name.c_str()), 1);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.Find(u8"短縮名"_sj), nullptr);  // the header
  const ImageAlias* smile = list.Find(u8"春香笑"_sj);
  ASSERT_NE(smile, nullptr);
  EXPECT_STREQ(smile->fileName, "std_haruka_01.bmp");
  EXPECT_STREQ(smile->secondName, "std_haruka_01b.bmp");
  EXPECT_EQ(smile->a, 3);
  EXPECT_EQ(smile->b, -4);
  const ImageAlias* bg = list.Find("bg1");
  ASSERT_NE(bg, nullptr);
  EXPECT_STREQ(bg->fileName, "bg_01.bmp");
  EXPECT_STREQ(bg->secondName, "");
  EXPECT_EQ(bg->a, 0);
  EXPECT_EQ(list.Find("BG1"), nullptr);  // byte for byte only
}

TEST_F(CImageAliasListTest, LimitsAndMissingFiles) {
  std::string text = "header\r\n";
  // 3005 records, s0 to s3004, of which s2999 is the last that fits.
  for (int i = 0; i < CImageAliasList::kMaxRecords + 5; ++i) text += "s" + std::to_string(i) + ",,f.bmp\r\n";
  CImageAliasList list;
  list.LoadFromMemory(text.data(), text.size());
  EXPECT_EQ(list.GetCount(), CImageAliasList::kMaxRecords);
  EXPECT_NE(list.Find("s2999"), nullptr);
  EXPECT_EQ(list.Find("s3000"), nullptr);

  // A short name longer than its field is cut to 259 bytes.
  const std::string longName(300, 'q');
  // The line buffer does the cutting: only 259 of the 300 q are read, so the commas and "f.bmp"
  // behind them are lost and the record has a short name alone.
  const std::string one = "header\r\n" + longName + ",,f.bmp\r\n";
  list.LoadFromMemory(one.data(), one.size());
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(std::string(list.GetRecord(0)->shortName), std::string(CTextParser::kLineSize - 1, 'q'));

  // An open archive without entries: the 0 comes from the missing file, not from a missing
  // application. The record of the load before must be gone as well, since Read clears the list
  // before it looks.
  DataArchiveApp data({});
  ASSERT_TRUE(data.IsOpen());
  EXPECT_EQ(list.Read(u8"省略.csv"_sj), 0);
  EXPECT_EQ(list.GetCount(), 0);
  // Nothing was asked of the archive, so nothing was logged.
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
}

}  // namespace
