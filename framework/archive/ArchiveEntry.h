// One member of a data archive (*.arc), and the byte layout of the archive file that the
// reader and the writer share:
//
//   offset 0   u32 N, the number of members
//   offset 4   u32 compressed flag: 0 = every member stored plain, else every member LZSS
//   offset 8   N directory entries of 44 bytes, scrambled as a whole with the directory key
//   anywhere   member data at the offsets the directory gives
//
// A directory entry: 32 bytes of CP932 name (NUL-terminated, the rest zero), u32 decoded
// size, u32 stored size, u32 offset from the start of the file. All integers little-endian;
// no magic, version or checksum.
#pragma once

#include <cstddef>

#include "platform/base/Types.h"

namespace archive {

inline constexpr DWORD kHeaderSize = 8;
inline constexpr DWORD kEntrySize = 44;
inline constexpr DWORD kNameFieldSize = 32;
// The longest name that still leaves room for its NUL in the field.
inline constexpr DWORD kMaxNameLength = kNameFieldSize - 1;

DWORD ReadU32(const BYTE* p);
void WriteU32(BYTE* p, DWORD value);

// Reading adds the directory key byte by byte to the directory as stored (modulo 256), the
// key's bytes taken in order and then again from its first; its NUL is never used. Writing
// subtracts the same sequence. An empty or null key leaves the bytes as they are.
void ScrambleDirectory(BYTE* bytes, size_t size, const char* key);
void DescrambleDirectory(BYTE* bytes, size_t size, const char* key);

}  // namespace archive

struct ArchiveEntry {
  // Lower-cased, always NUL-terminated; a name field without a NUL keeps its 32 bytes.
  char name[archive::kNameFieldSize + 1] = {};
  DWORD decodedSize = 0;
  DWORD storedSize = 0;
  DWORD offset = 0;
  // Index of the entry in the directory as stored.
  DWORD position = 0;
  // Why the entry cannot be read safely (0 when it can); such a member counts as absent.
  enum Damage {
    kSound = 0,
    kNameUnterminated = 1,   // no NUL in the 32-byte name field
    kPastEnd = 2,            // offset + stored size lie past the end of the file
    kSizesDiffer = 3,        // plain archive: stored size is not the decoded size
    kDecodedTooLarge = 4,    // LZSS: more than nine times the stored size
  };
  int damaged = kSound;

  // Reads the 44 bytes of an unscrambled directory entry; the name is copied as stored, not
  // lower-cased. Answers 1 when the name field holds a NUL, 0 when it does not (the name then
  // keeps its 32 bytes and the caller decides what that means).
  int Parse(const BYTE* field);
  // Writes the 44 bytes of a directory entry, the name field zero-padded.
  void Store(BYTE* field) const;

  static const char* DescribeDamage(int damage);
};
