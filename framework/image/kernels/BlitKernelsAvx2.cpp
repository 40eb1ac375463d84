// The row kernels in AVX2: thirty-two bytes (four groups of the MMX road, eight 32-bit pixels
// or sixteen 16-bit pixels) per step, chosen at start when the processor has AVX2. Mixing
// bytes by two weights is one multiply-add per pair: with the pixels moved to signed bytes
// (v - 128), S = (255 - w) x (a - 128) + w x (b - 128) is (255 - w) x a + w x b - 128 x 255
// and stays inside 16 signed bits; the rounding multiply by 128 gives (S + 128) >> 8, which is
// the group formula's result less 127, packed with signed saturation (it lies in -127..127)
// and moved back by a byte add. The results are those of the scalar formulas, bit for bit.
// The scalar kernels finish each row.
#include "framework/image/kernels/BlitKernels.h"

#if defined(__SSE2__)

#include <immintrin.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#define CORVINWICK_AVX2 __attribute__((target("avx2")))

namespace blit {

namespace {

CORVINWICK_AVX2 __m256i Load(const BYTE* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
CORVINWICK_AVX2 void Store(BYTE* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// (w0 x a + w1 x b + bias) >> 8 for each of 32 bytes, with w0 + w1 = 255; bias is 128 x 255
// (the group formula, 0..254) or 128 x 255 + 255 (the DIB's exact blend, 0..255: there S - 1
// is rounded, floor((S + 127) / 256) being the result less 128). The constants are made once
// a call and kept in registers.
class Mixer {
 public:
  CORVINWICK_AVX2 explicit Mixer(bool exact)
      : m_exact(exact),
        m_flip(_mm256_set1_epi8(-128)),
        m_half(_mm256_set1_epi16(128)),
        m_one(_mm256_set1_epi16(1)),
        m_back(_mm256_set1_epi8(exact ? -128 : 127)),
        m_complementHigh(_mm256_setr_epi64x(0, -1, 0, -1)),
        m_low(_mm256_setr_epi8(8, 0, 8, 0, 8, 0, 8, 0, 9, 1, 9, 1, 9, 1, 9, 1, 12, 4, 12, 4, 12, 4, 12, 4, 13, 5, 13,
                               5, 13, 5, 13, 5)),
        m_high(_mm256_setr_epi8(10, 2, 10, 2, 10, 2, 10, 2, 11, 3, 11, 3, 11, 3, 11, 3, 14, 6, 14, 6, 14, 6, 14, 6, 15,
                                7, 15, 7, 15, 7, 15, 7)) {
    // Left as known constants the compiler makes them anew at every use inside the loops.
    for (__m256i* v : {&m_flip, &m_half, &m_one, &m_back, &m_complementHigh, &m_low, &m_high}) asm("" : "+x"(*v));
  }

  // From the pair weights (w0, w1) of the low and the high unpacked halves of a and b.
  CORVINWICK_AVX2 __m256i Halves(__m256i a, __m256i b, __m256i low, __m256i high) const {
    __m256i lo = _mm256_maddubs_epi16(low, _mm256_xor_si256(_mm256_unpacklo_epi8(a, b), m_flip));
    __m256i hi = _mm256_maddubs_epi16(high, _mm256_xor_si256(_mm256_unpackhi_epi8(a, b), m_flip));
    if (m_exact) {
      lo = _mm256_sub_epi16(lo, m_one);
      hi = _mm256_sub_epi16(hi, m_one);
    }
    lo = _mm256_mulhrs_epi16(lo, m_half);
    hi = _mm256_mulhrs_epi16(hi, m_half);
    return _mm256_add_epi8(_mm256_packs_epi16(lo, hi), m_back);
  }

  // With a weight per byte (w1 = w).
  CORVINWICK_AVX2 __m256i Bytes(__m256i a, __m256i b, __m256i w) const {
    __m256i rest = _mm256_xor_si256(w, _mm256_cmpeq_epi8(w, w));
    return Halves(a, b, _mm256_unpacklo_epi8(rest, w), _mm256_unpackhi_epi8(rest, w));
  }

  // Over eight 4-byte pixels whose weights are the eight bytes at w: one broadcast holds the
  // weights and their complements ([w0..w7, ~w0..~w7] in each half), and one shuffle a half
  // lays out the pairs of the pixels the unpacked bytes belong to.
  CORVINWICK_AVX2 __m256i Pixels(__m256i a, __m256i b, const BYTE* w) const {
    __m256i both = _mm256_xor_si256(_mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w))),
                                    m_complementHigh);
    return Halves(a, b, _mm256_shuffle_epi8(both, m_low), _mm256_shuffle_epi8(both, m_high));
  }

