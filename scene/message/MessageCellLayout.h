// The message cell as save files and the backlog hold it: 36 bytes, little-endian.
//
//   0 char[4] character   4 int32 kind   8 int32 size   12 int32 x   16 int32 y
//   20 uint8 red   21 green   22 blue   23 reserved   24 int32 line   28 int32 icon   32 int32 fade
#pragma once

#include <cstddef>

#include "platform/base/Types.h"
#include "scene/message/MessageCell.h"

namespace message_cell_layout {

constexpr size_t kSize = 36;
constexpr size_t kCharacter = 0;
constexpr size_t kKind = 4;
constexpr size_t kCellSize = 8;
constexpr size_t kX = 12;
constexpr size_t kY = 16;
constexpr size_t kRed = 20;
constexpr size_t kGreen = 21;
constexpr size_t kBlue = 22;
constexpr size_t kReserved = 23;
constexpr size_t kLine = 24;
constexpr size_t kIcon = 28;
constexpr size_t kFade = 32;

// The cell from kSize bytes; the character always ends inside its field.
void Read(const BYTE* bytes, MessageCell* out);
void Write(const MessageCell& cell, BYTE* out);

}  // namespace message_cell_layout
