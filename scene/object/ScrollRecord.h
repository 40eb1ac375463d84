// Wrap-around scrolling of an object's picture; save files keep it (ScrollRecordLayout).
#pragma once

#include <cstdint>

struct ScrollRecord {
  int32_t mode = 0;  // 1 wrap-around scrolling, 0 off
  double offsetX = 0.0;
  double offsetY = 0.0;
  double speedX = 0.0;  // pixels per draw
  double speedY = 0.0;
};
