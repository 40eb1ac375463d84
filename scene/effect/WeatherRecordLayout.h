// The weather record as save files hold it: 60 bytes, little-endian, three groups of five
// int32 (rain at 0, snow at 20, leaves at 40), each {on, power, speed, angle, spread}.
#pragma once

#include <cstddef>

#include "platform/base/Types.h"
#include "scene/effect/WeatherRecord.h"

namespace weather_record_layout {

constexpr size_t kSize = 60;
constexpr size_t kGroupSize = 20;
constexpr size_t kRain = 0;
constexpr size_t kSnow = 20;
constexpr size_t kLeaves = 40;
constexpr size_t kOn = 0;
constexpr size_t kPower = 4;
constexpr size_t kSpeed = 8;
constexpr size_t kAngle = 12;
constexpr size_t kSpread = 16;

// Every value is taken as stored: the effects clamp whatever they are given.
void Read(const BYTE* bytes, WeatherRecord* out);
void Write(const WeatherRecord& record, BYTE* out);

}  // namespace weather_record_layout
