/*
 * Checks CAlphaPlane through its public methods: the memory layout, the result code of each
 * refusal, and the bytes left by copying, adding, filling, loading and saving. Small planes are
 * filled with known bytes and read back whole or by row. Refused calls are often followed by a
 * look at the plane, to show that it kept its state. The picture tests go through real BMP files
 * in a test folder.
 */
#include "framework/image/CAlphaPlane.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "framework/testing/ArchiveTestFolder.h"
#include "framework/image/CDIB.h"
#include "framework/testing/PictureTestData.h"

namespace {

using picture_test::Bytes;

// An ASSERT returns only from the function it stands in, so a failure here is recorded but the
// calling test runs on.
void FillWith(CAlphaPlane& plane, const std::vector<uint8_t>& bytes) {
  ASSERT_EQ(plane.SetBits(bytes.data(), bytes.size()), 0);
}

std::vector<uint8_t> Contents(const CAlphaPlane& plane) {
  return std::vector<uint8_t>(plane.GetData(), plane.GetData() + plane.GetWidth() * plane.GetHeight());
}

TEST(CAlphaPlane, RowsAreWidthApartInAnAlignedBlockWithTwoSpareRows) {
  for (int width : {1, 3, 7, 121}) {
    CAlphaPlane plane;
    ASSERT_EQ(plane.Create(width, 5), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(plane.GetData()) % 8, 0u);
    // None of these widths is a multiple of 8, so rows padded for alignment would fail here; only
    // the first row is sure to be aligned.
    for (int y = 0; y < 5; ++y) EXPECT_EQ(plane.GetRow(y), plane.GetData() + y * width);
    EXPECT_EQ(plane.GetRow(5), nullptr);
    EXPECT_EQ(plane.GetRow(-1), nullptr);
    for (int i = 0; i < width * 5; ++i) ASSERT_EQ(plane.GetData()[i], 0);
    // The spare rows are there to write (AddressSanitizer reports a smaller block).
    plane.GetData()[width * 7 - 1] = 1;
  }
}

TEST(CAlphaPlane, CreationRefusesAnExistingPlaneAndImpossibleSizes) {
  CAlphaPlane plane;
  ASSERT_EQ(plane.Create(2, 2), 0);
  // The last byte of the 2 x 2 plane is marked so that the refused 4 x 4 creation can be seen to
  // leave the contents alone.
  plane.GetData()[3] = 9;
  EXPECT_EQ(plane.Create(4, 4), 1);
  EXPECT_EQ(plane.GetWidth(), 2);
  EXPECT_EQ(plane.GetData()[3], 9);
  CAlphaPlane other;
  // The last two sizes meet different limits: 16385 x 1 is small but too long on one side, while
  // 16000 x 16000 passes both side limits and fails on its total bytes.
  for (auto [w, h] : {std::pair{0, 3}, {3, 0}, {-1, 3}, {CAlphaPlane::kMaxSide + 1, 1}, {16000, 16000}}) {
    EXPECT_EQ(other.Create(w, h), 2) << w << "x" << h;
    EXPECT_TRUE(other.IsEmpty());
  }
  EXPECT_EQ(plane.Release(), 0);
  EXPECT_TRUE(plane.IsEmpty());
  EXPECT_EQ(plane.GetRow(0), nullptr);
  EXPECT_EQ(plane.Release(), 0);
}

TEST(CAlphaPlane, CreateFromBottomUpTurnsTheRows) {
  const uint8_t source[] = {1, 2, 3, 4, 5, 6};  // bottom row first
  CAlphaPlane plane;
  ASSERT_EQ(plane.CreateFromBottomUp(2, 3, source, sizeof source), 0);
  EXPECT_EQ(Contents(plane), (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));
  CAlphaPlane shortSource;
  // One byte short: the 5 bytes hold only two whole rows of 2, and three are needed.
  EXPECT_EQ(shortSource.CreateFromBottomUp(2, 3, source, sizeof source - 1), 3);
  EXPECT_TRUE(shortSource.IsEmpty());
  EXPECT_EQ(plane.CreateFromBottomUp(2, 3, source, sizeof source), 1);
}

TEST(CAlphaPlane, SaturatingAddInWordGroupsAndInTheTail) {
  // Seven bytes a row: one group of four, then three added one by one.
  struct Case {
    // The cases lie around the limit. 127 + 128 = 255 has the halved sum 127 and needs no mask,
    // while 128 + 128 = 256 halves to 128, whose top bit brings in the mask.
    uint8_t source, dest, sum;
  } cases[] = {{200, 56, 255}, {100, 100, 200}, {255, 1, 255}, {1, 254, 255},
               {0, 0, 0},      {128, 128, 255}, {127, 128, 255}, {3, 250, 253}};
  for (const Case& c : cases) {
    // Byte 1 lies in the group of four and byte 5 in the tail, so each case runs through both ways
    // of adding.
    for (int x : {1, 5}) {
      CAlphaPlane source, dest;
      ASSERT_EQ(source.Create(7, 1), 0);
      ASSERT_EQ(dest.Create(7, 1), 0);
      source.GetData()[x] = c.source;
      dest.GetData()[x] = c.dest;
      // Neighbours that would take a carry if one leaked between bytes.
      dest.GetData()[x - 1] = 255;
      // The source is 0 here, so 254 must stay. On a little-endian machine this is the next higher
      // byte of the word, and a leaked carry would make it 255.
      dest.GetData()[x + 1] = 254;
      ASSERT_EQ(dest.Blt(0, 0, 7, 1, &source, 0, 0, 1), 0);
      EXPECT_EQ(dest.GetData()[x], c.sum) << int(c.source) << "+" << int(c.dest) << " at " << x;
      EXPECT_EQ(dest.GetData()[x - 1], 255);
      EXPECT_EQ(dest.GetData()[x + 1], 254);
    }
  }
}

TEST(CAlphaPlane, SaturatingAddEqualsThePlainSumForEveryWidth) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  // Widths 1 to 3 have no group of four, and 4 to 13 give one to three groups with each tail
  // length from 0 to 3.
  for (int width = 1; width <= 13; ++width) {
    CAlphaPlane source, dest;
    ASSERT_EQ(source.Create(width, 3), 0);
    ASSERT_EQ(dest.Create(width, 3), 0);
    std::vector<uint8_t> s(width * 3), d(width * 3);
    for (auto& v : s) v = static_cast<uint8_t>(random());
    for (auto& v : d) v = static_cast<uint8_t>(random());
    FillWith(source, s);
    FillWith(dest, d);
    ASSERT_EQ(dest.Blt(0, 0, width, 3, &source, 0, 0, 1), 0);
    // The operands are promoted to int before adding, so the expected sum cannot wrap at 256.
    for (size_t i = 0; i < s.size(); ++i) ASSERT_EQ(dest.GetData()[i], std::min(255, s[i] + d[i])) << width << " " << i;
  }
}

