/*
 * Turns a scroll record into its fixed-offset save bytes and back, field by field, so the struct's
 * own padding plays no part. Read fills a local record and hands it over only once all four
 * doubles pass; Write stores the values unchecked.
 */
#include "scene/object/ScrollRecordLayout.h"

#include "scene/object/LittleEndian.h"

namespace scroll_record_layout {

namespace {

bool Fits(double v) { return le::FiniteWithin(v, kMaxMagnitude); }

}  // namespace

int Read(const BYTE* bytes, ScrollRecord* out) {
  ScrollRecord r;
  r.mode = le::GetI32(bytes + kMode);
  r.offsetX = le::GetF64(bytes + kOffsetX);
  r.offsetY = le::GetF64(bytes + kOffsetY);
  r.speedX = le::GetF64(bytes + kSpeedX);
  r.speedY = le::GetF64(bytes + kSpeedY);
  if (!Fits(r.offsetX) || !Fits(r.offsetY) || !Fits(r.speedX) || !Fits(r.speedY)) return 0;
  *out = r;
  return 1;
}

void Write(const ScrollRecord& record, BYTE* out) {
  le::PutI32(out + kMode, record.mode);
  // Fills the gap before the first double, so equal records give equal bytes.
  le::PutI32(out + 4, 0);
  le::PutF64(out + kOffsetX, record.offsetX);
  le::PutF64(out + kOffsetY, record.offsetY);
  le::PutF64(out + kSpeedX, record.speedX);
  le::PutF64(out + kSpeedY, record.speedY);
}

}  // namespace scroll_record_layout
