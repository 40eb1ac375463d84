// The event-picture list "イベントＣＧリスト.csv" of the data archive: the pictures whose
// viewing the system data records, one bit each; a name's index is its bit. Up to 1000
// names after three header lines. A list stored under a ".lib" name is a scrambled layout
// table and is unscrambled before it is read.
#pragma once

#include <cstddef>

#include "platform/base/Types.h"

class CEventCgList {
 public:
  static constexpr int kMaxNames = 1000;
  static constexpr size_t kNameSize = 32;

  // Reads the list from the data archive: 1 and the list loaded, or 0 (and an empty list)
  // when the file cannot be read.
  int Load(const char* name);
  // The start-up list, "イベントＣＧリスト.csv".
  int LoadDefault();
  // Parses the list text (already unscrambled) and marks the list loaded; an empty line
  // ends it.
  void LoadFromMemory(const char* text, size_t size);
  // The index of the name without regard to ASCII case; -1 when absent, empty or not loaded.
  int Find(const char* name) const;
  void Clear();

  int IsLoaded() const { return m_loaded; }
  int GetCount() const { return m_count; }
  const char* GetName(int index) const { return (index >= 0 && index < m_count) ? m_names[index] : nullptr; }

 private:
  int m_loaded = 0;
  int m_count = 0;
  char m_names[kMaxNames][kNameSize] = {};
};
