// What both picture fuzzers check of a decoded picture: a refused picture keeps nothing, and
// every row and plane byte of an accepted one can be read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/image/CDIB.h"

inline int FuzzPictureDecode(const uint8_t* data, size_t size, int kind) {
  CDIB dib;
  if (dib.LoadFromMemory(data, 0, size, kind) != 0) {
    if (dib.IsCreated() || !dib.GetPlane()->IsEmpty()) __builtin_trap();
    return 0;
  }
  unsigned sum = 0;
  for (int y = 0; y < dib.GetHeight(); ++y) {
    const BYTE* row = dib.GetRow(y);
    const BYTE* plane = dib.GetPlane()->GetRow(y);
    for (int x = 0; x < dib.GetWidth(); ++x) sum += row[x * 3] + row[x * 3 + 2] + plane[x];
  }
  volatile unsigned sink = sum;
  (void)sink;
  return 0;
}
