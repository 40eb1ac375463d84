/*
 * Packs one image object into a single save block and unpacks it again. Write joins the record's
 * own fields with those its surface holds and passes the nested records to their own layouts. Read
 * fills an ImageObjectSave rather than a live object, because the block holds picture names and no
 * pixels.
 */
#include "scene/object/ImageObjectRecordLayout.h"

#include <cstring>

#include "scene/object/EyeRecordLayout.h"
#include "scene/object/FilterRecordLayout.h"
#include "scene/object/LittleEndian.h"
#include "scene/object/RotationRecordLayout.h"
#include "scene/object/ScrollRecordLayout.h"

namespace image_object_record_layout {

namespace {

// For "face.png" the zero is found at 8, so 8 bytes are copied and the other 252 stay zero.
void PutName(BYTE* out, const char* name) {
  std::memset(out, 0, ImageObjectSave::kNameSize);
  // The surface's names always end inside their fields; the last byte stays zero regardless.
  const void* end = std::memchr(name, '\0', ImageObjectSave::kNameSize - 1);
  size_t n = end ? static_cast<size_t>(static_cast<const char*>(end) - name) : ImageObjectSave::kNameSize - 1;
  std::memcpy(out, name, n);
}

void GetName(const BYTE* bytes, char* out) {
  std::memcpy(out, bytes, ImageObjectSave::kNameSize);
  out[ImageObjectSave::kNameSize - 1] = '\0';
}

}  // namespace

void Write(const ImageObjectRecord& record, BYTE* out) {
  // Clearing first gives an object without a surface zeros in its name, zoom, scroll and eye
  // fields, and keeps old buffer content out of the block.
  std::memset(out, 0, kSize);
  CObjectSurface* surface = record.surface.get();
  if (surface) {
    PutName(out + kPictureName, surface->GetFileName());
    PutName(out + kSecondName, surface->GetSecondName());
    le::PutI32(out + kZoomRate, surface->GetRate());
    scroll_record_layout::Write(*surface->GetScrollInfo(), out + kScroll);
    eye_record_layout::Write(*surface->GetEyeInfo(), out + kEye);
  }
  // From here on the fields come from the record itself and are written with or without a surface.
  filter_record_layout::Write(record.filter, out + kFilter);
  le::PutI32(out + kFiltered, record.filtered);
  le::PutI32(out + kVisible, record.visible);
  le::PutI32(out + kExists, record.exists);
  le::PutI32(out + kDrawMode, record.drawMode);
  le::PutI32(out + kX, record.x);
  le::PutI32(out + kY, record.y);
  le::PutI32(out + kPriority, record.priority);
  rotation_record_layout::Write(record.rotation, out + kRotation);
}

int Read(const BYTE* bytes, ImageObjectSave* out) {
  // Filled aside and copied only after both checks below pass, so a refused block leaves *out as
  // it was.
  ImageObjectSave s;
  GetName(bytes + kPictureName, s.pictureName);
  GetName(bytes + kSecondName, s.secondName);
  s.zoomRate = le::GetI32(bytes + kZoomRate);
  filter_record_layout::Read(bytes + kFilter, &s.filter);
  s.filtered = le::GetI32(bytes + kFiltered);
  s.visible = le::GetI32(bytes + kVisible);
  s.exists = le::GetI32(bytes + kExists);
  s.drawMode = le::GetI32(bytes + kDrawMode);
  s.x = le::GetI32(bytes + kX);
  s.y = le::GetI32(bytes + kY);
  s.priority = le::GetI32(bytes + kPriority);
  if (!rotation_record_layout::Read(bytes + kRotation, &s.rotation)) return 0;
  if (!scroll_record_layout::Read(bytes + kScroll, &s.scroll)) return 0;
  eye_record_layout::Read(bytes + kEye, &s.eye);
  *out = s;
  return 1;
}

}  // namespace image_object_record_layout
