// Tests only: fields put by hand into the byte arrays that the layout tests read.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/base/Types.h"

namespace layout_bytes {

inline void Put32(std::vector<BYTE>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
}

inline void PutDouble(std::vector<BYTE>& b, size_t at, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<BYTE>(bits >> (8 * i));
}

}  // namespace layout_bytes
