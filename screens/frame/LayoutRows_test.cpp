/*
 * Feeds short texts to ParseLayoutRows and checks the rectangles, picture sources and row counts
 * it leaves, then tests the edges of HitLayoutRow. Table puts the header and the skipped line in
 * front, so the first line given to it becomes row 1. No application is set up, as the parser
 * works on text in memory.
 */
#include "screens/frame/LayoutRows.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

int Parse(const std::string& text, LayoutRow* rows, int count) {
  return ParseLayoutRows(text.data(), text.size(), rows, count);
}

std::string Table(const std::vector<std::string>& lines) {
  std::string text = "rows,1\r\nx,y,w,h\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST(LayoutRows, ARowsFieldsGiveItsRectangleAndItsFourSources) {
  LayoutRow rows[3];
  // Fields 2 to 5 are the rectangle; the pairs from field 6 on are the sources, so state 2 takes
  // fields 10 and 11, here 0 and 40.
  ASSERT_EQ(Parse(Table({"0,0,100,200,50,20,0,0,0,20,0,40,0,60"}), rows, 3), 1);
  const int sources[4][2] = {{0, 0}, {0, 20}, {0, 40}, {0, 60}};
  for (int s = 0; s < LayoutRow::kStateCount; ++s) {
    const LayoutRow::Group& g = rows[1].state[s];
    EXPECT_EQ(g.x, 100) << s;
    EXPECT_EQ(g.y, 200) << s;
    EXPECT_EQ(g.w, 50) << s;
    EXPECT_EQ(g.h, 20) << s;
    EXPECT_EQ(g.sx, sources[s][0]) << s;
    EXPECT_EQ(g.sy, sources[s][1]) << s;
  }
  // Row 0 and the rows the table lacks are empty.
  EXPECT_EQ(rows[0].W(), 0);
  EXPECT_EQ(rows[2].W(), 0);
  EXPECT_EQ(rows[2].state[3].sy, 0);
}

TEST(LayoutRows, TheRowIsNinetySixBytesInFourGroupsOfSixInts) {
  EXPECT_EQ(sizeof(LayoutRow), 96u);
  EXPECT_EQ(offsetof(LayoutRow, state), 0u);
  EXPECT_EQ(sizeof(LayoutRow::Group), 24u);
  EXPECT_EQ(offsetof(LayoutRow::Group, sx), 0u);
  EXPECT_EQ(offsetof(LayoutRow::Group, sy), 4u);
  EXPECT_EQ(offsetof(LayoutRow::Group, x), 8u);
  EXPECT_EQ(offsetof(LayoutRow::Group, h), 20u);
}

TEST(LayoutRows, FieldsReadAsSignedIntegersAndEmptyOnesAsZero) {
  LayoutRow rows[4];
  // In the second line the 5 is field 2 and the 7 is field 4, so x is 5 and w is 7. The last line
  // is empty but still counts, which makes the answer 3.
  ASSERT_EQ(Parse(Table({"1,2,-10,-20,30,40,-1,-2,3,4,5,6,7,8", ",,5,,7", ""}), rows, 4), 3);
  EXPECT_EQ(rows[1].X(), -10);
  EXPECT_EQ(rows[1].Y(), -20);
  EXPECT_EQ(rows[1].state[0].sx, -1);
  EXPECT_EQ(rows[1].state[0].sy, -2);
  EXPECT_EQ(rows[1].state[3].sx, 7);
  // Fields that are missing or empty are 0; an empty line is a row of zeros and keeps the
  // numbering of the rows after it.
  EXPECT_EQ(rows[2].X(), 5);
  EXPECT_EQ(rows[2].Y(), 0);
  EXPECT_EQ(rows[2].W(), 7);
  EXPECT_EQ(rows[2].H(), 0);
  EXPECT_EQ(rows[2].state[2].sx, 0);
  EXPECT_EQ(rows[3].W(), 0);
}

TEST(LayoutRows, ATableLongerThanTheArrayIsCutAtTheArray) {
  std::vector<std::string> lines;
  // Each row's x is its own number, so a lost or shifted row shows at once.
  for (int i = 1; i <= 227; ++i) lines.push_back("0,0," + std::to_string(i) + ",0,10,10,0,0,0,0,0,0,0,0");
  const std::string text = Table(lines);
  // Room for the flow chart's 227 rows: all of them, past the old limit of 99.
  std::vector<LayoutRow> all(228);
  EXPECT_EQ(Parse(text, all.data(), 228), 227);
  EXPECT_EQ(all[99].X(), 99);
  EXPECT_EQ(all[100].X(), 100);
  EXPECT_EQ(all[227].X(), 227);
  // An array of 5 (rows 1 to 4) behind which lies a guard: the guard stays as it was.
  std::vector<LayoutRow> small(6);
  small[5].state[0].x = 777;
  // The fifth line is read but not stored, because row 5 is not below the count of 5.
  EXPECT_EQ(Parse(text, small.data(), 5), 4);
  EXPECT_EQ(small[4].X(), 4);
  EXPECT_EQ(small[5].X(), 777);
  EXPECT_EQ(small[5].W(), 0);
}

TEST(LayoutRows, TextsWithoutRowsLeaveEveryRowEmpty) {
  for (const std::string& text : {std::string(), std::string("header only"), std::string("header\r\nskipped\r\n")}) {
    LayoutRow rows[2];
    // A leftover value, to show that the rows are cleared even when the text holds none.
    rows[1].state[0].x = 5;
    EXPECT_EQ(Parse(text, rows, 2), 0) << text;
    EXPECT_EQ(rows[1].X(), 0) << text;
  }
  LayoutRow one[1];
  // With a count of 1 there is room for row 0 alone, so nothing is stored.
  EXPECT_EQ(Parse(Table({"0,0,1,1,1,1"}), one, 1), 0);
  EXPECT_EQ(one[0].W(), 0);
  EXPECT_EQ(ParseLayoutRows(nullptr, 10, one, 1), 0);
  EXPECT_EQ(Parse(Table({"0,0,1,1,1,1"}), nullptr, 4), 0);
}

TEST(LayoutRows, LinesEndInCrLfCrOrLf) {
  LayoutRow rows[4];
  // LF, CR and CR LF are mixed in one text, and the last line has no end at all.
  EXPECT_EQ(Parse("h\nskip\r0,0,1,2,3,4\n0,0,5,6,7,8\r\n0,0,9,9,9,9", rows, 4), 3);
  EXPECT_EQ(rows[1].X(), 1);
  EXPECT_EQ(rows[2].Y(), 6);
  EXPECT_EQ(rows[3].H(), 9);
}

TEST(LayoutRows, AHitCountsAllFourEdgesAndNeverAnEmptyRow) {
  LayoutRow rows[2];
  ASSERT_EQ(Parse(Table({"0,0,100,200,50,20"}), rows, 2), 1);
  struct Case {
    // The rectangle runs from 100 to 150 and from 200 to 220; 150 and 220 still hit, 151 and 221
    // do not.
    int x, y, hit;
  } cases[] = {{100, 200, 1}, {150, 220, 1}, {150, 200, 1}, {100, 220, 1},
               {99, 210, 0},  {151, 210, 0}, {120, 199, 0}, {120, 221, 0}};
  for (const Case& c : cases) EXPECT_EQ(HitLayoutRow(rows[1], c.x, c.y), c.hit) << c.x << "," << c.y;
  EXPECT_EQ(HitLayoutRow(rows[0], 0, 0), 0);
}

}  // namespace
