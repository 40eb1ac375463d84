// The row kernels, vector and scalar, against the reference formulas on random rows of every
// length from 0 to 70 bytes or pixels, at every alignment.
#include "framework/image/kernels/BlitKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "framework/testing/BlitReference.h"
#include "platform/base/Cpu.h"

namespace {

namespace ref = blit_reference;

// Feeds random rows to each table of row kernels and compares the bytes it writes with plain
// arithmetic, taken from blit_reference or written out in the test. AllKernels supplies the
// tables, and the trace set from the name tells which one failed. The helpers draw from a
// generator passed by reference, so the order of the draws decides the data; a constant seed in
// each test makes a failure repeat, while successive tables in a test see different rows. Kernels
// that blend in place overwrite their input, so their expected row is computed first, from a copy
// of the destination.
struct Named {
  const char* name;
  const blit::RowKernels* kernels;
};

// The scalar table is added unconditionally, so the list is never empty and no test can pass by
// looping over nothing.
std::vector<Named> AllKernels() {
  std::vector<Named> all{{"scalar", &blit::ScalarKernels()}};
  if (blit::Sse2Kernels()) all.push_back({"sse2", blit::Sse2Kernels()});
  // A non-null table is not enough here: its instructions would fault on a processor without AVX2,
  // so Windows is asked as well.
  if (blit::Avx2Kernels() && IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE)) {
    all.push_back({"avx2", blit::Avx2Kernels()});
  }
  return all;
}

// Weights with runs of 0 and of 255, so that whole groups take their shortcuts.
std::vector<BYTE> Weights(std::mt19937& rng, size_t n) {
  std::vector<BYTE> w(n);
  // The outer loop has no step of its own; the inner one advances i. A run is at least 1 long, so
  // the loop makes progress, and the second bound cuts the last run at the end of the row.
  for (size_t i = 0; i < n;) {
    int kind = static_cast<int>(rng() % 10);
    for (size_t run = 1 + rng() % 12; run > 0 && i < n; --run, ++i) {
      // Of ten kinds, 0 to 3 give a run of 0, 4 to 6 a run of 255, and 7 to 9 a fresh random byte
      // for each element of the run.
      w[i] = static_cast<BYTE>(kind < 4 ? 0 : kind < 7 ? 255 : rng() % 256);
    }
  }
  return w;
}

// Weights of one of three kinds: runs of 0 and of 255 (kind 0), soft ones that no group can
// skip or copy (1), or one value for the whole row (2).
std::vector<BYTE> WeightsOfKind(std::mt19937& rng, size_t n, int kind) {
  if (kind == 0) return Weights(rng, n);
  // The single fill value is the result for kind 2 and may itself be 0 or 255; kind 1 overwrites
  // it.
  std::vector<BYTE> w(n, static_cast<BYTE>(rng() % 256));
  if (kind == 1) {
    // The remainder is 0..253, so adding 1 gives 1..254 and excludes both end values.
    for (BYTE& v : w) v = static_cast<BYTE>(1 + rng() % 254);
  }
  return w;
}

std::vector<BYTE> Bytes(std::mt19937& rng, size_t n) {
  std::vector<BYTE> v(n);
  for (BYTE& b : v) b = static_cast<BYTE>(rng());
  return v;
}

constexpr int kOffsets = 3;  // rows that start 0, 1 and 2 bytes into their buffers

