// The frame list: the header, line ends, the first empty line, fields and cut names.
#include "scene/object/CFrameCsvReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/base/Cp932.h"

namespace {

std::vector<FrameRecord> Parse(const std::string& text) {
  return CFrameCsvReader::Parse(reinterpret_cast<const BYTE*>(text.data()), text.size());
}

std::string Sj(const char* text) { return std::string(text); }

TEST(CFrameCsvReader, LinesAfterTheHeaderUntilTheFirstEmptyLine) {
  struct Case {
    std::string text;
    std::vector<std::pair<int, std::string>> want;
  };
  const Case cases[] = {
      {"no,wait,file\r\n1,3,a.png\r\n2,5,b.bmp\r\n", {{3, "a.png"}, {5, "b.bmp"}}},
      {"h\n1,3,a.png\n2,-4,b\n", {{3, "a.png"}, {-4, "b"}}},
      {"h\r1,3,a.png\r2,4,b.png", {}},  // CR only: the header never ends
      {"h\n1,3,a.png\r2,4,b.png", {{3, "a.png"}, {4, "b.png"}}},
      {"h\n1,3,a.png\n\n2,4,b.png\n", {{3, "a.png"}}},
      {"header only\n", {}},
      {"header only", {}},
      {"", {}},
      {"h\n,,\n", {{0, ""}}},
      {"h\n1, 7x,a.png,extra\n", {{7, "a.png"}}},
      {"h\n1,99999999999,a.png\n1,-99999999999,b\n", {{INT_MAX, "a.png"}, {INT_MIN, "b"}}},
      {"h\n1\n", {{0, ""}}},
  };
  for (const Case& c : cases) {
    std::vector<FrameRecord> got = Parse(c.text);
    ASSERT_EQ(got.size(), c.want.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].duration, c.want[i].first) << c.text;
      EXPECT_EQ(std::string(got[i].name), c.want[i].second) << c.text;
      EXPECT_EQ(got[i].fromBank, 0);
    }
  }
}

TEST(CFrameCsvReader, NamesAndLinesAreCutToTheirFieldsWithoutSplittingACharacter) {
  std::string kanji = Sj(u8"目"_sj);
  ASSERT_EQ(kanji.size(), 2u);
  // "1,2," and 254 letters make 258 bytes: the line limit of 259 falls inside the kanji, so
  // the line, and with it the name, stops before its lead byte.
  std::string name(254, 'n');
  std::vector<FrameRecord> got = Parse("h\n1,2," + name + kanji + "tail\n");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(std::string(got[0].name), name);

  // A kanji whose trail byte is 0x5C (a backslash) stays whole.
  std::string so = Sj(u8"ソ"_sj);
  got = Parse("h\n1,2," + so + ".png\n");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(std::string(got[0].name), so + ".png");

  // A lead byte before a comma or a line end is a byte of its own: the boundary holds.
  got = Parse("h\n1,2,a\x81,b\n2,3,c\x81\r\n3,4,d\n");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(std::string(got[0].name), "a\x81");
  EXPECT_EQ(std::string(got[1].name), "c\x81");
  EXPECT_EQ(got[2].duration, 4);

  std::string many = "h\n";
  for (int i = 0; i < 1200; ++i) many += "0,1,f.png\n";
  EXPECT_EQ(Parse(many).size(), CFrameCsvReader::kMaxFrames);
  EXPECT_TRUE(CFrameCsvReader::Parse(nullptr, 10).empty());
}

TEST(CFrameCsvReader, CopyNameKeepsWholeCharacters) {
  char field[4];
  std::string text = "a" + Sj(u8"目目"_sj);
  CFrameCsvReader::CopyName(field, sizeof field, text.c_str());
  EXPECT_EQ(std::string(field), "a" + Sj(u8"目"_sj));
  CFrameCsvReader::CopyName(field, sizeof field, ("ab" + Sj(u8"目"_sj)).c_str());
  EXPECT_EQ(std::string(field), "ab");
  EXPECT_EQ(field[3], 0);
  CFrameCsvReader::CopyName(field, sizeof field, nullptr);
  EXPECT_EQ(field[0], 0);
}

}  // namespace
