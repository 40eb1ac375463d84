// The stored object records against bytes placed by hand at the offsets save files use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "scene/object/EyeRecordLayout.h"
#include "scene/object/FilterRecordLayout.h"
#include "scene/object/ScrollRecordLayout.h"
#include "scene/testing/LayoutBytes.h"

namespace {

using layout_bytes::Put32;
using layout_bytes::PutDouble;

// The three flags get 1, 2 and 3 although they mean on or off, so that swapped offsets would show
// and a flag forced to 1 would fail the comparison.
TEST(FilterRecordLayout, SizeAndOffsets) {
  EXPECT_EQ(filter_record_layout::kSize, 284u);
  std::vector<BYTE> b(284, 0);
  b[0] = 200;
  b[1] = 10;
  b[2] = 20;
  b[3] = 30;
  Put32(b, 4, 1);
  Put32(b, 8, 2);
  Put32(b, 12, 3);
  std::memcpy(&b[16], "parts\\hat.png", 13);
  // 0xFFFFFFF6 is 10 below 2^32, which is -10 as an int32.
  Put32(b, 276, 0xFFFFFFF6u);
  Put32(b, 280, 77);
  FilterRecord r;
  filter_record_layout::Read(b.data(), &r);
  EXPECT_EQ(r.toneStrength, 200);
  EXPECT_EQ(r.toneRed, 10);
  EXPECT_EQ(r.toneGreen, 20);
  EXPECT_EQ(r.toneBlue, 30);
  EXPECT_EQ(r.reverse, 1);
  EXPECT_EQ(r.mono, 2);
  EXPECT_EQ(r.negative, 3);
  EXPECT_STREQ(r.partName, "parts\\hat.png");
  EXPECT_EQ(r.partX, -10);
  EXPECT_EQ(r.partY, 77);
  std::vector<BYTE> out(284, 0xEE);
  filter_record_layout::Write(r, out.data());
  EXPECT_EQ(out, b);

  // Fills bytes 16 to 275 and leaves no zero in the name, so Read has to set the last byte itself
  // and 259 characters remain.
  std::memset(&b[16], 'x', 260);
  filter_record_layout::Read(b.data(), &r);
  EXPECT_EQ(std::strlen(r.partName), 259u) << "a name without its zero ends inside the field";
}

TEST(FilterRecord, EmptyIgnoresThePartPosition) {
  FilterRecord r;
  EXPECT_TRUE(r.IsEmpty());
  r.partX = 5;
  r.partY = 6;
  EXPECT_TRUE(r.IsEmpty());
  // Each element differs from an empty record in one field, so a condition dropped from IsEmpty
  // fails for exactly that element.
  FilterRecord each[8];
  each[0].toneStrength = 1;
  each[1].toneRed = 1;
  each[2].toneGreen = 1;
  each[3].toneBlue = 1;
  each[4].reverse = 1;
  each[5].mono = 1;
  each[6].negative = 1;
  each[7].partName[0] = 'a';
  for (const FilterRecord& f : each) EXPECT_FALSE(f.IsEmpty());
}

TEST(ScrollRecordLayout, SizeAndOffsets) {
  EXPECT_EQ(scroll_record_layout::kSize, 40u);
  std::vector<BYTE> b(40, 0);
  Put32(b, 0, 1);
  // The doubles start at 8 because bytes 4 to 7 after the mode are padding.
  PutDouble(b, 8, 798.5);
  PutDouble(b, 16, -3.25);
  PutDouble(b, 24, -2.0);
  PutDouble(b, 32, 0.125);
  ScrollRecord r;
  ASSERT_EQ(scroll_record_layout::Read(b.data(), &r), 1);
  EXPECT_EQ(r.mode, 1);
  EXPECT_EQ(r.offsetX, 798.5);
  EXPECT_EQ(r.offsetY, -3.25);
  EXPECT_EQ(r.speedX, -2.0);
  EXPECT_EQ(r.speedY, 0.125);
  std::vector<BYTE> out(40, 0xEE);
  scroll_record_layout::Write(r, out.data());
  EXPECT_EQ(out, b) << "the padding is written as zero";
}

TEST(ScrollRecordLayout, DoublesThatAreNotFiniteOrTooLargeAreRefused) {
  // -16384.5 is finite, so it is refused for its size alone; this pins the scroll limit below
  // 16384.5 and shows that it covers negative values too.
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), 1e300, -16384.5};
  for (size_t field : {size_t{8}, size_t{16}, size_t{24}, size_t{32}}) {
    for (double d : bad) {
      // Zeros in the other fields are valid, so the one bad double is the sole cause of each
      // refusal, over 4 fields x 5 values = 20 cases.
      std::vector<BYTE> b(40, 0);
      PutDouble(b, field, d);
      ScrollRecord r;
      r.mode = 9;
      EXPECT_EQ(scroll_record_layout::Read(b.data(), &r), 0) << field << " " << d;
      EXPECT_EQ(r.mode, 9) << "nothing taken";
    }
  }
}

TEST(EyeRecordLayout, SizeAndOffsets) {
  EXPECT_EQ(eye_record_layout::kSize, 272u);
  std::vector<BYTE> b(272, 0);
  Put32(b, 0, 1);
  // Nine characters without a terminator; the zero fill of the buffer ends the name.
  std::memcpy(&b[4], "eye01.ani", 9);
  Put32(b, 264, 120);
  Put32(b, 268, 0xFFFFFFFFu);
  EyeRecord r;
  eye_record_layout::Read(b.data(), &r);
  EXPECT_EQ(r.loaded, 1);
  EXPECT_STREQ(r.name, "eye01.ani");
  EXPECT_EQ(r.x, 120);
  EXPECT_EQ(r.y, -1);
  std::vector<BYTE> out(272, 0xEE);
  eye_record_layout::Write(r, out.data());
  EXPECT_EQ(out, b);
  // Overwrites the terminator as well, so strlen below stays inside the field only because Read
  // ends the name.
  std::memset(&b[4], 'e', 260);
  eye_record_layout::Read(b.data(), &r);
  EXPECT_EQ(std::strlen(r.name), 259u);
}

}  // namespace
