// The styled text renderer: CP932 strings drawn character by character into a surface and
// its alpha plane in one of seven styles (0 plain, 2 anti-aliased, 3 outlined, 4 outlined and
// anti-aliased, 5 bold anti-aliased; 1 and 6 draw nothing). Each character is drawn by GDI in
// colour (1, 1, 1) into a private 640 x 480 DIB, at the cell size for the plain style and at
// twice it for the others, so that every glyph byte there is 0 or 1; the style turns those
// bits into coverage or an outline and writes the surface in its pixel format.
//
// Init also lists the installed Japanese TrueType faces, horizontal and vertical ("@"), from
// which the message layout picks its face; the two lists are paired by index.
#pragma once

#include <vector>

#include "platform/base/Types.h"
#include "platform/gdi/Gdi.h"

class CDirectDrawSurface;

class CTextRenderer {
 public:
  static constexpr int kDibWidth = 640;
  static constexpr int kDibHeight = 480;
  static constexpr int kMaxCharacters = 1024;
  // The cells the DIB holds with the drawing margins: 8 + 4w + 16 columns and 8 + 2h + 16
  // rows at double size, 4 + 2w + 8 and 4 + h + 8 at the cell size. Larger cells are drawn
  // at these (their characters still advance by the cell set).
  static constexpr int kMaxDoubleCellWidth = (kDibWidth - 24) / 4;
  static constexpr int kMaxDoubleCellHeight = (kDibHeight - 24) / 2;
  static constexpr int kMaxPlainCellWidth = (kDibWidth - 12) / 2;
  static constexpr int kMaxPlainCellHeight = kDibHeight - 12;
  // The bold style widens the glyph inside this square at the DIBs' top-left.
  static constexpr int kBoldArea = 100;

  CTextRenderer();
  virtual ~CTextRenderer();
  CTextRenderer(const CTextRenderer&) = delete;
  CTextRenderer& operator=(const CTextRenderer&) = delete;

  // Lists the faces (those of the system: the window is not needed for them), makes the DIBs
  // and sets the defaults: 1; 0 when a DIB cannot be made.
  int Init(HWND window);
  int IsInitialised() const { return m_glyph.dc != nullptr; }
  // Keeps TrueType faces of SHIFTJIS_CHARSET in the renderer at `data` (the global one when
  // 0); always 1.
  static int CALLBACK EnumFontProc(const LOGFONTA* logFont, const TEXTMETRICA* metrics, DWORD fontType, LPARAM data);

  bool SetColor(int red, int green, int blue);
  bool SetSize(int width, int height);
  bool SetPos(int x, int y);
  bool SetWeight(int n);
  bool SetAngle(int degrees);
  // False and no change unless 0 <= n <= 6.
  bool SetStyle(int n);
  // Cut to 259 bytes on a character boundary.
  bool SetFace(const char* face);

  // The logical font of the settings into the DC (background transparent, text in the
  // current colour), the previous font kept.
  void CreateFont(HDC dc);
  // The string at the current position: false, nothing drawn, when the first cell does not
  // fit on the surface; else true. The settings are as before afterwards.
  bool DrawText(CDirectDrawSurface* surface, const char* text);

  int GetWeight() const { return m_weight; }
  int GetEscapement() const { return m_escapement; }
  int GetStyle() const { return m_style; }
  const char* GetFace() const { return m_face; }
  int GetCellWidth() const { return m_cellWidth; }
  int GetCellHeight() const { return m_cellHeight; }
  int GetX() const { return m_x; }
  int GetY() const { return m_y; }
  void GetColor(int* red, int* green, int* blue) const;
  int GetHorizontalFaceCount() const { return static_cast<int>(m_horizontal.size()); }
  int GetVerticalFaceCount() const { return static_cast<int>(m_vertical.size()); }
  // Face record i, or null.
  const LOGFONTA* GetHorizontalFace(int i) const;
  const LOGFONTA* GetVerticalFace(int i) const;

