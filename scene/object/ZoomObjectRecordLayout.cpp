/*
 * Moves a zoom object's stored fields between the record and its save bytes, leaving the filter
 * part to its own layout. Write and Read must agree on offsets and order.
 */
#include "scene/object/ZoomObjectRecordLayout.h"

#include "scene/object/FilterRecordLayout.h"
#include "scene/object/LittleEndian.h"

namespace zoom_object_record_layout {

void Write(const ZoomObjectRecord& record, BYTE* out) {
  filter_record_layout::Write(record.filter, out + kFilter);
  le::PutI32(out + kReserved, record.reserved);
  le::PutI32(out + kVisible, record.visible);
  le::PutI32(out + kExists, record.exists);
  // The ints of a rectangle lie 4 bytes apart: i = 2 puts dstW at 296 + 8 = 304 and srcW at 312 +
  // 8 = 320.
  const int dst[4] = {record.dstX, record.dstY, record.dstW, record.dstH};
  const int src[4] = {record.srcX, record.srcY, record.srcW, record.srcH};
  for (int i = 0; i < 4; ++i) {
    le::PutI32(out + kDst + 4 * i, dst[i]);
    le::PutI32(out + kSrc + 4 * i, src[i]);
  }
}

void Read(const BYTE* bytes, ZoomObjectRecord* record) {
  filter_record_layout::Read(bytes + kFilter, &record->filter);
  record->reserved = le::GetI32(bytes + kReserved);
  record->visible = le::GetI32(bytes + kVisible);
  record->exists = le::GetI32(bytes + kExists);
  // Same x, y, w, h order as the arrays in Write; a different order would swap fields on load.
  int* dst[4] = {&record->dstX, &record->dstY, &record->dstW, &record->dstH};
  int* src[4] = {&record->srcX, &record->srcY, &record->srcW, &record->srcH};
  for (int i = 0; i < 4; ++i) {
    *dst[i] = le::GetI32(bytes + kDst + 4 * i);
    *src[i] = le::GetI32(bytes + kSrc + 4 * i);
  }
}

}  // namespace zoom_object_record_layout
