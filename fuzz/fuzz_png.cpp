// Fuzzes the PNG reader: the input is decoded as a PNG picture held in memory, and a picture
// that loads has every byte of its rows and its plane read. libpng checks the CRC of every
// chunk, so the mutator writes the CRCs again after each mutation (otherwise nearly every
// mutant would stop at its first chunk), and starts from small pictures of the forms the
// reader transforms: palette with tRNS, 16-bit grey, interlaced RGBA, 1-bit grey, RGB with a
// colour key, 16-bit grey with alpha.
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
using picture_test::PngPicture;

Bytes Rows(PngPicture& picture, size_t rowBytes) {
  for (int y = 0; y < picture.height; ++y) {
    Bytes row(rowBytes);
    for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(i * 37 + y * 11);
    picture.rows.push_back(row);
  }
  return picture_test::Png(picture);
}

Bytes Seed(unsigned kind) {
  PngPicture s;
  s.width = 5;
  s.height = 4;
  switch (kind % 6) {
    case 0:
      s.colorType = PNG_COLOR_TYPE_PALETTE;
      s.palette = {{1, 2, 3}, {40, 50, 60}, {0, 255, 0}, {9, 9, 9}};
      s.paletteAlpha = {0, 128, 255};
      s.depth = 2;
      return Rows(s, 2);
    case 1:
      s.colorType = PNG_COLOR_TYPE_GRAY;
      s.depth = 16;
      return Rows(s, 10);
    case 2:
      s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
      s.interlaced = true;
      return Rows(s, 20);
    case 3:
      s.colorType = PNG_COLOR_TYPE_GRAY;
      s.depth = 1;
      return Rows(s, 1);
    case 4:
      s.colorType = PNG_COLOR_TYPE_RGB;
      s.greyKey = true;
      s.key.red = 37;
      return Rows(s, 15);
    default:
      s.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
      s.depth = 16;
      return Rows(s, 20);
  }
}

uint32_t Crc(const uint8_t* p, size_t n) {
  static uint32_t table[256];
  static bool built = false;
  if (!built) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    built = true;
  }
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Writes the CRC of every whole chunk after the signature.
void FixCrcs(uint8_t* data, size_t size) {
  size_t at = 8;
  while (at + 12 <= size) {
    uint32_t length = static_cast<uint32_t>(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
    if (length > size - at - 12) break;
    uint32_t crc = Crc(data + at + 4, length + 4);
    uint8_t* out = data + at + 8 + length;
    out[0] = static_cast<uint8_t>(crc >> 24);
    out[1] = static_cast<uint8_t>(crc >> 16);
    out[2] = static_cast<uint8_t>(crc >> 8);
    out[3] = static_cast<uint8_t>(crc);
    at += 12 + length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzPictureDecode(data, size, 0); }

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  if (size < 8 || std::memcmp(data, "\x89PNG", 4) != 0 || seed % 32 == 0) {
    Bytes s = Seed(seed / 32);
    if (s.size() <= maxSize) {
      std::memcpy(data, s.data(), s.size());
      return s.size();
    }
  }
  size_t n = LLVMFuzzerMutate(data, size, maxSize);
  FixCrcs(data, n);
  return n;
}
