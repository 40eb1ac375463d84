/*
 * Converts directory entries between their 44 stored bytes and the ArchiveEntry fields, and
 * applies the directory key. A reader descrambles the whole directory before parsing entries from
 * it; a writer stores all entries first and scrambles afterwards.
 */
#include "framework/archive/ArchiveEntry.h"

#include <cstring>

namespace archive {

// Assembling single bytes works at any alignment and on any host byte order: 78 56 34 12 gives
// 0x12345678.
DWORD ReadU32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

void WriteU32(BYTE* p, DWORD value) {
  p[0] = static_cast<BYTE>(value);
  p[1] = static_cast<BYTE>(value >> 8);
  p[2] = static_cast<BYTE>(value >> 16);
  p[3] = static_cast<BYTE>(value >> 24);
}

namespace {

void ApplyKey(BYTE* bytes, size_t size, const char* key, int sign) {
  if (!key || !*key) return;
  const char* k = key;
  for (size_t i = 0; i < size; ++i) {
    BYTE kb = static_cast<BYTE>(*k);
    bytes[i] = static_cast<BYTE>(sign > 0 ? bytes[i] + kb : bytes[i] - kb);
    // At the key's NUL the sequence starts over, so the key "AB" applies 0x41, 0x42, 0x41 to three
    // bytes.
    if (!*++k) k = key;
  }
}

}  // namespace

void ScrambleDirectory(BYTE* bytes, size_t size, const char* key) { ApplyKey(bytes, size, key, -1); }

void DescrambleDirectory(BYTE* bytes, size_t size, const char* key) { ApplyKey(bytes, size, key, 1); }

}  // namespace archive

int ArchiveEntry::Parse(const BYTE* field) {
  // The array is one byte longer than the field, so this zero ends the name even when all 32 bytes
  // are used.
  std::memset(name, 0, sizeof(name));
  std::memcpy(name, field, archive::kNameFieldSize);
  decodedSize = archive::ReadU32(field + 32);
  storedSize = archive::ReadU32(field + 36);
  offset = archive::ReadU32(field + 40);
  return std::memchr(field, 0, archive::kNameFieldSize) ? 1 : 0;
}

void ArchiveEntry::Store(BYTE* field) const {
  std::memset(field, 0, archive::kNameFieldSize);
  // A name of 32 characters fills the field and leaves no NUL, and Parse would then answer 0 for
  // it.
  std::memcpy(field, name, strnlen(name, archive::kNameFieldSize));
  archive::WriteU32(field + 32, decodedSize);
  archive::WriteU32(field + 36, storedSize);
  archive::WriteU32(field + 40, offset);
}

const char* ArchiveEntry::DescribeDamage(int damage) {
  switch (damage) {
    case kSound:
      return "sound";
    case kNameUnterminated:
      return "its name has no terminating NUL";
    case kPastEnd:
      return "its data lies past the end of the file";
    case kSizesDiffer:
      return "its stored and decoded sizes differ in a plain archive";
    case kDecodedTooLarge:
      return "its decoded size is more than its stored bytes can give";
    default:
      return "unknown damage";
  }
}
