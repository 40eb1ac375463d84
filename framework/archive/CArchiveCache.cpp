#include "framework/archive/CArchiveCache.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/base/Cp932.h"
#include "platform/mm/Time.h"

namespace {

unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// Equal but for the case of single-byte ASCII letters; the trail byte of a double-byte
// character is compared as it is (0x41 after a lead byte is not an 'A').
bool SameName(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  while (*x && *y) {
    if (cp932::IsLeadByte(*x)) {
      if (*x != *y) return false;
      ++x;
      ++y;
      if (!*x || !*y) break;
      if (*x != *y) return false;
    } else if (FoldAscii(*x) != FoldAscii(*y)) {
      return false;
    }
    ++x;
    ++y;
  }
  return *x == *y;
}

}  // namespace

void CArchiveCache::SetLimit(DWORD bytes) {
  m_limit = bytes;
  if (m_limit == 0) {
    Clear();
    return;
  }
  Sort();
  Evict();
}

void CArchiveCache::Clear() {
  m_entries.clear();
  m_total = 0;
}

DWORD CArchiveCache::Find(const char* name) const {
  if (m_limit == 0 || !name) return 0;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (SameName(m_entries[i].name.c_str(), name)) return static_cast<DWORD>(i) | kFoundBit;
  }
  return 0;
}

int CArchiveCache::Get(DWORD found, void* destination, DWORD size) {
  if (m_limit == 0 || !(found & kFoundBit)) return 0;
  DWORD position = found & ~kFoundBit;
  if (position >= m_entries.size()) return 0;
  Entry& entry = m_entries[position];
  if (entry.size < size || (size && !destination)) return 0;
  if (size) std::memcpy(destination, entry.data.get(), size);
  ++entry.useCount;
  Sort();
  Evict();
  return 1;
}

int CArchiveCache::Add(const char* name, const void* data, DWORD size) {
  if (m_limit == 0 || !name || (size && !data)) return 0;
  if (Find(name)) return 1;
  Entry entry;
  entry.data.reset(new (std::nothrow) BYTE[size ? size : 1]);
  if (!entry.data) return 0;
  if (size) std::memcpy(entry.data.get(), data, size);
  entry.name = name;
  entry.size = size;
  entry.time = timeGetTime();
  entry.serial = m_serial++;
  m_total += size;
  Sort();
  Evict();
  m_entries.push_back(std::move(entry));
  return 0;
}

void CArchiveCache::Sort() {
  // Newest first, then most used first: the use count decides, insertion order breaks ties.
  std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
    if (a.useCount != b.useCount) return a.useCount > b.useCount;
    return a.serial > b.serial;
  });
}

void CArchiveCache::Evict() {
  // Stops on an empty list: a member larger than the limit is counted in the total before
  // it is appended, and would otherwise keep the loop going for ever.
  while (m_total > m_limit && !m_entries.empty()) {
    m_total -= m_entries.back().size;
    m_entries.pop_back();
  }
}
