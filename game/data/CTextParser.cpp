/*
 * Scans table text one character at a time: each character is measured, compared with the
 * delimiters and then handed to a bounded copy. The scan goes on through the source after the
 * destination is full, so the position or result answered does not depend on the destination's
 * width. Lines and tokens come from text of a given size that needs no NUL, while fields come from
 * a NUL-terminated line, so a table reader first reads a line into a buffer and then splits it.
 */
#include "game/data/CTextParser.h"

#include <climits>
#include <cstring>

#include "platform/base/Cp932.h"

namespace {

using Byte = unsigned char;

// The length of the character at p of a text of `size` bytes.
size_t CharLength(const Byte* text, size_t size, size_t p) {
  return (cp932::IsLeadByte(text[p]) && p + 1 < size) ? 2 : 1;
}

// The length of the character at p of a NUL-terminated text.
size_t CharLength(const Byte* text, size_t p) { return (cp932::IsLeadByte(text[p]) && text[p + 1]) ? 2 : 1; }

// Looks at no more than the first two bytes of the delimiter, so ",;" is not a set of two
// delimiters: a single-byte character is compared with the "," alone.
bool Matches(const Byte* text, size_t p, size_t length, const char* delimiter) {
  if (!delimiter || !delimiter[0]) return false;
  const Byte* d = reinterpret_cast<const Byte*>(delimiter);
  if (length == 1) return text[p] == d[0];
  return d[1] != 0 && text[p] == d[0] && text[p + 1] == d[1];
}

// Gathers characters into a destination of `width` bytes; once a character does not fit,
// nothing after it is taken either, so the copy is a prefix of whole characters.
class BoundedCopy {
 public:
  // A null destination becomes width 0, which turns Add into a no-op; otherwise the destination is
  // a valid empty string even if nothing is added.
  BoundedCopy(char* destination, size_t width) : m_destination(destination), m_width(destination ? width : 0) {
    if (m_width) m_destination[0] = '\0';
  }
  void Add(const Byte* bytes, size_t length) {
    if (m_full || !m_width) return;
    // One byte stays free for the NUL. With width 4 and two double-byte characters, the first fits
    // (0 + 2 < 4) and the second does not (2 + 2 >= 4).
    if (m_used + length >= m_width) {
      m_full = true;
      return;
    }
    std::memcpy(m_destination + m_used, bytes, length);
    m_used += length;
    m_destination[m_used] = '\0';
  }
  size_t Used() const { return m_used; }

