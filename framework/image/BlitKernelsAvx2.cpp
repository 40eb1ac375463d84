// The row kernels in AVX2: thirty-two bytes (four groups of the MMX road, eight 32-bit pixels
// or sixteen 16-bit pixels) per step, chosen at start when the processor has AVX2. Mixing
// bytes by two weights is one multiply-add per pair: with the pixels moved to signed bytes
// (v - 128), (255 - w) x a + w x b = (255 - w) x (a - 128) + w x (b - 128) + 128 x 255, which
// stays inside 16 signed bits before the bias is added back, so the results are those of the
// scalar formulas, bit for bit. The scalar kernels finish each row.
#include "framework/image/BlitKernels.h"

#if defined(__SSE2__)

#include <immintrin.h>

#include <cstring>

#define CORVINWICK_AVX2 __attribute__((target("avx2")))

namespace blit {

namespace {

CORVINWICK_AVX2 __m256i Load(const BYTE* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
CORVINWICK_AVX2 void Store(BYTE* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// (w0 x a + w1 x b + bias) >> 8 for each of 32 bytes, with w0 = 255 - w and w1 = w; bias
// 128 x 255 gives the group formula, 128 x 255 + 255 the DIB's exact blend.
CORVINWICK_AVX2 __m256i Mix(__m256i a, __m256i b, __m256i w, short bias) {
  const __m256i flip = _mm256_set1_epi8(-128);
  const __m256i add = _mm256_set1_epi16(bias);
  __m256i sa = _mm256_xor_si256(a, flip), sb = _mm256_xor_si256(b, flip);
  __m256i rest = _mm256_xor_si256(w, _mm256_set1_epi8(-1));
  __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(rest, w), _mm256_unpacklo_epi8(sa, sb));
  __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(rest, w), _mm256_unpackhi_epi8(sa, sb));
  lo = _mm256_srli_epi16(_mm256_add_epi16(lo, add), 8);
  hi = _mm256_srli_epi16(_mm256_add_epi16(hi, add), 8);
  return _mm256_packus_epi16(lo, hi);
}

constexpr short kGroupBias = 128 * 255;
constexpr short kExactBias = static_cast<short>(128 * 255 + 255);

// Eight per-pixel weights, each spread over its pixel's four bytes.
CORVINWICK_AVX2 __m256i SpreadEight(int64_t eight) {
  const __m256i control = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6,
                                           6, 6, 6, 7, 7, 7, 7);
  return _mm256_shuffle_epi8(_mm256_set1_epi64x(eight), control);
}

// The group decisions on a formula: d where a group's eight weights are all 0, s where they
// are all 255.
CORVINWICK_AVX2 __m256i Decide(__m256i formula, __m256i d, __m256i s, __m256i w) {
  const __m256i ones = _mm256_set1_epi8(-1);
  __m256i zero = _mm256_cmpeq_epi64(_mm256_cmpeq_epi8(w, _mm256_setzero_si256()), ones);
  __m256i full = _mm256_cmpeq_epi64(_mm256_cmpeq_epi8(w, ones), ones);
  if (_mm256_testz_si256(_mm256_or_si256(zero, full), ones)) return formula;
  return _mm256_blendv_epi8(_mm256_blendv_epi8(formula, d, zero), s, full);
}

// Whether one of the four groups of eight per-pixel weights (two pixels each) is all 0 or all
// 255: a 16-bit lane of the word that is 0, in it or in its complement.
bool AnyGroupDecided(uint64_t eight) {
  constexpr uint64_t kLow = 0x0001000100010001u, kHigh = 0x8000800080008000u;
  uint64_t full = ~eight;
  return (((eight - kLow) & ~eight & kHigh) | ((full - kLow) & ~full & kHigh)) != 0;
}

CORVINWICK_AVX2 void Mix16(bool is555, BYTE* out, const BYTE* b, const BYTE* s, const uint16_t* ws, int k, int n) {
  const __m256i total = _mm256_set1_epi16(static_cast<short>(k));
  const __m256i five = _mm256_set1_epi16(0x1F);
  const __m256i green = _mm256_set1_epi16(is555 ? 0x1F : 0x3F);
  const __m128i redShift = _mm_cvtsi32_si128(is555 ? 10 : 11);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i weight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ws + i));
    __m256i rest = _mm256_sub_epi16(total, weight);
    __m256i pb = Load(b + 2 * i);
    __m256i ps = Load(s + 2 * i);
    __m256i rb = _mm256_and_si256(_mm256_srl_epi16(pb, redShift), five);
    __m256i rs = _mm256_and_si256(_mm256_srl_epi16(ps, redShift), five);
    __m256i gb = _mm256_and_si256(_mm256_srli_epi16(pb, 5), green);
    __m256i gs = _mm256_and_si256(_mm256_srli_epi16(ps, 5), green);
    __m256i bb = _mm256_and_si256(pb, five);
    __m256i bs = _mm256_and_si256(ps, five);
    __m256i r = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(rs, weight), _mm256_mullo_epi16(rb, rest)), 8);
    __m256i g = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(gs, weight), _mm256_mullo_epi16(gb, rest)), 8);
    __m256i bl = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(bs, weight), _mm256_mullo_epi16(bb, rest)), 8);
    Store(out + 2 * i,
          _mm256_or_si256(_mm256_sll_epi16(r, redShift), _mm256_or_si256(_mm256_slli_epi16(g, 5), bl)));
  }
  Mix16Scalar(is555, out + 2 * i, b + 2 * i, s + 2 * i, ws + i, k, n - i);
}

