#include "game/data/CTextParser.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Cp932.h"

namespace {

// The CP932 text as a string (a helper call: Clang 14 crashes on std::string(u8"..."_sj) in
// some expressions).
std::string Sj(const char* text) { return text; }

// The text in a buffer of exactly its size, without a terminator, so that AddressSanitizer
// sees a scan that runs past its end.
std::vector<char> Exact(const std::string& text) { return std::vector<char>(text.begin(), text.end()); }

std::vector<std::string> Lines(const std::string& text, std::vector<size_t>* taken = nullptr) {
  std::vector<char> buffer = Exact(text);
  std::vector<std::string> lines;
  size_t position = 0;
  char line[CTextParser::kLineSize];
  while (size_t n = CTextParser::ReadLine(buffer.data(), buffer.size(), position, line, sizeof(line))) {
    lines.emplace_back(line);
    if (taken) taken->push_back(n);
    position += n;
  }
  return lines;
}

TEST(CTextParserTest, ReadLineTakesExactlyOneLineEnd) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
    std::vector<size_t> taken;
  } cases[] = {
      {"ab\r\ncd\r\n", {"ab", "cd"}, {4, 4}},
      {"ab\ncd\nef", {"ab", "cd", "ef"}, {3, 3, 2}},      // LF only: no first byte lost
      {"ab\rcd\r\nef\n", {"ab", "cd", "ef"}, {3, 4, 3}},  // lone CR, CR LF, LF
      {"x\r\r\ny", {"x", "", "y"}, {2, 2, 1}},            // an empty line between
      {"\r\n", {""}, {2}},
      {"tail\r", {"tail"}, {5}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<size_t> taken;
    EXPECT_EQ(Lines(c.text, &taken), c.lines) << c.text;
    EXPECT_EQ(taken, c.taken) << c.text;
  }
}

TEST(CTextParserTest, ReadLineStepsOverDoubleByteCharactersAndStaysInside) {
  // A lead byte as the very last byte is taken as a single byte.
  EXPECT_EQ(Lines("a\x82"), (std::vector<std::string>{"a\x82"}));
  // A lead byte before the LF takes it as its trail: no line end there.
  EXPECT_EQ(Lines("\x82\ncd\r\n"), (std::vector<std::string>{"\x82\ncd"}));
  // Trail bytes of 0x5C and 0x2C are parts of their characters.
  const std::string text = Sj(u8"表示"_sj) + "\x81,\r\nnext";
  EXPECT_EQ(Lines(text), (std::vector<std::string>{Sj(u8"表示"_sj) + "\x81,", "next"}));
  // Reading from the end or past it takes nothing.
  std::vector<char> buffer = Exact("ab");
  char line[8] = "junk";
  EXPECT_EQ(CTextParser::ReadLine(buffer.data(), buffer.size(), 2, line, sizeof(line)), 0u);
  EXPECT_STREQ(line, "");
  EXPECT_EQ(CTextParser::ReadLine(buffer.data(), buffer.size(), 9, line, sizeof(line)), 0u);
}

TEST(CTextParserTest, LongLinesAreCutButPassedWhole) {
  std::string longLine(300, 'x');
  std::vector<size_t> taken;
  std::vector<std::string> lines = Lines(longLine + "\r\nnext\r\n", &taken);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(CTextParser::kLineSize - 1, 'x'));
  EXPECT_EQ(taken[0], 302u);
  EXPECT_EQ(lines[1], "next");
  // A cut never leaves half a character: 259 bytes would end in a lead byte.
  std::string wide;
  for (int i = 0; i < 140; ++i) wide += u8"あ"_sj;
  lines = Lines(wide + "\r\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 258u);
}

