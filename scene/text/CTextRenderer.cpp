/*
 * Turns CP932 strings into pixels on a surface: each character is drawn by GDI into a private
 * 24-bit DIB, read back as ink or no ink, and written to the surface and its alpha plane in one of
 * several styles. DrawText walks the string and moves the position, Dispatch picks a routine by
 * pixel format and style, and these routines meet in DrawCharacter. Init has to succeed first,
 * since without both DIBs DrawCharacter returns at once. The position, colour and cell members are
 * the caller's settings and also scratch parameters along the way, so whoever changes them puts
 * them back.
 */
#include "scene/text/CTextRenderer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "framework/image/CAlphaPlane.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/image/CSurfaceLock.h"
#include "platform/base/Cp932.h"

// The renderer constructed last; EnumFontProc falls back on it when it is called without a context
// pointer.
CTextRenderer* g_textRenderer = nullptr;

namespace {

// GDI pads DIB rows to four bytes, so this stride matches only while kDibWidth is a multiple of 4.
constexpr int kRowBytes = CTextRenderer::kDibWidth * 3;

// A pixel format as the text styles see it: where each channel lies, its widest value, how
// far an 8-bit value is shifted down to fit it, and the outlined styles' grey.
struct Layout {
  // Bytes per pixel; the arrays below hold red, green and blue in that order.
  int bytes;
  int shift[3];
  int max[3];
  // For example, green 255 in 565 becomes 255 >> 2 = 63, and red becomes 255 >> 3 = 31.
  int narrow[3];
  // Already packed in the pixel format: 0x7BEF is 15, 31, 15 in the fields of 565.
  uint32_t grey;
};
constexpr Layout k555{2, {10, 5, 0}, {31, 31, 31}, {3, 3, 3}, 0x3DEF};
constexpr Layout k565{2, {11, 5, 0}, {31, 63, 31}, {3, 2, 3}, 0x7BEF};
constexpr Layout k888{3, {16, 8, 0}, {255, 255, 255}, {0, 0, 0}, 0x808080};
constexpr Layout k8888{4, {16, 8, 0}, {255, 255, 255}, {0, 0, 0}, 0xAAAAAA};

// Assembles the value low byte first and one byte at a time, so a 3-byte pixel is read without
// touching its neighbour.
uint32_t LoadPixel(const BYTE* p, int bytes) {
  uint32_t v = 0;
  for (int k = 0; k < bytes; ++k) v |= static_cast<uint32_t>(p[k]) << (8 * k);
  return v;
}

// Writes exactly the pixel's own bytes. In 8888 no channel reaches the top byte, so the fourth
// byte becomes 0.
void StorePixel(BYTE* p, int bytes, uint32_t v) {
  for (int k = 0; k < bytes; ++k) p[k] = static_cast<BYTE>(v >> (8 * k));
}

int Field(const Layout& l, uint32_t pixel, int k) {
  return static_cast<int>((pixel >> l.shift[k]) & static_cast<uint32_t>(l.max[k]));
}

// The glyph DIB's bit at (u, v): 0 or 1 (GDI drew in colour 1 on black).
inline int Bit(const BYTE* bits, int u, int v) {
  // Looks at the blue byte alone and does not check u and v; callers keep them inside the DIB.
  return bits[static_cast<ptrdiff_t>(v) * kRowBytes + u * 3] ? 1 : 0;
}

// "Over" with coverage c of an 8-bit colour onto the pixel and its alpha byte (null: an
// opaque surface without a plane, whose alpha is not kept).
void Composite(const Layout& l, BYTE* pixel, BYTE* alpha, const int source[3], int c) {
  // Coverage 127 on a transparent pixel keeps 0 and gives alpha 127 with the pure source colour.
  // On an opaque one it keeps 128 and gives alpha 255, so white over black becomes 127. The sum
  // cannot pass 255, because the kept part is at most 255 - c.
  int a = alpha ? *alpha : 255;
  int kept = a * (255 - c) / 255;
  int out = c + kept;
  // Nothing is visible before or after, and the division below would be by zero.
  if (out == 0) return;
  uint32_t old = LoadPixel(pixel, l.bytes);
  uint32_t result = 0;
  for (int k = 0; k < 3; ++k) {
    // The field is widened to 8 bits with zero low bits, so 31 becomes 248 and narrows back to 31.
    int dst = Field(l, old, k) << l.narrow[k];
    int value = (source[k] * c + dst * kept) / out;
    result |= static_cast<uint32_t>(value >> l.narrow[k]) << l.shift[k];
  }
  StorePixel(pixel, l.bytes, result);
  if (alpha) *alpha = static_cast<BYTE>(out);
}

// The locked surface and its plane, the rows of the output box cut to it.
struct Output {
  const pixel::PixelView& view;
  CAlphaPlane* plane;
  BYTE* Pixel(int x, int y, const Layout& l) const { return view.Row(y) + static_cast<ptrdiff_t>(x) * l.bytes; }
  BYTE* Alpha(int x, int y) const {
    // A plane narrower than the surface gives null for the columns beyond it; Composite then
    // treats those pixels as opaque.
    if (!plane || plane->IsEmpty() || x >= plane->GetWidth()) return nullptr;
    BYTE* row = plane->GetRow(y);
    return row ? row + x : nullptr;
  }
};

// Copies at most size - 1 bytes plus the terminator without splitting a double-byte character:
// with size 32 and 30 bytes taken, a two-byte character would need 32 and is left out. A null face
// gives an empty name.
void CopyFace(char* out, size_t size, const char* face) {
  size_t n = 0;
  while (face && face[n]) {
    size_t step = cp932::IsLeadByte(static_cast<unsigned char>(face[n])) && face[n + 1] ? 2 : 1;
    if (n + step > size - 1) break;
    n += step;
  }
  if (n) std::memcpy(out, face, n);
  out[n] = '\0';
}

}  // namespace

