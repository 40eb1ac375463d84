// Inside the platform: a rectangle of pixel memory that GDI draws into (a DIB section, a
// DirectDraw surface, a window's client area) and the copies between canvases of any two
// pixel layouts.
#pragma once

#include "platform/base/Types.h"

namespace platform::gdi {

enum class PixelLayout {
  kBgr24,   // blue, green, red
  kBgrx32,  // blue, green, red, and a fourth byte written as 0
  kRgb565,  // 16 bits, little-endian: red 0xF800, green 0x07E0, blue 0x001F
  kRgb555,  // 16 bits, little-endian: red 0x7C00, green 0x03E0, blue 0x001F, bit 15 clear
};

int BytesPerPixel(PixelLayout layout);

struct Canvas {
  BYTE* bits = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;          // bytes from one row to the next in memory
  bool bottomUp = false;  // row 0 of the picture is the last row in memory
  PixelLayout layout = PixelLayout::kBgr24;

  bool IsEmpty() const { return bits == nullptr || width <= 0 || height <= 0; }
  // Row y of the picture (0 = top), y in 0..height - 1.
  BYTE* Row(int y) const {
    int memoryRow = bottomUp ? height - 1 - y : y;
    return bits + static_cast<ptrdiff_t>(memoryRow) * pitch;
  }
};

// A rectangle in pixels, x and y of its top-left corner.
struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Copies a width x height block from (srcX, srcY) of `src` to (x, y) of `dst`, converting the
// pixels; the block is first cut to what lies inside both canvases. Overlapping areas of one
// canvas are copied as if through a temporary copy.
void CopyArea(const Canvas& dst, int x, int y, int width, int height, const Canvas& src, int srcX, int srcY);
// Nearest-neighbour scaling of the source area onto the destination area (both with positive
// extents); destination pixels outside `dst`, and those whose source pixel lies outside
// `src`, are left alone. Between areas of one size it is CopyArea.
void StretchArea(const Canvas& dst, const Area& to, const Canvas& src, const Area& from);
// Fills the area (cut to the canvas) with one colour given as red, green, blue.
void FillArea(const Canvas& dst, int x, int y, int width, int height, BYTE red, BYTE green, BYTE blue);

// One pixel as red, green, blue (for tests and text drawing).
void ReadPixel(const Canvas& canvas, int x, int y, BYTE* red, BYTE* green, BYTE* blue);
void WritePixel(const Canvas& canvas, int x, int y, BYTE red, BYTE green, BYTE blue);

}  // namespace platform::gdi
