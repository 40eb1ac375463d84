/*
 * Checks the name table through both ways of filling it: Load, from a small archive built in the
 * test, and LoadFromMemory, from a string. The cases cover the row limit, the cut of long names,
 * the empty line that ends a table and a reload that finds no file. The fixture holds a test-mode
 * session for each case.
 */
#include "game/data/CNameTable.h"

#include <optional>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/testing/GameArchiveFixture.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"

namespace {

// The CP932 text as a string (a helper call: Clang 14 crashes on std::string(u8"..."_sj) in
// some expressions).
std::string Sj(const char* text) { return text; }

class CNameTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_testMode.emplace();
    platform::test::TakeMessageBoxes();
  }
  void TearDown() override { platform::test::Enable(false); }
  std::optional<platform::test::Session> m_testMode;
};

TEST_F(CNameTableTest, KeepsTheFirstHundredRowsAfterTheHeader) {
  std::string text = "name,v1,v2,v3,v4,v5,v6,v7\r\n";
  // 150 rows against a limit of 100: speaker99 is the last one kept and speaker100 the first one
  // dropped. The fourth value is left blank in each row.
  for (int i = 0; i < 150; ++i) {
    text += "speaker" + std::to_string(i) + "," + std::to_string(i) + ",-2,3,,5,6,7\r\n";
  }
  DataArchiveApp data({{"name.csv", GameArchiveFixture::ToBytes(text)}});
  ASSERT_TRUE(data.IsOpen());
  auto table = std::make_unique<CNameTable>();
  EXPECT_EQ(table->Load("name.csv"), 1);
  ASSERT_EQ(table->GetCount(), CNameTable::kMaxRows);
  EXPECT_EQ(table->Find("name"), nullptr);  // the header is no row
  const NameRow* last = table->Find("speaker99");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last, table->GetRow(99));
  const int expected[7] = {99, -2, 3, 0, 5, 6, 7};  // an empty field reads as 0
  for (int k = 0; k < 7; ++k) EXPECT_EQ(last->value[k], expected[k]) << k;
  EXPECT_EQ(table->Find("speaker100"), nullptr);
  EXPECT_EQ(table->Find("SPEAKER1"), nullptr);  // byte for byte only
}

TEST_F(CNameTableTest, RowsAreCutToTheirFieldsAndEndAtAnEmptyLine) {
  CNameTable table;
  const std::string longName(40, 'n');
  // The name of 40 bytes is longer than its field of 32, yet its value must still be read, because
  // the line is split before the name is cut.
  const std::string text = "header\r\n" + longName + ",1\r\n" + Sj(u8"春香"_sj) + ",2,3\r\n\r\nafter,4\r\n";
  table.LoadFromMemory(text.data(), text.size());
  ASSERT_EQ(table.GetCount(), 2);
  EXPECT_EQ(std::string(table.GetRow(0)->name), std::string(31, 'n'));
  EXPECT_EQ(table.GetRow(0)->value[0], 1);
  const NameRow* row = table.Find(u8"春香"_sj);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->value[1], 3);
  EXPECT_EQ(table.Find("after"), nullptr);
}

TEST_F(CNameTableTest, AMissingFileLeavesTheTableEmpty) {
  // The archive opens but holds another name, so it is the lookup of the table that fails and not
  // the archive.
  DataArchiveApp data({{"other.csv", GameArchiveFixture::ToBytes("x\r\n")}});
  ASSERT_TRUE(data.IsOpen());
  CNameTable table;
  const std::string text = "h\r\nold,1\r\n";
  // A row is loaded first so that the checks below prove Load clears the table even when the read
  // fails.
  table.LoadFromMemory(text.data(), text.size());
  EXPECT_EQ(table.Load("name.csv"), 1);
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_EQ(table.Find("old"), nullptr);
}

}  // namespace
