// The LZSS encoder of the archive format, the inverse of CArchiveFile::DecodeLzss: a
// 4096-byte window that starts as zeros and is written from 0xFEE, one flag bit per item from
// bit 0 of each flag byte (1 = a literal byte, 0 = a match of 3 to 18 bytes given as a 12-bit
// window position and a 4-bit length - 3).
//
// Matches may overlap the bytes they produce and may reach back into the window's initial
// zeros. The parse is optimal for this format's costs (9 bits a literal, 17 bits a match)
// over the longest match at every position, so the output is never longer than a greedy
// longest-match encoder's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

class CLzssEncoder {
 public:
  static constexpr size_t kWindowSize = 4096;
  static constexpr size_t kMinMatch = 3;
  static constexpr size_t kMaxMatch = 18;

  // Inputs are limited to what the positions of the working tables can count.
  static constexpr size_t kMaxInput = 0x7FFF0000;

  // Replaces `out` with the encoded stream of `size` bytes; an empty input gives an empty
  // stream. Answers 0, or 1 (and an empty `out`) when the input is larger than kMaxInput.
  // The working tables are kept between calls.
  int Encode(const BYTE* data, size_t size, std::vector<BYTE>& out);

 private:
  // Larger than the window, so that no link within reach is overwritten.
  static constexpr size_t kChainSize = 2 * kWindowSize;

  void FindMatches(size_t size);
  void Insert(size_t position);

  // The input after kWindowSize zeros, so that the window's initial zeros are plain bytes
  // that matches can reach.
  std::vector<BYTE> m_text;
  std::vector<int32_t> m_head;
  std::vector<int32_t> m_chain;
  // Per input position: the longest match's length (0 when below kMinMatch) and its
  // distance back (1 to 4096).
  std::vector<uint8_t> m_length;
  std::vector<uint16_t> m_distance;
  // Per input position: the least cost in bits of encoding the rest, and the length of the
  // item that achieves it (1 = literal).
  std::vector<uint32_t> m_cost;
  std::vector<uint8_t> m_step;
};
