/*
 * Builds small RIFF images in memory and checks how mmioDescend and mmioAscend walk them, and
 * which opens mmioOpenA refuses. Chunk appends headers and filler to a body, Riff wraps the body
 * in the outer header, and OpenMemory hands the bytes to the mmio calls. A descend into the form
 * fills the parent record that later searches are bounded by, so it comes first. Each image stays
 * alive and unchanged until its handle is closed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mm/Multimedia.h"

namespace {

// RIFF sizes are little-endian, so the low byte goes first: 0x01020304 is stored as 04 03 02 01.
void Put32(std::vector<BYTE>& v, DWORD x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<BYTE>(x >> (8 * i)));
}

// The declared size and the bytes really present are separate, so that a header can claim more
// than follows it. No pad byte is added: after an odd chunk the caller appends it.
void Chunk(std::vector<BYTE>& v, const char* id, DWORD declared, size_t present) {
  v.insert(v.end(), id, id + 4);
  Put32(v, declared);
  v.insert(v.end(), present, 0x11);
}

// A declared size of 0 means the true one, the body plus the four bytes of the form type. Any
// other value is written as given, which lets a test end the parent early.
std::vector<BYTE> Riff(const char* form, const std::vector<BYTE>& body, DWORD declared = 0) {
  std::vector<BYTE> v = {'R', 'I', 'F', 'F'};
  Put32(v, declared ? declared : static_cast<DWORD>(body.size() + 4));
  v.insert(v.end(), form, form + 4);
  v.insert(v.end(), body.begin(), body.end());
  return v;
}

HMMIO OpenMemory(std::vector<BYTE>& data) {
  MMIOINFO info{};
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = reinterpret_cast<char*>(data.data());
  info.cchBuffer = static_cast<LONG>(data.size());
  return mmioOpenA(nullptr, &info, MMIO_READ);
}

TEST(MmioRiffTest, DescendsIntoTheFormAndFindsItsChunks) {
  std::vector<BYTE> body;
  // With header and pad byte this chunk takes 8 + 3 + 1 = 12 bytes. A search that steps by the
  // bare size would look for the next header one byte too early.
  Chunk(body, "LIST", 3, 3);
  body.push_back(0);  // the pad byte of an odd chunk
  Chunk(body, "fmt ", 16, 16);
  Chunk(body, "data", 8, 8);
  std::vector<BYTE> file = Riff("WAVE", body);
  HMMIO h = OpenMemory(file);
  ASSERT_NE(h, nullptr);
  MMCKINFO riff{};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  EXPECT_EQ(riff.ckid, static_cast<FOURCC>(FOURCC_RIFF));
  // The body is 12 + 24 + 16 = 52 bytes, so the RIFF size is 56 in a file of 64.
  EXPECT_EQ(riff.cksize, file.size() - 8);
  // The data of a RIFF chunk begins at its form type, not after it.
  EXPECT_EQ(riff.dwDataOffset, 8u);
  MMCKINFO ck{};
  ck.ckid = mmioFOURCC('f', 'm', 't', ' ');
  ASSERT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  EXPECT_EQ(ck.cksize, 16u);
  // 12 bytes of RIFF header and form type, 12 of padded LIST and 8 of the chunk's own header put
  // the data at 32.
  EXPECT_EQ(ck.dwDataOffset, 12u + 12 + 8);
  // Ascending moves to the end of the chunk, so that the next descend without a search flag reads
  // the following header.
  EXPECT_EQ(mmioAscend(h, &ck, 0), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  MMCKINFO next{};
  ASSERT_EQ(mmioDescend(h, &next, &riff, 0), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  EXPECT_EQ(next.ckid, mmioFOURCC('d', 'a', 't', 'a'));
  EXPECT_EQ(next.dwDataOffset, ck.dwDataOffset + 16 + 8);
  EXPECT_EQ(mmioAscend(h, &next, 0), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  // The data chunk ends at 64, which is also the parent's end (8 + 56), so no header is left to
  // read.
  EXPECT_EQ(mmioDescend(h, &next, &riff, 0), static_cast<MMRESULT>(MMIOERR_CHUNKNOTFOUND));
  EXPECT_EQ(mmioClose(h, 0), static_cast<MMRESULT>(MMSYSERR_NOERROR));
}

TEST(MmioRiffTest, SearchesStayInsideTheParentAndTheMemory) {
  struct Case {
    const char* name;
    std::vector<BYTE> file;
    const char* form;
    const char* chunk;  // null: the form alone
    bool found;
  };
  // The fmt chunk takes 24 bytes and the data chunk 12. A parent declared as 4 + 24 therefore ends
  // exactly where the data header starts, though the bytes go on.
  std::vector<BYTE> tail;
  Chunk(tail, "fmt ", 16, 16);
  Chunk(tail, "data", 4, 4);
  // The junk data starts at offset 20, and 20 + 0xFFFFFFF0 wraps to 4 in 32 bits. A search that
  // adds without care would jump back into the file instead of giving up.
  std::vector<BYTE> huge;
  Chunk(huge, "junk", 0xFFFFFFF0u, 8);
  Chunk(huge, "data", 4, 4);
  // Seven bytes, one short of a complete chunk header.
  std::vector<BYTE> shortHeader = {'d', 'a', 't', 'a', 4, 0, 0};
  Case cases[] = {
      {"another form", Riff("AVI ", tail), "WAVE", nullptr, false},
      {"no RIFF", std::vector<BYTE>(tail), "WAVE", nullptr, false},
      {"the form type cut off", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A'}, "WAVE", nullptr, false},
      {"a chunk past the parent's end", Riff("WAVE", tail, 4 + 24), "WAVE", "data", false},
      {"a chunk inside the parent", Riff("WAVE", tail), "WAVE", "data", true},
      {"a size that runs past the memory", Riff("WAVE", huge), "WAVE", "data", false},
      {"a chunk header cut off", Riff("WAVE", shortHeader), "WAVE", "data", false},
  };
  for (Case& c : cases) {
    HMMIO h = OpenMemory(c.file);
    ASSERT_NE(h, nullptr) << c.name;
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC(c.form[0], c.form[1], c.form[2], c.form[3]);
    MMRESULT r = mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF);
    // The chunk is searched for only inside a form that was found; otherwise the failed form
    // search is itself the result.
    if (c.chunk && r == MMSYSERR_NOERROR) {
      MMCKINFO ck{};
      ck.ckid = mmioFOURCC(c.chunk[0], c.chunk[1], c.chunk[2], c.chunk[3]);
      r = mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK);
    }
    EXPECT_EQ(r == MMSYSERR_NOERROR, c.found) << c.name;
    if (!c.found) {
      EXPECT_EQ(r, static_cast<MMRESULT>(MMIOERR_CHUNKNOTFOUND)) << c.name;
    }
    mmioClose(h, 0);
  }
}

TEST(MmioRiffTest, AChunkThatClaimsMoreThanTheFileHasIsReportedAsTheFileSays) {
  std::vector<BYTE> body;
  Chunk(body, "data", 1000, 10);
  std::vector<BYTE> file = Riff("WAVE", body);
  HMMIO h = OpenMemory(file);
  MMCKINFO riff{};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  MMCKINFO ck{};
  ck.ckid = mmioFOURCC('d', 'a', 't', 'a');
  ASSERT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  // The size comes from the header as it stands, although only 10 of the 1000 bytes exist.
  EXPECT_EQ(ck.cksize, 1000u);
  mmioAscend(h, &ck, 0);
  MMCKINFO next{};
  // The chunk's claimed end, 20 + 1000, lies far beyond the 30 bytes of the file. No parent is
  // passed, so only the end of the memory can stop this descend.
  EXPECT_EQ(mmioDescend(h, &next, nullptr, 0), static_cast<MMRESULT>(MMIOERR_CHUNKNOTFOUND));
  mmioClose(h, 0);
}

// Each row breaks one condition and keeps the others valid, so a refusal can be traced to that
// condition.
TEST(MmioRiffTest, OnlyMemoryFilesForReadingOpen) {
  std::vector<BYTE> data(16, 0);
  struct Case {
    const char* name;
    LPSTR fileName;
    FOURCC io;
    char* buffer;
    LONG size;
    DWORD flags;
  } cases[] = {
      {"a file name", const_cast<LPSTR>("x.wav"), FOURCC_MEM, reinterpret_cast<char*>(data.data()), 16, MMIO_READ},
      {"another I/O procedure", nullptr, mmioFOURCC('D', 'O', 'S', ' '), reinterpret_cast<char*>(data.data()), 16,
       MMIO_READ},
      {"no buffer", nullptr, FOURCC_MEM, nullptr, 16, MMIO_READ},
      {"a negative size", nullptr, FOURCC_MEM, reinterpret_cast<char*>(data.data()), -1, MMIO_READ},
      {"for writing", nullptr, FOURCC_MEM, reinterpret_cast<char*>(data.data()), 16, MMIO_WRITE},
  };
  for (const Case& c : cases) {
    MMIOINFO info{};
    info.fccIOProc = c.io;
    info.pchBuffer = c.buffer;
    info.cchBuffer = c.size;
    EXPECT_EQ(mmioOpenA(c.fileName, &info, c.flags), nullptr) << c.name;
    // The null handle carries no reason; the error code comes back through the info record.
    EXPECT_EQ(info.wErrorRet, static_cast<UINT>(MMSYSERR_INVALPARAM)) << c.name;
  }
  // Without an info record there is nowhere to put an error code, so null is all the caller gets.
  EXPECT_EQ(mmioOpenA(nullptr, nullptr, MMIO_READ), nullptr);
}

}  // namespace
