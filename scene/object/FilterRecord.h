// The colour filter and part picture of an image object (only the negative flag and the tone
// act on zoom objects). Save files keep it byte for byte (FilterRecordLayout).
#pragma once

#include <cstdint>

struct FilterRecord {
  static constexpr int kNameSize = 260;

  uint8_t toneStrength = 0;  // the blend's alpha, 0 = no tone
  uint8_t toneRed = 0;
  uint8_t toneGreen = 0;
  uint8_t toneBlue = 0;
  int32_t reverse = 0;   // 1: the picture drawn mirrored left to right
  int32_t mono = 0;      // 1: grey
  int32_t negative = 0;  // 1: inverted
  char partName[kNameSize] = {};  // the picture laid over the object's, empty = none
  int32_t partX = 0;
  int32_t partY = 0;

  // Nothing to do: no tone, no flag and no part name (the part position does not count).
  bool IsEmpty() const {
    return toneStrength == 0 && toneRed == 0 && toneGreen == 0 && toneBlue == 0 && reverse == 0 && mono == 0 &&
           negative == 0 && partName[0] == '\0';
  }
};
