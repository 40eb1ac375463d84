// Little-endian integers in stored records, byte by byte whatever the machine.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

namespace little_endian {

inline void PutU32(BYTE* p, uint32_t v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
  p[2] = static_cast<BYTE>(v >> 16);
  p[3] = static_cast<BYTE>(v >> 24);
}
inline uint32_t GetU32(const BYTE* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
inline void PutInt(BYTE* p, int v) { PutU32(p, static_cast<uint32_t>(v)); }
inline int GetInt(const BYTE* p) { return static_cast<int>(GetU32(p)); }

}  // namespace little_endian
