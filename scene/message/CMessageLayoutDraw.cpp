// The drawing half of the message layout: the text surface rendered once per change of the
// text, and the per-frame fade that copies it onto the screen cell by cell.
//
// Records come from save files and the backlog as they were stored, so every loop here clamps
// the counts, indexes and fade steps it reads before using them.
#include <algorithm>
#include <cstring>

#include "framework/image/CAlphaPlane.h"
#include "framework/image/CDirectDrawSurface.h"
#include "platform/base/Cp932.h"
#include "scene/message/CMessageLayout.h"
#include "scene/object/CObjectLoader.h"
#include "scene/text/CFontDIB.h"
#include "scene/text/CTextRenderer.h"

namespace {

constexpr int kMaxCells = WindowTextState::kMaxCells;
// A cell's fade step runs from 0, hidden, to this value, fully shown; steps 1 to 9 are the frames
// in between.
constexpr int kShown = 10;
constexpr int kSmallGlyph = 19;
constexpr int kSmallSingle = 9;
// Glyphs and icons taller than any surface only cost time: cut the sizes taken from records.
constexpr int kMaxDrawSize = 1024;

// A count outside the range is cut rather than refused: -7 loops over nothing, 100000 over
// kMaxCells cells.
int ClampCount(int32_t count) { return count < 0 ? 0 : count > kMaxCells ? kMaxCells : count; }

int ClampRuns(int32_t count) {
  return count < 0 ? 0 : count > WindowTextState::kMaxRuby ? WindowTextState::kMaxRuby : count;
}

int ClampStep(int32_t step) { return step < 0 ? 0 : step > kShown ? kShown : step; }

int ClampSize(int32_t size) { return size < 0 ? 0 : size > kMaxDrawSize ? kMaxDrawSize : size; }

// Callers add coordinates in 64 bits and keep the low 32 here, so a damaged position wraps around
// instead of overflowing a signed int.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Gives n when no terminator lies within the n bytes, so a full, unterminated field is still
// measured without reading past it.
size_t BoundedLength(const char* text, size_t n) {
  const void* zero = std::memchr(text, '\0', n);
  return zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : n;
}

// One character of a cell, always terminated whatever the stored bytes hold.
struct CellText {
  // The extra byte is zeroed and the copy never reaches it, which is what ends the string.
  char bytes[sizeof MessageCell::character + 1] = {};
  explicit CellText(const MessageCell& cell) { std::memcpy(bytes, cell.character, sizeof cell.character); }
};

// The ruby characters of a run (double-byte when the first byte is a lead byte), each as a
// terminated string with its byte offset in the run's text.
template <typename Visit>
void ForEachRubyCharacter(const RubyRun& run, Visit visit) {
  const size_t length = BoundedLength(run.text, RubyRun::kTextSize);
  size_t j = 0;
  while (j < length) {
    // A lead byte that is the last of the text counts as a single byte, so the copy below stays
    // within length. The step is at least 1, so the loop ends.
    const size_t step = cp932::IsLeadByte(static_cast<unsigned char>(run.text[j])) && j + 1 < length ? 2 : 1;
    char character[3] = {};
    std::memcpy(character, run.text + j, step);
    visit(character, static_cast<int>(j), static_cast<int>(step));
    j += step;
  }
}

}  // namespace

CMessageLayout::CMessageLayout() = default;
// Destroying the owned icon pictures needs the complete CDirectDrawSurface type, which is included
// here.
CMessageLayout::~CMessageLayout() = default;

// Both pointers are borrowed: the renderers must outlive their use by this layout. Nearly all
// drawing here answers 0 or does nothing until both are set.
void CMessageLayout::SetRenderers(CTextRenderer* styled, CFontDIB* edged) {
  m_styled = styled;
  m_edged = edged;
}

void CMessageLayout::SetIconLoader(CObjectLoader* loader) {
  m_iconLoader = loader;
  DropIconPictures();
}

