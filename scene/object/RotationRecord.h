// The rotation of an image object drawn in draw mode 2; save files keep it
// (RotationRecordLayout).
#pragma once

#include <cstdint>

struct RotationRecord {
  int32_t mode = 0;     // 0 none, 1 turning backwards, 2 turning forwards, 3 swinging
  double speed = 0.0;   // degrees per draw (modes 1, 2), radians of phase per draw (mode 3)
  int32_t start = 0;    // start angle in degrees (modes 1, 2), swing amplitude (mode 3)
  double phase = 0.0;   // swing phase in radians
  double angle = 0.0;   // current angle in degrees, kept in 0 <= angle < 360
  int32_t centreX = 0;  // the rotation blit's centre offset
  int32_t centreY = 0;
};
