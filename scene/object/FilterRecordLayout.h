// The filter record as save files hold it: 284 bytes, little-endian.
//
//   0  uint8 tone strength     1  uint8 tone red     2  uint8 tone green    3  uint8 tone blue
//   4  int32 reverse flag      8  int32 mono flag   12  int32 negative flag
//  16  char[260] part picture name, zero-terminated
// 276  int32 part x          280  int32 part y
#pragma once

#include <cstddef>

#include "platform/base/Types.h"
#include "scene/object/FilterRecord.h"

namespace filter_record_layout {

constexpr size_t kSize = 284;
constexpr size_t kToneStrength = 0;
constexpr size_t kToneRed = 1;
constexpr size_t kToneGreen = 2;
constexpr size_t kToneBlue = 3;
constexpr size_t kReverse = 4;
constexpr size_t kMono = 8;
constexpr size_t kNegative = 12;
constexpr size_t kPartName = 16;
constexpr size_t kPartX = 276;
constexpr size_t kPartY = 280;

// The record from kSize bytes; the name always ends inside its field.
void Read(const BYTE* bytes, FilterRecord* out);
void Write(const FilterRecord& record, BYTE* out);

}  // namespace filter_record_layout
