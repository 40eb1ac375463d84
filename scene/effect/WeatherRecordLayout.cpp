/*
 * Copies the weather record to and from its saved bytes, one group at a time. Read and Write
 * choose where a group starts and the helpers add the field's offset, so the speed of the leaves
 * is at 40 + 8 = 48. Neither takes a length: the buffer must hold kSize bytes.
 */
#include "scene/effect/WeatherRecordLayout.h"

#include "scene/object/LittleEndian.h"

namespace weather_record_layout {

namespace {

void ReadGroup(const BYTE* p, WeatherEffectRecord* g) {
  g->on = le::GetI32(p + kOn);
  g->power = le::GetI32(p + kPower);
  g->speed = le::GetI32(p + kSpeed);
  g->angle = le::GetI32(p + kAngle);
  g->spread = le::GetI32(p + kSpread);
}

void WriteGroup(const WeatherEffectRecord& g, BYTE* p) {
  le::PutI32(p + kOn, g.on);
  le::PutI32(p + kPower, g.power);
  le::PutI32(p + kSpeed, g.speed);
  le::PutI32(p + kAngle, g.angle);
  le::PutI32(p + kSpread, g.spread);
}

}  // namespace

void Read(const BYTE* bytes, WeatherRecord* out) {
  ReadGroup(bytes + kRain, &out->rain);
  ReadGroup(bytes + kSnow, &out->snow);
  ReadGroup(bytes + kLeaves, &out->leaves);
}

void Write(const WeatherRecord& record, BYTE* out) {
  WriteGroup(record.rain, out + kRain);
  WriteGroup(record.snow, out + kSnow);
  WriteGroup(record.leaves, out + kLeaves);
}

}  // namespace weather_record_layout
