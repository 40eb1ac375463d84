// sys\option.dat, the system data that outlives every game, with no header, version or
// checksum (integers little-endian):
//   int a, int b (offsets 0 and 4): the numbers of number and of string variables;
//   a number records of 48 bytes, then b string records of 292 bytes, from offset 8;
//   the settings, 88 ints (352 bytes);
//   the seen event pictures, 126 bytes.
// Reading is all or nothing: a file whose size is not exactly what its counts make is
// damaged and gives nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/data/CVariableManager.h"
#include "platform/base/Types.h"

namespace option_file {

inline constexpr size_t kCountsSize = 8;
inline constexpr int kSettingCount = 88;
inline constexpr size_t kSettingsSize = kSettingCount * 4;
inline constexpr size_t kSeenBitsSize = 126;

struct Contents {
  std::vector<NumberVariable> numbers;
  std::vector<StringVariable> strings;
  int settings[kSettingCount] = {};
  BYTE seen[kSeenBitsSize] = {};
};

// The size of a file with these counts; 64 bits, so that counts read from a file cannot wrap.
uint64_t FileSize(uint64_t numbers, uint64_t strings);
std::vector<BYTE> Encode(const Contents& contents);
// 1 with the file's contents; 0 for a damaged file (out is then untouched).
int Decode(const BYTE* data, size_t size, Contents& out);

}  // namespace option_file
