// Tests only: a frozen scalar reference of every blit formula, written straight from the
// formulas, pixel by pixel, on a plain picture in memory. It shares no code with the blitters:
// the surfaces' pixels after a blit are compared with what these functions compute from the
// pixels before it.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace blit_reference {

// Codes other than 8888, 565 and 555 take three bytes, so the DIB mode (code 0) shares the pixel
// layout of 888.
inline int Bpp(int code) { return code == 8888 ? 4 : (code == 565 || code == 555) ? 2 : 3; }
inline bool Is16(int code) { return code == 565 || code == 555; }

// One colour field of a 16-bit pixel. The mask selects it in place; the shift brings it down to
// 0..max, and max is 2^bits - 1.
struct Channel {
  uint32_t mask;
  int shift;
  uint32_t max;
  int bits;
};

// A code other than 565 gets the 555 fields, so callers check Is16 before asking.
inline std::array<Channel, 3> Channels(int code) {
  if (code == 565) return {{{0xF800, 11, 31, 5}, {0x07E0, 5, 63, 6}, {0x001F, 0, 31, 5}}};
  return {{{0x7C00, 10, 31, 5}, {0x03E0, 5, 31, 5}, {0x001F, 0, 31, 5}}};
}

// A picture: rows of width x bpp bytes, and a plane of width x height bytes (empty: none).
struct Image {
  int code = 8888;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> alpha;

