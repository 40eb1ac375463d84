// The row kernels under the blending blits: one row of pixels mixed by per-pixel (or per-byte)
// weights. Each kernel exists as the scalar definition below and, where the processor has it,
// as a vector version (BlitKernelsSse2.cpp) that gives the same bytes; the vector table is
// chosen once, on first use.
//
// Two families of arithmetic, matching the two roads of the blitters:
// - the plain road of the 24- and 32-bit formats moves bytes through the blend tables
//   (TableMix, exact at weights 0 and 255);
// - the MMX road walks a row in 8-byte groups from its first byte (in 888 a group straddles
//   pixels) and mixes by ((255 - w) x a + w x b) >> 8 (GroupMix), where the in-place form
//   (GroupBlend) leaves a group whose eight weights are 0 and copies one whose weights are all
//   255. Bytes after the last whole group fall back to the table blend, so a row's last bytes
//   may differ from the group arithmetic by design.
// The 16-bit formats mix each channel by (s x ws + b x (k - ws)) >> 8 on both roads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/image/pixel/BlendTables.h"
#include "platform/base/Types.h"

namespace blit {

// Bytes to a group of the MMX road.
constexpr int kGroupBytes = 8;

// A span of a rotation over a picture of 4-byte pixels: source point i is (u + i x du,
// v + i x dv) in 16.16 fixed point, relative to the corner (sx, sy) of the source rectangle, and
// every point of the span lies on the picture.
struct RotatedSpan {
  const BYTE* bits;       // the picture
  int64_t pitch, bytes;   // its row length and its size in bytes
  const BYTE* plane;      // its plane, or null when every alpha is 255
  int64_t planePitch, planeBytes;
  int sx, sy;
  int64_t u, v, du, dv;
};

struct RowKernels {
  // n 16-bit pixels: out = per channel (s x ws + b x (k - ws)) >> 8, ws[i] in 0..k and k 255
  // or 256; is555 selects the 5-5-5 layout (bit 15 of the result clear), else 5-6-5. out may
  // be b.
  void (*mix16)(bool is555, BYTE* out, const BYTE* b, const BYTE* s, const uint16_t* ws, int k, int n);
  // n bytes, in place, MMX road with the all-0 and all-255 group decisions; w per byte.
  void (*groupBlend)(BYTE* d, const BYTE* s, const BYTE* w, int n);
  // The same over n 4-byte pixels, w per pixel.
  void (*groupBlend32)(BYTE* d, const BYTE* s, const BYTE* w, int n);
  // n bytes, out = ((255 - w) x a + w x b) >> 8 for the first formulaBytes (a multiple of 8),
  // the table blend of a toward b after them; no group decisions. out may be a.
  void (*groupMix)(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int formulaBytes, int n);
  // The same over n 4-byte pixels with w per pixel, the formula on every whole group.
  void (*groupMix32)(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int n);
  // n bytes, in place: d = (s x w + d x (255 - w) + 255) >> 8, w per byte (the DIB's alpha
  // blend, exact at 0 and 255).
  void (*exactBlend)(BYTE* d, const BYTE* s, const BYTE* w, int n);
  // n 4-byte pixels: out = the table blend of a toward b by w (per pixel) on all four bytes,
  // floor(w x b / 255) + a - floor(w x a / 255). out may be a.
  void (*tableMix32)(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int n);
  // Keyed copies of n pixels: every source pixel but the key is copied; 32-bit pixels are the
  // key when their low 24 bits are 0x00FF00, 16-bit ones when they equal `key`.
  void (*keyedCopy32)(BYTE* d, const BYTE* s, int n);
  void (*keyedCopy16)(BYTE* d, const BYTE* s, uint16_t key, int n);
  // The weights of n alpha bytes scaled by `scaled` (0..256): (scaled x (a + (a != 0))) >> 8,
  // 0..256 for the 16-bit blends and at most 255 for the byte blends.
  void (*weights16)(uint16_t* out, const BYTE* a, int scaled, int n);
  void (*weights8)(BYTE* out, const BYTE* a, int scaled, int n);
  // The filtered zooms of the byte formats in two passes, which give exactly the table form of
  // the bilinear sample (T[p][f] = floor(p x f / 255); the top and bottom terms of a
  // destination pixel are the first pass over two source rows, shared by every destination
  // row that samples them).
  // First pass, over one source row of width pixels (3 or 4 bytes each): for destination
  // pixel i, T[p(c)][255 - f] + T[p(c + 1)][f] for the colour's bytes 0..2 and the alpha, with
  // c = columns[i] and f its fraction, given as weights[8i..8i + 7] = 255 - f four times, then
  // f four times (ColumnWeights). The neighbour past the last pixel is zero; `alpha` is the
  // plane's row (null: no plane, every pixel opaque). out: 4 bytes a destination pixel;
  // topLeft: the alpha of each destination pixel's first sample (its skip test).
  void (*filterColumns)(BYTE* out, BYTE* topLeft, const BYTE* row, const BYTE* alpha, const int32_t* columns,
                        const uint16_t* weights, int width, int bytesPerPixel, int n);
  // Second pass over n bytes: T[top][255 - fy] + T[bottom][fy] (bottom null: zero).
  void (*filterRows)(BYTE* out, const BYTE* top, const BYTE* bottom, int fy, int n);
  // Lays n filtered pixels (4 bytes each: the colour's bytes 0..2, the alpha A) over the
  // destination row (bytesPerPixel 3 or 4), leaving those whose topLeft byte is 0: bytes 0..2
  // move toward the colour by the table blend. opacity -1: the weight is A, added into
  // `plane` (null: none) with saturation; opacity 1..255: the weight is
  // min(255, ((opacity + 1) x (A + (A != 0))) >> 8).
  void (*blendFilteredRow)(BYTE* dst, BYTE* plane, const BYTE* filtered, const BYTE* topLeft, int bytesPerPixel,
                           int opacity, int n);
  // Spreads n per-pixel weights over the three bytes of their pixels (3n bytes out).
  void (*spread3)(BYTE* out, const BYTE* w, int n);
  // The n source pixels of a rotated span, 4 bytes each, and their alphas.
  void (*gatherSpan32)(BYTE* pixels, BYTE* alphas, const RotatedSpan& span, int n);
  // groupBlend32 over a rectangle: height rows of width pixels, row j of d, s and a at j times
  // their pitches (a pitch of 0 repeats one row of alphas). With scaled below 0 the alphas are
  // the weights; with scaled 0..256 the weights are weights8 of them.
  void (*groupBlend32Rect)(BYTE* d, ptrdiff_t dPitch, const BYTE* s, ptrdiff_t sPitch, const BYTE* a,
                           ptrdiff_t aPitch, int scaled, int width, int height);
  // groupMix32 over a rectangle, each of out, a, b and w with its pitch (a weight pitch of 0
  // repeats one row of weights).
  void (*groupMix32Rect)(BYTE* out, ptrdiff_t outPitch, const BYTE* a, ptrdiff_t aPitch, const BYTE* b,
                         ptrdiff_t bPitch, const BYTE* w, ptrdiff_t wPitch, int width, int height);
};

// The scalar kernels, and the kernels the blitters use: the widest vector ones that this build
// has and the processor runs, chosen on first use.
const RowKernels& ScalarKernels();
const RowKernels& SelectedKernels();
// The vector kernels of this build, or null when it has none (AVX2 also when the processor
// lacks it: the caller asks the processor).
const RowKernels* Sse2Kernels();
const RowKernels* Avx2Kernels();

// The formulas themselves, shared by the scalar kernels and the vector kernels' tails.
inline BYTE GroupFormula(BYTE a, BYTE b, BYTE w) { return static_cast<BYTE>(((255 - w) * a + w * b) >> 8); }
inline BYTE ExactFormula(BYTE d, BYTE s, BYTE w) { return static_cast<BYTE>((s * w + d * (255 - w) + 255) >> 8); }
// floor(n / 255) for n in 0..65534 without a division.
inline int Div255(int n) { return (n + 1 + (n >> 8)) >> 8; }

// n bytes, out = the table blend of a toward b by w (per byte). out may be a.
void TableMix(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int n);
// The same over n pixels of bytesPerPixel bytes, w per pixel.
void TableMixPixels(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int n, int bytesPerPixel);
// Spreads n per-pixel weights over the bytes of their pixels (bytesPerPixel each).
void SpreadWeights(BYTE* out, const BYTE* w, int n, int bytesPerPixel);

// The scalar kernels one by one: the vector kernels finish a row's last pixels with them.
void Mix16Scalar(bool is555, BYTE* out, const BYTE* b, const BYTE* s, const uint16_t* ws, int k, int n);
void GroupBlendScalar(BYTE* d, const BYTE* s, const BYTE* w, int n);
void GroupBlend32Scalar(BYTE* d, const BYTE* s, const BYTE* w, int n);
void GroupMixScalar(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int formulaBytes, int n);
void GroupMix32Scalar(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int n);
void ExactBlendScalar(BYTE* d, const BYTE* s, const BYTE* w, int n);
void TableMix32Scalar(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int n);
void KeyedCopy32Scalar(BYTE* d, const BYTE* s, int n);
void KeyedCopy16Scalar(BYTE* d, const BYTE* s, uint16_t key, int n);
void Weights16Scalar(uint16_t* out, const BYTE* a, int scaled, int n);
void Weights8Scalar(BYTE* out, const BYTE* a, int scaled, int n);
void FilterColumnsScalar(BYTE* out, BYTE* topLeft, const BYTE* row, const BYTE* alpha, const int32_t* columns,
                         const uint16_t* weights, int width, int bytesPerPixel, int n);
void FilterRowsScalar(BYTE* out, const BYTE* top, const BYTE* bottom, int fy, int n);
void BlendFilteredRowScalar(BYTE* dst, BYTE* plane, const BYTE* filtered, const BYTE* topLeft, int bytesPerPixel,
                            int opacity, int n);
void Spread3Scalar(BYTE* out, const BYTE* w, int n);
void GatherSpan32Scalar(BYTE* pixels, BYTE* alphas, const RotatedSpan& span, int n);
void GroupBlend32RectScalar(BYTE* d, ptrdiff_t dPitch, const BYTE* s, ptrdiff_t sPitch, const BYTE* a,
                            ptrdiff_t aPitch, int scaled, int width, int height);
void GroupMix32RectScalar(BYTE* out, ptrdiff_t outPitch, const BYTE* a, ptrdiff_t aPitch, const BYTE* b,
                          ptrdiff_t bPitch, const BYTE* w, ptrdiff_t wPitch, int width, int height);

// groupMix32Rect from a table's own row kernel.
template <void (*Mix)(BYTE*, const BYTE*, const BYTE*, const BYTE*, int)>
void GroupMix32RectOf(BYTE* out, ptrdiff_t outPitch, const BYTE* a, ptrdiff_t aPitch, const BYTE* b, ptrdiff_t bPitch,
                      const BYTE* w, ptrdiff_t wPitch, int width, int height) {
  for (int j = 0; j < height; ++j, out += outPitch, a += aPitch, b += bPitch, w += wPitch) Mix(out, a, b, w, width);
}

// groupBlend32Rect from a table's own row kernels.
template <void (*Blend)(BYTE*, const BYTE*, const BYTE*, int), void (*Weights)(BYTE*, const BYTE*, int, int)>
void GroupBlend32RectOf(BYTE* d, ptrdiff_t dPitch, const BYTE* s, ptrdiff_t sPitch, const BYTE* a, ptrdiff_t aPitch,
                        int scaled, int width, int height) {
  std::vector<BYTE> weights(scaled < 0 ? 0 : static_cast<size_t>(width));
  for (int j = 0; j < height; ++j, d += dPitch, s += sPitch, a += aPitch) {
    // A repeated alpha row (a pitch of 0) has its weights made once.
    const BYTE* w = a;
    if (scaled >= 0) {
      if (j == 0 || aPitch != 0) Weights(weights.data(), a, scaled, width);
      w = weights.data();
    }
    Blend(d, s, w, width);
  }
}

// The column weights of filterColumns for n fractions.
void ColumnWeights(uint16_t* out, const BYTE* fractions, int n);
// The vector zoom kernels (SSE2) that the AVX2 table shares; only where SSE2 is built.
void FilterColumnsVector(BYTE* out, BYTE* topLeft, const BYTE* row, const BYTE* alpha, const int32_t* columns,
                         const uint16_t* weights, int width, int bytesPerPixel, int n);
void BlendFilteredRowVector(BYTE* dst, BYTE* plane, const BYTE* filtered, const BYTE* topLeft, int bytesPerPixel,
                            int opacity, int n);

}  // namespace blit
