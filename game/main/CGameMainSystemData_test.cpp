/*
 * Checks what CGameMain writes to its option file under sys and reads back from it: settings, face
 * name, global variables and seen-picture bits. Each test builds its own DataArchiveApp around a
 * small variable.csv held in memory, then saves and loads through CGameMain or writes the option
 * bytes itself, encoded by option_file or damaged by hand. Where variables are checked, the table
 * is loaded before the option file, because the load gives stored values to variables the table
 * has already created. Save and load answer 1 on success and 0 on failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/app/CGameApp.h"
#include "game/data/CEventCgList.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/save/OptionFile.h"
#include "game/testing/GameArchiveFixture.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"

namespace {

std::string Sj(const char* text) { return text; }

// One number and one string carry a g_ prefix, in either case, and are expected to survive through
// the option file. The other two belong to a game, so local reads 4 again once the table is
// reloaded.
const char kTable[] =
    "type,name,value,min,max\r\n"
    "INT,g_clear,0,0,5\r\n"
    "INT,local,4,0,9\r\n"
    "STR,G_NAME,start\r\n"
    "STR,place,home\r\n";

std::vector<BYTE> Read(const std::filesystem::path& p) {
  // Binary mode keeps the bytes exactly as stored, which the whole-file comparisons rely on. A
  // file that cannot be opened gives an empty vector.
  std::ifstream in(p, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SystemDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::Enable();
    platform::test::TakeMessageBoxes();
  }
  void TearDown() override { platform::test::Enable(false); }
};

TEST_F(SystemDataTest, TheDefaultsHoldUntilAFileExistsAndSavingCreatesIt) {
  DataArchiveApp data({{"variable.csv", GameArchiveFixture::ToBytes(kTable)}});
  ASSERT_TRUE(data.IsOpen());
  CGameMain& main = data.App().GetGameMain();
  // A value other than the default of 8, so the check below shows that SetDefaultSettings
  // overwrites it.
  main.SetSetting(17, 3);
  ASSERT_EQ(data.App().GetVariableManager().Load("variable.csv"), 1);
  EXPECT_EQ(main.LoadSystemData("option.dat"), 0) << "no file yet";
  main.SetDefaultSettings();
  struct Expect {
    int n, value;
  };
  // Only the first element names its type; the loop deduces the list's type from it. Shifts bind
  // tighter than |, so setting 34 is expected to be 0xFFD298, with 152 in the low byte.
  for (Expect e : {Expect{17, 8}, {18, 8}, {19, 8}, {30, 76}, {42, 8}, {46, 8}, {48, 8}, {62, 8}, {63, 0}, {1, 1},
                   {26, 1}, {81, 1}, {87, 1}, {80, 0}, {34, 152 | 210 << 8 | 255 << 16}}) {
    EXPECT_EQ(main.GetSetting(e.n), e.value) << e.n;
  }
  EXPECT_EQ(main.GetFaceName(), Sj(u8"ＭＳ ゴシック"_sj));
  std::filesystem::path file = std::filesystem::current_path() / "sys" / "option.dat";
  // The failed load must not have created the file, or the save below would prove nothing.
  ASSERT_FALSE(std::filesystem::exists(file));
  ASSERT_EQ(main.SaveSystemData("option.dat"), 1);
  // The size counts both INT and both STR rows of kTable, so locals take up room in the file
  // although a load does not restore them.
  EXPECT_EQ(std::filesystem::file_size(file), option_file::FileSize(2, 2));
}

TEST_F(SystemDataTest, GlobalsAndSettingsComeBackLocalsStayAndTheRoundTripIsExact) {
  DataArchiveApp data({{"variable.csv", GameArchiveFixture::ToBytes(kTable)}});
  CGameApp& app = data.App();
  CVariableManager& vars = app.GetVariableManager();
  CGameMain& main = app.GetGameMain();
  ASSERT_EQ(vars.Load("variable.csv"), 1);
  // The first three lines are no pictures: ev0 is picture 0 and ev1 is picture 1.
  const std::string list = "a\r\nb\r\nc\r\nev0\r\nev1\r\n";
  app.GetEventCgList().LoadFromMemory(list.data(), list.size());
  vars.SetNumber("g_clear", 3, 0);
  vars.SetNumber("local", 9, 0);
  vars.SetString("G_NAME", "kept", 0);
  main.SetSetting(17, 2);
  main.SetFaceName(u8"ＭＳ 明朝"_sj);
  main.MarkCgSeen("EV1");
  ASSERT_EQ(main.SaveSystemData("option.dat"), 1);
  std::vector<BYTE> saved = Read(std::filesystem::current_path() / "sys" / "option.dat");

  // Puts g_clear back to 0, G_NAME to "start" and setting 17 to 8, so the saved values seen below
  // can only come from the file.
  ASSERT_EQ(vars.Load("variable.csv"), 1);
  main.SetDefaultSettings();
  ASSERT_EQ(main.LoadSystemData("option.dat"), 1);
  EXPECT_EQ(vars.GetNumber("g_clear"), 3);
  EXPECT_EQ(vars.GetNumber("local"), 4) << "locals belong to a game";
  char text[64] = {};
  vars.GetString("G_NAME", text, sizeof text);
  EXPECT_STREQ(text, "kept");
  EXPECT_EQ(main.GetSetting(17), 2);
  EXPECT_EQ(main.GetFaceName(), Sj(u8"ＭＳ 明朝"_sj));
  EXPECT_EQ(main.IsCgSeen("ev1"), 1);
  EXPECT_EQ(main.IsCgSeen("ev0"), 0);
  EXPECT_EQ(main.IsCgSeen("nothing"), 0);
  // The local was 9 at the first save and is 4 after the reload; it must match again before the
  // two files can be equal.
  vars.SetNumber("local", 9, 0);
  ASSERT_EQ(main.SaveSystemData("option.dat"), 1);
  EXPECT_EQ(Read(std::filesystem::current_path() / "sys" / "option.dat"), saved);
}

TEST_F(SystemDataTest, ATableThatGainedOrLostVariablesStaysInStep) {
  // Written by an older table: g_old (gone now), g_clear, and the string G_NAME.
  option_file::Contents old;
  auto number = [](int row, const char* name, int value) {
    NumberVariable v{};
    v.row = row;
    CVariableManager::CopyName(v.name, name);
    v.value = value;
    v.maximum = 100;
    return v;
  };
  // The stored names differ from the table's in case, and G_CLEAR sits in row 1 here but comes
  // first in the new table. Matching therefore has to go by name without regard to case, not by
  // position.
  old.numbers = {number(0, "g_old", 7), number(1, "G_CLEAR", 2)};
  StringVariable s{};
  CVariableManager::CopyName(s.name, "g_name");
  std::strcpy(s.value, "stored");
  old.strings = {s};
  const char table[] =
      "type,name,value,min,max\r\n"
      "INT,g_clear,0,0,5\r\n"
      "INT,g_new,4,0,9\r\n"
      "STR,G_NAME,start\r\n";
  DataArchiveApp data({{"variable.csv", GameArchiveFixture::ToBytes(table)}});
  GameArchiveFixture::Bytes bytes = option_file::Encode(old);
  std::filesystem::create_directories("sys");
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // load reads them.
  std::ofstream("sys/option.dat", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  CVariableManager& vars = data.App().GetVariableManager();
  ASSERT_EQ(vars.Load("variable.csv"), 1);
  ASSERT_EQ(data.App().GetGameMain().LoadSystemData("option.dat"), 1);
  EXPECT_EQ(vars.GetNumber("g_clear"), 2);
  EXPECT_EQ(vars.GetNumber("g_new"), 4) << "a new global keeps its initial value";
  EXPECT_EQ(vars.FindNumber("g_old"), nullptr);
  char text[64] = {};
  vars.GetString("G_NAME", text, sizeof text);
  EXPECT_STREQ(text, "stored");
}

TEST_F(SystemDataTest, SeenBitsCoverTheFirstThousandPictures) {
  DataArchiveApp data({{"variable.csv", GameArchiveFixture::ToBytes(kTable)}});
  std::string list = "h\r\nh\r\nh\r\n";
  for (int i = 0; i < 1001; ++i) list += "p" + std::to_string(i) + "\r\n";
  data.App().GetEventCgList().LoadFromMemory(list.data(), list.size());
  CGameMain& main = data.App().GetGameMain();
  main.MarkCgSeen("p999");
  main.MarkCgSeen("p1000");
  main.MarkCgSeen("p0");
  // Picture 999 is bit 7 of byte 124, since 124 * 8 + 7 = 999. Picture 1000 would be bit 0 of byte
  // 125, which must stay clear: marking it has no effect.
  EXPECT_EQ(main.GetCgSeenBits()[124], 0x80);
  EXPECT_EQ(main.GetCgSeenBits()[0], 0x01);
  EXPECT_EQ(main.GetCgSeenBits()[125], 0x00);
  EXPECT_EQ(main.IsCgSeen("p999"), 1);
  EXPECT_EQ(main.IsCgSeen("p1000"), 0);
}

TEST_F(SystemDataTest, ADamagedFileIsRefusedWithTheDefaultsKept) {
  DataArchiveApp data({{"variable.csv", GameArchiveFixture::ToBytes(kTable)}});
  CGameMain& main = data.App().GetGameMain();
  CVariableManager& vars = data.App().GetVariableManager();
  ASSERT_EQ(vars.Load("variable.csv"), 1);
  // The file holds 5 while the table starts at 0, so a partly applied load would show.
  vars.SetNumber("g_clear", 5, 0);
  ASSERT_EQ(main.SaveSystemData("option.dat"), 1);
  std::vector<BYTE> good = Read("sys/option.dat");
  std::vector<BYTE> truncated(good.begin(), good.end() - 10);
  std::vector<BYTE> huge = good;
  // Read as a little-endian int, bytes 4 to 7 become 0x7FFFFFFF.
  huge[4] = 0xFF, huge[5] = 0xFF, huge[6] = 0xFF, huge[7] = 0x7F;
  for (const auto& bytes : {truncated, huge}) {
    std::ofstream("sys/option.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ASSERT_EQ(vars.Load("variable.csv"), 1);
    main.SetDefaultSettings();
    // Neither the default nor a leftover of the previous round, so a refused load that reset the
    // settings would be noticed.
    main.SetSetting(17, 1);
    EXPECT_EQ(main.LoadSystemData("option.dat"), 0);
    EXPECT_EQ(vars.GetNumber("g_clear"), 0) << "the table's values stay";
    EXPECT_EQ(main.GetSetting(17), 1);
  }
}

TEST_F(SystemDataTest, RangedSettingsAreClampedOnLoad) {
  DataArchiveApp data({{"variable.csv", GameArchiveFixture::ToBytes(kTable)}});
  option_file::Contents c;
  for (int& v : c.settings) v = 1000;
  for (int n = 9; n <= 16; ++n) c.settings[n] = 0x41414141;  // a face name without its NUL
  std::vector<BYTE> bytes = option_file::Encode(c);
  std::filesystem::create_directories("sys");
  std::ofstream("sys/option.dat", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  CGameMain& main = data.App().GetGameMain();
  ASSERT_EQ(main.LoadSystemData("option.dat"), 1);
  struct Expect {
    int n, value;
  };
  // These are the upper limits, as every setting outside the face name was stored as 1000. Setting
  // 63 has no such limit and keeps its 1000.
  for (Expect e : {Expect{6, 1}, {8, 2}, {17, 10}, {18, 11}, {19, 11}, {30, 255}, {35, 2}, {42, 10}, {62, 10},
                   {78, 12}, {79, 7}, {80, 7}, {63, 1000}}) {
    EXPECT_EQ(main.GetSetting(e.n), e.value) << e.n;
  }
  // Settings 9 to 16 are eight ints, 32 bytes of 'A'. The load keeps 31 of them, which leaves room
  // for the terminator.
  EXPECT_EQ(main.GetFaceName(), std::string(31, 'A'));
}

TEST_F(SystemDataTest, ASaveThatCannotBeWrittenAnswers0AndLeavesTheOldFile) {
  DataArchiveApp data({{"variable.csv", GameArchiveFixture::ToBytes(kTable)}});
  CGameMain& main = data.App().GetGameMain();
  ASSERT_EQ(main.SaveSystemData("option.dat"), 1);
  std::vector<BYTE> before = Read("sys/option.dat");
  // The temporary name taken by a folder: the write fails even for root.
  std::filesystem::create_directories("sys/option.dat.tmp/x");
  // Changes a setting between the two saves, so an overwritten file would show in the byte
  // comparison.
  main.SetSetting(17, 1);
  EXPECT_EQ(main.SaveSystemData("option.dat"), 0);
  EXPECT_EQ(Read("sys/option.dat"), before);
}

}  // namespace