 private:
  char* m_destination;
  size_t m_width;
  size_t m_used = 0;
  bool m_full = false;
};

// The start of the character after the first delimiter of a NUL-terminated text, or null.
const Byte* AfterDelimiter(const Byte* text, const char* delimiter) {
  // When the delimiter is the last character, the answer points at the NUL: an empty field that
  // exists, unlike null.
  for (size_t p = 0; text[p];) {
    size_t length = CharLength(text, p);
    if (Matches(text, p, length, delimiter)) return text + p + length;
    p += length;
  }
  return nullptr;
}

int ParseInt(const char* text) {
  const Byte* p = reinterpret_cast<const Byte*>(text);
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
  bool negative = false;
  // Steps past either sign, but only "-" sets the flag.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Held at INT_MAX + 1 after each digit, so a long run of digits cannot overflow the long long.
    // The extra one lets -2147483648 come out exactly, while the positive case is brought down to
    // INT_MAX below.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

Byte Lower(Byte c) { return (c >= 'A' && c <= 'Z') ? static_cast<Byte>(c - 'A' + 'a') : c; }

}  // namespace

size_t CTextParser::ReadToken(const char* text, size_t size, size_t position, char* destination, size_t width,
                              const char* delimiter1, const char* delimiter2) {
  BoundedCopy copy(destination, width);
  if (!text) return 0;
  const Byte* t = reinterpret_cast<const Byte*>(text);
  for (size_t p = position; p < size;) {
    size_t length = CharLength(t, size, p);
    if (Matches(t, p, length, delimiter1) || Matches(t, p, length, delimiter2)) return p + length;
    copy.Add(t + p, length);
    p += length;
  }
  return size;
}

size_t CTextParser::GetToken(const char* text, size_t size, char* destination, size_t width, const char* delimiter1,
                             const char* delimiter2) {
  return ReadToken(text, size, 0, destination, width, delimiter1, delimiter2);
}

size_t CTextParser::SkipLine(const char* text, size_t size, const char* delimiter) {
  // Without a destination the scan only yields the offset.
  return ReadToken(text, size, 0, nullptr, 0, delimiter, nullptr);
}

size_t CTextParser::ReadLine(const char* text, size_t size, size_t position, char* destination, size_t width) {
  BoundedCopy copy(destination, width);
  if (!text || position >= size) return 0;
  const Byte* t = reinterpret_cast<const Byte*>(text);
  size_t p = position;
  while (p < size) {
    size_t length = CharLength(t, size, p);
    if (length == 1 && (t[p] == '\r' || t[p] == '\n')) {
      // Exactly one line end: CR LF, a lone CR or a lone LF.
      size_t end = (t[p] == '\r' && p + 1 < size && t[p + 1] == '\n') ? 2 : 1;
      // Relative to the start, unlike the absolute offset from ReadToken: "cd\r\n" read from
      // position 4 answers 4, not 8.
      return p + end - position;
    }
    copy.Add(t + p, length);
    p += length;
  }
  return p - position;
}

int CTextParser::NextLine(const char* text, size_t size, size_t* position, char* destination, size_t width) {
  // Cleared here because the return below comes before ReadLine, which would otherwise do it.
  if (destination && width) destination[0] = '\0';
  if (!text || !position || *position >= size) return 0;
  size_t start = *position;
  size_t taken = ReadLine(text, size, start, destination, width);
  *position = start + taken;
  // An empty line: nothing before its line end (a line too long for the destination still
  // counts as a line).
  const Byte* t = reinterpret_cast<const Byte*>(text);
  // Judged by the source, not by the destination, which is also empty when its width is 1. The
  // position has already moved past the empty line, so a further call reads what follows it.
  return (t[start] == '\r' || t[start] == '\n') ? 0 : 1;
}

int CTextParser::GetField(const char* line, char* destination, size_t width, const char* delimiter, int n) {
  BoundedCopy copy(destination, width);
  if (!line || !delimiter || !delimiter[0] || n < 0) return 0;
  const Byte* p = reinterpret_cast<const Byte*>(line);
  // Each round drops one leading field: for "a,,c" and n = 2, p moves to ",c" and then to "c".
  for (int i = 0; i < n; ++i) {
    p = AfterDelimiter(p, delimiter);
    if (!p) return 0;
  }
  size_t q = 0;
  while (p[q]) {
    size_t length = CharLength(p, q);
    if (Matches(p, q, length, delimiter)) break;
    copy.Add(p + q, length);
    q += length;
  }
  // q counts bytes of the source, so a field that is present but does not fit still answers 1.
  return q > 0 ? 1 : 0;
}

int CTextParser::GetFieldInt(const char* line, int* value, const char* delimiter, int n) {
  char field[kFieldSize];
  if (!GetField(line, field, sizeof(field), delimiter, n)) return 0;
  // A null value pointer is allowed and leaves a plain test for a field that is not empty.
  if (value) *value = ParseInt(field);
  return 1;
}

bool CTextParser::EqualNoCase(const char* a, const char* b) {
  if (!a || !b) return false;
  const Byte* x = reinterpret_cast<const Byte*>(a);
  const Byte* y = reinterpret_cast<const Byte*>(b);
  size_t p = 0;
  while (x[p] && y[p]) {
    size_t length = CharLength(x, p);
    if (length == 2) {
      // The second byte of b is read only after its first byte matched a non-zero one, so the
      // comparison cannot run past b's NUL.
      if (x[p] != y[p] || x[p + 1] != y[p + 1]) return false;
    } else if (Lower(x[p]) != Lower(y[p])) {
      return false;
    }
    p += length;
  }
  // The loop stops at the first NUL of either text; they are equal only if both end here. "ev_01"
  // against "ev_01.bmp" compares NUL with "." and fails.
  return x[p] == y[p];
}

void CTextParser::CopyField(char* destination, size_t width, const char* source) {
  if (!destination || !width) return;
  // Zeroed before the source is read, so the source must not lie inside the destination.
  std::memset(destination, 0, width);
  if (!source) return;
  BoundedCopy copy(destination, width);
  const Byte* s = reinterpret_cast<const Byte*>(source);
  for (size_t p = 0; s[p];) {
    size_t length = CharLength(s, p);
    copy.Add(s + p, length);
    p += length;
  }
}
