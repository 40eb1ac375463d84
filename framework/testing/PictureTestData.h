// Test support: picture files built in memory byte by byte (BMP) or with libpng's writer
// (PNG), so that each test states exactly what the file holds.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace picture_test {

using Bytes = std::vector<uint8_t>;

struct Rgb {
  uint8_t r, g, b;
};

inline void Put16(Bytes& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(Bytes& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The 54 header bytes of a BMP file with a 40-byte info header.
inline Bytes BmpHeader(int32_t width, int32_t height, int bitCount, uint32_t pixelOffset, uint16_t reserved1 = 0,
                       uint32_t compression = 0) {
  Bytes out(54, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put16(out, 6, reserved1);
  Put32(out, 10, pixelOffset);
  Put32(out, 14, 40);
  Put32(out, 18, static_cast<uint32_t>(width));
  Put32(out, 22, static_cast<uint32_t>(height));
  Put16(out, 26, 1);
  Put16(out, 28, static_cast<uint32_t>(bitCount));
  Put32(out, 30, compression);
  return out;
}

// A 24-bit BMP: rows bottom-up, each padded to 4 bytes; with a plane function, bfReserved1 is
// 1 and width x height plane bytes follow the rows, bottom-up and unpadded.
inline Bytes Bmp24(int width, int height, const std::function<Rgb(int, int)>& pixel,
                   const std::function<uint8_t(int, int)>& plane = nullptr) {
  Bytes out = BmpHeader(width, height, 24, 54, plane ? 1 : 0);
  size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  for (int row = height - 1; row >= 0; --row) {
    Bytes line(stride, 0);
    for (int x = 0; x < width; ++x) {
      Rgb c = pixel(x, row);
      line[x * 3] = c.b;
      line[x * 3 + 1] = c.g;
      line[x * 3 + 2] = c.r;
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  if (plane) {
    for (int row = height - 1; row >= 0; --row) {
      for (int x = 0; x < width; ++x) out.push_back(plane(x, row));
    }
  }
  Put32(out, 2, static_cast<uint32_t>(out.size()));
  return out;
}

// A 32-bit BMP: rows bottom-up of blue, green, red, alpha.
inline Bytes Bmp32(int width, int height, const std::function<Rgb(int, int)>& pixel,
                   const std::function<uint8_t(int, int)>& alpha) {
  Bytes out = BmpHeader(width, height, 32, 54);
  for (int row = height - 1; row >= 0; --row) {
    for (int x = 0; x < width; ++x) {
      Rgb c = pixel(x, row);
      out.insert(out.end(), {c.b, c.g, c.r, alpha(x, row)});
    }
  }
  Put32(out, 2, static_cast<uint32_t>(out.size()));
  return out;
}

// What libpng's writer is given: samples of `depth` bits per channel, packed as PNG stores
// them (big-endian 16-bit samples, sub-byte samples packed from the top bit), row by row.
struct PngPicture {
  int width = 1;
  int height = 1;
  int colorType = PNG_COLOR_TYPE_RGB;
  int depth = 8;
  bool interlaced = false;
  std::vector<Bytes> rows;
  std::vector<png_color> palette;
  Bytes paletteAlpha;                 // tRNS of a palette picture
  bool greyKey = false;               // tRNS of a grey or RGB picture
  png_color_16 key{};
};

inline void AppendToBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

inline void NoFlush(png_structp) {}

inline Bytes Png(const PngPicture& picture) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Bytes();
  }
  png_set_write_fn(png, &out, AppendToBytes, NoFlush);
  png_set_IHDR(png, info, picture.width, picture.height, picture.depth, picture.colorType,
               picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!picture.palette.empty()) {
    png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
  }
  if (!picture.paletteAlpha.empty()) {
    png_set_tRNS(png, info, picture.paletteAlpha.data(), static_cast<int>(picture.paletteAlpha.size()), nullptr);
  }
  if (picture.greyKey) {
    png_color_16 key = picture.key;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  for (const Bytes& r : picture.rows) rows.push_back(const_cast<png_bytep>(r.data()));
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// An 8-bit RGBA picture of the given pixels.
inline Bytes PngRgba(int width, int height, const std::function<Rgb(int, int)>& pixel,
                     const std::function<uint8_t(int, int)>& alpha, bool interlaced = false) {
  PngPicture picture;
  picture.width = width;
  picture.height = height;
  picture.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  picture.interlaced = interlaced;
  for (int y = 0; y < height; ++y) {
    Bytes row;
    for (int x = 0; x < width; ++x) {
      Rgb c = pixel(x, y);
      row.insert(row.end(), {c.r, c.g, c.b, alpha(x, y)});
    }
    picture.rows.push_back(row);
  }
  return Png(picture);
}

}  // namespace picture_test
