/*
 * Turns slot numbers into file names and labels, and steps the ring of quick saves, whose index is
 * brought into range before each use.
 */
#include "game/save/SaveNames.h"

#include <cstdio>

namespace save_names {

namespace {

// The second modulo is for negative q: -1 % 8 is -1 in C++, and adding 8 gives 7.
int QuickIndex(int q) { return ((q % kQuickSaves) + kQuickSaves) % kQuickSaves; }

}  // namespace

std::string SlotFile(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "save%d.sav", number);
  return name;
}

int QuickSaveNumber(int q) { return kFirstQuickSave + QuickIndex(q); }
// Reducing q before adding 1 keeps even the largest int from overflowing.
int NextQuickSaveIndex(int q) { return QuickIndex(QuickIndex(q) + 1); }
int QuickLoadNumber(int q) { return kFirstQuickSave + QuickIndex(QuickIndex(q) - 1); }

std::string SlotLabel(int number) {
  char text[32];
  if (number <= kFirstQuickSave)
    std::snprintf(text, sizeof text, "No.%03d", number);
  else
    std::snprintf(text, sizeof text, "QSave.%d", number - kFirstQuickSave);
  return text;
}

}  // namespace save_names
