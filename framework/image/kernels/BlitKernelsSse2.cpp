// The row kernels in SSE2: sixteen bytes (two groups of the MMX road, four 32-bit pixels or
// eight 16-bit pixels) per step, the same arithmetic in 16-bit lanes as the scalar kernels,
// which finish each row. Built where the compiler targets SSE2 (every x86-64 build); other
// builds have no vector kernels and take the scalar ones.
#include "framework/image/kernels/BlitKernels.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "framework/image/pixel/PixelFormat.h"

namespace blit {

namespace {

__m128i Load(const BYTE* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(BYTE* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// ((255 - w) x a + w x b) >> 8 for each of sixteen bytes; the sum fits 16 bits (at most
// 255 x 255).
__m128i Formula(__m128i a, __m128i b, __m128i w) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ff = _mm_set1_epi16(0xFF);
  __m128i wl = _mm_unpacklo_epi8(w, zero);
  __m128i wh = _mm_unpackhi_epi8(w, zero);
  __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_xor_si128(wl, ff)),
                             _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wl));
  __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_xor_si128(wh, ff)),
                             _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wh));
  return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
}

// All ones in each 8-byte half whose eight bytes are all ones in `bytes`, else zero.
__m128i WholeGroups(__m128i bytes) {
  __m128i words = _mm_cmpeq_epi32(bytes, _mm_set1_epi32(-1));
  return _mm_and_si128(words, _mm_shuffle_epi32(words, _MM_SHUFFLE(2, 3, 0, 1)));
}

// The group decisions: d where the group's weights are all 0, s where they are all 255,
// else the formula.
__m128i Decide(__m128i formula, __m128i d, __m128i s, __m128i zeroBytes, __m128i fullBytes) {
  __m128i zero = WholeGroups(zeroBytes);
  __m128i full = WholeGroups(fullBytes);
  __m128i either = _mm_or_si128(zero, full);
  return _mm_or_si128(_mm_andnot_si128(either, formula),
                      _mm_or_si128(_mm_and_si128(zero, d), _mm_and_si128(full, s)));
}

// Four per-pixel weights, each spread over its pixel's four bytes.
__m128i SpreadFour(const BYTE* w) {
  int32_t four;
  std::memcpy(&four, w, 4);
  __m128i v = _mm_cvtsi32_si128(four);
  v = _mm_unpacklo_epi8(v, v);
  return _mm_unpacklo_epi16(v, v);
}

void Mix16(bool is555, BYTE* out, const BYTE* b, const BYTE* s, const uint16_t* ws, int k, int n) {
  const __m128i total = _mm_set1_epi16(static_cast<int16_t>(k));
  const __m128i five = _mm_set1_epi16(0x1F);
  const __m128i green = _mm_set1_epi16(is555 ? 0x1F : 0x3F);
  const int redShift = is555 ? 10 : 11;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i weight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ws + i));
    __m128i rest = _mm_sub_epi16(total, weight);
    __m128i pb = Load(b + 2 * i);
    __m128i ps = Load(s + 2 * i);
    // Channels shifted down: the same result as in place, since nothing is rounded.
    __m128i rb = _mm_and_si128(_mm_srli_epi16(pb, redShift), five);
    __m128i rs = _mm_and_si128(_mm_srli_epi16(ps, redShift), five);
    __m128i gb = _mm_and_si128(_mm_srli_epi16(pb, 5), green);
    __m128i gs = _mm_and_si128(_mm_srli_epi16(ps, 5), green);
    __m128i bb = _mm_and_si128(pb, five);
    __m128i bs = _mm_and_si128(ps, five);
    __m128i r = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(rs, weight), _mm_mullo_epi16(rb, rest)), 8);
    __m128i g = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(gs, weight), _mm_mullo_epi16(gb, rest)), 8);
    __m128i bl = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(bs, weight), _mm_mullo_epi16(bb, rest)), 8);
    __m128i result = _mm_or_si128(_mm_sll_epi16(r, _mm_cvtsi32_si128(redShift)),
                                  _mm_or_si128(_mm_slli_epi16(g, 5), bl));
    Store(out + 2 * i, result);
  }
  Mix16Scalar(is555, out + 2 * i, b + 2 * i, s + 2 * i, ws + i, k, n - i);
}

