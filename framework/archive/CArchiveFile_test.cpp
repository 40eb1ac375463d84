/*
 * Builds small archives in a temporary folder, opens them with CArchiveFile and checks which
 * members are found, what they read as and how damage is reported. Well-formed archives come from
 * CArchiveWriter through BuildArchive; those whose counts, sizes, offsets or names must be wrong
 * are laid out with RawArchive or byte by byte. The fixture holds the folder and the test-mode
 * session, under which message boxes can be collected instead of clicked away. The DecodeLzss
 * tests need neither file nor fixture: they run the decoder on worked streams, then against a
 * plain windowed decoder on random ones.
 */
#include "framework/archive/CArchiveFile.h"

#include <optional>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/testing/ArchiveTestFolder.h"
#include "framework/archive/CArchiveWriter.h"
#include "framework/util/CLogFile.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "platform/window/Window.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Goes by the string's length, so a NUL inside it is kept, while the terminator of a literal is
// not part of the result.
Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Answers the path in the form Open takes. The checks inside are EXPECT, not ASSERT, because
// ASSERT cannot be used in a function that returns a value; after a failed Add the archive is
// still built and written.
std::string BuildArchive(const ArchiveTestFolder& folder, const std::string& file, int compressed, const char* key,
                         const std::vector<std::pair<std::string, Bytes>>& members) {
  CArchiveWriter writer;
  writer.SetKey(key);
  writer.SetCompressed(compressed);
  for (const auto& [name, data] : members) EXPECT_EQ(writer.Add(name.c_str(), data.data(), data.size()), CArchiveWriter::kOk) << name;
  Bytes bytes;
  EXPECT_EQ(writer.Build(bytes), CArchiveWriter::kOk);
  return folder.Write(file, bytes);
}

// Reads a member into a buffer of exactly its decoded size, so that AddressSanitizer sees
// any write past it.
bool ReadMember(CArchiveFile& archive, const char* name, Bytes& out) {
  DWORD size = 0;
  // An absent member ends here with `out` unchanged, so a caller that reuses one buffer still sees
  // the previous member's bytes.
  if (!archive.GetSize(name, &size)) return false;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[size ? size : 1]);
  if (!archive.Read(name, buffer.get())) return false;
  out.assign(buffer.get(), buffer.get() + size);
  return true;
}

// Members are destroyed in reverse order, so the session ends before the folder does, and both
// outlive TearDown.
class CArchiveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The session is optional so that it starts here rather than when the fixture is constructed.
    m_testMode.emplace();
    // The answer is dropped: boxes left from before this test must not count in its own checks.
    platform::test::TakeMessageBoxes();
  }
  void TearDown() override { platform::test::Enable(false); }
  ArchiveTestFolder m_folder;
  std::optional<platform::test::Session> m_testMode;
};

