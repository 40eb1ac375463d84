// The layout-row reader over any bytes, scrambled or not: it never writes past the caller's
// rows (guard rows on both sides must stay untouched), row 0 stays empty, the number stored
// fits the array, and every stored row repeats its rectangle in all four states.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/archive/LayoutTable.h"
#include "screens/frame/LayoutRows.h"

namespace {

bool IsGuard(const LayoutRow& row) {
  for (const LayoutRow::Group& g : row.state) {
    if (g.sx != 0x5A5A || g.sy != 0x5A5A || g.x != 0x5A5A || g.y != 0x5A5A || g.w != 0x5A5A || g.h != 0x5A5A) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the array's size (0 to 63 rows) and whether the text is a
  // scrambled table.
  const int count = data[0] & 0x3F;
  const bool scrambled = (data[0] & 0x40) != 0;
  std::vector<uint8_t> text(data + 1, data + size);
  if (scrambled) DescrambleLayoutTable("fuzz.lib", text.data(), text.size());

  LayoutRow guard;
  for (LayoutRow::Group& g : guard.state) g = LayoutRow::Group{0x5A5A, 0x5A5A, 0x5A5A, 0x5A5A, 0x5A5A, 0x5A5A};
  std::vector<LayoutRow> rows(static_cast<size_t>(count) + 2, guard);
  int stored = ParseLayoutRows(reinterpret_cast<const char*>(text.data()), text.size(), rows.data() + 1, count);
  if (stored < 0 || stored > (count > 0 ? count - 1 : 0)) __builtin_trap();
  if (!IsGuard(rows.front()) || !IsGuard(rows.back())) __builtin_trap();
  if (count > 0) {
    const LayoutRow& first = rows[1];
    for (const LayoutRow::Group& g : first.state) {
      if (g.sx || g.sy || g.x || g.y || g.w || g.h) __builtin_trap();
    }
  }
  for (int i = 1; i < count; ++i) {
    const LayoutRow& row = rows[static_cast<size_t>(i) + 1];
    for (const LayoutRow::Group& g : row.state) {
      if (g.x != row.X() || g.y != row.Y() || g.w != row.W() || g.h != row.H()) __builtin_trap();
    }
    // Rows after the last stored one are empty.
    if (i > stored && (row.X() || row.Y() || row.W() || row.H() || row.state[0].sx)) __builtin_trap();
  }
  return 0;
}
