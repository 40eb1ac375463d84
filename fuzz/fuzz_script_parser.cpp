// Script text of any bytes through the parser as the runner and the read-text table use it:
// every segment must move the position forward and stay inside its buffer, every tag's name
// and arguments must fit theirs, and the label table must point inside the text and find
// each of its names; every segment must be the one the byte-by-byte rules give. The text lies in a buffer of exactly its size, as the file layer hands
// it over, so a scan past the end is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/GuardedText.h"
#include "game/data/CKidokuManager.h"
#include "game/script/CScriptParser.h"
#include "game/testing/ScriptSegmentReference.h"

namespace {

void CheckTag(const char* tag) {
  GuardedText name(CScriptParser::kNameSize);
  int count = CScriptParser::GetCommand(tag, name.data(), static_cast<int>(name.width));
  name.Check();
  if (count < 0) __builtin_trap();
  int limit = count < CScriptParser::kMaxArgs ? count : CScriptParser::kMaxArgs;
  for (int n = 0; n <= limit; ++n) {
    // Narrow destinations too: cuts must fall on characters and inside the width.
    for (size_t width : {size_t{CScriptParser::kNameSize}, size_t{3}}) {
      GuardedText argument(width);
      argument.data()[0] = '\0';
      int got = CScriptParser::GetArg(tag, n, argument.data(), static_cast<int>(width));
      argument.Check();
      if (n >= count && got) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  const int keep = data[0] & 1;
  std::vector<char> text(data + 1, data + size);
  const int length = static_cast<int>(text.size());
  const char* bytes = text.empty() ? nullptr : text.data();

  CScriptParser parser;
  int position = 0;
  while (position < length) {
    GuardedText segment(CScriptParser::kWorkSize);
    int next = parser.GetText(bytes, length, position, segment.data(), CScriptParser::kWorkSize, keep);
    segment.Check();
    if (next <= position || next > length + 1) __builtin_trap();
    std::string expected;
    bool overflow = false;
    // Byte for byte: a zero byte of the text stays in the segment like any other.
    if (script_reference::GetText(bytes, length, position, keep, &expected, &overflow) != next ||
        expected.size() >= CScriptParser::kWorkSize ||
        std::memcmp(segment.data(), expected.data(), expected.size()) != 0 || segment.data()[expected.size()] != '\0') {
      __builtin_trap();
    }
    if (!CScriptParser::IsText(segment.data())) {
      if (std::strlen(segment.data()) >= static_cast<size_t>(CScriptParser::kTagSize)) __builtin_trap();
      CheckTag(segment.data());
    }
    position = next;
  }

  ScriptRecord record;
  record.text = text;
  CScriptParser::BuildLabels(&record);
  if (record.LabelCount() != CScriptParser::CountLabels(bytes, length)) __builtin_trap();
  for (const LabelEntry& entry : record.labels) {
    if (entry.position <= 0 || entry.position >= length) __builtin_trap();
    char name[LabelEntry::kNameSize + 1] = {};
    std::memcpy(name, entry.name, LabelEntry::kNameSize);
    int found = CScriptParser::FindLabel(&record, name);
    if (found < 0 || found > entry.position) __builtin_trap();
  }

  // The read-text counts over the same text, at the end and at a few offsets.
  int messages = 0;
  int choices = 0;
  CKidokuManager::CountSegments(parser, bytes, length, -1, &messages, &choices);
  if (messages < 0 || choices < 0) __builtin_trap();
  for (int offset : {0, length / 3, length / 2, length}) {
    int m = 0;
    int c = 0;
    CKidokuManager::CountSegments(parser, bytes, length, offset, &m, &c);
    if (m < -1 || m > messages || c < 0 || c > choices) __builtin_trap();
  }

  std::vector<char> copy(text);
  copy.push_back('\0');
  CScriptParser::Trim(copy.data());
  if (std::strlen(copy.data()) > text.size()) __builtin_trap();
  return 0;
}