void GroupBlend(BYTE* d, const BYTE* s, const BYTE* w, int n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ones = _mm_set1_epi8(-1);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i weight = Load(w + i);
    __m128i zeroBytes = _mm_cmpeq_epi8(weight, zero);
    if (_mm_movemask_epi8(zeroBytes) == 0xFFFF) continue;
    __m128i sv = Load(s + i);
    __m128i fullBytes = _mm_cmpeq_epi8(weight, ones);
    if (_mm_movemask_epi8(fullBytes) == 0xFFFF) {
      Store(d + i, sv);
      continue;
    }
    __m128i dv = Load(d + i);
    __m128i formula = Formula(dv, sv, weight);
    int zeros = _mm_movemask_epi8(zeroBytes), fulls = _mm_movemask_epi8(fullBytes);
    bool special = (zeros & 0xFF) == 0xFF || (zeros >> 8) == 0xFF || (fulls & 0xFF) == 0xFF || (fulls >> 8) == 0xFF;
    Store(d + i, special ? Decide(formula, dv, sv, zeroBytes, fullBytes) : formula);
  }
  GroupBlendScalar(d + i, s + i, w + i, n - i);
}

void GroupBlend32(BYTE* d, const BYTE* s, const BYTE* w, int n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ones = _mm_set1_epi8(-1);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t four;
    std::memcpy(&four, w + i, 4);
    if (four == 0) continue;
    __m128i sv = Load(s + 4 * i);
    if (four == 0xFFFFFFFFu) {
      Store(d + 4 * i, sv);
      continue;
    }
    __m128i weight = SpreadFour(w + i);
    __m128i dv = Load(d + 4 * i);
    __m128i formula = Formula(dv, sv, weight);
    // A group is two pixels: it is decided when both weights are 0 or both 255.
    uint32_t first = four & 0xFFFF, second = four >> 16;
    bool special = first == 0 || first == 0xFFFF || second == 0 || second == 0xFFFF;
    Store(d + 4 * i, special ? Decide(formula, dv, sv, _mm_cmpeq_epi8(weight, zero), _mm_cmpeq_epi8(weight, ones))
                             : formula);
  }
  GroupBlend32Scalar(d + 4 * i, s + 4 * i, w + i, n - i);
}

void GroupMix(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int formulaBytes, int n) {
  if (formulaBytes > n) formulaBytes = n;
  int i = 0;
  for (; i + 16 <= formulaBytes; i += 16) Store(out + i, Formula(Load(a + i), Load(b + i), Load(w + i)));
  GroupMixScalar(out + i, a + i, b + i, w + i, formulaBytes - i, n - i);
}

void GroupMix32(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    Store(out + 4 * i, Formula(Load(a + 4 * i), Load(b + 4 * i), SpreadFour(w + i)));
  }
  GroupMix32Scalar(out + 4 * i, a + 4 * i, b + 4 * i, w + i, n - i);
}

void ExactBlend(BYTE* d, const BYTE* s, const BYTE* w, int n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ff = _mm_set1_epi16(0xFF);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i weight = Load(w + i);
    __m128i dv = Load(d + i);
    __m128i sv = Load(s + i);
    __m128i wl = _mm_unpacklo_epi8(weight, zero);
    __m128i wh = _mm_unpackhi_epi8(weight, zero);
    // s x w + d x (255 - w) + 255 is at most 65280: it fits 16 unsigned bits.
    __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), wl),
                                             _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_xor_si128(wl, ff))),
                               ff);
    __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), wh),
                                             _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_xor_si128(wh, ff))),
                               ff);
    Store(d + i, _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
  }
  ExactBlendScalar(d + i, s + i, w + i, n - i);
}