CORVINWICK_AVX2 void GroupBlend(BYTE* d, const BYTE* s, const BYTE* w, int n) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ones = _mm256_set1_epi8(-1);
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i weight = Load(w + i);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(weight, zero)) == -1) continue;
    __m256i sv = Load(s + i);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(weight, ones)) == -1) {
      Store(d + i, sv);
      continue;
    }
    __m256i dv = Load(d + i);
    Store(d + i, Decide(Mix(dv, sv, weight, kGroupBias), dv, sv, weight));
  }
  GroupBlendScalar(d + i, s + i, w + i, n - i);
}

CORVINWICK_AVX2 void GroupBlend32(BYTE* d, const BYTE* s, const BYTE* w, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    int64_t eight;
    std::memcpy(&eight, w + i, 8);
    if (eight == 0) continue;
    __m256i sv = Load(s + 4 * i);
    if (eight == -1) {
      Store(d + 4 * i, sv);
      continue;
    }
    __m256i weight = SpreadEight(eight);
    __m256i dv = Load(d + 4 * i);
    __m256i formula = Mix(dv, sv, weight, kGroupBias);
    Store(d + 4 * i, AnyGroupDecided(static_cast<uint64_t>(eight)) ? Decide(formula, dv, sv, weight) : formula);
  }
  GroupBlend32Scalar(d + 4 * i, s + 4 * i, w + i, n - i);
}

CORVINWICK_AVX2 void GroupMix(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int formulaBytes, int n) {
  if (formulaBytes > n) formulaBytes = n;
  int i = 0;
  for (; i + 32 <= formulaBytes; i += 32) Store(out + i, Mix(Load(a + i), Load(b + i), Load(w + i), kGroupBias));
  GroupMixScalar(out + i, a + i, b + i, w + i, formulaBytes - i, n - i);
}

CORVINWICK_AVX2 void GroupMix32(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    int64_t eight;
    std::memcpy(&eight, w + i, 8);
    Store(out + 4 * i, Mix(Load(a + 4 * i), Load(b + 4 * i), SpreadEight(eight), kGroupBias));
  }
  GroupMix32Scalar(out + 4 * i, a + 4 * i, b + 4 * i, w + i, n - i);
}

CORVINWICK_AVX2 void ExactBlend(BYTE* d, const BYTE* s, const BYTE* w, int n) {
  int i = 0;
  for (; i + 32 <= n; i += 32) Store(d + i, Mix(Load(d + i), Load(s + i), Load(w + i), kExactBias));
  ExactBlendScalar(d + i, s + i, w + i, n - i);
}

// m = a + (a != 0) as sixteen 16-bit values, scaled: (scaled x m) >> 8. At 256 the product
// would not fit 16 bits, and the result is m itself.
CORVINWICK_AVX2 __m256i ScaledWeights(__m128i bytes, int scaled) {
  __m256i a = _mm256_cvtepu8_epi16(bytes);
  __m256i nonZero = _mm256_andnot_si256(_mm256_cmpeq_epi16(a, _mm256_setzero_si256()), _mm256_set1_epi16(1));
  __m256i m = _mm256_add_epi16(a, nonZero);
  if (scaled == 256) return m;
  return _mm256_srli_epi16(_mm256_mullo_epi16(m, _mm256_set1_epi16(static_cast<short>(scaled))), 8);
}

CORVINWICK_AVX2 void Weights16(uint16_t* out, const BYTE* a, int scaled, int n) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i w = ScaledWeights(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)), scaled);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), w);
  }
  Weights16Scalar(out + i, a + i, scaled, n - i);
}

CORVINWICK_AVX2 void Weights8(BYTE* out, const BYTE* a, int scaled, int n) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i w = ScaledWeights(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)), scaled);
    // Saturating to bytes caps 256 at 255.
    __m128i packed = _mm_packus_epi16(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
  }
  Weights8Scalar(out + i, a + i, scaled, n - i);
}

// floor(n / 255) in 16-bit lanes, n up to 65534.
CORVINWICK_AVX2 __m256i Div255(__m256i n) {
  return _mm256_srli_epi16(_mm256_add_epi16(n, _mm256_add_epi16(_mm256_srli_epi16(n, 8), _mm256_set1_epi16(1))), 8);
}