CTextRenderer::CTextRenderer() { g_textRenderer = this; }

CTextRenderer::~CTextRenderer() {
  if (m_font) {
    DeleteObject(m_font);
    m_font = nullptr;
  }
  FreeDib(&m_glyph);
  FreeDib(&m_shape);
  // A renderer constructed later may have taken the global over, and then it stays.
  if (g_textRenderer == this) g_textRenderer = nullptr;
}

// Does nothing for a DIB that already exists, so Init can be repeated. On failure the bitmap is
// released and the Dib has neither bitmap nor DC.
bool CTextRenderer::MakeDib(Dib* dib) {
  if (dib->dc) return true;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kDibWidth;
  // The negative height makes the rows top-down, so row v starts at v * kRowBytes.
  info.bmiHeader.biHeight = -kDibHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  dib->bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib->bitmap) return false;
  dib->dc = CreateCompatibleDC(nullptr);
  if (!dib->dc) {
    DeleteObject(dib->bitmap);
    dib->bitmap = nullptr;
    return false;
  }
  dib->previous = SelectObject(dib->dc, dib->bitmap);
  dib->bits = static_cast<BYTE*>(bits);
  return true;
}

void CTextRenderer::FreeDib(Dib* dib) {
  if (dib->dc) {
    // The DC's original bitmap goes back first, because GDI objects should not be deleted while
    // selected.
    if (dib->previous) SelectObject(dib->dc, dib->previous);
    DeleteDC(dib->dc);
  }
  if (dib->bitmap) DeleteObject(dib->bitmap);
  *dib = Dib{};
}

// Refills the face lists, makes the DIBs and resets each setting to its default. The defaults are
// set even when a DIB cannot be made; only the return value, 0, tells of it.
int CTextRenderer::Init(HWND) {
  m_horizontal.clear();
  m_vertical.clear();
  // The faces are the system's, whatever the DC: the screen's is taken rather than the
  // window's, because releasing a window DC hands its picture to the display, which would
  // show it over the back buffer until the next frame.
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesA(dc, nullptr, EnumFontProc, reinterpret_cast<LPARAM>(this));
  if (dc) ReleaseDC(nullptr, dc);
  bool made = MakeDib(&m_glyph) && MakeDib(&m_shape);
  // One packed pixel for each DIB position; the outlined styles build their double-size picture
  // here.
  m_work.assign(static_cast<size_t>(kDibWidth) * kDibHeight, 0);
  CopyFace(m_face, sizeof m_face, u8"ＭＳ ゴシック"_sj);
  m_weight = 400;
  m_escapement = 0;
  m_red = m_green = m_blue = 255;
  m_x = m_y = 0;
  m_cellWidth = m_cellHeight = 20;
  m_style = 0;
  m_dirtyWidth = m_dirtyHeight = 0;
  return made ? 1 : 0;
}

