#include "framework/archive/CLzssEncoder.h"

#include <algorithm>

namespace {

constexpr uint32_t kLiteralBits = 9;
constexpr uint32_t kMatchBits = 17;
constexpr unsigned kHashBits = 16;

uint32_t Hash3(const BYTE* p) {
  uint32_t value = p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
  return (value * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

void CLzssEncoder::Insert(size_t position) {
  uint32_t hash = Hash3(&m_text[position]);
  m_chain[position % kChainSize] = m_head[hash];
  m_head[hash] = static_cast<int32_t>(position);
}

void CLzssEncoder::FindMatches(size_t size) {
  const size_t base = kWindowSize;
  const size_t end = base + size;
  m_head.assign(size_t{1} << kHashBits, -1);
  m_chain.assign(kChainSize, -1);
  // Of the initial zeros only the last kMaxMatch matter: a zero run that a match could take
  // from further back it can take from there as well, and from closer by.
  for (size_t p = base - kMaxMatch; p < base; ++p) {
    if (p + 2 < end) Insert(p);
  }
  for (size_t p = base; p < end; ++p) {
    const size_t maxLength = std::min(kMaxMatch, end - p);
    size_t best = 0;
    size_t bestDistance = 0;
    if (maxLength >= kMinMatch) {
      const BYTE* ahead = &m_text[p];
      int32_t candidate = m_head[Hash3(ahead)];
      const size_t lowest = p - kWindowSize;
      while (candidate >= 0 && static_cast<size_t>(candidate) >= lowest) {
        const BYTE* back = &m_text[candidate];
        // Reading past `p` is reading the match's own output: an overlapping match.
        if (back[best] == ahead[best]) {
          size_t length = 0;
          while (length < maxLength && back[length] == ahead[length]) ++length;
          if (length > best) {
            best = length;
            bestDistance = p - static_cast<size_t>(candidate);
            if (best == maxLength) break;
          }
        }
        int32_t next = m_chain[static_cast<size_t>(candidate) % kChainSize];
        if (next >= candidate) break;
        candidate = next;
      }
      Insert(p);
    }
    m_length[p - base] = static_cast<uint8_t>(best >= kMinMatch ? best : 0);
    m_distance[p - base] = static_cast<uint16_t>(bestDistance);
  }
}

int CLzssEncoder::Encode(const BYTE* data, size_t size, std::vector<BYTE>& out) {
  out.clear();
  if (size > kMaxInput) return 1;
  if (size == 0) return 0;
  m_text.assign(kWindowSize, 0);
  m_text.insert(m_text.end(), data, data + size);
  m_length.resize(size);
  m_distance.resize(size);
  FindMatches(size);

  // Least cost from each position to the end; a match of the longest length also offers
  // every shorter length from 3 up, at the same distance.
  m_cost.resize(size + 1);
  m_step.resize(size);
  m_cost[size] = 0;
  for (size_t i = size; i-- > 0;) {
    uint32_t cost = kLiteralBits + m_cost[i + 1];
    uint8_t step = 1;
    for (size_t length = kMinMatch; length <= m_length[i]; ++length) {
      uint32_t c = kMatchBits + m_cost[i + length];
      if (c <= cost) {
        cost = c;
        step = static_cast<uint8_t>(length);
      }
    }
    m_cost[i] = cost;
    m_step[i] = step;
  }

  out.reserve(size + size / 8 + 1);
  size_t flagAt = 0;
  unsigned bit = 8;
  for (size_t i = 0; i < size;) {
    if (bit == 8) {
      flagAt = out.size();
      out.push_back(0);
      bit = 0;
    }
    const size_t step = m_step[i];
    if (step == 1) {
      out[flagAt] = static_cast<BYTE>(out[flagAt] | (1u << bit));
      out.push_back(m_text[kWindowSize + i]);
    } else {
      // The window position that last held output byte i - distance (negative: the zeros).
      const uint32_t position = static_cast<uint32_t>(0xFEE + i - m_distance[i]) & 0xFFF;
      out.push_back(static_cast<BYTE>(position & 0xFF));
      out.push_back(static_cast<BYTE>(((position >> 4) & 0xF0) | (step - kMinMatch)));
    }
    i += step;
    ++bit;
  }
  return 0;
}