TEST_F(CArchiveFileTest, EmptyArchiveOpensAndFindsNothing) {
  // With N = 0 the directory is 0 bytes, and 8 + 0 does not exceed the file size, so Open succeeds
  // with an empty map.
  std::string path = BuildArchive(m_folder, "empty.arc", 0, "", {});
  CArchiveFile archive;
  ASSERT_EQ(archive.Open(path.c_str()), 1);
  EXPECT_EQ(archive.IsOpened(), 1);
  EXPECT_EQ(archive.GetCount(), 0u);
  EXPECT_TRUE(archive.GetDirectory().empty());
  EXPECT_EQ(archive.Find("main.txt"), nullptr);
  // Starts at a value other than 0, so the check below proves that GetSize writes 0 for an absent
  // member instead of leaving the variable alone.
  DWORD size = 123;
  EXPECT_EQ(archive.GetSize("main.txt", &size), 0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(archive.Exists("main.txt"), 0);
  uint8_t byte = 0;
  EXPECT_EQ(archive.Read("main.txt", &byte), 0);
  // Read gives up on an absent name before it opens the file, so no message box may appear.
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
}

// Written out by hand: one plain member "a" holding "hi", the directory stored with the key
// "AB" subtracted from it (0x41 from the even bytes, 0x42 from the odd ones).
TEST_F(CArchiveFileTest, HandBuiltKeyedArchiveReadsByAddingTheKey) {
  Bytes bytes = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};  // N = 1, stored plain
  bytes.push_back(0x61 - 0x41);                                    // 'a'
  // The key runs by directory index, starting with 'A' at the first name byte: 0 - 0x41 is 0xBF at
  // even indexes and 0 - 0x42 is 0xBE at odd ones.
  for (int i = 1; i < 32; ++i) bytes.push_back(i % 2 ? 0xBE : 0xBF);  // the NUL and the zero rest
  // These start at directory index 32, which is even, so each number begins with the 0x41 step: 2
  // - 0x41 is 0xC1, and the offset 52 (0x34) gives 0xF3.
  const uint8_t sizes[] = {0xC1, 0xBE, 0xBF, 0xBE,                 // decoded size 2
                           0xC1, 0xBE, 0xBF, 0xBE,                 // stored size 2
                           0xF3, 0xBE, 0xBF, 0xBE};                // offset 52
  bytes.insert(bytes.end(), std::begin(sizes), std::end(sizes));
  bytes.push_back('h');
  bytes.push_back('i');
  // 8 header bytes, one entry of 44 and 2 data bytes; the data therefore starts at 52, the offset
  // stored above.
  ASSERT_EQ(bytes.size(), 54u);
  std::string path = m_folder.Write("hand.arc", bytes);
  CArchiveFile archive;
  archive.SetKey("AB");
  ASSERT_EQ(archive.Open(path.c_str()), 1);
  ASSERT_EQ(archive.GetCount(), 1u);
  const ArchiveEntry* entry = archive.Find("a");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->decodedSize, 2u);
  EXPECT_EQ(entry->storedSize, 2u);
  EXPECT_EQ(entry->offset, 52u);
  Bytes data;
  ASSERT_TRUE(ReadMember(archive, "a", data));
  EXPECT_EQ(data, ToBytes("hi"));
  // Read the other way round (the key subtracted), the name is not found.
  CArchiveFile plain;
  // Open still succeeds: the count is in the header, which is not scrambled, so the directory fits
  // the file whatever its bytes say. The name now starts with 0x20 instead of 'a'.
  ASSERT_EQ(plain.Open(path.c_str()), 1);
  EXPECT_EQ(plain.Find("a"), nullptr);
}

TEST_F(CArchiveFileTest, WriterSubtractsTheKeyFromEveryDirectoryByteInTurn) {
  const std::vector<std::pair<std::string, Bytes>> members = {{"a.txt", ToBytes("hello")}, {"b.txt", ToBytes("world!")}};
  struct Case {
    const char* key;
    std::vector<uint8_t> cycle;
  };
  const Case cases[] = {{"A", {0x41}}, {"AB", {0x41, 0x42}}, {"KEY9", {'K', 'E', 'Y', '9'}}};
  std::string plainPath = BuildArchive(m_folder, "plain.arc", 0, "", members);
  // The unkeyed file is the reference; a key changes byte values but no length, so the same size
  // serves for the keyed file.
  Bytes plain(std::filesystem::file_size(m_folder.HostPath("plain.arc")));
  {
    std::ifstream in(m_folder.HostPath("plain.arc"), std::ios::binary);
    in.read(reinterpret_cast<char*>(plain.data()), static_cast<std::streamsize>(plain.size()));
  }
  const size_t directoryEnd = archive::kHeaderSize + 2 * archive::kEntrySize;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::string path = BuildArchive(m_folder, "keyed.arc", 0, c.key, members);
    Bytes keyed(plain.size());
    std::ifstream in(m_folder.HostPath("keyed.arc"), std::ios::binary);
    in.read(reinterpret_cast<char*>(keyed.data()), static_cast<std::streamsize>(keyed.size()));
    // Compares the whole file, so it also shows that the header and the members' data are left
    // unscrambled. Only the two entries, bytes 8 to 95, are shifted: with the key "AB", a zero
    // there becomes 0xBF or 0xBE.
    for (size_t i = 0; i < plain.size(); ++i) {
      uint8_t expected = plain[i];
      if (i >= archive::kHeaderSize && i < directoryEnd) {
        expected = static_cast<uint8_t>(expected - c.cycle[(i - archive::kHeaderSize) % c.cycle.size()]);
      }
      ASSERT_EQ(keyed[i], expected) << "byte " << i;
    }
    CArchiveFile archive;
    archive.SetKey(c.key);
    ASSERT_EQ(archive.Open(path.c_str()), 1);
    Bytes data;
    ASSERT_TRUE(ReadMember(archive, "b.txt", data));
    EXPECT_EQ(data, ToBytes("world!"));
    // No key is set on this one, so the names stay scrambled and the lookup misses although Open
    // answers 1.
    CArchiveFile wrongKey;
    ASSERT_EQ(wrongKey.Open(path.c_str()), 1);
    EXPECT_EQ(wrongKey.Find("b.txt"), nullptr);
  }
}