 private:
  bool m_exact;
  __m256i m_flip, m_half, m_one, m_back, m_complementHigh, m_low, m_high;
};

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
  const Mixer mixer(false);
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
    Store(d + i, Decide(mixer.Bytes(dv, sv, weight), dv, sv, weight));
  }
  GroupBlendScalar(d + i, s + i, w + i, n - i);
}

// Eight pixels of GroupBlend32 with their group decisions.
CORVINWICK_AVX2 inline __attribute__((always_inline)) void GroupBlendEight(const Mixer& mixer, BYTE* d,
                                                                            const BYTE* s, const BYTE* w) {
  int64_t eight;
  std::memcpy(&eight, w, 8);
  if (eight == 0) return;
  __m256i sv = Load(s);
  if (eight == -1) {
    Store(d, sv);
    return;
  }
  __m256i dv = Load(d);
  __m256i formula = mixer.Pixels(dv, sv, w);
  Store(d, AnyGroupDecided(static_cast<uint64_t>(eight)) ? Decide(formula, dv, sv, SpreadEight(eight)) : formula);
}

CORVINWICK_AVX2 inline __attribute__((always_inline)) void GroupBlend32Row(const Mixer& mixer, BYTE* d, const BYTE* s,
                                                                            const BYTE* w, int n) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ones = _mm256_set1_epi8(-1);
  int i = 0;
  // Thirty-two pixels a step when none of their sixteen groups is decided (the weights of
  // both its pixels 0, or both 255), the case of soft pictures; groups decided one by one
  // otherwise.
  for (; i + 32 <= n; i += 32) {
    // A group is a 16-bit lane of the weights: decided when it is 0 or all ones.
    __m256i weights = Load(w + i);
    __m256i zeros = _mm256_cmpeq_epi16(weights, zero), fulls = _mm256_cmpeq_epi16(weights, ones);
    BYTE* dp = d + 4 * i;
    const BYTE* sp = s + 4 * i;
    if (_mm256_movemask_epi8(_mm256_or_si256(zeros, fulls)) == 0) {
      for (int k = 0; k < 4; ++k) Store(dp + 32 * k, mixer.Pixels(Load(dp + 32 * k), Load(sp + 32 * k), w + i + 8 * k));
      continue;
    }
    if (_mm256_movemask_epi8(zeros) == -1) continue;
    if (_mm256_movemask_epi8(fulls) == -1) {
      for (int k = 0; k < 4; ++k) Store(dp + 32 * k, Load(sp + 32 * k));
      continue;
    }
    for (int k = 0; k < 4; ++k) GroupBlendEight(mixer, dp + 32 * k, sp + 32 * k, w + i + 8 * k);
  }
  for (; i + 8 <= n; i += 8) GroupBlendEight(mixer, d + 4 * i, s + 4 * i, w + i);
  GroupBlend32Scalar(d + 4 * i, s + 4 * i, w + i, n - i);
}

CORVINWICK_AVX2 void GroupBlend32(BYTE* d, const BYTE* s, const BYTE* w, int n) {
  const Mixer mixer(false);
  GroupBlend32Row(mixer, d, s, w, n);
}

CORVINWICK_AVX2 void GroupMix(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int formulaBytes, int n) {
  const Mixer mixer(false);
  if (formulaBytes > n) formulaBytes = n;
  int i = 0;
  for (; i + 32 <= formulaBytes; i += 32) Store(out + i, mixer.Bytes(Load(a + i), Load(b + i), Load(w + i)));
  GroupMixScalar(out + i, a + i, b + i, w + i, formulaBytes - i, n - i);
}

