#include "screens/frame/LayoutRows.h"

#include <cstring>

#include "framework/archive/LayoutTable.h"
#include "game/app/CGameApp.h"
#include "game/data/CTextParser.h"

namespace {

constexpr int kFieldCount = 14;

}  // namespace

int ParseLayoutRows(const char* text, size_t size, LayoutRow* rows, int count) {
  if (!rows || count <= 0) return 0;
  for (int i = 0; i < count; ++i) rows[i] = LayoutRow{};
  if (!text || size == 0) return 0;

  char line[CTextParser::kLineSize];
  size_t position = 0;
  // The header (its field 1 tells nothing the reader needs) and the line after it.
  for (int skipped = 0; skipped < 2; ++skipped) {
    size_t taken = CTextParser::ReadLine(text, size, position, line, sizeof(line));
    if (taken == 0) return 0;
    position += taken;
  }
  int stored = 0;
  for (int row = 1; position < size; ++row) {
    size_t taken = CTextParser::ReadLine(text, size, position, line, sizeof(line));
    if (taken == 0) break;
    position += taken;
    if (row >= count) break;
    int field[kFieldCount] = {};
    for (int n = 0; n < kFieldCount; ++n) CTextParser::GetFieldInt(line, &field[n], ",", n);
    LayoutRow& r = rows[row];
    for (int s = 0; s < LayoutRow::kStateCount; ++s) {
      LayoutRow::Group& g = r.state[s];
      g.x = field[2];
      g.y = field[3];
      g.w = field[4];
      g.h = field[5];
      g.sx = field[6 + 2 * s];
      g.sy = field[7 + 2 * s];
    }
    stored = row;
  }
  return stored;
}

int ReadLayoutRows(const char* name, LayoutRow* rows, int count) {
  if (rows && count > 0) {
    for (int i = 0; i < count; ++i) rows[i] = LayoutRow{};
  }
  CGameApp* app = GetGameApp();
  if (!app || !name) return 0;
  BYTE* buffer = nullptr;
  DWORD size = 0;
  if (!app->FileExists(name, CGameApp::kLayoutArchive) ||
      !app->ReadFile(name, CGameApp::kLayoutArchive, &buffer, &size)) {
    CGameApp::FreeBuffer(&buffer);
    return 0;
  }
  DescrambleLayoutTable(name, buffer, size);
  int stored = ParseLayoutRows(reinterpret_cast<const char*>(buffer), size, rows, count);
  CGameApp::FreeBuffer(&buffer);
  return stored;
}

int HitLayoutRow(const LayoutRow& row, int x, int y) {
  // An empty rectangle is a row the table does not have (or a missing table): never hit,
  // not even at the one point the edge rule would give it.
  if (row.W() <= 0 || row.H() <= 0) return 0;
  return CGameApp::PtInRect(x, y, row.X(), row.Y(), row.W(), row.H());
}
