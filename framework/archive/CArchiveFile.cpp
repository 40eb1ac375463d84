#include "framework/archive/CArchiveFile.h"

#include <cstring>
#include <memory>
#include <new>

#include "framework/util/CLogFile.h"
#include "platform/base/Cp932.h"
#include "platform/system/Files.h"
#include "platform/system/HostPath.h"
#include "platform/window/Window.h"

namespace {

// An LZSS flag byte and eight matches (17 bytes) give at most 144 bytes, so no stream
// decodes to more than 9 times its length; a directory that says more is lying.
constexpr uint64_t kMaxExpansion = 9;

HANDLE OpenForReading(const char* path) {
  return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// 1 only when all `size` bytes were read: the platform answers success with fewer bytes at
// the end of the file.
int ReadWhole(HANDLE file, void* buffer, DWORD size) {
  DWORD done = 0;
  if (!ReadFile(file, buffer, size, &done, nullptr)) return 0;
  return done == size ? 1 : 0;
}

int SeekTo(HANDLE file, DWORD offset) {
  LONG high = 0;
  SetLastError(ERROR_SUCCESS);
  DWORD low = SetFilePointer(file, static_cast<LONG>(offset), &high, FILE_BEGIN);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return 0;
  return (low == offset && high == 0) ? 1 : 0;
}

}  // namespace

void CArchiveFile::SetKey(const char* keyText) { m_key = keyText ? keyText : ""; }

void CArchiveFile::DescrambleDirectory(DWORD count, BYTE* directory) const {
  archive::DescrambleDirectory(directory, static_cast<size_t>(count) * archive::kEntrySize, m_key.c_str());
}

void CArchiveFile::ShowMissingBox(const char* path) const {
  // "%sファイルが見当たりません\n" with the path in place of %s.
  std::string text = platform::ShownPath(path ? path : "");
  text += u8"ファイルが見当たりません\n"_sj;
  MessageBoxA(nullptr, text.c_str(), nullptr, MB_OK);
}

int CArchiveFile::Refuse(OpenError error, const char* what) {
  m_openError = error;
  m_directory.clear();
  m_count = 0;
  m_compressed = 0;
  m_pastEndCount = 0;
  m_opened = 0;
  GetEngineLog().Print("archive %s refused: %s", m_path.c_str(), what);
  return 0;
}

int CArchiveFile::Open(const char* path) {
  m_openError = kNone;
  m_pastEndCount = 0;
  HANDLE file = path ? OpenForReading(path) : INVALID_HANDLE_VALUE;
  if (file == INVALID_HANDLE_VALUE) {
    m_openError = kCannotOpen;
    ShowMissingBox(path);
    return 0;
  }
  m_directory.clear();
  // Members cached from the file opened before are not this file's.
  m_cache.Clear();
  m_path = path;

  DWORD sizeHigh = 0;
  SetLastError(ERROR_SUCCESS);
  DWORD sizeLow = GetFileSize(file, &sizeHigh);
  if (sizeLow == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) {
    CloseHandle(file);
    return Refuse(kShortRead, "its size cannot be read");
  }
  const uint64_t fileSize = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;

  BYTE header[archive::kHeaderSize];
  if (fileSize < archive::kHeaderSize) {
    CloseHandle(file);
    return Refuse(kTooShort, "shorter than its header");
  }
  if (!ReadWhole(file, header, archive::kHeaderSize)) {
    CloseHandle(file);
    return Refuse(kShortRead, "the header cannot be read");
  }
  const DWORD count = archive::ReadU32(header);
  const DWORD compressed = archive::ReadU32(header + 4);
  // In 64 bits: N x 44 overflows 32 bits for N above 97 million.
  const uint64_t directorySize = static_cast<uint64_t>(count) * archive::kEntrySize;
  if (archive::kHeaderSize + directorySize > fileSize || directorySize > 0xFFFFFFFFu) {
    CloseHandle(file);
    return Refuse(kDirectoryPastEnd, "the directory runs past the end of the file");
  }
  std::unique_ptr<BYTE[]> directory(new (std::nothrow) BYTE[directorySize ? directorySize : 1]);
  if (!directory || !ReadWhole(file, directory.get(), static_cast<DWORD>(directorySize))) {
    CloseHandle(file);
    return Refuse(kShortRead, "the directory cannot be read whole");
  }
  CloseHandle(file);
  DescrambleDirectory(count, directory.get());

  for (DWORD i = 0; i < count; ++i) {
    ArchiveEntry entry;
    int damage = ArchiveEntry::kSound;
    if (!entry.Parse(directory.get() + static_cast<size_t>(i) * archive::kEntrySize)) {
      damage = ArchiveEntry::kNameUnterminated;
    } else if (entry.storedSize != 0) {
      if (static_cast<uint64_t>(entry.offset) + entry.storedSize > fileSize) {
        damage = ArchiveEntry::kPastEnd;
      } else if (!compressed && entry.storedSize != entry.decodedSize) {
        damage = ArchiveEntry::kSizesDiffer;
      } else if (compressed && entry.decodedSize > entry.storedSize * kMaxExpansion) {
        damage = ArchiveEntry::kDecodedTooLarge;
      }
    }
    entry.position = i;
    entry.damaged = damage;
    LowerName(entry.name);
    if (damage == ArchiveEntry::kPastEnd) ++m_pastEndCount;
    if (damage != ArchiveEntry::kSound) {
      GetEngineLog().Print("archive %s: member %u (%s) is left out: %s", m_path.c_str(), static_cast<unsigned>(i),
                           entry.name, ArchiveEntry::DescribeDamage(damage));
    }
    // A later entry of the same name replaces the earlier one.
    m_directory.insert_or_assign(std::string(entry.name), entry);
  }
  m_count = count;
  m_compressed = compressed;
  m_opened = 1;
  return 1;
}

const ArchiveEntry* CArchiveFile::Find(const char* name) const {
  if (!name) return nullptr;
  const size_t length = strnlen(name, kLookupSize);
  // A name that does not fit the lookup buffer is longer than any member's name.
  if (length >= kLookupSize) return nullptr;
  char lookup[kLookupSize];
  std::memcpy(lookup, name, length + 1);
  LowerName(lookup);
  auto it = m_directory.find(std::string_view(lookup, length));
  if (it == m_directory.end()) return nullptr;
  const ArchiveEntry& entry = it->second;
  if (entry.storedSize == 0 || entry.damaged) return nullptr;
  return &entry;
}

int CArchiveFile::GetSize(const char* name, DWORD* size) const {
  const ArchiveEntry* entry = Find(name);
  if (size) *size = entry ? entry->decodedSize : 0;
  return entry ? 1 : 0;
}

int CArchiveFile::Exists(const char* name) const {
  if (!Find(name)) return 0;
  HANDLE file = OpenForReading(m_path.c_str());
  if (file == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(file);
  return 1;
}

int CArchiveFile::Read(const char* name, void* buffer) {
  const ArchiveEntry* entry = Find(name);
  if (!entry || (!buffer && entry->decodedSize)) return 0;
  HANDLE file = OpenForReading(m_path.c_str());
  if (file == INVALID_HANDLE_VALUE) {
    ShowMissingBox(m_path.c_str());
    return 0;
  }
  // The file may have been replaced by a shorter one since Open: a seek or read that comes
  // up short fails the read rather than leaving part of the buffer stale.
  if (!SeekTo(file, entry->offset)) {
    CloseHandle(file);
    GetEngineLog().Print("archive %s: cannot seek to member %s", m_path.c_str(), entry->name);
    return 0;
  }
  if (!m_compressed) {
    int ok = ReadWhole(file, buffer, entry->storedSize);
    CloseHandle(file);
    if (!ok) GetEngineLog().Print("archive %s: member %s cannot be read whole", m_path.c_str(), entry->name);
    return ok;
  }
  std::unique_ptr<BYTE[]> stored(new (std::nothrow) BYTE[entry->storedSize]);
  if (!stored || !ReadWhole(file, stored.get(), entry->storedSize)) {
    CloseHandle(file);
    GetEngineLog().Print("archive %s: member %s cannot be read whole", m_path.c_str(), entry->name);
    return 0;
  }
  CloseHandle(file);
  BYTE* out = static_cast<BYTE*>(buffer);
  DWORD found = m_cache.Find(entry->name);
  if (found && m_cache.Get(found, out, entry->decodedSize)) return 1;
  if (DecodeLzss(stored.get(), entry->storedSize, out, entry->decodedSize) != 0) {
    GetEngineLog().Print("archive %s: member %s ends before its decoded size", m_path.c_str(), entry->name);
    return 0;
  }
  m_cache.Add(entry->name, out, entry->decodedSize);
  return 1;
}

int CArchiveFile::DecodeLzss(const BYTE* source, DWORD sourceSize, BYTE* destination, DWORD destinationSize) {
  // The window is not kept: window position (0xFEE + i) & 0xFFF last held output byte i, so
  // a match reads the output itself, `distance` bytes back (1 to 4096), and what lies before
  // the first output byte is the window's initial zeros.
  DWORD in = 0;
  DWORD out = 0;
  unsigned flags = 0;
  while (out < destinationSize) {
    flags >>= 1;
    if (!(flags & 0x100)) {
      if (in >= sourceSize) break;
      flags = source[in++] | 0xFF00u;
    }
    if (flags & 1) {
      if (in >= sourceSize) break;
      destination[out++] = source[in++];
      continue;
    }
    if (sourceSize - in < 2) break;
    const DWORD b0 = source[in];
    const DWORD b1 = source[in + 1];
    in += 2;
    const DWORD position = b0 | ((b1 & 0xF0) << 4);
    DWORD length = (b1 & 0x0F) + 3;
    DWORD distance = (0xFEEu + out - position) & 0xFFFu;
    if (distance == 0) distance = 0x1000;
    if (length > destinationSize - out) length = destinationSize - out;
    if (distance > out) {
      DWORD zeros = distance - out;
      if (zeros > length) zeros = length;
      std::memset(destination + out, 0, zeros);
      out += zeros;
      length -= zeros;
      if (length == 0) continue;
    }
    BYTE* to = destination + out;
    const BYTE* from = to - distance;
    out += length;
    if (distance >= length) {
      std::memcpy(to, from, length);
    } else {
      // Overlapping: the match repeats the bytes it is producing.
      for (DWORD k = 0; k < length; ++k) to[k] = from[k];
    }
  }
  if (out < destinationSize) {
    std::memset(destination + out, 0, destinationSize - out);
    return 1;
  }
  return 0;
}

void CArchiveFile::LowerName(char* name) {
  if (!name) return;
  unsigned char* p = reinterpret_cast<unsigned char*>(name);
  while (*p) {
    if (cp932::IsLeadByte(*p)) {
      if (!p[1]) break;
      p += 2;
      continue;
    }
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<unsigned char>(*p + 32);
    ++p;
  }
}
