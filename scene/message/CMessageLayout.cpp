/*
 * Appends CP932 text, icons and ruby to a caller's WindowTextState and works out where its cells
 * are drawn. AddText and AddIcon fill cells, then have Walk lay out the whole record again, which
 * stores line numbers, line heights, line ends and unaligned positions in it. The position
 * functions read those results later and add origin, line gaps, alignment and the turn for
 * vertical text, so a record must have been walked before its positions mean anything. The column
 * total kept in the record carries line breaking over from one AddText to the next.
 */
#include "scene/message/CMessageLayout.h"

#include <cstring>
#include <utility>

#include "platform/base/Cp932.h"

namespace {

constexpr int kMaxCells = WindowTextState::kMaxCells;
constexpr int kMaxLines = WindowTextState::kMaxLines;

// Characters that may not begin a line (closing marks, small marks, units) and that may not
// end one (opening brackets, currency signs).
constexpr auto& kNoLineStart = cp932::kLiteral<u8"°’”‰′″℃、。々〉》」』】〕゛゜ゝゞ・ヽヾ！％）？">;
constexpr auto& kNoLineEnd = cp932::kLiteral<u8"‘“〈《「『【〔＄（［｛￡￥">;
// InSet compares the set two bytes at a time, so a single-byte character in either set would shift
// every pair after it.
static_assert(kNoLineStart.size == 2 * 27, "every character that may not begin a line is double-byte");
static_assert(kNoLineEnd.size == 2 * 14, "every character that may not end a line is double-byte");

template <typename Set>
int InSet(const Set& set, const char* character, size_t available) {
  if (character == nullptr || available < 2) return 0;
  const unsigned char lead = static_cast<unsigned char>(character[0]);
  if (!cp932::IsLeadByte(lead)) return 0;
  for (size_t i = 0; i + 1 < set.size; i += 2) {
    if (set.bytes[i] == character[0] && set.bytes[i + 1] == character[1]) return 1;
  }
  return 0;
}

// Makes a damaged count usable: -5 gives 0 and 1000 gives 400, so a loop up to the result stays
// inside the cell array.
int ClampCount(int32_t count) { return count < 0 ? 0 : count > kMaxCells ? kMaxCells : count; }

int ClampRuns(int32_t count) {
  return count < 0 ? 0 : count > WindowTextState::kMaxRuby ? WindowTextState::kMaxRuby : count;
}

// Line tables hold 20 lines; a later line (or a damaged index) reads the last entry.
int TableLine(int32_t line) { return line < 0 ? 0 : line >= kMaxLines ? kMaxLines - 1 : line; }

// Positions are worked out wide and stored as the 32-bit values the records hold, so that
// sizes taken from scripts or damaged saves wrap instead of overflowing.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Bytes before the first zero within the first n.
size_t BoundedLength(const char* text, size_t n) {
  if (text == nullptr) return 0;
  const void* zero = std::memchr(text, '\0', n);
  return zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : n;
}

// Copies at most width - 1 bytes of source[0..length) into a zeroed field of `width` bytes,
// never ending on the lead byte of a split character.
void CopyCut(char* destination, size_t width, const char* source, size_t length) {
  // Zeroing the whole field ends the string and leaves no bytes of an earlier, longer text. It
  // happens before the copy, so the source must not overlap the destination.
  std::memset(destination, 0, width);
  // Without this return, width - 1 below would wrap to a huge limit.
  if (width == 0) return;
  size_t taken = 0;
  while (taken < length) {
    const size_t step = cp932::IsLeadByte(static_cast<unsigned char>(source[taken])) && taken + 1 < length ? 2 : 1;
    // Three double-byte characters into a field of 4: the first makes 2 bytes, the second would
    // make 4 and exceed 3, so 2 bytes are copied and one stays unused.
    if (taken + step > width - 1) break;
    taken += step;
  }
  if (taken > 0) std::memcpy(destination, source, taken);
}

// The whole cell is reset first, so a reused cell keeps no character, icon index or position from
// what it held before.
void StartCell(MessageCell* cell, int kind, int size, uint8_t red, uint8_t green, uint8_t blue) {
  *cell = MessageCell{};
  cell->kind = kind;
  cell->size = size;
  cell->red = red;
  cell->green = green;
  cell->blue = blue;
}

}  // namespace

