// Build-time generator of the CP932 tables: asks the C library's iconv for the Unicode code
// point of every CP932 code, and for the canonical CP932 code of every such code point (CP932
// has duplicate codes for some characters; the encoder must pick the one iconv picks).
// Writes a header with two sorted constexpr tables.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

bool Decode(iconv_t cd, const unsigned char* in, size_t len, uint32_t& cp) {
  char* inp = const_cast<char*>(reinterpret_cast<const char*>(in));
  size_t inLeft = len;
  uint32_t out[4] = {};
  char* outp = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return false;
  if (sizeof out - outLeft != 4) return false;
  cp = out[0];
  return true;
}

bool Encode(iconv_t cd, uint32_t cp, std::vector<unsigned char>& code) {
  char* inp = reinterpret_cast<char*>(&cp);
  size_t inLeft = 4;
  char out[8] = {};
  char* outp = out;
  size_t outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) return false;
  code.assign(out, out + (sizeof out - outLeft));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.h\n", argv[0]);
    return 2;
  }
  iconv_t dec = iconv_open("UTF-32LE", "CP932");
  iconv_t enc = iconv_open("CP932", "UTF-32LE");
  if (dec == reinterpret_cast<iconv_t>(-1) || enc == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "cp932gen: iconv has no CP932\n");
    return 1;
  }
  std::map<uint16_t, uint32_t> decode;  // double-byte code -> code point
  std::map<uint32_t, uint16_t> encode;  // code point -> canonical code
  for (unsigned b = 0; b < 0x100; ++b) {
    unsigned char c = static_cast<unsigned char>(b);
    uint32_t cp;
    if (Decode(dec, &c, 1, cp)) {
      std::vector<unsigned char> code;
      if (Encode(enc, cp, code) && code.size() == 1 && code[0] == c) encode[cp] = static_cast<uint16_t>(c);
    }
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      unsigned char in[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      uint32_t cp;
      if (!Decode(dec, in, 2, cp)) continue;
      decode[static_cast<uint16_t>(lead << 8 | trail)] = cp;
      std::vector<unsigned char> code;
      if (Encode(enc, cp, code) && code.size() == 2) encode[cp] = static_cast<uint16_t>(code[0] << 8 | code[1]);
    }
  }
  FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(f, "// Generated at build time from the C library's iconv. Do not edit.\n#pragma once\n\n");
  std::fprintf(f, "#include <cstddef>\n#include <cstdint>\n\nnamespace cp932::table {\n\n");
  std::fprintf(f, "struct Encoding {\n  char32_t codePoint;\n  uint16_t code;  // one byte when below 0x100\n};\n\n");
  std::fprintf(f, "inline constexpr size_t kEncodingCount = %zu;\n", encode.size());
  std::fprintf(f, "inline constexpr Encoding kEncodings[kEncodingCount] = {\n");
  for (auto& [cp, code] : encode) std::fprintf(f, "{0x%X,0x%X},\n", cp, code);
  std::fprintf(f, "};\n\nstruct Decoding {\n  uint16_t code;\n  char32_t codePoint;\n};\n\n");
  std::fprintf(f, "inline constexpr size_t kDecodingCount = %zu;\n", decode.size());
  std::fprintf(f, "inline constexpr Decoding kDecodings[kDecodingCount] = {\n");
  for (auto& [code, cp] : decode) std::fprintf(f, "{0x%X,0x%X},\n", code, cp);
  std::fprintf(f, "};\n\n}  // namespace cp932::table\n");
  std::fclose(f);
  iconv_close(dec);
  iconv_close(enc);
  return 0;
}
