// The message slot as save files and the backlog hold it: 272 bytes, little-endian.
//
//   0 int32 used   4 int32 first cell   8 int32 end cell   12 char[260] text
#pragma once

#include <cstddef>

#include "platform/base/Types.h"
#include "scene/message/MessageSlot.h"

namespace message_slot_layout {

constexpr size_t kSize = 272;
constexpr size_t kUsed = 0;
constexpr size_t kFirst = 4;
constexpr size_t kEnd = 8;
constexpr size_t kText = 12;

// The slot from kSize bytes; the text always ends inside its field.
void Read(const BYTE* bytes, MessageSlot* out);
void Write(const MessageSlot& slot, BYTE* out);

}  // namespace message_slot_layout