  // No bounds check here: a caller tests Inside or clips first. In a 565 picture 10 wide, pixel
  // (3, 2) starts at byte (2 * 10 + 3) * 2 = 46.
  uint8_t* Px(int x, int y) { return bytes.data() + (static_cast<size_t>(y) * width + x) * Bpp(code); }
  const uint8_t* Px(int x, int y) const {
    return bytes.data() + (static_cast<size_t>(y) * width + x) * Bpp(code);
  }
  // The lowest byte comes first, so blue is bits 0..7 of a byte format. In 8888 the value also
  // carries the fourth byte.
  uint32_t Get(int x, int y) const {
    const uint8_t* p = Px(x, y);
    uint32_t v = 0;
    for (int i = 0; i < Bpp(code); ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
  }
  void Set(int x, int y, uint32_t v) {
    uint8_t* p = Px(x, y);
    for (int i = 0; i < Bpp(code); ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // The alpha of a pixel: its plane byte, 255 without a plane.
  int A(int x, int y) const { return alpha.empty() ? 255 : alpha[static_cast<size_t>(y) * width + x]; }
};

// ---- the formulas ----
inline int Table(int d, int s, int a) { return a * s / 255 + d - a * d / 255; }
// The weights add up to 255 but the shift divides by 256, so even w = 255 loses a little: b = 200
// gives 255 * 200 >> 8 = 199. Table gives exactly 200 there, which is why it matters which bytes
// fall into a group.
inline int Group(int a, int b, int w) { return ((255 - w) * a + w * b) >> 8; }
// The byte formats ignore a fourth byte. The 16-bit ones compare the whole value, so a 555 pixel
// 0x83E0 (green with bit 15 set) is not the key.
inline bool IsKey(int code, uint32_t v) {
  switch (code) {
    case 555:
      return v == 0x03E0;
    case 565:
      return v == 0x07E0;
    default:
      return (v & 0xFFFFFF) == 0x00FF00;
  }
}
inline uint32_t FillColour(int code, int r, int g, int b) {
  // Keeps the low byte of each component instead of clamping it: 256 becomes 0 and -1 becomes 255.
  r &= 0xFF, g &= 0xFF, b &= 0xFF;
  if (code == 555) return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
  if (code == 565) return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
  return static_cast<uint32_t>(r << 16 | g << 8 | b);
}
inline uint32_t Grey(int code, int v) {
  // 0x421 has bits 10, 5 and 0 set, so the product puts the same five bits into each channel: v =
  // 128 gives 16 * 0x421 = 0x4210.
  if (code == 555) return (v >> 3) * 0x421;
  if (code == 565) return (v >> 3) << 11 | (v >> 2) << 5 | (v >> 3);
  return static_cast<uint32_t>(v) * 0x010101;
}

// A clipped blit rectangle: w x h from (sx, sy) of the source to (x, y).
struct Rect {
  int x = 0, y = 0, sx = 0, sy = 0, w = 0, h = 0;
};

// The pixels of a w x h blit that lie on both pictures, as one rectangle (empty: w or h 0).
inline Rect Clip(int dw, int dh, int sw, int sh, int x, int y, int w, int h, int sx, int sy) {
  // Finds the offsets i in [first, end) for which both at + i and from + i lie on their pictures.
  // With at = -3, from = 0, length 10, dsize 5 and ssize 8, first is 3 and end is min(10, 8, 8) =
  // 8, so five pixels remain.
  auto axis = [](int at, int from, int length, int dsize, int ssize, int* first, int* end) {
    *first = std::max({0, -at, -from});
    *end = std::min({length, dsize - at, ssize - from});
  };
  int i0, i1, j0, j1;
  axis(x, sx, w, dw, sw, &i0, &i1);
  axis(y, sy, h, dh, sh, &j0, &j1);
  // Nothing left on either axis gives the all-zero rectangle, on which the row loops of the blits
  // run no step.
  if (i0 >= i1 || j0 >= j1) return Rect{};
  return Rect{x + i0, y + j0, sx + i0, sy + j0, i1 - i0, j1 - j0};
}

// Pixels are moved as raw values with no conversion, so both pictures must have the same code. The
// key is tested on the source pixel.
inline void Copy(Image& d, const Image& s, const Rect& r, bool keyed) {
  Image from = s;  // through a copy: overlap must not matter
  for (int j = 0; j < r.h; ++j) {
    for (int i = 0; i < r.w; ++i) {
      uint32_t v = from.Get(r.sx + i, r.sy + j);
      if (keyed && IsKey(d.code, v)) continue;
      d.Set(r.x + i, r.y + j, v);
    }
  }
}

// The 16-bit mix of each channel in place: (s x ws + b x (total - ws)) >> 8.
inline uint32_t Mix16(int code, uint32_t b, uint32_t s, int ws, int total) {
  uint32_t out = 0;
  for (const Channel& c : Channels(code)) {
    // The channels are multiplied where they stand, and the mask then drops the fraction bits that
    // fell into the channel below. With total 256 a weight of 256 returns the source exactly; with
    // total 255 a full weight turns a channel of 31 into 30.
    out |= (((s & c.mask) * ws + (b & c.mask) * (total - ws)) >> 8) & c.mask;
  }
  return out;
}

// One row of bytes on the MMX road: 8-byte groups from the first byte, the table blend after
// the last whole group (or after `formulaBytes`).
inline void GroupRow(uint8_t* out, const uint8_t* a, const uint8_t* b, const std::vector<int>& w, int n,
                     bool decisions, int formulaBytes) {
  // formulaBytes must be a multiple of 8 and at most n, because each pass of the loop below
  // touches eight whole bytes.
  int groups = std::min(formulaBytes, n);
  for (int g = 0; g < groups; g += 8) {
    // The decision belongs to the whole group: a single differing weight sends all eight bytes
    // through Group, so a byte of weight 255 beside others comes out slightly darker than in a
    // group that is copied.
    bool zero = true, full = true;
    for (int i = g; i < g + 8; ++i) {
      zero = zero && w[i] == 0;
      full = full && w[i] == 255;
    }
    for (int i = g; i < g + 8; ++i) {
      if (decisions && zero) {
        out[i] = a[i];
      } else if (decisions && full) {
        out[i] = b[i];
      } else {
        out[i] = static_cast<uint8_t>(Group(a[i], b[i], w[i]));
      }
    }
  }
  for (int i = groups; i < n; ++i) out[i] = static_cast<uint8_t>(Table(a[i], b[i], w[i]));
}

// InnerAlphaBlt (opacity -1) and BitBltAlpha.
inline void Alpha(Image& d, const Image& s, const Rect& r, int opacity, bool mmx) {
  int bpp = Bpp(d.code);
  // Raises 1..255 to 2..256 so that full opacity divides out exactly under >> 8, while 0 stays 0.
  // The negative "no opacity" value is left alone and its result is not used.
  int o = opacity + (opacity > 0 ? 1 : 0);
  for (int j = 0; j < r.h; ++j) {
    std::vector<int> byteWeights;
    for (int i = 0; i < r.w; ++i) {
      int a = s.A(r.sx + i, r.sy + j);
      int m = a + (a != 0 ? 1 : 0);
      uint8_t* dp = d.Px(r.x + i, r.y + j);
      const uint8_t* sp = s.Px(r.sx + i, r.sy + j);
      if (Is16(d.code)) {
        // Both factors reach 256, so an opaque pixel at opacity 255 gets 256 * 256 >> 8 = 256 and
        // replaces the destination exactly.
        int weight = opacity < 0 ? m : (o * m) >> 8;
        d.Set(r.x + i, r.y + j, Mix16(d.code, d.Get(r.x + i, r.y + j), s.Get(r.sx + i, r.sy + j), weight, 256));
        continue;
      }
      // The byte formulas take weights up to 255, so the 256 of an opaque pixel at full opacity is
      // capped.
      int e = opacity < 0 ? a : std::min(255, (o * m) >> 8);
      // One weight per byte, not per pixel, because an eight-byte group cuts through pixels of
      // three bytes.
      for (int k = 0; k < bpp; ++k) byteWeights.push_back(e);
      // The DIB mode uses this form on both roads. Adding 255 before the shift keeps both ends
      // exact: e = 0 returns the destination byte and e = 255 the source byte.
      if (d.code == 0) {
        for (int k = 0; k < 3; ++k) dp[k] = static_cast<uint8_t>(((sp[k] - dp[k]) * e + 255 * dp[k] + 255) >> 8);
      } else if (!mmx) {
        for (int k = 0; k < bpp; ++k) dp[k] = static_cast<uint8_t>(Table(dp[k], sp[k], e));
      }
    }
    // The pixel loop has only collected weights in this case, so the destination row still holds
    // its old bytes. Five pixels of 888 are 15 bytes: eight go through the group and seven through
    // Table.
    if (mmx && !Is16(d.code) && d.code != 0) {
      int n = r.w * bpp;
      std::vector<uint8_t> row(d.Px(r.x, r.y + j), d.Px(r.x, r.y + j) + n);
      GroupRow(d.Px(r.x, r.y + j), row.data(), s.Px(r.sx, r.sy + j), byteWeights, n, true, n / 8 * 8);
    }
  }
}

// BlendBlt's pixels: out = background (at the destination) with the source by g.
inline void Blend(Image& out, const Image& back, const Image& s, const Rect& r, int g, bool mmx) {
  int bpp = Bpp(out.code);
  for (int j = 0; j < r.h; ++j) {
    int y = r.y + j;
    if (Is16(out.code)) {
      // Four 16-bit pixels fill one eight-byte group. For a width of 10, pixels 0 to 7 take the
      // group's weights and the last two those of the plain road.
      int grouped = mmx ? r.w / 4 * 4 : 0;
      for (int i = 0; i < r.w; ++i) {
        uint32_t b = back.Get(r.x + i, y), v = s.Get(r.sx + i, r.sy + j);
        uint32_t result;
        if (i < grouped) {
          result = Mix16(out.code, b, v, g, 256);
        } else if (out.code == 555) {
          // The weights add up to 255 under a shift by 8, so blending two equal pixels still
          // darkens them: a channel of 31 becomes 30.
          result = Mix16(out.code, b, v, g, 255);
        } else {
          // Here g = 255 gives the source exactly, but g = 0 still leaves the source 1/256 and can
          // take one step off the background: 31 * 255 >> 8 = 30.
          result = Mix16(out.code, b, v, g + 1, 256);
        }
        out.Set(r.x + i, y, result);
      }
      continue;
    }
    int n = r.w * bpp;
    const uint8_t* b = back.Px(r.x, y);
    const uint8_t* v = s.Px(r.sx, r.sy + j);
    std::vector<uint8_t> row(n);
    if (!mmx) {
      for (int i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(Table(b[i], v[i], g));
    } else if (out.code == 0 && (g == 0 || g == 255)) {
      // At g = 0 the result is what the output picture already holds, not the background, which
      // differs when they are separate pictures.
      const uint8_t* d = out.Px(r.x, y);
      for (int i = 0; i < n; ++i) row[i] = g == 255 ? v[i] : d[i];
    } else {
      // Without decisions even g = 255 runs through Group, so a source byte of 200 becomes 199 in
      // the groups and stays 200 in the tail.
      GroupRow(row.data(), b, v, std::vector<int>(n, g), n, false, n / 8 * 8);
    }
    std::copy(row.begin(), row.end(), out.Px(r.x, y));
  }
}

// MaskBlend's pixels: out = a with b per pixel by the map (width x height bytes).
inline void Mask(Image& out, const Image& a, const Image& b, const std::vector<uint8_t>& map, bool mmx) {
  int bpp = Bpp(out.code);
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* m = map.data() + static_cast<size_t>(y) * out.width;
    if (Is16(out.code)) {
      for (int x = 0; x < out.width; ++x) {
        out.Set(x, y, Mix16(out.code, a.Get(x, y), b.Get(x, y), m[x] + (m[x] != 0 ? 1 : 0), 256));
      }
      continue;
    }
    int n = out.width * bpp;
    std::vector<int> w;
    for (int x = 0; x < out.width; ++x) {
      for (int k = 0; k < bpp; ++k) w.push_back(m[x]);
    }
    std::vector<uint8_t> row(n);
    if (!mmx) {
      for (int i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(Table(a.Px(0, y)[i], b.Px(0, y)[i], w[i]));
    } else {
      // The DIB mode groups eight pixels (24 bytes) at a time, the others eight bytes. At a width
      // of 11 the row has 33 bytes: DIB sends 24 through the groups and 9 through Table, 888 sends
      // 32 and 1.
      int formula = out.code == 0 ? out.width / 8 * 24 : n / 8 * 8;
      GroupRow(row.data(), a.Px(0, y), b.Px(0, y), w, n, false, formula);
    }
    std::copy(row.begin(), row.end(), out.Px(0, y));
  }
}

// ---- fills, lines, colour operations ----
inline void Fill(Image& d, int x, int y, int w, int h, int r, int g, int b) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      // Clipping is done pixel by pixel, so the rectangle may hang over any edge. In 8888 the
      // fourth byte is written as 0, since FillColour returns 24 bits.
      if (d.Inside(i, j)) d.Set(i, j, FillColour(d.code, r, g, b));
    }
  }
}

inline void FillAlpha(Image& d, int x, int y, int w, int h, int a, int r, int g, int b) {
  uint32_t colour = FillColour(d.code, r, g, b);
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      if (!d.Inside(i, j)) continue;
      if (Is16(d.code)) {
        uint32_t v = d.Get(i, j), out = 0;
        // The weight is a out of 256 with no adjustment, so a = 255 is not quite opaque: a channel
        // of 31 laid over 0 gives 30.
        for (const Channel& c : Channels(d.code)) out |= ((a * (colour & c.mask) + (v & c.mask) * (256 - a)) >> 8) & c.mask;
        d.Set(i, j, out);
        continue;
      }
      uint8_t* p = d.Px(i, j);
      // In memory order: blue, green, red. In 8888 the fourth byte is itself blended towards a,
      // with a as its weight.
      const int target[4] = {b & 0xFF, g & 0xFF, r & 0xFF, a};
      for (int k = 0; k < (d.code == 8888 ? 4 : 3); ++k) p[k] = static_cast<uint8_t>(Table(p[k], target[k], a));
    }
  }
}

