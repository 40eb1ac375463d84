/*
 * Copies an eye record to and from its stored bytes field by field, refusing no value.
 */
#include "scene/object/EyeRecordLayout.h"

#include <cstring>

#include "scene/object/LittleEndian.h"

namespace eye_record_layout {

void Read(const BYTE* bytes, EyeRecord* out) {
  out->loaded = le::GetI32(bytes + kLoaded);
  std::memcpy(out->name, bytes + kName, EyeRecord::kNameSize);
  // Stored bytes may lack a zero: a name filling all 260 is cut to 259 characters.
  out->name[EyeRecord::kNameSize - 1] = '\0';
  out->x = le::GetI32(bytes + kX);
  out->y = le::GetI32(bytes + kY);
}

void Write(const EyeRecord& record, BYTE* out) {
  le::PutI32(out + kLoaded, record.loaded);
  std::memcpy(out + kName, record.name, EyeRecord::kNameSize);
  le::PutI32(out + kX, record.x);
  le::PutI32(out + kY, record.y);
}

}  // namespace eye_record_layout
