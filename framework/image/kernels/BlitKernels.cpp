/*
 * Scalar kernels that blend, copy, weight, filter and gather rows of pixels, gathered in a table
 * of function pointers that SelectedKernels may hand out in place of a vector one. Blits by group
 * use GroupFormula on whole groups and the lookup tables on the tail, so where a row is split
 * decides which arithmetic a byte gets. Weights come either one per byte or one per pixel;
 * SpreadWeights turns the second kind into the first.
 */
#include "framework/image/kernels/BlitKernels.h"

#include <bit>
#include <cstring>

#include "platform/base/Cpu.h"

namespace blit {

namespace {

// Channel masks and shifts of the two 16-bit layouts, red first.
struct Layout16 {
  uint32_t masks[3];
};
constexpr Layout16 k565{{0xF800, 0x07E0, 0x001F}};
constexpr Layout16 k555{{0x7C00, 0x03E0, 0x001F}};

// Reads a full group, so callers pass only groups that lie wholly inside the row.
bool AllEqual(const BYTE* w, BYTE value) {
  for (int i = 0; i < kGroupBytes; ++i) {
    if (w[i] != value) return false;
  }
  return true;
}

}  // namespace

// Weight ws[i] out of k goes to s and the rest to b. It must not exceed k, since the difference is
// unsigned. For example, full green 0x07E0 in 565 over black with weight 128 of 256 gives 0x03F0
// after the shift, and the mask leaves 0x03E0, which is 31 of 63.
void Mix16Scalar(bool is555, BYTE* out, const BYTE* b, const BYTE* s, const uint16_t* ws, int k, int n) {
  const Layout16& layout = is555 ? k555 : k565;
  for (int i = 0; i < n; ++i) {
    uint32_t pb = static_cast<uint32_t>(b[2 * i] | (b[2 * i + 1] << 8));
    uint32_t ps = static_cast<uint32_t>(s[2 * i] | (s[2 * i + 1] << 8));
    uint32_t weight = ws[i];
    uint32_t result = 0;
    // Each channel where it lies in the pixel; the mask drops what the shift left below it.
    for (uint32_t m : layout.masks) result |= (((ps & m) * weight + (pb & m) * (k - weight)) >> 8) & m;
    out[2 * i] = static_cast<BYTE>(result);
    out[2 * i + 1] = static_cast<BYTE>(result >> 8);
  }
}

void GroupBlendScalar(BYTE* d, const BYTE* s, const BYTE* w, int n) {
  // With groups of 8 bytes and n = 21, 16 bytes go by group and 5 go to TableMix.
  int groups = n / kGroupBytes * kGroupBytes;
  for (int g = 0; g < groups; g += kGroupBytes) {
    // The shortcuts need the whole group to agree: in a mixed group, even a byte of weight 0 or
    // 255 goes through GroupFormula.
    if (AllEqual(w + g, 0)) continue;
    if (AllEqual(w + g, 255)) {
      std::memcpy(d + g, s + g, kGroupBytes);
      continue;
    }
    for (int i = g; i < g + kGroupBytes; ++i) d[i] = GroupFormula(d[i], s[i], w[i]);
  }
  TableMix(d + groups, d + groups, s + groups, w + groups, n - groups);
}

// One weight serves all four bytes of a pixel, the fourth included, and the shortcuts look at both
// pixels of a pair.
void GroupBlend32Scalar(BYTE* d, const BYTE* s, const BYTE* w, int n) {
  // A group is two pixels.
  int pairs = n / 2 * 2;
  for (int i = 0; i < pairs; i += 2) {
    BYTE w0 = w[i], w1 = w[i + 1];
    if (w0 == 0 && w1 == 0) continue;
    BYTE* dp = d + 4 * i;
    const BYTE* sp = s + 4 * i;
    if (w0 == 255 && w1 == 255) {
      std::memcpy(dp, sp, kGroupBytes);
      continue;
    }
    for (int j = 0; j < 4; ++j) dp[j] = GroupFormula(dp[j], sp[j], w0);
    for (int j = 4; j < 8; ++j) dp[j] = GroupFormula(dp[j], sp[j], w1);
  }
  // An odd last pixel has no partner and takes the table arithmetic.
  if (pairs < n) TableMixPixels(d + 4 * pairs, d + 4 * pairs, s + 4 * pairs, w + pairs, n - pairs, 4);
}

// The first formulaBytes bytes use GroupFormula and the rest the tables. The count is the caller's
// choice, cut to n so that the tail is never negative.
void GroupMixScalar(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int formulaBytes, int n) {
  if (formulaBytes > n) formulaBytes = n;
  for (int i = 0; i < formulaBytes; ++i) out[i] = GroupFormula(a[i], b[i], w[i]);
  TableMix(out + formulaBytes, a + formulaBytes, b + formulaBytes, w + formulaBytes, n - formulaBytes);
}

// Unlike GroupBlend32Scalar this has no shortcut for weights of 0 or 255, so every byte of a pair
// is computed and written.
void GroupMix32Scalar(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int n) {
  int pairs = n / 2 * 2;
  for (int i = 0; i < pairs; ++i) {
    for (int j = 0; j < 4; ++j) out[4 * i + j] = GroupFormula(a[4 * i + j], b[4 * i + j], w[i]);
  }
  if (pairs < n) TableMixPixels(out + 4 * pairs, a + 4 * pairs, b + 4 * pairs, w + pairs, n - pairs, 4);
}

void ExactBlendScalar(BYTE* d, const BYTE* s, const BYTE* w, int n) {
  for (int i = 0; i < n; ++i) d[i] = ExactFormula(d[i], s[i], w[i]);
}

void TableMix32Scalar(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int n) {
  TableMixPixels(out, a, b, w, n, 4);
}

void KeyedCopy32Scalar(BYTE* d, const BYTE* s, int n) {
  for (int i = 0; i < n; ++i, d += 4, s += 4) {
    // Pure green is the transparent key. The fourth byte plays no part in the test but is copied
    // with the pixel.
    if (!(s[0] == 0 && s[1] == 0xFF && s[2] == 0)) std::memcpy(d, s, 4);
  }
}

void KeyedCopy16Scalar(BYTE* d, const BYTE* s, uint16_t key, int n) {
  for (int i = 0; i < n; ++i, d += 2, s += 2) {
    if ((s[0] | s[1] << 8) != key) std::memcpy(d, s, 2);
  }
}

// A nonzero alpha is raised by one so that 255 acts as 256 and yields scaled itself, while 0 stays
// 0. With scaled = 128, alpha 255 gives 128 and alpha 127 gives 64.
void Weights16Scalar(uint16_t* out, const BYTE* a, int scaled, int n) {
  for (int i = 0; i < n; ++i) out[i] = static_cast<uint16_t>((scaled * (a[i] + (a[i] != 0 ? 1 : 0))) >> 8);
}

void Weights8Scalar(BYTE* out, const BYTE* a, int scaled, int n) {
  for (int i = 0; i < n; ++i) {
    int w = (scaled * (a[i] + (a[i] != 0 ? 1 : 0))) >> 8;
    // With scaled = 256 and alpha 255 the product comes to 256, which would become 0 in a byte.
    out[i] = static_cast<BYTE>(w > 255 ? 255 : w);
  }
}

// Each fraction fills eight entries, four for the left pixel and four for its right neighbour: 51
// gives four times 204, then four times 51. FilterColumnsScalar reads entries 8i and 8i + 4 of
// this layout.
void ColumnWeights(uint16_t* out, const BYTE* fractions, int n) {
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 4; ++k) {
      out[8 * i + k] = static_cast<uint16_t>(255 - fractions[i]);
      out[8 * i + 4 + k] = fractions[i];
    }
  }
}