inline void Negate(Image& d) {
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      // Inversion also sets bits that are not colour: bit 15 is cleared again in 555 and the
      // fourth byte in 8888. Set drops the excess bits of the other formats.
      uint32_t v = ~d.Get(x, y);
      if (d.code == 555) v &= 0x7FFF;
      if (d.code == 8888) v &= 0xFFFFFF;
      d.Set(x, y, v);
    }
  }
}

// The Bresenham walk of a line already on the picture, both ends included.
inline std::vector<std::array<int, 2>> LinePixels(int x1, int y1, int x2, int y2) {
  // The error starts at -longer and gains 2 * shorter per pixel; on reaching 0 the short axis
  // moves one step. From (0, 0) to (4, 2) the pixels are (0,0), (1,1), (2,1), (3,2), (4,2). A tie
  // steps at once, so the same line walked backwards gives (3,1) and (1,0) instead. Equal ends
  // give one pixel.
  std::vector<std::array<int, 2>> out;
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  int longer = std::max(dx, dy), shorter = std::min(dx, dy);
  int error = -longer, x = x1, y = y1;
  for (int i = 0; i <= longer; ++i) {
    out.push_back({x, y});
    error += 2 * shorter;
    if (error >= 0) {
      if (dx >= dy) {
        y += sy;
      } else {
        x += sx;
      }
      error -= 2 * longer;
    }
    if (dx >= dy) {
      x += sx;
    } else {
      y += sy;
    }
  }
  return out;
}

