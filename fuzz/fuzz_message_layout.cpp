// The message layout over any text and any stored window-text record (a damaged save or
// backlog entry). The first byte picks the settings; with its low bit set the next 21,260
// bytes are the record, else the record starts cleared; the rest is the text, added in pieces
// so that appends meet the text already there. Nothing may read or write outside the record,
// the cell count must stay within 0..400 once text is added, every text must stay terminated
// in its field, and the record must write back the bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "scene/message/CMessageLayout.h"
#include "scene/message/WindowTextStateLayout.h"

namespace {

// A stored count out of range is the record's own (loads refuse it, every reader clamps it);
// it may stand until the first text is added, which writes the count back within range.
void Check(const WindowTextState& s, const int32_t* storedCount) {
  const bool stored = storedCount != nullptr && s.count == *storedCount;
  if (!stored && (s.count < 0 || s.count > WindowTextState::kMaxCells)) __builtin_trap();
  for (const MessageCell& cell : s.cells) {
    if (std::memchr(cell.character, '\0', sizeof cell.character) == nullptr) __builtin_trap();
  }
  for (const RubyRun& run : s.ruby) {
    if (std::memchr(run.text, '\0', sizeof run.text) == nullptr) __builtin_trap();
  }
  for (const MessageSlot& slot : s.slots) {
    if (std::memchr(slot.text, '\0', sizeof slot.text) == nullptr) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace layout = window_text_state_layout;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  ++data;
  --size;
  auto state = std::make_unique<WindowTextState>();
  if ((mode & 1) && size >= layout::kSize) {
    layout::Read(data, state.get());
    std::vector<BYTE> back(layout::kSize);
    layout::Write(*state, back.data());
    // Only the forced terminators of the text fields may differ from the bytes read.
    for (size_t i = 0; i < layout::kSize; ++i) {
      if (back[i] == data[i]) continue;
      const bool cellEnd = i < layout::kCount && i % 36 == 3;
      const bool rubyEnd = i >= layout::kRuby && i < layout::kRubyCount && (i - layout::kRuby) % 56 == 43;
      const bool slotEnd = i >= layout::kSlots && i < layout::kVertical && (i - layout::kSlots) % 272 == 271;
      const bool speakerEnd = i == layout::kSpeaker + WindowTextState::kSpeakerSize - 1;
      if (back[i] != 0 || !(cellEnd || rubyEnd || slotEnd || speakerEnd)) __builtin_trap();
    }
    data += layout::kSize;
    size -= layout::kSize;
  }
  const char* text = reinterpret_cast<const char*>(data);
  const int32_t storedCount = state->count;

  CMessageLayout message;
  message.ReadIconList(text, size);
  if (message.GetIconCount() < 0 || message.GetIconCount() > CMessageLayout::kMaxIcons) __builtin_trap();
  message.SetFontSize((mode & 2) ? 30 : 20);
  message.SetArea((mode >> 2) & 3, 800, 600);
  state->vertical = (mode >> 4) & 1;
  message.SetOrigin(mode & 0x20 ? -40 : 16, 8);

  // Pieces of varying length, cut anywhere (also inside a double-byte character).
  size_t pos = 0;
  int piece = 0;
  while (pos < size) {
    const size_t length = 1 + (static_cast<size_t>(mode) * 7 + piece * 13) % 97;
    const size_t n = length < size - pos ? length : size - pos;
    switch (piece % 4) {
      case 0:
      case 1:
        message.AddString(state.get(), text + pos, n);
        break;
      case 2:
        message.AddRubyText(state.get(), text + pos, n / 2, text + pos + n / 2, n - n / 2);
        break;
      default:
        message.AddIcon(state.get(), text + pos, n);
        break;
    }
    Check(*state, nullptr);
    pos += n;
    ++piece;
  }
  message.Layout(state.get());
  Check(*state, size == 0 ? &storedCount : nullptr);
  for (int k = -1; k <= WindowTextState::kMaxCells; ++k) message.GetCellPos(state.get(), k);
  for (int r = -1; r <= WindowTextState::kMaxRuby; ++r) {
    message.GetRubyCharPos(state.get(), r, r * 2);
    message.GetRubyCharPosSmall(state.get(), r, r * 2);
  }
  for (int line = -1; line <= WindowTextState::kMaxLines; ++line) message.GetLineOffset(state.get(), line);
  const std::string slotText(text, size);
  for (int slot = -1; slot <= WindowTextState::kMaxSlots; ++slot) {
    CMessageLayout::SetSlotStart(state.get(), slot, -1);
    CMessageLayout::SetSlotText(state.get(), slot, slotText.c_str());
  }
  message.Relayout(state.get(), 15);
  Check(*state, size == 0 ? &storedCount : nullptr);
  char file[8];
  for (int i = -1; i <= message.GetIconCount(); ++i) message.GetIconFile(i, file, sizeof file);
  return 0;
}
