/*
 * PNGs built in memory are decoded into a sink that records each call, and the records are
 * compared with the pixels the PNG was made from. The tests cover plain and interlaced pictures,
 * the filler byte, a sink that refuses, and damaged data. The counts of Begin and Abandon matter
 * as much as the bytes: Abandon must follow a failed decoding exactly when Begin had succeeded.
 */
#include "framework/image/CPngDecoder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "framework/image/CDIB.h"
#include "framework/testing/PictureTestData.h"

namespace {

using picture_test::Bytes;
using picture_test::Rgb;

// Keeps what the decoder hands over, in the order it comes.
class RecordingSink : public CPngDecoder::Sink {
 public:
  int answer = 0;
  int begins = 0;
  int abandons = 0;
  int width = 0;
  int alphaChannel = -1;
  std::vector<int> order;
  std::vector<Bytes> rows;

  // Row gets neither a length nor a row count, so the width is kept here and the rows are sized
  // before the first one arrives.
  int Begin(int w, int h, int alpha) override {
    ++begins;
    width = w;
    alphaChannel = alpha;
    rows.assign(static_cast<size_t>(h), Bytes());
    return answer;
  }
  void Row(int y, const BYTE* rgba) override {
    order.push_back(y);
    // The bytes are copied because a plain picture reuses one row buffer, and both buffers are
    // freed before Decode returns.
    rows[static_cast<size_t>(y)].assign(rgba, rgba + width * 4);
  }
  void Abandon() override { ++abandons; }
};

// Each channel follows its own rule, so swapped channels, rows or columns show up. Within 5 x 7
// the largest values are 160, 180 and 10, so nothing wraps.
Rgb Pixel(int x, int y) {
  return Rgb{static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 30), static_cast<uint8_t>(x + y)};
}
uint8_t Alpha(int x, int y) { return static_cast<uint8_t>(200 - x - 9 * y); }

TEST(CPngDecoder, RowsArriveOnceInOrderAsRedGreenBlueAlpha) {
  for (bool interlaced : {false, true}) {
    Bytes png = picture_test::PngRgba(5, 7, Pixel, Alpha, interlaced);
    RecordingSink sink;
    ASSERT_EQ(CPngDecoder::Decode(png.data(), png.size(), &sink), CDIB::kLoaded) << interlaced;
    EXPECT_EQ(sink.begins, 1);
    EXPECT_EQ(sink.abandons, 0);
    EXPECT_EQ(sink.alphaChannel, 1);
    ASSERT_EQ(sink.order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6})) << interlaced;
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 5; ++x) {
        const BYTE* p = sink.rows[static_cast<size_t>(y)].data() + x * 4;
        const Rgb c = Pixel(x, y);
        EXPECT_EQ(p[0], c.r);
        EXPECT_EQ(p[1], c.g);
        EXPECT_EQ(p[2], c.b);
        EXPECT_EQ(p[3], Alpha(x, y)) << interlaced << " " << x << "," << y;
      }
    }
  }
}

TEST(CPngDecoder, APictureWithoutAlphaGetsAZeroFillerAndSaysSo) {
  picture_test::PngPicture picture;
  picture.width = 2;
  picture.rows = {{1, 2, 3, 4, 5, 6}};
  Bytes png = picture_test::Png(picture);
  RecordingSink sink;
  ASSERT_EQ(CPngDecoder::Decode(png.data(), png.size(), &sink), CDIB::kLoaded);
  EXPECT_EQ(sink.alphaChannel, 0);
  EXPECT_EQ(sink.rows[0], (Bytes{1, 2, 3, 0, 4, 5, 6, 0}));
}

TEST(CPngDecoder, ARefusalOfTheSinkEndsTheDecodingWithItsAnswer) {
  Bytes png = picture_test::PngRgba(4, 4, Pixel, Alpha);
  RecordingSink sink;
  // This differs from kDamaged, the result the decoder starts with, so the check proves that the
  // sink's own answer comes back.
  sink.answer = CDIB::kNoPicture;
  EXPECT_EQ(CPngDecoder::Decode(png.data(), png.size(), &sink), CDIB::kNoPicture);
  EXPECT_EQ(sink.begins, 1);
  EXPECT_TRUE(sink.order.empty());
  // Begin made nothing to let go.
  EXPECT_EQ(sink.abandons, 0);
}

TEST(CPngDecoder, DamageFoundInTheRowsAbandonsWhatBeginMade) {
  Bytes png = picture_test::PngRgba(
      64, 64,
      [](int x, int y) {
        return Rgb{static_cast<uint8_t>(x * y), static_cast<uint8_t>(x ^ y), 3};
      },
      Alpha);
  const struct {
    const char* what;
    Bytes bytes;
    int result;
    int begins;
  } cases[] = {
      {"cut in the image data", Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)),
       CDIB::kDamaged, 1},
      {"cut in the header", Bytes(png.begin(), png.begin() + 20), CDIB::kDamaged, 0},
      {"no signature", Bytes(png.begin() + 1, png.end()), CDIB::kNoPngSignature, 0},
      {"empty", Bytes(), CDIB::kNoPngSignature, 0},
  };
  // A cut at half the file leaves the header whole, so Begin runs and must be matched by one
  // Abandon. Twenty bytes end inside the header chunk, and the last two cases fail at the
  // signature, so there the sink hears nothing.
  for (const auto& c : cases) {
    RecordingSink sink;
    EXPECT_EQ(CPngDecoder::Decode(c.bytes.data(), c.bytes.size(), &sink), c.result) << c.what;
    EXPECT_EQ(sink.begins, c.begins) << c.what;
    EXPECT_EQ(sink.abandons, c.begins) << c.what;
    EXPECT_LT(sink.order.size(), 64u) << c.what;
  }
}

}  // namespace
