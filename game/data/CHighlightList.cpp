/*
 * Parses picture and cover pairs into a fixed table and looks a cover up by its picture. Load
 * fetches the text and LoadFromMemory fills the rows from the very first line. There is no loaded
 * flag: a table that was not read and an empty one behave alike in Find.
 */
#include "game/data/CHighlightList.h"

#include <cstring>

#include <vector>

#include "game/data/CTextParser.h"
#include "game/data/DataTableFile.h"

int CHighlightList::Load(const char* name) {
  Clear();
  std::vector<char> text;
  if (!ReadDataTable(name, &text)) return 0;
  LoadFromMemory(text.data(), text.size());
  return 1;
}

void CHighlightList::LoadFromMemory(const char* text, size_t size) {
  Clear();
  char line[CTextParser::kLineSize];
  size_t position = 0;
  while (m_count < kMaxRows && CTextParser::NextLine(text, size, &position, line, sizeof(line))) {
    // The row is taken before its fields are read. Clear has zeroed it, so a field that is missing
    // stays an empty string.
    HighlightEntry& entry = m_entries[m_count++];
    char field[CTextParser::kFieldSize];
    if (CTextParser::GetField(line, field, sizeof(field), ",", 0)) {
      CTextParser::CopyField(entry.picture, sizeof(entry.picture), field);
    }
    if (CTextParser::GetField(line, field, sizeof(field), ",", 1)) {
      CTextParser::CopyField(entry.cover, sizeof(entry.cover), field);
    }
  }
}

int CHighlightList::Find(const char* picture, char* destination, size_t width) const {
  // Emptied before anything else, so that no failing path leaves an old cover in it. The
  // destination must therefore not be the buffer that holds the picture name.
  CTextParser::CopyField(destination, width, "");
  if (!picture) return 0;
  for (int i = 0; i < m_count; ++i) {
    // The first matching row wins when a picture is listed twice.
    if (CTextParser::EqualNoCase(m_entries[i].picture, picture)) {
      CTextParser::CopyField(destination, width, m_entries[i].cover);
      return 1;
    }
  }
  return 0;
}

void CHighlightList::Clear() {
  std::memset(m_entries, 0, sizeof(m_entries));
  m_count = 0;
}
