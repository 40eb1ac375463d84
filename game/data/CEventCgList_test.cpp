/*
 * Checks the event-picture list through a small data archive built in memory and, for the row
 * limit, through text parsed directly. The cases cover the header lines, matching without case,
 * the unscrambling that depends on the file's extension, and the empty list after a failed load.
 */
#include "game/data/CEventCgList.h"

#include <optional>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/archive/LayoutTable.h"
#include "game/testing/GameArchiveFixture.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"

namespace {

class CEventCgListTest : public ::testing::Test {
 protected:
  // Discards message boxes left by an earlier test, so that each test starts with none.
  void SetUp() override {
    m_testMode.emplace();
    platform::test::TakeMessageBoxes();
  }
  void TearDown() override { platform::test::Enable(false); }
  std::optional<platform::test::Session> m_testMode;
};

// Three header lines, then three names, which get the indexes 0, 1 and 2. The mixed case of the
// first name serves the case-blind lookups.
const std::string kListText = "title\r\ncomment\r\nname,page\r\nEV_01A.bmp,1\r\nev_01b.bmp,1\r\nev_02.bmp,2\r\n";

TEST_F(CEventCgListTest, TheDefaultListSkipsThreeLines) {
  DataArchiveApp data({{u8"イベントＣＧリスト.csv"_sj, GameArchiveFixture::ToBytes(kListText)}});
  ASSERT_TRUE(data.IsOpen());
  auto list = std::make_unique<CEventCgList>();
  EXPECT_EQ(list->Find("ev_01a.bmp"), -1);  // not loaded yet
  ASSERT_EQ(list->LoadDefault(), 1);
  EXPECT_EQ(list->IsLoaded(), 1);
  EXPECT_EQ(list->GetCount(), 3);
  // The first field of the third header line: it would be found if only two lines were skipped.
  EXPECT_EQ(list->Find("name"), -1);
  EXPECT_EQ(list->Find("ev_01a.BMP"), 0);  // without regard to case
  EXPECT_EQ(list->Find("EV_01B.bmp"), 1);
  EXPECT_EQ(list->Find("ev_02.bmp"), 2);
  EXPECT_EQ(list->Find("ev_03.bmp"), -1);
  EXPECT_EQ(list->Find(""), -1);
}

TEST_F(CEventCgListTest, ALibListIsUnscrambledFirst) {
  GameArchiveFixture::Bytes scrambled = GameArchiveFixture::ToBytes(kListText);
  // Scrambles in place with the layout key, so both archive entries below hold identical bytes and
  // only their extension differs.
  ScrambleLayout(scrambled.data(), scrambled.size(), LayoutKey());
  DataArchiveApp data({{"cglist.lib", scrambled}, {"cglist.csv", scrambled}});
  ASSERT_TRUE(data.IsOpen());
  auto list = std::make_unique<CEventCgList>();
  ASSERT_EQ(list->Load("cglist.lib"), 1);
  EXPECT_EQ(list->Find("ev_02.bmp"), 2);
  // The same bytes under another extension are read as they are, and mean nothing.
  ASSERT_EQ(list->Load("cglist.csv"), 1);
  EXPECT_EQ(list->Find("ev_02.bmp"), -1);
}

TEST_F(CEventCgListTest, LimitsAndMissingFiles) {
  std::string text = "a\r\nb\r\nc\r\n";
  // 1003 rows, three more than fit. Each name is over 40 bytes: row 0 is "cg0" and 40 x, of which
  // "cg0" and 28 x remain.
  for (int i = 0; i < CEventCgList::kMaxNames + 3; ++i) text += "cg" + std::to_string(i) + std::string(40, 'x') + "\r\n";
  auto list = std::make_unique<CEventCgList>();
  list->LoadFromMemory(text.data(), text.size());
  EXPECT_EQ(list->GetCount(), CEventCgList::kMaxNames);
  // A 40-byte name and more keeps its first 31 bytes.
  EXPECT_EQ(std::string(list->GetName(0)), ("cg0" + std::string(40, 'x')).substr(0, 31));

  DataArchiveApp data({});
  ASSERT_TRUE(data.IsOpen());
  // The list still holds 1000 names here, so the zeros below show that a failed load empties it.
  EXPECT_EQ(list->LoadDefault(), 0);
  EXPECT_EQ(list->IsLoaded(), 0);
  EXPECT_EQ(list->GetCount(), 0);
}

}  // namespace