TEST_F(CArchiveFileTest, NamesFoldAsciiCaseOnly) {
  const std::string a = u8"ア.txt"_sj;       // 83 41: the trail byte is the code of 'A'
  const std::string small = u8"ャ.txt"_sj;   // 83 61: the trail byte is the code of 'a'
  const std::string wide = u8"Ａ.txt"_sj;    // full-width letters are not folded
  const std::string wideSmall = u8"ａ.txt"_sj;
  std::string path = BuildArchive(m_folder, "names.arc", 1, "KEY",
                                  {{"Main.TXT", ToBytes("main")}, {a, ToBytes("a")}, {wide, ToBytes("wide")}});
  CArchiveFile archive;
  archive.SetKey("KEY");
  ASSERT_EQ(archive.Open(path.c_str()), 1);
  struct Case {
    std::string name;
    const char* expected;  // null: absent
  };
  // If folding touched trail bytes, the member 83 41 would be filed under 83 61 and the lookup of
  // `small` would wrongly succeed. The full-width pair is two bytes per letter and is skipped in
  // the same way.
  const Case cases[] = {
      {"main.txt", "main"}, {"MAIN.TXT", "main"}, {"mAiN.tXt", "main"}, {a, "a"},
      {small, nullptr},     {wide, "wide"},       {wideSmall, nullptr},
  };
  for (const Case& c : cases) {
    // The names are CP932 bytes, so they are converted for the failure message.
    SCOPED_TRACE(cp932::ToUtf8(c.name));
    Bytes data;
    if (c.expected) {
      ASSERT_TRUE(ReadMember(archive, c.name.c_str(), data));
      EXPECT_EQ(data, ToBytes(c.expected));
    } else {
      EXPECT_EQ(archive.Find(c.name.c_str()), nullptr);
    }
  }
  // The lower-cased directory keeps the trail byte 0x41.
  EXPECT_EQ(archive.GetDirectory().count(a), 1u);
}

TEST_F(CArchiveFileTest, LookupCopiesTheNameAndBoundsIt) {
  // 31 characters and the NUL fill the 32-byte name field exactly.
  const std::string longest(31, 'N');
  std::string path = BuildArchive(m_folder, "long.arc", 0, "", {{longest, ToBytes("31")}});
  CArchiveFile archive;
  ASSERT_EQ(archive.Open(path.c_str()), 1);
  char request[32];
  // Copies the NUL as well. A writable buffer is used so that lower-casing in place would show up
  // in the comparison below.
  std::memcpy(request, longest.c_str(), 32);
  const ArchiveEntry* entry = archive.Find(request);
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(request, longest.c_str());  // the caller's text is not lower-cased
  EXPECT_EQ(std::string(entry->name), std::string(31, 'n'));
  // Longer than the lookup buffer: absent, and nothing is copied past the buffer.
  std::string huge(CArchiveFile::kLookupSize + 10, 'N');
  EXPECT_EQ(archive.Find(huge.c_str()), nullptr);
  // 255 characters and a NUL just fill the 256-byte lookup buffer, so this name passes the length
  // check and is absent only because the directory does not have it.
  std::string exact(CArchiveFile::kLookupSize - 1, 'N');
  EXPECT_EQ(archive.Find(exact.c_str()), nullptr);
  EXPECT_EQ(archive.Find(nullptr), nullptr);
}

