// The reader of the game's comma-separated table text (CP932): lines, tokens and fields. It
// keeps no state; every table reader of the program goes through it.
//
// Every scan steps over double-byte characters whole, so a trail byte equal to "," or "\"
// never splits anything; a lead byte as the very last byte of the text (or of a line) is
// taken as a single byte. Positions are byte offsets into a text of a given size, and no scan
// reads outside it. A delimiter is compared over the length of the character at hand: a
// single-byte delimiter never matches a double-byte character, a double-byte one matches only
// the same two bytes.
#pragma once

#include <cstddef>

class CTextParser {
 public:
  // A field holds at most 1023 bytes, a line read for a table at most 259.
  static constexpr size_t kFieldSize = 1024;
  static constexpr size_t kLineSize = 260;

  // From `position`, gathers the bytes up to the first character equal to delimiter1 or
  // delimiter2 (either may be null) or to the end of the text, and copies them into the
  // destination, cut to width - 1 bytes without splitting a character and NUL-terminated.
  // Answers the position after the delimiter, or the text's size when it ended first.
  static size_t ReadToken(const char* text, size_t size, size_t position, char* destination, size_t width,
                          const char* delimiter1, const char* delimiter2);
  // ReadToken from position 0.
  static size_t GetToken(const char* text, size_t size, char* destination, size_t width, const char* delimiter1,
                         const char* delimiter2);
  // The offset after the first delimiter (callers pass "\n"), or the size when there is none.
  static size_t SkipLine(const char* text, size_t size, const char* delimiter);
  // Reads the line that starts at `position` into the destination (cut like ReadToken) and
  // answers the number of bytes it took: the line and exactly one line end, CR LF, CR or LF
  // (none at the end of the text). 0 when the position is at or past the end.
  static size_t ReadLine(const char* text, size_t size, size_t position, char* destination, size_t width);
  // ReadLine that advances `position`: 1 when a line that is not empty was read, 0 at an
  // empty line or the end of the text (where every table ends).
  static int NextLine(const char* text, size_t size, size_t* position, char* destination, size_t width);

  // Field n (0-based) of a NUL-terminated line, split at the delimiter, no quoting: 1 with the
  // field copied (cut to width - 1 bytes, never splitting a character); 0 and an empty
  // destination when the field is empty or the line has fewer fields.
  static int GetField(const char* line, char* destination, size_t width, const char* delimiter, int n);
  // GetField read as a decimal integer (blanks, an optional sign, then the leading digits; no
  // digit gives 0; a value beyond int is held at the nearest limit). 0 and *value unchanged
  // when the field is empty or missing.
  static int GetFieldInt(const char* line, int* value, const char* delimiter, int n);

  // Two NUL-terminated names equal without regard to the case of single-byte ASCII letters;
  // the bytes of double-byte characters are compared as they are.
  static bool EqualNoCase(const char* a, const char* b);
  // Copies a NUL-terminated text into a field of `width` bytes: cut to width - 1 bytes without
  // splitting a character, the rest of the field zero.
  static void CopyField(char* destination, size_t width, const char* source);
};