TEST(BlitKernels, GroupBlendAndGroupMixMatchTheReference) {
  std::mt19937 rng(7);
  for (const Named& k : AllKernels()) {
    SCOPED_TRACE(k.name);
    for (int n = 0; n <= 70; ++n) {
      for (int offset = 0; offset < kOffsets; ++offset) {
        std::vector<BYTE> d = Bytes(rng, n + offset), s = Bytes(rng, n + offset), w = Weights(rng, n + offset);
        // The reference takes its weights as ints from index 0, the kernel as bytes from the
        // offset; both must see the same values.
        std::vector<int> wi(w.begin() + offset, w.end());
        std::vector<BYTE> want(d.begin() + offset, d.end());
        // The last argument is the byte count of the whole groups of eight: n = 13 gives 13 / 8 *
        // 8 = 8. This must run before groupBlend, which changes d.
        ref::GroupRow(want.data(), want.data(), s.data() + offset, wi, n, true, n / 8 * 8);
        k.kernels->groupBlend(d.data() + offset, s.data() + offset, w.data() + offset, n);
        ASSERT_EQ(std::vector<BYTE>(d.begin() + offset, d.end()), want) << "groupBlend, " << n << " bytes";

        std::vector<BYTE> a = Bytes(rng, n + offset), out(n + offset);
        // A random multiple of 8 from 0 to n: with n = 20 a draw of 19 becomes 16. The n + 1 also
        // keeps the modulus from being zero for an empty row. Reference and kernel must get the
        // same value.
        int formula = static_cast<int>(rng() % (n + 1)) / 8 * 8;
        std::vector<BYTE> mixed(n);
        ref::GroupRow(mixed.data(), a.data() + offset, s.data() + offset, wi, n, false, formula);
        k.kernels->groupMix(out.data() + offset, a.data() + offset, s.data() + offset, w.data() + offset, formula, n);
        ASSERT_EQ(std::vector<BYTE>(out.begin() + offset, out.end()), mixed) << "groupMix, " << n << " bytes";
      }
    }
  }
}

TEST(BlitKernels, TheThirtyTwoBitKernelsMatchTheReference) {
  std::mt19937 rng(11);
  for (const Named& k : AllKernels()) {
    SCOPED_TRACE(k.name);
    for (int n = 0; n <= 70; ++n) {
      for (int offset = 0; offset < kOffsets; ++offset) {
        size_t bytes = static_cast<size_t>(n) * 4;
        std::vector<BYTE> d = Bytes(rng, bytes + offset), s = Bytes(rng, bytes + offset), a = Bytes(rng, bytes + offset);
        // The kind turns with the offset, so each length meets all three kinds over its three
        // offsets: n = 4 takes kinds 1, 2 and 0. This relies on kOffsets being 3.
        std::vector<BYTE> w = WeightsOfKind(rng, n + offset, (n + offset) % 3);
        std::vector<int> spread;
        // The reference works on bytes, so a pixel's weight is repeated for its four bytes: 10, 20
        // becomes 10, 10, 10, 10, 20, 20, 20, 20.
        for (int i = 0; i < n; ++i) spread.insert(spread.end(), 4, w[offset + i]);
        std::vector<BYTE> want(d.begin() + offset, d.end());
        // A group of eight bytes is two pixels, so an odd count leaves one pixel outside the
        // groups: n = 5 has 20 bytes, of which 16 are in groups.
        ref::GroupRow(want.data(), want.data(), s.data() + offset, spread, n * 4, true, n * 4 / 8 * 8);
        k.kernels->groupBlend32(d.data() + offset, s.data() + offset, w.data() + offset, n);
        ASSERT_EQ(std::vector<BYTE>(d.begin() + offset, d.end()), want) << "groupBlend32, " << n << " pixels";

        std::vector<BYTE> out(bytes + offset), mixed(bytes);
        ref::GroupRow(mixed.data(), a.data() + offset, s.data() + offset, spread, n * 4, false, n * 4 / 8 * 8);
        k.kernels->groupMix32(out.data() + offset, a.data() + offset, s.data() + offset, w.data() + offset, n);
        ASSERT_EQ(std::vector<BYTE>(out.begin() + offset, out.end()), mixed) << "groupMix32, " << n << " pixels";
      }
    }
  }
}