int CMessageLayout::ReadIconList(const char* text, size_t size) {
  // Clearing comes before the null check, so a missing list also empties the table. The decoded
  // pictures are kept by icon index and must go too, since a new list may give an index to another
  // icon.
  for (IconEntry& entry : m_icons) entry = IconEntry{};
  m_iconCount = 0;
  DropIconPictures();
  if (text == nullptr) return 1;
  size_t pos = 0;
  bool header = true;
  while (pos < size && m_iconCount < kMaxIcons) {
    size_t end = pos;
    while (end < size && text[end] != '\r' && text[end] != '\n') ++end;
    const size_t lineStart = pos;
    const size_t lineLength = end - pos;
    pos = end;
    // CR LF, a lone CR and a lone LF each end one line, so two LFs in a row make an empty line,
    // which stops the reading.
    if (pos < size && text[pos] == '\r') ++pos;
    if (pos < size && text[pos] == '\n' && (pos == end || text[pos - 1] == '\r')) ++pos;
    // Tested before the empty-line check, so an empty header is skipped like any other and does
    // not end the list.
    if (header) {
      header = false;
      continue;
    }
    if (lineLength == 0) break;
    // The entry is taken before its fields are read: a line without commas still uses up an index,
    // with an empty name and picture.
    IconEntry& entry = m_icons[m_iconCount++];
    // Field 0 is the list's own numbering; fields 1 and 2 are the name and the picture.
    size_t fieldStart = lineStart;
    const size_t lineEnd = lineStart + lineLength;
    // For "7,smile,s.bmp,x" the name is "smile", the picture "s.bmp", and the rest is ignored.
    // With <= an empty last field is still visited; a line that runs out of fields leaves
    // fieldStart at lineEnd + 1 and stops the loop.
    for (int field = 0; field <= 2 && fieldStart <= lineEnd; ++field) {
      size_t fieldEnd = fieldStart;
      while (fieldEnd < lineEnd && text[fieldEnd] != ',') ++fieldEnd;
      if (field == 1) CopyCut(entry.name, IconEntry::kFieldSize, text + fieldStart, fieldEnd - fieldStart);
      if (field == 2) CopyCut(entry.file, IconEntry::kFieldSize, text + fieldStart, fieldEnd - fieldStart);
      fieldStart = fieldEnd + 1;
    }
  }
  return 1;
}

int CMessageLayout::FindIcon(const char* name, size_t length) const {
  const size_t n = BoundedLength(name, length);
  for (int i = 0; i < m_iconCount; ++i) {
    const char* entry = m_icons[i].name;
    // Comparing lengths first rules out prefix matches, and the n == 0 test keeps a null name away
    // from memcmp.
    if (std::strlen(entry) == n && (n == 0 || std::memcmp(entry, name, n) == 0)) return i;
  }
  return -1;
}

int CMessageLayout::GetIconFile(int index, char* destination, size_t size) const {
  if (destination == nullptr || size == 0) return 0;
  // Done before the index check, so a bad index leaves an empty string rather than old contents.
  std::memset(destination, 0, size);
  if (index < 0 || index >= m_iconCount) return 0;
  const char* file = m_icons[index].file;
  CopyCut(destination, size, file, std::strlen(file));
  return 1;
}

void CMessageLayout::ClearBuffer(WindowTextState* buffer) {
  if (buffer) buffer->ClearMessage();
}

int CMessageLayout::AddString(WindowTextState* buffer, const char* text, size_t n) {
  return AddText(buffer, text, n, m_cellSize, m_red, m_green, m_blue);
}

