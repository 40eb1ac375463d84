/*
 * Checks, encodes and collects archive members, then joins them into one byte image. Add encodes a
 * member at once, so the compression flag has to be set before the first call, while the key is
 * read by Build alone. m_dataSize grows by the stored size of an accepted member, and Build sizes
 * the image from it; a refused Add leaves the list and that total as they were.
 */
#include "framework/archive/CArchiveWriter.h"

#include <cstring>

#include "framework/archive/ArchiveEntry.h"
#include "framework/archive/CArchiveFile.h"
#include "platform/base/Cp932.h"

namespace {

// A lead byte takes a two-byte step, so the index overshoots the size only when the last byte is a
// lead with no trail: "cut\x83" has 4 bytes and the walk ends at 5.
bool EndsInsideCharacter(const std::string& name) {
  size_t i = 0;
  while (i < name.size()) i += cp932::IsLeadByte(static_cast<unsigned char>(name[i])) ? 2 : 1;
  return i > name.size();
}

}  // namespace

int CArchiveWriter::Add(const char* name, const BYTE* data, size_t size) {
  if (!name || !*name) return kEmptyName;
  std::string text(name);
  if (text.size() > archive::kMaxNameLength) return kNameTooLong;
  if (EndsInsideCharacter(text)) return kSplitCharacter;
  if (size == 0) return kEmptyData;
  if (size > 0xFFFFFFFFu) return kTooLarge;
  std::string lower = text;
  CArchiveFile::LowerName(lower.data());
  for (const Member& m : m_members) {
    if (m.lowerName == lower) return kDuplicateName;
  }
  Member member;
  member.name = text;
  member.lowerName = lower;
  member.decodedSize = static_cast<DWORD>(size);
  if (m_compressed) {
    // Encode fails above CLzssEncoder::kMaxInput, just under 2 GiB, so a compressed archive
    // refuses a member that a plain one could take.
    if (m_encoder.Encode(data, size, member.stored) != 0) return kTooLarge;
  } else {
    member.stored.assign(data, data + size);
  }
  uint64_t dataSize = m_dataSize + member.stored.size();
  // Counts the entry being added as well, in 64 bits so that the sum cannot wrap: a second member
  // makes it 8 + 2 * 44 = 96.
  uint64_t directorySize = archive::kHeaderSize + static_cast<uint64_t>(m_members.size() + 1) * archive::kEntrySize;
  if (directorySize + dataSize > 0xFFFFFFFFu) return kTooLarge;
  m_dataSize = dataSize;
  m_members.push_back(std::move(member));
  return kOk;
}

int CArchiveWriter::Build(std::vector<BYTE>& out) const {
  out.clear();
  const uint64_t directorySize = static_cast<uint64_t>(m_members.size()) * archive::kEntrySize;
  const uint64_t total = archive::kHeaderSize + directorySize + m_dataSize;
  if (total > 0xFFFFFFFFu) return kTooLarge;
  out.assign(static_cast<size_t>(total), 0);
  archive::WriteU32(out.data(), static_cast<DWORD>(m_members.size()));
  archive::WriteU32(out.data() + 4, static_cast<DWORD>(m_compressed));
  BYTE* directory = out.data() + archive::kHeaderSize;
  DWORD offset = static_cast<DWORD>(archive::kHeaderSize + directorySize);
  for (size_t i = 0; i < m_members.size(); ++i) {
    const Member& m = m_members[i];
    ArchiveEntry entry;
    // Copies no NUL and relies on the rest of the field being zero already; Add's 31-byte limit
    // leaves room for one.
    std::memcpy(entry.name, m.name.data(), m.name.size());
    entry.decodedSize = m.decodedSize;
    entry.storedSize = static_cast<DWORD>(m.stored.size());
    entry.offset = offset;
    entry.Store(directory + i * archive::kEntrySize);
    std::memcpy(out.data() + offset, m.stored.data(), m.stored.size());
    offset += entry.storedSize;
  }
  // Has to follow the loop, which writes the entries plain; the header and the member data stay
  // unscrambled.
  archive::ScrambleDirectory(directory, static_cast<size_t>(directorySize), m_key.c_str());
  return kOk;
}

const char* CArchiveWriter::Describe(int result) {
  switch (result) {
    case kOk:
      return "ok";
    case kEmptyName:
      return "the name is empty";
    case kNameTooLong:
      return "the name is longer than 31 bytes in CP932";
    case kSplitCharacter:
      return "the name ends inside a double-byte character";
    case kDuplicateName:
      return "the name equals an earlier one but for the case of its letters";
    case kEmptyData:
      return "the file is empty, and an empty member would read as absent";
    case kTooLarge:
      return "the archive would be larger than 4 GiB";
    default:
      return "unknown error";
  }
}