TEST(BlitKernels, TheRectangleBlendIsTheRowBlendOnEveryRow) {
  std::mt19937 rng(43);
  for (const Named& k : AllKernels()) {
    SCOPED_TRACE(k.name);
    // A negative value uses the alpha bytes as weights unchanged; the others are multipliers that
    // are divided by 256 afterwards.
    for (int scaled : {-1, 0, 2, 129, 256}) {
      for (int trial = 0; trial < 40; ++trial) {
        int width = static_cast<int>(rng() % 41), height = static_cast<int>(rng() % 5);
        // An alpha pitch of 0, in every fourth trial, makes all rows read the same alpha row. The
        // picture's pitch leaves 8 spare bytes after each row.
        ptrdiff_t pitch = width * 4 + 8, alphaPitch = trial % 4 == 0 ? 0 : width + 3;
        std::vector<BYTE> d = Bytes(rng, pitch * height), s = Bytes(rng, pitch * height);
        // The extra width keeps one full row in the buffer when the pitch is 0 and the product
        // vanishes.
        std::vector<BYTE> a = WeightsOfKind(rng, alphaPitch * height + width, trial % 3);
        std::vector<BYTE> want = d;
        for (int j = 0; j < height; ++j) {
          std::vector<int> spread;
          for (int i = 0; i < width; ++i) {
            int alpha = a[j * alphaPitch + i];
            // A non-zero alpha is raised by one so that 255 counts as 256: scaled 129 with alpha
            // 255 gives 129 * 256 >> 8 = 129. Scaled 256 would then give 256, hence the cap at
            // 255; alpha 0 stays 0.
            int w = scaled < 0 ? alpha : std::min(255, (scaled * (alpha + (alpha != 0 ? 1 : 0))) >> 8);
            spread.insert(spread.end(), 4, w);
          }
          BYTE* row = want.data() + j * pitch;
          ref::GroupRow(row, row, s.data() + j * pitch, spread, width * 4, true, width * 4 / 8 * 8);
        }
        k.kernels->groupBlend32Rect(d.data(), pitch, s.data(), pitch, a.data(), alphaPitch, scaled, width, height);
        // Whole buffers are compared, so a kernel that writes into the spare bytes between the
        // rows fails too.
        ASSERT_EQ(d, want) << "scaled " << scaled << ", " << width << " x " << height << ", alpha pitch " << alphaPitch;
      }
    }
  }
}

TEST(BlitKernels, TheRectangleMixIsTheRowMixOnEveryRow) {
  std::mt19937 rng(47);
  for (const Named& k : AllKernels()) {
    SCOPED_TRACE(k.name);
    for (int trial = 0; trial < 120; ++trial) {
      int width = static_cast<int>(rng() % 41), height = static_cast<int>(rng() % 5);
      // The pitch alternates by 2 and the kind of weights by 3, so six successive trials cover all
      // their combinations.
      ptrdiff_t pitch = width * 4 + 4, weightPitch = trial % 2 == 0 ? 0 : width + 1;
      std::vector<BYTE> a = Bytes(rng, pitch * height), b = Bytes(rng, pitch * height), out(pitch * height);
      std::vector<BYTE> w = WeightsOfKind(rng, weightPitch * height + width, trial % 3);
      std::vector<BYTE> want(pitch * height);
      for (int j = 0; j < height; ++j) {
        std::vector<int> spread;
        for (int i = 0; i < width; ++i) spread.insert(spread.end(), 4, w[j * weightPitch + i]);
        ref::GroupRow(want.data() + j * pitch, a.data() + j * pitch, b.data() + j * pitch, spread, width * 4, false,
                      width * 4 / 8 * 8);
      }
      k.kernels->groupMix32Rect(out.data(), pitch, a.data(), pitch, b.data(), pitch, w.data(), weightPitch, width,
                                height);
      for (int j = 0; j < height; ++j) {
        // The comparison stops at the picture's width * 4 bytes; the 4 spare bytes of each row are
        // left out.
        ASSERT_TRUE(std::equal(out.begin() + j * pitch, out.begin() + j * pitch + width * 4, want.begin() + j * pitch))
            << width << " x " << height << ", weight pitch " << weightPitch << ", row " << j;
      }
    }
  }
}