int CMessageLayout::AddText(WindowTextState* buffer, const char* text, size_t n, int size, uint8_t red,
                            uint8_t green, uint8_t blue) {
  if (buffer == nullptr) return 0;
  const size_t length = BoundedLength(text, n);
  int result = 1;
  int i = ClampCount(buffer->count);
  size_t pos = 0;
  // Runs until the text is used up: an automatic break takes two cells (the newline and a
  // spacer) for no byte of text, so a budget of one cell per byte would lose characters.
  while (pos < length) {
    if (i >= kMaxCells) {
      // The cells stored so far stay in the record, and are counted and laid out below.
      result = 0;
      break;
    }
    const char* at = text + pos;
    const size_t available = length - pos;
    // The break goes in before the character that would start a new line. With 27 columns, 27
    // double-byte characters fill the line and the 28th triggers the break, unless it may not
    // begin a line: then it is added past the limit.
    if (buffer->columns >= m_columnsPerLine && !IsNoLineStart(at, available)) {
      StartCell(&buffer->cells[i], MessageCell::kNewline, size, red, green, blue);
      buffer->columns = 0.0f;
      if (++i >= kMaxCells) {
        result = 0;
        break;
      }
      buffer->cells[i] = MessageCell{};
      if (at[0] == '\r') {
        // The script's own line end right after the break: kept as a dropped newline, and the
        // next line may run two columns longer before it breaks, as stored texts expect.
        buffer->cells[i].kind = MessageCell::kDroppedNewline;
        pos += available >= 2 ? 2 : 1;
        buffer->columns = -2.0f;
      }
      // Otherwise the cell stays an empty spacer and the same character comes round again.
      ++i;
      continue;
    }
    MessageCell* cell = &buffer->cells[i];
    size_t take = 1;
    const unsigned char first = static_cast<unsigned char>(at[0]);
    if (cp932::IsLeadByte(first)) {
      StartCell(cell, MessageCell::kDoubleByte, size, red, green, blue);
      // A lead byte with nothing after it is stored alone, so the copy never reads past the text.
      take = available >= 2 ? 2 : 1;
      buffer->columns += 1.0f;
    } else if (first == '\r') {
      StartCell(cell, MessageCell::kNewline, size, red, green, blue);
      // The byte after the CR is consumed with it, whatever it is, so a CR LF makes one newline
      // cell and not two cells.
      take = available >= 2 ? 2 : 1;
      buffer->columns = 0.0f;
    } else {
      StartCell(cell, MessageCell::kSingleByte, size, red, green, blue);
      // Single bytes count half a column, so 54 of them fill a line of 27.
      buffer->columns += 0.5f;
    }
    std::memcpy(cell->character, at, take);
    pos += take;
    ++i;
  }
  // The count must be stored before the layout, because Walk visits only cells below it.
  buffer->count = i;
  Layout(buffer);
  return result;
}

int CMessageLayout::AddRubyText(WindowTextState* buffer, const char* base, size_t baseLength, const char* ruby,
                                size_t rubyLength) {
  if (buffer == nullptr) return 0;
  const int first = ClampCount(buffer->count);
  // When the base text was cut short its cells stay, but no ruby is put over them.
  if (!AddString(buffer, base, baseLength)) return 0;
  return AddRuby(buffer, ruby, rubyLength, first, ClampCount(buffer->count) - 1);
}

int CMessageLayout::AddRuby(WindowTextState* buffer, const char* ruby, size_t rubyLength, int first, int last) {
  if (buffer == nullptr) return 0;
  const int runs = buffer->rubyCount < 0 ? 0 : buffer->rubyCount;
  if (runs >= WindowTextState::kMaxRuby) return 0;
  RubyRun& run = buffer->ruby[runs];
  run = RubyRun{};
  run.used = 1;
  // The range is stored as given; Walk and RubyPos check it when they use it as an index.
  run.first = first;
  run.last = last;
  CopyCut(run.text, RubyRun::kTextSize, ruby, BoundedLength(ruby, rubyLength));
  buffer->rubyCount = runs + 1;
  return 1;
}

int CMessageLayout::AddIcon(WindowTextState* buffer, const char* name, size_t length) {
  if (buffer == nullptr) return 0;
  const int count = ClampCount(buffer->count);
  if (count >= kMaxCells) return 0;
  MessageCell* cell = &buffer->cells[count];
  StartCell(cell, MessageCell::kIcon, m_cellSize, m_red, m_green, m_blue);
  // An unknown name stores -1 and still adds the cell, which takes up the same width as a known
  // icon.
  cell->icon = FindIcon(name, length);
  buffer->count = count + 1;
  Layout(buffer);
  return 1;
}

