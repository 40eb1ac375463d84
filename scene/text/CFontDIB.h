// The edged glyph renderer: one CP932 character drawn by GDI at twice the asked height into a
// private 800 x 600 24-bit DIB, reduced 2 x 2 to its coverage, widened by a pixel into an edge
// mask, and composed into a surface and its alpha plane in two passes: the edge colour with
// the mask added to the alpha, then the text colour blended by the glyph's coverage. The
// targets are text layers that start transparent, so the glyph shows in the text colour with
// a soft rim of the edge colour.
//
// In vertical mode the character is drawn as a line running downward in the vertical twin
// ("@") of the face, so that it stands upright in its vertical form (the long-vowel mark as
// a vertical bar, brackets turned, small kana in the upper right) and a single-byte
// character lies turned a quarter clockwise in its half-high cell, as vertical Japanese text
// sets them. Its cell takes the same top-left square as a horizontal one's.
//
// Every grey stage keeps its value in the DIB's blue byte (the three channels are equal).
// Pixels outside the surface are skipped, never wrapped into the next row. Nothing is drawn
// on a surface of pixel-format code 0 (no DirectDraw).
#pragma once

#include <memory>

#include "platform/base/Types.h"
#include "platform/gdi/Gdi.h"

class CDirectDrawSurface;

class CFontDIB {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  static constexpr int kRowBytes = kWidth * 3;
  // The tallest glyph whose doubled rendering square (2h + 4 on a side) fits in the DIB and
  // the planes; taller heights are drawn at this one.
  static constexpr int kMaxGlyphHeight = (kHeight - 4) / 2;

  CFontDIB();
  ~CFontDIB();
  CFontDIB(const CFontDIB&) = delete;
  CFontDIB& operator=(const CFontDIB&) = delete;

  // 1; 0 when the DIB section cannot be made (then there is no DC and no planes).
  int Create();
  int Release();

  // The face name, cut to 259 bytes on a character boundary.
  int SetFaceName(const char* face);
  // Channels are taken as 0..255 (values outside as the nearest end).
  int SetTextColor(int red, int green, int blue);
  int SetEdgeColor(int red, int green, int blue);
  // 1 draws the following characters in vertical mode, anything else horizontally. 1.
  int SetVertical(int flag);

  // One character (two bytes of a double-byte character, or one) at (x, y) of the surface, h
  // pixels high; only the square of side h + 4 at the top-left of the rendering reaches the
  // surface. h is cut to 0..kMaxGlyphHeight. 1.
  int Draw(CDirectDrawSurface* surface, const char* text, int x, int y, int h);

  // ---- The steps of Draw, each usable on its own; sizes are cut to the DIB ----
  // The text in white on black at cell height `height`, its cell's top-left at (0, 0). In
  // vertical mode the face's "@" twin is used (the name as it stands when it has the "@").
  int RenderString(const char* text, int height, const char* face);
  // The (n + 4)-square to the scratch plane, then the 2 x 2 means of the (n / 2 + 1)-square
  // back into the DIB, the rest of it cleared.
  int Downsample(int n);
  int SaveCoverage(int h);
  int BuildEdgeMask(int h);
  int BlendEdge(CDirectDrawSurface* surface, int x, int y, int n, int red, int green, int blue);
  int RestoreCoverage(int h);
  int BlendText(CDirectDrawSurface* surface, int x, int y, int n, int red, int green, int blue);
  int CopyToScratch(int n);

  // The DIB's pixel memory (rows of kRowBytes, top-down), null when Create failed. Whoever
  // takes it may write anywhere, so the next clear covers the whole DIB.
  BYTE* GetBits() {
    MarkDirty(kWidth, kHeight);
    return m_bits;
  }
  const char* GetFaceName() const { return m_faceName; }
  int GetVertical() const { return m_vertical; }
  bool IsCreated() const { return m_dc != nullptr; }

 private:
  // The DIB is kept clear outside a known top-left box, so that each step clears only what
  // was written since the last clear instead of all 1.44 MB.
  void ClearDirty();
  void MarkDirty(int width, int height);

  int m_textColor[3] = {255, 255, 255};
  int m_edgeColor[3] = {0, 0, 0};
  char m_faceName[260] = {};
  int m_vertical = 0;
  HBITMAP m_dib = nullptr;
  HGDIOBJ m_previous = nullptr;
  HDC m_dc = nullptr;
  BYTE* m_bits = nullptr;
  std::unique_ptr<BYTE[]> m_scratch;
  std::unique_ptr<BYTE[]> m_coverage;
  int m_dirtyWidth = 0;
  int m_dirtyHeight = 0;
};
