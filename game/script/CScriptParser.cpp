#include "game/script/CScriptParser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "framework/app/CQBLApp.h"
#include "game/app/CGameApp.h"
#include "platform/base/Cp932.h"
#include "platform/window/Window.h"

namespace {

bool Lead(char c) { return cp932::IsLeadByte(static_cast<unsigned char>(c)); }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The longest prefix of text[0, length) of at most `limit` bytes that ends on a character
// boundary.
int CutLength(const char* text, int length, int limit) {
  if (limit <= 0) return 0;
  int i = 0;
  while (i < length) {
    int step = (Lead(text[i]) && i + 1 < length) ? 2 : 1;
    if (i + step > limit) break;
    i += step;
  }
  return i;
}

// Copies a NUL-terminated text into out, cut to outSize - 1 bytes on a character boundary.
void CopyCut(char* out, int outSize, const char* text) {
  if (!out || outSize <= 0) return;
  int length = text ? static_cast<int>(std::strlen(text)) : 0;
  int n = length < outSize ? length : CutLength(text, length, outSize - 1);
  if (n > 0) std::memcpy(out, text, static_cast<size_t>(n));
  out[n] = '\0';
}

// Equal texts of the given lengths, single-byte ASCII letters compared without case and the
// bytes of double-byte characters as they are.
bool SameNoCase(const char* a, int aLength, const char* b, int bLength) {
  if (aLength != bLength) return false;
  int i = 0;
  while (i < aLength) {
    if (Lead(a[i]) && i + 1 < aLength) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      i += 2;
      continue;
    }
    if (Lower(a[i]) != Lower(b[i])) return false;
    ++i;
  }
  return true;
}

// The first index at or after `from` (below `end`) that holds the byte; `end` when none.
int Find(const char* text, int from, int end, char c) {
  if (from >= end) return end;
  const void* at = std::memchr(text + from, c, static_cast<size_t>(end - from));
  return at ? static_cast<int>(static_cast<const char*>(at) - text) : end;
}

// The index just past the next "*/" from `from` in a text of `size` bytes, or `size`.
int PastBlockComment(const char* text, int size, int from) {
  for (int j = Find(text, from, size, '*'); j + 1 < size; j = Find(text, j + 1, size, '*')) {
    if (text[j + 1] == '/') return j + 2;
  }
  return size;
}

// The index just past the next CR LF from `from`, or `size`.
int PastLineEnd(const char* text, int size, int from) {
  for (int j = Find(text, from, size, '\r'); j + 1 < size; j = Find(text, j + 1, size, '\r')) {
    if (text[j + 1] == '\n') return j + 2;
  }
  return size;
}

// The first character (not a trail byte) at or after the character boundary `from` and
// below `end` that is the byte a or b; `end` when none. b is looked for only before the
// next a, so a should be the byte met more often. Each candidate found by the fast search
// is placed by the lead bytes right before it: every byte outside the lead range ends a
// character, so an odd run of lead-range bytes up to the candidate makes it the trail byte
// of a pair. The runs are counted back only to the last known boundary, so no byte is
// looked at twice.
class CharacterSearch {
 public:
  CharacterSearch(const char* text, int end, char a, char b) : m_text(text), m_end(end), m_a(a), m_b(b) {}
  int Next(int from) {
    for (;;) {
      // "No b before a" is kept as a's index.
      if (m_nextA < from) m_nextA = Find(m_text, from, m_end, m_a);
      if (m_nextB < from) m_nextB = Find(m_text, from, m_nextA, m_b);
      int candidate = std::min(m_nextA, m_nextB);
      if (candidate >= m_end) return m_end;
      int leads = 0;
      for (int p = candidate - 1; p >= from && Lead(m_text[p]); --p) ++leads;
      if (leads % 2 == 0) return candidate;
      from = candidate + 1;
    }
  }

 private:
  const char* m_text;
  int m_end;
  char m_a;
  char m_b;
  int m_nextA = -1;
  int m_nextB = -1;
};

// The byte classes of one forward scan: a lead byte steps over its pair, a stop byte ends
// the run, every other byte is passed. Between two tags the runs are a few bytes long, too
// short for a library search to pay for its call; a table keeps the loop to one load and
// one test per character.
enum ByteClass : unsigned char { kPass = 0, kLeadByte = 1, kStop = 2 };
using ByteClasses = std::array<unsigned char, 256>;

