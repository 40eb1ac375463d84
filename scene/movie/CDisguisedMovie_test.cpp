/*
 * Checks the disguised form from three sides: the bytes Disguise produces, the positions Locate
 * computes, and what an opened view returns from real files in a test folder. The file tests build
 * their input with Counting and Disguise, so the first test pins the stored form with bytes
 * written out by hand. ReadAll fetches whole files independently of the class, to compare copies
 * and to see that the source stays unchanged.
 */
#include "scene/movie/CDisguisedMovie.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/testing/ArchiveTestFolder.h"
#include "platform/system/Files.h"

namespace {

// i * 7 alone would repeat every 256 bytes; i / 251 shifts the pattern, so byte 256 differs from
// byte 0 and data taken from a wrong block is noticed.
std::vector<BYTE> Counting(size_t size, int start) {
  std::vector<BYTE> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>(start + i * 7 + i / 251);
  return bytes;
}

// Gives an empty vector for a file that cannot be opened, and cuts the result to the bytes really
// read, so a short read shows up as a different size.
std::vector<BYTE> ReadAll(const ArchiveTestFolder& folder, const std::string& name) {
  std::string path = folder.SystemPath(name);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::vector<BYTE> bytes(GetFileSize(file, nullptr));
  DWORD done = 0;
  if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  CloseHandle(file);
  bytes.resize(done);
  return bytes;
}

TEST(CDisguisedMovie, StoredFormIsTheKeyThenTheMovieFromItsKeyLengthThenItsHead) {
  const std::vector<BYTE> key = {'B', 'M', 9};
  const std::vector<BYTE> movie = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x55, 0x66};
  const std::vector<BYTE> expected = {'B', 'M', 9, 0xBA, 0x44, 0x55, 0x66, 0x00, 0x00, 0x01};
  EXPECT_EQ(CDisguisedMovie::Disguise(movie, key), expected);
  // A movie exactly as long as its key: the key, then the whole movie.
  const std::vector<BYTE> three = {1, 2, 3};
  EXPECT_EQ(CDisguisedMovie::Disguise(three, key), (std::vector<BYTE>{'B', 'M', 9, 1, 2, 3}));
  // Two bytes cannot supply a head as long as the three-byte key.
  EXPECT_TRUE(CDisguisedMovie::Disguise({1, 2}, key).empty());
  EXPECT_TRUE(CDisguisedMovie::Disguise(movie, {}).empty());
}

// The cases sit on both sides of the seam: in a 10-byte file with a 3-byte key, offset 2 is the
// last byte kept at the end and offset 3 the first kept in place. The 6-byte and 2-byte files are
// exactly twice their key, so their middle block is empty.
TEST(CDisguisedMovie, LocatesEachByteOfTheMovieInTheStoredFile) {
  struct Case {
    uint64_t offset, key, file, position, run;
  } cases[] = {{0, 3, 10, 7, 3},
               {2, 3, 10, 9, 1},
               {3, 3, 10, 3, 4},
               {6, 3, 10, 6, 1},
               {0, 3, 6, 3, 3},
               {0, 1, 2, 1, 1},
               {5000, 54, 1u << 20, 5000, (1u << 20) - 54 - 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " of " + std::to_string(c.file));
    uint64_t run = 0;
    EXPECT_EQ(CDisguisedMovie::Locate(c.offset, c.key, c.file, &run), c.position);
    EXPECT_EQ(run, c.run);
  }
}

