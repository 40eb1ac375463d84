// The pixel formats of the software blitters, as traits: every blit is written once as a
// template over one of these and instantiated for the four DirectDraw formats and for the
// 24-bit DIB of the GDI-only mode (code 0), whose bytes are laid out as 888 but whose blits
// keep a few rules of their own.
//
// Also the view of a locked picture that the blit bodies work on: memory, pitch, size and the
// alpha plane that belongs to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/image/CAlphaPlane.h"
#include "platform/base/Types.h"

namespace pixel {

// The locked pixels of a surface or picture: row y at bits + y x pitch, width x height pixels.
struct PixelView {
  BYTE* bits = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
  // The picture's own plane; it counts only where it covers the pixel (see PlaneAt).
  const CAlphaPlane* plane = nullptr;

  bool IsEmpty() const { return bits == nullptr || width <= 0 || height <= 0; }
  BYTE* Row(int y) const { return bits + static_cast<ptrdiff_t>(y) * pitch; }
};

// Row y of a plane when the plane covers a width x height picture, else null.
inline const BYTE* PlaneRowCovering(const CAlphaPlane* plane, int width, int height, int y) {
  if (!plane || plane->IsEmpty() || plane->GetWidth() < width || plane->GetHeight() < height) return nullptr;
  return plane->GetRow(y);
}

// The byte of a plane at (x, y), or -1 when the plane has no byte there (no plane, an empty
// one, or a position outside it).
inline int PlaneAt(const CAlphaPlane* plane, int x, int y) {
  if (!plane || plane->IsEmpty() || x < 0 || y < 0 || x >= plane->GetWidth() || y >= plane->GetHeight()) return -1;
  return plane->GetRow(y)[x];
}

inline uint32_t Load32(const BYTE* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
inline uint32_t Load16(const BYTE* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
inline void Store16(BYTE* p, uint32_t v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

// The two 16-bit formats share everything but their channel layout.
template <int Code, uint32_t RedMask, uint32_t GreenMask, int RedShift, int GreenBits, uint32_t KeyValue,
          uint32_t PixelMask>
struct Format16 {
  static constexpr int kCode = Code;
  static constexpr int kBytesPerPixel = 2;
  static constexpr bool kSixteenBit = true;
  static constexpr bool kDib = false;
  // Channels in the order red, green, blue: where they lie, where they start, their maxima.
  static constexpr uint32_t kMasks[3] = {RedMask, GreenMask, 0x001F};
  static constexpr int kShifts[3] = {RedShift, 5, 0};
  static constexpr uint32_t kMaxima[3] = {31, (1u << GreenBits) - 1, 31};
  // What survives a computed pixel (555 keeps bit 15 clear).
  static constexpr uint32_t kPixelMask = PixelMask;

  static uint32_t Load(const BYTE* p) { return Load16(p); }
  static void Store(BYTE* p, uint32_t v) { Store16(p, v); }
  static bool IsKey(const BYTE* p) { return Load16(p) == KeyValue; }
  static uint32_t FillColour(int r, int g, int b) {
    return (static_cast<uint32_t>(r & 0xFF) >> 3) << RedShift |
           (static_cast<uint32_t>(g & 0xFF) >> (8 - GreenBits)) << 5 | (static_cast<uint32_t>(b & 0xFF) >> 3);
  }
  static uint32_t Grey(int v);
  // The integer average of red, green and blue, each widened to 8 bits by shifting alone
  // (31 becomes 248, not 255).
  static int ChannelAverage(const BYTE* p) {
    uint32_t v = Load16(p);
    uint32_t sum = 0;
    for (int c = 0; c < 3; ++c) sum += ((v & kMasks[c]) >> kShifts[c]) << (c == 1 ? 8 - GreenBits : 3);
    return static_cast<int>(sum / 3);
  }
};

using Format565 = Format16<565, 0xF800, 0x07E0, 11, 6, 0x07E0, 0xFFFF>;
using Format555 = Format16<555, 0x7C00, 0x03E0, 10, 5, 0x03E0, 0x7FFF>;

template <>
inline uint32_t Format565::Grey(int v) {
  uint32_t b = static_cast<uint32_t>(v & 0xFF);
  return (b >> 3) << 11 | (b >> 2) << 5 | (b >> 3);
}
template <>
inline uint32_t Format555::Grey(int v) {
  return (static_cast<uint32_t>(v & 0xFF) >> 3) * 0x421;
}

// The byte formats: blue, green, red (and a fourth byte in 8888).
template <int Code, int Bytes, bool Dib>
struct FormatBytes {
  static constexpr int kCode = Code;
  static constexpr int kBytesPerPixel = Bytes;
  static constexpr bool kSixteenBit = false;
  static constexpr bool kDib = Dib;

  static uint32_t Load(const BYTE* p) {
    uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
    if constexpr (Bytes == 4) v |= static_cast<uint32_t>(p[3]) << 24;
    return v;
  }
  static void Store(BYTE* p, uint32_t v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    if constexpr (Bytes == 4) p[3] = static_cast<BYTE>(v >> 24);
  }
  // Pure green; the fourth byte of 8888 does not count.
  static bool IsKey(const BYTE* p) { return p[0] == 0 && p[1] == 0xFF && p[2] == 0; }
  // The fourth byte of a fill is 0.
  static uint32_t FillColour(int r, int g, int b) {
    return static_cast<uint32_t>(r & 0xFF) << 16 | static_cast<uint32_t>(g & 0xFF) << 8 |
           static_cast<uint32_t>(b & 0xFF);
  }
  static uint32_t Grey(int v) { return static_cast<uint32_t>(v & 0xFF) * 0x010101u; }
  // The integer average of red, green and blue; the fourth byte of 8888 does not count.
  static int ChannelAverage(const BYTE* p) { return (p[0] + p[1] + p[2]) / 3; }
};

using Format888 = FormatBytes<888, 3, false>;
using Format8888 = FormatBytes<8888, 4, false>;
using FormatDib = FormatBytes<0, 3, true>;

// Runs fn(format) with the trait of the pixel-format code; false (fn not run) for a code that
// is none of the five.
template <typename Fn>
bool WithFormat(int code, Fn&& fn) {
  switch (code) {
    case 8888:
      fn(Format8888{});
      return true;
    case 888:
      fn(Format888{});
      return true;
    case 565:
      fn(Format565{});
      return true;
    case 555:
      fn(Format555{});
      return true;
    case 0:
      fn(FormatDib{});
      return true;
    default:
      return false;
  }
}

inline int BytesPerPixel(int code) {
  switch (code) {
    case 8888:
      return 4;
    case 565:
    case 555:
      return 2;
    default:
      return 3;
  }
}

inline bool IsKnownFormat(int code) {
  return code == 8888 || code == 888 || code == 565 || code == 555 || code == 0;
}

}  // namespace pixel