constexpr ByteClasses MakeClasses(char a, char b, char c) {
  ByteClasses classes{};
  for (int i = 0; i < 256; ++i) {
    classes[static_cast<size_t>(i)] = cp932::IsLeadByte(static_cast<unsigned char>(i)) ? kLeadByte : kPass;
  }
  for (char stop : {a, b, c}) classes[static_cast<unsigned char>(stop)] = kStop;
  return classes;
}

// The stops of the copy of a tag and of a label, of message text up to a tag, and of the
// gathering of message text.
constexpr ByteClasses kCopyTag = MakeClasses('>', '(', ')');
constexpr ByteClasses kCopyLabel = MakeClasses(']', '(', ')');
constexpr ByteClasses kTextToTag = MakeClasses('<', '[', '/');
constexpr ByteClasses kGather = MakeClasses('[', '/', '/');

unsigned char ClassOf(const ByteClasses& classes, char c) { return classes[static_cast<unsigned char>(c)]; }

// From the character boundary `from`, the first stop byte below `end` that is a character of
// its own (not the trail byte of a pair); `end` when none. A lead byte right before `end`
// stands alone.
int NextStop(const ByteClasses& classes, const char* text, int from, int end) {
  int i = from;
  while (i < end) {
    const unsigned char k = ClassOf(classes, text[i]);
    if (k == kPass) {
      ++i;
    } else if (k == kLeadByte) {
      i += (i + 1 < end) ? 2 : 1;
    } else {
      return i;
    }
  }
  return end;
}

constexpr uint64_t kLanes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// The high bit of each byte of the word that is 0x80 or above or equal to one of the stops
// (each given in all eight lanes). (x - lanes) & ~x marks the zero bytes of x, and its
// lowest mark is always a real one, so the lowest mark of all is the first such byte.
template <typename... Stops>
uint64_t EndMarks(uint64_t word, Stops... stops) {
  uint64_t marks = word;
  ((marks |= ((word ^ stops) - kLanes) & ~(word ^ stops)), ...);
  return marks & kHighBits;
}

// Past the single-byte characters other than the stops from i (below end), eight at a time:
// answers the first byte that is 0x80 or above (its place in a pair is the byte loop's to
// find) or a stop, or the start of the last few bytes. The lanes are in address order on a
// little-endian machine; elsewhere the byte loop does all the work.
template <typename... Stops>
int PassWords(const char* text, int i, int end, Stops... stops) {
  if constexpr (std::endian::native != std::endian::little) return i;
  while (end - i >= 8) {
    uint64_t word;
    std::memcpy(&word, text + i, sizeof word);
    if (const uint64_t marks = EndMarks(word, stops...)) return i + std::countr_zero(marks) / 8;
    i += 8;
  }
  return i;
}

int TagLength(const char* tag) { return static_cast<int>(std::strlen(tag)); }

// A label name as the table keeps it: at most 64 bytes, cut on a character boundary. Lookups
// cut the asked name the same way, so a longer name still finds its own label.
int LabelKeyLength(const char* name, int length) { return CutLength(name, length, LabelEntry::kNameSize); }

// The first `open` at or after `start` outside comments and double-byte characters, or `size`.
int FindOpen(const char* text, int size, int start, char open) {
  int i = std::max(start, 0);
  // A tag right at the position is the common case: no search then.
  if (i < size && text[i] == open) return i;
  CharacterSearch search(text, size, open, '/');
  for (;;) {
    i = search.Next(i);
    if (i >= size || text[i] == open) return i;
    if (i + 1 < size && text[i + 1] == '*') {
      i = PastBlockComment(text, size, i + 2);
    } else if (i + 1 < size && text[i + 1] == '/') {
      i = PastLineEnd(text, size, i + 2);
    } else {
      ++i;
    }
  }
}

