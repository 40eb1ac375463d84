// One line of the icon list: the name the script uses and the picture drawn for it.
#pragma once

struct IconEntry {
  static constexpr int kFieldSize = 260;

  char name[kFieldSize] = {};
  char file[kFieldSize] = {};
};
