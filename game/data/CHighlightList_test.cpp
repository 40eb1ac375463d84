/*
 * Checks the highlight table read from a small data archive and parsed straight from text. The
 * tests pin that the first line is already data, that lookups ignore case and cut the cover to the
 * caller's buffer, and where the table ends: at its capacity, at an empty line or with a missing
 * file.
 */
#include "game/data/CHighlightList.h"

#include <optional>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/testing/GameArchiveFixture.h"
#include "platform/base/TestMode.h"

namespace {

class CHighlightListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_testMode.emplace();
    platform::test::TakeMessageBoxes();
  }
  void TearDown() override { platform::test::Enable(false); }
  std::optional<platform::test::Session> m_testMode;
};

TEST_F(CHighlightListTest, TheFirstLineIsARowAndNamesMatchWithoutCase) {
  const std::string text = "EV_01.bmp,cover_01.bmp\r\nev_02.bmp,cover_02.bmp\r\n";
  DataArchiveApp data({{"highlight.csv", GameArchiveFixture::ToBytes(text)}});
  ASSERT_TRUE(data.IsOpen());
  auto list = std::make_unique<CHighlightList>();
  ASSERT_EQ(list->Load("highlight.csv"), 1);
  EXPECT_EQ(list->GetCount(), 2);
  char cover[32] = "junk";
  EXPECT_EQ(list->Find("ev_01.BMP", cover, sizeof(cover)), 1);
  EXPECT_STREQ(cover, "cover_01.bmp");
  EXPECT_EQ(list->Find("EV_02.bmp", cover, sizeof(cover)), 1);
  EXPECT_STREQ(cover, "cover_02.bmp");
  // The buffer still holds "cover_02.bmp" from the lookup before, so the empty string below shows
  // that a miss clears it.
  EXPECT_EQ(list->Find("ev_03.bmp", cover, sizeof(cover)), 0);
  EXPECT_STREQ(cover, "");
  // The cover is cut to the caller's destination.
  char small[6];
  EXPECT_EQ(list->Find("ev_01.bmp", small, sizeof(small)), 1);
  EXPECT_STREQ(small, "cover");
}

TEST_F(CHighlightListTest, CapacityEmptyLinesAndMissingFiles) {
  std::string text;
  // 1034 rows, p0 to p1033; p1023 is the last that fits.
  for (int i = 0; i < CHighlightList::kMaxRows + 10; ++i) text += "p" + std::to_string(i) + ",c\r\n";
  auto list = std::make_unique<CHighlightList>();
  list->LoadFromMemory(text.data(), text.size());
  EXPECT_EQ(list->GetCount(), CHighlightList::kMaxRows);
  char cover[32];
  EXPECT_EQ(list->Find("p1023", cover, sizeof(cover)), 1);
  EXPECT_EQ(list->Find("p1024", cover, sizeof(cover)), 0);

  // The empty second line ends the table, so "c,d" is not reached. The count of 1 also shows that
  // the 1024 earlier rows were dropped.
  const std::string stopped = "a,b\r\n\r\nc,d\r\n";
  list->LoadFromMemory(stopped.data(), stopped.size());
  EXPECT_EQ(list->GetCount(), 1);

  DataArchiveApp data({});
  ASSERT_TRUE(data.IsOpen());
  EXPECT_EQ(list->Load("highlight.csv"), 0);
  EXPECT_EQ(list->GetCount(), 0);
}

}  // namespace
