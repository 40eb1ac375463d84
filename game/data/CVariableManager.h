// The game's variables: named integers with a range and named texts, as "variable.csv" of the
// data archive declares them (no variable is made at run time). Save files and the system
// data store the records whole; a name that begins with "G_" (either case of the G) is global
// and belongs to the system data, every other one to a game.
#pragma once

#include <cstddef>
#include <vector>

#include "game/data/CTextParser.h"

class CViewerNumList;

// One number variable: 48 bytes in the stored files (every field little-endian, in this order).
struct NumberVariable {
  static constexpr size_t kNameSize = 32;
  int row;  // the row in "variable.csv" after its header, counted over both kinds
  // Zero-padded; a name of 32 bytes has no terminator.
  char name[kNameSize];
  int value;
  int minimum;
  int maximum;
};

// One string variable: 292 bytes in the stored files.
struct StringVariable {
  static constexpr size_t kNameSize = 32;
  static constexpr size_t kValueSize = 256;
  int row;
  char name[kNameSize];
  // Zero-terminated: at most 255 bytes of text.
  char value[kValueSize];
};

// Save files and the system data keep these records at exactly these sizes and offsets; the
// records themselves must match, so that a record read from a file and one built here agree.
static_assert(sizeof(int) == 4, "the stored integers are 32 bits");
static_assert(sizeof(NumberVariable) == 48, "a stored number variable is 48 bytes");
static_assert(offsetof(NumberVariable, row) == 0 && offsetof(NumberVariable, name) == 4 &&
                  offsetof(NumberVariable, value) == 36 && offsetof(NumberVariable, minimum) == 40 &&
                  offsetof(NumberVariable, maximum) == 44,
              "the number variable's fields lie where the stored record has them");
static_assert(sizeof(StringVariable) == 292, "a stored string variable is 292 bytes");
static_assert(offsetof(StringVariable, row) == 0 && offsetof(StringVariable, name) == 4 &&
                  offsetof(StringVariable, value) == 36,
              "the string variable's fields lie where the stored record has them");

class CVariableManager : public CTextParser {
 public:
  enum Kind { kNumber = 0, kString = 1 };

  // Builds the table from the data table: 1, or 0 (and an empty table) when the file
  // cannot be read.
  int Load(const char* name);
  // The same from the table's text; an empty line or the end of the text ends the table.
  void LoadFromMemory(const char* text, size_t size);
  void Clear();

  NumberVariable* FindNumber(const char* name);
  StringVariable* FindString(const char* name);
  // The value, 0 when there is no such number variable.
  int GetNumber(const char* name);
  // Stores the value clamped to the variable's range: below the minimum it becomes the
  // minimum; then a value given at or above the maximum becomes the maximum (so with a
  // minimum above the maximum the maximum wins). 0 and nothing changed when the variable is
  // not in the table. notify 1 also hands the new value to the variable viewer.
  int SetNumber(const char* name, int value, int notify);
  // The value into a cleared buffer of `size` bytes, cut on a character boundary: 1; 0 and
  // the buffer untouched when there is no such string variable.
  int GetString(const char* name, char* buffer, size_t size);
  // The text, cut to 255 bytes on a character boundary: 1; 0 when there is no such variable.
  int SetString(const char* name, const char* text, int notify);
  // Replace the whole record of the variable of that name (row, name and value fields as the
  // record holds them; a string value is cut to 255 bytes): 1, or 0 when there is none.
  int SetNumberRecord(const char* name, const NumberVariable& record, int notify);
  int SetStringRecord(const char* name, const StringVariable& record, int notify);

  NumberVariable* GetNumberByIndex(int index);
  StringVariable* GetStringByIndex(int index);
  int GetNumberCount() const { return static_cast<int>(m_numbers.size()); }
  int GetStringCount() const { return static_cast<int>(m_strings.size()); }

  // 1 for a name that begins with "G_" or "g_": the variable belongs to the system data.
  static int IsGlobalName(const char* name);
  // Whether a record's name field (32 bytes, not always terminated) is the name, without
  // regard to ASCII case. The name is taken as far as it would be stored: its first 32
  // bytes, cut before a character that would not fit.
  static int NameEquals(const char* field, const char* name);
  // Copies a name into a 32-byte record field, zero-padded, cut on a character boundary.
  static void CopyName(char* field, const char* name);

  // The variable viewer that is told of the table and of every notified change; none when null.
  void SetViewer(CViewerNumList* viewer) { m_viewer = viewer; }

 private:
  std::vector<NumberVariable> m_numbers;
  std::vector<StringVariable> m_strings;
  CViewerNumList* m_viewer = nullptr;
};
