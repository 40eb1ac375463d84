/*
 * Carries one message slot to and from its 272 stored bytes, the numbers through the little-endian
 * helpers and the text as a block.
 */
#include "scene/message/MessageSlotLayout.h"

#include <cstring>

#include "scene/object/LittleEndian.h"

namespace message_slot_layout {

void Read(const BYTE* bytes, MessageSlot* out) {
  out->used = le::GetI32(bytes + kUsed);
  out->first = le::GetI32(bytes + kFirst);
  out->end = le::GetI32(bytes + kEnd);
  std::memcpy(out->text, bytes + kText, MessageSlot::kTextSize);
  // A stored text that fills its field without a zero loses its last byte here.
  out->text[MessageSlot::kTextSize - 1] = '\0';
}

void Write(const MessageSlot& slot, BYTE* out) {
  le::PutI32(out + kUsed, slot.used);
  le::PutI32(out + kFirst, slot.first);
  le::PutI32(out + kEnd, slot.end);
  std::memcpy(out + kText, slot.text, MessageSlot::kTextSize);
}

}  // namespace message_slot_layout
