/*
 * Hands out pointers into one static object whose constructor fills all three tables in a single
 * pass.
 */
#include "framework/image/pixel/BlendTables.h"

namespace {

struct Tables {
  BYTE scaleByAlpha[65536];
  BYTE scale[65536];
  BYTE remainder[65536];

  Tables() {
    for (int a = 0; a < 256; ++a) {
      for (int x = 0; x < 256; ++x) {
        int p = a * x / 255;
        scaleByAlpha[a * 256 + x] = static_cast<BYTE>(p);
        scale[x * 256 + a] = static_cast<BYTE>(p);
        // p never exceeds x because a is at most 255, so the difference fits: x = 100, a = 128
        // leaves 50.
        remainder[x * 256 + a] = static_cast<BYTE>(x - p);
      }
    }
  }
};

// Built on first use (thread-safe), never written again.
const Tables& Get() {
  static const Tables tables;
  return tables;
}

}  // namespace

const BYTE* ScaleTableByAlpha() { return Get().scaleByAlpha; }
const BYTE* ScaleTable() { return Get().scale; }
const BYTE* RemainderTable() { return Get().remainder; }
