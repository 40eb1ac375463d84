// The table-text reader over any bytes: lines, tokens and fields must stay inside the text
// and their destinations, and the line reader must always move forward.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/GuardedText.h"
#include "game/data/CTextParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the widths, so that the cuts fall everywhere.
  const size_t width = 1 + data[0] % 40;
  const char* text = reinterpret_cast<const char*>(data + 1);
  const size_t length = size - 1;

  size_t position = 0;
  GuardedText line(width);
  while (position < length) {
    size_t taken = CTextParser::ReadLine(text, length, position, line.data(), width);
    line.Check();
    if (taken == 0 || taken > length - position) __builtin_trap();
    position += taken;

    std::vector<char> terminated(line.bytes.begin(), line.bytes.begin() + static_cast<std::ptrdiff_t>(width));
    for (int n = 0; n < 6; ++n) {
      GuardedText field(width);
      CTextParser::GetField(terminated.data(), field.data(), width, ",", n);
      field.Check();
      int value = 0;
      CTextParser::GetFieldInt(terminated.data(), &value, ",", n);
    }
  }

  position = 0;
  while (CTextParser::NextLine(text, length, &position, line.data(), width)) {
    line.Check();
    if (position > length) __builtin_trap();
  }

  GuardedText token(width);
  size_t p = 0;
  while (p < length) {
    size_t next = CTextParser::ReadToken(text, length, p, token.data(), width, ",", "\x81\x41");
    token.Check();
    if (next <= p || next > length) __builtin_trap();
    p = next;
  }
  if (CTextParser::SkipLine(text, length, "\n") > length) __builtin_trap();

  GuardedText copy(width);
  std::vector<char> whole(text, text + length);
  whole.push_back('\0');
  CTextParser::CopyField(copy.data(), width, whole.data());
  copy.Check();
  CTextParser::EqualNoCase(whole.data(), copy.data());
  return 0;
}
