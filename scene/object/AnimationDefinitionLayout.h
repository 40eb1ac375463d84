// The animation definition file: exactly 1392 bytes, little-endian, fields one by one.
//
//    0  40 frames of 28 bytes: int32 source x, source y, width, height, two int32 not read,
//       int32 duration
// 1120  int32 not read
// 1124  int32 loop count
// 1128  uint8 not read
// 1129  char[260] sprite sheet name
// 1389  uint8 blit mode
// 1390  2 bytes not read
#pragma once

#include <cstddef>

#include "platform/base/Types.h"
#include "scene/object/AnimationDefinition.h"

namespace animation_definition_layout {

constexpr size_t kSize = 1392;
constexpr size_t kFrameSize = 28;
constexpr size_t kUnused1120 = 1120;
constexpr size_t kLoopCount = 1124;
constexpr size_t kUnused1128 = 1128;
constexpr size_t kSheetName = 1129;
constexpr size_t kBlitMode = 1389;
constexpr size_t kUnused1390 = 1390;

// The definition from the first bytes of a file of `size` bytes; a shorter file is read as far
// as it goes and the rest stays zero (missing frames have width 0 and are skipped). The sheet
// name always ends in a zero, at its last byte at the latest.
void Read(const BYTE* bytes, size_t size, AnimationDefinition* out);
// The 1392 bytes of the definition.
void Write(const AnimationDefinition& definition, BYTE* out);

}  // namespace animation_definition_layout
