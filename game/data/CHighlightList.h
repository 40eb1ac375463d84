// The highlight table "highlight.csv" of the data archive: for a picture, the cover picture
// that a save's thumbnail shows in its place. Up to 1024 rows of picture and cover; there is
// no header line.
#pragma once

#include <cstddef>

struct HighlightEntry {
  char picture[32];
  char cover[32];
};

class CHighlightList {
 public:
  static constexpr int kMaxRows = 1024;

  // Reads the table from the data archive: 1, or 0 (and an empty table) when the file
  // cannot be read (the file layer has logged it).
  int Load(const char* name);
  // Parses the table text; rows past kMaxRows are ignored and an empty line ends the table.
  void LoadFromMemory(const char* text, size_t size);
  // 1 and the cover's name (cut to width - 1 bytes) when a row's picture equals the name
  // without regard to ASCII case; else 0 and an empty destination.
  int Find(const char* picture, char* destination, size_t width) const;
  void Clear();

  int GetCount() const { return m_count; }
  const HighlightEntry* GetEntry(int index) const {
    return (index >= 0 && index < m_count) ? &m_entries[index] : nullptr;
  }

 private:
  HighlightEntry m_entries[kMaxRows] = {};
  int m_count = 0;
};