// Mixes source column c with c + 1. Past the right edge the neighbour counts as zero in colour and
// alpha, so the edge fades out. Columns must lie in 0 to width - 1, as only the right neighbour is
// checked.
void FilterColumnsScalar(BYTE* out, BYTE* topLeft, const BYTE* row, const BYTE* alpha, const int32_t* columns,
                         const uint16_t* weights, int width, int bytesPerPixel, int n) {
  for (int i = 0; i < n; ++i) {
    int c = columns[i];
    bool right = c + 1 < width;
    int left = weights[8 * i], next = weights[8 * i + 4];
    const BYTE* p = row + c * bytesPerPixel;
    for (int k = 0; k < 3; ++k) out[4 * i + k] = static_cast<BYTE>(Div255(p[k] * left) + (right ? Div255(p[bytesPerPixel + k] * next) : 0));
    int a0 = alpha ? alpha[c] : 255, a1 = right ? (alpha ? alpha[c + 1] : 255) : 0;
    out[4 * i + 3] = static_cast<BYTE>(Div255(a0 * left) + Div255(a1 * next));
    // The left pixel's alpha is kept unweighted; BlendFilteredRowScalar uses it to decide whether
    // to draw at all.
    topLeft[i] = static_cast<BYTE>(a0);
  }
}