// State 0 means not tried yet, so the next IconPicture call asks the loader again; 1 means loaded
// and -1 failed.
void CMessageLayout::DropIconPictures() {
  for (int i = 0; i < kMaxIcons; ++i) {
    m_iconPictures[i].reset();
    m_iconState[i] = 0;
  }
}

// Loads a picture on first use and remembers the outcome. The result belongs to the layout and is
// valid until the pictures are dropped; null means that the icon draws nothing.
CDirectDrawSurface* CMessageLayout::IconPicture(int index) {
  if (index < 0 || index >= m_iconCount || m_iconLoader == nullptr) return nullptr;
  if (m_iconState[index] == 0) {
    char file[sizeof m_icons[0].file];
    // Marked as failed before the attempt, so a missing file is asked for once and not again on
    // each render.
    m_iconState[index] = -1;
    if (GetIconFile(index, file, sizeof file) == 1 && file[0] != '\0') {
      auto picture = std::make_unique<CDirectDrawSurface>();
      // A picture of zero width is refused because Render and RenderSmall divide by the width.
      if (m_iconLoader->LoadSurface(file, picture.get()) == 1 && picture->GetWidth() > 0) {
        m_iconPictures[index] = std::move(picture);
        m_iconState[index] = 1;
      }
    }
  }
  return m_iconState[index] == 1 ? m_iconPictures[index].get() : nullptr;
}

int CMessageLayout::Drawable(const CDirectDrawSurface* surface) const {
  return surface != nullptr && surface->GetSurface() != nullptr && m_styled != nullptr && m_edged != nullptr;
}

// The read colour needs both the caller's flag and the switch from the settings; otherwise the
// cell keeps its stored colour.
void CMessageLayout::CellColor(const MessageCell& cell, int readFlag, int* red, int* green, int* blue) const {
  if (readFlag != 0 && m_readColorSwitch != 0) {
    *red = m_readRed;
    *green = m_readGreen;
    *blue = m_readBlue;
  } else {
    *red = cell.red;
    *green = cell.green;
    *blue = cell.blue;
  }
}

// Only a flag of exactly 1 turns the text. The angle goes to the styled renderer attached at this
// moment, so SetRenderers has to come first.
void CMessageLayout::SetVertical(int flag) {
  m_vertical = flag;
  if (m_styled != nullptr) m_styled->SetAngle(flag == 1 ? 270 : 0);
}

int CMessageLayout::DrawEdgedText(CDirectDrawSurface* surface, const char* text, int x, int y, int size, int, int,
                                  int) {
  if (m_edged == nullptr || text == nullptr) return 1;
  m_edged->SetFaceName(m_faceName);
  m_edged->SetTextColor(0, 0, 0);
  m_edged->SetEdgeColor(255, 255, 255);
  m_edged->Draw(surface, text, x, y, size);
  return 1;
}

int CMessageLayout::DrawStyledText(CDirectDrawSurface* surface, const char* text, int x, int y, int size, int, int,
                                   int) {
  if (m_styled == nullptr || text == nullptr) return 1;
  m_styled->SetFace(m_faceName);
  m_styled->SetSize(size, size);
  m_styled->SetStyle(m_rendererStyle);
  m_styled->SetColor(0, 0, 0);
  m_styled->SetPos(x, y);
  m_styled->DrawText(surface, text);
  return 1;
}