// Keeps the TrueType faces of the Shift-JIS charset, those beginning with "@" in the vertical list
// and the others in the horizontal one. It returns 1 even for a skipped face, since 0 would end
// the enumeration.
int CALLBACK CTextRenderer::EnumFontProc(const LOGFONTA* logFont, const TEXTMETRICA*, DWORD fontType, LPARAM data) {
  CTextRenderer* renderer = data ? reinterpret_cast<CTextRenderer*>(data) : g_textRenderer;
  if (!renderer || !logFont) return 1;
  if (!(fontType & TRUETYPE_FONTTYPE) || logFont->lfCharSet != SHIFTJIS_CHARSET) return 1;
  LOGFONTA record = *logFont;
  // The name may fill all 32 bytes: it is kept to 31, whole characters only.
  char name[LF_FACESIZE + 1] = {};
  std::memcpy(name, logFont->lfFaceName, LF_FACESIZE);
  CopyFace(record.lfFaceName, LF_FACESIZE, name);
  (record.lfFaceName[0] == '@' ? renderer->m_vertical : renderer->m_horizontal).push_back(record);
  return 1;
}

bool CTextRenderer::SetColor(int red, int green, int blue) {
  m_red = std::clamp(red, 0, 255);
  m_green = std::clamp(green, 0, 255);
  m_blue = std::clamp(blue, 0, 255);
  return true;
}

// Negative sizes become 0. A cell with no width or no height leaves DrawCharacter no columns or
// rows to write.
bool CTextRenderer::SetSize(int width, int height) {
  m_cellWidth = std::max(width, 0);
  m_cellHeight = std::max(height, 0);
  return true;
}

bool CTextRenderer::SetPos(int x, int y) {
  m_x = x;
  m_y = y;
  return true;
}

// Takes steps of a hundred: 4 is the normal weight 400, and anything above 10 stays at 1000.
bool CTextRenderer::SetWeight(int n) {
  m_weight = n < 0 ? 0 : std::min(n, 10) * 100;
  return true;
}

bool CTextRenderer::SetAngle(int degrees) {
  // GDI counts in tenths of a degree. The product is formed in 64 bits so that a huge angle is
  // clamped instead of overflowing; 270 becomes 2700, the one angle DrawCharacter shifts for.
  m_escapement = static_cast<int>(std::clamp<long long>(static_cast<long long>(degrees) * 10, INT_MIN, INT_MAX));
  return true;
}

bool CTextRenderer::SetStyle(int n) {
  // Styles 1 and 6 are accepted, but DrawText draws nothing for them. A refused number leaves the
  // current style.
  if (n < 0 || n > 6) return false;
  m_style = n;
  return true;
}

bool CTextRenderer::SetFace(const char* face) {
  CopyFace(m_face, sizeof m_face, face);
  return true;
}

void CTextRenderer::GetColor(int* red, int* green, int* blue) const {
  if (red) *red = m_red;
  if (green) *green = m_green;
  if (blue) *blue = m_blue;
}

// The pointer leads into the list itself, so it does not outlast the next Init.
const LOGFONTA* CTextRenderer::GetHorizontalFace(int i) const {
  return i >= 0 && i < GetHorizontalFaceCount() ? &m_horizontal[static_cast<size_t>(i)] : nullptr;
}

const LOGFONTA* CTextRenderer::GetVerticalFace(int i) const {
  return i >= 0 && i < GetVerticalFaceCount() ? &m_vertical[static_cast<size_t>(i)] : nullptr;
}

// Reads the cell height and colour from the members, which DrawCharacter has swapped for its own
// values by then. The caller must select m_previousFont back and delete m_font after drawing.
void CTextRenderer::CreateFont(HDC dc) {
  LOGFONTA lf{};
  // A positive height asks GDI for the cell height, internal leading included, not the character
  // height.
  lf.lfHeight = m_cellHeight;
  lf.lfEscapement = m_escapement;
  lf.lfWeight = m_weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_LH_ANGLES | CLIP_EMBEDDED;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  CopyFace(lf.lfFaceName, LF_FACESIZE, m_face);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(m_red, m_green, m_blue));
  m_font = CreateFontIndirectA(&lf);
  m_previousFont = SelectObject(dc, m_font);
}