TEST(CDisguisedMovie, ReadsBackTheMovieAtEveryOffsetAndLeavesTheFileAsItWas) {
  ArchiveTestFolder folder;
  // The key length decides where the seam falls in the 3000-byte movie: after byte 0, byte 53 or
  // byte 999.
  for (size_t keySize : {1u, 54u, 1000u}) {
    SCOPED_TRACE(keySize);
    const std::vector<BYTE> key = Counting(keySize, 11);
    const std::vector<BYTE> movie = Counting(3000, 200);
    const std::vector<BYTE> stored = CDisguisedMovie::Disguise(movie, key);
    std::string path = folder.Write("op.bmp", stored);
    CDisguisedMovie view;
    ASSERT_EQ(view.Open(path.c_str(), key), CDisguisedMovie::kOk);
    EXPECT_EQ(view.GetSize(), movie.size());
    // Reads of many lengths from many offsets, across the seam between the two blocks.
    for (size_t length : {1u, 7u, 53u, 999u, 3000u}) {
      // Steps of 97 give offsets from 0 to 2910, so reads start before and after the seam and many
      // run past the end.
      for (size_t offset = 0; offset < movie.size(); offset += 97) {
        std::vector<BYTE> got(length, 0xEE);
        DWORD n = view.Read(offset, got.data(), static_cast<DWORD>(length));
        // Near the end fewer bytes are due: a read of 999 from offset 2910 returns 90.
        size_t want = std::min(length, movie.size() - offset);
        ASSERT_EQ(n, want) << offset << "+" << length;
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<ptrdiff_t>(want),
                               movie.begin() + static_cast<ptrdiff_t>(offset)))
            << offset << "+" << length;
      }
    }
    BYTE byte = 0;
    EXPECT_EQ(view.Read(movie.size(), &byte, 1), 0u);
    // The largest possible offset also has to give 0, which would go wrong if the bounds check
    // added the length to it and wrapped round.
    EXPECT_EQ(view.Read(~0ull, &byte, 1), 0u);
    ASSERT_EQ(view.CopyTo(folder.SystemPath("copy.mpg").c_str()), CDisguisedMovie::kOk);
    EXPECT_EQ(ReadAll(folder, "copy.mpg"), movie);
    view.Close();
    // The stored file has to be byte for byte what it was before the reads and the copy.
    EXPECT_EQ(ReadAll(folder, "op.bmp"), stored);
  }
}

TEST(CDisguisedMovie, RefusesFilesThatAreNoDisguisedMovie) {
  ArchiveTestFolder folder;
  const std::vector<BYTE> key = Counting(16, 3);
  const std::vector<BYTE> movie = Counting(40, 90);
  std::vector<BYTE> otherHead = CDisguisedMovie::Disguise(movie, key);
  // Flips one bit in byte 15, the last of the 16-byte key, which a comparison of only the first
  // bytes would miss.
  otherHead[15] ^= 1;
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    std::vector<BYTE> key;
    int result;
  } cases[] = {
      {"a plain movie", movie, key, CDisguisedMovie::kNotDisguised},
      {"the head differs in its last byte", otherHead, key, CDisguisedMovie::kNotDisguised},
      {"shorter than twice its key", std::vector<BYTE>(key.begin(), key.end()), key, CDisguisedMovie::kNotDisguised},
      {"no key", CDisguisedMovie::Disguise(movie, key), {}, CDisguisedMovie::kNotDisguised},
      {"an empty file", {}, key, CDisguisedMovie::kNotDisguised},
      {"twice its key, nothing more", CDisguisedMovie::Disguise(Counting(16, 1), key), key, CDisguisedMovie::kOk},
  };
  // The plain movie's 40 bytes pass the length check of 32 and fail on the head; the key alone, 16
  // bytes, already fails on length. Exactly 32 bytes with the right head is the shortest file
  // accepted for this key.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = folder.Write("x.bmp", c.bytes);
    CDisguisedMovie view;
    EXPECT_EQ(view.Open(path.c_str(), c.key), c.result);
    EXPECT_EQ(view.IsOpen(), c.result == CDisguisedMovie::kOk ? 1 : 0);
    BYTE byte = 0;
    // After a refusal the view has to behave as if nothing had been opened: no bytes from Read,
    // and CopyTo reports kCannotOpen.
    if (c.result != CDisguisedMovie::kOk) {
      EXPECT_EQ(view.Read(0, &byte, 1), 0u);
      EXPECT_EQ(view.CopyTo(folder.SystemPath("y.mpg").c_str()), CDisguisedMovie::kCannotOpen);
    }
  }
  CDisguisedMovie view;
  EXPECT_EQ(view.Open(folder.SystemPath("missing.bmp").c_str(), key), CDisguisedMovie::kCannotOpen);
  // A null path is answered with the same result as a missing file.
  EXPECT_EQ(view.Open(nullptr, key), CDisguisedMovie::kCannotOpen);
}

}  // namespace