inline void Lighten(Image& d, int x, int y, int v) {
  uint32_t p = d.Get(x, y);
  if (d.code == 555) {
    uint32_t out = 0;
    // Moves each channel towards its maximum by v of 256, so v = 255 raises a channel of 0 to 30,
    // not 31.
    for (const Channel& c : Channels(555)) out |= (((p & c.mask) * (256 - v) + c.mask * v) >> 8) & c.mask;
    d.Set(x, y, out);
  } else if (d.code == 565) {
    uint32_t grey = Grey(565, v), out = 0;
    // 565 adds the grey instead of mixing, and the cap keeps a sum from carrying into the next
    // channel: red 20 with v = 128 is 20 + 16, capped at 31.
    for (const Channel& c : Channels(565)) out |= std::min((p & c.mask) + (grey & c.mask), c.mask);
    d.Set(x, y, out);
  } else {
    uint8_t* q = d.Px(x, y);
    // Screens the byte with v: 100 with v = 128 gives 100 + 128 - 50 = 178. The fourth byte of
    // 8888 changes too.
    for (int k = 0; k < Bpp(d.code); ++k) q[k] = static_cast<uint8_t>(q[k] + v - v * q[k] / 255);
  }
}

inline void Screen(Image& d, const Image& s, const Rect& r) {
  for (int j = 0; j < r.h; ++j) {
    for (int i = 0; i < r.w; ++i) {
      uint32_t sv = s.Get(r.sx + i, r.sy + j);
      if (IsKey(d.code, sv)) continue;
      if (Is16(d.code)) {
        uint32_t dv = d.Get(r.x + i, r.y + j), out = 0;
        for (const Channel& c : Channels(d.code)) {
          uint32_t a = (dv >> c.shift) & c.max, b = (sv >> c.shift) & c.max;
          // The shift divides by max + 1, not max, so full source on an empty channel gives 31 *
          // 31 >> 5 = 30. The byte formats do likewise: white on black gives 254.
          out |= (a + (((c.max - a) * b) >> c.bits)) << c.shift;
        }
        d.Set(r.x + i, r.y + j, out);
        continue;
      }
      uint8_t* p = d.Px(r.x + i, r.y + j);
      const uint8_t* q = s.Px(r.sx + i, r.sy + j);
      for (int k = 0; k < Bpp(d.code); ++k) p[k] = static_cast<uint8_t>(p[k] + (((255 - p[k]) * q[k]) >> 8));
    }
  }
}

