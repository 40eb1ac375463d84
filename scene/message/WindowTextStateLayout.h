// The text of a message window as save files and the backlog ring hold it: 21,260 bytes,
// little-endian. The first kMessageSize bytes are the message buffer (what a clear zeroes);
// the rest are the game's window fields, kept as they are.
//
//       0  400 x message cell (36 bytes)      14400  int32 cell count
//   14404  float32 columns of the open line   14408  int32[20] line heights
//   14488  int32[20] line ends                14568  20 x ruby run (56 bytes)
//   15688  int32 ruby count                   15692  20 x message slot (272 bytes)
//   21132  int32 vertical                     21136  char[32] speaker
//   21168  int32 reveal index                 21172  88 bytes of window fields
#pragma once

#include <cstddef>

#include "platform/base/Types.h"
#include "scene/message/WindowTextState.h"

namespace window_text_state_layout {

constexpr size_t kSize = 21260;
constexpr size_t kCells = 0;
constexpr size_t kCount = 14400;
constexpr size_t kColumns = 14404;
constexpr size_t kLineHeights = 14408;
constexpr size_t kLineEnds = 14488;
constexpr size_t kRuby = 14568;
constexpr size_t kRubyCount = 15688;
constexpr size_t kSlots = 15692;
constexpr size_t kVertical = 21132;
constexpr size_t kSpeaker = 21136;
constexpr size_t kRevealIndex = 21168;
constexpr size_t kWindowFields = 21172;
constexpr size_t kMessageSize = kWindowFields;

// The record from kSize bytes as it stands (counts are not clamped here: every operation
// clamps what it reads); every text ends inside its field.
void Read(const BYTE* bytes, WindowTextState* out);
void Write(const WindowTextState& state, BYTE* out);

}  // namespace window_text_state_layout