// Draws character by character, with a as the advance along the line and l as the offset of the
// line. At (30, 20) and size 20, "AB\r\nC" puts A at (30, 20), B at (40, 20) and C at (30, 40).
// Without a usable surface or both renderers it answers 0; a null text draws nothing and answers
// 1.
int CMessageLayout::DrawString(const char* text, CDirectDrawSurface* surface, int x, int y, int size, int red,
                               int green, int blue) {
  if (!Drawable(surface)) return 0;
  m_styled->SetStyle(m_rendererStyle);
  m_styled->SetFace(m_faceName);
  if (text == nullptr) return 1;
  const int64_t width = surface->GetWidth();
  int64_t a = 0;
  int64_t l = 0;
  const size_t length = std::strlen(text);
  size_t i = 0;
  while (i < length) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    const bool doubleByte = cp932::IsLeadByte(byte) && i + 1 < length;
    if (byte == '\r') {
      a = 0;
      l += size;
      // The byte after the CR is skipped with it, being the LF of the pair; a CR at the very end
      // skips only itself.
      i += i + 1 < length ? 2 : 1;
      continue;
    }
    const size_t step = doubleByte ? 2 : 1;
    char character[3] = {};
    std::memcpy(character, text + i, step);
    m_styled->SetColor(red, green, blue);
    m_styled->SetSize(size, size);
    if (m_vertical == 1) {
      // The axes swap: characters advance downwards and lines move left from the right edge. On a
      // surface 200 wide with y 20 and size 20, the first line is at 200 - 0 - 20 - 20 = 160 and
      // the second at 140.
      m_styled->SetPos(Wrap(width - l - y - size), Wrap(x + a));
    } else {
      m_styled->SetPos(Wrap(x + a), Wrap(y + l));
    }
    m_styled->DrawText(surface, character);
    a += doubleByte ? size : size / 2;
    i += step;
  }
  return 1;
}

int CMessageLayout::ClearSurface(CDirectDrawSurface* surface) {
  if (surface == nullptr || surface->GetSurface() == nullptr) return 1;
  surface->FillRect(0, 0, surface->GetWidth(), surface->GetHeight(), 0, 0, 0);
  // The plane has to be emptied along with the colours, or the coverage of the old glyphs would
  // remain and BlitFade would copy black shapes by it.
  if (CAlphaPlane* plane = surface->GetAlphaPlane()) plane->Fill(0);
  return 1;
}

// Draws all cells whatever their fade step, since the fade is applied only when BlitFade copies
// the surface. BlitFade reads each cell at its layout position, so a surface meant for it has to
// be rendered with x and y of 0.
int CMessageLayout::Render(const WindowTextState* buffer, CDirectDrawSurface* surface, int x, int y, int readFlag,
                           int clear) {
  if (buffer == nullptr || !Drawable(surface)) return 0;
  if (clear == 1) ClearSurface(surface);
  m_styled->SetWeight(10);
  m_styled->SetStyle(m_rendererStyle);
  m_styled->SetFace(m_faceName);
  LineOffsets offsets;
  // Computed once here and passed to CellPos for each cell of the pass.
  ComputeLineOffsets(buffer, &offsets);
  const int count = ClampCount(buffer->count);
  const int runs = ClampRuns(buffer->rubyCount);
  // The glyphs follow the buffer's direction, which is what placed the cells; the edged
  // renderer goes back to horizontal afterwards for its other users (choices, name plate).
  m_edged->SetVertical(buffer->vertical == 1 ? 1 : 0);
  for (int i = 0; i < count; ++i) {
    const MessageCell& cell = buffer->cells[i];
    if (cell.kind == MessageCell::kNewline) continue;
    const MessagePoint p = CellPos(buffer, i, offsets);
    const int px = Wrap(static_cast<int64_t>(p.x) + x);
    const int py = Wrap(static_cast<int64_t>(p.y) + y);
    const int size = ClampSize(cell.size);
    const int w = cell.kind == MessageCell::kSingleByte ? size / 2 : size;
    int red, green, blue;
    CellColor(cell, readFlag, &red, &green, &blue);
    if (cell.kind == MessageCell::kIcon) {
      if (CDirectDrawSurface* picture = IconPicture(cell.icon)) {
        // The zoom is in 1024ths and comes from the width alone: a 10-pixel picture in a 20-pixel
        // cell gives 20 * 1024 / 10 = 2048, twice its size. ClampSize keeps the product within an
        // int.
        surface->ZoomBltAlpha(px, py, picture, w * 1024 / picture->GetWidth());
      }
    } else {
      const CellText text(cell);
      DrawEdgedText(surface, text.bytes, px, py, size, red, green, blue);
    }
    for (int r = 0; r < runs; ++r) {
      // A run is drawn together with the cell it starts on, so a run whose first cell is a newline
      // or lies outside the count is not drawn.
      if (buffer->ruby[r].first != i) continue;
      ForEachRubyCharacter(buffer->ruby[r], [&](const char* character, int j, int) {
        const MessagePoint q = GetRubyCharPos(buffer, r, j);
        m_edged->SetFaceName(m_faceName);
        m_edged->SetTextColor(0, 0, 0);
        m_edged->SetEdgeColor(255, 255, 255);
        m_edged->Draw(surface, character, Wrap(static_cast<int64_t>(q.x) + x), Wrap(static_cast<int64_t>(q.y) + y),
                      m_rubySize);
      });
    }
  }
  // There is no return between the two SetVertical calls; an exit added in the loop would have to
  // reset the direction as well.
  m_edged->SetVertical(0);
  return 1;
}