TEST_F(CArchiveFileTest, StoredSizeZeroIsAbsentAndLaterDuplicateWins) {
  Bytes data = ToBytes("firstSECOND");
  // 8 + 3 x 44 = 140, the first byte after the directory; "first" lies there and "SECOND" 5 bytes
  // later.
  const uint32_t start = archive::kHeaderSize + 3 * archive::kEntrySize;
  // A RawEntry is name, decoded size, stored size and offset, in that order.
  std::string path = m_folder.Write("dup.arc", RawArchive(3, 0,
                                                          {{"Dup.txt", 5, 5, start},
                                                           {"none.txt", 0, 0, start},
                                                           {"DUP.TXT", 6, 6, start + 5}},
                                                          data));
  CArchiveFile archive;
  ASSERT_EQ(archive.Open(path.c_str()), 1);
  // GetCount is the N of the header, while the map holds one entry per lower-cased name: Dup.txt
  // and DUP.TXT share a key, so three entries leave two.
  EXPECT_EQ(archive.GetCount(), 3u);
  EXPECT_EQ(archive.GetDirectory().size(), 2u);
  EXPECT_EQ(archive.Find("none.txt"), nullptr);
  EXPECT_EQ(archive.Exists("none.txt"), 0);
  DWORD size = 9;
  EXPECT_EQ(archive.GetSize("none.txt", &size), 0);
  EXPECT_EQ(size, 0u);
  const ArchiveEntry* dup = archive.Find("dup.txt");
  ASSERT_NE(dup, nullptr);
  // The position is the index in the file's directory, not in the sorted map, and so tells which
  // duplicate was kept.
  EXPECT_EQ(dup->position, 2u);
  Bytes read;
  ASSERT_TRUE(ReadMember(archive, "dup.txt", read));
  EXPECT_EQ(read, ToBytes("SECOND"));
}

TEST_F(CArchiveFileTest, DirectoryIsWalkedInUnsignedByteOrder) {
  std::string path = BuildArchive(m_folder, "order.arc", 0, "",
                                  {{u8"ア.txt"_sj, ToBytes("k")}, {"b.txt", ToBytes("b")}, {"A.txt", ToBytes("a")},
                                   {"_.txt", ToBytes("_")}});
  CArchiveFile archive;
  ASSERT_EQ(archive.Open(path.c_str()), 1);
  std::vector<std::string> names;
  // Were bytes compared as signed, 0x83 would be negative and come first.
  for (const auto& [name, entry] : archive.GetDirectory()) names.push_back(name);
  // '_' (0x5F) sorts before 'a' (0x61) only once 'A' is lower-cased; 0x83 sorts last.
  EXPECT_EQ(names, (std::vector<std::string>{"_.txt", "a.txt", "b.txt", u8"ア.txt"_sj}));
}

TEST_F(CArchiveFileTest, ReadOfVanishedArchiveShowsTheBox) {
  std::string path = BuildArchive(m_folder, "gone.arc", 0, "", {{"x.txt", ToBytes("x")}});
  CArchiveFile archive;
  ASSERT_EQ(archive.Open(path.c_str()), 1);
  EXPECT_EQ(archive.Exists("x.txt"), 1);
  // The archive object is still alive here; it holds no open handle on the file between calls.
  std::filesystem::remove(m_folder.HostPath("gone.arc"));
  // Exists opens the file afresh and fails without a box. Only the Read and the Open below show
  // one each, which makes the two boxes expected.
  EXPECT_EQ(archive.Exists("x.txt"), 0);
  uint8_t byte = 0;
  EXPECT_EQ(archive.Read("x.txt", &byte), 0);
  CArchiveFile missing;
  EXPECT_EQ(missing.Open(path.c_str()), 0);
  EXPECT_EQ(missing.GetOpenError(), CArchiveFile::kCannotOpen);
  auto boxes = platform::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  // The path as the host names it.
  const std::string expected = m_folder.HostPath("gone.arc").string() + u8"ファイルが見当たりません\n"_sj;
  for (const auto& box : boxes) {
    EXPECT_EQ(box.text, expected);
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
  }
}

