// Inside the platform: one line of text in a logical font, laid out and drawn
// (platform/gdi/GdiText.cpp).
#pragma once

#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCanvas.h"

namespace platform::gdi {

// A rendered glyph: coverage 0..255, `left` and `top` from the pen position on the baseline
// (top counts upward), and the advance in whole pixels.
struct Glyph {
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  int advance = 0;
  std::vector<BYTE> coverage;
};

// What a line of text came to, before any escapement.
struct TextLine {
  int cell = 0;          // the cell height in pixels
  int ascent = 0;        // from the cell's top to the baseline
  int advance = 0;       // the pens' total travel
  int quarterTurns = 0;  // of the escapement, counter-clockwise
};

// Lays the text out in the logical font and, when a canvas is given, draws it there with the
// cell's top-left at (x, y), turned by the escapement, each pixel moved toward the colour by
// the coverage (the cells first filled white when opaque). False when no font file can be
// opened for the face (nor any fallback).
bool DrawText(const LOGFONTA& logFont, const char* text, int count, const Canvas* canvas, int x, int y,
              COLORREF colour, bool opaque, TextLine* line);

}  // namespace platform::gdi
