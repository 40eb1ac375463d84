/*
 * Builds the caption text from a window's speaker and cells. Build clears the buffer, then adds
 * each piece through Append, which moves the shared used count only when a piece fits.
 */
#include "game/save/SaveCaption.h"

#include <cstring>

#include "platform/base/Cp932.h"

namespace save_caption {

namespace {

// Appends whole or not at all; false when it did not fit.
bool Append(char* out, size_t& used, const char* text, size_t n) {
  // With 398 bytes used, one more byte fits, but a two-byte character would make 400 and is
  // refused.
  if (used + n > kSize - 1) return false;
  std::memcpy(out + used, text, n);
  used += n;
  return true;
}

size_t FieldLength(const char* field, size_t size) {
  // The search stays inside the field, and a field without a terminator counts as full.
  const void* end = std::memchr(field, '\0', size);
  return end ? static_cast<size_t>(static_cast<const char*>(end) - field) : size;
}

}  // namespace

void Build(const WindowTextState& window, char out[kSize]) {
  // Append adds no terminator, so the text ends by the zeros set here.
  std::memset(out, 0, kSize);
  size_t used = 0;
  size_t speaker = FieldLength(window.speaker, sizeof window.speaker);
  if (speaker > 0) {
    const char* open = u8"【"_sj;
    const char* close = u8"】"_sj;
    Append(out, used, open, std::strlen(open));
    Append(out, used, window.speaker, speaker);
    Append(out, used, close, std::strlen(close));
    Append(out, used, "\r\n", 2);
  }
  int count = window.count < 0 ? 0 : (window.count > WindowTextState::kMaxCells ? WindowTextState::kMaxCells : window.count);
  for (int i = 0; i < count; ++i) {
    const MessageCell& cell = window.cells[i];
    if (cell.kind == MessageCell::kDroppedNewline || cell.kind == MessageCell::kIcon) continue;
    bool fitted = cell.kind == MessageCell::kNewline
                      ? Append(out, used, "\r\n", 2)
                      : Append(out, used, cell.character, FieldLength(cell.character, sizeof cell.character));
    // Stops instead of skipping, so no later, shorter cell can follow a gap.
    if (!fitted) break;
  }
}

}  // namespace save_caption
