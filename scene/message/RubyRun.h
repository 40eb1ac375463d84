// Ruby over a group of cells (RubyRunLayout gives its stored bytes).
#pragma once

#include <cstdint>

struct RubyRun {
  static constexpr int kTextSize = 32;

  int32_t used = 0;
  int32_t first = 0;  // first and last cell of the base text
  int32_t last = 0;
  char text[kTextSize] = {};  // at most 31 bytes and the zero
  int32_t x = 0;  // the first cell's position, copied by every layout pass
  int32_t y = 0;
  int32_t fade = 0;  // follows the first cell's fade step
};