// Fails only without a surface or when the first cell does not fit at the current position; later
// characters may be cut at the right edge. The position is the same afterwards, so a second call
// draws over the first.
bool CTextRenderer::DrawText(CDirectDrawSurface* surface, const char* text) {
  if (!surface) return false;
  long long width = surface->GetWidth(), height = surface->GetHeight();
  long long x = m_x, y = m_y;
  // The comparison is strict: on a surface 100 wide with a cell of 20, x = 79 is accepted and x =
  // 80 refused. The 64-bit operands keep the sums from overflowing.
  if (x < 0 || y < 0 || x >= width || y >= height || x + m_cellWidth >= width || y + m_cellHeight >= height) {
    return false;
  }
  if (m_style == 1 || m_style == 6 || !text) return true;
  int code = surface->GetPixelFormat();
  int keptX = m_x, keptY = m_y;
  int keptColor[3] = {m_red, m_green, m_blue};
  long long advance = 0;
  int count = 0;
  // The limit counts characters, not bytes.
  for (size_t i = 0; text[i] && count < kMaxCharacters; ++count) {
    bool doubleByte = cp932::IsLeadByte(static_cast<unsigned char>(text[i]));
    // A lead byte at the end of the text has no character to make.
    if (doubleByte && !text[i + 1]) break;
    int length = doubleByte ? 2 : 1;
    if (x + advance >= width) break;  // nothing of this character or the later ones shows
    m_x = static_cast<int>(x + advance);
    m_y = keptY;
    Dispatch(surface, text + i, length, code);
    // A single-byte character takes half a cell, rounded down: with a cell of 20, one such
    // character followed by a double-byte one stand at 0 and 10, and the next at 30.
    advance += doubleByte ? m_cellWidth : m_cellWidth / 2;
    i += static_cast<size_t>(length);
  }
  m_x = keptX;
  m_y = keptY;
  m_red = keptColor[0];
  m_green = keptColor[1];
  m_blue = keptColor[2];
  return true;
}

void CTextRenderer::Dispatch(CDirectDrawSurface* surface, const char* ch, int length, int code) {
  using Routine = void (CTextRenderer::*)(CDirectDrawSurface*, const char*, int);
  struct Row {
    int code;
    Routine routines[5];  // styles 0, 2, 3, 4, 5
  };
  // Surfaces of code 0 share the 888 routines, except that styles 2 and 5 both use DrawAADefault.
  static const Row kTable[] = {
      {555,
       {&CTextRenderer::DrawPlain555, &CTextRenderer::DrawAA555, &CTextRenderer::DrawOutlined555,
        &CTextRenderer::DrawOutlinedAA555, &CTextRenderer::DrawBoldAA555}},
      {565,
       {&CTextRenderer::DrawPlain565, &CTextRenderer::DrawAA565, &CTextRenderer::DrawOutlined565,
        &CTextRenderer::DrawOutlinedAA565, &CTextRenderer::DrawBoldAA565}},
      {888,
       {&CTextRenderer::DrawPlain888, &CTextRenderer::DrawAA888, &CTextRenderer::DrawOutlined888,
        &CTextRenderer::DrawOutlinedAA888, &CTextRenderer::DrawBoldAA888}},
      {8888,
       {&CTextRenderer::DrawPlain8888, &CTextRenderer::DrawAA8888, &CTextRenderer::DrawOutlined8888,
        &CTextRenderer::DrawOutlinedAA8888, &CTextRenderer::DrawBoldAA8888}},
      {0,
       {&CTextRenderer::DrawPlain888, &CTextRenderer::DrawAADefault, &CTextRenderer::DrawOutlined888,
        &CTextRenderer::DrawOutlinedAA888, &CTextRenderer::DrawAADefault}},
  };
  // Styles 2 to 5 become slots 1 to 4. A format code missing from the table draws nothing.
  int slot = m_style == 0 ? 0 : m_style - 1;
  if (slot < 0 || slot > 4) return;
  for (const Row& row : kTable) {
    if (row.code == code) {
      (this->*row.routines[slot])(surface, ch, length);
      return;
    }
  }
}

