/*
 * Checks the option file and the variable records inside it against bytes laid out by hand. The
 * first test fixes the offsets within single records, the second relies on those records to check
 * the order of the whole file and a round trip, and the third feeds Decode damaged copies of a
 * good file and expects the output to stay as it was.
 */
#include "game/save/OptionFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/save/VariableRecords.h"

namespace {

NumberVariable Number(int row, const char* name, int value, int minimum, int maximum) {
  // The braces zero the record first, so fields not set below hold a known value.
  NumberVariable v{};
  v.row = row;
  CVariableManager::CopyName(v.name, name);
  v.value = value;
  v.minimum = minimum;
  v.maximum = maximum;
  return v;
}

StringVariable String(int row, const char* name, const char* value) {
  StringVariable v{};
  v.row = row;
  CVariableManager::CopyName(v.name, name);
  // One byte less than the field is copied, so the last byte keeps the zero from the braces and a
  // long value is still terminated.
  std::strncpy(v.value, value, sizeof v.value - 1);
  return v;
}

// Builds the low byte first without using LittleEndian.h, so the expected counts and settings do
// not depend on the code being tested.
void PutLe(std::vector<BYTE>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

TEST(VariableRecords, FieldsSitAtTheirOffsets) {
  BYTE bytes[48];
  variable_records::WriteNumber(bytes, Number(2, "G_CLEAR", -3, -100, 0x01020304));
  // The row is at 0, the name from 4, and the value, minimum and maximum at 36, 40 and 44. -3 is
  // stored as FD FF FF FF, and 0x01020304 as 04 03 02 01, which shows the byte order.
  const BYTE expected[48] = {2, 0, 0, 0, 'G', '_', 'C', 'L', 'E', 'A', 'R', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 0x9C, 0xFF, 0xFF, 0xFF,
                             4,  3, 2, 1};
  EXPECT_EQ(std::memcmp(bytes, expected, 48), 0);
  NumberVariable back = variable_records::ReadNumber(expected);
  EXPECT_EQ(back.row, 2);
  EXPECT_STREQ(back.name, "G_CLEAR");
  EXPECT_EQ(back.value, -3);
  EXPECT_EQ(back.minimum, -100);
  EXPECT_EQ(back.maximum, 0x01020304);

  BYTE text[292];
  variable_records::WriteString(text, String(7, "name", "abc"));
  EXPECT_EQ(text[0], 7);
  EXPECT_EQ(std::memcmp(text + 4, "name\0", 5), 0);
  EXPECT_EQ(std::memcmp(text + 36, "abc\0", 4), 0);
  EXPECT_EQ(text[291], 0);
  // A value field without a terminator ends inside its field when read.
  std::memset(text + 36, 'x', 256);
  StringVariable read = variable_records::ReadString(text);
  EXPECT_EQ(std::strlen(read.value), 255u);
}

TEST(OptionFile, TheLayoutIsCountsRecordsSettingsAndBits) {
  option_file::Contents c;
  c.numbers = {Number(0, "G_A", 5, 0, 9), Number(2, "local", 1, 0, 9)};
  c.strings = {String(1, "G_S", "hi")};
  // Each setting gets a different value, from -40 up to 221, so a shifted or swapped one shows in
  // the comparison.
  for (int i = 0; i < 88; ++i) c.settings[i] = i * 3 - 40;
  // The first and last bytes are set, which marks both ends of the seen bits.
  c.seen[0] = 0x81;
  c.seen[125] = 0x7F;
  std::vector<BYTE> bytes = option_file::Encode(c);
  // 8 + 96 + 292 + 352 + 126 makes 874 bytes.
  ASSERT_EQ(bytes.size(), 8u + 2 * 48 + 292 + 352 + 126);
  EXPECT_EQ(option_file::FileSize(2, 1), bytes.size());

  std::vector<BYTE> expected;
  PutLe(expected, 2);
  PutLe(expected, 1);
  for (const NumberVariable& v : c.numbers) {
    BYTE r[48];
    variable_records::WriteNumber(r, v);
    expected.insert(expected.end(), r, r + 48);
  }
  BYTE s[292];
  variable_records::WriteString(s, c.strings[0]);
  expected.insert(expected.end(), s, s + 292);
  for (int i = 0; i < 88; ++i) PutLe(expected, static_cast<uint32_t>(i * 3 - 40));
  expected.insert(expected.end(), std::begin(c.seen), std::end(c.seen));
  EXPECT_EQ(bytes, expected);
  // The settings start at offset 396, and the low byte of -40 is 256 - 40 = 216, or 0xD8.
  EXPECT_EQ(bytes[8 + 96 + 292], 0xD8) << "the settings start after the records: -40";
  EXPECT_EQ(bytes[bytes.size() - 126], 0x81);

  option_file::Contents back;
  ASSERT_EQ(option_file::Decode(bytes.data(), bytes.size(), back), 1);
  // Encoding the decoded contents again compares every field at once.
  EXPECT_EQ(option_file::Encode(back), bytes) << "a round trip is byte-exact";
}

TEST(OptionFile, AFileThatIsNotExactlyWhatItsCountsMakeIsRefused) {
  option_file::Contents c;
  c.numbers = {Number(0, "G_A", 5, 0, 9)};
  std::vector<BYTE> good = option_file::Encode(c);
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"counts only", std::vector<BYTE>(good.begin(), good.begin() + 8)});
  cases.push_back({"one byte short", std::vector<BYTE>(good.begin(), good.end() - 1)});
  std::vector<BYTE> longer = good;
  longer.push_back(0);
  cases.push_back({"one byte more", longer});
  std::vector<BYTE> huge = good;
  // 0xFFFFFFFF records would need about 206 GB, so Decode has to refuse the count before it
  // reserves memory.
  huge[0] = huge[1] = huge[2] = huge[3] = 0xFF;
  cases.push_back({"huge number count", huge});
  std::vector<BYTE> wrap = good;
  // 0x05555556 records of 48 bytes wrap a 32-bit size around to a small one.
  wrap[0] = 0x56, wrap[1] = 0x55, wrap[2] = 0x55, wrap[3] = 0x05;
  cases.push_back({"count that wraps 32 bits", wrap});
  for (const Case& k : cases) {
    option_file::Contents out;
    // A marker that differs from the default zero, so that a failed Decode which still wrote to
    // its output is noticed.
    out.settings[0] = 77;
    EXPECT_EQ(option_file::Decode(k.bytes.data(), k.bytes.size(), out), 0) << k.what;
    EXPECT_EQ(out.settings[0], 77) << k.what << ": nothing applied";
  }
}

}  // namespace