TEST_F(CArchiveFileTest, DamagedHeaderOrDirectoryIsRefused) {
  // A sound entry for N = 1: its single byte would lie at 8 + 44 = 52. With N = 3 the directory
  // alone needs 140 bytes, which the file does not have.
  const RawEntry one = {"a.txt", 1, 1, 8 + 44};
  struct Case {
    const char* what;
    Bytes bytes;
    CArchiveFile::OpenError error;
  };
  // The last two counts pass a size check done in 32 bits: the wrapped 8 even fits the 16-byte
  // file exactly. Only the 64-bit product exposes them.
  Case cases[] = {
      {"empty file", {}, CArchiveFile::kTooShort},
      {"half a header", {1, 0, 0, 0}, CArchiveFile::kTooShort},
      {"directory shorter than N entries", RawArchive(3, 0, {one}, ToBytes("a")), CArchiveFile::kDirectoryPastEnd},
      // 0x40000000 x 44 is 0 in 32 bits, 0x345D1746 x 44 is 8.
      {"N x 44 wraps to 0", RawArchive(0x40000000u, 0, {}, {}), CArchiveFile::kDirectoryPastEnd},
      {"N x 44 wraps to 8", RawArchive(0x345D1746u, 0, {}, Bytes(8, 0)), CArchiveFile::kDirectoryPastEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = m_folder.Write("bad.arc", c.bytes);
    CArchiveFile archive;
    EXPECT_EQ(archive.Open(path.c_str()), 0);
    EXPECT_EQ(archive.GetOpenError(), c.error);
    EXPECT_EQ(archive.IsOpened(), 0);
    EXPECT_TRUE(archive.GetDirectory().empty());
    // Refuse logs after it has cleared the state, so its line is the last one in the log.
    EXPECT_NE(GetEngineLog().GetLastMessage().find("refused"), std::string::npos);
  }
  // A box is for a file that cannot be opened; a file that opens but is damaged only gets a log
  // line.
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
}

TEST_F(CArchiveFileTest, DamagedMembersAreAbsentAndTheRestReads) {
  const uint32_t count = 7;
  // 8 + 7 x 44 = 316, and the 8 data bytes end at 324.
  const uint32_t start = archive::kHeaderSize + count * archive::kEntrySize;
  Bytes data = ToBytes("GOODgood");
  const uint32_t end = start + static_cast<uint32_t>(data.size());
  std::string unterminated(32, 'U');
  // pastend.txt starts at 324, where the file ends, and straddle.txt covers 322 to 326. The
  // wrap.txt offset plus 4 would be 2 in 32 bits and look valid, so the sum must be taken in 64.
  // For bigger.txt a plain read would put 4 stored bytes into a buffer of 2.
  const std::vector<RawEntry> entries = {
      {"good.txt", 4, 4, start},
      {"pastend.txt", 4, 4, end},
      {"straddle.txt", 4, 4, end - 2},
      {"wrap.txt", 4, 4, 0xFFFFFFFEu},
      {"bigger.txt", 2, 4, start + 4},  // stored more than the caller allocates
      {unterminated, 4, 4, start + 4},
      {"also.txt", 4, 4, start + 4},
  };
  std::string path = m_folder.Write("members.arc", RawArchive(count, 0, entries, data));
  CArchiveFile archive;
  ASSERT_EQ(archive.Open(path.c_str()), 1);
  Bytes read;
  ASSERT_TRUE(ReadMember(archive, "good.txt", read));
  EXPECT_EQ(read, ToBytes("GOOD"));
  ASSERT_TRUE(ReadMember(archive, "also.txt", read));
  EXPECT_EQ(read, ToBytes("good"));
  const std::pair<const char*, int> damaged[] = {{"pastend.txt", ArchiveEntry::kPastEnd},
                                                 {"straddle.txt", ArchiveEntry::kPastEnd},
                                                 {"wrap.txt", ArchiveEntry::kPastEnd},
                                                 {"bigger.txt", ArchiveEntry::kSizesDiffer}};
  for (const auto& [name, damage] : damaged) {
    SCOPED_TRACE(name);
    EXPECT_EQ(archive.Find(name), nullptr);
    // The map still lists damaged entries with their reason; at() throws if one had been dropped
    // instead.
    EXPECT_EQ(archive.GetDirectory().at(name).damaged, damage);
  }
  std::string lower(32, 'u');
  EXPECT_EQ(archive.Find(unterminated.c_str()), nullptr);
  // Cutting the name to the 31 characters that would fit with a NUL must not find it either; the
  // entry is filed under all 32.
  EXPECT_EQ(archive.Find(lower.substr(0, 31).c_str()), nullptr);
  EXPECT_EQ(archive.GetDirectory().at(lower).damaged, ArchiveEntry::kNameUnterminated);
  // Past the end: pastend, straddle and wrap; the other damages do not count.
  EXPECT_EQ(archive.GetPastEndCount(), 3u);
  // A whole archive opened next has none.
  std::string whole = m_folder.Write("whole.arc", RawArchive(1, 0, {{"good.txt", 4, 4, archive::kHeaderSize + archive::kEntrySize}}, ToBytes("GOOD")));
  // Reuses the same object, so it shows that Open resets the count rather than adding to it.
  ASSERT_EQ(archive.Open(whole.c_str()), 1);
  EXPECT_EQ(archive.GetPastEndCount(), 0u);
}

TEST_F(CArchiveFileTest, LeadByteBeforeNulEndsTheName) {
  // The name field holds a lone lead byte, its NUL, then letters that are not part of it.
  std::string field = "\x83";
  // Appended as a character, because a literal holding the NUL would be cut there when converted
  // to a string.
  field += '\0';
  field += "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD";
  ASSERT_EQ(field.size(), 32u);
  const uint32_t start = archive::kHeaderSize + archive::kEntrySize;
  std::string path = m_folder.Write("lead.arc", RawArchive(1, 0, {{field, 1, 1, start}}, ToBytes("L")));
  CArchiveFile archive;
  ASSERT_EQ(archive.Open(path.c_str()), 1);
  ASSERT_EQ(archive.GetDirectory().size(), 1u);
  EXPECT_EQ(archive.GetDirectory().begin()->first, "\x83");
  EXPECT_NE(archive.Find("\x83"), nullptr);

  // LowerName on a buffer that ends right after the lead byte stays inside it.
  std::unique_ptr<char[]> exact(new char[3]{'A', '\x83', '\0'});
  // Three bytes in all: stepping over the lead byte and the NUL as a pair would go on reading past
  // the allocation.
  CArchiveFile::LowerName(exact.get());
  EXPECT_EQ(std::string(exact.get()), "a\x83");
}

TEST_F(CArchiveFileTest, TruncatedCompressedMemberFailsTheRead) {
  Bytes text = ToBytes("a compressed member that is cut short in the archive file, a member cut short");
  CLzssEncoder encoder;
  Bytes stream;
  ASSERT_EQ(encoder.Encode(text.data(), text.size(), stream), 0);
  const uint32_t start = archive::kHeaderSize + 2 * archive::kEntrySize;
  Bytes tail = stream;
  tail.insert(tail.end(), stream.begin(), stream.end());
  // cut.txt gets the first half of a second copy of the stream, while its decoded size stays that
  // of the full text. Its bytes lie inside the file, so the shortage only shows when the decoder
  // runs out of source.
  const uint32_t cut = static_cast<uint32_t>(stream.size() / 2);
  std::string path = m_folder.Write(
      "cut.arc", RawArchive(2, 1,
                            {{"whole.txt", static_cast<uint32_t>(text.size()), static_cast<uint32_t>(stream.size()), start},
                             {"cut.txt", static_cast<uint32_t>(text.size()), cut, start + static_cast<uint32_t>(stream.size())}},
                            tail));
  CArchiveFile archive;
  archive.GetCache().SetLimit(0);
  ASSERT_EQ(archive.Open(path.c_str()), 1);
  Bytes read;
  ASSERT_TRUE(ReadMember(archive, "whole.txt", read));
  EXPECT_EQ(read, text);
  EXPECT_FALSE(ReadMember(archive, "cut.txt", read));
  // Read logs the member's name when DecodeLzss answers 1.
  EXPECT_NE(GetEngineLog().GetLastMessage().find("cut.txt"), std::string::npos);
}

TEST_F(CArchiveFileTest, CompressedSizesThatNoStreamCanGiveAreAbsent) {
  // Nine times the stored size is more than any LZSS stream decodes to.
  const uint32_t start = archive::kHeaderSize + 2 * archive::kEntrySize;
  Bytes tail(4, 0);
  // With 4 stored bytes the limit is 36, so 36 passes and 37 does not. ok.bin is only looked up,
  // never read: four zero bytes hold one flag byte and one whole match, 3 bytes of output.
  std::string path = m_folder.Write("expand.arc", RawArchive(2, 1, {{"ok.bin", 36, 4, start}, {"lie.bin", 37, 4, start}}, tail));
  CArchiveFile archive;
  ASSERT_EQ(archive.Open(path.c_str()), 1);
  EXPECT_NE(archive.Find("ok.bin"), nullptr);
  EXPECT_EQ(archive.Find("lie.bin"), nullptr);
  EXPECT_EQ(archive.GetDirectory().at("lie.bin").damaged, ArchiveEntry::kDecodedTooLarge);
}

TEST_F(CArchiveFileTest, ArchiveShortenedAfterOpenFailsTheRead) {
  Bytes big(1000, 'z');
  std::string path = BuildArchive(m_folder, "shrink.arc", 0, "", {{"big.bin", big}});
  CArchiveFile archive;
  ASSERT_EQ(archive.Open(path.c_str()), 1);
  // The header and the one entry take 52 bytes, so 448 of the 1000 data bytes remain. The seek
  // succeeds and the platform reports a successful but short read; comparing the byte count is
  // what makes Read fail.
  std::filesystem::resize_file(m_folder.HostPath("shrink.arc"), 500);
  Bytes read;
  EXPECT_FALSE(ReadMember(archive, "big.bin", read));
}

TEST_F(CArchiveFileTest, CompressedReadsGoThroughTheCache) {
  Bytes data(5000);
  // The pattern repeats every 13 bytes, which gives the encoder matches to find.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 7) % 13);
  std::string path = BuildArchive(m_folder, "cache.arc", 1, "", {{"c.bin", data}});
  CArchiveFile archive;
  ASSERT_EQ(archive.Open(path.c_str()), 1);
  Bytes first, second;
  // Asks in upper case and later in lower case: the cache is keyed by the entry's lower-cased
  // name, so both requests meet the same item.
  ASSERT_TRUE(ReadMember(archive, "C.BIN", first));
  ASSERT_EQ(archive.GetCache().GetCount(), 1u);
  // Storing a member is not a use; the count goes to 1 only when the second read is answered from
  // the cache.
  EXPECT_EQ(archive.GetCache().GetUseCount(0), 0u);
  ASSERT_TRUE(ReadMember(archive, "c.bin", second));
  EXPECT_EQ(archive.GetCache().GetUseCount(0), 1u);
  EXPECT_EQ(first, data);
  EXPECT_EQ(second, data);
}

TEST_F(CArchiveFileTest, OpeningAnotherFileForgetsTheCachedMembers) {
  // Both texts are 22 bytes long, so a stale cached copy could not be told apart by its size; only
  // clearing the cache in Open makes the last read right.
  std::string first = BuildArchive(m_folder, "first.arc", 1, "", {{"same.txt", ToBytes("from the first archive")}});
  std::string second = BuildArchive(m_folder, "second.arc", 1, "", {{"same.txt", ToBytes("from the second one!!!")}});
  CArchiveFile archive;
  ASSERT_EQ(archive.Open(first.c_str()), 1);
  Bytes read;
  ASSERT_TRUE(ReadMember(archive, "same.txt", read));
  ASSERT_EQ(archive.GetCache().GetCount(), 1u);
  ASSERT_EQ(archive.Open(second.c_str()), 1);
  ASSERT_TRUE(ReadMember(archive, "same.txt", read));
  EXPECT_EQ(read, ToBytes("from the second one!!!"));
}

// The decoder as the format describes it, with the window kept: the reference that the
// decoder's window-less form must equal.
Bytes ReferenceDecode(const Bytes& source, size_t size) {
  // The indexes are masked with 0xFFF, so only the first 4096 bytes are used.
  std::vector<uint8_t> window(4096 + 18, 0);
  unsigned r = 0xFEE, flags = 0;
  size_t in = 0;
  Bytes out;
  while (out.size() < size) {
    // The 0xFF00 set on loading is a counter: its lowest bit stays at bit 8 or is replaced by the
    // next through seven shifts, and the eighth leaves bit 8 clear, which asks for a new flag
    // byte. Starting from 0 loads one at once.
    flags >>= 1;
    if (!(flags & 0x100)) {
      if (in >= source.size()) break;
      flags = source[in++] | 0xFF00u;
    }
    if (flags & 1) {
      if (in >= source.size()) break;
      uint8_t c = source[in++];
      out.push_back(c);
      window[r] = c;
      r = (r + 1) & 0xFFF;
    } else {
      if (in + 2 > source.size()) break;
      unsigned b0 = source[in], b1 = source[in + 1];
      in += 2;
      // The upper half of b1 supplies bits 8 to 11: EE F3 gives position 0xFEE and length 3 + 3 =
      // 6.
      unsigned position = b0 | ((b1 & 0xF0) << 4);
      unsigned length = (b1 & 0x0F) + 3;
      for (unsigned k = 0; k < length && out.size() < size; ++k) {
        uint8_t c = window[(position + k) & 0xFFF];
        out.push_back(c);
        // Each byte enters the window before the next is fetched, so a match may read bytes it has
        // just written, as overlapping matches require.
        window[r] = c;
        r = (r + 1) & 0xFFF;
      }
    }
  }
  // Zero-fills what a short source leaves, as DecodeLzss does, so that the outputs can be compared
  // whole.
  out.resize(size, 0);
  return out;
}

int Decode(const Bytes& source, size_t size, Bytes& out) {
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[size ? size : 1]);
  // Source and destination get heap blocks of their exact size (at least 1), so AddressSanitizer
  // catches a read or write beyond either; a vector may own more memory than its size.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[source.size() ? source.size() : 1]);
  // The data() of an empty vector may be null, which memcpy does not accept even for 0 bytes.
  if (!source.empty()) std::memcpy(copy.get(), source.data(), source.size());
  int result = CArchiveFile::DecodeLzss(copy.get(), static_cast<DWORD>(source.size()), buffer.get(), static_cast<DWORD>(size));
  out.assign(buffer.get(), buffer.get() + size);
  return result;
}

