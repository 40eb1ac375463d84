/*
 * Feeds the RIFF WAVE reader with small images put together byte by byte. Fmt and Data write a
 * chunk whose size field may disagree with the bytes that follow, and Wave wraps the chunks into a
 * RIFF form, so that short, lying, missing and misplaced chunks can be tried from one table.
 */
#include "framework/sound/CRiffWave.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/testing/SoundTestData.h"

namespace {

using sound_test::PutLe16;
using sound_test::PutLe32;

// A "fmt " chunk whose size field says `declared`, holding `present` bytes of the record
// tag/2 channels/44100 Hz/.../cbSize followed by extra bytes 0xE0, 0xE1, ...
std::vector<BYTE> Fmt(WORD tag, DWORD declared, size_t present, WORD cbSize) {
  // The 18 bytes of the record are written first, then filled up or cut to `present`: 22 adds 0xE0
  // to 0xE3, 12 loses the block size, the sample bits and cbSize.
  std::vector<BYTE> body;
  PutLe16(body, tag);
  PutLe16(body, 2);
  PutLe32(body, 44100);
  PutLe32(body, 176400);
  PutLe16(body, 4);
  PutLe16(body, 16);
  PutLe16(body, cbSize);
  for (int i = 0; body.size() < present; ++i) body.push_back(static_cast<BYTE>(0xE0 + i));
  body.resize(present);
  std::vector<BYTE> v = {'f', 'm', 't', ' '};
  PutLe32(v, declared);
  v.insert(v.end(), body.begin(), body.end());
  // RIFF chunks start at even offsets, so the 17-byte record needs a pad byte for the data chunk
  // after it to be found; the declared size does not count it.
  if (present & 1) v.push_back(0);
  return v;
}

std::vector<BYTE> Data(DWORD declared, size_t present) {
  std::vector<BYTE> v = {'d', 'a', 't', 'a'};
  PutLe32(v, declared);
  for (size_t i = 0; i < present; ++i) v.push_back(static_cast<BYTE>(i));
  return v;
}

std::vector<BYTE> Wave(std::vector<std::vector<BYTE>> chunks) {
  std::vector<BYTE> body;
  for (auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  std::vector<BYTE> v = {'R', 'I', 'F', 'F'};
  // The RIFF size covers the form type too: 24 bytes of format chunk and 18 of data chunk give 42
  // + 4 = 46.
  PutLe32(v, static_cast<DWORD>(body.size() + 4));
  v.insert(v.end(), {'W', 'A', 'V', 'E'});
  v.insert(v.end(), body.begin(), body.end());
  return v;
}

TEST(CRiffWaveTest, ReadsTheFormatAndTheDataOfAPcmFile) {
  std::vector<BYTE> file = Wave({Fmt(WAVE_FORMAT_PCM, 16, 16, 0), Data(10, 10)});
  CRiffWave w;
  ASSERT_EQ(w.Open(file.data(), static_cast<DWORD>(file.size())), 0);
  const WAVEFORMATEX* f = w.GetFormat();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(f->nChannels, 2);
  EXPECT_EQ(f->nSamplesPerSec, 44100u);
  EXPECT_EQ(f->nAvgBytesPerSec, 176400u);
  EXPECT_EQ(f->nBlockAlign, 4);
  EXPECT_EQ(f->wBitsPerSample, 16);
  EXPECT_EQ(f->cbSize, 0);
  EXPECT_EQ(w.GetDataSize(), 10u);
  // The address is compared, not just the contents: the data must lie in the caller's image and
  // not in a copy.
  EXPECT_EQ(w.GetData(), file.data() + file.size() - 10);
}

TEST(CRiffWaveTest, FormatRecordsAndChunkSizesAreCheckedAgainstTheFile) {
  struct Case {
    const char* name;
    std::vector<BYTE> file;
    int result;
    WORD cbSize;
    DWORD dataSize;
  } cases[] = {
      {"fmt of 14 bytes", Wave({Fmt(WAVE_FORMAT_PCM, 14, 14, 0), Data(4, 4)}), 4, 0, 0},
      {"fmt claiming 16 bytes, 12 in the file", Wave({Fmt(WAVE_FORMAT_PCM, 16, 12, 0)}), 4, 0, 0},
      {"PCM with 18 bytes and a stray cbSize", Wave({Fmt(WAVE_FORMAT_PCM, 18, 18, 999), Data(4, 4)}), 0, 0, 4},
      {"ADPCM with its extra bytes", Wave({Fmt(WAVE_FORMAT_ADPCM, 22, 22, 4), Data(4, 4)}), 0, 4, 4},
      {"ADPCM announcing more extra bytes than it has", Wave({Fmt(WAVE_FORMAT_ADPCM, 22, 22, 40), Data(4, 4)}), 4, 0, 0},
      {"ADPCM of 16 bytes: no extra bytes", Wave({Fmt(WAVE_FORMAT_ADPCM, 16, 16, 0), Data(4, 4)}), 0, 0, 4},
      {"ADPCM of 17 bytes", Wave({Fmt(WAVE_FORMAT_ADPCM, 17, 17, 0), Data(4, 4)}), 0, 0, 4},
      {"data claiming more than the file has", Wave({Fmt(WAVE_FORMAT_PCM, 16, 16, 0), Data(0x7FFFFFF0, 6)}), 0, 0, 6},
      {"no fmt", Wave({Data(4, 4)}), 4, 0, 0},
      {"no data", Wave({Fmt(WAVE_FORMAT_PCM, 16, 16, 0)}), 5, 0, 0},
      {"data before fmt", Wave({Data(4, 4), Fmt(WAVE_FORMAT_PCM, 16, 16, 0)}), 5, 0, 0},
      {"not RIFF", std::vector<BYTE>(64, 'x'), 3, 0, 0},
  };
  for (const Case& c : cases) {
    CRiffWave w;
    EXPECT_EQ(w.Open(c.file.data(), static_cast<DWORD>(c.file.size())), c.result) << c.name;
    // A refused file must show no format, not even when the record itself was good and only the
    // data is missing.
    if (c.result != 0) {
      EXPECT_EQ(w.GetFormat(), nullptr) << c.name;
      continue;
    }
    EXPECT_EQ(w.GetFormat()->cbSize, c.cbSize) << c.name;
    EXPECT_EQ(w.GetDataSize(), c.dataSize) << c.name;
    // The extra bytes must follow the record directly; 0xE0 upwards shows that they were taken
    // from offset 18 of the chunk.
    const BYTE* extra = reinterpret_cast<const BYTE*>(w.GetFormat()) + sizeof(WAVEFORMATEX);
    for (WORD i = 0; i < c.cbSize; ++i) EXPECT_EQ(extra[i], 0xE0 + i) << c.name;
  }
  CRiffWave w;
  EXPECT_EQ(w.Open(nullptr, 10), 2);
}

}  // namespace
