#include "platform/base/Cp932.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compile-time encoding: checked by the compiler itself.
static_assert(std::string_view(u8"ア"_sj) == "\x83\x41");
static_assert(std::string_view(u8"表"_sj) == "\x95\x5C");  // a trail byte that looks like "\"
static_assert(std::string_view(u8"ｱ"_sj) == "\xB1");       // half-width katakana: one byte
static_assert(std::string_view(u8"A-1"_sj) == "A-1");
static_assert(std::string_view(u8"～"_sj) == "\x81\x60");  // FULLWIDTH TILDE is CP932's wave dash

TEST(Cp932, RoundTripThroughUtf8) {
  const char* samples[] = {u8"既にゲームが起動されています。"_sj, u8"「Corvinwick-体験版-」"_sj, "plain ASCII",
                           u8"ｶﾀｶﾅ and ①②"_sj, ""};
  for (const char* s : samples) {
    std::string utf8 = cp932::ToUtf8(s);
    std::string back;
    EXPECT_TRUE(cp932::FromUtf8(utf8, back)) << utf8;
    EXPECT_EQ(back, s);
  }
  EXPECT_EQ(cp932::ToUtf8(u8"ア"_sj), "\xE3\x82\xA2");
}

TEST(Cp932, BadInputIsReplacedNotOverrun) {
  struct Case {
    std::string cp932;
    std::string utf8;
  } cases[] = {
      {"A\x83", "A\xEF\xBF\xBD"},         // lead byte at the very end
      {"\x85\x40", "\xEF\xBF\xBD"},       // a pair CP932 does not define
      {"\x80", "\xEF\xBF\xBD"},           // not a character
      {std::string("\0x", 2), std::string("\0x", 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(cp932::ToUtf8(c.cp932), c.utf8);

  std::string out;
  EXPECT_FALSE(cp932::FromUtf8("a\xE3\x80\x9C" "b", out));  // U+301C WAVE DASH has no code
  EXPECT_EQ(out, "a?b");
  EXPECT_FALSE(cp932::FromUtf8("\xE3\x82", out));  // cut in the middle of a character
  EXPECT_EQ(out, "??");
}

TEST(Cp932, LeadBytes) {
  int leads = 0;
  for (int c = 0; c < 256; ++c) leads += cp932::IsLeadByte(static_cast<unsigned char>(c)) ? 1 : 0;
  EXPECT_EQ(leads, 31 + 29);
  EXPECT_TRUE(cp932::IsLeadByte(0x81));
  EXPECT_TRUE(cp932::IsLeadByte(0xFC));
  EXPECT_FALSE(cp932::IsLeadByte(0xA0));
  EXPECT_FALSE(cp932::IsLeadByte(0x5C));
}

}  // namespace
