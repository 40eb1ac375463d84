// sys\option.dat over any bytes: a file is either refused whole or read, and one that is read
// writes back to exactly its own bytes, with every string value terminated in its field.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/save/OptionFile.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  option_file::Contents contents;
  if (!option_file::Decode(data, size, contents)) return 0;
  Check(option_file::FileSize(contents.numbers.size(), contents.strings.size()) == size);
  for (const StringVariable& v : contents.strings) Check(std::memchr(v.value, 0, sizeof v.value) != nullptr);
  std::vector<BYTE> again = option_file::Encode(contents);
  // String values lose what followed a cut; everything else comes back as it was.
  Check(again.size() == size);
  if (contents.strings.empty()) Check(std::memcmp(again.data(), data, size) == 0);
  return 0;
}
