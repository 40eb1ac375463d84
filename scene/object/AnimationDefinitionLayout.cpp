/*
 * Moves an animation definition between its file image and the struct one field at a time, at
 * explicit offsets, so that the compiler's struct padding never reaches the file. Read first
 * copies its input into a zero-padded buffer of full size; after that no field needs a length
 * check. Write mirrors it and also carries the fields that nothing interprets. A changed offset or
 * field has to change in both, or a definition written back no longer matches the bytes it came
 * from.
 */
#include "scene/object/AnimationDefinitionLayout.h"

#include <cstring>

#include "scene/object/LittleEndian.h"

namespace animation_definition_layout {

void Read(const BYTE* bytes, size_t size, AnimationDefinition* out) {
  *out = AnimationDefinition{};
  if (!bytes) size = 0;
  // Read from a zero-padded copy: the rest of a short file reads as zero.
  BYTE full[kSize] = {};
  // For null bytes the source is the buffer itself, but size is 0 by then and nothing is copied.
  // Bytes past the first 1392 are ignored.
  std::memcpy(full, bytes ? bytes : full, size < kSize ? size : kSize);
  for (int i = 0; i < AnimationDefinition::kFrameCount; ++i) {
    // Frame 39 starts at 39 * 28 = 1092 and ends just before 1120, where the next field begins.
    const BYTE* f = full + static_cast<size_t>(i) * kFrameSize;
    AnimationFrame& frame = out->frames[i];
    frame.sourceX = le::GetI32(f + 0);
    frame.sourceY = le::GetI32(f + 4);
    frame.width = le::GetI32(f + 8);
    frame.height = le::GetI32(f + 12);
    frame.unused16 = le::GetI32(f + 16);
    frame.unused20 = le::GetI32(f + 20);
    frame.duration = le::GetI32(f + 24);
  }
  out->unused1120 = le::GetI32(full + kUnused1120);
  out->loopCount = le::GetI32(full + kLoopCount);
  out->unused1128 = full[kUnused1128];
  std::memcpy(out->sheetName, full + kSheetName, AnimationDefinition::kNameSize);
  // A file is outside input: its name need not end inside the field.
  out->sheetName[AnimationDefinition::kNameSize - 1] = '\0';
  out->blitMode = full[kBlitMode];
  out->unused1390[0] = full[kUnused1390];
  out->unused1390[1] = full[kUnused1390 + 1];
}

void Write(const AnimationDefinition& definition, BYTE* out) {
  std::memset(out, 0, kSize);
  for (int i = 0; i < AnimationDefinition::kFrameCount; ++i) {
    BYTE* f = out + static_cast<size_t>(i) * kFrameSize;
    const AnimationFrame& frame = definition.frames[i];
    le::PutI32(f + 0, frame.sourceX);
    le::PutI32(f + 4, frame.sourceY);
    le::PutI32(f + 8, frame.width);
    le::PutI32(f + 12, frame.height);
    le::PutI32(f + 16, frame.unused16);
    le::PutI32(f + 20, frame.unused20);
    le::PutI32(f + 24, frame.duration);
  }
  le::PutI32(out + kUnused1120, definition.unused1120);
  le::PutI32(out + kLoopCount, definition.loopCount);
  out[kUnused1128] = definition.unused1128;
  // All 260 bytes go out, so whatever follows the terminator survives a round trip too.
  std::memcpy(out + kSheetName, definition.sheetName, AnimationDefinition::kNameSize);
  out[kBlitMode] = definition.blitMode;
  out[kUnused1390] = definition.unused1390[0];
  out[kUnused1390 + 1] = definition.unused1390[1];
}

}  // namespace animation_definition_layout
