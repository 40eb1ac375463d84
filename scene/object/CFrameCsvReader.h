// The frame-animation list: CP932 text, a header line, then one line per frame until the
// first empty line or the end: field 0 not read, field 1 the duration in draws, field 2 the
// picture name (a picture file, or the name of a surface of the bank).
//
// The text is outside input: lines are cut to 259 bytes and names to their 260-byte field,
// never splitting a double-byte character (a trail byte equal to "\" splits nothing, and a
// lead byte before a comma or a line end is a byte of its own), and at most kMaxFrames lines
// are taken.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/Types.h"
#include "scene/object/FrameRecord.h"

class CFrameCsvReader {
 public:
  static constexpr size_t kLineSize = 260;
  static constexpr size_t kMaxFrames = 1000;

  // The frames of the list (duration and name; the bank fields as for a file picture).
  static std::vector<FrameRecord> Parse(const BYTE* text, size_t size);
  // Field n (0-based) of a zero-terminated line split at ",", cut to width - 1 bytes without
  // splitting a character: 1, or 0 and an empty destination when there is no such field or
  // it is empty.
  static int GetField(const char* line, char* destination, size_t width, int n);
  // Copies a zero-terminated name into a field of `width` bytes, cut to width - 1 bytes
  // without splitting a character; the rest of the field zero.
  static void CopyName(char* destination, size_t width, const char* source);
  // Blanks, an optional sign, then the leading digits, held at the int limits; no digit is 0.
  static int ParseInt(const char* text);
};
