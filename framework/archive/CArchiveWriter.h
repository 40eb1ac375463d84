// Builds a data archive in memory in the layout CArchiveFile reads (see ArchiveEntry.h): the
// authoring tools and the tests write archives through it, so that the format is written in
// one place. Members are laid out after the directory in the order they were added; every
// member is stored plain or every member LZSS-compressed, as the archive's flag says.
#pragma once

#include <string>
#include <vector>

#include "framework/archive/CLzssEncoder.h"
#include "platform/base/Types.h"

class CArchiveWriter {
 public:
  enum Result {
    kOk = 0,
    kEmptyName = 1,
    kNameTooLong = 2,      // more than 31 bytes: the name and its NUL must fit 32
    kSplitCharacter = 3,   // the name ends with the lead byte of a double-byte character
    kDuplicateName = 4,    // equal to an earlier name but for ASCII case: the reader keeps one
    kEmptyData = 5,        // a member of stored size 0 reads as absent
    kTooLarge = 6,         // the archive would not fit the 32-bit offsets
  };

  // The directory key (ASCII text; empty = the directory is stored plain).
  void SetKey(const char* key) { m_key = key ? key : ""; }
  // 0: every member stored plain; 1: every member LZSS-compressed. Set before adding.
  void SetCompressed(int compressed) { m_compressed = compressed ? 1 : 0; }

  // Adds a member under its CP932 name; answers a Result.
  int Add(const char* name, const BYTE* data, size_t size);
  // Replaces `out` with the archive's bytes; answers kOk or kTooLarge.
  int Build(std::vector<BYTE>& out) const;

  size_t GetMemberCount() const { return m_members.size(); }
  static const char* Describe(int result);

 private:
  struct Member {
    std::string name;
    std::string lowerName;
    DWORD decodedSize = 0;
    std::vector<BYTE> stored;
  };

  std::string m_key;
  int m_compressed = 0;
  std::vector<Member> m_members;
  uint64_t m_dataSize = 0;
  CLzssEncoder m_encoder;
};
