/*
 * Tests the cache of archive members through its public calls: lookup, copying out, and the order
 * in which entries are dropped. Names reads the entries in cache order, so most cases compare
 * complete lists instead of single positions. A new entry is appended after sorting and eviction
 * have run, which is why the expected order can differ from the sorted one until the next call
 * that sorts.
 */
#include "framework/archive/CArchiveCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Cp932.h"

namespace {

std::vector<std::string> Names(const CArchiveCache& cache) {
  std::vector<std::string> names;
  for (DWORD i = 0; i < cache.GetCount(); ++i) names.push_back(cache.GetName(i));
  return names;
}

TEST(CArchiveCache, LimitZeroDoesNothing) {
  CArchiveCache cache;
  cache.SetLimit(0);
  const char data[] = "abcd";
  EXPECT_EQ(cache.Add("a.txt", data, 4), 0);
  EXPECT_EQ(cache.Add("a.txt", data, 4), 0);
  EXPECT_EQ(cache.GetCount(), 0u);
  EXPECT_EQ(cache.Find("a.txt"), 0u);
  char out[4] = {};
  // The found bit alone would name position 0; a limit of 0 refuses the copy before the position
  // is looked at.
  EXPECT_EQ(cache.Get(CArchiveCache::kFoundBit, out, 4), 0);
}

TEST(CArchiveCache, FindMarksPositionZeroAndFoldsCase) {
  CArchiveCache cache;
  const char data[] = "0123456789";
  EXPECT_EQ(cache.Add("first.bin", data, 10), 0);
  EXPECT_EQ(cache.Find("first.bin"), CArchiveCache::kFoundBit | 0u);
  EXPECT_EQ(cache.Find("FIRST.BIN"), CArchiveCache::kFoundBit | 0u);
  // The name matches apart from case, so the answer is 1 and no second copy is stored.
  EXPECT_EQ(cache.Add("First.Bin", data, 10), 1);
  EXPECT_EQ(cache.GetCount(), 1u);
  EXPECT_EQ(cache.Find("other.bin"), 0u);
  // A trail byte is not a letter: ア (83 41) and ャ (83 61) stay apart.
  EXPECT_EQ(cache.Add(u8"ア"_sj, data, 1), 0);
  EXPECT_EQ(cache.Find(u8"ャ"_sj), 0u);
  char out[10] = {};
  ASSERT_EQ(cache.Get(cache.Find("first.bin"), out, 10), 1);
  EXPECT_EQ(std::string(out, 10), "0123456789");
  // More bytes than the entry holds: refused rather than read past it.
  char big[11] = {};
  EXPECT_EQ(cache.Get(cache.Find("first.bin"), big, 11), 0);
  // Position 7 lies beyond the two entries held, and the 0 on the next line lacks the found bit;
  // both are refused.
  EXPECT_EQ(cache.Get(CArchiveCache::kFoundBit | 7u, out, 1), 0);
  EXPECT_EQ(cache.Get(0, out, 1), 0);
}

TEST(CArchiveCache, EvictsLeastUsedThenOldest) {
  CArchiveCache cache;
  cache.SetLimit(10);
  const char data[8] = {};
  cache.Add("a", data, 4);
  cache.Add("b", data, 4);
  // Sorted order would put b first as the newer one, but b was appended after the sort.
  EXPECT_EQ(Names(cache), (std::vector<std::string>{"a", "b"}));
  char out[4];
  ASSERT_EQ(cache.Get(cache.Find("a"), out, 4), 1);  // a is used once: it sorts first
  EXPECT_EQ(Names(cache), (std::vector<std::string>{"a", "b"}));
  cache.Add("c", data, 4);  // 12 > 10: b, unused and the older of the unused, goes
  EXPECT_EQ(Names(cache), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(cache.GetTotal(), 8u);
  cache.Add("d", data, 4);  // 12 > 10: c goes, d is appended
  EXPECT_EQ(Names(cache), (std::vector<std::string>{"a", "d"}));
  // The first use ties d with a at one each, and the newer d moves ahead; the second puts it in
  // front by count, 2 to 1.
  ASSERT_EQ(cache.Get(cache.Find("d"), out, 4), 1);
  ASSERT_EQ(cache.Get(cache.Find("d"), out, 4), 1);
  EXPECT_EQ(Names(cache), (std::vector<std::string>{"d", "a"}));
  EXPECT_EQ(cache.GetUseCount(0), 2u);
}

TEST(CArchiveCache, MemberLargerThanTheLimitEndsTheEviction) {
  CArchiveCache cache;
  cache.SetLimit(5);
  std::vector<char> big(10, 'x');
  cache.Add("small", big.data(), 3);
  // The total is raised to 3 + 10 = 13 before eviction. Dropping "small" leaves 10, still over 5,
  // but the list is now empty and the loop stops.
  EXPECT_EQ(cache.Add("big", big.data(), 10), 0);  // evicts everything, then exceeds
  EXPECT_EQ(Names(cache), (std::vector<std::string>{"big"}));
  EXPECT_EQ(cache.GetTotal(), 10u);
  // The total becomes 11, "big" is dropped, and 1 byte remains.
  EXPECT_EQ(cache.Add("next", big.data(), 1), 0);
  EXPECT_EQ(Names(cache), (std::vector<std::string>{"next"}));
  EXPECT_EQ(cache.GetTotal(), 1u);
}

TEST(CArchiveCache, LoweringTheLimitDropsWhatNoLongerFits) {
  CArchiveCache cache;
  const char data[6] = {};
  cache.Add("a", data, 6);
  cache.Add("b", data, 6);
  // Both entries are unused, so the older one sorts last and is dropped: 12 bytes become 6, which
  // fits into 8.
  cache.SetLimit(8);
  EXPECT_EQ(cache.GetCount(), 1u);
  cache.SetLimit(0);
  EXPECT_EQ(cache.GetCount(), 0u);
  EXPECT_EQ(cache.GetTotal(), 0u);
  EXPECT_EQ(cache.Find("b"), 0u);
}

}  // namespace
