// Fuzzes the BMP reader: the input is decoded as a BMP picture held in memory, and a picture
// that loads has every byte of its rows and its plane read. The mutator starts from small
// well-formed pictures of each accepted form (24-bit, 24-bit with a plane, 32-bit, 32-bit with
// masks), so that the mutations reach the rows and not only the headers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/image/CDIB.h"
#include "framework/testing/PictureTestData.h"

#include "PictureFuzzing.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

using picture_test::Bytes;
using picture_test::Rgb;

Bytes Seed(unsigned kind) {
  auto pixel = [](int x, int y) { return Rgb{static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60), 200}; };
  auto alpha = [](int x, int y) { return static_cast<uint8_t>(x + y * 8); };
  switch (kind % 4) {
    case 0:
      return picture_test::Bmp24(5, 3, pixel);
    case 1:
      return picture_test::Bmp24(3, 4, pixel, alpha);
    case 2:
      return picture_test::Bmp32(3, 2, pixel, alpha);
    default: {
      Bytes b = picture_test::Bmp32(2, 2, pixel, alpha);
      Bytes masks(12, 0);
      picture_test::Put32(masks, 0, 0xFF0000);
      picture_test::Put32(masks, 4, 0xFF00);
      picture_test::Put32(masks, 8, 0xFF);
      b.insert(b.begin() + 54, masks.begin(), masks.end());
      picture_test::Put32(b, 10, 66);
      picture_test::Put32(b, 30, BI_BITFIELDS);
      return b;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzPictureDecode(data, size, 1); }

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  if (size < 54 || seed % 32 == 0) {
    Bytes s = Seed(seed / 32);
    if (s.size() <= maxSize) {
      std::memcpy(data, s.data(), s.size());
      return s.size();
    }
  }
  return LLVMFuzzerMutate(data, size, maxSize);
}