inline uint32_t AddSaturated(int code, uint32_t d, uint32_t s) {
  if (Is16(code)) {
    uint32_t out = 0;
    // The sum is capped while still in place. Bit 15 of a 555 pixel belongs to no mask and comes
    // out as 0.
    for (const Channel& c : Channels(code)) out |= std::min((d & c.mask) + (s & c.mask), c.mask);
    return out;
  }
  uint32_t out = 0;
  for (int k = 0; k < Bpp(code); ++k) {
    out |= std::min<uint32_t>(255, ((d >> (8 * k)) & 0xFF) + ((s >> (8 * k)) & 0xFF)) << (8 * k);
  }
  return out;
}

// StretchBltAdd: the whole source into (x, y, w, h); mask null or of the destination's size.
inline void StretchAdd(Image& d, const Image& s, int x, int y, int w, int h, const std::vector<uint8_t>* mask) {
  // Steps in 16.16, rounded down, so the last sample stays inside the source. w and h must not be
  // 0. A source 3 wide drawn 2 wide steps by 1.5 and reads columns 0 and 1.
  int64_t stepX = static_cast<int64_t>(s.width) * 65536 / w, stepY = static_cast<int64_t>(s.height) * 65536 / h;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      int X = x + i, Y = y + j;
      // Pixels outside are skipped after i and j are counted, so clipping does not shift which
      // source pixel lands where.
      if (!d.Inside(X, Y)) continue;
      // Only 255 protects a pixel; other mask values let the sum through in full.
      if (mask && (*mask)[static_cast<size_t>(Y) * d.width + X] == 255) continue;
      uint32_t sv = s.Get(static_cast<int>(i * stepX >> 16), static_cast<int>(j * stepY >> 16));
      d.Set(X, Y, AddSaturated(d.code, d.Get(X, Y), sv));
    }
  }
}

