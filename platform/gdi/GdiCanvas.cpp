/*
 * Copies, scales and fills pixel rectangles between canvases of four layouts. A copy or stretch
 * first cuts its rectangle to both canvases, takes a private copy of the source if both begin at
 * the same memory, then picks a row function from a table indexed by the two layouts. Those row
 * functions are templates that load a pixel as 8-bit channels and store it in the other layout.
 * Fills and single-pixel reads and writes go through the same copy, so they convert colours
 * identically.
 */
#include "platform/gdi/GdiCanvas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::gdi {
namespace {

// Each layout as a loader and a storer of 8-bit channels. The 16-bit layouts widen a channel
// by repeating its top bits, so 0 and the channel's maximum map to exactly 0 and 255.
template <PixelLayout L>
struct Pixel;

template <>
struct Pixel<PixelLayout::kBgr24> {
  static constexpr int kBytes = 3;
  static void Load(const BYTE* p, BYTE& r, BYTE& g, BYTE& b) {
    b = p[0];
    g = p[1];
    r = p[2];
  }
  static void Store(BYTE* p, BYTE r, BYTE g, BYTE b) {
    p[0] = b;
    p[1] = g;
    p[2] = r;
  }
};

template <>
struct Pixel<PixelLayout::kBgrx32> {
  static constexpr int kBytes = 4;
  // The spare byte is ignored on loading, so the first three bytes are handled as a 24-bit pixel.
  static void Load(const BYTE* p, BYTE& r, BYTE& g, BYTE& b) { Pixel<PixelLayout::kBgr24>::Load(p, r, g, b); }
  static void Store(BYTE* p, BYTE r, BYTE g, BYTE b) {
    Pixel<PixelLayout::kBgr24>::Store(p, r, g, b);
    p[3] = 0;
  }
};

// Example: 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132. A plain shift would stop at 248
// and dim full white.
inline BYTE Widen5(unsigned v) { return static_cast<BYTE>((v << 3) | (v >> 2)); }
inline BYTE Widen6(unsigned v) { return static_cast<BYTE>((v << 2) | (v >> 4)); }

template <>
struct Pixel<PixelLayout::kRgb565> {
  static constexpr int kBytes = 2;
  static void Load(const BYTE* p, BYTE& r, BYTE& g, BYTE& b) {
    // The 16-bit value is stored low byte first and put together bytewise, so neither the
    // machine's byte order nor the alignment of the row matters.
    unsigned v = p[0] | (p[1] << 8);
    r = Widen5(v >> 11);
    g = Widen6((v >> 5) & 0x3F);
    b = Widen5(v & 0x1F);
  }
  static void Store(BYTE* p, BYTE r, BYTE g, BYTE b) {
    // The low bits of each channel are dropped, not rounded. Pure green (0, 255, 0) gives 63 << 5
    // = 0x07E0, which loads again as exactly 255.
    unsigned v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
  }
};

template <>
struct Pixel<PixelLayout::kRgb555> {
  static constexpr int kBytes = 2;
  static void Load(const BYTE* p, BYTE& r, BYTE& g, BYTE& b) {
    unsigned v = p[0] | (p[1] << 8);
    // The mask drops the unused bit 15, which may be set in the source; the store leaves it 0.
    r = Widen5((v >> 10) & 0x1F);
    g = Widen5((v >> 5) & 0x1F);
    b = Widen5(v & 0x1F);
  }
  static void Store(BYTE* p, BYTE r, BYTE g, BYTE b) {
    unsigned v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
  }
};

template <PixelLayout S, PixelLayout D>
void ConvertRow(BYTE* dst, const BYTE* src, int count) {
  if constexpr (S == D) {
    std::memmove(dst, src, static_cast<size_t>(count) * Pixel<S>::kBytes);
  } else {
    for (int i = 0; i < count; ++i) {
      BYTE r, g, b;
      Pixel<S>::Load(src + i * Pixel<S>::kBytes, r, g, b);
      Pixel<D>::Store(dst + i * Pixel<D>::kBytes, r, g, b);
    }
  }
}

// Writes destination pixel i from source pixel columns[i] of the row.
template <PixelLayout S, PixelLayout D>
void SampleRow(BYTE* dst, const BYTE* src, const int* columns, const BYTE* inside, int count) {
  for (int i = 0; i < count; ++i) {
    // A column with no source pixel leaves the destination pixel as it was.
    if (!inside[i]) continue;
    BYTE r, g, b;
    Pixel<S>::Load(src + columns[i] * Pixel<S>::kBytes, r, g, b);
    Pixel<D>::Store(dst + i * Pixel<D>::kBytes, r, g, b);
  }
}

using RowConverter = void (*)(BYTE*, const BYTE*, int);
using RowSampler = void (*)(BYTE*, const BYTE*, const int*, const BYTE*, int);

// This order, the numbers Index answers and the rows and columns of both tables must agree; a new
// layout has to be added to all of them.
constexpr PixelLayout kLayouts[] = {PixelLayout::kBgr24, PixelLayout::kBgrx32, PixelLayout::kRgb565,
                                    PixelLayout::kRgb555};

int Index(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::kBgr24:
      return 0;
    case PixelLayout::kBgrx32:
      return 1;
    case PixelLayout::kRgb565:
      return 2;
    case PixelLayout::kRgb555:
      return 3;
  }
  return 0;
}