int CMessageLayout::SetSlotStart(WindowTextState* buffer, int slot, int cell) {
  if (buffer == nullptr || slot < 0 || slot >= WindowTextState::kMaxSlots) return 0;
  buffer->slots[slot].used = 1;
  buffer->slots[slot].first = cell == -1 ? ClampCount(buffer->count) : cell;
  return 1;
}

int CMessageLayout::SetSlotEnd(WindowTextState* buffer, int slot, int cell) {
  if (buffer == nullptr || slot < 0 || slot >= WindowTextState::kMaxSlots) return 0;
  // With -1 the end is the cell count, one past the last cell, so the range excludes its end. Only
  // SetSlotStart marks the slot as used.
  buffer->slots[slot].end = cell == -1 ? ClampCount(buffer->count) : cell;
  return 1;
}

int CMessageLayout::SetSlotText(WindowTextState* buffer, int slot, const char* text) {
  if (buffer == nullptr || slot < 0 || slot >= WindowTextState::kMaxSlots) return 0;
  CopyCut(buffer->slots[slot].text, MessageSlot::kTextSize, text, text ? std::strlen(text) : 0);
  return 1;
}

const MessageSlot* CMessageLayout::GetSlot(const WindowTextState* buffer, int slot) {
  if (buffer == nullptr || slot < 0 || slot >= WindowTextState::kMaxSlots) return nullptr;
  return &buffer->slots[slot];
}

int CMessageLayout::IsNoLineStart(const char* character, size_t available) {
  return InSet(kNoLineStart, character, available);
}

int CMessageLayout::IsNoLineEnd(const char* character, size_t available) {
  return InSet(kNoLineEnd, character, available);
}

int CMessageLayout::Layout(WindowTextState* buffer) const { return Walk(buffer, 3); }

int CMessageLayout::Relayout(WindowTextState* buffer, int size) const {
  if (buffer == nullptr) return 1;
  const int count = ClampCount(buffer->count);
  for (int k = 0; k < count; ++k) {
    // Cells of size 0 stay at 0, so they still add nothing to a line's height.
    if (buffer->cells[k].size != 0) buffer->cells[k].size = size;
  }
  return Walk(buffer, 0);
}

// One pass from the first cell, with x, y and height starting at zero, so nothing of an earlier
// layout is carried on. Swaps are made before a cell is placed, so a cell is positioned only once
// its place in the order is settled. With 3 extra pixels, a line of size 20 cells is 23 high; a 22
// does not change that, a 24 makes it 27.
int CMessageLayout::Walk(WindowTextState* buffer, int extraHeight) const {
  if (buffer == nullptr) return 1;
  const int count = ClampCount(buffer->count);
  int64_t x = 0;
  int64_t y = 0;
  int64_t height = 0;
  int line = 0;
  constexpr size_t kCharacterBytes = sizeof(MessageCell::character);
  for (int k = 0; k < count; ++k) {
    MessageCell* cell = &buffer->cells[k];
    // Only cells of the text move: past the count a record holds nothing the text owns.
    if (k + 1 < count) {
      MessageCell* next = &buffer->cells[k + 1];
      // An opening bracket right before a newline changes places with it and so starts the next
      // line.
      if (cell->kind == MessageCell::kDoubleByte && IsNoLineEnd(cell->character, kCharacterBytes) &&
          next->kind == MessageCell::kNewline) {
        std::swap(*cell, *next);
      }
      // A closing mark right after a newline moves up to the line before. The newline, now at k +
      // 1, is looked at again in the next round, so it also slides past a second mark: newline, 。,
      // 」 becomes 。, 」, newline.
      if (cell->kind == MessageCell::kNewline && IsNoLineStart(next->character, kCharacterBytes)) {
        std::swap(*cell, *next);
      }
    }
    cell->x = Wrap(x);
    cell->y = Wrap(y);
    cell->line = line;
    // Compared with the height that already holds the extra pixels: a slightly larger cell in
    // a line leaves its height as it is.
    if (cell->size > height) height = static_cast<int64_t>(cell->size) + extraHeight;
    // Stays on the current line and takes no room, not even the one-pixel gap.
    if (cell->kind == MessageCell::kDroppedNewline) continue;
    if (cell->kind == MessageCell::kNewline) {
      // Lines past the table are still numbered and placed, but their height and end are not
      // recorded. The end is the index after the newline cell, which is where the next line
      // starts.
      if (line < kMaxLines) {
        buffer->lineHeights[line] = Wrap(height);
        buffer->lineEnds[line] = k + 1;
      }
      y += height;
      x = 0;
      height = 0;
      ++line;
      continue;
    }
    int64_t advance = 0;
    if (cell->kind == MessageCell::kDoubleByte || cell->kind == MessageCell::kIcon) advance = cell->size;
    if (cell->kind == MessageCell::kSingleByte) advance = cell->size / 2;
    // The extra pixel is the gap between cells: double-byte cells of size 20 land at x 0, 21, 42,
    // while single bytes step by 11.
    x += advance + 1;
  }
  // The last line has no newline to close it, so its height is stored here; its end is not
  // written.
  if (line < kMaxLines) buffer->lineHeights[line] = Wrap(height);
  const int runs = ClampRuns(buffer->rubyCount);
  for (int r = 0; r < runs; ++r) {
    RubyRun& run = buffer->ruby[r];
    // The index comes from the record, so it is checked before it selects a cell. Ruby positions
    // are taken after the walk, when swaps can no longer move the cells.
    if (run.first < 0 || run.first >= kMaxCells) continue;
    run.x = buffer->cells[run.first].x;
    run.y = buffer->cells[run.first].y;
  }
  return 1;
}