// From the open character at `openAt`, copies up to and including `close` met outside
// parentheses into out (CScriptParser::kTagSize bytes). The copy knows no comments, and the
// parentheses do not nest: the first ")" ends the protected stretch. Answers the index of
// the close character, or of the last byte copied when no close lies within the width or
// the text (the copy then ends on a character).
int CopyDelimited(const char* text, int size, int openAt, char close, char* out) {
  ByteClasses custom;  // filled only for a character other than the two the script uses
  if (close != '>' && close != ']') custom = MakeClasses(close, '(', ')');
  const ByteClasses& classes = close == '>' ? kCopyTag : close == ']' ? kCopyLabel : custom;
  // The copy holds the bytes from openAt up to below limit.
  const int limit = openAt + CScriptParser::kTagSize - 1;
  const int end = std::min(size, limit);
  int last = -1;
  bool inParentheses = false;
  // Tags are mostly single-byte text: outside parentheses only the close and "(" end a run
  // of it, inside only ")".
  const uint64_t closeLanes = kLanes * static_cast<unsigned char>(close);
  const uint64_t openLanes = kLanes * static_cast<unsigned char>('(');
  const uint64_t closeParenLanes = kLanes * static_cast<unsigned char>(')');
  int i = PassWords(text, openAt + 1, end, closeLanes, openLanes);
  while (i < end) {
    const unsigned char k = ClassOf(classes, text[i]);
    if (k == kPass) {
      ++i;
      continue;
    }
    if (k == kLeadByte) {
      if (i + 1 >= size) {
        ++i;
      } else if (i + 2 > limit) {
        break;  // the pair does not fit
      } else {
        i += 2;
      }
      continue;
    }
    if (text[i] == close && !inParentheses) {
      last = i;
      break;
    }
    if (text[i] == '(') {
      inParentheses = true;
    } else if (text[i] == ')') {
      inParentheses = false;
    }
    ++i;
    i = inParentheses ? PassWords(text, i, end, closeParenLanes) : PassWords(text, i, end, closeLanes, openLanes);
  }
  // Without the close: the text ended, or the width did (before the byte or pair at i).
  if (last < 0) last = (i >= size) ? size - 1 : i - 1;
  const int length = last - openAt + 1;
  // Most tags fit in 32 bytes: a copy of that fixed width (out holds kTagSize bytes) needs
  // no branching on the length.
  constexpr int kShortTag = 32;
  if (length <= kShortTag && size - openAt >= kShortTag) {
    std::memcpy(out, text + openAt, kShortTag);
  } else {
    std::memcpy(out, text + openAt, static_cast<size_t>(length));
  }
  out[length] = '\0';
  return last;
}

// The tag from `tagStart` as the segment, cut to the output on a character; answers the
// position just past it.
int CopyTag(const char* text, int size, int tagStart, char* out, int outSize) {
  if (outSize >= CScriptParser::kTagSize) return CopyDelimited(text, size, tagStart, '>', out) + 1;
  char tag[CScriptParser::kTagSize];
  int tagEnd = CopyDelimited(text, size, tagStart, '>', tag);
  CopyCut(out, outSize, tag);
  return tagEnd + 1;
}

}  // namespace

CScriptParser::CScriptParser() : m_work(kWorkSize, '\0') {}

int CScriptParser::ScanDelimited(const char* text, int size, int start, char* out, char open, char close,
                                 int* openAt) {
  out[0] = '\0';
  *openAt = -1;
  if (!text || size <= 0) return 0;
  int i = FindOpen(text, size, start, open);
  if (i >= size) return size;
  *openAt = i;
  return CopyDelimited(text, size, i, close, out);
}