template <int S, int D>
constexpr RowConverter kConverterOf = &ConvertRow<kLayouts[S], kLayouts[D]>;
template <int S, int D>
constexpr RowSampler kSamplerOf = &SampleRow<kLayouts[S], kLayouts[D]>;

// [source][destination]
constexpr RowConverter kConverters[4][4] = {
    {kConverterOf<0, 0>, kConverterOf<0, 1>, kConverterOf<0, 2>, kConverterOf<0, 3>},
    {kConverterOf<1, 0>, kConverterOf<1, 1>, kConverterOf<1, 2>, kConverterOf<1, 3>},
    {kConverterOf<2, 0>, kConverterOf<2, 1>, kConverterOf<2, 2>, kConverterOf<2, 3>},
    {kConverterOf<3, 0>, kConverterOf<3, 1>, kConverterOf<3, 2>, kConverterOf<3, 3>},
};
constexpr RowSampler kSamplers[4][4] = {
    {kSamplerOf<0, 0>, kSamplerOf<0, 1>, kSamplerOf<0, 2>, kSamplerOf<0, 3>},
    {kSamplerOf<1, 0>, kSamplerOf<1, 1>, kSamplerOf<1, 2>, kSamplerOf<1, 3>},
    {kSamplerOf<2, 0>, kSamplerOf<2, 1>, kSamplerOf<2, 2>, kSamplerOf<2, 3>},
    {kSamplerOf<3, 0>, kSamplerOf<3, 1>, kSamplerOf<3, 2>, kSamplerOf<3, 3>},
};

// A private copy of a canvas, for copies whose source and destination share memory.
struct CanvasCopy {
  std::vector<BYTE> memory;
  Canvas canvas;
  // The canvas points into this object's own memory, so the object must outlive every use of the
  // canvas.
  explicit CanvasCopy(const Canvas& src) : canvas(src) {
    size_t rowBytes = static_cast<size_t>(src.width) * BytesPerPixel(src.layout);
    memory.resize(rowBytes * static_cast<size_t>(src.height));
    for (int y = 0; y < src.height; ++y) std::memcpy(memory.data() + rowBytes * y, src.Row(y), rowBytes);
    canvas.bits = memory.data();
    canvas.pitch = static_cast<int>(rowBytes);
    // Rows were copied in the order of their y, so the copy is top-down even when the source is
    // bottom-up, and coordinates mean the same in both.
    canvas.bottomUp = false;
  }
};

bool SharesMemory(const Canvas& a, const Canvas& b) { return a.bits == b.bits; }

}  // namespace

int BytesPerPixel(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::kBgr24:
      return 3;
    case PixelLayout::kBgrx32:
      return 4;
    case PixelLayout::kRgb565:
    case PixelLayout::kRgb555:
      return 2;
  }
  return 3;
}

void CopyArea(const Canvas& dst, int x, int y, int width, int height, const Canvas& src, int srcX, int srcY) {
  if (dst.IsEmpty() || src.IsEmpty() || width <= 0 || height <= 0) return;
  // Work in 64 bits: the caller's numbers are anything a program passes.
  int64_t dx = x, dy = y, sx = srcX, sy = srcY, w = width, h = height;
  // A negative source start moves the destination along and shortens the copy: srcX -3, x 2 and
  // width 10 become 0, 5 and 7.
  if (sx < 0) {
    dx -= sx;
    w += sx;
    sx = 0;
  }
  if (sy < 0) {
    dy -= sy;
    h += sy;
    sy = 0;
  }
  // The same cut for the destination's near edges. It can only raise the source start, so the cut
  // made above still holds.
  if (dx < 0) {
    sx -= dx;
    w += dx;
    dx = 0;
  }
  if (dy < 0) {
    sy -= dy;
    h += dy;
    dy = 0;
  }
  // The far edges come last, because the room left on each canvas depends on the final starts. The
  // result may be zero or negative when nothing overlaps.
  w = std::min({w, static_cast<int64_t>(src.width) - sx, static_cast<int64_t>(dst.width) - dx});
  h = std::min({h, static_cast<int64_t>(src.height) - sy, static_cast<int64_t>(dst.height) - dy});
  if (w <= 0 || h <= 0) return;
  // Without a private copy, rows or pixels already written could be read again as source. The
  // second call gets a source at another address, so it does not come back here.
  if (SharesMemory(dst, src)) {
    CanvasCopy copy(src);
    CopyArea(dst, static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(w), static_cast<int>(h),
             copy.canvas, static_cast<int>(sx), static_cast<int>(sy));
    return;
  }
  RowConverter convert = kConverters[Index(src.layout)][Index(dst.layout)];
  int sbpp = BytesPerPixel(src.layout), dbpp = BytesPerPixel(dst.layout);
  for (int64_t row = 0; row < h; ++row) {
    BYTE* to = dst.Row(static_cast<int>(dy + row)) + dx * dbpp;
    const BYTE* from = src.Row(static_cast<int>(sy + row)) + sx * sbpp;
    convert(to, from, static_cast<int>(w));
  }
}

