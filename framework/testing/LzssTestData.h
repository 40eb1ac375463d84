// Test and benchmark inputs shaped like the archives' real contents: script text in CP932,
// 24-bit BMP pictures with gradients and shapes, and random bytes.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/base/Cp932.h"

namespace lzss_test {

inline std::vector<uint8_t> Random(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out(size);
  for (uint8_t& b : out) b = static_cast<uint8_t>(random());
  return out;
}

// Lines of a script: speakers, quoted speech, tags and comments, in CP932 with CR LF.
inline std::vector<uint8_t> ScriptText(size_t size, unsigned seed = 1) {
  const char* speakers[] = {u8"【葵】"_sj, u8"【湊】"_sj, u8"【先生】"_sj, ""};
  const char* words[] = {u8"今日は"_sj, u8"雨が"_sj, u8"降って"_sj, u8"いる。"_sj, u8"どうして"_sj,
                         u8"そんな顔を"_sj, u8"するの？"_sj, u8"……"_sj, u8"図書館で"_sj, u8"待ってる。"_sj,
                         u8"ありがとう"_sj, u8"また明日"_sj, "Corvinwick", u8"、"_sj};
  const char* tags[] = {"<KW>", "<ImageLoad 3,bg_room01>", "<SoundPlay 2>", "<Wait 30>", "// comment"};
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) {
    if (random() % 4 == 0) {
      text += tags[random() % 5];
      text += "\r\n";
      continue;
    }
    text += speakers[random() % 4];
    text += "\r\n";
    text += u8"「"_sj;
    const unsigned n = 2 + random() % 6;
    for (unsigned i = 0; i < n; ++i) text += words[random() % 14];
    text += u8"」"_sj;
    text += "<KW>\r\n";
  }
  text.resize(size);
  return std::vector<uint8_t>(text.begin(), text.end());
}

// A 24-bit bottom-up BMP: a vertical gradient with a few flat discs, the kind of picture
// the generated sample art is made of.
inline std::vector<uint8_t> Picture(int width, int height) {
  const int stride = (width * 3 + 3) & ~3;
  const uint32_t dataSize = static_cast<uint32_t>(stride * height);
  std::vector<uint8_t> out(54 + dataSize, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, 54 + dataSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  out[26] = 1;
  out[28] = 24;
  put32(34, dataSize);
  struct Disc {
    int x, y, r;
    uint8_t b, g, r8;
  };
  const Disc discs[] = {{width / 3, height / 2, height / 4, 40, 90, 200},
                        {2 * width / 3, height / 3, height / 5, 220, 200, 60}};
  for (int y = 0; y < height; ++y) {
    uint8_t* row = out.data() + 54 + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      uint8_t b = static_cast<uint8_t>(120 + y * 100 / height), g = static_cast<uint8_t>(60 + y * 80 / height),
              r = static_cast<uint8_t>(30 + x * 40 / width);
      for (const Disc& d : discs) {
        if ((x - d.x) * (x - d.x) + (y - d.y) * (y - d.y) <= d.r * d.r) {
          b = d.b;
          g = d.g;
          r = d.r8;
        }
      }
      row[3 * x] = b;
      row[3 * x + 1] = g;
      row[3 * x + 2] = r;
    }
  }
  return out;
}

}  // namespace lzss_test
