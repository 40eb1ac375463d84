/*
 * Encodes the option contents into one buffer and decodes them again, both walking a pointer
 * through counts, numbers, strings, settings and seen bits in that order. FileSize ties the two
 * together: Encode allocates by it and Decode demands it.
 */
#include "game/save/OptionFile.h"

#include <cstring>

#include "game/save/LittleEndian.h"
#include "game/save/VariableRecords.h"

namespace option_file {

uint64_t FileSize(uint64_t numbers, uint64_t strings) {
  return kCountsSize + numbers * variable_records::kNumberSize + strings * variable_records::kStringSize +
         kSettingsSize + kSeenBitsSize;
}

std::vector<BYTE> Encode(const Contents& c) {
  // Sized once up front, so the steps below must advance p by exactly what FileSize counted.
  std::vector<BYTE> out(static_cast<size_t>(FileSize(c.numbers.size(), c.strings.size())), 0);
  BYTE* p = out.data();
  little_endian::PutU32(p, static_cast<uint32_t>(c.numbers.size()));
  little_endian::PutU32(p + 4, static_cast<uint32_t>(c.strings.size()));
  p += kCountsSize;
  for (const NumberVariable& v : c.numbers) {
    variable_records::WriteNumber(p, v);
    p += variable_records::kNumberSize;
  }
  for (const StringVariable& v : c.strings) {
    variable_records::WriteString(p, v);
    p += variable_records::kStringSize;
  }
  for (int value : c.settings) {
    little_endian::PutInt(p, value);
    p += 4;
  }
  std::memcpy(p, c.seen, kSeenBitsSize);
  return out;
}

int Decode(const BYTE* data, size_t size, Contents& out) {
  if (!data || size < kCountsSize) return 0;
  uint32_t a = little_endian::GetU32(data), b = little_endian::GetU32(data + 4);
  // With both counts zero the size must be 8 + 352 + 126 = 486. Passing this test also bounds the
  // reserves and reads below by the real data.
  if (FileSize(a, b) != size) return 0;
  Contents c;
  const BYTE* p = data + kCountsSize;
  c.numbers.reserve(a);
  for (uint32_t i = 0; i < a; ++i, p += variable_records::kNumberSize) c.numbers.push_back(variable_records::ReadNumber(p));
  c.strings.reserve(b);
  for (uint32_t i = 0; i < b; ++i, p += variable_records::kStringSize) c.strings.push_back(variable_records::ReadString(p));
  for (int& value : c.settings) {
    value = little_endian::GetInt(p);
    p += 4;
  }
  std::memcpy(c.seen, p, kSeenBitsSize);
  // Replaces out only once everything has been read.
  out = std::move(c);
  return 1;
}

}  // namespace option_file
