// One frame of an object's frame animation, as its CSV list names it.
#pragma once

struct FrameRecord {
  static constexpr int kNameSize = 260;

  int duration = 0;  // in draws of the object
  int fromBank = 0;  // 1: the picture is a named surface of the surface bank, not a file
  char name[kNameSize] = {};
  int bankIndex = -1;  // the name's index in the surface bank, -1 when absent
};