// Whether the n bytes at w are all w[0].
CORVINWICK_AVX2 bool Uniform(const BYTE* w, int n) {
  const __m256i first = _mm256_set1_epi8(static_cast<char>(w[0]));
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(Load(w + i), first)) != -1) return false;
  }
  for (; i < n; ++i) {
    if (w[i] != w[0]) return false;
  }
  return true;
}

// One row of GroupMix32; `uniform`: every weight of the row is w[0] (BlendBlt's one opacity),
// whose pair weights are then made once.
CORVINWICK_AVX2 inline __attribute__((always_inline)) void GroupMix32Row(const Mixer& mixer, BYTE* out, const BYTE* a,
                                                                          const BYTE* b, const BYTE* w, int n,
                                                                          bool uniform) {
  int i = 0;
  if (uniform && n >= 8) {
    __m256i weight = _mm256_set1_epi8(static_cast<char>(w[0]));
    __m256i rest = _mm256_xor_si256(weight, _mm256_cmpeq_epi8(weight, weight));
    __m256i pairs = _mm256_unpacklo_epi8(rest, weight);
    for (; i + 8 <= n; i += 8) Store(out + 4 * i, mixer.Halves(Load(a + 4 * i), Load(b + 4 * i), pairs, pairs));
  }
  for (; i + 8 <= n; i += 8) Store(out + 4 * i, mixer.Pixels(Load(a + 4 * i), Load(b + 4 * i), w + i));
  GroupMix32Scalar(out + 4 * i, a + 4 * i, b + 4 * i, w + i, n - i);
}

CORVINWICK_AVX2 void GroupMix32(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int n) {
  const Mixer mixer(false);
  GroupMix32Row(mixer, out, a, b, w, n, n >= 8 && Uniform(w, n));
}

// A repeated row of weights is looked at once.
CORVINWICK_AVX2 void GroupMix32Rect(BYTE* out, ptrdiff_t outPitch, const BYTE* a, ptrdiff_t aPitch, const BYTE* b,
                                    ptrdiff_t bPitch, const BYTE* w, ptrdiff_t wPitch, int width, int height) {
  const Mixer mixer(false);
  const bool uniform = wPitch == 0 && width >= 8 && Uniform(w, width);
  for (int j = 0; j < height; ++j, out += outPitch, a += aPitch, b += bPitch, w += wPitch) {
    GroupMix32Row(mixer, out, a, b, w, width, uniform || (wPitch != 0 && width >= 8 && Uniform(w, width)));
  }
}

CORVINWICK_AVX2 void ExactBlend(BYTE* d, const BYTE* s, const BYTE* w, int n) {
  const Mixer mixer(true);
  int i = 0;
  for (; i + 32 <= n; i += 32) Store(d + i, mixer.Bytes(Load(d + i), Load(s + i), Load(w + i)));
  ExactBlendScalar(d + i, s + i, w + i, n - i);
}

// The weight of an alpha a scaled by `scaled` is (scaled x (a + (a != 0))) >> 8. Below 256 it
// is also the high half of (a + 1) x (scaled << 8): at a = 0 that is scaled >> 8, 0; at 256
// the weight is a + (a != 0) itself.
CORVINWICK_AVX2 void Weights16(uint16_t* out, const BYTE* a, int scaled, int n) {
  const __m256i one = _mm256_set1_epi16(1);
  const __m256i factor = _mm256_set1_epi16(static_cast<short>(scaled << 8));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i alpha = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)));
    __m256i w;
    if (scaled == 256) {
      w = _mm256_add_epi16(alpha, _mm256_min_epu16(alpha, one));
    } else {
      w = _mm256_mulhi_epu16(_mm256_add_epi16(alpha, one), factor);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), w);
  }
  Weights16Scalar(out + i, a + i, scaled, n - i);
}

