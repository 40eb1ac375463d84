// The system-button bar's definition table over any bytes (also after the layout-table
// unscrambling its ".lib" form gets). Every name must end inside its field, the slots must
// stay within the map, a slot whose button is not in the table (a load that failed keeps the
// last map) must answer 0 to every query, parents must be -1 or a button number
// for every button the bar shows, and the hit test, positions and queries must keep within
// the table wherever they are asked.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/archive/LayoutTable.h"
#include "game/ui/CSystemButtonManager.h"

namespace {

void Check(CSystemButtonManager& bar) {
  const int count = bar.GetButtonCount();
  if (bar.GetSlotCount() < 0 || bar.GetSlotCount() > CSystemButtonManager::kSlotCount) __builtin_trap();
  for (int slot = 0; slot < bar.GetSlotCount(); ++slot) {
    int n = bar.GetSlotButton(slot);
    if (n < 0 || n >= count) {
      if (bar.IsButtonEnabled(slot) != 0 || bar.SetButtonEnabled(slot, 1) != 0) __builtin_trap();
      continue;
    }
    if (bar.GetButton(n)->parent != -1) __builtin_trap();
  }
  for (int n = 0; n < count; ++n) {
    const CSystemButtonManager::Button* b = bar.GetButton(n);
    if (!b) __builtin_trap();
    if (std::memchr(b->name, '\0', sizeof b->name) == nullptr) __builtin_trap();
    if (b->clickable != 0 && b->clickable != 1) __builtin_trap();
    if (bar.IsVisible(n) && b->parent != -1 && (b->parent < 0 || b->parent >= count)) __builtin_trap();
    for (int s = 0; s < CSystemButtonManager::kStateCount; ++s) bar.GetButtonPos(n, s);
  }
  if (bar.GetButton(count) != nullptr || bar.GetButton(-1) != nullptr) __builtin_trap();
  const int points[][2] = {{0, 0}, {400, 300}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {-1, 5}};
  for (const auto& p : points) {
    int hit = bar.HitTest(p[0], p[1]);
    if (hit < -1 || hit >= count) __builtin_trap();
    if (hit != -1) {
      if (!bar.SetClickedButton(hit)) __builtin_trap();
      char name[CSystemButtonManager::kNameSize + 8];
      std::memset(name, '#', sizeof name);
      bar.GetClickedName(name, CSystemButtonManager::kNameSize);
      if (std::memchr(name, '\0', CSystemButtonManager::kNameSize) == nullptr) __builtin_trap();
      for (size_t i = CSystemButtonManager::kNameSize; i < sizeof name; ++i) {
        if (name[i] != '#') __builtin_trap();
      }
    }
  }
  for (int slot = -1; slot <= CSystemButtonManager::kSlotCount; ++slot) {
    bar.SetButtonEnabled(slot, 0);
    if (bar.IsButtonEnabled(slot) != 0) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CSystemButtonManager bar;
  bar.LoadDefinition(reinterpret_cast<const char*>(data), size);
  Check(bar);
  std::vector<uint8_t> scrambled(data, data + size);
  DescrambleLayout(scrambled.data(), scrambled.size(), LayoutKey());
  bar.LoadDefinition(reinterpret_cast<const char*>(scrambled.data()), scrambled.size());
  Check(bar);
  return 0;
}