// ---- filtered sampling ----
inline int TableScale(int a, int x) { return a * x / 255; }
// Each product is rounded down by itself, so a flat area can lose one: four samples of 100 with fx
// = 128 and fy = 0 give 49 + 50 = 99.
inline int BilinearSample(int fx, int fy, int p00, int p01, int p10, int p11) {
  int top = TableScale(p00, 255 - fx) + TableScale(p01, fx);
  int bottom = TableScale(p10, 255 - fx) + TableScale(p11, fx);
  return TableScale(top, 255 - fy) + TableScale(bottom, fy);
}
// Keeps equal inputs unchanged up to 255. Larger values, such as channels in place, do shrink:
// 0xF800 on both sides gives 0xF708.
inline int ExactForm(int p, int q, int f) { return ((q - p) * f + 255 * p + 255) >> 8; }
// Has no rounding term, so equal inputs lose a little: 200 on both sides gives 199.
inline int LerpForm(int p, int q, int f) { return (p * (255 - f) + q * f) >> 8; }

// A source pixel and its alpha, zero (transparent black) outside the picture.
inline uint32_t Sample(const Image& s, int x, int y) { return s.Inside(x, y) ? s.Get(x, y) : 0; }
inline int SampleA(const Image& s, int x, int y) { return s.Inside(x, y) ? s.A(x, y) : 0; }

struct Filtered {
  // Set when the pixel counts as transparent, by a test that differs per format. Zoom ignores it
  // in mode 3.
  bool skip;
  uint32_t colour;  // 16-bit: channels in place; else bytes 0..2
  int alpha;
};

inline Filtered Filter(int code, const Image& s, int64_t u, int64_t v) {
  // The shift rounds towards minus infinity, so u = -0.5 gives px = -1 and fx = 128: half of
  // column 0 mixed with the zero outside the picture.
  int px = static_cast<int>(u >> 16), py = static_cast<int>(v >> 16);
  int fx = static_cast<int>((u >> 8) & 255), fy = static_cast<int>((v >> 8) & 255);
  uint32_t p[4] = {Sample(s, px, py), Sample(s, px + 1, py), Sample(s, px, py + 1), Sample(s, px + 1, py + 1)};
  int a[4] = {SampleA(s, px, py), SampleA(s, px + 1, py), SampleA(s, px, py + 1), SampleA(s, px + 1, py + 1)};
  Filtered f{false, 0, 0};
  if (code == 565) {
    // 565 skips when all four alphas are 0. The other formats look at the top-left one alone, so
    // they drop a pixel whose other neighbours are visible.
    f.skip = a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] == 0;
    f.alpha = ExactForm(ExactForm(a[0], a[1], fx), ExactForm(a[2], a[3], fx), fy);
    for (const Channel& c : Channels(565)) {
      int m = static_cast<int>(c.mask);
      int top = ExactForm(static_cast<int>(p[0]) & m, static_cast<int>(p[1]) & m, fx);
      int bottom = ExactForm(static_cast<int>(p[2]) & m, static_cast<int>(p[3]) & m, fx);
      f.colour |= static_cast<uint32_t>(ExactForm(top, bottom, fy)) & c.mask;
    }
    return f;
  }
  f.skip = a[0] == 0;
  f.alpha = BilinearSample(fx, fy, a[0], a[1], a[2], a[3]);
  if (code == 555) {
    for (const Channel& c : Channels(555)) {
      int m = static_cast<int>(c.mask);
      int top = LerpForm(static_cast<int>(p[0]) & m, static_cast<int>(p[1]) & m, fx);
      int bottom = LerpForm(static_cast<int>(p[2]) & m, static_cast<int>(p[3]) & m, fx);
      f.colour |= static_cast<uint32_t>(LerpForm(top, bottom, fy)) & c.mask;
    }
    return f;
  }
  for (int k = 0; k < 3; ++k) {
    auto byte = [&](uint32_t v) { return static_cast<int>((v >> (8 * k)) & 0xFF); };
    f.colour |= static_cast<uint32_t>(BilinearSample(fx, fy, byte(p[0]), byte(p[1]), byte(p[2]), byte(p[3])))
                << (8 * k);
  }
  return f;
}

