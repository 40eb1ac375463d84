/*
 * Checks the byte positions of the saved weather record, a round trip through it and its default
 * values.
 */
#include "scene/effect/WeatherRecordLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace layout = weather_record_layout;

int32_t At(const std::vector<BYTE>& b, size_t offset) {
  // The top byte is shifted as unsigned, since it may reach the sign bit.
  return static_cast<int32_t>(b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 |
                              static_cast<uint32_t>(b[offset + 3]) << 24);
}

TEST(WeatherRecordLayout, FieldsSitAtTheirOffsetsLittleEndian) {
  WeatherRecord r;
  r.rain = {1, 500, -3, -30, 7};
  r.snow = {0, 1999, 4, 359, 360};
  r.leaves = {1, 0x12345678, 5, 10, 10};
  // The filler 0xEE would show up in any checked field that Write left out.
  std::vector<BYTE> bytes(layout::kSize, 0xEE);
  layout::Write(r, bytes.data());
  EXPECT_EQ(layout::kSize, 3 * layout::kGroupSize);
  EXPECT_EQ(At(bytes, layout::kRain + layout::kOn), 1);
  EXPECT_EQ(At(bytes, layout::kRain + layout::kPower), 500);
  EXPECT_EQ(At(bytes, layout::kRain + layout::kSpeed), -3);
  EXPECT_EQ(At(bytes, layout::kRain + layout::kAngle), -30);
  EXPECT_EQ(At(bytes, layout::kRain + layout::kSpread), 7);
  // Plain numbers from here on, so that a changed offset constant is noticed.
  EXPECT_EQ(At(bytes, 20 + 4), 1999);
  EXPECT_EQ(At(bytes, 20 + 12), 359);
  EXPECT_EQ(At(bytes, 40 + 4), 0x12345678);
  // The lowest byte of 0x12345678 comes first.
  EXPECT_EQ(bytes[44], 0x78);
  EXPECT_EQ(bytes[47], 0x12);
  EXPECT_EQ(At(bytes, 56), 10);
  // -3 as it is stored.
  EXPECT_EQ(bytes[8], 0xFD);
  EXPECT_EQ(bytes[11], 0xFF);

  WeatherRecord back;
  // Starts from values unlike those stored, so a field that Read skipped would make the second
  // write differ.
  back.rain = back.snow = back.leaves = {9, 9, 9, 9, 9};
  layout::Read(bytes.data(), &back);
  std::vector<BYTE> again(layout::kSize);
  layout::Write(back, again.data());
  EXPECT_EQ(again, bytes);
}

TEST(WeatherRecord, ANewGameStartsWithTheStoredDefaults) {
  WeatherRecord r;
  std::vector<BYTE> bytes(layout::kSize);
  layout::Write(r, bytes.data());
  // Five values each for rain, snow and leaves, in stored order.
  const int expected[15] = {0, 100, 0, 0, 5, 0, 1000, 0, 0, 5, 0, 300, 5, 10, 10};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(At(bytes, static_cast<size_t>(i) * 4), expected[i]) << i;
}

}  // namespace