// Each routine only fixes the kind and format code for DrawCharacter, giving the table one member
// function per combination.
#define CORVINWICK_TEXT_ROUTINE(name, kind, code) \
  void CTextRenderer::name(CDirectDrawSurface* surface, const char* ch, int length) { \
    DrawCharacter(surface, ch, length, Kind::kind, code);                              \
  }
CORVINWICK_TEXT_ROUTINE(DrawPlain555, kPlain, 555)
CORVINWICK_TEXT_ROUTINE(DrawPlain565, kPlain, 565)
CORVINWICK_TEXT_ROUTINE(DrawPlain888, kPlain, 888)
CORVINWICK_TEXT_ROUTINE(DrawPlain8888, kPlain, 8888)
CORVINWICK_TEXT_ROUTINE(DrawAA555, kAA, 555)
CORVINWICK_TEXT_ROUTINE(DrawAA565, kAA, 565)
CORVINWICK_TEXT_ROUTINE(DrawAA888, kAA, 888)
CORVINWICK_TEXT_ROUTINE(DrawAA8888, kAA, 8888)
CORVINWICK_TEXT_ROUTINE(DrawOutlined555, kOutlined, 555)
CORVINWICK_TEXT_ROUTINE(DrawOutlined565, kOutlined, 565)
CORVINWICK_TEXT_ROUTINE(DrawOutlined888, kOutlined, 888)
CORVINWICK_TEXT_ROUTINE(DrawOutlined8888, kOutlined, 8888)
CORVINWICK_TEXT_ROUTINE(DrawOutlinedAA555, kOutlinedAA, 555)
CORVINWICK_TEXT_ROUTINE(DrawOutlinedAA565, kOutlinedAA, 565)
CORVINWICK_TEXT_ROUTINE(DrawOutlinedAA888, kOutlinedAA, 888)
CORVINWICK_TEXT_ROUTINE(DrawOutlinedAA8888, kOutlinedAA, 8888)
CORVINWICK_TEXT_ROUTINE(DrawBoldAA555, kBoldAA, 555)
CORVINWICK_TEXT_ROUTINE(DrawBoldAA565, kBoldAA, 565)
CORVINWICK_TEXT_ROUTINE(DrawBoldAA888, kBoldAA, 888)
CORVINWICK_TEXT_ROUTINE(DrawBoldAA8888, kBoldAA, 8888)
CORVINWICK_TEXT_ROUTINE(DrawAADefault, kAADefault, 888)
#undef CORVINWICK_TEXT_ROUTINE