// A null bottom row counts as zero, so the picture fades out below its last row just as it does at
// the right edge.
void FilterRowsScalar(BYTE* out, const BYTE* top, const BYTE* bottom, int fy, int n) {
  for (int i = 0; i < n; ++i) out[i] = static_cast<BYTE>(Div255(top[i] * (255 - fy)) + (bottom ? Div255(bottom[i] * fy) : 0));
}

void BlendFilteredRowScalar(BYTE* dst, BYTE* plane, const BYTE* filtered, const BYTE* topLeft, int bytesPerPixel,
                            int opacity, int n) {
  const BYTE* scale = ScaleTable();
  const BYTE* remainder = RemainderTable();
  for (int i = 0; i < n; ++i) {
    // Only the unfiltered alpha of the left pixel decides: at 0 the pixel is skipped, even if its
    // neighbours gave the filtered value some alpha.
    if (topLeft[i] == 0) continue;
    const BYTE* f = filtered + 4 * i;
    int a = f[3];
    int w = a;
    if (opacity >= 0) {
      // Negative opacity means the filtered alpha is the weight as it stands. Otherwise opacity
      // 127 with alpha 255 gives 128, and opacity 255 gives 256, cut to 255.
      w = ((opacity + 1) * (a + (a != 0 ? 1 : 0))) >> 8;
      if (w > 255) w = 255;
    }
    BYTE* p = dst + i * bytesPerPixel;
    for (int k = 0; k < 3; ++k) p[k] = static_cast<BYTE>(scale[f[k] * 256 + w] + remainder[p[k] * 256 + w]);
    // Coverage is added to the destination's plane only when no opacity is given, and it stops at
    // 255.
    if (opacity < 0 && plane) plane[i] = static_cast<BYTE>(plane[i] + a > 255 ? 255 : plane[i] + a);
  }
}

// Both tables are indexed by value x 256 + weight: b is looked up in the scale table and a in the
// remainder table. Each byte is read before it is written, so out may be a itself.
void TableMix(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int n) {
  const BYTE* scale = ScaleTable();
  const BYTE* remainder = RemainderTable();
  for (int i = 0; i < n; ++i) out[i] = static_cast<BYTE>(scale[b[i] * 256 + w[i]] + remainder[a[i] * 256 + w[i]]);
}

void TableMixPixels(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int n, int bytesPerPixel) {
  const BYTE* scale = ScaleTable();
  const BYTE* remainder = RemainderTable();
  for (int i = 0; i < n; ++i) {
    int weight = w[i];
    for (int j = i * bytesPerPixel; j < (i + 1) * bytesPerPixel; ++j) {
      out[j] = static_cast<BYTE>(scale[b[j] * 256 + weight] + remainder[a[j] * 256 + weight]);
    }
  }
}