int CScriptParser::GetText(const char* text, int size, int position, char* out, int outSize, int keep,
                           const char* caption) {
  if (!out || outSize <= 0) return std::max(size, 0) + 1;
  out[0] = '\0';
  if (!text || size <= 0 || position < 0 || position >= size) return std::max(size, 0) + 1;

  // The common case first: plain text, or nothing but line breaks, up to the next tag, with
  // no label or comment before it. The tag search and the gathering then agree on where the
  // text ends, and one scan takes it whole; it cannot overflow.
  {
    int i = position;
    if (keep != 1) {
      while (i < size && (text[i] == '\r' || text[i] == '\n')) ++i;
    }
    const int stop = NextStop(kTextToTag, text, i, size);
    if (stop < size && text[stop] == '<' && stop - i <= kMaxText - 2) {
      if (stop == i) return CopyTag(text, size, stop, out, outSize);
      const int n = stop - i;
      const int length = (n < outSize) ? n : CutLength(text + i, n, outSize - 2);
      std::memcpy(out, text + i, static_cast<size_t>(length));
      out[length] = '\0';
      return stop;
    }
  }

  // The tag itself is copied only when it is the segment: after text, the next call
  // returns it.
  int tagStart = FindOpen(text, size, position, '<');
  if (tagStart >= size) return size + 1;

  // Only the gathered bytes are ever read back, so the work buffer needs no clearing.
  char* work = m_work.data();
  int n = 0;
  bool overflow = false;
  // The byte right after a label or a comment is never taken as the start of another one.
  bool plain = false;
  int i = position;
  while (i < tagStart) {
    char c = text[i];
    // Once a line break is no longer dropped, everything up to the next label or comment is
    // copied as it stands, as long as it fits whole.
    if (!plain && (n > 0 || keep == 1) && c != '[' && c != '/') {
      int stop = NextStop(kGather, text, i, tagStart);
      if (n + (stop - i) <= kMaxText - 2) {
        std::memcpy(work + n, text + i, static_cast<size_t>(stop - i));
        n += stop - i;
        i = stop;
        continue;
      }
    }
    if (!plain) {
      if (c == '[') {
        int j = i + 1;
        while (j < tagStart && text[j] != ']') j += (Lead(text[j]) && j + 1 < tagStart) ? 2 : 1;
        i = (j < tagStart) ? j + 1 : tagStart;
        plain = true;
        continue;
      }
      if (c == '/' && i + 1 < tagStart && text[i + 1] == '/') {
        // The line break that ends it stays for the rules below.
        int j = i + 2;
        while (j < tagStart && text[j] != '\r' && text[j] != '\n') ++j;
        i = j;
        plain = true;
        continue;
      }
      if (c == '/' && i + 1 < tagStart && text[i + 1] == '*') {
        i = std::min(PastBlockComment(text, tagStart, i + 2), tagStart);
        plain = true;
        continue;
      }
    }
    plain = false;
    if (Lead(c) && i + 1 < tagStart) {
      if (n >= kMaxText - 1) {
        overflow = true;
        break;
      }
      work[n++] = c;
      work[n++] = text[i + 1];
      i += 2;
      continue;
    }
    if ((c == '\r' || c == '\n') && n == 0 && keep != 1) {
      ++i;
      continue;
    }
    if (n >= kMaxText) {
      overflow = true;
      break;
    }
    work[n++] = c;
    ++i;
  }

  if (overflow && caption) {
    CQBLApp* app = GetApp();
    MessageBoxA(app ? app->GetHwnd() : nullptr, u8"スクリプトサイズオーバーフロー!!"_sj, caption, MB_OK | MB_ICONERROR);
  }
  if (n > 0) {
    int length = (n < outSize) ? n : CutLength(work, n, outSize - 2);
    std::memcpy(out, work, static_cast<size_t>(length));
    out[length] = '\0';
    return tagStart;
  }
  return CopyTag(text, size, tagStart, out, outSize);
}

int CScriptParser::IsText(const char* segment) { return (segment && segment[0] == '<') ? 0 : 1; }

int CScriptParser::IsCommand(const char* a, const char* b) {
  if (!a || !b) return 0;
  return SameNoCase(a, TagLength(a), b, TagLength(b)) ? 1 : 0;
}

int CScriptParser::ReadName(const char* tag, char* out, int outSize) {
  if (out && outSize > 0) out[0] = '\0';
  if (!tag || tag[0] == '\0') return 0;
  int n = 0;  // the name's length, also the part that did not fit
  int i = 1;
  for (;;) {
    char c = tag[i];
    if (c == '\0') return i;
    if (Lead(c)) {
      // Double-byte characters are no part of a command name.
      i += (tag[i + 1] != '\0') ? 2 : 1;
      continue;
    }
    if (c == '>') return i + 1;
    if (c == ' ' || c == '\t') {
      if (n > 0) return i + 1;
      ++i;
      continue;
    }
    if (c == '\r' && tag[i + 1] == '\n') {
      if (n > 0) return i + 2;
      i += 2;
      continue;
    }
    if (out && n < outSize - 1) {
      out[n] = c;
      out[n + 1] = '\0';
    }
    ++n;
    ++i;
  }
}

