// The key table: for each input index (a key, a mouse button or the wheel) the system command
// it triggers, read at start-up from the layout table "system2.lib". The same name-to-command
// mapping turns the names of the system buttons into commands.
#pragma once

#include <cstddef>

#include "game/data/CTextParser.h"

class CKeyConfig : public CTextParser {
 public:
  // Input indexes 0 to 35; 31 to 35 are never produced by any input.
  static constexpr int kSlotCount = 36;
  // System command ids run from 1 to this; 0 is no command.
  static constexpr int kCommandCount = 33;

  // Fills the table from the unscrambled text: the first line is a header, lines 2 to 37
  // give slots 0 to 35 in order as "label,command name"; a shorter text leaves the remaining
  // slots 0. 0 when there is no text, else 1.
  int Read(const char* text, size_t size);
  // The command of the slot, 0 outside 0 to 35 and for an empty slot.
  int GetCommand(int slot) const;
  // The id of the command name; a system button pressed while the game runs clicks
  // ("ok.ogg" on system channel 3).
  int GetCommandCode(const char* name) const;
  // The id of the name compared byte for byte, its end included: 1 to 33, or 0 for any
  // other name.
  static int CommandCodeOf(const char* name);
  void Clear();

 private:
  int m_command[kSlotCount] = {};
};