TEST(BlitKernels, TheThirtyTwoBitTableBlendMatchesTheReference) {
  std::mt19937 rng(37);
  for (const Named& k : AllKernels()) {
    SCOPED_TRACE(k.name);
    for (int n = 0; n <= 40; ++n) {
      std::vector<BYTE> a = Bytes(rng, 4 * n), b = Bytes(rng, 4 * n), w = Weights(rng, n), out(4 * n);
      k.kernels->tableMix32(out.data(), a.data(), b.data(), w.data(), n);
      // All four bytes of a pixel are blended by its one weight, the fourth included: bytes 4 to 7
      // use w[1].
      for (int i = 0; i < 4 * n; ++i) ASSERT_EQ(out[i], ref::Table(a[i], b[i], w[i / 4])) << n << ", byte " << i;
    }
  }
}

TEST(BlitKernels, KeyedCopiesSkipTheKey) {
  std::mt19937 rng(41);
  for (const Named& k : AllKernels()) {
    SCOPED_TRACE(k.name);
    for (int n = 0; n <= 40; ++n) {
      std::vector<BYTE> s32 = Bytes(rng, 4 * n), d32 = Bytes(rng, 4 * n), s16 = Bytes(rng, 2 * n), d16 = Bytes(rng, 2 * n);
      for (int i = 0; i < n; ++i) {
        if (rng() % 3 == 0) {
          // Random bytes would hit this three-byte key about once in 16 million pixels, so it is
          // planted in about a third of them.
          s32[4 * i] = 0, s32[4 * i + 1] = 0xFF, s32[4 * i + 2] = 0;  // the fourth byte does not count
          // Low byte first, these two bytes are the 0x07E0 that is passed to keyedCopy16 below.
          s16[2 * i] = 0xE0, s16[2 * i + 1] = 0x07;
        }
      }
      // The expected rows start as the destination, so a skipped pixel must keep its old bytes.
      std::vector<BYTE> want32 = d32, want16 = d16;
      for (int i = 0; i < n; ++i) {
        if (!(s32[4 * i] == 0 && s32[4 * i + 1] == 0xFF && s32[4 * i + 2] == 0)) std::copy_n(&s32[4 * i], 4, &want32[4 * i]);
        if (!(s16[2 * i] == 0xE0 && s16[2 * i + 1] == 0x07)) std::copy_n(&s16[2 * i], 2, &want16[2 * i]);
      }
      k.kernels->keyedCopy32(d32.data(), s32.data(), n);
      k.kernels->keyedCopy16(d16.data(), s16.data(), 0x07E0, n);
      ASSERT_EQ(d32, want32) << n;
      ASSERT_EQ(d16, want16) << n;
    }
  }
}

TEST(BlitKernels, TheExactBlendMatchesTheReference) {
  std::mt19937 rng(13);
  for (const Named& k : AllKernels()) {
    SCOPED_TRACE(k.name);
    for (int n = 0; n <= 70; ++n) {
      std::vector<BYTE> d = Bytes(rng, n), s = Bytes(rng, n), w = Weights(rng, n);
      std::vector<BYTE> want(n);
      // The sum equals d * (255 - w) + s * w + 255, so it is never negative when shifted. Adding
      // 255 makes both ends exact: d = 200 at w = 0 gives 51255 >> 8 = 200.
      for (int i = 0; i < n; ++i) want[i] = static_cast<BYTE>(((s[i] - d[i]) * w[i] + 255 * d[i] + 255) >> 8);
      k.kernels->exactBlend(d.data(), s.data(), w.data(), n);
      ASSERT_EQ(d, want) << n;
    }
  }
}

