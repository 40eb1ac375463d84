#include "game/main/WindowFields.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Every field at its offset, checked against bytes written by hand, and back again.
TEST(WindowFieldsTest, FieldsSitAtTheirOffsets) {
  WindowTextState state;
  BYTE* b = state.windowFields;
  const BYTE x[4] = {0x34, 0x12, 0, 0};
  std::memcpy(b + 0, x, 4);
  b[4] = 0xFE, b[5] = 0xFF, b[6] = 0xFF, b[7] = 0xFF;  // y -2
  std::memcpy(b + 8, "win_a.bmp", 10);
  b[40] = 1;
  b[44] = 200;
  b[48] = 10, b[49] = 20, b[50] = 30, b[51] = 40, b[52] = 50, b[53] = 60, b[54] = 7, b[55] = 8;
  b[56] = 20, b[60] = 21, b[64] = 22, b[68] = 23;
  b[72] = 30, b[76] = 31, b[80] = 1, b[84] = 2;

  const WindowFields f = window_fields::Read(state);
  EXPECT_EQ(f.x, 0x1234);
  EXPECT_EQ(f.y, -2);
  EXPECT_STREQ(f.style.picture, "win_a.bmp");
  EXPECT_EQ(f.style.frameOff, 1);
  EXPECT_EQ(f.style.fade, 200);
  EXPECT_EQ(f.style.red, 10);
  EXPECT_EQ(f.style.blue, 30);
  EXPECT_EQ(f.style.red2, 40);
  EXPECT_EQ(f.style.blue2, 60);
  EXPECT_EQ(f.style.sizes[0], 20);
  EXPECT_EQ(f.style.sizes[3], 23);
  EXPECT_EQ(f.style.originX, 30);
  EXPECT_EQ(f.style.originY, 31);
  EXPECT_EQ(f.style.vertical, 1);
  EXPECT_EQ(f.style.alignment, 2);

  WindowTextState copy;
  window_fields::Write(f, &copy);
  EXPECT_EQ(std::memcmp(copy.windowFields, state.windowFields, window_fields::kSize), 0);
}

// A picture name filling its field is cut at the field's last byte on both roads, and the
// message buffer before the fields is not touched by a write.
TEST(WindowFieldsTest, PictureNameEndsInsideItsField) {
  WindowTextState state;
  std::memset(state.windowFields + window_fields::kPicture, 'a', WindowStyle::kPictureSize);
  const WindowFields f = window_fields::Read(state);
  EXPECT_EQ(std::strlen(f.style.picture), static_cast<size_t>(WindowStyle::kPictureSize - 1));

  WindowFields g = f;
  std::memset(g.style.picture, 'b', WindowStyle::kPictureSize);
  state.count = 7;
  window_fields::Write(g, &state);
  EXPECT_EQ(state.windowFields[window_fields::kPicture + WindowStyle::kPictureSize - 1], 0);
  EXPECT_EQ(state.count, 7);
}

}  // namespace
