// Little-endian fields of the stored object records, one byte at a time so that neither the
// host's byte order nor its alignment matters.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/base/Types.h"

namespace le {

inline uint32_t GetU32(const BYTE* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
inline int32_t GetI32(const BYTE* p) { return static_cast<int32_t>(GetU32(p)); }
inline void PutU32(BYTE* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}
inline void PutI32(BYTE* p, int32_t v) { PutU32(p, static_cast<uint32_t>(v)); }

inline double GetF64(const BYTE* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
inline void PutF64(BYTE* p, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<BYTE>(bits >> (8 * i));
}

// A stored double is taken only when it is a number within the limit: the drawing turns such
// values into pixel positions and blit steps.
inline bool FiniteWithin(double v, double limit) { return std::isfinite(v) && std::fabs(v) <= limit; }

}  // namespace le