void CTextRenderer::DrawCharacter(CDirectDrawSurface* surface, const char* ch, int length, Kind kind, int code) {
  // Works in two halves: GDI draws the glyph into m_glyph, at double size for all kinds but plain,
  // then the surface is locked and each target pixel is worked out from the DIB's bits.
  if (!m_glyph.dc || !m_shape.dc || !surface || !ch || length <= 0) return;
  // Nothing is locked until the glyph is ready; a surface that cannot be locked stays as it is.
  // Code 0 surfaces are 24-bit pictures, laid out as 888.
  const Layout* layout = code == 555 ? &k555 : code == 565 ? &k565 : code == 8888 ? &k8888 : &k888;
  bool plain = kind == Kind::kPlain;
  int keptColor[3] = {m_red, m_green, m_blue};
  int keptWidth = m_cellWidth, keptHeight = m_cellHeight;
  int cellWidth = std::min(m_cellWidth, plain ? kMaxPlainCellWidth : kMaxDoubleCellWidth);
  int cellHeight = std::min(m_cellHeight, plain ? kMaxPlainCellHeight : kMaxDoubleCellHeight);
  int scale = plain ? 1 : 2;
  // The glyph starts away from the DIB's edge because the filters below read up to three pixels to
  // its left and above.
  int origin = plain ? 4 : 8;
  int margin = plain ? 8 : 16;
  // CreateFont takes its parameters from the members, so they are borrowed until the glyph is
  // drawn. With colour 1 on 0, even a smoothed glyph edge can only come out as 0 or 1.
  m_red = m_green = m_blue = 1;
  m_cellWidth = cellWidth * scale;
  m_cellHeight = cellHeight * scale;
  CreateFont(m_glyph.dc);

  // The box the character uses, and whatever earlier characters may have left.
  int boxWidth = std::min(kDibWidth, origin + 2 * m_cellWidth + margin);
  // With a 20 x 20 cell the box is 52 x 32 for plain text and 104 x 64 for the doubled kinds.
  int boxHeight = std::min(kDibHeight, origin + m_cellHeight + margin);
  // The background mode is transparent, so GDI does not erase old ink; a small glyph after a large
  // one needs the larger area cleared.
  int clearWidth = std::max(boxWidth, m_dirtyWidth), clearHeight = std::max(boxHeight, m_dirtyHeight);
  for (int v = 0; v < clearHeight; ++v) {
    std::memset(m_glyph.bits + static_cast<ptrdiff_t>(v) * kRowBytes, 0, static_cast<size_t>(clearWidth) * 3);
  }
  // At 270 degrees the line runs downward and the glyph's body lies left of its starting point, so
  // the start moves right by one cell height.
  int textX = origin + (m_escapement == 2700 ? m_cellHeight : 0);
  TextOutA(m_glyph.dc, textX, origin, ch, length);
  // A glyph's ink stays within a cell of its origin beyond its own cell, in every turn.
  m_dirtyWidth = std::max(boxWidth, std::min(kDibWidth, textX + 3 * m_cellHeight + 8));
  m_dirtyHeight = std::max(boxHeight, std::min(kDibHeight, origin + 3 * m_cellHeight + 8));
  // The hook runs after GDI and before the bits are read, so what it leaves in the DIB is what
  // gets drawn. Ink it puts outside the dirty box may survive into later characters.
  if (m_glyphSource) m_glyphSource(m_glyph.bits, kRowBytes, origin, origin, m_glyphContext);

  SelectObject(m_glyph.dc, m_previousFont);
  DeleteObject(m_font);
  m_font = nullptr;
  m_previousFont = nullptr;
  // Nothing returns between the borrowing and this point, so the caller's settings come back even
  // when the lock below fails. The real colour is needed again for colour8.
  m_red = keptColor[0];
  m_green = keptColor[1];
  m_blue = keptColor[2];
  m_cellWidth = keptWidth;
  m_cellHeight = keptHeight;

  // Held until the function returns, whichever style branch ends it.
  CSurfaceLock lock(surface);
  if (!lock.IsLocked()) return;
  const pixel::PixelView& view = lock.View();
  Output out{view, surface->GetAlphaPlane()};
  const Layout& l = *layout;
  const BYTE* g = m_glyph.bits;
  BYTE* shape = m_shape.bits;
  // The box is two cells wide although the position advances by one at most, leaving room for ink
  // that passes its cell.
  int boxW = 2 * cellWidth, boxH = cellHeight;
  long long right = std::min<long long>(static_cast<long long>(m_x) + boxW, view.width);
  long long bottom = std::min<long long>(static_cast<long long>(m_y) + boxH, view.height);
  // At x = 620 on a surface 640 wide, a box of 40 is cut to 20 columns; a position beyond the edge
  // gives 0.
  int columns = static_cast<int>(std::max<long long>(0, right - m_x));
  int rows = static_cast<int>(std::max<long long>(0, bottom - m_y));
  if (m_x < 0 || m_y < 0) return;
  int colour8[3] = {m_red, m_green, m_blue};

  auto shapeAt = [&](int u, int v) { return shape[static_cast<ptrdiff_t>(v) * kRowBytes + u * 3] ? 1 : 0; };
  auto setShape = [&](int u, int v, int value) {
    BYTE* p = shape + static_cast<ptrdiff_t>(v) * kRowBytes + u * 3;
    p[0] = p[1] = p[2] = static_cast<BYTE>(value);
  };

  if (kind == Kind::kPlain) {
    uint32_t packed = 0;
    for (int k = 0; k < 3; ++k) packed |= static_cast<uint32_t>(colour8[k] >> l.narrow[k]) << l.shift[k];
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < columns; ++j) {
        if (!Bit(g, 4 + j, 4 + i)) continue;
        StorePixel(out.Pixel(m_x + j, m_y + i, l), l.bytes, packed);
        // Plain text replaces the pixel outright, so it becomes opaque whatever its alpha was.
        if (BYTE* a = out.Alpha(m_x + j, m_y + i)) *a = 255;
      }
    return;
  }

  if (kind == Kind::kAA || kind == Kind::kBoldAA) {
    const BYTE* source = g;
    if (kind == Kind::kBoldAA) {
      // The glyph widened by 3 double-size pixels each way inside the bold area, in two
      // passes (rows, then columns); outside the area the shape is empty.
      BYTE wide[kBoldArea][kBoldArea];
      for (int v = 0; v < kBoldArea; ++v)
        for (int u = 0; u < kBoldArea; ++u) {
          int any = 0;
          for (int du = -3; du <= 3 && !any; ++du) {
            int uu = u + du;
            // Columns right of the bold area are still read, so ink just beyond it can widen into
            // it; the column pass stays inside the area.
            if (uu >= 0 && uu < kDibWidth) any = Bit(g, uu, v);
          }
          wide[v][u] = static_cast<BYTE>(any);
        }
      int clearRows = std::min(kDibHeight, 8 + 2 * cellHeight + 16);
      int clearColumns = std::min(kDibWidth, 8 + 4 * cellWidth + 16);
      // The shape DIB is shared with the outlined styles and the sampling below reads past the
      // bold area, so the whole sampled box is emptied first.
      for (int v = 0; v < std::max(clearRows, kBoldArea); ++v) {
        std::memset(shape + static_cast<ptrdiff_t>(v) * kRowBytes, 0,
                    static_cast<size_t>(std::max(clearColumns, kBoldArea)) * 3);
      }
      // Repeating the search down the columns completes a 7 x 7 square: one ink pixel at (20, 20)
      // fills 17 to 23 in both directions.
      for (int v = 0; v < kBoldArea; ++v)
        for (int u = 0; u < kBoldArea; ++u) {
          int any = 0;
          for (int dv = -3; dv <= 3 && !any; ++dv) {
            int vv = v + dv;
            if (vv >= 0 && vv < kBoldArea) any = wide[vv][u];
          }
          setShape(u, v, any);
        }
      source = shape;
    }
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < columns; ++j) {
        int u = 8 + 2 * j, v = 8 + 2 * i;
        int P = Bit(source, u, v), U = Bit(source, u, v - 1), D = Bit(source, u, v + 1);
        int L = Bit(source, u - 1, v), R = Bit(source, u + 1, v);
        int UL = Bit(source, u - 1, v - 1), UR = Bit(source, u + 1, v - 1);
        int DL = Bit(source, u - 1, v + 1), DR = Bit(source, u + 1, v + 1);
        // The weights add up to 16: eight neighbours at 1, the centre at 4, and 2 each for an
        // unbroken vertical or horizontal run through it. A one-pixel vertical stem gives 2 + 2 +
        // 4 = 8, which is coverage 127.
        int s = U + D + L + R + UL + UR + DL + DR + 2 * (U & P & D) + 2 * (L & P & R) + 4 * P;
        if (s == 0) continue;
        Composite(l, out.Pixel(m_x + j, m_y + i, l), out.Alpha(m_x + j, m_y + i), colour8, s * 255 / 16);
      }
    return;
  }

  if (kind == Kind::kAADefault) {
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < columns; ++j) {
        int u = 8 + 2 * j, v = 8 + 2 * i;
        int P = Bit(g, u, v), U = Bit(g, u, v - 1), D = Bit(g, u, v + 1);
        int L = Bit(g, u - 1, v), R = Bit(g, u + 1, v);
        int UL = Bit(g, u - 1, v - 1), UR = Bit(g, u + 1, v - 1);
        int DL = Bit(g, u - 1, v + 1), DR = Bit(g, u + 1, v + 1);
        // Seven samples count 1 each, and one more is added when a straight or diagonal run passes
        // through the centre, so the maximum is 8. UL and DR count only through that run. A
        // one-pixel vertical stem gives 4, which is coverage 127.
        int k = U + D + L + R + UR + DL + P + (P & ((UL & DR) | (U & D) | (L & R) | (DL & UR)));
        if (k == 0) continue;
        Composite(l, out.Pixel(m_x + j, m_y + i, l), out.Alpha(m_x + j, m_y + i), colour8, k * 255 / 8);
      }
    return;
  }

  // The outlined styles: the double-size work image and its shape flags.
  uint32_t text = 0;
  // Scaled rather than shifted: 128 in a five-bit field becomes 128 * 31 / 255 = 15, where the
  // plain style's shift gives 16.
  for (int k = 0; k < 3; ++k) text |= static_cast<uint32_t>(colour8[k] * l.max[k] / 255) << l.shift[k];
  int areaW = 4 * cellWidth, areaH = 2 * cellHeight;
  // The cleared margin makes the flags just outside the area read as 0 when the smoothing looks at
  // its neighbours.
  int clearRows = std::min(kDibHeight, 8 + areaH + 16), clearColumns = std::min(kDibWidth, 8 + areaW + 16);
  for (int v = 0; v < clearRows; ++v) {
    std::memset(shape + static_cast<ptrdiff_t>(v) * kRowBytes, 0, static_cast<size_t>(clearColumns) * 3);
  }
  // Builds three layers around the glyph: the text colour on ink, grey one pixel away, and black
  // two pixels away. Distance is taken along rows and columns only, so a lone ink pixel at (20,
  // 20) marks (21, 20) and (22, 20) but not (21, 21).
  for (int v = 8; v < 8 + areaH; ++v)
    for (int u = 8; u < 8 + areaW; ++u) {
      uint32_t pixel = 0;
      int flag = 0;
      if (Bit(g, u, v)) {
        pixel = text;
        flag = 1;
      } else if (Bit(g, u, v - 1) | Bit(g, u, v + 1) | Bit(g, u - 1, v) | Bit(g, u + 1, v)) {
        pixel = l.grey;
        flag = 1;
      } else {
        // The pixel stays 0, so a set flag here means visible black, while an unset one means
        // outside the outline.
        flag = Bit(g, u, v - 2) | Bit(g, u, v + 2) | Bit(g, u - 2, v) | Bit(g, u + 2, v);
      }
      m_work[static_cast<size_t>(v) * kDibWidth + u] = pixel;
      setShape(u, v, flag);
    }
  // Averages a 2 x 2 block channel by channel, in field units. Two white and two grey pixels in
  // 555 give (31 + 31 + 15 + 15) / 4 = 23. The block stays within the area just filled, so older
  // contents of m_work are not read.
  auto average = [&](int u, int v, int channels[3]) {
    const uint32_t* w0 = &m_work[static_cast<size_t>(v) * kDibWidth + u];
    const uint32_t* w1 = w0 + kDibWidth;
    for (int k = 0; k < 3; ++k) {
      channels[k] = (Field(l, w0[0], k) + Field(l, w0[1], k) + Field(l, w1[0], k) + Field(l, w1[1], k)) / 4;
    }
  };
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) {
      int u = 8 + 2 * j, v = 8 + 2 * i;
      int channels[3];
      if (kind == Kind::kOutlined) {
        // The block's top-left flag alone decides whether the target pixel is written; a written
        // pixel is fully opaque.
        if (!shapeAt(u, v)) continue;
        average(u, v, channels);
        uint32_t packed = 0;
        for (int k = 0; k < 3; ++k) packed |= static_cast<uint32_t>(channels[k]) << l.shift[k];
        StorePixel(out.Pixel(m_x + j, m_y + i, l), l.bytes, packed);
        if (BYTE* a = out.Alpha(m_x + j, m_y + i)) *a = 255;
        continue;
      }
      int P = shapeAt(u, v), U = shapeAt(u, v - 1), D = shapeAt(u, v + 1);
      int L = shapeAt(u - 1, v), R = shapeAt(u + 1, v);
      int UL = shapeAt(u - 1, v - 1), UR = shapeAt(u + 1, v - 1);
      int DL = shapeAt(u - 1, v + 1), DR = shapeAt(u + 1, v + 1);
      // The same count out of 8 as in the default smoothing, taken over the outline's shape
      // instead of the ink, so the outline's outer rim is what gets softened.
      int k = U + D + L + R + UR + DL + P + (P & ((UL & DR) | (L & R) | (DL & UR) | (U & D)));
      if (k == 0) continue;
      average(u, v, channels);
      int source[3];
      // Composite expects 8-bit channels and narrows them again, so the averaged fields are
      // widened first.
      for (int c = 0; c < 3; ++c) source[c] = channels[c] << l.narrow[c];
      Composite(l, out.Pixel(m_x + j, m_y + i, l), out.Alpha(m_x + j, m_y + i), source, k * 255 / 8);
    }
}
