/*
 * Converts text between CP932 and UTF-8 at run time, one character at a time. ToUtf8 sorts bytes
 * with IsLeadByte, looks pairs up with LookupDoubleByte and gives the rest to SingleByte; FromUtf8
 * goes back through DecodeUtf8 and Lookup. Both go by the view's length, so a zero byte is
 * converted like any other character.
 */
#include "platform/base/Cp932.h"

namespace cp932 {
namespace {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+30A2 gives 0xE0 | 3, 0x80 | 0x02 and 0x80 | 0x22, that is E3 82 A2.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

// Single bytes that CP932 defines: ASCII and the half-width katakana.
char32_t SingleByte(unsigned char c) {
  if (c < 0x80) return c;
  // 0xB1 is 0x10 past 0xA1, so it becomes U+FF71.
  if (c >= 0xA1 && c <= 0xDF) return 0xFF61 + (c - 0xA1);
  // 0 means undefined here, but byte 0 also gives 0, so the caller has to tell the two apart by
  // the byte.
  return 0;
}

}  // namespace

std::string ToUtf8(std::string_view text) {
  std::string out;
  // A first guess only: half-width katakana grow from one byte to three, and the string then grows
  // past it.
  out.reserve(text.size() * 3 / 2);
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(c)) {
      if (i + 1 >= text.size()) {
        AppendUtf8(out, kReplacement);
        break;
      }
      unsigned char t = static_cast<unsigned char>(text[i + 1]);
      char32_t cp = LookupDoubleByte(static_cast<uint16_t>(c << 8 | t));
      AppendUtf8(out, cp ? cp : kReplacement);
      // The trail byte is consumed even when the pair is undefined, so 0x85 0x40 gives one U+FFFD
      // and no stray "@".
      ++i;
      continue;
    }
    char32_t cp = SingleByte(c);
    AppendUtf8(out, (cp || c == 0) ? cp : kReplacement);
  }
  return out;
}

bool FromUtf8(std::string_view text, std::string& out) {
  // `text` must not view `out`, which is emptied before the first byte is read.
  out.clear();
  out.reserve(text.size());
  bool ok = true;
  size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    size_t len = DecodeUtf8(text.data(), text.size(), i, cp);
    if (len == 0) {
      out += '?';
      ok = false;
      // One byte forward only, so a character cut to E3 82 leaves two question marks.
      ++i;
      continue;
    }
    i += len;
    int code = Lookup(cp);
    if (code < 0) {
      out += '?';
      ok = false;
      continue;
    }
    // Lead byte first: 0x8341 is written as 83 41, while 0xB1 skips this line.
    if (code >= 0x100) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
  }
  return ok;
}

}  // namespace cp932
