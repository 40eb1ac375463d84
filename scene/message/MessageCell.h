// One character cell of a message window (MessageCellLayout gives its stored bytes).
#pragma once

#include <cstdint>

struct MessageCell {
  static constexpr int kDoubleByte = 0;
  static constexpr int kSingleByte = 1;
  static constexpr int kNewline = 2;
  // A script line end that met an automatic break: kept so the text stays whole, drawn as nothing.
  static constexpr int kDroppedNewline = 3;
  static constexpr int kIcon = 4;

  // Zero-terminated: two bytes of a double-byte character, one single byte, CR LF, or empty.
  char character[4] = {};
  int32_t kind = kDoubleByte;
  int32_t size = 0;  // glyph height in pixels; 0 for spacers and dropped newlines
  int32_t x = 0;  // from the start of the line
  int32_t y = 0;  // top of the line, from the top of the first line, line gaps left out
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t reserved = 0;
  int32_t line = 0;
  int32_t icon = 0;  // index into the icon table, kind kIcon only; -1 for an unknown name
  int32_t fade = 0;  // 0 hidden, 1..9 fading in, 10 shown
};
