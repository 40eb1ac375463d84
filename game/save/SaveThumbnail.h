// The save file's thumbnail: the 800 x 600 scene reduced to 120 x 90, 24 bits, blue, green,
// red, top row first, no row padding.
//
// The reduction is an exact box filter: each thumbnail pixel is the area-weighted mean of
// the 20/3 x 20/3 source square it covers. In thirds of a source pixel, thumbnail column x
// covers [20x, 20x + 20) and source column s covers [3s, 3s + 3); a source pixel's weight is
// the product of its column and row overlaps, the weights of one thumbnail pixel sum to 400,
// and each channel is (sum of weight x value + 200) / 400, rounded half up.
#pragma once

#include <cstddef>

#include "platform/base/Types.h"

namespace save_thumbnail {

inline constexpr int kSourceWidth = 800;
inline constexpr int kSourceHeight = 600;
inline constexpr int kWidth = 120;
inline constexpr int kHeight = 90;
inline constexpr size_t kSize = kWidth * kHeight * 3;

// `source` holds 800 x 600 pixels, `pitch` bytes a row (top row first), `pixelBytes` (3 or
// 4) bytes a pixel with blue, green and red in its first three bytes. 0 with nothing written
// when the description cannot be such a picture.
int Reduce(const BYTE* source, int pitch, int pixelBytes, BYTE out[kSize]);

}  // namespace save_thumbnail