// The colour laid over a destination pixel with the weight x (0..255), per format.
inline void Over(Image& d, int X, int Y, uint32_t c, int x) {
  uint32_t dv = d.Get(X, Y);
  if (d.code == 555) {
    uint32_t out = 0;
    // The weights add up to 255 under a shift by 8, so even x = 0 can darken the destination: 31
    // becomes 30.
    for (const Channel& ch : Channels(555)) out |= (((c & ch.mask) * x + (dv & ch.mask) * (255 - x)) >> 8) & ch.mask;
    d.Set(X, Y, out);
  } else if (d.code == 565) {
    uint32_t out = 0;
    for (const Channel& ch : Channels(565)) {
      // Signed on purpose: cc - dd is negative where the colour is darker than the destination.
      int cc = static_cast<int>(c & ch.mask), dd = static_cast<int>(dv & ch.mask);
      out |= static_cast<uint32_t>(((cc - dd) * x + 255 * dd + 255) >> 8) & ch.mask;
    }
    d.Set(X, Y, out);
  } else {
    uint8_t* p = d.Px(X, Y);
    // Three bytes only: the fourth byte of 8888 keeps its value.
    for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(Table(p[k], static_cast<int>((c >> (8 * k)) & 0xFF), x));
  }
}

inline void ScreenOver(Image& d, int X, int Y, uint32_t c, int w) {
  if (Is16(d.code)) {
    uint32_t dv = d.Get(X, Y), out = 0;
    for (const Channel& ch : Channels(d.code)) {
      uint32_t scaled = std::min<uint32_t>(255, (((c >> ch.shift) & ch.max) * w) >> 8);
      uint32_t dd = (dv >> ch.shift) & ch.max;
      out |= (dd + (((ch.max - dd) * scaled) >> ch.bits)) << ch.shift;
    }
    d.Set(X, Y, out);
    return;
  }
  uint8_t* p = d.Px(X, Y);
  for (int k = 0; k < 3; ++k) {
    // The weight scales the source before the screen. With c = 200, w = 128 and p = 100, scaled is
    // 100 and the result 100 + (155 * 100 >> 8) = 160.
    int scaled = std::min(255, static_cast<int>(((c >> (8 * k)) & 0xFF) * w) >> 8);
    p[k] = static_cast<uint8_t>(p[k] + (((255 - p[k]) * scaled) >> 8));
  }
}

// The zoom walks: destination (x + i, y + j) samples the source at (u0 + i stepX, v0 + j stepY)
// in 16.16; mode 0 ZoomBltAlpha, 1 ZoomBlt normal, 2 ZoomBlt screen, 3 StretchBltSmooth.
struct Walk {
  int x, y, w, h;
  int64_t u0, v0, stepX, stepY;
};

// The destination is not clipped here, so the walk's rectangle must lie inside it. The source may
// be overrun, as samples outside it count as zero.
inline void Zoom(Image& d, const Image& s, const Walk& k, int mode, int g) {
  for (int j = 0; j < k.h; ++j) {
    for (int i = 0; i < k.w; ++i) {
      int X = k.x + i, Y = k.y + j;
      Filtered f = Filter(d.code, s, k.u0 + i * k.stepX, k.v0 + j * k.stepY);
      if (mode == 3) {
        if (Is16(d.code)) {
          d.Set(X, Y, f.colour);
        } else {
          for (int b = 0; b < 3; ++b) d.Px(X, Y)[b] = static_cast<uint8_t>(f.colour >> (8 * b));
        }
        continue;
      }
      if (f.skip) continue;
      if (mode == 0) {
        Over(d, X, Y, f.colour, f.alpha);
        if (!d.alpha.empty()) {
          uint8_t& q = d.alpha[static_cast<size_t>(Y) * d.width + X];
          // The plane gathers coverage by adding, capped at 255: 200 with 100 more becomes 255.
          q = static_cast<uint8_t>(std::min(255, q + f.alpha));
        }
        continue;
      }
      // Both factors are raised by one so that full values give 256; an alpha of 0 gives 0.
      // ScreenOver takes 256 as full weight, while Over needs the cap at 255.
      int w = ((g + 1) * (f.alpha + (f.alpha != 0 ? 1 : 0))) >> 8;
      if (mode == 2) {
        ScreenOver(d, X, Y, f.colour, w);
      } else {
        Over(d, X, Y, f.colour, std::min(w, 255));
      }
    }
  }
}

