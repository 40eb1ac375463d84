/*
 * Converts the whole text state of a window to and from one flat record of 21260 bytes. Cells,
 * ruby runs and slots are handed to their own layout functions at a table start plus index times
 * stored size; the remaining numbers, the speaker and the window fields are handled here. Write
 * covers every byte of the record, unused entries included, so nothing of the target buffer's
 * earlier content remains.
 */
#include "scene/message/WindowTextStateLayout.h"

#include <cstdint>
#include <cstring>

#include "scene/message/MessageCellLayout.h"
#include "scene/message/MessageSlotLayout.h"
#include "scene/message/RubyRunLayout.h"
#include "scene/object/LittleEndian.h"

namespace window_text_state_layout {

namespace {

// Takes the four bytes as an integer first, which settles the byte order, then copies the bits
// unchanged into the float.
float GetF32(const BYTE* p) {
  uint32_t bits = le::GetU32(p);
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

void PutF32(BYTE* p, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  le::PutU32(p, bits);
}

}  // namespace

// Replaces every member of the state, so nothing of its earlier content survives.
void Read(const BYTE* bytes, WindowTextState* out) {
  for (int i = 0; i < WindowTextState::kMaxCells; ++i) {
    // The step is the stored size, not sizeof(MessageCell): cell 399 starts at 14364.
    message_cell_layout::Read(bytes + kCells + i * message_cell_layout::kSize, &out->cells[i]);
  }
  out->count = le::GetI32(bytes + kCount);
  out->columns = GetF32(bytes + kColumns);
  for (int i = 0; i < WindowTextState::kMaxLines; ++i) {
    // The two tables lie one after the other, 80 bytes each, not interleaved; one loop serves both
    // because they have equal length.
    out->lineHeights[i] = le::GetI32(bytes + kLineHeights + 4 * i);
    out->lineEnds[i] = le::GetI32(bytes + kLineEnds + 4 * i);
  }
  for (int i = 0; i < WindowTextState::kMaxRuby; ++i) {
    ruby_run_layout::Read(bytes + kRuby + i * ruby_run_layout::kSize, &out->ruby[i]);
  }
  out->rubyCount = le::GetI32(bytes + kRubyCount);
  for (int i = 0; i < WindowTextState::kMaxSlots; ++i) {
    message_slot_layout::Read(bytes + kSlots + i * message_slot_layout::kSize, &out->slots[i]);
  }
  out->vertical = le::GetI32(bytes + kVertical);
  std::memcpy(out->speaker, bytes + kSpeaker, WindowTextState::kSpeakerSize);
  out->speaker[WindowTextState::kSpeakerSize - 1] = '\0';
  out->revealIndex = le::GetI32(bytes + kRevealIndex);
  std::memcpy(out->windowFields, bytes + kWindowFields, WindowTextState::kWindowFieldsSize);
}

// Writes all 400 cells whatever the count says, which keeps the record's size and offsets fixed.
void Write(const WindowTextState& state, BYTE* out) {
  for (int i = 0; i < WindowTextState::kMaxCells; ++i) {
    message_cell_layout::Write(state.cells[i], out + kCells + i * message_cell_layout::kSize);
  }
  le::PutI32(out + kCount, state.count);
  PutF32(out + kColumns, state.columns);
  for (int i = 0; i < WindowTextState::kMaxLines; ++i) {
    le::PutI32(out + kLineHeights + 4 * i, state.lineHeights[i]);
    le::PutI32(out + kLineEnds + 4 * i, state.lineEnds[i]);
  }
  for (int i = 0; i < WindowTextState::kMaxRuby; ++i) {
    ruby_run_layout::Write(state.ruby[i], out + kRuby + i * ruby_run_layout::kSize);
  }
  le::PutI32(out + kRubyCount, state.rubyCount);
  for (int i = 0; i < WindowTextState::kMaxSlots; ++i) {
    message_slot_layout::Write(state.slots[i], out + kSlots + i * message_slot_layout::kSize);
  }
  le::PutI32(out + kVertical, state.vertical);
  std::memcpy(out + kSpeaker, state.speaker, WindowTextState::kSpeakerSize);
  le::PutI32(out + kRevealIndex, state.revealIndex);
  std::memcpy(out + kWindowFields, state.windowFields, WindowTextState::kWindowFieldsSize);
}

}  // namespace window_text_state_layout