// Keeps the positions of the normal layout and fixes only the glyph size at 19, so the buffer
// should be laid out for small text beforehand. Text and ruby both go through the styled renderer
// here.
int CMessageLayout::RenderSmall(const WindowTextState* buffer, CDirectDrawSurface* surface, int x, int y,
                                int readFlag, int clear) {
  if (buffer == nullptr || !Drawable(surface)) return 0;
  if (clear == 1) ClearSurface(surface);
  m_styled->SetWeight(10);
  m_styled->SetStyle(m_rendererStyle);
  m_styled->SetFace(m_faceName);
  LineOffsets offsets;
  ComputeLineOffsets(buffer, &offsets);
  // Cell positions already include the layout's origin, so it is taken out before x and y are
  // added. With the origin at (100, 50) and a target of (10, 5), the shift is (-90, -45) and a
  // cell at the origin lands on (10, 5).
  const int64_t dx = static_cast<int64_t>(x) - m_originX;
  const int64_t dy = static_cast<int64_t>(y) - m_originY;
  const int count = ClampCount(buffer->count);
  const int runs = ClampRuns(buffer->rubyCount);
  for (int i = 0; i < count; ++i) {
    const MessageCell& cell = buffer->cells[i];
    if (cell.kind == MessageCell::kNewline) continue;
    const int s = cell.kind == MessageCell::kSingleByte ? kSmallSingle : kSmallGlyph;
    const MessagePoint p = CellPos(buffer, i, offsets);
    const int px = Wrap(p.x + dx);
    const int py = Wrap(p.y + dy);
    m_styled->SetPos(px, py);
    int red, green, blue;
    CellColor(cell, readFlag, &red, &green, &blue);
    m_styled->SetSize(s, kSmallGlyph);
    if (cell.kind == MessageCell::kIcon) {
      if (CDirectDrawSurface* picture = IconPicture(cell.icon)) {
        surface->ZoomBltAlpha(px, py, picture, s * 1024 / picture->GetWidth());
      }
    } else {
      const CellText text(cell);
      DrawStyledText(surface, text.bytes, px, py, kSmallGlyph, red, green, blue);
    }
    for (int r = 0; r < runs; ++r) {
      if (buffer->ruby[r].first != i) continue;
      m_styled->SetSize(m_rubySize, m_rubySize);
      ForEachRubyCharacter(buffer->ruby[r], [&](const char* character, int j, int) {
        const MessagePoint q = GetRubyCharPosSmall(buffer, r, j);
        const int rx = Wrap(q.x + dx);
        const int ry = Wrap(q.y + dy);
        m_styled->SetPos(rx, ry);
        DrawStyledText(surface, character, rx, ry, m_rubySize, red, green, blue);
      });
    }
  }
  return 1;
}

