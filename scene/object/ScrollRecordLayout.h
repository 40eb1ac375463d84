// The scroll record as save files hold it: 40 bytes, little-endian.
//
//  0  int32 mode   4  four bytes of padding (0)
//  8  float64 offset x   16  float64 offset y   24  float64 speed x   32  float64 speed y
#pragma once

#include <cstddef>

#include "platform/base/Types.h"
#include "scene/object/ScrollRecord.h"

namespace scroll_record_layout {

constexpr size_t kSize = 40;
constexpr size_t kMode = 0;
constexpr size_t kOffsetX = 8;
constexpr size_t kOffsetY = 16;
constexpr size_t kSpeedX = 24;
constexpr size_t kSpeedY = 32;
// The largest offset or speed a save may hold: a picture is never wider than this, and the
// drawing turns offsets into pixel positions.
constexpr double kMaxMagnitude = 16384.0;

// 1 with the record read; 0 (and *out untouched) when a double is not finite or beyond
// kMaxMagnitude.
int Read(const BYTE* bytes, ScrollRecord* out);
void Write(const ScrollRecord& record, BYTE* out);

}  // namespace scroll_record_layout
