// What was loaded as an object's blinking eye, so that a save can load it again
// (EyeRecordLayout).
#pragma once

#include <cstdint>

struct EyeRecord {
  static constexpr int kNameSize = 260;

  int32_t loaded = 0;  // 1: an eye animation was loaded
  char name[kNameSize] = {};  // its definition file
  int32_t x = 0;  // offset from the object's drawing point
  int32_t y = 0;
};
