// Tests only: reference pictures as 8-bit grey-and-alpha PNG files with uncompressed (stored)
// deflate blocks, the one form Write makes and Read takes. Enough for small golden pictures
// kept in the tree without a compression library.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace grey_alpha_png {

// CRC-32, one bit at a time, low bit first. The complement on entry and exit lets an earlier
// result be passed back as crc to carry on over further bytes.
inline uint32_t Crc(const uint8_t* data, size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
    // goes in without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// Most significant byte first, as PNG wants: 0x00000102 goes out as 00 00 01 02.
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

inline uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The length counts the body alone, while the checksum covers type and body, hence the joined
// copy.
inline void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  Put32(out, static_cast<uint32_t>(body.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  Put32(out, Crc(typed.data(), typed.size()));
}

// pixels: width x height pairs of grey, alpha, rows top-down.
inline bool Write(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels) {
  // Each row gains a filter byte, so raw ends up height * (2 * width + 1) bytes long; pixels must
  // hold at least width * height * 2.
  std::vector<uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), pixels.begin() + static_cast<ptrdiff_t>(y) * width * 2,
               pixels.begin() + static_cast<ptrdiff_t>(y + 1) * width * 2);
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  // A stored block has a 16-bit length, so 70000 bytes become one block of 65535 and a final one
  // of 4465. The at == 0 test lets empty input still produce its one final block.
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    z.push_back(at + n >= raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<ptrdiff_t>(at), raw.begin() + static_cast<ptrdiff_t>(at + n));
    if (n == 0) break;
  }
  // Adler-32 of the unpacked bytes, which closes the zlib stream.
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  Put32(z, b << 16 | a);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Put32(header, static_cast<uint32_t>(width));
  Put32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 4, 0, 0, 0});  // 8-bit grey and alpha
  Chunk(out, "IHDR", header);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

// false for anything but what Write makes.
inline bool Read(const std::string& path, int* width, int* height, std::vector<uint8_t>* pixels) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, body 13, CRC 4). A file
  // that cannot be opened reads as empty and fails here.
  if (in.size() < 8 + 25) return false;
  size_t at = 8;
  std::vector<uint8_t> z;
  // Twelve bytes are a chunk's length, type and CRC. Having them in hand keeps the subtraction
  // below from wrapping.
  while (at + 12 <= in.size()) {
    const uint32_t n = Get32(&in[at]);
    if (n > in.size() - at - 12) return false;
    const std::string type(in.begin() + static_cast<ptrdiff_t>(at + 4), in.begin() + static_cast<ptrdiff_t>(at + 8));
    const uint8_t* body = &in[at + 8];
    if (type == "IHDR") {
      if (n != 13 || body[8] != 8 || body[9] != 4) return false;
      *width = static_cast<int>(Get32(body));
      *height = static_cast<int>(Get32(body + 4));
    } else if (type == "IDAT") {
      z.insert(z.end(), body, body + n);
    }
    at += 12 + n;
  }
  std::vector<uint8_t> raw;
  // Starts past the two zlib header bytes; the loop ends at the block marked final, before the
  // Adler sum.
  size_t p = 2;
  for (;;) {
    // Five bytes make a stored block's header; the type bits under mask 6 are 0 for stored.
    if (p + 5 > z.size() || (z[p] & 6) != 0) return false;
    const bool last = z[p] & 1;
    const size_t n = z[p + 1] | static_cast<size_t>(z[p + 2]) << 8;
    p += 5;
    if (p + n > z.size()) return false;
    raw.insert(raw.end(), z.begin() + static_cast<ptrdiff_t>(p), z.begin() + static_cast<ptrdiff_t>(p + n));
    p += n;
    if (last) break;
  }
  const size_t row = static_cast<size_t>(*width) * 2 + 1;
  // The exact size match keeps the row indexing below inside raw. By now *width and *height may
  // have changed even if the result is false, while *pixels has not.
  if (*width <= 0 || *height <= 0 || raw.size() != row * static_cast<size_t>(*height)) return false;
  pixels->clear();
  for (int y = 0; y < *height; ++y) {
    if (raw[row * y] != 0) return false;
    pixels->insert(pixels->end(), raw.begin() + static_cast<ptrdiff_t>(row * y + 1),
                   raw.begin() + static_cast<ptrdiff_t>(row * (y + 1)));
  }
  return true;
}

}  // namespace grey_alpha_png
