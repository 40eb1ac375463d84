#include "game/save/SaveThumbnail.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Source {
  explicit Source(int pixelBytes) : pixelBytes(pixelBytes), pitch(800 * pixelBytes + 8), bytes(pitch * 600, 0) {}
  void Set(int x, int y, BYTE b, BYTE g, BYTE r) {
    BYTE* p = &bytes[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * pixelBytes];
    p[0] = b, p[1] = g, p[2] = r;
  }
  int pixelBytes;
  size_t pitch;
  std::vector<BYTE> bytes;
};

const BYTE* Pixel(const std::vector<BYTE>& out, int x, int y) { return &out[(static_cast<size_t>(y) * 120 + x) * 3]; }

TEST(SaveThumbnail, EachPixelIsTheAreaWeightedMeanOfItsSquare) {
  for (int pixelBytes : {3, 4}) {
    Source s(pixelBytes);
    // Column 6 and row 6 are split between the first two thumbnail columns and rows: 2/3
    // of them belong to the first, 1/3 to the second.
    s.Set(6, 0, 255, 0, 0);
    s.Set(6, 6, 0, 255, 0);
    s.Set(0, 0, 0, 0, 255);
    s.Set(799, 599, 255, 255, 255);
    std::vector<BYTE> out(save_thumbnail::kSize, 0xEE);
    ASSERT_EQ(save_thumbnail::Reduce(s.bytes.data(), static_cast<int>(s.pitch), pixelBytes, out.data()), 1);
    // (0, 0): blue from (6, 0) weighs 2 x 3 of 400; green from (6, 6) 2 x 2; red from (0, 0) 3 x 3.
    EXPECT_EQ(Pixel(out, 0, 0)[0], (6 * 255 + 200) / 400);
    EXPECT_EQ(Pixel(out, 0, 0)[1], (4 * 255 + 200) / 400);
    EXPECT_EQ(Pixel(out, 0, 0)[2], (9 * 255 + 200) / 400);
    // (1, 0): blue 1 x 3; green 1 x 2. (0, 1): green 2 x 1. (1, 1): green 1 x 1.
    EXPECT_EQ(Pixel(out, 1, 0)[0], (3 * 255 + 200) / 400);
    EXPECT_EQ(Pixel(out, 1, 0)[1], (2 * 255 + 200) / 400);
    EXPECT_EQ(Pixel(out, 0, 1)[1], (2 * 255 + 200) / 400);
    EXPECT_EQ(Pixel(out, 1, 1)[1], (1 * 255 + 200) / 400);
    EXPECT_EQ(Pixel(out, 1, 1)[0], 0);
    EXPECT_EQ(Pixel(out, 2, 0)[0], 0);
    // The last source pixel is whole inside the last thumbnail pixel.
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(Pixel(out, 119, 89)[ch], (9 * 255 + 200) / 400);
    EXPECT_EQ(Pixel(out, 118, 89)[0], 0);
  }
}

TEST(SaveThumbnail, AUniformSceneStaysItsColourAndHalvesRoundUp) {
  Source s(4);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) s.Set(x, y, 10, 20, (x + y) % 2 ? 1 : 0);
  std::vector<BYTE> out(save_thumbnail::kSize, 0);
  ASSERT_EQ(save_thumbnail::Reduce(s.bytes.data(), static_cast<int>(s.pitch), 4, out.data()), 1);
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 120; ++x) {
      ASSERT_EQ(Pixel(out, x, y)[0], 10);
      ASSERT_EQ(Pixel(out, x, y)[1], 20);
    }
  }
  // A checkerboard of 0 and 1 averages to about one half: rounded half up, never down to 0
  // for the whole picture.
  int ones = 0;
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) ones += Pixel(out, x, y)[2];
  EXPECT_GT(ones, 0);
}

TEST(SaveThumbnail, RefusesAPictureItCannotRead) {
  std::vector<BYTE> src(800 * 600 * 4, 0);
  std::vector<BYTE> out(save_thumbnail::kSize, 0x5A);
  EXPECT_EQ(save_thumbnail::Reduce(nullptr, 3200, 4, out.data()), 0);
  EXPECT_EQ(save_thumbnail::Reduce(src.data(), 3200, 2, out.data()), 0);
  EXPECT_EQ(save_thumbnail::Reduce(src.data(), 3199, 4, out.data()), 0);
  EXPECT_EQ(save_thumbnail::Reduce(src.data(), 3200, 4, nullptr), 0);
  EXPECT_EQ(out[0], 0x5A);
}

}  // namespace