// The byte weights cap 256 at 255, which only scaled = 256 and a = 255 reach.
CORVINWICK_AVX2 inline __attribute__((always_inline)) void Weights8(BYTE* out, const BYTE* a, int scaled, int n) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i one = _mm256_set1_epi16(1);
  const __m256i factor = _mm256_set1_epi16(static_cast<short>(scaled << 8));
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i alpha = Load(a + i);
    if (scaled == 256) {
      Store(out + i, _mm256_adds_epu8(alpha, _mm256_min_epu8(alpha, _mm256_set1_epi8(1))));
      continue;
    }
    __m256i lo = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_unpacklo_epi8(alpha, zero), one), factor);
    __m256i hi = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_unpackhi_epi8(alpha, zero), one), factor);
    Store(out + i, _mm256_packus_epi16(lo, hi));
  }
  Weights8Scalar(out + i, a + i, scaled, n - i);
}

// The rows in one call, so that the mixer's constants are made once a rectangle.
CORVINWICK_AVX2 void GroupBlend32Rect(BYTE* d, ptrdiff_t dPitch, const BYTE* s, ptrdiff_t sPitch, const BYTE* a,
                                      ptrdiff_t aPitch, int scaled, int width, int height) {
  const Mixer mixer(false);
  std::vector<BYTE> weights(scaled < 0 ? 0 : static_cast<size_t>(width));
  for (int j = 0; j < height; ++j, d += dPitch, s += sPitch, a += aPitch) {
    // A repeated alpha row (a pitch of 0) has its weights made once.
    const BYTE* w = a;
    if (scaled >= 0) {
      if (j == 0 || aPitch != 0) Weights8(weights.data(), a, scaled, width);
      w = weights.data();
    }
    GroupBlend32Row(mixer, d, s, w, width);
  }
}

// floor(n / 255) in 16-bit lanes, for every n: the high half of n x 0x8081, shifted by 7.
CORVINWICK_AVX2 __m256i Div255(__m256i n) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(n, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// The table blend of 32 bytes a toward b, floor(w x b / 255) + a - floor(w x a / 255), with the
// weights of the low and the high unpacked halves in 16-bit lanes.
CORVINWICK_AVX2 __m256i TableBlend(__m256i a, __m256i b, __m256i wl, __m256i wh) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i al = _mm256_unpacklo_epi8(a, zero), ah = _mm256_unpackhi_epi8(a, zero);
  __m256i bl = _mm256_unpacklo_epi8(b, zero), bh = _mm256_unpackhi_epi8(b, zero);
  __m256i lo = _mm256_sub_epi16(_mm256_add_epi16(Div255(_mm256_mullo_epi16(bl, wl)), al),
                                Div255(_mm256_mullo_epi16(al, wl)));
  __m256i hi = _mm256_sub_epi16(_mm256_add_epi16(Div255(_mm256_mullo_epi16(bh, wh)), ah),
                                Div255(_mm256_mullo_epi16(ah, wh)));
  return _mm256_packus_epi16(lo, hi);
}

CORVINWICK_AVX2 void TableMix32(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int n) {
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
    Store(out + 4 * i, TableBlend(Load(a + 4 * i), Load(b + 4 * i), wl, wh));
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

// Sixteen weights make 48 bytes, three shuffles of one load.
CORVINWICK_AVX2 void Spread3(BYTE* out, const BYTE* w, int n) {
  const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
  const __m128i second = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
  const __m128i third = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
  int i = 0;
  for (; i + 16 <= n; i += 16, out += 48) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(v, first));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_shuffle_epi8(v, second));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_shuffle_epi8(v, third));
  }
  Spread3Scalar(out, w + i, n - i);
}