TEST(BlitKernels, TheSixteenBitMixMatchesTheReference) {
  std::mt19937 rng(17);
  for (const Named& k : AllKernels()) {
    SCOPED_TRACE(k.name);
    for (int code : {565, 555}) {
      for (int total : {255, 256}) {
        for (int n = 0; n <= 40; ++n) {
          // The extra byte lets the pixels start at index 1, so that the kernel meets 16-bit
          // values at odd addresses.
          std::vector<BYTE> b = Bytes(rng, n * 2 + 1), s = Bytes(rng, n * 2 + 1), out(n * 2 + 1);
          std::vector<uint16_t> ws(n);
          // The weight runs from 0 to total inclusive; 256 does not fit a byte, which is why these
          // weights are 16 bits wide.
          for (uint16_t& w : ws) w = static_cast<uint16_t>(rng() % (total + 1));
          k.kernels->mix16(code == 555, out.data() + 1, b.data() + 1, s.data() + 1, ws.data(), total, n);
          for (int i = 0; i < n; ++i) {
            // Pixels are put together from single bytes, low byte first, because they are not
            // aligned for a 16-bit read.
            uint32_t pb = b[1 + 2 * i] | b[2 + 2 * i] << 8, ps = s[1 + 2 * i] | s[2 + 2 * i] << 8;
            uint32_t got = out[1 + 2 * i] | out[2 + 2 * i] << 8;
            ASSERT_EQ(got, ref::Mix16(code, pb, ps, ws[i], total)) << code << ", " << n << " pixels, pixel " << i;
          }
        }
      }
    }
  }
}

TEST(BlitKernels, TheWeightsOfAnOpacity) {
  std::mt19937 rng(19);
  for (const Named& k : AllKernels()) {
    SCOPED_TRACE(k.name);
    for (int scaled : {0, 2, 129, 255, 256}) {
      for (int n = 0; n <= 40; ++n) {
        std::vector<BYTE> a = Weights(rng, n), bytes(n);
        std::vector<uint16_t> sixteen(n);
        k.kernels->weights16(sixteen.data(), a.data(), scaled, n);
        k.kernels->weights8(bytes.data(), a.data(), scaled, n);
        for (int i = 0; i < n; ++i) {
          int m = a[i] + (a[i] != 0 ? 1 : 0);
          // The 16-bit weight may reach 256, for scaled 256 and alpha 255; the 8-bit one below is
          // capped at 255 for the same input.
          ASSERT_EQ(sixteen[i], (scaled * m) >> 8) << scaled << ", alpha " << int{a[i]};
          ASSERT_EQ(bytes[i], std::min(255, (scaled * m) >> 8)) << scaled << ", alpha " << int{a[i]};
        }
      }
    }
  }
}

TEST(BlitKernels, SpreadingGivesEachPixelsThreeBytesItsWeight) {
  std::mt19937 rng(29);
  for (const Named& k : AllKernels()) {
    SCOPED_TRACE(k.name);
    for (int n = 0; n <= 40; ++n) {
      // One byte more than the row needs, set to a known value, shows whether a kernel that stores
      // in wider units runs over the end.
      std::vector<BYTE> w = Bytes(rng, n), out(3 * n + 1, 0xA5);
      k.kernels->spread3(out.data(), w.data(), n);
      for (int i = 0; i < 3 * n; ++i) ASSERT_EQ(out[i], w[i / 3]) << n << " pixels, byte " << i;
      EXPECT_EQ(out[3 * n], 0xA5) << "a byte past the row was written, " << n << " pixels";
    }
  }
}

