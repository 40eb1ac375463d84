/*
 * Checks the encoder by decoding its streams with CArchiveFile::DecodeLzss, by comparing short
 * streams with hand-worked bytes, and by measuring sizes against a plain greedy parse. DecodeExact
 * is the way back to the input for the round trips, and GreedySize supplies the size to beat.
 * Several tests reuse one encoder for different inputs, so tables kept from an earlier call are
 * exercised too.
 */
#include "framework/archive/CLzssEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/archive/CArchiveFile.h"
#include "framework/testing/LzssTestData.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes DecodeExact(const Bytes& stream, size_t size, int* result = nullptr) {
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[size ? size : 1]);
  int r = CArchiveFile::DecodeLzss(stream.data(), static_cast<DWORD>(stream.size()), buffer.get(), static_cast<DWORD>(size));
  if (result) *result = r;
  return Bytes(buffer.get(), buffer.get() + size);
}

// A greedy longest-match encoder by exhaustive search, the way the classic encoder of this
// format parses: the size to compare the encoder's output with.
size_t GreedySize(const Bytes& data) {
  Bytes text(4096, 0);
  text.insert(text.end(), data.begin(), data.end());
  size_t size = 0, items = 0;
  for (size_t p = 4096; p < text.size();) {
    const size_t maxLength = std::min<size_t>(18, text.size() - p);
    size_t best = 0;
    // Covers distances 4096 down to 1, the same reach as the encoder's. The comparison below may
    // run past p, which is how overlapping matches are counted.
    for (size_t c = p - 4096; c < p && best < maxLength; ++c) {
      size_t l = 0;
      while (l < maxLength && text[c + l] == text[p + l]) ++l;
      best = std::max(best, l);
    }
    // A match takes 2 bytes, so a run of 1 or 2 goes out as single literals.
    if (best >= 3) {
      size += 2;
      p += best;
    } else {
      size += 1;
      p += 1;
    }
    ++items;
  }
  // Eight items share a flag byte, rounded up: 9 items need 2.
  return size + (items + 7) / 8;
}

// Two literals set flag bits 0 and 1, giving 0x03. The other six bytes are one match at distance
// 2: position 0xFEE + 2 - 2 = 0xFEE gives 0xEE and the high nibble F, and length 6 - 3 = 3 gives
// the low nibble, so 0xF3.
TEST(CLzssEncoder, OverlappingMatchGivesTheHandWorkedStream) {
  CLzssEncoder encoder;
  Bytes out;
  const std::string text = "ABABABAB";
  ASSERT_EQ(encoder.Encode(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out), 0);
  EXPECT_EQ(out, (Bytes{0x03, 'A', 'B', 0xEE, 0xF3}));
}

TEST(CLzssEncoder, ZerosComeFromTheInitialWindow) {
  CLzssEncoder encoder;
  Bytes out;
  Bytes zeros(18, 0);
  ASSERT_EQ(encoder.Encode(zeros.data(), zeros.size(), out), 0);
  ASSERT_EQ(out.size(), 3u);  // one flag byte and one match of 18
  EXPECT_EQ(out[0], 0x00);
  // Only the length nibble is checked (18 - 3 = 15), because more than one window position yields
  // these zeros.
  EXPECT_EQ(out[2] & 0x0F, 15);
  EXPECT_EQ(DecodeExact(out, 18), zeros);
}

TEST(CLzssEncoder, RoundTripsEveryKindOfInput) {
  std::mt19937 random(99);
  struct Case {
    std::string what;
    Bytes data;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"one byte", {0x7F}},
      {"two bytes", {0, 0}},
      {"zero then data", {0, 0, 'a', 'b', 0, 0, 0, 'a', 'b'}},
      {"zeros longer than the window", Bytes(10000, 0)},
      {"random", lzss_test::Random(70000, 5)},
      {"text", lzss_test::ScriptText(60000)},
      {"picture", lzss_test::Picture(96, 80)},
  };
  // Repeats at exactly the window's reach and one past it.
  for (size_t period : {4095u, 4096u, 4097u}) {
    Bytes block = lzss_test::Random(period, static_cast<unsigned>(period));
    Bytes data;
    for (int i = 0; i < 3; ++i) data.insert(data.end(), block.begin(), block.end());
    cases.push_back({"period " + std::to_string(period), data});
  }
  CLzssEncoder encoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes stream;
    ASSERT_EQ(encoder.Encode(c.data.data(), c.data.size(), stream), 0);
    // Starts at -1 so that the 0 expected below has to come from the decoder.
    int result = -1;
    EXPECT_EQ(DecodeExact(stream, c.data.size(), &result), c.data);
    EXPECT_EQ(result, 0);
  }
}

TEST(CLzssEncoder, DistanceOfExactlyTheWindowIsUsed) {
  // 4096 random bytes, then the same again: each repeat is 4096 back, the window position
  // the decoder is about to write.
  Bytes block = lzss_test::Random(4096, 7);
  Bytes data = block;
  data.insert(data.end(), block.begin(), block.end());
  CLzssEncoder encoder;
  Bytes stream;
  ASSERT_EQ(encoder.Encode(data.data(), data.size(), stream), 0);
  // The first block costs about 4096 + 512 bytes as literals, the second about 228 matches of 2
  // bytes plus 29 flag bytes, near 5093 in all against a limit of 5126. If distance 4096 were out
  // of reach, the second block would be mostly literals too and the stream would come near 9216.
  EXPECT_LT(stream.size(), 4096u + 4096u / 8 + 4096u / 18 * 2 + 64);
  EXPECT_EQ(DecodeExact(stream, data.size()), data);
}

TEST(CLzssEncoder, CompressesAtLeastAsWellAsGreedyLongestMatch) {
  struct Case {
    const char* what;
    Bytes data;
  };
  const Case cases[] = {
      {"text", lzss_test::ScriptText(12000)},
      {"picture", lzss_test::Picture(64, 48)},
      {"random", lzss_test::Random(8000, 3)},
  };
  CLzssEncoder encoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes stream;
    ASSERT_EQ(encoder.Encode(c.data.data(), c.data.size(), stream), 0);
    const size_t greedy = GreedySize(c.data);
    // The stream's size is its cost in bits rounded up to whole bytes, so a parse of least bits
    // cannot be longer in bytes either.
    EXPECT_LE(stream.size(), greedy);
    // Random bytes cost their flag bits and no more.
    EXPECT_LE(stream.size(), c.data.size() + (c.data.size() + 7) / 8);
  }
}

// Encoding the first input again after a different one must give the same bytes; links left in the
// hash heads or chains would change the matches found.
TEST(CLzssEncoder, KeepsNoStateBetweenInputs) {
  CLzssEncoder encoder;
  Bytes a = lzss_test::ScriptText(5000);
  Bytes b = lzss_test::Random(3000, 11);
  Bytes first, again, other;
  encoder.Encode(a.data(), a.size(), first);
  encoder.Encode(b.data(), b.size(), other);
  encoder.Encode(a.data(), a.size(), again);
  EXPECT_EQ(first, again);
  EXPECT_EQ(DecodeExact(other, b.size()), b);
}

}  // namespace