// The first pass of the filtered zoom over 4-byte pixels. The row is first copied with the
// plane's alpha as each pixel's fourth byte and a zero pixel after its last, so that a
// destination pixel's two samples are one 8-byte load; four destination pixels a step.
CORVINWICK_AVX2 void FilterColumns(BYTE* out, BYTE* topLeft, const BYTE* row, const BYTE* alpha, const int32_t* columns,
                                   const uint16_t* weights, int width, int bytesPerPixel, int n) {
  if (bytesPerPixel != 4 || n < 4) {
    FilterColumnsVector(out, topLeft, row, alpha, columns, weights, width, bytesPerPixel, n);
    return;
  }
  thread_local std::vector<BYTE> samples;
  samples.resize((static_cast<size_t>(width) + 1) * 4);
  BYTE* joined = samples.data();
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    __m256i a = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    if (alpha) {
      a = _mm256_slli_epi32(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + x))), 24);
    }
    Store(joined + 4 * x, _mm256_or_si256(_mm256_and_si256(Load(row + 4 * x), colour), a));
  }
  for (; x < width; ++x) {
    std::memcpy(joined + 4 * x, row + 4 * x, 3);
    joined[4 * x + 3] = alpha ? alpha[x] : 255;
  }
  std::memset(joined + 4 * width, 0, 4);

  const __m256i zero = _mm256_setzero_si256();
  auto pair = [&](int i) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(joined + 4 * columns[i])); };
  auto weightsOf = [&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 8 * i)); };
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    // Lanes: pixels i and i + 2 in the low unpacked half, i + 1 and i + 3 in the high one.
    __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(pair(i), pair(i + 1))),
                                        _mm_unpacklo_epi64(pair(i + 2), pair(i + 3)), 1);
    __m256i wl = _mm256_inserti128_si256(_mm256_castsi128_si256(weightsOf(i)), weightsOf(i + 2), 1);
    __m256i wh = _mm256_inserti128_si256(_mm256_castsi128_si256(weightsOf(i + 1)), weightsOf(i + 3), 1);
    __m256i lo = Div255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), wl));
    __m256i hi = Div255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), wh));
    // The left samples' terms plus the right samples' terms, pixels i, i + 1 | i + 2, i + 3.
    __m256i sum = _mm256_add_epi16(_mm256_unpacklo_epi64(lo, hi), _mm256_unpackhi_epi64(lo, hi));
    __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(sum, sum), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm256_castsi256_si128(packed));
    for (int k = 0; k < 4; ++k) topLeft[i + k] = joined[4 * columns[i + k] + 3];
  }
  FilterColumnsScalar(out + 4 * i, topLeft + i, row, alpha, columns + i, weights + 8 * i, width, bytesPerPixel, n - i);
}

// Filtered 4-byte pixels over the destination, eight a step.
CORVINWICK_AVX2 void BlendFilteredRow(BYTE* dst, BYTE* plane, const BYTE* filtered, const BYTE* topLeft,
                                      int bytesPerPixel, int opacity, int n) {
  if (bytesPerPixel != 4) {
    BlendFilteredRowVector(dst, plane, filtered, topLeft, bytesPerPixel, opacity, n);
    return;
  }
  const __m256i zero = _mm256_setzero_si256();
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i most = _mm256_set1_epi32(255);
  const __m256i scaled = _mm256_set1_epi32(opacity + 1);
  const __m256i fourth = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i firsts = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(topLeft + i));
    if (_mm_cvtsi128_si64(firsts) == 0) continue;
    // Skipped pixels (a top-left alpha of 0) take weight 0, which leaves them exactly.
    __m256i skipped = _mm256_cmpeq_epi32(_mm256_cvtepu8_epi32(firsts), zero);
    __m256i f = Load(filtered + 4 * i);
    __m256i d = Load(dst + 4 * i);
    __m256i a = _mm256_srli_epi32(f, 24);
    __m256i w = a;
    if (opacity >= 0) {
      __m256i m = _mm256_add_epi32(a, _mm256_min_epi32(a, one));
      // At opacity 255 the product (256 x m) >> 8 is m itself, which 16 bits could not hold.
      w = opacity == 255 ? m : _mm256_srli_epi32(_mm256_mullo_epi16(m, scaled), 8);
      w = _mm256_min_epi32(w, most);
    }
    w = _mm256_andnot_si256(skipped, w);
    __m256i w16 = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    __m256i wl = _mm256_unpacklo_epi32(w16, w16), wh = _mm256_unpackhi_epi32(w16, w16);
    // The fourth byte stays the destination's.
    Store(dst + 4 * i, _mm256_blendv_epi8(TableBlend(d, f, wl, wh), d, fourth));
    if (plane && opacity < 0) {
      __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(w, w), zero);
      __m128i added = _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
      __m128i sum = _mm_adds_epu8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(plane + i)), added);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(plane + i), sum);
    }
  }
  BlendFilteredRowScalar(dst + 4 * i, plane ? plane + i : nullptr, filtered + 4 * i, topLeft + i, bytesPerPixel,
                         opacity, n - i);
}