CORVINWICK_AVX2 void TableMix32(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int n) {
  const __m256i zero = _mm256_setzero_si256();
  // Each 128-bit lane holds four pixels and their four weights in its first bytes; the
  // unpacked halves of a lane are its pixels 0, 1 and 2, 3, each weight spread over the four
  // 16-bit lanes of its pixel (-1 makes a zero high byte).
  const __m256i spreadLow = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1, 0, -1, 0, -1, 0,
                                             -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1);
  const __m256i spreadHigh = _mm256_setr_epi8(2, -1, 2, -1, 2, -1, 2, -1, 3, -1, 3, -1, 3, -1, 3, -1, 2, -1, 2, -1, 2,
                                              -1, 2, -1, 3, -1, 3, -1, 3, -1, 3, -1);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    int64_t eight;
    std::memcpy(&eight, w + i, 8);
    // Weights 0..3 in the low lane (pixels 0..3), 4..7 in the high one.
    __m256i weights = _mm256_setr_epi32(static_cast<int>(eight), 0, 0, 0, static_cast<int>(eight >> 32), 0, 0, 0);
    __m256i wl = _mm256_shuffle_epi8(weights, spreadLow), wh = _mm256_shuffle_epi8(weights, spreadHigh);
    __m256i av = Load(a + 4 * i), bv = Load(b + 4 * i);
    __m256i al = _mm256_unpacklo_epi8(av, zero), ah = _mm256_unpackhi_epi8(av, zero);
    __m256i bl = _mm256_unpacklo_epi8(bv, zero), bh = _mm256_unpackhi_epi8(bv, zero);
    __m256i lo = _mm256_sub_epi16(_mm256_add_epi16(Div255(_mm256_mullo_epi16(bl, wl)), al),
                                  Div255(_mm256_mullo_epi16(al, wl)));
    __m256i hi = _mm256_sub_epi16(_mm256_add_epi16(Div255(_mm256_mullo_epi16(bh, wh)), ah),
                                  Div255(_mm256_mullo_epi16(ah, wh)));
    Store(out + 4 * i, _mm256_packus_epi16(lo, hi));
  }
  TableMix32Scalar(out + 4 * i, a + 4 * i, b + 4 * i, w + i, n - i);
}

CORVINWICK_AVX2 void KeyedCopy32(BYTE* d, const BYTE* s, int n) {
  const __m256i low = _mm256_set1_epi32(0x00FFFFFF), key = _mm256_set1_epi32(0x00FF00);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i sv = Load(s + 4 * i);
    __m256i keyed = _mm256_cmpeq_epi32(_mm256_and_si256(sv, low), key);
    Store(d + 4 * i, _mm256_blendv_epi8(sv, Load(d + 4 * i), keyed));
  }
  KeyedCopy32Scalar(d + 4 * i, s + 4 * i, n - i);
}

CORVINWICK_AVX2 void KeyedCopy16(BYTE* d, const BYTE* s, uint16_t key, int n) {
  const __m256i keys = _mm256_set1_epi16(static_cast<short>(key));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i sv = Load(s + 2 * i);
    Store(d + 2 * i, _mm256_blendv_epi8(sv, Load(d + 2 * i), _mm256_cmpeq_epi16(sv, keys)));
  }
  KeyedCopy16Scalar(d + 2 * i, s + 2 * i, key, n - i);
}

CORVINWICK_AVX2 void FilterRows(BYTE* out, const BYTE* top, const BYTE* bottom, int fy, int n) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i up = _mm256_set1_epi16(static_cast<short>(255 - fy)), down = _mm256_set1_epi16(static_cast<short>(fy));
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i t = Load(top + i);
    __m256i b = bottom ? Load(bottom + i) : zero;
    __m256i lo = _mm256_add_epi16(Div255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, zero), up)),
                                  Div255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), down)));
    __m256i hi = _mm256_add_epi16(Div255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(t, zero), up)),
                                  Div255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), down)));
    Store(out + i, _mm256_packus_epi16(lo, hi));
  }
  FilterRowsScalar(out + i, top + i, bottom ? bottom + i : nullptr, fy, n - i);
}

}  // namespace

const RowKernels* Avx2Kernels() {
  static constexpr RowKernels kernels{Mix16,       GroupBlend, GroupBlend32,        GroupMix,   GroupMix32,
                                      ExactBlend,  TableMix32, KeyedCopy32,         KeyedCopy16, Weights16,
                                      Weights8,    FilterColumnsVector, FilterRows, BlendFilteredRowVector};
  return &kernels;
}

}  // namespace blit

#else

namespace blit {

const RowKernels* Avx2Kernels() { return nullptr; }

}  // namespace blit

#endif