// The range is cut to the cell array, so line ends from a damaged record cannot lead outside it.
// Two double-byte cells and one single byte of size 20 give 20 + 20 + 10 = 50; newline cells add
// nothing.
int CMessageLayout::GetRunWidth(const WindowTextState* buffer, int first, int end) {
  if (buffer == nullptr) return 0;
  const int from = first < 0 ? 0 : first;
  const int to = end > kMaxCells ? kMaxCells : end;
  int64_t width = 0;
  for (int k = from; k < to; ++k) {
    const MessageCell& cell = buffer->cells[k];
    if (cell.kind == MessageCell::kDoubleByte || cell.kind == MessageCell::kDroppedNewline ||
        cell.kind == MessageCell::kIcon) {
      width += cell.size;
    } else if (cell.kind == MessageCell::kSingleByte) {
      width += cell.size / 2;
    }
  }
  return Wrap(width);
}

int CMessageLayout::GetLineOffset(const WindowTextState* buffer, int line) const {
  if (buffer == nullptr) return 0;
  int64_t width = 0;
  if (line >= 0 && line < kMaxLines) {
    const int first = line == 0 ? 0 : buffer->lineEnds[line - 1];
    // An end of 0 marks a line that no newline has closed, so it runs to the cell count.
    const int end = buffer->lineEnds[line] != 0 ? buffer->lineEnds[line] : ClampCount(buffer->count);
    width = GetRunWidth(buffer, first, end);
  }
  // Vertical lines run along the area's height. In an area 800 wide, 27 cells of size 20 take 540
  // and leave 260: centring (1) moves the line by 130, alignment 2 by 260. A line outside the
  // table counts as width 0.
  const int64_t free = (buffer->vertical == 1 ? static_cast<int64_t>(m_areaHeight) : m_areaWidth) - width;
  if (m_alignment == 1) return Wrap(free / 2);
  if (m_alignment == 2) return Wrap(free);
  return 0;
}

int64_t CMessageLayout::LineGap() const {
  return static_cast<int64_t>(m_lineGapOn == 1 ? m_lineGap : 0) + (m_rubyGapOn == 1 ? m_rubySize : 0);
}

void CMessageLayout::ComputeLineOffsets(const WindowTextState* buffer, LineOffsets* offsets) const {
  for (int line = 0; line < kLineOffsetEntries; ++line) offsets->value[line] = GetLineOffset(buffer, line);
}

