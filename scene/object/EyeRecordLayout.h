// The eye record as save files hold it: 272 bytes, little-endian.
//
//   0  int32 loaded   4  char[260] animation definition name   264  int32 x   268  int32 y
#pragma once

#include <cstddef>

#include "platform/base/Types.h"
#include "scene/object/EyeRecord.h"

namespace eye_record_layout {

constexpr size_t kSize = 272;
constexpr size_t kLoaded = 0;
constexpr size_t kName = 4;
constexpr size_t kX = 264;
constexpr size_t kY = 268;

// The record from kSize bytes; the name always ends inside its field.
void Read(const BYTE* bytes, EyeRecord* out);
void Write(const EyeRecord& record, BYTE* out);

}  // namespace eye_record_layout