void SpreadWeights(BYTE* out, const BYTE* w, int n, int bytesPerPixel) {
  if (bytesPerPixel == 3) {
    // Four pixels' weights make three 32-bit words.
    int i = 0;
    for (; i + 4 <= n; i += 4, out += 12) {
      uint32_t a = w[i], b = w[i + 1], c = w[i + 2], d = w[i + 3];
      // From the low byte up, the words hold a a a b, b b c c and c d d d: each weight three times
      // in pixel order.
      uint32_t words[3] = {a * 0x010101u | b << 24, b * 0x0101u | c * 0x01010000u, c | d * 0x01010100u};
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, words, sizeof words);
      } else {
        // Writes the low byte first, giving the same order on a big-endian machine.
        for (int k = 0; k < 3; ++k) {
          for (int j = 0; j < 4; ++j) out[4 * k + j] = static_cast<BYTE>(words[k] >> (8 * j));
        }
      }
    }
    for (; i < n; ++i, out += 3) out[0] = out[1] = out[2] = w[i];
    return;
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < bytesPerPixel; ++j) *out++ = w[i];
  }
}

void Spread3Scalar(BYTE* out, const BYTE* w, int n) { SpreadWeights(out, w, n, 3); }

// Walks the source in 16.16 fixed point: u = 0x18000 reads column sx + 1, and a step of 0x8000
// then reaches sx + 2. Nothing is checked against the picture's bounds, so the span must keep all
// n positions inside it. Without a plane each pixel counts as opaque.
void GatherSpan32Scalar(BYTE* pixels, BYTE* alphas, const RotatedSpan& span, int n) {
  int64_t u = span.u, v = span.v;
  for (int i = 0; i < n; ++i, u += span.du, v += span.dv) {
    int64_t px = span.sx + (u >> 16), py = span.sy + (v >> 16);
    std::memcpy(pixels + 4 * i, span.bits + py * span.pitch + px * 4, 4);
    alphas[i] = span.plane ? span.plane[py * span.planePitch + px] : 255;
  }
}

void GroupBlend32RectScalar(BYTE* d, ptrdiff_t dPitch, const BYTE* s, ptrdiff_t sPitch, const BYTE* a,
                            ptrdiff_t aPitch, int scaled, int width, int height) {
  // The walk over the rectangle is a template; the row kernels it is to use are given as its
  // arguments.
  GroupBlend32RectOf<GroupBlend32Scalar, Weights8Scalar>(d, dPitch, s, sPitch, a, aPitch, scaled, width, height);
}

void GroupMix32RectScalar(BYTE* out, ptrdiff_t outPitch, const BYTE* a, ptrdiff_t aPitch, const BYTE* b,
                          ptrdiff_t bPitch, const BYTE* w, ptrdiff_t wPitch, int width, int height) {
  GroupMix32RectOf<GroupMix32Scalar>(out, outPitch, a, aPitch, b, bPitch, w, wPitch, width, height);
}

const RowKernels& ScalarKernels() {
  static constexpr RowKernels kernels{
      .mix16 = Mix16Scalar,
      .groupBlend = GroupBlendScalar,
      .groupBlend32 = GroupBlend32Scalar,
      .groupMix = GroupMixScalar,
      .groupMix32 = GroupMix32Scalar,
      .exactBlend = ExactBlendScalar,
      .tableMix32 = TableMix32Scalar,
      .keyedCopy32 = KeyedCopy32Scalar,
      .keyedCopy16 = KeyedCopy16Scalar,
      .weights16 = Weights16Scalar,
      .weights8 = Weights8Scalar,
      .filterColumns = FilterColumnsScalar,
      .filterRows = FilterRowsScalar,
      .blendFilteredRow = BlendFilteredRowScalar,
      .spread3 = Spread3Scalar,
      .gatherSpan32 = GatherSpan32Scalar,
      .groupBlend32Rect = GroupBlend32RectScalar,
      .groupMix32Rect = GroupMix32RectScalar,
  };
  return kernels;
}

const RowKernels& SelectedKernels() {
  // Chosen once; the processor does not change under a running program.
  static const RowKernels* const selected = [] {
    // The AVX2 table is taken only if it exists and the processor reports the feature. The SSE2
    // table needs only to exist, and the scalar one is the last resort.
    if (Avx2Kernels() && IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE)) return Avx2Kernels();
    if (Sse2Kernels()) return Sse2Kernels();
    return &ScalarKernels();
  }();
  return *selected;
}

}  // namespace blit
