// The three 64 KB blend tables that the 24- and 32-bit blitters and the text renderers use in
// place of multiplications and divisions by 255. Moving a byte d toward a byte s by a weight
// a (0..255) is ScaleTable()[s * 256 + a] + RemainderTable()[d * 256 + a], that is
// floor(a * s / 255) + d - floor(a * d / 255): exactly d at a = 0, exactly s at a = 255, and
// never outside 0..255. Row 255 of ScaleTable is the identity, which the line drawing uses to
// lighten toward white.
//
// The tables are built once, on the first call of any accessor (CDIB::BuildBlendTables makes
// that call before the window exists), and are read-only afterwards.
#pragma once

#include "platform/base/Types.h"

// entry [a * 256 + x] = floor(a * x / 255)
const BYTE* ScaleTableByAlpha();
// entry [x * 256 + a] = floor(a * x / 255): the same products in the other index order
const BYTE* ScaleTable();
// entry [x * 256 + a] = x - floor(a * x / 255)
const BYTE* RemainderTable();

// Moves d toward s by the weight a through the tables.
inline BYTE TableBlend(BYTE d, BYTE s, BYTE a) {
  return static_cast<BYTE>(ScaleTable()[s * 256 + a] + RemainderTable()[d * 256 + a]);
}

// The same with the tables' addresses held, for loops that blend many bytes.
struct TableBlender {
  const BYTE* scale = ScaleTable();
  const BYTE* remainder = RemainderTable();
  BYTE operator()(int d, int s, int a) const { return static_cast<BYTE>(scale[s * 256 + a] + remainder[d * 256 + a]); }
};