TEST(DecodeLzss, HandWorkedStreams) {
  struct Case {
    const char* what;
    Bytes source;
    size_t size;
    Bytes expected;
    int result;
  };
  // In the first case flag 0x03 marks two literals, then EE F3 is a match at 0xFEE of length 6.
  // With 2 bytes out the distance is 2, so "AB" repeats three times to make 8; with size 5 the
  // match is cut to 3. In the zeros case the distance is 0xFEE with nothing written yet, so all 3
  // bytes come from before the output. FF covers eight literals, so the ninth byte needs another
  // flag byte and the result is 1.
  const Case cases[] = {
      {"overlapping match", {0x03, 'A', 'B', 0xEE, 0xF3}, 8, ToBytes("ABABABAB"), 0},
      {"match cut at the decoded size", {0x03, 'A', 'B', 0xEE, 0xF3}, 5, ToBytes("ABABA"), 0},
      {"match into the initial zeros", {0x00, 0x00, 0x00}, 3, Bytes(3, 0), 0},
      {"nothing asked", {0x03, 'A'}, 0, {}, 0},
      {"stream ends in a literal", {0x03, 'A'}, 4, {'A', 0, 0, 0}, 1},
      {"stream ends inside a match", {0x03, 'A', 'B', 0xEE}, 8, {'A', 'B', 0, 0, 0, 0, 0, 0}, 1},
      {"stream ends before a flag byte", {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, 9, ToBytes(std::string("abcdefgh") + '\0'), 1},
      {"empty stream", {}, 2, {0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes out;
    EXPECT_EQ(Decode(c.source, c.size, out), c.result);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(DecodeLzss, EqualsTheWindowedDecoderOnRandomStreams) {
  // The fixed seed gives the same streams on every run, so a failing round can be repeated.
  std::mt19937 random(1234);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    Bytes source(random() % 3000);
    // Biased flag bytes: some streams mostly matches, some mostly literals, so that the
    // output grows past the 4096-byte window and matches reach across its wrap.
    const unsigned bias = random() % 3;
    // The steps are the lengths of a full group: 17 bytes for a flag byte with eight matches, 9
    // for one with eight literals. Mixed groups soon shift the real flag bytes off these places,
    // so this is a tendency, not a guarantee.
    for (size_t i = 0; i < source.size(); ++i) {
      source[i] = static_cast<uint8_t>(random());
      if (bias == 1 && i % 17 == 0) source[i] &= 0x0F;
      if (bias == 2 && i % 9 == 0) source[i] |= 0xF0;
    }
    // Chosen apart from the source length, so some streams are cut at the size and others run out
    // and are zero-filled. The decoder's answer is not checked here, only its bytes.
    const size_t size = random() % 12000;
    Bytes out;
    Decode(source, size, out);
    ASSERT_EQ(out, ReferenceDecode(source, size));
  }
}

}  // namespace
