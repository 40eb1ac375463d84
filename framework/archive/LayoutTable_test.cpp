/*
 * Checks the byte shift and the name test of the layout tables, first apart and then together
 * through DescrambleLayoutTable. Expected bytes are worked out from LayoutKey's first byte, so the
 * tests do not spell out its value.
 */
#include "framework/archive/LayoutTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/testing/LzssTestData.h"
#include "platform/base/Cp932.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(LayoutTable, EveryByteLosesTheKeysFirstByte) {
  const char* key = LayoutKey();
  ASSERT_EQ(std::string(key).size(), 6u);
  const uint8_t k = static_cast<uint8_t>(key[0]);
  // The last two bytes sit on either side of the wrap: k - k is 0, and (k - 1) - k is -1, stored
  // as 0xFF.
  Bytes stored = {0x00, 0x41, 0xFF, static_cast<uint8_t>(k), static_cast<uint8_t>(k - 1)};
  Bytes table = stored;
  DescrambleLayout(table.data(), table.size(), key);
  for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(table[i], static_cast<uint8_t>(stored[i] - k)) << i;
  EXPECT_EQ(table[3], 0);
  EXPECT_EQ(table[4], 0xFF);
}

TEST(LayoutTable, ScrambleIsUndoneAndOnlyTheFirstKeyByteCounts) {
  const Bytes plain = lzss_test::ScriptText(3000);
  Bytes table = plain;
  ScrambleLayout(table.data(), table.size(), LayoutKey());
  EXPECT_NE(table, plain);
  Bytes other = table;
  DescrambleLayout(table.data(), table.size(), LayoutKey());
  EXPECT_EQ(table, plain);
  // Another key of the same first byte undoes it as well.
  std::string sameFirst = std::string(1, LayoutKey()[0]) + "zz";
  DescrambleLayout(other.data(), other.size(), sameFirst.c_str());
  EXPECT_EQ(other, plain);
}

TEST(LayoutTable, EmptyKeyOrBufferIsLeftAlone) {
  Bytes table = {1, 2, 3};
  DescrambleLayout(table.data(), table.size(), "");
  DescrambleLayout(table.data(), table.size(), nullptr);
  ScrambleLayout(table.data(), table.size(), "");
  EXPECT_EQ(table, (Bytes{1, 2, 3}));
  DescrambleLayout(table.data(), 0, LayoutKey());
  EXPECT_EQ(table, (Bytes{1, 2, 3}));
  // Has no result to compare; it passes when the call returns without touching the null buffer.
  DescrambleLayout(nullptr, 0, LayoutKey());
}

TEST(LayoutTable, OnlyLibMembersAreDescrambled) {
  struct Case {
    std::string name;
    int isTable;
  };
  const Case cases[] = {
      {"system1.lib", 1},
      {"SYSTEM2.LIB", 1},
      {"config.Lib", 1},
      {u8"予定.lib"_sj, 1},           // 予 is 97 5C: its trail byte is no separator
      {u8"省略.csv"_sj, 0},
      {"table.lib.csv", 0},
      {"folder.lib\\table.csv", 0},
      {"lib", 0},
      {"table.libx", 0},
      {"table.li", 0},
      {"table.", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(cp932::ToUtf8(c.name));
    EXPECT_EQ(IsLayoutTableName(c.name.c_str()), c.isTable);
    Bytes stored = {0x50, 0x60};
    Bytes table = stored;
    EXPECT_EQ(DescrambleLayoutTable(c.name.c_str(), table.data(), table.size()), c.isTable);
    // A key byte of 0 stands for "unchanged", so one expectation serves both kinds of name: 0x50 -
    // 0 stays 0x50 for a csv, while a lib member loses the real key byte.
    const uint8_t k = c.isTable ? static_cast<uint8_t>(LayoutKey()[0]) : 0;
    EXPECT_EQ(table, (Bytes{static_cast<uint8_t>(0x50 - k), static_cast<uint8_t>(0x60 - k)}));
  }
  EXPECT_EQ(IsLayoutTableName(nullptr), 0);
}

}  // namespace
