#include "platform/system/HostPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/Cp932.h"

namespace {

namespace fs = std::filesystem;

TEST(HostPath, SeparatorsAndDoubleByteCharacters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"save\\save1.sav", "save/save1.sav"},
      {"\\work\\game\\", "/work/game/"},
      {u8"表\\示.txt"_sj, "\xE8\xA1\xA8/\xE7\xA4\xBA.txt"},  // 表 ends in 0x5C: not a separator
      {u8"表示"_sj, "\xE8\xA1\xA8\xE7\xA4\xBA"},
      {"a/b", "a/b"},
      {"x\x83", "x\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::TranslatePath(c.in), c.out) << c.in;
}

TEST(HostPath, ShownPathsKeepTheirCodePage) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\\home\\player\\game\\msg.arc", "/home/player/game/msg.arc"},
      {u8"\\遊び\\表\\"_sj, u8"/遊び/表/"_sj},  // 表 ends in 0x5C: its trail byte stays
      {"a/b\\c", "a/b/c"},
      {"x\x83", "x\x83"},  // a lone lead byte at the end is kept as it is
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::ShownPath(c.in), c.out) << c.in;
}

TEST(HostPath, MissingNamesFindTheirCaseInsensitiveTwins) {
  fs::path root = fs::temp_directory_path() / "hostpath-case";
  fs::remove_all(root);
  fs::create_directories(root / "Save");
  std::ofstream(root / "Save" / "Save1.SAV") << "x";
  std::string base = root.string();
  EXPECT_EQ(platform::ResolvePath(base + "\\save\\save1.sav"), base + "/Save/Save1.SAV");
  EXPECT_EQ(platform::ResolvePath(base + "\\SAVE\\new.sav"), base + "/Save/new.sav");
  EXPECT_EQ(platform::ResolvePath(base + "\\none\\x.sav"), base + "/none/x.sav");
  // Only ASCII letters fold: a full-width letter is another name.
  EXPECT_EQ(platform::ResolvePath(base + u8"\\Ｓave"_sj), base + "/\xEF\xBC\xB3" "ave");
  fs::remove_all(root);
}

}  // namespace
