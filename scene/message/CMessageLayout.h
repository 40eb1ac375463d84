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
#include <memory>

#include "scene/message/IconEntry.h"
#include "scene/message/WindowTextState.h"

class CDirectDrawSurface;
class CFontDIB;
class CObjectLoader;
class CTextRenderer;

struct MessagePoint {
  int32_t x = 0;
  int32_t y = 0;
};

class CMessageLayout {
 public:
  static constexpr int kMaxIcons = 100;
  static constexpr int kLineOffsetEntries = WindowTextState::kMaxLines + 1;
  // The data table the game reads the icons from (data archive 3) and hands to ReadIconList.
  static constexpr const char* kIconListName = "iconlist.csv";

  // The settings record's text colours and read-text switch (LoadColors).
  static constexpr size_t kTextColorOffset = 128;
  static constexpr size_t kReadSwitchOffset = 132;
  static constexpr size_t kReadColorOffset = 136;

  CMessageLayout();
  ~CMessageLayout();
  CMessageLayout(const CMessageLayout&) = delete;
  CMessageLayout& operator=(const CMessageLayout&) = delete;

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
  // The flag, and the styled renderer's angle to match (270 degrees for vertical text).
  void SetVertical(int flag);

  // ---- Drawing (CMessageLayoutDraw.cpp) ----
  // Every drawing operation answers 0 and draws nothing on a target without a DirectDraw
  // surface or before the renderers are set; they are borrowed, never owned.
  void SetRenderers(CTextRenderer* styled, CFontDIB* edged);
  // Where the icon pictures come from. Each icon is decoded the first time it is drawn and
  // kept until the icon list or the loader changes.
  void SetIconLoader(CObjectLoader* loader);

  // One character, black over a white edge, through the edged renderer. The colour is taken
  // but decides nothing.
  int DrawEdgedText(CDirectDrawSurface* surface, const char* text, int x, int y, int size, int red, int green,
                    int blue);
  // One character, black, through the styled renderer at size x size.
  int DrawStyledText(CDirectDrawSurface* surface, const char* text, int x, int y, int size, int red, int green,
                     int blue);
  // A plain multi-line string (CR and the byte after it break the line) in the given colour:
  // no breaking, kinsoku or ruby.
  int DrawString(const char* text, CDirectDrawSurface* surface, int x, int y, int size, int red, int green,
                 int blue);
  // Black and fully transparent.
  int ClearSurface(CDirectDrawSurface* surface);
  // Every cell and its ruby at full size, offset by (x, y); `clear` 1 clears the target first.
  int Render(const WindowTextState* buffer, CDirectDrawSurface* surface, int x, int y, int readFlag, int clear);
  int RenderAtOrigin(const WindowTextState* buffer, CDirectDrawSurface* surface, int readFlag, int clear) {
    return Render(buffer, surface, 0, 0, readFlag, clear);
  }
  // The backlog's rendering: 19-pixel glyphs (single bytes 9 wide) at the cells' last layout,
  // with the layout's origin moved to (x, y).
  int RenderSmall(const WindowTextState* buffer, CDirectDrawSurface* surface, int x, int y, int readFlag, int clear);
  // One frame of the fade: copies every cell and ruby character from the text surface to the
  // destination at (x, y) with its step's opacity, scaled by the window's alpha, and moves
  // every fading cell one step on. Always 1.
  int BlitFade(WindowTextState* buffer, CDirectDrawSurface* destination, int x, int y, CDirectDrawSurface* textSurface,
               int alpha);
  // The cell's step and that of every ruby run starting at it: 0 for a cell outside the count.
  static int SetCellFade(WindowTextState* buffer, int cell, int step);
  // Everything shown: 1 when this revealed something (the reveal index moved), 0 when all was
  // shown already.
  static int ShowAll(WindowTextState* buffer);
  // 1 when every cell is shown, also when there is none.
  static int IsAllShown(const WindowTextState* buffer);

  // The text colour (bytes 128..130), the read-text switch (int32 at 132) and the read-text
  // colour (136..138) of the settings record; nothing changes for a record too short.
  int LoadColors(const BYTE* settings, size_t size);
  // Index of the face in the styled renderer's horizontal list, 0 when absent.
  int FindFont(const char* face) const;
  // The face at that index of the vertical ("@") list when `vertical` is 1, else of the
  // horizontal one; nothing changes for an index outside the list. Always 1.
  int SetFontByIndex(int index, int vertical);
  int SetFont(const char* face);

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
  int GetReadColorSwitch() const { return m_readColorSwitch; }

 private:
  int Walk(WindowTextState* buffer, int extraHeight) const;
  // GetCellPos with each line's alignment offset worked out once per drawing pass: entries
  // 0..19 for the table lines, entry 20 for any other line.
  struct LineOffsets {
    int32_t value[kLineOffsetEntries];
  };
  void ComputeLineOffsets(const WindowTextState* buffer, LineOffsets* offsets) const;
  MessagePoint CellPos(const WindowTextState* buffer, int cell, const LineOffsets& offsets) const;
  int Drawable(const CDirectDrawSurface* surface) const;
  void CellColor(const MessageCell& cell, int readFlag, int* red, int* green, int* blue) const;
  // The decoded picture of an icon, null when it has none or it cannot be loaded.
  CDirectDrawSurface* IconPicture(int index);
  void DropIconPictures();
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
  int m_readColorSwitch = 0;
  CTextRenderer* m_styled = nullptr;
  CFontDIB* m_edged = nullptr;
  CObjectLoader* m_iconLoader = nullptr;
  // Per icon: 0 not tried yet, 1 decoded into m_iconPictures, -1 failed (not tried again).
  int8_t m_iconState[kMaxIcons] = {};
  std::unique_ptr<CDirectDrawSurface> m_iconPictures[kMaxIcons];
};
