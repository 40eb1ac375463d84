#include "scene/object/CFrameCsvReader.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/base/Cp932.h"

namespace {

// The byte length of the character at p: 2 for a lead byte with a trail byte after it. A lead
// byte before anything else (a comma, a line end) stands alone, so a damaged character never
// swallows a field or line boundary.
size_t CharLength(const unsigned char* p, size_t left) {
  if (left < 2 || !cp932::IsLeadByte(p[0])) return 1;
  unsigned char trail = p[1];
  return (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC) ? 2 : 1;
}

// Copies bytes [begin, end) into the destination, cut to width - 1 bytes of whole characters.
void CopyCut(const unsigned char* begin, const unsigned char* end, char* destination, size_t width) {
  size_t n = 0;
  const unsigned char* p = begin;
  while (p < end) {
    size_t len = CharLength(p, static_cast<size_t>(end - p));
    if (n + len > width - 1) break;
    std::memcpy(destination + n, p, len);
    n += len;
    p += len;
  }
  destination[n] = '\0';
}

// The line at position (without its line end) into the destination; the position moves past
// exactly one line end (CR LF, CR or LF). false at the end of the text.
bool ReadLine(const unsigned char* text, size_t size, size_t* position, char* destination, size_t width) {
  size_t start = *position;
  if (start >= size) return false;
  size_t p = start;
  while (p < size && text[p] != '\r' && text[p] != '\n') p += CharLength(text + p, size - p);
  CopyCut(text + start, text + p, destination, width);
  if (p < size && text[p] == '\r') {
    ++p;
    if (p < size && text[p] == '\n') ++p;
  } else if (p < size) {
    ++p;
  }
  *position = p;
  return true;
}

}  // namespace

int CFrameCsvReader::GetField(const char* line, char* destination, size_t width, int n) {
  if (width == 0) return 0;
  destination[0] = '\0';
  if (!line || n < 0) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
  size_t left = std::strlen(line);
  for (int field = 0;; ++field) {
    const unsigned char* begin = p;
    while (left > 0 && *p != ',') {
      size_t len = CharLength(p, left);
      p += len;
      left -= len;
    }
    if (field == n) {
      CopyCut(begin, p, destination, width);
      return destination[0] != '\0' ? 1 : 0;
    }
    if (left == 0) return 0;
    ++p;  // the comma
    --left;
  }
}

void CFrameCsvReader::CopyName(char* destination, size_t width, const char* source) {
  if (width == 0) return;
  std::memset(destination, 0, width);
  if (!source) return;
  const unsigned char* begin = reinterpret_cast<const unsigned char*>(source);
  CopyCut(begin, begin + std::strlen(source), destination, width);
}

int CFrameCsvReader::ParseInt(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return static_cast<int>(value);
}

std::vector<FrameRecord> CFrameCsvReader::Parse(const BYTE* text, size_t size) {
  std::vector<FrameRecord> frames;
  if (!text) return frames;
  char line[kLineSize];
  size_t position = 0;
  // The header: everything up to the first line feed.
  while (position < size && text[position] != '\n') ++position;
  if (position >= size) return frames;
  ++position;
  while (frames.size() < kMaxFrames && ReadLine(text, size, &position, line, sizeof line) && line[0] != '\0') {
    FrameRecord frame;
    char field[kLineSize];
    if (GetField(line, field, sizeof field, 1)) frame.duration = ParseInt(field);
    GetField(line, frame.name, sizeof frame.name, 2);
    frames.push_back(frame);
  }
  return frames;
}