// Copies the started cells from the text surface and moves each unfinished one a step on, so it
// changes the buffer and should run once per frame; a second call would double the speed of the
// fade. Hidden cells stay at 0 until SetCellFade or ShowAll starts them.
int CMessageLayout::BlitFade(WindowTextState* buffer, CDirectDrawSurface* destination, int x, int y,
                             CDirectDrawSurface* textSurface, int alpha) {
  if (buffer == nullptr || destination == nullptr || textSurface == nullptr) return 1;
  alpha = std::clamp(alpha, 0, 255);
  LineOffsets offsets;
  ComputeLineOffsets(buffer, &offsets);
  const int count = ClampCount(buffer->count);
  for (int i = 0; i < count; ++i) {
    MessageCell& cell = buffer->cells[i];
    const int s = cell.fade;
    if (s <= 0) continue;
    const MessagePoint p = CellPos(buffer, i, offsets);
    int ox = p.x;
    int oy = p.y;
    // One pixel more than the cell: size 20 copies a 21 by 21 block.
    const int b = ClampSize(cell.size) + 1;
    if (s >= kShown) {
      const int dxp = Wrap(static_cast<int64_t>(x) + ox);
      const int dyp = Wrap(static_cast<int64_t>(y) + oy);
      // At full window alpha a shown cell is copied by its per-pixel plane instead of being
      // blended at one opacity.
      if (alpha == 255) {
        destination->BitBlt(dxp, dyp, b, b, textSurface, ox, oy, 2);
      } else {
        // The window's alpha is rounded down to tenths, like the fade steps: 150 gives 1500 / 255
        // = 5, then 5 * 255 / 10 = 127. An alpha below 26 comes out as 0.
        destination->BitBltAlpha(dxp, dyp, b, b, textSurface, ox, oy, (kShown * alpha / 255) * 255 / kShown);
      }
      continue;
    }
    // The step advances before the opacity is taken, so a cell started at 1 is first drawn at 2 *
    // 255 / 10 = 51 and reaches 255 on the ninth frame, when its step becomes 10.
    cell.fade = s + 1;
    const int g = alpha == 255 ? s + 1 : (s + 1) * alpha / 255;
    // The same clamped offset serves source and destination, so the two stay aligned when a cell
    // begins left of or above the surface.
    ox = std::max(ox, 0);
    oy = std::max(oy, 0);
    destination->BitBltAlpha(Wrap(static_cast<int64_t>(x) + ox), Wrap(static_cast<int64_t>(y) + oy), b, b,
                             textSurface, ox, oy, g * 255 / kShown);
  }
  const int runs = ClampRuns(buffer->rubyCount);
  const int height = ClampSize(m_rubySize) + 2;
  // Runs after the cells, so each ruby run sees the step its first cell has just reached and fades
  // level with it.
  for (int r = 0; r < runs; ++r) {
    const RubyRun& run = buffer->ruby[r];
    // The run's own fade says only whether it has started; the opacity comes from its first cell.
    if (run.fade <= 0 || run.first < 0 || run.first >= kMaxCells) continue;
    const int step = ClampStep(buffer->cells[run.first].fade);
    const int m = step * 255 / kShown;
    ForEachRubyCharacter(run, [&](const char*, int j, int bytes) {
      const MessagePoint q = GetRubyCharPos(buffer, r, j);
      // The block starts one pixel up and left and is two pixels higher than the ruby size,
      // leaving a pixel around the glyph. At ruby size 12 the height is 14 and the width 7 per
      // byte, so 14 for a double-byte character.
      const int u = Wrap(static_cast<int64_t>(q.x) - 1);
      const int v = Wrap(static_cast<int64_t>(q.y) - 1);
      const int w = height / 2 * bytes;
      const int dxp = Wrap(static_cast<int64_t>(x) + u);
      const int dyp = Wrap(static_cast<int64_t>(y) + v);
      if (alpha != 255) {
        destination->BitBltAlpha(dxp, dyp, w, height, textSurface, u, v, m * alpha / 255);
      } else if (step < kShown) {
        destination->BitBltAlpha(dxp, dyp, w, height, textSurface, u, v, m);
      } else {
        destination->BitBlt(dxp, dyp, w, height, textSurface, u, v, 2);
      }
    });
  }
  return 1;
}

// A step of 1 starts the fade. The runs beginning on the cell get the same step, because BlitFade
// skips a run whose fade is still 0. A cell outside the count is refused with 0 and nothing
// changes.
int CMessageLayout::SetCellFade(WindowTextState* buffer, int cell, int step) {
  if (buffer == nullptr || cell < 0 || cell >= ClampCount(buffer->count)) return 0;
  buffer->cells[cell].fade = step;
  const int runs = ClampRuns(buffer->rubyCount);
  for (int r = 0; r < runs; ++r) {
    if (buffer->ruby[r].first == cell) buffer->ruby[r].fade = step;
  }
  return 1;
}

