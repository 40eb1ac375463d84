// A sprite animation as its definition file describes it: up to 40 frames, each a rectangle
// of one sprite sheet shown for duration + 1 draws, a loop count and the sheet's name. The
// fields that nothing reads are kept so that a definition written back is the one read.
#pragma once

#include <cstdint>

struct AnimationFrame {
  int32_t sourceX = 0;
  int32_t sourceY = 0;
  int32_t width = 0;  // 0 or less: skipped when the animation advances
  int32_t height = 0;
  int32_t unused16 = 0;
  int32_t unused20 = 0;
  int32_t duration = 0;  // shown for duration + 1 draws
};

struct AnimationDefinition {
  static constexpr int kFrameCount = 40;
  static constexpr int kNameSize = 260;

  AnimationFrame frames[kFrameCount];
  int32_t unused1120 = 0;
  int32_t loopCount = 0;  // 0 endless; n: n + 1 passes, then no longer drawn
  uint8_t unused1128 = 0;
  char sheetName[kNameSize] = {};  // always zero-terminated once read
  uint8_t blitMode = 0;            // 1 screen blend, anything else per-pixel alpha
  uint8_t unused1390[2] = {};
};