// m = a + (a != 0) for eight alpha bytes, scaled: (scaled x m) >> 8 in 16-bit lanes. At 256
// the product would not fit 16 bits, and the result is m itself.
__m128i ScaledWeights(const BYTE* a, int scaled) {
  const __m128i zero = _mm_setzero_si128();
  __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)), zero);
  __m128i m = _mm_add_epi16(v, _mm_andnot_si128(_mm_cmpeq_epi16(v, zero), _mm_set1_epi16(1)));
  if (scaled == 256) return m;
  return _mm_srli_epi16(_mm_mullo_epi16(m, _mm_set1_epi16(static_cast<int16_t>(scaled))), 8);
}

void Weights16(uint16_t* out, const BYTE* a, int scaled, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), ScaledWeights(a + i, scaled));
  Weights16Scalar(out + i, a + i, scaled, n - i);
}

void Weights8(BYTE* out, const BYTE* a, int scaled, int n) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    // Saturating to bytes caps 256 at 255.
    Store(out + i, _mm_packus_epi16(ScaledWeights(a + i, scaled), ScaledWeights(a + i + 8, scaled)));
  }
  Weights8Scalar(out + i, a + i, scaled, n - i);
}

// floor(n / 255) in 16-bit lanes, n up to 65534.
__m128i Div255(__m128i n) {
  return _mm_srli_epi16(_mm_add_epi16(n, _mm_add_epi16(_mm_srli_epi16(n, 8), _mm_set1_epi16(1))), 8);
}


}  // namespace

namespace {

// Source column c of a row of 4-byte pixels and its right neighbour (zero past the last),
// their fourth bytes replaced by the alpha, as eight 16-bit lanes.
__m128i Pair32(const BYTE* row, const BYTE* alpha, int c, int width) {
  bool right = c + 1 < width;
  __m128i v = right ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 4 * c))
                    : _mm_cvtsi32_si128(static_cast<int>(pixel::Load32(row + 4 * c)));
  v = _mm_unpacklo_epi8(v, _mm_setzero_si128());
  int a0 = alpha ? alpha[c] : 255, a1 = right ? (alpha ? alpha[c + 1] : 255) : 0;
  return _mm_insert_epi16(_mm_insert_epi16(v, a0, 3), a1, 7);
}

// The first pass of one destination pixel from its pair: four 16-bit lanes.
__m128i FilterPair(__m128i pair, const uint16_t* weights) {
  __m128i t = Div255(_mm_mullo_epi16(pair, _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights))));
  return _mm_add_epi16(t, _mm_srli_si128(t, 8));
}

__m128i FilterRows16(__m128i top, __m128i bottom, __m128i up, __m128i down) {
  const __m128i zero = _mm_setzero_si128();
  __m128i lo = _mm_add_epi16(Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), up)),
                             Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), down)));
  __m128i hi = _mm_add_epi16(Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(top, zero), up)),
                             Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(bottom, zero), down)));
  return _mm_packus_epi16(lo, hi);
}

void FilterRows(BYTE* out, const BYTE* top, const BYTE* bottom, int fy, int n) {
  const __m128i up = _mm_set1_epi16(static_cast<int16_t>(255 - fy)), down = _mm_set1_epi16(static_cast<int16_t>(fy));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i b = bottom ? Load(bottom + i) : _mm_setzero_si128();
    Store(out + i, FilterRows16(Load(top + i), b, up, down));
  }
  FilterRowsScalar(out + i, top + i, bottom ? bottom + i : nullptr, fy, n - i);
}

}  // namespace

