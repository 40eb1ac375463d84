/*
 * Turns comma-separated text into a fixed array of rows and finds one by a linear scan, so the
 * first of two equal names wins. Each load starts from zeroed rows, so nothing of an earlier table
 * survives.
 */
#include "game/data/CNameTable.h"

#include <cstring>

#include <vector>

#include "game/data/CTextParser.h"
#include "game/data/DataTableFile.h"

int CNameTable::Load(const char* name) {
  Clear();
  std::vector<char> text;
  if (ReadDataTable(name, &text)) LoadFromMemory(text.data(), text.size());
  return 1;
}

void CNameTable::LoadFromMemory(const char* text, size_t size) {
  Clear();
  char line[CTextParser::kLineSize];
  size_t position = CTextParser::ReadLine(text, size, 0, line, sizeof(line));  // the header
  while (m_count < kMaxRows && CTextParser::NextLine(text, size, &position, line, sizeof(line))) {
    NameRow& row = m_rows[m_count++];
    char field[CTextParser::kFieldSize];
    if (CTextParser::GetField(line, field, sizeof(field), ",", 0)) CTextParser::CopyField(row.name, sizeof(row.name), field);
    // Field 0 is the name, so value k comes from field k + 1; an empty or missing field keeps the
    // 0 set by Clear.
    for (int k = 0; k < kValueCount; ++k) CTextParser::GetFieldInt(line, &row.value[k], ",", k + 1);
  }
}

const NameRow* CNameTable::Find(const char* name) const {
  if (!name) return nullptr;
  for (int i = 0; i < m_count; ++i) {
    if (std::strcmp(m_rows[i].name, name) == 0) return &m_rows[i];
  }
  return nullptr;
}

void CNameTable::Clear() {
  std::memset(m_rows, 0, sizeof(m_rows));
  m_count = 0;
}
