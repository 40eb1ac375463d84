/*
 * Turns the list text into a fixed array of names whose position is the index that Find answers.
 * Load reads the file, unscrambles it in place and hands it to LoadFromMemory, which can also be
 * called alone with plain text. Both clear first, so a failed read leaves no old names behind.
 */
#include "game/data/CEventCgList.h"

#include <cstring>
#include <vector>

#include "framework/archive/LayoutTable.h"
#include "game/data/CTextParser.h"
#include "game/data/DataTableFile.h"
#include "platform/base/Cp932.h"

int CEventCgList::Load(const char* name) {
  Clear();
  std::vector<char> text;
  if (!ReadDataTable(name, &text)) return 0;
  DescrambleLayoutTable(name, reinterpret_cast<BYTE*>(text.data()), text.size());
  LoadFromMemory(text.data(), text.size());
  return 1;
}

int CEventCgList::LoadDefault() { return Load(u8"イベントＣＧリスト.csv"_sj); }

void CEventCgList::LoadFromMemory(const char* text, size_t size) {
  Clear();
  char line[CTextParser::kLineSize];
  size_t position = 0;
  // ReadLine returns the bytes it consumed and, unlike NextLine, does not stop at an empty line,
  // so a blank header line still counts as one of the three.
  for (int i = 0; i < 3; ++i) position += CTextParser::ReadLine(text, size, position, line, sizeof(line));
  while (m_count < kMaxNames && CTextParser::NextLine(text, size, &position, line, sizeof(line))) {
    char field[CTextParser::kFieldSize];
    CTextParser::GetField(line, field, sizeof(field), ",", 0);
    // Each line takes an index whatever its first field holds; skipping one would shift the index
    // of the names after it.
    CTextParser::CopyField(m_names[m_count++], kNameSize, field);
  }
  // Set even when no name followed the headers: loaded and empty are different states.
  m_loaded = 1;
}

int CEventCgList::Find(const char* name) const {
  if (!m_loaded || !name || !*name) return -1;
  // The first of two equal names wins. A name stored cut to 31 bytes is not found by its full
  // spelling.
  for (int i = 0; i < m_count; ++i) {
    if (CTextParser::EqualNoCase(m_names[i], name)) return i;
  }
  return -1;
}

void CEventCgList::Clear() {
  m_loaded = 0;
  m_count = 0;
  std::memset(m_names, 0, sizeof(m_names));
}
