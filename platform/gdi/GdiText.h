// Inside the platform: the layout of one line of text in a logical font, before it is turned
// by the escapement and drawn (platform/gdi/GdiText.cpp). Tests look at it too.
#pragma once

#include <vector>

#include "platform/gdi/Gdi.h"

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

struct TextLine {
  bool measureOnly = false;  // asked: only the metrics, no coverage
  int cell = 0;              // the cell height in pixels
  int ascent = 0;            // from the cell's top to the baseline
  int advance = 0;           // the pens' total travel
  int quarterTurns = 0;      // of the escapement, counter-clockwise
  // The line's coverage, unturned: the cell's top-left corner at (margin, margin).
  int margin = 0;
  int width = 0;
  int height = 0;
  std::vector<BYTE> coverage;
};

// False when no font file can be opened for the face (nor any fallback).
bool LayOutText(const LOGFONTA& logFont, const char* text, int count, TextLine* line);

}  // namespace platform::gdi