int CScriptParser::CountArgs(const char* tag, int from) {
  if (!tag || from < 0) return 0;
  int length = TagLength(tag);
  if (from >= length) return 0;
  int commas = 0;
  bool inParentheses = false;
  int i = from;
  while (i < length) {
    char c = tag[i];
    if (c == '/' && tag[i + 1] == '*') {
      i = PastBlockComment(tag, length, i + 2);
    } else if (c == '/' && tag[i + 1] == '/') {
      i = PastLineEnd(tag, length, i + 2);
    } else if (Lead(c)) {
      i += (i + 1 < length) ? 2 : 1;
    } else {
      if (c == ',') {
        ++commas;
      } else if (c == '(') {
        inParentheses = true;
      } else if (c == ')') {
        inParentheses = false;
      } else if (c == '>' && !inParentheses) {
        return commas + 1;
      }
      ++i;
    }
  }
  return commas;
}

int CScriptParser::ReadArg(const char* tag, int from, int n, char* out, int outSize) {
  if (!tag || !out || outSize <= 0 || from < 0 || n < 0) return 0;
  out[0] = '\0';
  int length = TagLength(tag);
  int current = 0;
  int k = 0;
  bool inParentheses = false;
  int i = from;
  auto append = [&](const char* bytes, int count) {
    if (k + count > outSize - 1) return;
    std::memcpy(out + k, bytes, static_cast<size_t>(count));
    k += count;
    out[k] = '\0';
  };
  while (i < length) {
    char c = tag[i];
    if (c == '/' && tag[i + 1] == '*') {
      i = PastBlockComment(tag, length, i + 2);
      continue;
    }
    if (c == '/' && tag[i + 1] == '/') {
      i = PastLineEnd(tag, length, i + 2);
      continue;
    }
    if (Lead(c) && i + 1 < length) {
      append(tag + i, 2);
      i += 2;
      continue;
    }
    if (c == ',') {
      if (current == n) {
        Trim(out);
        return 1;
      }
      ++current;
      k = 0;
      out[0] = '\0';
    } else if (c == '>' && !inParentheses) {
      if (current != n) return 0;
      Trim(out);
      return 1;
    } else {
      if (c == '(') {
        inParentheses = true;
      } else if (c == ')') {
        inParentheses = false;
      }
      append(&c, 1);
    }
    ++i;
  }
  return 0;
}

int CScriptParser::GetCommand(const char* tag, char* name, int nameSize) {
  int from = ReadName(tag, name, nameSize);
  return CountArgs(tag, from);
}

int CScriptParser::GetArg(const char* tag, int n, char* out, int outSize) {
  if (!tag || !out || outSize <= 0 || n < 0 || n >= kMaxArgs) return 0;
  int from = ReadName(tag, nullptr, 0);
  if (n >= CountArgs(tag, from)) return 0;
  char argument[kNameSize];
  if (!ReadArg(tag, from, n, argument, kNameSize)) return 0;
  CopyCut(out, outSize, argument);
  return 1;
}

void CScriptParser::Trim(char* text) {
  if (!text) return;
  auto blank = [text](int i) -> int {
    char c = text[i];
    if (c == ' ' || c == '\t') return 1;
    if (c == '\r' && text[i + 1] == '\n') return 2;
    if (static_cast<unsigned char>(c) == 0x81 && static_cast<unsigned char>(text[i + 1]) == 0x40) return 2;
    return 0;
  };
  int start = 0;
  while (int step = blank(start)) start += step;
  // Walked forward, character by character: from the end a trail byte could pass for the
  // lead byte of a full-width space.
  int end = start;
  int i = start;
  while (text[i] != '\0') {
    if (int step = blank(i)) {
      i += step;
      continue;
    }
    i += (Lead(text[i]) && text[i + 1] != '\0') ? 2 : 1;
    end = i;
  }
  std::memmove(text, text + start, static_cast<size_t>(end - start));
  text[end - start] = '\0';
}

int CScriptParser::NextLabel(const char* text, int size, int position, char* out, int outSize) {
  char label[kTagSize];
  int openAt = -1;
  int end = ScanDelimited(text, size, position, label, '[', ']', &openAt);
  CopyCut(out, outSize, label);
  if (openAt < 0) return std::max(size, 0) + 1;
  return end + 1;
}

