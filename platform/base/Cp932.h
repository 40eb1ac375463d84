// CP932 (Shift-JIS) text: the one encoding of every text the system handles.
//
// Japanese literals are written readably as UTF-8 in the source and become CP932 bytes at
// compile time: u8"既にゲームが起動されています。"_sj is a const char* to a static CP932
// string. A character that CP932 lacks (U+301C WAVE DASH, say) fails to compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Cp932Table.h"

namespace cp932 {

// Lead bytes of double-byte characters.
constexpr bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The CP932 code of a code point (one byte when below 0x100), or -1 when CP932 lacks it.
// constexpr rather than consteval: Clang 14 cannot call a consteval function from the
// consteval encoder below.
constexpr int Lookup(char32_t cp) {
  size_t lo = 0, hi = table::kEncodingCount;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (table::kEncodings[mid].codePoint < cp) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo < table::kEncodingCount && table::kEncodings[lo].codePoint == cp) return table::kEncodings[lo].code;
  return -1;
}

// The code point of a double-byte code (lead << 8 | trail), or 0 when CP932 has none there.
constexpr char32_t LookupDoubleByte(uint16_t code) {
  size_t lo = 0, hi = table::kDecodingCount;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (table::kDecodings[mid].code < code) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo < table::kDecodingCount && table::kDecodings[lo].code == code) return table::kDecodings[lo].codePoint;
  return 0;
}

template <size_t N>
struct U8Text {
  char8_t chars[N]{};
  consteval U8Text(const char8_t (&s)[N]) {
    for (size_t i = 0; i < N; ++i) chars[i] = s[i];
  }
};

template <size_t N>
struct Encoded {
  char bytes[N]{};  // a CP932 string is never longer than its UTF-8 form
  size_t size = 0;
};

void CharacterNotInCp932();  // not constexpr: calling it stops the compilation

// One UTF-8 character of s[i..n): its code point and its length in bytes, or 0 when the
// bytes there are no well-formed character.
template <typename Char>
constexpr size_t DecodeUtf8(const Char* s, size_t n, size_t i, char32_t& cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t len;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    cp = c & 0x1F;
    len = 2;
  } else if ((c & 0xF0) == 0xE0) {
    cp = c & 0x0F;
    len = 3;
  } else if ((c & 0xF8) == 0xF0) {
    cp = c & 0x07;
    len = 4;
  } else {
    return 0;
  }
  if (i + len > n) return 0;
  for (size_t k = 1; k < len; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  return len;
}

template <U8Text T>
consteval auto Encode() {
  constexpr size_t n = sizeof(T.chars) - 1;  // without the terminator
  Encoded<n + 1> out{};
  size_t i = 0;
  while (i < n) {
    char32_t cp = 0;
    size_t len = DecodeUtf8(T.chars, n, i, cp);
    if (len == 0) CharacterNotInCp932();
    i += len;
    int code = Lookup(cp);
    if (code < 0) CharacterNotInCp932();
    if (code >= 0x100) out.bytes[out.size++] = static_cast<char>(code >> 8);
    out.bytes[out.size++] = static_cast<char>(code & 0xFF);
  }
  return out;
}

template <U8Text T>
inline constexpr auto kLiteral = Encode<T>();

// Run-time conversions at the edge of the platform layer.
// CP932 to UTF-8; a byte pair CP932 does not define and a lead byte at the very end each
// become U+FFFD.
std::string ToUtf8(std::string_view text);
// UTF-8 to CP932; answers false (and puts '?' in place) when a character has no CP932 code
// or the UTF-8 is malformed.
bool FromUtf8(std::string_view text, std::string& out);

}  // namespace cp932

template <cp932::U8Text T>
constexpr const char* operator""_sj() {
  return cp932::kLiteral<T>.bytes;
}
