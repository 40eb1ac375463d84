// Names of the save files in the save folder, and the numbers the save/load screen and the
// quick saves give them.
#pragma once

#include <string>

namespace save_names {

// Back to the last choice: written whenever a choice opens.
inline constexpr const char* kSelection = "save_sel.sav";
// The game put aside while a sub-script runs.
inline constexpr const char* kSpecial = "special.sav";
inline constexpr int kFirstQuickSave = 96;
inline constexpr int kQuickSaves = 8;

// "save%d.sav".
std::string SlotFile(int number);
// The quick save written with quick-save index q (0 to 7; others taken modulo 8).
int QuickSaveNumber(int q);
// The index the settings hold after that save: the ninth save overwrites the first.
int NextQuickSaveIndex(int q);
// The most recent quick save when the settings hold q: with q = 0 that is 103.
int QuickLoadNumber(int q);
// The label beside a slot: "No.%03d" up to 96, "QSave.%d" with the number - 96 above.
std::string SlotLabel(int number);

}  // namespace save_names