TEST(CAlphaPlane, CopyShiftsAClippedSourceIntoPlace) {
  CAlphaPlane source, dest;
  ASSERT_EQ(source.Create(4, 2), 0);
  ASSERT_EQ(dest.Create(4, 2), 0);
  FillWith(source, {1, 2, 3, 4, 5, 6, 7, 8});
  // A 3 x 2 rectangle from (-1, 0): only source columns 0 and 1 exist, landing at x 2 and 3.
  ASSERT_EQ(dest.Blt(1, 0, 3, 2, &source, -1, 0, 0), 0);
  EXPECT_EQ(Contents(dest), (std::vector<uint8_t>{0, 0, 1, 2, 0, 0, 5, 6}));
  // Source column 10 lies beyond the 4 columns there are; in the next call it is the destination
  // column 5 that lies outside.
  EXPECT_EQ(dest.Blt(0, 0, 2, 2, &source, 10, 0, 0), 4);
  EXPECT_EQ(dest.Blt(5, 0, 2, 2, &source, 0, 0, 0), 4);
  EXPECT_EQ(Contents(dest), (std::vector<uint8_t>{0, 0, 1, 2, 0, 0, 5, 6}));
  // The rectangle itself is valid, as it must be to reach the mode check, which comes after
  // clipping.
  EXPECT_EQ(dest.Blt(0, 0, 2, 2, &source, 0, 0, 2), 1);
  CAlphaPlane empty;
  EXPECT_EQ(empty.Blt(0, 0, 2, 2, &source, 0, 0, 0), 2);
  EXPECT_EQ(dest.Blt(0, 0, 2, 2, &empty, 0, 0, 0), 3);
  EXPECT_EQ(dest.Blt(0, 0, 2, 2, nullptr, 0, 0, 0), 3);
}

