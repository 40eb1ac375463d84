// One zoom object in a save file: 328 bytes, little-endian.
//
//   0  filter record (284)   284  int32 reserved   288  int32 visible   292  int32 exists
// 296  int32 destination x, y, w, h               312  int32 source x, y, w, h
#pragma once

#include <cstddef>

#include "platform/base/Types.h"
#include "scene/object/ZoomObjectRecord.h"

namespace zoom_object_record_layout {

constexpr size_t kSize = 328;
constexpr size_t kFilter = 0;
constexpr size_t kReserved = 284;
constexpr size_t kVisible = 288;
constexpr size_t kExists = 292;
constexpr size_t kDst = 296;
constexpr size_t kSrc = 312;

void Write(const ZoomObjectRecord& record, BYTE* out);
// Only the stored fields change; the surface, alpha and movers stay.
void Read(const BYTE* bytes, ZoomObjectRecord* record);

}  // namespace zoom_object_record_layout
