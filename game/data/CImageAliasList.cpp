/*
 * Builds a growing list of records that turn a short name into file names and two numbers. Read
 * asks the archive whether the file exists before it reads, so a missing list is an ordinary
 * answer of 0. LoadFromMemory then skips the header and appends one record per line.
 */
#include "game/data/CImageAliasList.h"

#include <cstring>

#include "game/app/CGameApp.h"
#include "game/data/CTextParser.h"
#include "game/data/DataTableFile.h"

int CImageAliasList::Read(const char* name) {
  Clear();
  CGameApp* app = GetGameApp();
  if (!app || !app->FileExists(name, CGameApp::kDataArchive)) return 0;
  std::vector<char> text;
  // A file that exists but cannot be read still answers 1, with an empty list.
  if (ReadDataTable(name, &text)) LoadFromMemory(text.data(), text.size());
  return 1;
}

void CImageAliasList::LoadFromMemory(const char* text, size_t size) {
  Clear();
  char line[CTextParser::kLineSize];
  size_t position = CTextParser::ReadLine(text, size, 0, line, sizeof(line));  // the header
  while (GetCount() < kMaxRecords && CTextParser::NextLine(text, size, &position, line, sizeof(line))) {
    // Zeroed, so an empty or missing field leaves an empty string or 0.
    ImageAlias record{};
    char field[CTextParser::kFieldSize];
    if (CTextParser::GetField(line, field, sizeof(field), ",", 0)) {
      CTextParser::CopyField(record.shortName, sizeof(record.shortName), field);
    }
    if (CTextParser::GetField(line, field, sizeof(field), ",", 2)) {
      CTextParser::CopyField(record.fileName, sizeof(record.fileName), field);
    }
    if (CTextParser::GetField(line, field, sizeof(field), ",", 3)) {
      CTextParser::CopyField(record.secondName, sizeof(record.secondName), field);
    }
    CTextParser::GetFieldInt(line, &record.a, ",", 4);
    CTextParser::GetFieldInt(line, &record.b, ",", 5);
    m_records.push_back(record);
  }
}

// The answer points into the vector: it holds only until the next load or Clear. Of two equal
// short names the first wins.
const ImageAlias* CImageAliasList::Find(const char* shortName) const {
  if (!shortName) return nullptr;
  for (const ImageAlias& record : m_records) {
    if (std::strcmp(record.shortName, shortName) == 0) return &record;
  }
  return nullptr;
}