void TableMix32(BYTE* out, const BYTE* a, const BYTE* b, const BYTE* w, int n) {
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    int32_t four;
    std::memcpy(&four, w + i, 4);
    __m128i weight = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero);
    weight = _mm_unpacklo_epi16(weight, weight);
    __m128i wl = _mm_unpacklo_epi32(weight, weight), wh = _mm_unpackhi_epi32(weight, weight);
    __m128i av = Load(a + 4 * i), bv = Load(b + 4 * i);
    __m128i al = _mm_unpacklo_epi8(av, zero), ah = _mm_unpackhi_epi8(av, zero);
    __m128i bl = _mm_unpacklo_epi8(bv, zero), bh = _mm_unpackhi_epi8(bv, zero);
    // floor(w x b / 255) + a - floor(w x a / 255): the table blend without the tables.
    __m128i lo = _mm_sub_epi16(_mm_add_epi16(Div255(_mm_mullo_epi16(bl, wl)), al), Div255(_mm_mullo_epi16(al, wl)));
    __m128i hi = _mm_sub_epi16(_mm_add_epi16(Div255(_mm_mullo_epi16(bh, wh)), ah), Div255(_mm_mullo_epi16(ah, wh)));
    Store(out + 4 * i, _mm_packus_epi16(lo, hi));
  }
  TableMix32Scalar(out + 4 * i, a + 4 * i, b + 4 * i, w + i, n - i);
}

void KeyedCopy32(BYTE* d, const BYTE* s, int n) {
  const __m128i low = _mm_set1_epi32(0x00FFFFFF), key = _mm_set1_epi32(0x00FF00);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i sv = Load(s + 4 * i);
    __m128i keyed = _mm_cmpeq_epi32(_mm_and_si128(sv, low), key);
    Store(d + 4 * i, _mm_or_si128(_mm_and_si128(keyed, Load(d + 4 * i)), _mm_andnot_si128(keyed, sv)));
  }
  KeyedCopy32Scalar(d + 4 * i, s + 4 * i, n - i);
}

void KeyedCopy16(BYTE* d, const BYTE* s, uint16_t key, int n) {
  const __m128i keys = _mm_set1_epi16(static_cast<int16_t>(key));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i sv = Load(s + 2 * i);
    __m128i keyed = _mm_cmpeq_epi16(sv, keys);
    Store(d + 2 * i, _mm_or_si128(_mm_and_si128(keyed, Load(d + 2 * i)), _mm_andnot_si128(keyed, sv)));
  }
  KeyedCopy16Scalar(d + 2 * i, s + 2 * i, key, n - i);
}

void FilterColumnsVector(BYTE* out, BYTE* topLeft, const BYTE* row, const BYTE* alpha, const int32_t* columns,
                         const uint16_t* weights, int width, int bytesPerPixel, int n) {
  if (bytesPerPixel != 4) {
    FilterColumnsScalar(out, topLeft, row, alpha, columns, weights, width, bytesPerPixel, n);
    return;
  }
  int i = 0;
  for (; i + 2 <= n; i += 2) {
    __m128i first = FilterPair(Pair32(row, alpha, columns[i], width), weights + 8 * i);
    __m128i second = FilterPair(Pair32(row, alpha, columns[i + 1], width), weights + 8 * i + 8);
    __m128i both = _mm_packus_epi16(_mm_unpacklo_epi64(first, second), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * i), both);
    topLeft[i] = alpha ? alpha[columns[i]] : 255;
    topLeft[i + 1] = alpha ? alpha[columns[i + 1]] : 255;
  }
  FilterColumnsScalar(out + 4 * i, topLeft + i, row, alpha, columns + i, weights + 8 * i, width, bytesPerPixel, n - i);
}

