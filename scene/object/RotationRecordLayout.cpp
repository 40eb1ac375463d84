/*
 * Converts a rotation record to and from its stored bytes; doubles must pass a range check, while
 * integers are taken as they stand.
 */
#include "scene/object/RotationRecordLayout.h"

#include "scene/object/LittleEndian.h"

namespace rotation_record_layout {

namespace {

bool Fits(double v) { return le::FiniteWithin(v, kMaxMagnitude); }

}  // namespace

int Read(const BYTE* bytes, RotationRecord* out) {
  // Gathered in a local so that a refusal leaves *out untouched.
  RotationRecord r;
  r.mode = le::GetI32(bytes + kMode);
  r.speed = le::GetF64(bytes + kSpeed);
  r.start = le::GetI32(bytes + kStart);
  r.phase = le::GetF64(bytes + kPhase);
  r.angle = le::GetF64(bytes + kAngle);
  r.centreX = le::GetI32(bytes + kCentreX);
  r.centreY = le::GetI32(bytes + kCentreY);
  if (!Fits(r.speed) || !Fits(r.phase) || !Fits(r.angle)) return 0;
  *out = r;
  return 1;
}

void Write(const RotationRecord& record, BYTE* out) {
  le::PutI32(out + kMode, record.mode);
  // Bytes 4 to 7, like 20 to 23 below, hold no field; zeroing them keeps old buffer content out of
  // the save.
  le::PutI32(out + 4, 0);
  le::PutF64(out + kSpeed, record.speed);
  le::PutI32(out + kStart, record.start);
  le::PutI32(out + 20, 0);
  le::PutF64(out + kPhase, record.phase);
  le::PutF64(out + kAngle, record.angle);
  le::PutI32(out + kCentreX, record.centreX);
  le::PutI32(out + kCentreY, record.centreY);
}

}  // namespace rotation_record_layout
