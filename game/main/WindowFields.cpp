/*
 * Converts a window's fields between the raw bytes in its text record and the WindowFields struct.
 * Each field is copied on its own at the header's offset, so struct padding never reaches the
 * record. Read and Write mirror each other: a field added to one must be added to the other at the
 * same offset.
 */
#include "game/main/WindowFields.h"

#include <cstring>

#include "game/save/LittleEndian.h"

namespace window_fields {

namespace le = little_endian;

WindowFields Read(const WindowTextState& state) {
  const BYTE* b = state.windowFields;
  WindowFields f;
  f.x = le::GetInt(b + kX);
  f.y = le::GetInt(b + kY);
  WindowStyle& s = f.style;
  std::memcpy(s.picture, b + kPicture, WindowStyle::kPictureSize);
  // A name that fills all 32 bytes is cut to 31 characters, so it can be used as a C string.
  s.picture[WindowStyle::kPictureSize - 1] = '\0';
  s.frameOff = le::GetInt(b + kFrameOff);
  s.fade = le::GetInt(b + kFade);
  s.red = b[kColour];
  s.green = b[kColour + 1];
  s.blue = b[kColour + 2];
  s.red2 = b[kSecondColour];
  s.green2 = b[kSecondColour + 1];
  s.blue2 = b[kSecondColour + 2];
  s.spare[0] = b[kSpare];
  s.spare[1] = b[kSpare + 1];
  // Four bytes each, at offsets 56, 60, 64 and 68.
  for (int i = 0; i < 4; ++i) s.sizes[i] = le::GetInt(b + kSizes + 4 * i);
  s.originX = le::GetInt(b + kOriginX);
  s.originY = le::GetInt(b + kOriginY);
  s.vertical = le::GetInt(b + kVertical);
  s.alignment = le::GetInt(b + kAlignment);
  return f;
}

void Write(const WindowFields& f, WindowTextState* state) {
  if (state == nullptr) return;
  BYTE* b = state->windowFields;
  le::PutInt(b + kX, f.x);
  le::PutInt(b + kY, f.y);
  const WindowStyle& s = f.style;
  std::memcpy(b + kPicture, s.picture, WindowStyle::kPictureSize);
  // Cut again, as the caller may have filled the whole array; f itself stays unchanged.
  b[kPicture + WindowStyle::kPictureSize - 1] = '\0';
  le::PutInt(b + kFrameOff, s.frameOff);
  le::PutInt(b + kFade, s.fade);
  b[kColour] = s.red;
  b[kColour + 1] = s.green;
  b[kColour + 2] = s.blue;
  b[kSecondColour] = s.red2;
  b[kSecondColour + 1] = s.green2;
  b[kSecondColour + 2] = s.blue2;
  b[kSpare] = s.spare[0];
  b[kSpare + 1] = s.spare[1];
  for (int i = 0; i < 4; ++i) le::PutInt(b + kSizes + 4 * i, s.sizes[i]);
  le::PutInt(b + kOriginX, s.originX);
  le::PutInt(b + kOriginY, s.originY);
  le::PutInt(b + kVertical, s.vertical);
  le::PutInt(b + kAlignment, s.alignment);
}

}  // namespace window_fields