MessagePoint CMessageLayout::GetCellPos(const WindowTextState* buffer, int k) const {
  if (buffer == nullptr || k < 0 || k >= kMaxCells) return {};
  LineOffsets offsets{};
  const int32_t line = buffer->cells[k].line;
  // Must choose the same entry as CellPos, since only this one is filled in.
  const int entry = line >= 0 && line < kMaxLines ? line : kMaxLines;
  offsets.value[entry] = GetLineOffset(buffer, line);
  return CellPos(buffer, k, offsets);
}

MessagePoint CMessageLayout::CellPos(const WindowTextState* buffer, int k, const LineOffsets& offsets) const {
  if (buffer == nullptr || k < 0 || k >= kMaxCells) return {};
  const MessageCell& cell = buffer->cells[k];
  const int entry = cell.line >= 0 && cell.line < kMaxLines ? cell.line : kMaxLines;
  const int64_t x = static_cast<int64_t>(m_originX) + cell.x + offsets.value[entry];
  const int64_t y = static_cast<int64_t>(m_originY) + cell.y + (static_cast<int64_t>(cell.line) + 1) * LineGap();
  const int64_t d = static_cast<int64_t>(cell.size) - buffer->lineHeights[TableLine(cell.line)];
  if (buffer->vertical != 1) return {Wrap(x), Wrap(y - d)};
  return {Wrap(static_cast<int64_t>(m_areaWidth) - cell.size - y + d), Wrap(x)};
}

// Over a base 40 wide, a 4-byte ruby text starts at 40 / 2 - 10 = 10 from the first cell. The
// character at byte 2 is then at 26 with 8 pixels a byte, or at 20 with 5.
MessagePoint CMessageLayout::RubyPos(const WindowTextState* buffer, int r, int offset, int perByte,
                                     int lift) const {
  if (buffer == nullptr || r < 0 || r >= ClampRuns(buffer->rubyCount)) return {};
  const RubyRun& run = buffer->ruby[r];
  if (run.first < 0 || run.first >= kMaxCells) return {};
  const MessageCell& cell = buffer->cells[run.first];
  const MessagePoint p = GetCellPos(buffer, run.first);
  // Limits the end before adding 1, so the largest possible last index cannot overflow.
  const int end = run.last >= kMaxCells - 1 ? kMaxCells : run.last + 1;
  const int64_t base = GetRunWidth(buffer, run.first, end);
  const int64_t length = static_cast<int64_t>(BoundedLength(run.text, RubyRun::kTextSize));
  // The ruby is centred on an estimate of 2.5 pixels a byte, whatever its real advance.
  const int64_t e = base / 2 + static_cast<int64_t>(offset) * perByte - (length * 5) / 2;
  const int64_t d = static_cast<int64_t>(cell.size) - buffer->lineHeights[TableLine(cell.line)];
  // Adding d undoes the bottom alignment in p.y, so the ruby is measured from the top of the line
  // and not from its base cell. A positive lift moves it down.
  if (buffer->vertical != 1) return {Wrap(p.x + e), Wrap(static_cast<int64_t>(p.y) - m_rubySize + d + lift)};
  // Undoing d here puts the ruby at the right edge of the column; lift plays no part.
  return {Wrap(static_cast<int64_t>(p.x) + cell.size - d), Wrap(p.y + e)};
}

MessagePoint CMessageLayout::GetRubyCharPos(const WindowTextState* buffer, int run, int offset) const {
  return RubyPos(buffer, run, offset, 8, 2);
}

MessagePoint CMessageLayout::GetRubyCharPosSmall(const WindowTextState* buffer, int run, int offset) const {
  return RubyPos(buffer, run, offset, 5, 0);
}

void CMessageLayout::SetOrigin(int x, int y) {
  m_originX = x;
  m_originY = y;
}

void CMessageLayout::SetColor(uint8_t red, uint8_t green, uint8_t blue) {
  m_red = red;
  m_green = green;
  m_blue = blue;
}

void CMessageLayout::SetArea(int alignment, int width, int height) {
  m_alignment = alignment;
  m_areaWidth = width;
  m_areaHeight = height;
}

void CMessageLayout::SetFontName(const char* face) {
  CopyCut(m_faceName, sizeof m_faceName, face, face ? std::strlen(face) : 0);
}
