// Test support: the script segment rules written the plain way, one byte at a time, as the
// reference that the parser's searching scans must agree with byte for byte: the next tag or
// label, the message text gathered before a tag, and the position each call answers.
#pragma once

#include <string>

#include "platform/base/Cp932.h"

namespace script_reference {

inline bool Lead(char c) { return cp932::IsLeadByte(static_cast<unsigned char>(c)); }

// Index of the close character (or of the last byte copied when cut at 259 bytes or at the
// end); out the copy; *openAt -1 and `size` when no open character lies outside comments.
inline int ScanDelimited(const char* text, int size, int start, std::string* out, char open, char close,
                         int* openAt) {
  out->clear();
  *openAt = -1;
  if (!text || size <= 0) return 0;
  int i = start < 0 ? 0 : start;
  while (i < size) {
    char c = text[i];
    if (c == '/' && i + 1 < size && text[i + 1] == '*') {
      i += 2;
      while (i < size && !(text[i] == '*' && i + 1 < size && text[i + 1] == '/')) ++i;
      i = i < size ? i + 2 : size;
    } else if (c == '/' && i + 1 < size && text[i + 1] == '/') {
      i += 2;
      while (i < size && !(text[i] == '\r' && i + 1 < size && text[i + 1] == '\n')) ++i;
      i = i < size ? i + 2 : size;
    } else if (Lead(c)) {
      i += (i + 1 < size) ? 2 : 1;
    } else if (c == open) {
      break;
    } else {
      ++i;
    }
  }
  if (i >= size) return size;
  *openAt = i;
  bool inParentheses = false;
  while (i < size) {
    char c = text[i];
    if (Lead(c) && i + 1 < size) {
      if (out->size() + 2 > 259) return i - 1;
      out->append(text + i, 2);
      i += 2;
      continue;
    }
    if (out->size() + 1 > 259) return i - 1;
    out->push_back(c);
    if (c == '(') {
      inParentheses = true;
    } else if (c == ')') {
      inParentheses = false;
    } else if (c == close && !inParentheses && i != *openAt) {
      return i;
    }
    ++i;
  }
  return size - 1;
}

// The segment from `position` and the position answered; *overflow when text was cut.
inline int GetText(const char* text, int size, int position, int keep, std::string* out, bool* overflow) {
  out->clear();
  *overflow = false;
  if (!text || size <= 0 || position < 0 || position >= size) return (size < 0 ? 0 : size) + 1;
  std::string tag;
  int tagStart = -1;
  int tagEnd = ScanDelimited(text, size, position, &tag, '<', '>', &tagStart);
  if (tagStart < 0) return tagEnd + 1;
  std::string work;
  bool plain = false;
  int i = position;
  while (i < tagStart) {
    char c = text[i];
    if (!plain) {
      if (c == '[') {
        int j = i + 1;
        while (j < tagStart && text[j] != ']') j += (Lead(text[j]) && j + 1 < tagStart) ? 2 : 1;
        i = (j < tagStart) ? j + 1 : tagStart;
        plain = true;
        continue;
      }
      if (c == '/' && i + 1 < tagStart && text[i + 1] == '/') {
        int j = i + 2;
        while (j < tagStart && text[j] != '\r' && text[j] != '\n') ++j;
        i = j;
        plain = true;
        continue;
      }
      if (c == '/' && i + 1 < tagStart && text[i + 1] == '*') {
        int j = i + 2;
        while (j + 1 < tagStart && !(text[j] == '*' && text[j + 1] == '/')) ++j;
        i = (j + 1 < tagStart) ? j + 2 : tagStart;
        plain = true;
        continue;
      }
    }
    plain = false;
    if (Lead(c) && i + 1 < tagStart) {
      if (work.size() >= 1022) {
        *overflow = true;
        break;
      }
      work.append(text + i, 2);
      i += 2;
      continue;
    }
    if ((c == '\r' || c == '\n') && work.empty() && keep != 1) {
      ++i;
      continue;
    }
    if (work.size() >= 1023) {
      *overflow = true;
      break;
    }
    work.push_back(c);
    ++i;
  }
  if (!work.empty()) {
    *out = work;
    return tagStart;
  }
  *out = tag;
  return tagEnd + 1;
}

}  // namespace script_reference
