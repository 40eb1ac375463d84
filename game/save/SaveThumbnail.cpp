/*
 * Shrinks the scene by weighing each source pixel with the part of it that a thumbnail pixel
 * covers. SpanOf works out the overlaps along one axis, and Reduce multiplies a row overlap by a
 * column overlap for each weight. Everything stays in integer thirds, so no rounding happens
 * before the final division.
 */
#include "game/save/SaveThumbnail.h"

namespace save_thumbnail {

namespace {

// Source span of one thumbnail column or row, in whole source pixels, with each pixel's
// overlap in thirds: the span is [20i / 3, (20i + 20) / 3), at most 8 pixels.
struct Span {
  int first = 0;
  int count = 0;
  int weight[8] = {};
};

// For i = 1 the span is 20 to 40 in thirds: it starts at pixel 6 with weight 1, takes pixels 7 to
// 12 with 3 each and ends at pixel 13 with 1, which makes 8 pixels and a total of 20.
Span SpanOf(int i) {
  Span s;
  int lo = 20 * i;
  int hi = lo + 20;
  s.first = lo / 3;
  for (int src = s.first; 3 * src < hi; ++src) {
    int a = 3 * src < lo ? lo : 3 * src;
    int b = 3 * src + 3 > hi ? hi : 3 * src + 3;
    s.weight[s.count++] = b - a;
  }
  return s;
}

}  // namespace

int Reduce(const BYTE* source, int pitch, int pixelBytes, BYTE out[kSize]) {
  if (!source || !out || (pixelBytes != 3 && pixelBytes != 4) || pitch < kSourceWidth * pixelBytes) return 0;
  Span cols[kWidth];
  // Column spans are the same for each row, so they are worked out once.
  for (int x = 0; x < kWidth; ++x) cols[x] = SpanOf(x);
  for (int y = 0; y < kHeight; ++y) {
    Span rows = SpanOf(y);
    for (int x = 0; x < kWidth; ++x) {
      const Span& c = cols[x];
      unsigned sum[3] = {0, 0, 0};
      for (int r = 0; r < rows.count; ++r) {
        const BYTE* line = source + static_cast<size_t>(rows.first + r) * static_cast<size_t>(pitch);
        for (int k = 0; k < c.count; ++k) {
          const BYTE* px = line + static_cast<size_t>(c.first + k) * static_cast<size_t>(pixelBytes);
          unsigned w = static_cast<unsigned>(rows.weight[r] * c.weight[k]);
          for (int ch = 0; ch < 3; ++ch) sum[ch] += w * px[ch];
        }
      }
      BYTE* o = out + (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3;
      // The largest sum is 400 x 255 = 102000; with 200 added it still divides to 255, so the cast
      // loses nothing.
      for (int ch = 0; ch < 3; ++ch) o[ch] = static_cast<BYTE>((sum[ch] + 200) / 400);
    }
  }
  return 1;
}

}  // namespace save_thumbnail