TEST(BlitKernels, TheTwoFilterPassesMatchTheBilinearSample) {
  std::mt19937 rng(23);
  for (const Named& k : AllKernels()) {
    SCOPED_TRACE(k.name);
    for (int bpp : {3, 4}) {
      for (int width : {1, 2, 7, 16, 21}) {
        for (int shape = 0; shape < 4; ++shape) {
          // Shapes: with a plane and a next row; without a plane; at the last row; both.
          bool plane = shape % 2 == 0, last = shape >= 2;
          std::vector<BYTE> top = Bytes(rng, width * bpp), bottom = Bytes(rng, width * bpp);
          std::vector<BYTE> alphaTop = Weights(rng, width), alphaBottom = Weights(rng, width);
          int n = static_cast<int>(rng() % 24);
          std::vector<int32_t> columns(n);
          std::vector<BYTE> fractions = Bytes(rng, n);
          for (int32_t& c : columns) c = static_cast<int32_t>(rng() % width);
          // Each output pixel has eight 16-bit weights, derived from its fraction. They must be
          // filled before the first pass, and both source rows share them.
          std::vector<uint16_t> weights(8 * n);
          blit::ColumnWeights(weights.data(), fractions.data(), n);
          int fy = static_cast<int>(rng() % 256);
          std::vector<BYTE> first(4 * n), second(4 * n), out(4 * n), topLeft(n), ignored(n);
          k.kernels->filterColumns(first.data(), topLeft.data(), top.data(), plane ? alphaTop.data() : nullptr,
                                   columns.data(), weights.data(), width, bpp, n);
          // The lower row's left alphas go to a separate buffer, so that topLeft keeps those of
          // the upper row for the check below.
          k.kernels->filterColumns(second.data(), ignored.data(), bottom.data(), plane ? alphaBottom.data() : nullptr,
                                   columns.data(), weights.data(), width, bpp, n);
          // A null second row stands for the missing row below the picture's last one. The pass
          // treats its input as plain bytes, hence 4 * n.
          k.kernels->filterRows(out.data(), first.data(), last ? nullptr : second.data(), fy, 4 * n);
          for (int i = 0; i < n; ++i) {
            int px = columns[i];
            bool right = px + 1 < width;
            ASSERT_EQ(topLeft[i], plane ? alphaTop[px] : 255) << "the top-left alpha of pixel " << i;
            for (int c = 0; c < 4; ++c) {
              auto sample = [&](const std::vector<BYTE>& pixels, const std::vector<BYTE>& alphas, int x, bool there) {
                // A neighbour beyond the right or lower edge counts as 0 and is not replaced by
                // the nearest edge pixel.
                if (!there) return 0;
                // The fourth output byte comes from the plane, or is 255 without one; the fourth
                // byte of a 4-byte source pixel is not used.
                return c < 3 ? int{pixels[x * bpp + c]} : (plane ? int{alphas[x]} : 255);
              };
              int want = ref::BilinearSample(fractions[i], fy, sample(top, alphaTop, px, true),
                                             sample(top, alphaTop, px + 1, right),
                                             sample(bottom, alphaBottom, px, !last),
                                             sample(bottom, alphaBottom, px + 1, !last && right));
              ASSERT_EQ(out[4 * i + c], want) << "bpp " << bpp << ", width " << width << ", pixel " << i << ", byte " << c;
            }
          }
        }
      }
    }
  }
}

TEST(BlitKernels, TheSecondPassOverLongRows) {
  std::mt19937 rng(31);
  for (const Named& k : AllKernels()) {
    SCOPED_TRACE(k.name);
    for (int n = 0; n <= 70; ++n) {
      std::vector<BYTE> top = Bytes(rng, n), bottom = Bytes(rng, n), out(n);
      int fy = static_cast<int>(rng() % 256);
      k.kernels->filterRows(out.data(), top.data(), n % 3 ? bottom.data() : nullptr, fy, n);
      for (int i = 0; i < n; ++i) {
        int below = n % 3 ? bottom[i] : 0;
        // The two products are divided separately, and each is cut down: 100 over 100 at fy = 128
        // gives 49 + 50 = 99, where a single division would give 100.
        ASSERT_EQ(out[i], top[i] * (255 - fy) / 255 + below * fy / 255) << n << ", byte " << i;
      }
    }
  }
}

