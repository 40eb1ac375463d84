// A marked range of cells with a text, one per offered choice (MessageSlotLayout gives its
// stored bytes).
#pragma once

#include <cstdint>

struct MessageSlot {
  static constexpr int kTextSize = 260;

  int32_t used = 0;
  int32_t first = 0;  // cell count when the range began
  int32_t end = 0;
  char text[kTextSize] = {};
};
