// Fuzzes the RIFF WAVE reader (and the RIFF reader of the platform beneath it) on arbitrary
// files: whatever it accepts, its format record and "data" must lie inside what it was given.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/sound/CRiffWave.h"
#include "platform/mm/Multimedia.h"

namespace {

// Walks every chunk of the file and of its first RIFF form.
void Walk(const uint8_t* data, size_t size) {
  MMIOINFO info{};
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = reinterpret_cast<char*>(const_cast<uint8_t*>(data));
  info.cchBuffer = static_cast<LONG>(size);
  HMMIO file = mmioOpenA(nullptr, &info, MMIO_READ);
  if (!file) return;
  MMCKINFO riff{};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  if (mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR) {
    MMCKINFO ck{};
    for (int i = 0; i < 64 && mmioDescend(file, &ck, &riff, 0) == MMSYSERR_NOERROR; ++i) {
      if (ck.dwDataOffset > size) __builtin_trap();
      mmioAscend(file, &ck, 0);
    }
  }
  mmioClose(file, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  // A copy of exactly the input's size, so that AddressSanitizer sees a read past it.
  uint8_t* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  if (size) std::memcpy(copy, data, size);
  Walk(copy, size);
  CRiffWave wave;
  if (wave.Open(copy, static_cast<DWORD>(size)) == 0) {
    const WAVEFORMATEX* f = wave.GetFormat();
    const uint8_t* extra = reinterpret_cast<const uint8_t*>(f) + sizeof(WAVEFORMATEX);
    unsigned sum = 0;
    for (WORD i = 0; i < f->cbSize; ++i) sum += extra[i];
    const uint8_t* begin = wave.GetData();
    if (begin < copy || begin + wave.GetDataSize() > copy + size) __builtin_trap();
    for (DWORD i = 0; i < wave.GetDataSize(); ++i) sum += begin[i];
    if (sum == 0xFFFFFFFFu) std::abort();  // keeps the reads
  }
  std::free(copy);
  return 0;
}