TEST(BlitKernels, TheFilteredRowIsLaidOverTheDestination) {
  std::mt19937 rng(29);
  for (const Named& k : AllKernels()) {
    SCOPED_TRACE(k.name);
    for (int bpp : {3, 4}) {
      for (int opacity : {-1, 1, 128, 255}) {
        for (int n = 0; n <= 21; ++n) {
          std::vector<BYTE> topLeft = Weights(rng, n), filtered = Bytes(rng, 4 * n);
          std::vector<BYTE> dst = Bytes(rng, n * bpp), plane = Bytes(rng, n);
          std::vector<BYTE> want = dst, wantPlane = plane;
          for (int i = 0; i < n; ++i) {
            // A zero top-left alpha leaves the pixel and its plane byte alone, even where the
            // filtered alpha is not zero.
            if (topLeft[i] == 0) continue;
            int a = filtered[4 * i + 3];
            // The opacity is raised by one like the alpha, so 255 with 255 gives 256, capped to
            // 255. At opacity 1 the weight is 0 up to alpha 126, then 1, and 2 at alpha 255.
            int w = opacity < 0 ? a : std::min(255, ((opacity + 1) * (a + (a != 0 ? 1 : 0))) >> 8);
            // Three channels are blended; the fourth byte of a 4-byte destination pixel is
            // expected to stay as it was.
            for (int c = 0; c < 3; ++c) {
              want[i * bpp + c] = static_cast<BYTE>(ref::Table(want[i * bpp + c], filtered[4 * i + c], w));
            }
            // The plane gains the alpha, stopping at 255, only for a negative opacity; for the
            // others the comparison below demands an unchanged plane.
            if (opacity < 0) wantPlane[i] = static_cast<BYTE>(std::min(255, wantPlane[i] + a));
          }
          k.kernels->blendFilteredRow(dst.data(), plane.data(), filtered.data(), topLeft.data(), bpp, opacity, n);
          ASSERT_EQ(dst, want) << "bpp " << bpp << ", opacity " << opacity << ", " << n << " pixels";
          ASSERT_EQ(plane, wantPlane) << "bpp " << bpp << ", opacity " << opacity << ", " << n << " pixels";
        }
      }
    }
  }
}

TEST(BlitKernels, ARotatedSpanGathersThePixelsUnderItsPoints) {
  std::mt19937 rng(41);
  // A 37 x 23 picture whose rows are longer than its pixels, with a plane of its own pitch; the
  // rectangle's corner at (5, 3).
  constexpr int kWidth = 37, kHeight = 23, kPitch = kWidth * 4 + 12, kPlanePitch = kWidth + 5, kSx = 5, kSy = 3;
  std::vector<BYTE> bits = Bytes(rng, kPitch * kHeight), plane = Bytes(rng, kPlanePitch * kHeight);
  for (const Named& k : AllKernels()) {
    SCOPED_TRACE(k.name);
    for (int trial = 0; trial < 200; ++trial) {
      bool withPlane = trial % 3 != 0;
      // A start on the picture and a step; the span ends before its first point off the picture.
      int64_t u = static_cast<int64_t>(rng() % ((kWidth - kSx) << 16));
      int64_t v = static_cast<int64_t>(rng() % ((kHeight - kSy) << 16));
      // Steps run from -65536 to 65535 in 16.16 fixed point, from one whole pixel back to just
      // under one forward.
      int64_t du = static_cast<int64_t>(rng() % 131072) - 65536, dv = static_cast<int64_t>(rng() % 131072) - 65536;
      int n = 0;
      auto onPicture = [&](int64_t pu, int64_t pv) {
        // The sign tests are needed: a slightly negative point shifts to -1, which would pass the
        // upper bounds.
        return pu >= 0 && pv >= 0 && (pu >> 16) < kWidth - kSx && (pv >> 16) < kHeight - kSy;
      };
      // The start lies on the picture, so n is from 1 to 60, and each of the n points has a pixel
      // to read.
      for (int64_t pu = u, pv = v; n < 60 && onPicture(pu, pv); pu += du, pv += dv) ++n;
      blit::RotatedSpan span{bits.data(), kPitch, kPitch * kHeight, withPlane ? plane.data() : nullptr, kPlanePitch,
                             kPlanePitch * kHeight, kSx, kSy, u, v, du, dv};
      std::vector<BYTE> pixels(4 * n), alphas(n);
      k.kernels->gatherSpan32(pixels.data(), alphas.data(), span, n);
      for (int i = 0; i < n; ++i) {
        // The corner is added after the shift, since the points are relative to it: u = 98304 is
        // 1.5, so px = 5 + 1 = 6.
        int px = kSx + static_cast<int>((u + i * du) >> 16), py = kSy + static_cast<int>((v + i * dv) >> 16);
        for (int c = 0; c < 4; ++c) ASSERT_EQ(pixels[4 * i + c], bits[py * kPitch + px * 4 + c]) << "point " << i;
        ASSERT_EQ(alphas[i], withPlane ? plane[py * kPlanePitch + px] : 255) << "point " << i;
      }
    }
  }
}

}  // namespace
