/*
 * Checks the launch settings against real files in a temporary folder. The dialog-flag tests
 * compare the file byte by byte before and after, because ResetDialogFlag answers 1 whether or not
 * it wrote. The data-folder test needs no file: it follows one path in and out and checks that a
 * refusal leaves the earlier choice alone.
 */
#include "game/data/CInitSetting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/testing/ArchiveTestFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file that does not open gives an empty vector, just like an empty file, so a missing file is
// tested with exists instead.
Bytes ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CInitSetting, ResettingTheDialogFlagClearsOnlyItsInt) {
  ArchiveTestFolder folder;
  Bytes record(CInitSetting::kRecordSize);
  // Gives the bytes around the flag values other than 0: bytes 35 to 40 are 246, 253, 4, 11, 18
  // and 25. A clear that missed a byte or went one too far would show.
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 7 + 1);
  std::string path = folder.Write("launch.dat", record);
  CInitSetting settings;
  ASSERT_EQ(settings.SetFileName(path.c_str()), 1);
  EXPECT_EQ(settings.ResetDialogFlag(), 1);
  Bytes expected = record;
  for (size_t i = 36; i < 40; ++i) expected[i] = 0;
  EXPECT_EQ(ReadHostFile(folder.HostPath("launch.dat")), expected);
  // The record is written through a temporary file, which must not stay behind.
  EXPECT_FALSE(std::filesystem::exists(folder.HostPath("launch.dat.tmp")));
}

TEST(CInitSetting, AnythingButAWholeRecordIsLeftAsItIs) {
  ArchiveTestFolder folder;
  CInitSetting settings;
  EXPECT_EQ(settings.ResetDialogFlag(), 1);  // no file named
  // Empty, just long enough to contain the flag at bytes 36 to 39, and one byte too long: the
  // exact size decides, not whether the flag can be reached.
  for (size_t size : {size_t{0}, size_t{40}, CInitSetting::kRecordSize + 1}) {
    Bytes bytes(size, 0xAB);
    std::string path = folder.Write("launch.dat", bytes);
    ASSERT_EQ(settings.SetFileName(path.c_str()), 1);
    EXPECT_EQ(settings.ResetDialogFlag(), 1);
    EXPECT_EQ(ReadHostFile(folder.HostPath("launch.dat")), bytes) << size;
  }
  std::string missing = folder.SystemPath("none.dat");
  ASSERT_EQ(settings.SetFileName(missing.c_str()), 1);
  EXPECT_EQ(settings.ResetDialogFlag(), 1);
  EXPECT_FALSE(std::filesystem::exists(folder.HostPath("none.dat")));
  EXPECT_EQ(settings.SetFileName(std::string(400, 'a').c_str()), 0);  // a cut name is another file
}

TEST(CInitSetting, TheDataFolderIsGivenWholeOrNotAtAll) {
  CInitSetting settings;
  char path[32];
  // Filled without a terminator, so the empty string below can only come from GetDataPath.
  std::memset(path, 'x', sizeof(path));
  EXPECT_EQ(settings.HasDataPath(), 0);
  EXPECT_EQ(settings.GetDataPath(path, sizeof(path)), 0);
  EXPECT_EQ(path[0], '\0');
  ASSERT_EQ(settings.SetDataPath("D:\\game\\data"), 1);
  EXPECT_EQ(settings.HasDataPath(), 1);
  ASSERT_EQ(settings.GetDataPath(path, sizeof(path)), 1);
  EXPECT_STREQ(path, "D:\\game\\data");
  // The path needs 12 bytes and a terminator; it is refused whole, since a cut path would name
  // another folder.
  char small[8];
  EXPECT_EQ(settings.GetDataPath(small, sizeof(small)), 0);
  EXPECT_EQ(small[0], '\0');
  EXPECT_EQ(settings.SetDataPath(std::string(300, 'a').c_str()), 0);
  ASSERT_EQ(settings.GetDataPath(path, sizeof(path)), 1);  // the old choice stays
  EXPECT_STREQ(path, "D:\\game\\data");
}

}  // namespace