int CScriptParser::CountLabels(const char* text, int size) {
  char label[kTagSize];
  int count = 0;
  int position = 0;
  // A label whose "]" is the last byte of the text leads nowhere and is not counted.
  for (;;) {
    position = NextLabel(text, size, position, label, kTagSize);
    if (position >= size) break;
    ++count;
  }
  return count;
}

void CScriptParser::BuildLabels(ScriptRecord* record) {
  if (!record) return;
  const char* text = record->Text();
  int size = record->Size();
  // One walk, as CountLabels counts them.
  std::vector<std::pair<int, std::string>> found;
  char label[kTagSize];
  for (int position = NextLabel(text, size, 0, label, kTagSize); position < size;
       position = NextLabel(text, size, position, label, kTagSize)) {
    found.emplace_back(position, label);
  }
  AllocLabels(record, static_cast<int>(found.size()));
  for (size_t i = 0; i < found.size(); ++i) {
    AddLabel(record, static_cast<int>(i), found[i].second.c_str(), found[i].first);
  }
}

void CScriptParser::AllocLabels(ScriptRecord* record, int n) {
  if (!record) return;
  record->labels.clear();
  record->labels.shrink_to_fit();
  if (n > 0) record->labels.resize(static_cast<size_t>(n));
}

int CScriptParser::AddLabel(ScriptRecord* record, int i, const char* label, int position) {
  if (!record || !label || label[0] == '\0' || i < 0 || i >= record->LabelCount()) return 0;
  const char* name = label + (label[0] == '[' ? 1 : 0);
  int length = TagLength(name);
  // Drops the closing bracket only when it is a character of its own, not a trail byte.
  int last = -1;
  for (int j = 0; j < length; j += (Lead(name[j]) && j + 1 < length) ? 2 : 1) last = j;
  if (last >= 0 && last == length - 1 && name[last] == ']') --length;
  LabelEntry& entry = record->labels[static_cast<size_t>(i)];
  std::memset(entry.name, 0, sizeof(entry.name));
  int kept = LabelKeyLength(name, length);
  std::memcpy(entry.name, name, static_cast<size_t>(kept));
  entry.position = position;
  return 1;
}

int CScriptParser::FindLabel(const ScriptRecord* record, const char* name) {
  if (!record || !name) return -1;
  int key = LabelKeyLength(name, TagLength(name));
  for (const LabelEntry& entry : record->labels) {
    int length = static_cast<int>(strnlen(entry.name, sizeof(entry.name)));
    if (SameNoCase(entry.name, length, name, key)) return entry.position;
  }
  return -1;
}

void CScriptParser::FreeFile(ScriptRecord* record) { AllocLabels(record, 0); }

int CScriptParser::LoadFile(const char* name, ScriptRecord* record) {
  CGameApp* app = GetGameApp();
  if (!app || !name || !record) return 0;
  BYTE* buffer = nullptr;
  DWORD size = 0;
  int ok = app->ReadFile(name, CGameApp::kScriptArchive, &buffer, &size);
  if (ok) record->text.assign(buffer, buffer + size);
  CGameApp::FreeBuffer(&buffer);
  return ok ? 1 : 0;
}

void CScriptParser::ClearStack(ScriptRecord* record) {
  if (record) record->stack = JumpStack{};
}

int CScriptParser::PushStack(ScriptRecord* record, int position, const char* scriptName) {
  if (!record) return 0;
  JumpStack& stack = record->stack;
  if (stack.top < 0 || stack.top >= JumpStack::kCapacity) return 0;
  stack.position[stack.top] = position;
  std::memset(stack.scriptName[stack.top], 0, JumpStack::kNameSize);
  CopyCut(stack.scriptName[stack.top], JumpStack::kNameSize, scriptName);
  ++stack.top;
  return 1;
}

int CScriptParser::PopStack(ScriptRecord* record, char* name, int nameSize) {
  if (!record) return -1;
  JumpStack& stack = record->stack;
  if (stack.top <= 0 || stack.top > JumpStack::kCapacity) return -1;
  --stack.top;
  int position = stack.position[stack.top];
  char entryName[JumpStack::kNameSize + 1] = {};
  std::memcpy(entryName, stack.scriptName[stack.top], JumpStack::kNameSize);
  CopyCut(name, nameSize, entryName);
  stack.position[stack.top] = 0;
  std::memset(stack.scriptName[stack.top], 0, JumpStack::kNameSize);
  return position;
}