TEST(CTextParserTest, NextLineStopsAtAnEmptyLineOrTheEnd) {
  std::vector<char> buffer = Exact("a\r\nb\r\n\r\nc\r\n");
  size_t position = 0;
  char line[CTextParser::kLineSize];
  std::vector<std::string> read;
  while (CTextParser::NextLine(buffer.data(), buffer.size(), &position, line, sizeof(line))) read.emplace_back(line);
  EXPECT_EQ(read, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(position, 8u);  // just after the empty line
  EXPECT_EQ(CTextParser::NextLine(buffer.data(), buffer.size(), &position, line, sizeof(line)), 1);
  EXPECT_STREQ(line, "c");
  EXPECT_EQ(CTextParser::NextLine(buffer.data(), buffer.size(), &position, line, sizeof(line)), 0);
}

TEST(CTextParserTest, FieldsSplitAtTheDelimiterOnly) {
  const std::string wideComma = std::string("\x81,");  // a lead byte whose trail is 0x2C
  struct Case {
    std::string line;
    int n;
    int answer;
    std::string field;
  } cases[] = {
      {"a,,c", 0, 1, "a"},
      {"a,,c", 1, 0, ""},  // two commas: the field between is missing
      {"a,,c", 2, 1, "c"},
      {"a,,c", 3, 0, ""},  // past the last field
      {",x", 0, 0, ""},
      {",x", 1, 1, "x"},
      {"", 0, 0, ""},
      {"a" + wideComma + "b,c", 0, 1, "a" + wideComma + "b"},
      {"a" + wideComma + "b,c", 1, 1, "c"},
      {Sj(u8"表,示"_sj), 1, 1, Sj(u8"示"_sj)},
      {"a,b", -1, 0, ""},
  };
  for (const Case& c : cases) {
    char field[CTextParser::kFieldSize] = "junk";
    EXPECT_EQ(CTextParser::GetField(c.line.c_str(), field, sizeof(field), ",", c.n), c.answer) << c.line << " " << c.n;
    EXPECT_EQ(std::string(field), c.field) << c.line << " " << c.n;
  }
}

TEST(CTextParserTest, FieldCopiesAreBoundedToTheirDestination) {
  struct Case {
    std::string line;
    size_t width;
    std::string field;
  } cases[] = {
      {"abcdefghij,k", 4, "abc"},
      {Sj(u8"あいう"_sj), 4, Sj(u8"あ"_sj)},  // never half of "い"
      {Sj(u8"あいう"_sj), 5, Sj(u8"あい"_sj)},
      {"ab", 1, ""},
  };
  for (const Case& c : cases) {
    std::vector<char> destination(c.width + 4, '#');
    EXPECT_EQ(CTextParser::GetField(c.line.c_str(), destination.data(), c.width, ",", 0), 1) << c.line;
    EXPECT_EQ(std::string(destination.data()), c.field) << c.line;
    for (size_t i = c.width; i < destination.size(); ++i) EXPECT_EQ(destination[i], '#') << c.line << " byte " << i;
  }
}

TEST(CTextParserTest, IntegerFields) {
  const char* line = "12,-7,+3,x9, 42,99999999999,-99999999999,,7x";
  struct Case {
    int n;
    int answer;
    int value;
  } cases[] = {
      {0, 1, 12}, {1, 1, -7}, {2, 1, 3}, {3, 1, 0}, {4, 1, 42}, {5, 1, INT_MAX}, {6, 1, INT_MIN}, {7, 0, 555},
      {8, 1, 7}, {9, 0, 555},
  };
  for (const Case& c : cases) {
    int value = 555;
    EXPECT_EQ(CTextParser::GetFieldInt(line, &value, ",", c.n), c.answer) << c.n;
    EXPECT_EQ(value, c.value) << c.n;
  }
}

TEST(CTextParserTest, TokensEndAtEitherDelimiter) {
  std::vector<char> text = Exact("key=value;next");
  char token[16];
  size_t p = CTextParser::GetToken(text.data(), text.size(), token, sizeof(token), "=", ";");
  EXPECT_STREQ(token, "key");
  EXPECT_EQ(p, 4u);
  p = CTextParser::ReadToken(text.data(), text.size(), p, token, sizeof(token), "=", ";");
  EXPECT_STREQ(token, "value");
  EXPECT_EQ(p, 10u);
  p = CTextParser::ReadToken(text.data(), text.size(), p, token, sizeof(token), "=", nullptr);
  EXPECT_STREQ(token, "next");
  EXPECT_EQ(p, text.size());

  // A double-byte delimiter matches its own two bytes and is passed over whole.
  std::vector<char> wide = Exact(Sj(u8"あ、い"_sj));
  p = CTextParser::GetToken(wide.data(), wide.size(), token, sizeof(token), u8"、"_sj, nullptr);
  EXPECT_STREQ(token, u8"あ"_sj);
  EXPECT_EQ(p, 4u);
  // A single-byte delimiter never matches a double-byte character.
  std::vector<char> trail = Exact("\x81,x");
  p = CTextParser::GetToken(trail.data(), trail.size(), token, sizeof(token), ",", nullptr);
  EXPECT_STREQ(token, "\x81,x");
  EXPECT_EQ(p, 3u);

  std::vector<char> lines = Exact("head\nbody");
  EXPECT_EQ(CTextParser::SkipLine(lines.data(), lines.size(), "\n"), 5u);
  std::vector<char> single = Exact("no line end");
  EXPECT_EQ(CTextParser::SkipLine(single.data(), single.size(), "\n"), single.size());
}

TEST(CTextParserTest, NamesCompareWithoutAsciiCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"EV_01.bmp", "ev_01.BMP", true},
      {"ev_01", "ev_01.bmp", false},
      {"\x82\x41", "\x82\x61", false},  // trail bytes are not letters
      {u8"Ａ"_sj, u8"ａ"_sj, false},     // nor are full-width letters
      {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(CTextParser::EqualNoCase(c.a, c.b), c.equal) << c.a << " " << c.b;
}

TEST(CTextParserTest, CopyFieldCutsAndZeroFills) {
  char field[32];
  std::memset(field, '#', sizeof(field));
  CTextParser::CopyField(field, sizeof(field), std::string(40, 'n').c_str());
  EXPECT_EQ(std::string(field), std::string(31, 'n'));
  CTextParser::CopyField(field, sizeof(field), "ab");
  for (size_t i = 2; i < sizeof(field); ++i) EXPECT_EQ(field[i], 0) << i;
}

}  // namespace
