// Fuzzes the Ogg Vorbis opener over memory callbacks on arbitrary files, and a few reads of
// what it opens: to the end, looping back to the start and to a loop point.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/sound/COggVorbis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  uint8_t* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  if (size) std::memcpy(copy, data, size);
  COggVorbis ogg;
  int r = ogg.Open(copy, static_cast<DWORD>(size));
  if (r == 0) {
    const WAVEFORMATEX* f = ogg.GetFormat();
    if (!f || f->nBlockAlign == 0 || f->nAvgBytesPerSec == 0) __builtin_trap();
    std::vector<BYTE> pcm(64 * 1024);
    // (loop, loop start in ms): to the end, then back to 10 ms, then back to sample 0.
    const int modes[3][2] = {{0, 0}, {0, 10}, {1, 0}};
    for (const auto& mode : modes) {
      ogg.SetLoopStart(static_cast<DWORD>(mode[1]));
      int read = ogg.Read(pcm.data(), static_cast<DWORD>(pcm.size()), mode[0]);
      if (read != 0 && read != 1 && read != 99) __builtin_trap();
    }
  } else if (r != 1 && r != 2 && r != 3) {
    __builtin_trap();
  }
  std::free(copy);
  return 0;
}
