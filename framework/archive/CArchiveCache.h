// A byte-limited cache of decoded archive members, so that a member read twice is decoded
// once. Entries are kept most used first, newest first among equal use counts, and dropped
// from the end while the cached bytes exceed the limit. A limit of 0 switches caching off.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Types.h"

class CArchiveCache {
 public:
  static constexpr DWORD kDefaultLimit = 20000000;
  // Set in a Find answer so that the entry at position 0 can be told from "absent".
  static constexpr DWORD kFoundBit = 0x80000000u;

  CArchiveCache() = default;
  CArchiveCache(const CArchiveCache&) = delete;
  CArchiveCache& operator=(const CArchiveCache&) = delete;

  // A lower limit takes effect at once: entries are dropped until the rest fits (all of
  // them for 0), so that nothing stays findable that Get would then refuse to copy.
  void SetLimit(DWORD bytes);
  DWORD GetLimit() const { return m_limit; }
  // Drops every entry; the limit stays.
  void Clear();
  uint64_t GetTotal() const { return m_total; }
  DWORD GetCount() const { return static_cast<DWORD>(m_entries.size()); }

  // 0 when the name (compared without regard to ASCII case) is not cached, else the entry's
  // position | kFoundBit.
  DWORD Find(const char* name) const;
  // Copies `size` bytes of the entry that Find answered into `destination`, counts the use
  // and re-sorts and evicts. Answers 1 when copied; 0 when caching is off, `found` names no
  // entry or the entry holds fewer than `size` bytes (the caller then decodes the member).
  int Get(DWORD found, void* destination, DWORD size);
  // Caches a copy of the data. Answers 1 when the name was already cached, 0 otherwise
  // (also when caching is off). The entries are re-sorted and evicted before the new one is
  // appended, so the newest member may exceed the limit until the next Get or Add.
  int Add(const char* name, const void* data, DWORD size);

  // The cached names in cache order, for tests and the debug viewers.
  const std::string& GetName(DWORD position) const { return m_entries[position].name; }
  DWORD GetUseCount(DWORD position) const { return m_entries[position].useCount; }

 private:
  struct Entry {
    std::string name;
    DWORD size = 0;
    DWORD useCount = 0;
    std::unique_ptr<BYTE[]> data;
    // timeGetTime at insertion; the order uses the insertion serial, which cannot wrap.
    DWORD time = 0;
    DWORD serial = 0;
  };

  void Sort();
  void Evict();

  DWORD m_limit = kDefaultLimit;
  uint64_t m_total = 0;
  DWORD m_serial = 0;
  std::vector<Entry> m_entries;
};
