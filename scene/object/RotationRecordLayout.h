// The rotation record as save files hold it: 48 bytes, little-endian.
//
//  0  int32 mode        4  padding (0)   8  float64 speed
// 16  int32 start      20  padding (0)  24  float64 phase   32  float64 angle
// 40  int32 centre x   44  int32 centre y
#pragma once

#include <cstddef>

#include "platform/base/Types.h"
#include "scene/object/RotationRecord.h"

namespace rotation_record_layout {

constexpr size_t kSize = 48;
constexpr size_t kMode = 0;
constexpr size_t kSpeed = 8;
constexpr size_t kStart = 16;
constexpr size_t kPhase = 24;
constexpr size_t kAngle = 32;
constexpr size_t kCentreX = 40;
constexpr size_t kCentreY = 44;
// The largest speed, phase or angle a save may hold. Far beyond any rotation a script makes,
// and small enough that an angle turned into blit steps stays a whole number.
constexpr double kMaxMagnitude = 1e9;

// 1 with the record read; 0 (and *out untouched) when a double is not finite or beyond
// kMaxMagnitude.
int Read(const BYTE* bytes, RotationRecord* out);
void Write(const RotationRecord& record, BYTE* out);

}  // namespace rotation_record_layout