  // ---- One character at the current position, per style and pixel format ----
  void DrawPlain555(CDirectDrawSurface* surface, const char* ch, int length);
  void DrawPlain565(CDirectDrawSurface* surface, const char* ch, int length);
  void DrawPlain888(CDirectDrawSurface* surface, const char* ch, int length);
  void DrawPlain8888(CDirectDrawSurface* surface, const char* ch, int length);
  void DrawAA555(CDirectDrawSurface* surface, const char* ch, int length);
  void DrawAA565(CDirectDrawSurface* surface, const char* ch, int length);
  void DrawAA888(CDirectDrawSurface* surface, const char* ch, int length);
  void DrawAA8888(CDirectDrawSurface* surface, const char* ch, int length);
  void DrawOutlined555(CDirectDrawSurface* surface, const char* ch, int length);
  void DrawOutlined565(CDirectDrawSurface* surface, const char* ch, int length);
  void DrawOutlined888(CDirectDrawSurface* surface, const char* ch, int length);
  void DrawOutlined8888(CDirectDrawSurface* surface, const char* ch, int length);
  void DrawOutlinedAA555(CDirectDrawSurface* surface, const char* ch, int length);
  void DrawOutlinedAA565(CDirectDrawSurface* surface, const char* ch, int length);
  void DrawOutlinedAA888(CDirectDrawSurface* surface, const char* ch, int length);
  void DrawOutlinedAA8888(CDirectDrawSurface* surface, const char* ch, int length);
  void DrawBoldAA555(CDirectDrawSurface* surface, const char* ch, int length);
  void DrawBoldAA565(CDirectDrawSurface* surface, const char* ch, int length);
  void DrawBoldAA888(CDirectDrawSurface* surface, const char* ch, int length);
  void DrawBoldAA8888(CDirectDrawSurface* surface, const char* ch, int length);
  // Styles 2 and 5 without DirectDraw (code 0): the 8-neighbour coverage, no widening.
  void DrawAADefault(CDirectDrawSurface* surface, const char* ch, int length);

  // The glyph DIB's pixel memory (rows of kDibWidth x 3 bytes), null before Init; tests feed
  // synthetic glyphs through SetGlyphSource.
  BYTE* GetGlyphBits() const { return m_glyph.bits; }
  // Tests only: called after GDI has drawn each character into the glyph DIB, with the DIB
  // rows and the drawing origin, so that a test can put an exact bit pattern in its place.
  using GlyphSource = void (*)(BYTE* bits, int rowBytes, int originX, int originY, void* context);
  void SetGlyphSource(GlyphSource source, void* context) {
    m_glyphSource = source;
    m_glyphContext = context;
  }

 private:
  struct Dib {
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;
    BYTE* bits = nullptr;
  };
  enum class Kind { kPlain, kAA, kOutlined, kOutlinedAA, kBoldAA, kAADefault };

  static bool MakeDib(Dib* dib);
  static void FreeDib(Dib* dib);
  // The common frame of every routine: the character into the glyph DIB, then the style's
  // transfer into the locked surface.
  void DrawCharacter(CDirectDrawSurface* surface, const char* ch, int length, Kind kind, int code);
  template <typename Format>
  void Transfer(CDirectDrawSurface* surface, Kind kind, int cellWidth, int cellHeight);
  void Dispatch(CDirectDrawSurface* surface, const char* ch, int length, int code);

  Dib m_glyph;
  Dib m_shape;
  std::vector<uint32_t> m_work;  // the outlined styles' double-size image, packed pixels
  HFONT m_font = nullptr;
  HGDIOBJ m_previousFont = nullptr;
  char m_face[260] = {};
  int m_weight = 400;
  int m_escapement = 0;
  int m_red = 255, m_green = 255, m_blue = 255;
  int m_x = 0, m_y = 0;
  int m_cellWidth = 20, m_cellHeight = 20;
  int m_style = 0;
  std::vector<LOGFONTA> m_horizontal;
  std::vector<LOGFONTA> m_vertical;
  // How far the glyph DIB may hold ink from earlier characters (columns, rows).
  int m_dirtyWidth = 0;
  int m_dirtyHeight = 0;
  GlyphSource m_glyphSource = nullptr;
  void* m_glyphContext = nullptr;
};

// The renderer the enumeration callback reaches (set by the constructor).
extern CTextRenderer* g_textRenderer;
