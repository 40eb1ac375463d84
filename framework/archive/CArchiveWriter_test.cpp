/*
 * Checks the writer against the reader and against byte positions worked out by hand. The round
 * trip writes an archive into the fixture's folder and reads it back through CArchiveFile, while
 * the layout and refusal tests look at the built bytes and at the results of Add. The fixture
 * keeps platform test mode on for the length of a test.
 */
#include "framework/archive/CArchiveWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/testing/ArchiveTestFolder.h"
#include "framework/archive/CArchiveFile.h"
#include "framework/testing/LzssTestData.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Member {
  std::string name;
  Bytes data;
};

// Mixes data that packs well with data that does not, plus a double-byte name and a one-byte
// member. Pictures that cannot be opened are left out, so callers must use the size of the
// returned list and not assume nine members.
std::vector<Member> RealLookingMembers() {
  // Added one by one: Clang 14 crashes trying to evaluate a braced list of these at compile
  // time.
  std::vector<Member> members;
  members.push_back({"main.txt", lzss_test::ScriptText(30000, 2)});
  members.push_back({u8"イベントＣＧリスト.csv"_sj, lzss_test::ScriptText(900, 3)});
  members.push_back({"bg_room01.bmp", lzss_test::Picture(120, 90)});
  members.push_back({"noise.bin", lzss_test::Random(20000, 4)});
  members.push_back({"one.bin", {0x42}});
  members.push_back({"zeros.bin", Bytes(5000, 0)});
  const std::filesystem::path suite = std::filesystem::path(CORVINWICK_TESTDATA_DIR) / "pngsuite";
  for (const char* file : {"basn2c08.png", "basn3p08.png", "basn6a16.png"}) {
    std::ifstream in(suite / file, std::ios::binary);
    if (!in) continue;
    members.push_back({file, Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
  }
  return members;
}

class CArchiveWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::test::Enable(); }
  void TearDown() override { platform::test::Enable(false); }
  ArchiveTestFolder m_folder;
};

TEST_F(CArchiveWriterTest, RoundTripsThroughTheReaderInBothKinds) {
  const std::vector<Member> members = RealLookingMembers();
  if (!std::filesystem::exists(std::filesystem::path(CORVINWICK_TESTDATA_DIR) / "pngsuite")) {
    std::cout << "pngsuite absent from the test data: round trip without its pictures\n";
  }
  for (int compressed : {0, 1}) {
    SCOPED_TRACE(compressed);
    CArchiveWriter writer;
    writer.SetKey("ab3Z");
    // Comes before the Add calls, since Add encodes its data under the flag of that moment.
    writer.SetCompressed(compressed);
    for (const Member& m : members) ASSERT_EQ(writer.Add(m.name.c_str(), m.data.data(), m.data.size()), CArchiveWriter::kOk);
    Bytes bytes;
    ASSERT_EQ(writer.Build(bytes), CArchiveWriter::kOk);
    std::string path = m_folder.Write("round.arc", bytes);

    CArchiveFile archive;
    archive.SetKey("ab3Z");
    archive.GetCache().SetLimit(0);
    ASSERT_EQ(archive.Open(path.c_str()), 1);
    EXPECT_EQ(archive.IsCompressed(), static_cast<DWORD>(compressed));
    EXPECT_EQ(archive.GetCount(), members.size());
    size_t storedTotal = 0;
    for (const Member& m : members) {
      SCOPED_TRACE(cp932::ToUtf8(m.name));
      DWORD size = 0;
      // Read takes no buffer length, so the buffer is sized from this answer; the ASSERT on the
      // size stops the test before a wrong one is used.
      ASSERT_EQ(archive.GetSize(m.name.c_str(), &size), 1);
      ASSERT_EQ(size, m.data.size());
      std::unique_ptr<uint8_t[]> buffer(new uint8_t[size]);
      ASSERT_EQ(archive.Read(m.name.c_str(), buffer.get()), 1);
      EXPECT_EQ(Bytes(buffer.get(), buffer.get() + size), m.data);
      storedTotal += archive.Find(m.name.c_str())->storedSize;
    }
    size_t decodedTotal = 0;
    for (const Member& m : members) decodedTotal += m.data.size();
    if (compressed) {
      // Holds for the sum and not for each member: "one.bin" grows from 1 byte to 2 (flag byte and
      // literal), and 20000 random bytes may grow to 22500. The 5000 zeros make up for some of it,
      // as 278 matches and 35 flag bytes come to 591.
      EXPECT_LT(storedTotal, decodedTotal);
    } else {
      EXPECT_EQ(storedTotal, decodedTotal);
    }
  }
}

