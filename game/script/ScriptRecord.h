// The current script of the game task: its name, its text exactly as the file layer read it
// (no terminating zero), its label table and the call stack of the jump commands. The call
// stack is kept in save files whole, so its fields and their widths are fixed.
#pragma once

#include <cstddef>
#include <vector>

// One jump target: the byte offset just past the label's "]" and its name without brackets
// (not zero-terminated when it fills all 64 bytes).
struct LabelEntry {
  static constexpr int kNameSize = 64;
  int position = 0;
  char name[kNameSize] = {};
};
static_assert(sizeof(LabelEntry) == 68, "a label entry is an int and 64 name bytes");

// Return positions of the call commands, each with the script it belongs to.
struct JumpStack {
  static constexpr int kCapacity = 100;
  static constexpr int kNameSize = 32;
  int top = 0;  // entries in use, 0 to kCapacity
  int position[kCapacity] = {};
  char scriptName[kCapacity][kNameSize] = {};
};
static_assert(sizeof(JumpStack) == 3604, "the call stack is 4 + 400 + 3200 bytes");

struct ScriptRecord {
  static constexpr int kNameSize = 32;
  char name[kNameSize] = {};  // compared without regard to ASCII case
  std::vector<char> text;
  std::vector<LabelEntry> labels;
  JumpStack stack;

  int Size() const { return static_cast<int>(text.size()); }
  int LabelCount() const { return static_cast<int>(labels.size()); }
  // Null for a script without text, so that nothing reads a text that is not there.
  const char* Text() const { return text.empty() ? nullptr : text.data(); }
};
