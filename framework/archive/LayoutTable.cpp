/*
 * Shifts layout-table bytes by the key's first byte and decides from a file name whether a buffer
 * is such a table. Both directions share AddToEach, and DescrambleLayoutTable joins the name test
 * to the shift.
 */
#include "framework/archive/LayoutTable.h"

#include "platform/base/Cp932.h"

namespace {

void AddToEach(BYTE* buffer, size_t length, const char* keyText, int sign) {
  if (!buffer || !keyText || !*keyText) return;
  const BYTE key = static_cast<BYTE>(*keyText);
  // The cast wraps modulo 256, which makes the two signs exact inverses: with key 0x30, 0xF0
  // becomes 0x20 and goes back to 0xF0.
  for (size_t i = 0; i < length; ++i) buffer[i] = static_cast<BYTE>(sign > 0 ? buffer[i] + key : buffer[i] - key);
}

}  // namespace

const char* LayoutKey() { return u8"配置鍵"_sj; }

void DescrambleLayout(BYTE* buffer, size_t length, const char* keyText) { AddToEach(buffer, length, keyText, -1); }

void ScrambleLayout(BYTE* buffer, size_t length, const char* keyText) { AddToEach(buffer, length, keyText, 1); }

int IsLayoutTableName(const char* fileName) {
  if (!fileName) return 0;
  // The last "." after the last separator; a 0x5C or 0x2E trail byte belongs to its character.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(fileName);
  const unsigned char* dot = nullptr;
  while (*p) {
    // A lead byte right before the NUL counts as one byte, so the walk cannot step over the end.
    if (cp932::IsLeadByte(*p) && p[1]) {
      p += 2;
      continue;
    }
    if (*p == '\\' || *p == '/') {
      dot = nullptr;
    } else if (*p == '.') {
      dot = p;
    }
    ++p;
  }
  if (!dot) return 0;
  const unsigned char* e = dot + 1;
  auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
  // Each byte is read only after the one before it matched, so a short extension stops at its NUL;
  // the test of e[3] turns down "libx".
  return (lower(e[0]) == 'l' && e[1] && lower(e[1]) == 'i' && e[2] && lower(e[2]) == 'b' && !e[3]) ? 1 : 0;
}

int DescrambleLayoutTable(const char* fileName, BYTE* buffer, size_t length) {
  if (!IsLayoutTableName(fileName)) return 0;
  DescrambleLayout(buffer, length, LayoutKey());
  return 1;
}
