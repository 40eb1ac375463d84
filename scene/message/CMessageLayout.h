// The layout of all message text: turns CP932 text and icon names into the cells of a
// WindowTextState, breaks lines at a fixed number of columns with the Japanese line-breaking
// rules, keeps ruby over groups of cells and works out where every cell lands on screen.
//
// It holds the current text settings and the icon table, never text: the records belong to
// their callers (the message windows, the choice texts, the backlog ring) and save files keep
// them byte for byte, so every operation reads a record as outside input and clamps each
// count and index it takes from one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scene/message/IconEntry.h"
#include "scene/message/WindowTextState.h"

struct MessagePoint {
  int32_t x = 0;
  int32_t y = 0;
};

class CMessageLayout {
 public:
  static constexpr int kMaxIcons = 100;
  // The data table the game reads the icons from (data archive 3) and hands to ReadIconList.
  static constexpr const char* kIconListName = "iconlist.csv";

  CMessageLayout() = default;

  // The icon table from the text of the icon list (CR LF lines, fields split at ",", no
  // quoting): the header line is skipped, then field 1 is an icon's name and field 2 its
  // picture, each cut to 259 bytes without splitting a character. Reading stops at the first
  // empty line, the end of the text or the 100th icon. A missing list (null, 0) leaves the
  // table empty. Always 1.
  int ReadIconList(const char* text, size_t size);
  // Index of the first icon named exactly so (case counts), -1 when none.
  int FindIcon(const char* name, size_t length) const;
  // Zeroes `size` bytes of the destination and copies the icon's picture name into them, cut
  // to size - 1 bytes: 0 when the index is outside the table or there is no room.
  int GetIconFile(int index, char* destination, size_t size) const;
  int GetIconCount() const { return m_iconCount; }

  // Zeroes the message buffer (everything but the game's window fields).
  static void ClearBuffer(WindowTextState* buffer);
  // AddText with the current cell size and colour.
  int AddString(WindowTextState* buffer, const char* text, size_t n);
  // Appends the first n bytes of the text (up to its zero) as cells and lays the buffer out:
  // 0 when the 400-cell limit cut it short.
  int AddText(WindowTextState* buffer, const char* text, size_t n, int size, uint8_t red, uint8_t green,
              uint8_t blue);
  // The base text as AddString, then ruby over all of its cells: 1 only when both went in.
  int AddRubyText(WindowTextState* buffer, const char* base, size_t baseLength, const char* ruby,
                  size_t rubyLength);
  // A ruby run over cells first..last, its text cut to 31 bytes: 0 when 20 runs exist.
  static int AddRuby(WindowTextState* buffer, const char* ruby, size_t rubyLength, int first, int last);
  // One icon cell of the current size and colour; it takes room along the line but no column
  // and never breaks a line. 0 and nothing added when the buffer is full.
  int AddIcon(WindowTextState* buffer, const char* name, size_t length);

  // The slots (0..19) mark a range of cells with a text; -1 as a cell means the cell count.
  static int SetSlotStart(WindowTextState* buffer, int slot, int cell);
  static int SetSlotEnd(WindowTextState* buffer, int slot, int cell);
  static int SetSlotText(WindowTextState* buffer, int slot, const char* text);
  static const MessageSlot* GetSlot(const WindowTextState* buffer, int slot);

  // 1 when the character at the pointer (with `available` bytes readable there) may not begin
  // or may not end a line; single bytes never count.
  static int IsNoLineStart(const char* character, size_t available);
  static int IsNoLineEnd(const char* character, size_t available);

  // Positions every cell: line breaks, kinsoku moves, line heights (size + 3). Always 1.
  int Layout(WindowTextState* buffer) const;
  // Every cell of non-zero size to the given size, then the same walk with lines exactly as
  // high as their largest cell. Always 1.
  int Relayout(WindowTextState* buffer, int size) const;

  // Width of cells first..end-1 without the one-pixel gaps between them.
  static int GetRunWidth(const WindowTextState* buffer, int first, int end);
  // How far the alignment moves a line from the area's start.
  int GetLineOffset(const WindowTextState* buffer, int line) const;
  // Where a cell is drawn, from the target's top-left; (0, 0) for a cell outside the record.
  MessagePoint GetCellPos(const WindowTextState* buffer, int cell) const;
  // Where the ruby character that begins at byte `offset` of a run's text is drawn: for the
  // window, and for the backlog's small text. (0, 0) for a run past the ruby count.
  MessagePoint GetRubyCharPos(const WindowTextState* buffer, int run, int offset) const;
  MessagePoint GetRubyCharPosSmall(const WindowTextState* buffer, int run, int offset) const;

  void SetOrigin(int x, int y);
  void SetFontSize(int size) { m_cellSize = size; }
  void SetColor(uint8_t red, uint8_t green, uint8_t blue);
  void SetArea(int alignment, int width, int height);
  void SetAlign(int alignment) { m_alignment = alignment; }
  // The face name, cut to 259 bytes without splitting a character.
  void SetFontName(const char* face);
  // Only stored here: the drawing takes the flag to pick the vertical faces and direction.
  void SetVertical(int flag) { m_vertical = flag; }

  int GetRendererStyle() const { return m_rendererStyle; }
  int GetOriginX() const { return m_originX; }
  int GetOriginY() const { return m_originY; }
  int GetColumnsPerLine() const { return m_columnsPerLine; }
  int GetFontSize() const { return m_cellSize; }
  uint8_t GetRed() const { return m_red; }
  uint8_t GetGreen() const { return m_green; }
  uint8_t GetBlue() const { return m_blue; }
  uint8_t GetReadRed() const { return m_readRed; }
  uint8_t GetReadGreen() const { return m_readGreen; }
  uint8_t GetReadBlue() const { return m_readBlue; }
  int GetAlign() const { return m_alignment; }
  int GetAreaWidth() const { return m_areaWidth; }
  int GetAreaHeight() const { return m_areaHeight; }
  const char* GetFontName() const { return m_faceName; }
  int GetVertical() const { return m_vertical; }
  int GetRubySize() const { return m_rubySize; }

 private:
  int Walk(WindowTextState* buffer, int extraHeight) const;
  // Pixels kept above every line: the line gap and the room for ruby, as switched on.
  int64_t LineGap() const;
  MessagePoint RubyPos(const WindowTextState* buffer, int run, int offset, int perByte, int lift) const;

  int m_rendererStyle = 2;
  int m_originX = 0;
  int m_originY = 0;
  int m_columnsPerLine = 27;
  int m_cellSize = 20;
  uint8_t m_red = 255;
  uint8_t m_green = 255;
  uint8_t m_blue = 255;
  uint8_t m_readRed = 0;
  uint8_t m_readGreen = 255;
  uint8_t m_readBlue = 255;
  int m_alignment = 0;
  int m_areaWidth = 800;
  int m_areaHeight = 600;
  char m_faceName[260] = {};
  int m_vertical = 0;
  int m_lineGapOn = 1;
  int m_rubyGapOn = 1;
  int m_lineGap = 0;
  int m_rubySize = 12;
  IconEntry m_icons[kMaxIcons] = {};
  int m_iconCount = 0;
};
