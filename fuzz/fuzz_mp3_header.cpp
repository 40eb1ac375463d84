// Fuzzes the MP3 reader (ID3 tags, the first frame header) on arbitrary files, and then the
// conversion of what it accepts through the compression manager, which must find its frames
// in whatever follows.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/sound/CAcm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  uint8_t* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  if (size) std::memcpy(copy, data, size);
  Mp3Layout layout{};
  int r = CAcm::ReadMp3(copy, static_cast<DWORD>(size), &layout);
  if (r == 0) {
    if (static_cast<uint64_t>(layout.sourceOffset) + layout.sourceLength > size) __builtin_trap();
    if (layout.format.nBlockSize == 0 || layout.format.wfx.nAvgBytesPerSec == 0) __builtin_trap();
    CAcm acm;
    if (acm.Open(copy, static_cast<DWORD>(size)) == 0) {
      std::vector<BYTE> pcm(acm.GetDestinationSize());
      if (acm.Convert(pcm.data()) == 0 && acm.GetConvertedSize() > pcm.size()) __builtin_trap();
    }
  } else if (r != 1 && r != 5 && r != 6 && r != 7 && r != 8) {
    __builtin_trap();
  }
  std::free(copy);
  return 0;
}