// Eight points a step with the processor's gather, when every point and every byte offset
// fits 31 bits (pictures below 2 GB, rectangles below 32768 pixels); the alphas are read one
// by one, a 4-byte gather of them could read past the plane.
CORVINWICK_AVX2 void GatherSpan32(BYTE* pixels, BYTE* alphas, const RotatedSpan& span, int n) {
  constexpr int64_t kLimit = int64_t{1} << 31;
  auto fits = [](int64_t value) { return value >= 0 && value < kLimit; };
  const int64_t lastU = span.u + (n - 1) * span.du, lastV = span.v + (n - 1) * span.dv;
  if (n < 8 || span.bytes >= kLimit || (span.plane && span.planeBytes >= kLimit) || !fits(span.u) ||
      !fits(span.v) || !fits(lastU) || !fits(lastV)) {
    GatherSpan32Scalar(pixels, alphas, span, n);
    return;
  }
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i u = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(span.u)),
                               _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int>(span.du))));
  __m256i v = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(span.v)),
                               _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int>(span.dv))));
  const __m256i du = _mm256_set1_epi32(static_cast<int>(span.du * 8));
  const __m256i dv = _mm256_set1_epi32(static_cast<int>(span.dv * 8));
  const __m256i sx = _mm256_set1_epi32(span.sx), sy = _mm256_set1_epi32(span.sy);
  const __m256i pitch = _mm256_set1_epi32(static_cast<int>(span.pitch));
  const __m256i planePitch = _mm256_set1_epi32(static_cast<int>(span.planePitch));
  alignas(32) int32_t offsets[8];
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i px = _mm256_add_epi32(_mm256_srai_epi32(u, 16), sx), py = _mm256_add_epi32(_mm256_srai_epi32(v, 16), sy);
    __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(py, pitch), _mm256_slli_epi32(px, 2));
    Store(pixels + 4 * i, _mm256_i32gather_epi32(reinterpret_cast<const int*>(span.bits), at, 1));
    if (span.plane) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), _mm256_add_epi32(_mm256_mullo_epi32(py, planePitch), px));
      for (int k = 0; k < 8; ++k) alphas[i + k] = span.plane[offsets[k]];
    } else {
      std::memset(alphas + i, 255, 8);
    }
    u = _mm256_add_epi32(u, du);
    v = _mm256_add_epi32(v, dv);
  }
  RotatedSpan rest = span;
  rest.u += i * span.du;
  rest.v += i * span.dv;
  GatherSpan32Scalar(pixels + 4 * i, alphas + i, rest, n - i);
}

}  // namespace

const RowKernels* Avx2Kernels() {
  static constexpr RowKernels kernels{
      .mix16 = Mix16,
      .groupBlend = GroupBlend,
      .groupBlend32 = GroupBlend32,
      .groupMix = GroupMix,
      .groupMix32 = GroupMix32,
      .exactBlend = ExactBlend,
      .tableMix32 = TableMix32,
      .keyedCopy32 = KeyedCopy32,
      .keyedCopy16 = KeyedCopy16,
      .weights16 = Weights16,
      .weights8 = Weights8,
      .filterColumns = FilterColumns,
      .filterRows = FilterRows,
      .blendFilteredRow = BlendFilteredRow,
      .spread3 = Spread3,
      .gatherSpan32 = GatherSpan32,
      .groupBlend32Rect = GroupBlend32Rect,
      .groupMix32Rect = GroupMix32Rect,
  };
  return &kernels;
}

}  // namespace blit

#else

namespace blit {

const RowKernels* Avx2Kernels() { return nullptr; }

}  // namespace blit

#endif
