// One image object in a save file: 1196 bytes, little-endian.
//
//    0  char[260] picture name       260  char[260] second name     520  int32 zoom rate
//  524  filter record (284)          808  int32 filtered            812  int32 visible
//  816  int32 exists                 820  int32 draw mode           824  int32 x
//  828  int32 y                      832  int32 priority            836  rotation record (48)
//  884  scroll record (40)           924  eye record (272)
#pragma once

#include <cstddef>

#include "platform/base/Types.h"
#include "scene/object/ImageObjectRecord.h"
#include "scene/object/ImageObjectSave.h"

namespace image_object_record_layout {

constexpr size_t kSize = 1196;
constexpr size_t kPictureName = 0;
constexpr size_t kSecondName = 260;
constexpr size_t kZoomRate = 520;
constexpr size_t kFilter = 524;
constexpr size_t kFiltered = 808;
constexpr size_t kVisible = 812;
constexpr size_t kExists = 816;
constexpr size_t kDrawMode = 820;
constexpr size_t kX = 824;
constexpr size_t kY = 828;
constexpr size_t kPriority = 832;
constexpr size_t kRotation = 836;
constexpr size_t kScroll = 884;
constexpr size_t kEye = 924;

// The object's stored fields, its surface's names, zoom rate, scroll and eye records
// included (zero when it has no surface).
void Write(const ImageObjectRecord& record, BYTE* out);
// 1 with the fields read (names end inside their fields); 0 when the rotation or scroll
// record holds a double that is not finite or out of range.
int Read(const BYTE* bytes, ImageObjectSave* out);

}  // namespace image_object_record_layout