void StretchArea(const Canvas& dst, const Area& to, const Canvas& src, const Area& from) {
  if (dst.IsEmpty() || src.IsEmpty() || to.width <= 0 || to.height <= 0 || from.width <= 0 || from.height <= 0) {
    return;
  }
  // Unscaled: each destination pixel takes the source pixel at the same offset, which is a copy
  // of whole rows cut to both canvases. Like every copy within one layout, it moves the pixels'
  // bytes as they are (the spare byte of a 32-bit pixel too).
  if (to.width == from.width && to.height == from.height) {
    CopyArea(dst, to.x, to.y, to.width, to.height, src, from.x, from.y);
    return;
  }
  if (SharesMemory(dst, src)) {
    CanvasCopy copy(src);
    StretchArea(dst, to, copy.canvas, from);
    return;
  }
  // The destination columns that lie on the canvas, and the source column of each.
  int64_t firstX = std::max<int64_t>(0, -static_cast<int64_t>(to.x));
  int64_t lastX = std::min<int64_t>(to.width, static_cast<int64_t>(dst.width) - to.x);
  if (firstX >= lastX) return;
  int count = static_cast<int>(lastX - firstX);
  std::vector<int> columns(count);
  std::vector<BYTE> inside(count);
  for (int i = 0; i < count; ++i) {
    int64_t column = firstX + i;
    // The centre of a destination pixel, (column + 1/2) * from.width / to.width, in whole numbers.
    // Stretching 2 columns to 4 takes 0, 0, 1, 1; shrinking 4 to 2 takes 1 and 3. The scale uses
    // the uncut widths, so clipping does not shift the picture.
    int64_t sx = from.x + ((2 * column + 1) * from.width) / (2 * static_cast<int64_t>(to.width));
    inside[i] = sx >= 0 && sx < src.width ? 1 : 0;
    // The 0 is only a filler; the sampler skips the column by its inside flag.
    columns[i] = inside[i] ? static_cast<int>(sx) : 0;
  }
  RowSampler sample = kSamplers[Index(src.layout)][Index(dst.layout)];
  int dbpp = BytesPerPixel(dst.layout);
  for (int64_t row = 0; row < to.height; ++row) {
    int64_t dy = to.y + row;
    if (dy < 0 || dy >= dst.height) continue;
    // Rows are mapped like columns, and a row that falls outside the source leaves its destination
    // row untouched.
    int64_t sy = from.y + ((2 * row + 1) * from.height) / (2 * static_cast<int64_t>(to.height));
    if (sy < 0 || sy >= src.height) continue;
    BYTE* out = dst.Row(static_cast<int>(dy)) + (to.x + firstX) * dbpp;
    sample(out, src.Row(static_cast<int>(sy)), columns.data(), inside.data(), count);
  }
}

void FillArea(const Canvas& dst, int x, int y, int width, int height, BYTE red, BYTE green, BYTE blue) {
  if (dst.IsEmpty() || width <= 0 || height <= 0) return;
  // No source has to move along, so the rectangle is simply intersected with the canvas. The sums
  // are widened first, since x + width may not fit an int.
  int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + width, dst.width);
  int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + height, dst.height);
  if (left >= right || top >= bottom) return;
  // One pixel in the canvas's layout, then copied along the row.
  BYTE one[4] = {};
  // The four bytes hold a pixel of the widest layout. The layout is set to the target's below, and
  // the one-pixel copy then does the conversion: pure red in 565 becomes 0xF800, stored as the
  // bytes 00 F8.
  Canvas pixel{one, 1, 1, 4, false, PixelLayout::kBgr24};
  BYTE rgb[3] = {blue, green, red};
  Canvas source{rgb, 1, 1, 3, false, PixelLayout::kBgr24};
  pixel.layout = dst.layout;
  CopyArea(pixel, 0, 0, 1, 1, source, 0, 0);
  int bpp = BytesPerPixel(dst.layout);
  for (int64_t row = top; row < bottom; ++row) {
    BYTE* p = dst.Row(static_cast<int>(row)) + left * bpp;
    for (int64_t i = left; i < right; ++i, p += bpp) std::memcpy(p, one, bpp);
  }
}

// A point outside the canvas, or an empty canvas, copies nothing and reads as black, so the answer
// alone does not tell the caller that the point was missed.
void ReadPixel(const Canvas& canvas, int x, int y, BYTE* red, BYTE* green, BYTE* blue) {
  BYTE rgb[3] = {};
  Canvas out{rgb, 1, 1, 3, false, PixelLayout::kBgr24};
  CopyArea(out, 0, 0, 1, 1, canvas, x, y);
  *blue = rgb[0];
  *green = rgb[1];
  *red = rgb[2];
}

// A point outside the canvas is cut away by the fill and changes nothing.
void WritePixel(const Canvas& canvas, int x, int y, BYTE red, BYTE green, BYTE blue) {
  FillArea(canvas, x, y, 1, 1, red, green, blue);
}

}  // namespace platform::gdi