// Two entries put 8 + 2 * 44 = 96 bytes before the data, so the 3-byte member sits at 96, the
// 2-byte one at 99, and the whole is 101 bytes. No key is set, which lets Parse read the directory
// straight from the output.
TEST_F(CArchiveWriterTest, LaysMembersOutAfterTheDirectoryInOrder) {
  CArchiveWriter writer;
  const Bytes a = {1, 2, 3}, b = {4, 5};
  ASSERT_EQ(writer.Add("A.bin", a.data(), a.size()), CArchiveWriter::kOk);
  ASSERT_EQ(writer.Add("b.bin", b.data(), b.size()), CArchiveWriter::kOk);
  Bytes out;
  ASSERT_EQ(writer.Build(out), CArchiveWriter::kOk);
  ASSERT_EQ(out.size(), 8u + 2 * 44 + 5);
  EXPECT_EQ(archive::ReadU32(out.data()), 2u);
  EXPECT_EQ(archive::ReadU32(out.data() + 4), 0u);
  ArchiveEntry first, second;
  ASSERT_EQ(first.Parse(out.data() + 8), 1);
  ASSERT_EQ(second.Parse(out.data() + 8 + 44), 1);
  EXPECT_STREQ(first.name, "A.bin");  // stored as given; the reader lower-cases
  EXPECT_EQ(first.offset, 96u);
  EXPECT_EQ(first.storedSize, 3u);
  EXPECT_EQ(second.offset, 99u);
  EXPECT_EQ(second.decodedSize, 2u);
  // The name field is zero after its NUL.
  for (int i = 5; i < 32; ++i) EXPECT_EQ(out[8 + i], 0) << i;
  EXPECT_EQ(Bytes(out.end() - 5, out.end()), (Bytes{1, 2, 3, 4, 5}));
}

TEST_F(CArchiveWriterTest, RefusesWhatTheReaderCouldNotGiveBack) {
  const Bytes data = {1};
  struct Case {
    std::string name;
    size_t size;
    int result;
  };
  const Case cases[] = {
      {"", 1, CArchiveWriter::kEmptyName},
      {std::string(31, 'n'), 1, CArchiveWriter::kOk},
      {std::string(32, 'n'), 1, CArchiveWriter::kNameTooLong},
      {std::string(29, 'w') + u8"字"_sj, 1, CArchiveWriter::kOk},   // 31 bytes
      {std::string(30, 'w') + u8"字"_sj, 1, CArchiveWriter::kNameTooLong},
      {"cut\x83", 1, CArchiveWriter::kSplitCharacter},
      {"Dup.txt", 1, CArchiveWriter::kOk},
      {"DUP.TXT", 1, CArchiveWriter::kDuplicateName},
      {"empty.txt", 0, CArchiveWriter::kEmptyData},
  };
  // One writer takes the cases in order: "DUP.TXT" is refused because "Dup.txt" went in just
  // before it. The three kOk rows are the members counted at the end, so a refused name must leave
  // nothing behind.
  CArchiveWriter writer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(writer.Add(c.name.c_str(), data.data(), c.size), c.result);
    EXPECT_STRNE(CArchiveWriter::Describe(c.result), "unknown error");
  }
  EXPECT_EQ(writer.GetMemberCount(), 3u);
}

}  // namespace
