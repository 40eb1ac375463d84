// Fuzzes the LZSS decoder on arbitrary streams into a buffer of exactly the asked size, and
// the encoder and decoder together: whatever the encoder makes of the input must decode back
// to it exactly.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/archive/CArchiveFile.h"
#include "framework/archive/CLzssEncoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes ask for the decoded size: up to 256 KiB, past the 4 KiB window.
  const DWORD asked = (static_cast<DWORD>(data[0]) | (static_cast<DWORD>(data[1]) << 8)) * 4;
  const uint8_t* stream = data + 2;
  const DWORD streamSize = static_cast<DWORD>(size - 2);
  // Copies of exactly their sizes, so that AddressSanitizer sees a read or write past either.
  uint8_t* source = static_cast<uint8_t*>(std::malloc(streamSize ? streamSize : 1));
  uint8_t* out = static_cast<uint8_t*>(std::malloc(asked ? asked : 1));
  if (streamSize) std::memcpy(source, stream, streamSize);
  CArchiveFile::DecodeLzss(source, streamSize, out, asked);
  std::free(out);
  std::free(source);

  static CLzssEncoder encoder;
  std::vector<BYTE> encoded;
  if (encoder.Encode(data, size, encoded) != 0) __builtin_trap();
  uint8_t* back = static_cast<uint8_t*>(std::malloc(size));
  uint8_t* copy = static_cast<uint8_t*>(std::malloc(encoded.size() ? encoded.size() : 1));
  if (!encoded.empty()) std::memcpy(copy, encoded.data(), encoded.size());
  int result = CArchiveFile::DecodeLzss(copy, static_cast<DWORD>(encoded.size()), back, static_cast<DWORD>(size));
  if (result != 0 || std::memcmp(back, data, size) != 0) __builtin_trap();
  std::free(copy);
  std::free(back);
  return 0;
}
