// One button or area of a menu screen, as its layout table gives it: the rectangle where it is
// hit and drawn on the 800 x 600 screen, and where its picture lies in the screen's parts
// picture for each of the four states. In memory each state is a group {sx, sy, x, y, w, h},
// the rectangle repeated in every group: 96 bytes a row.
#pragma once

#include <cstddef>

struct LayoutRow {
  enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3, kStateCount = 4 };
  struct Group {
    int sx = 0, sy = 0, x = 0, y = 0, w = 0, h = 0;
  };
  Group state[kStateCount];

  int X() const { return state[0].x; }
  int Y() const { return state[0].y; }
  int W() const { return state[0].w; }
  int H() const { return state[0].h; }
};

static_assert(sizeof(LayoutRow) == 96, "a layout row is four groups of six ints");
