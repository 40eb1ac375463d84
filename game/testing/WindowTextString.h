// Test support: a message window's characters in order, each line break (kept or dropped
// after an automatic break) as "|", so a test can compare what the runner put in a window
// with one string.
#pragma once

#include <string>

#include "scene/message/WindowTextState.h"

inline std::string WindowTextString(const WindowTextState* window) {
  std::string text;
  if (!window) return text;
  for (int i = 0; i < window->count && i < WindowTextState::kMaxCells; ++i) {
    const MessageCell& cell = window->cells[i];
    if (cell.kind == MessageCell::kNewline || cell.kind == MessageCell::kDroppedNewline) {
      text += "|";
    } else {
      text += cell.character;
    }
  }
  return text;
}