// The rotations, straight from the mapping, over the whole destination: kind 0 keyed, 1 keyed
// and masked (mask of the destination's size, or empty), 2 alpha. The square is as the
// blitter computes it; the reference also tests every pixel's source point.
struct Rotation {
  int x, y, sx, sy, sw, sh, angle;
  // 1024 stands for natural size, and larger values enlarge. The sine and cosine passed to Rotate
  // must use the same scale.
  double scale;
  int centreX, centreY;
};

inline void Rotate(Image& d, const Image& s, const Rotation& r, int kind, const std::vector<uint8_t>& mask,
                   int sine, int cosine) {
  double sc = r.scale;
  // A centre of -1024 means the middle of the source rectangle. Kinds 0 and 1 turn about the
  // middle whatever the centre fields say.
  int64_t ox = kind == 2 && r.centreX != -1024 ? r.centreX : r.sw / 2;
  int64_t oy = kind == 2 && r.centreY != -1024 ? r.centreY : r.sh / 2;
  int64_t m;
  if (kind == 2) {
    m = std::max(static_cast<int64_t>(sc * std::max<int64_t>(ox, r.sw - ox) / 1024),
                 static_cast<int64_t>(sc * std::max<int64_t>(oy, r.sh - oy) / 1024));
  } else {
    m = std::max(static_cast<int64_t>(r.sw * sc / 2048), static_cast<int64_t>(r.sh * sc / 2048));
  }
  // Half the diagonal of a square with half-side m, so the turned picture fits at any angle. For
  // 100 x 100 at scale 1024, m is 50 and half is 70.
  int64_t half = static_cast<int64_t>(std::sqrt(2.0 * m * m));
  int64_t cx = r.x + ox, cy = r.y + oy;
  // Maps a destination point back to the source in 16.16, so each destination pixel is looked up
  // once and the turned picture has no holes.
  auto u = [&](double X, double Y) {
    return static_cast<int64_t>((ox + ((X - cx) * cosine + (Y - cy) * sine) / sc) * 65536.0);
  };
  auto v = [&](double X, double Y) {
    return static_cast<int64_t>((oy + ((Y - cy) * cosine - (X - cx) * sine) / sc) * 65536.0);
  };
  int64_t u00 = u(0, 0), v00 = v(0, 0);
  // The steps are truncated once and then multiplied by X and Y, so their error grows across the
  // picture. Calling u and v for each pixel would round differently and could choose other source
  // pixels.
  int64_t dux = u(1, 0) - u00, dvx = v(1, 0) - v00, duy = u(0, 1) - u00, dvy = v(0, 1) - v00;
  Image from = s;
  for (int Y = 0; Y < d.height; ++Y) {
    for (int X = 0; X < d.width; ++X) {
      if (X < cx - half || X >= cx + half || Y < cy - half || Y >= cy + half) continue;
      int64_t pu = u00 + X * dux + Y * duy, pv = v00 + X * dvx + Y * dvy;
      // Tested before the shift against the source rectangle; the Inside test below is still
      // needed, because that rectangle may reach beyond the picture.
      if (pu < 0 || pv < 0 || pu >= (int64_t{r.sw} << 16) || pv >= (int64_t{r.sh} << 16)) continue;
      int px = r.sx + static_cast<int>(pu >> 16), py = r.sy + static_cast<int>(pv >> 16);
      if (!from.Inside(px, py)) continue;
      uint32_t sv = from.Get(px, py);
      if (kind == 2) {
        int a = from.A(px, py);
        if (Is16(d.code)) {
          d.Set(X, Y, Mix16(d.code, d.Get(X, Y), sv, a + (a != 0 ? 1 : 0), 256));
        } else {
          uint8_t* p = d.Px(X, Y);
          const uint8_t* q = from.Px(px, py);
          for (int k = 0; k < Bpp(d.code); ++k) p[k] = static_cast<uint8_t>(Table(p[k], q[k], a));
        }
        continue;
      }
      if (IsKey(d.code, sv)) continue;
      // A mask byte of 255 protects the destination pixel; an empty mask protects nothing.
      if (kind == 1 && !mask.empty() && mask[static_cast<size_t>(Y) * d.width + X] == 255) continue;
      d.Set(X, Y, sv);
    }
  }
}

}  // namespace blit_reference