// Finishes all fades at once, but answers 1 only if the reveal index was not yet at the end. Cells
// still fading after the last one was revealed are completed too, and the answer is then 0.
int CMessageLayout::ShowAll(WindowTextState* buffer) {
  if (buffer == nullptr) return 0;
  const int count = ClampCount(buffer->count);
  for (int i = 0; i < count; ++i) buffer->cells[i].fade = kShown;
  const int runs = ClampRuns(buffer->rubyCount);
  for (int r = 0; r < runs; ++r) {
    if (buffer->ruby[r].first >= 0 && buffer->ruby[r].first < count) buffer->ruby[r].fade = kShown;
  }
  if (buffer->revealIndex == count) return 0;
  buffer->revealIndex = count;
  return 1;
}

// A null or empty buffer counts as shown. Ruby is not checked, since its opacity follows its first
// cell.
int CMessageLayout::IsAllShown(const WindowTextState* buffer) {
  if (buffer == nullptr) return 1;
  const int count = ClampCount(buffer->count);
  for (int i = 0; i < count; ++i) {
    if (buffer->cells[i].fade < kShown) return 0;
  }
  return 1;
}

int CMessageLayout::LoadColors(const BYTE* settings, size_t size) {
  // The read colour is the last field taken, so its end sets the minimum size; a shorter block
  // leaves all the colours as they were.
  if (settings == nullptr || size < kReadColorOffset + 3) return 0;
  m_red = settings[kTextColorOffset];
  m_green = settings[kTextColorOffset + 1];
  m_blue = settings[kTextColorOffset + 2];
  // Assembled as little-endian from single bytes, so alignment does not matter. The unsigned casts
  // keep a high top byte from overflowing a signed shift.
  m_readColorSwitch = static_cast<int32_t>(static_cast<uint32_t>(settings[kReadSwitchOffset]) |
                                           static_cast<uint32_t>(settings[kReadSwitchOffset + 1]) << 8 |
                                           static_cast<uint32_t>(settings[kReadSwitchOffset + 2]) << 16 |
                                           static_cast<uint32_t>(settings[kReadSwitchOffset + 3]) << 24);
  m_readRed = settings[kReadColorOffset];
  m_readGreen = settings[kReadColorOffset + 1];
  m_readBlue = settings[kReadColorOffset + 2];
  return 1;
}

// An unknown name gives 0, the same answer as the first face, so callers fall back to that face
// and cannot tell the two cases apart.
int CMessageLayout::FindFont(const char* face) const {
  if (m_styled == nullptr || face == nullptr) return 0;
  for (int i = 0; i < m_styled->GetHorizontalFaceCount(); ++i) {
    const LOGFONTA* entry = m_styled->GetHorizontalFace(i);
    // The comparison is limited to the field's size, in case a name fills it without a terminator.
    if (entry != nullptr && std::strncmp(entry->lfFaceName, face, sizeof entry->lfFaceName) == 0) return i;
  }
  return 0;
}

int CMessageLayout::SetFontByIndex(int index, int vertical) {
  if (m_styled == nullptr) return 1;
  const LOGFONTA* entry = vertical == 1 ? m_styled->GetVerticalFace(index) : m_styled->GetHorizontalFace(index);
  // An index without a face keeps the current font, and the answer is still 1.
  if (entry == nullptr) return 1;
  char face[sizeof entry->lfFaceName + 1] = {};
  std::memcpy(face, entry->lfFaceName, sizeof entry->lfFaceName);
  SetFontName(face);
  return 1;
}

// The name is looked up in the horizontal list, but its index is applied to the list of the
// current direction. This relies on both lists having the same order, and on SetVertical being
// called before the font is chosen.
int CMessageLayout::SetFont(const char* face) { return SetFontByIndex(FindFont(face), m_vertical); }
