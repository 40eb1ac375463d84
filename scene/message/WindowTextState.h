// The text of one message window: its cells, line tables, ruby, slots and the window fields
// that the game keeps with it. Save files and the backlog hold it byte for byte
// (WindowTextStateLayout).
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "scene/message/MessageCell.h"
#include "scene/message/MessageSlot.h"
#include "scene/message/RubyRun.h"

struct WindowTextState {
  static constexpr int kMaxCells = 400;
  static constexpr int kMaxLines = 20;
  static constexpr int kMaxRuby = 20;
  static constexpr int kMaxSlots = 20;
  static constexpr int kSpeakerSize = 32;
  static constexpr int kWindowFieldsSize = 88;

  MessageCell cells[kMaxCells] = {};
  int32_t count = 0;  // 0..400 in a sound record; every reader clamps it
  float columns = 0.0f;  // full-width columns of the line being filled
  int32_t lineHeights[kMaxLines] = {};
  int32_t lineEnds[kMaxLines] = {};  // first cell of the following line; 0 while a line is open
  RubyRun ruby[kMaxRuby] = {};
  int32_t rubyCount = 0;
  MessageSlot slots[kMaxSlots] = {};
  int32_t vertical = 0;  // 1: lines are laid out as columns from right to left
  char speaker[kSpeakerSize] = {};
  int32_t revealIndex = 0;  // next cell whose fade-in starts
  // The game's window position and text settings; clearing the message leaves them alone.
  BYTE windowFields[kWindowFieldsSize] = {};

  // Everything but the window fields back to zero.
  void ClearMessage();
};