void BlendFilteredRowVector(BYTE* dst, BYTE* plane, const BYTE* filtered, const BYTE* topLeft, int bytesPerPixel,
                            int opacity, int n) {
  if (bytesPerPixel != 4) {
    BlendFilteredRowScalar(dst, plane, filtered, topLeft, bytesPerPixel, opacity, n);
    return;
  }
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi16(1);
  // Lanes 0..2 of each pixel take the blend, lane 3 keeps the destination's fourth byte.
  const __m128i colour = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  const __m128i scaled = _mm_set1_epi16(static_cast<int16_t>(opacity + 1));
  const __m128i most = _mm_set1_epi16(255);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t firsts;
    std::memcpy(&firsts, topLeft + i, 4);
    if (firsts == 0) continue;
    // Skipped pixels (a top-left alpha of 0) take weight 0, which leaves them exactly.
    __m128i kept = _mm_cmpeq_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(firsts)), zero), zero);
    kept = _mm_xor_si128(kept, _mm_set1_epi16(-1));  // one 16-bit lane a pixel, all ones when drawn
    __m128i f = Load(filtered + 4 * i);
    __m128i d = Load(dst + 4 * i);
    __m128i fl = _mm_unpacklo_epi8(f, zero), fh = _mm_unpackhi_epi8(f, zero);
    __m128i dl = _mm_unpacklo_epi8(d, zero), dh = _mm_unpackhi_epi8(d, zero);
    // The alphas A of the four pixels as 16-bit lanes.
    __m128i a = _mm_packs_epi32(_mm_srli_epi32(f, 24), zero);
    __m128i w = a;
    if (opacity >= 0) {
      __m128i m = _mm_add_epi16(a, _mm_andnot_si128(_mm_cmpeq_epi16(a, zero), one));
      // At opacity 255 the product (256 x m) >> 8 is m itself, which 16 bits could not hold.
      w = opacity == 255 ? m : _mm_srli_epi16(_mm_mullo_epi16(m, scaled), 8);
      w = _mm_min_epi16(w, most);
    }
    w = _mm_and_si128(w, _mm_unpacklo_epi64(kept, zero));
    w = _mm_unpacklo_epi16(w, w);  // w0 w0 w1 w1 w2 w2 w3 w3
    __m128i wl = _mm_unpacklo_epi32(w, w), wh = _mm_unpackhi_epi32(w, w);
    // floor(w x c / 255) + d - floor(w x d / 255): the table blend without the tables.
    __m128i ol = _mm_sub_epi16(_mm_add_epi16(Div255(_mm_mullo_epi16(fl, wl)), dl), Div255(_mm_mullo_epi16(dl, wl)));
    __m128i oh = _mm_sub_epi16(_mm_add_epi16(Div255(_mm_mullo_epi16(fh, wh)), dh), Div255(_mm_mullo_epi16(dh, wh)));
    ol = _mm_or_si128(_mm_and_si128(colour, ol), _mm_andnot_si128(colour, dl));
    oh = _mm_or_si128(_mm_and_si128(colour, oh), _mm_andnot_si128(colour, dh));
    Store(dst + 4 * i, _mm_packus_epi16(ol, oh));
    if (plane && opacity < 0) {
      __m128i added = _mm_packus_epi16(_mm_and_si128(a, _mm_unpacklo_epi64(kept, zero)), zero);
      int32_t four;
      std::memcpy(&four, plane + i, 4);
      four = _mm_cvtsi128_si32(_mm_adds_epu8(_mm_cvtsi32_si128(four), added));
      std::memcpy(plane + i, &four, 4);
    }
  }
  BlendFilteredRowScalar(dst + 4 * i, plane ? plane + i : nullptr, filtered + 4 * i, topLeft + i, bytesPerPixel,
                         opacity, n - i);
}

const RowKernels* Sse2Kernels() {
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
      .filterColumns = FilterColumnsVector,
      .filterRows = FilterRows,
      .blendFilteredRow = BlendFilteredRowVector,
      .spread3 = Spread3Scalar,
      .gatherSpan32 = GatherSpan32Scalar,
      .groupBlend32Rect = GroupBlend32RectOf<GroupBlend32, Weights8>,
      .groupMix32Rect = GroupMix32RectOf<GroupMix32>,
  };
  return &kernels;
}

}  // namespace blit

#else

namespace blit {

const RowKernels* Sse2Kernels() { return nullptr; }

}  // namespace blit

#endif
