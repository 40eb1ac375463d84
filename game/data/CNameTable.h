// The speaker table "name.csv" of the data archive: up to 100 rows of a name and seven
// integers, after a header line. The game carries the values without reading them.
#pragma once

#include <cstddef>

struct NameRow {
  char name[32];
  int value[7];
};

class CNameTable {
 public:
  static constexpr int kMaxRows = 100;
  static constexpr int kValueCount = 7;

  // Reads the table from the data archive; a missing file leaves it empty (the file layer
  // has logged it). Always 1.
  int Load(const char* name);
  // Parses the table text (CR LF lines, the first one a header); rows past kMaxRows are
  // ignored and an empty line ends the table.
  void LoadFromMemory(const char* text, size_t size);
  // The row whose name is byte for byte the given one, or null.
  const NameRow* Find(const char* name) const;
  void Clear();

  int GetCount() const { return m_count; }
  const NameRow* GetRow(int index) const { return (index >= 0 && index < m_count) ? &m_rows[index] : nullptr; }

 private:
  NameRow m_rows[kMaxRows] = {};
  int m_count = 0;
};