TEST(CAlphaPlane, FillRectCutsToThePlane) {
  CAlphaPlane plane;
  ASSERT_EQ(plane.Create(8, 8), 0);
  // Columns and rows -5 to 4 are asked for, and 0 to 4 remain. The width of 5 uses one word and
  // one tail byte.
  ASSERT_EQ(plane.FillRect(-5, -5, 10, 10, 7), 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(plane.GetRow(y)[x], x < 5 && y < 5 ? 7 : 0) << x << "," << y;
  }
  // Cut to 2 x 1 at the bottom right corner, so only the byte loop runs.
  ASSERT_EQ(plane.FillRect(6, 7, 9, 9, 0x1FF), 0);  // the low byte, 255
  EXPECT_EQ(plane.GetRow(7)[6], 255);
  EXPECT_EQ(plane.GetRow(7)[7], 255);
  EXPECT_EQ(plane.GetRow(6)[7], 0);
  EXPECT_EQ(plane.FillRect(8, 0, 2, 2, 1), 1);
  EXPECT_EQ(plane.FillRect(0, 0, 0, 2, 1), 1);
  ASSERT_EQ(plane.Fill(3), 0);
  EXPECT_EQ(plane.GetRow(7)[7], 3);
}

TEST(CAlphaPlane, SetBitsNeedsTheWholePlane) {
  CAlphaPlane plane;
  const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(plane.SetBits(bytes, 6), 1);
  ASSERT_EQ(plane.Create(3, 2), 0);
  EXPECT_EQ(plane.SetBits(bytes, 5), 2);
  // The plane still holds its zeros, so the short source was refused before any byte was copied.
  EXPECT_EQ(Contents(plane), std::vector<uint8_t>(6, 0));
  EXPECT_EQ(plane.SetBits(bytes, 6), 0);
  EXPECT_EQ(Contents(plane), std::vector<uint8_t>(bytes, bytes + 6));
}

TEST(CAlphaPlane, FromRgb24AndLoadTakeTheBlueBytesByStride) {
  ArchiveTestFolder folder;
  auto grey = [](int x, int y) {
    uint8_t v = static_cast<uint8_t>(x + 10 * y);
    // The three channels differ, so taking the wrong one would put each value off by 1 or 2.
    return picture_test::Rgb{static_cast<uint8_t>(v + 1), static_cast<uint8_t>(v + 2), v};
  };
  // A row of 121 pixels is 363 bytes, padded to 364 in a BMP; a reader that missed the padding
  // would slip by one byte a row.
  std::string path = folder.Write("rule.bmp", picture_test::Bmp24(121, 3, grey));
  CAlphaPlane plane;
  ASSERT_EQ(plane.Load(path.c_str(), nullptr), 0);
  ASSERT_EQ(plane.GetWidth(), 121);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 121; ++x) ASSERT_EQ(plane.GetRow(y)[x], static_cast<uint8_t>(x + 10 * y)) << x << "," << y;
  }
  CAlphaPlane missing;
  EXPECT_EQ(missing.Load(folder.SystemPath("none.bmp").c_str(), nullptr), 1);
  EXPECT_EQ(plane.Load(path.c_str(), nullptr), 1);  // the plane exists: FromRGB24's code
}

TEST(CAlphaPlane, SaveBmpWritesEachByteAsAGreyPixel) {
  ArchiveTestFolder folder;
  CAlphaPlane plane;
  ASSERT_EQ(plane.Create(5, 3), 0);
  std::vector<uint8_t> bytes(15);
  // Steps of 17 run from 0 to 238 without a repeat, so a misplaced pixel shows.
  for (int i = 0; i < 15; ++i) bytes[i] = static_cast<uint8_t>(i * 17);
  FillWith(plane, bytes);
  ASSERT_EQ(plane.SaveBmp(folder.SystemPath("plane.bmp").c_str()), 0);
  std::ifstream in(folder.HostPath("plane.bmp"), std::ios::binary);
  Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The 54 bytes are the two BMP headers, 14 + 40, and each row of 5 x 3 = 15 bytes is padded to
  // 16.
  ASSERT_EQ(file.size(), 54u + 16 * 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      size_t at = 54 + (2 - y) * 16 + x * 3;  // bottom-up rows of 16 bytes
      uint8_t v = bytes[y * 5 + x];
      EXPECT_EQ(file[at], v);
      EXPECT_EQ(file[at + 1], v);
      EXPECT_EQ(file[at + 2], v);
    }
  }
  CAlphaPlane empty;
  EXPECT_EQ(empty.SaveBmp(folder.SystemPath("empty.bmp").c_str()), 1);
}

}  // namespace
