/*
 * Converts one message cell between its struct and its 36 stored bytes, field by field, so the
 * stored form depends on neither struct padding nor the compiler's field order. Read and Write
 * mirror each other: a field moved in one has to move in the other.
 */
#include "scene/message/MessageCellLayout.h"

#include <cstring>

#include "scene/object/LittleEndian.h"

namespace message_cell_layout {

void Read(const BYTE* bytes, MessageCell* out) {
  std::memcpy(out->character, bytes + kCharacter, sizeof out->character);
  // Stored bytes may fill all four places without a zero, so the last one is overwritten: four 'x'
  // bytes read back as three.
  out->character[sizeof out->character - 1] = '\0';
  out->kind = le::GetI32(bytes + kKind);
  out->size = le::GetI32(bytes + kCellSize);
  out->x = le::GetI32(bytes + kX);
  out->y = le::GetI32(bytes + kY);
  out->red = bytes[kRed];
  out->green = bytes[kGreen];
  out->blue = bytes[kBlue];
  out->reserved = bytes[kReserved];
  out->line = le::GetI32(bytes + kLine);
  out->icon = le::GetI32(bytes + kIcon);
  out->fade = le::GetI32(bytes + kFade);
}

void Write(const MessageCell& cell, BYTE* out) {
  std::memcpy(out + kCharacter, cell.character, sizeof cell.character);
  le::PutI32(out + kKind, cell.kind);
  le::PutI32(out + kCellSize, cell.size);
  le::PutI32(out + kX, cell.x);
  le::PutI32(out + kY, cell.y);
  out[kRed] = cell.red;
  out[kGreen] = cell.green;
  out[kBlue] = cell.blue;
  out[kReserved] = cell.reserved;
  le::PutI32(out + kLine, cell.line);
  le::PutI32(out + kIcon, cell.icon);
  le::PutI32(out + kFade, cell.fade);
}

}  // namespace message_cell_layout
