/*
 * Checks how CAcm reads the first frame header of a raw MP3 file and converts such a file to PCM.
 * Frame and Id3v2 build small byte images, so the header cases need no audio file. The header
 * tests call the static ReadMp3 directly, and the refusals also go through CAcm::Open and
 * CMp3::Open. The stream tests open first, take the buffer size from GetDestinationSize and only
 * then convert. The whole-file test compares samples with a reference decode and is skipped when
 * the tools that make it are missing.
 */
#include "framework/sound/CAcm.h"

#include <optional>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/sound/CMp3.h"
#include "framework/testing/SoundTestData.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "platform/audio/TestModeAudio.h"

namespace {

// 300 bytes that begin with the frame header b0..b3 (after `prefix` bytes of tag).
std::vector<BYTE> Frame(BYTE b1, BYTE b2, BYTE b3, std::vector<BYTE> prefix = {}, size_t size = 300) {
  // `size` counts the prefix too: a 1010-byte tag with a size of 3000 puts the header at byte 1010
  // and zeros after it. The prefix must leave at least four bytes, or the resize cuts into the
  // header.
  std::vector<BYTE> data = prefix;
  data.insert(data.end(), {0xFF, b1, b2, b3});
  data.resize(size, 0);
  return data;
}

// The tag stores its size in four bytes of seven bits, high bits first, without its own 10-byte
// header: 1000 = 7 * 128 + 104 gives 0, 0, 7, 104 and a vector of 1010 bytes. `bodySize` must stay
// below 2^28.
std::vector<BYTE> Id3v2(DWORD bodySize) {
  std::vector<BYTE> tag = {'I', 'D', '3', 3, 0, 0};
  tag.push_back(static_cast<BYTE>((bodySize >> 21) & 0x7F));
  tag.push_back(static_cast<BYTE>((bodySize >> 14) & 0x7F));
  tag.push_back(static_cast<BYTE>((bodySize >> 7) & 0x7F));
  tag.push_back(static_cast<BYTE>(bodySize & 0x7F));
  tag.resize(10 + bodySize, 0);
  return tag;
}

TEST(CAcmTest, FirstFrameHeaderGivesTheMpegLayer3Format) {
  // The average is the bit rate / 8 and the block size is 144 * bit rate / sample rate, rounded
  // down: 144 * 128000 / 44100 is just under 418 and gives 417.
  struct Case {
    const char* name;
    BYTE b1, b2, b3;
    WORD channels;
    DWORD rate, average;
    WORD blockSize;
  } cases[] = {
      {"128 kbit/s 44.1 kHz stereo", 0xFB, 0x90, 0x64, 2, 44100, 16000, 417},
      {"320 kbit/s 48 kHz joint stereo", 0xFB, 0xE4, 0x44, 2, 48000, 40000, 960},
      {"32 kbit/s 32 kHz mono", 0xFB, 0x18, 0xC4, 1, 32000, 4000, 144},
      {"layer II 192 kbit/s 44.1 kHz", 0xFD, 0xA0, 0x00, 2, 44100, 24000, 626},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> data = Frame(c.b1, c.b2, c.b3);
    Mp3Layout layout{};
    ASSERT_EQ(CAcm::ReadMp3(data.data(), static_cast<DWORD>(data.size()), &layout), 0) << c.name;
    const MPEGLAYER3WAVEFORMAT& f = layout.format;
    EXPECT_EQ(f.wfx.wFormatTag, WAVE_FORMAT_MPEGLAYER3) << c.name;
    EXPECT_EQ(f.wfx.nChannels, c.channels) << c.name;
    EXPECT_EQ(f.wfx.nSamplesPerSec, c.rate) << c.name;
    EXPECT_EQ(f.wfx.nAvgBytesPerSec, c.average) << c.name;
    EXPECT_EQ(f.wfx.nBlockAlign, 1) << c.name;
    EXPECT_EQ(f.wfx.wBitsPerSample, 0) << c.name;
    EXPECT_EQ(f.wfx.cbSize, 12) << c.name;
    EXPECT_EQ(f.wID, MPEGLAYER3_ID_MPEG) << c.name;
    EXPECT_EQ(f.fdwFlags, static_cast<DWORD>(MPEGLAYER3_FLAG_PADDING_OFF)) << c.name;
    EXPECT_EQ(f.nBlockSize, c.blockSize) << c.name;
    EXPECT_EQ(f.nFramesPerBlock, 1) << c.name;
    EXPECT_EQ(f.nCodecDelay, 1393) << c.name;
    // The source starts past the four header bytes, so 300 - 4 = 296 bytes remain.
    EXPECT_EQ(layout.sourceOffset, 4u) << c.name;
    EXPECT_EQ(layout.sourceLength, 296u) << c.name;
  }
}

TEST(CAcmTest, HeaderFaultsAreRefusedWithTheirCodes) {
  std::vector<BYTE> good = Frame(0xFB, 0x90, 0x64);
  // The 162-byte tag body takes 172 bytes with its header and leaves 300 - 172 = 128, the largest
  // length refused. 0xF9 is not below 0xF8, so it passes the sync check and its zero layer bits
  // give the 1.
  struct Case {
    const char* name;
    std::vector<BYTE> data;
    int acmOpen;  // CAcm::Open; CMp3::Open answers 1 for every one of them
  } cases[] = {
      {"128 bytes", std::vector<BYTE>(good.begin(), good.begin() + 128), 5},
      {"tag leaves 128 bytes", Frame(0xFB, 0x90, 0x64, Id3v2(162), 300), 6},
      {"first byte not 0xFF", std::vector<BYTE>(300, 0x12), 7},
      {"MPEG-2 (b1 0xF3)", Frame(0xF3, 0x90, 0x64), 8},
      {"MPEG-2.5 (b1 0xE3)", Frame(0xE3, 0x90, 0x64), 8},
      {"layer bits 0", Frame(0xF9, 0x90, 0x64), 1},
      {"free-format bit rate (index 0)", Frame(0xFB, 0x00, 0x64), 1},
      {"reserved bit rate (index 15)", Frame(0xFB, 0xF0, 0x64), 1},
      {"reserved sample rate (index 3)", Frame(0xFB, 0x9C, 0x64), 1},
  };
  for (const Case& c : cases) {
    DWORD size = static_cast<DWORD>(c.data.size());
    Mp3Layout layout{};
    EXPECT_EQ(CAcm::ReadMp3(c.data.data(), size, &layout), c.acmOpen) << c.name;
    CAcm acm;
    EXPECT_EQ(acm.Open(c.data.data(), size), c.acmOpen) << c.name;
    EXPECT_EQ(acm.GetDestinationFormat(), nullptr) << c.name;
    CMp3 mp3;
    // CMp3 tries the data as a RIFF WAVE first, then folds every ReadMp3 fault into 1.
    EXPECT_EQ(mp3.Open(c.data.data(), size), 1) << c.name;
  }
}

TEST(CAcmTest, ABadLayerIsToldToTheDebugger) {
  std::optional<platform::test::Session> testMode(std::in_place);
  // Drops earlier output, so that the count below covers this one call.
  platform::test::TakeDebugOutput();
  std::vector<BYTE> data = Frame(0xF9, 0x90, 0x64);
  Mp3Layout layout{};
  EXPECT_EQ(CAcm::ReadMp3(data.data(), static_cast<DWORD>(data.size()), &layout), 1);
  std::vector<std::string> said = platform::test::TakeDebugOutput();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], std::string(u8"CAcm::Open MP3が無効なレイヤ"_sj));
  testMode.reset();
}

TEST(CAcmTest, Id3TagsAreSkippedAtBothEnds) {
  std::vector<BYTE> data = Frame(0xFB, 0x90, 0x64, Id3v2(1000), 3000);
  std::copy_n("TAG", 3, data.end() - 128);
  Mp3Layout layout{};
  ASSERT_EQ(CAcm::ReadMp3(data.data(), static_cast<DWORD>(data.size()), &layout), 0);
  // From just past the first frame's header (after the 1010-byte tag) to the trailer.
  EXPECT_EQ(layout.sourceOffset, 1014u);
  // 1858 bytes: the tag, the 128-byte trailer and the frame header are all taken off.
  EXPECT_EQ(layout.sourceLength, 3000u - 1010 - 128 - 4);
  EXPECT_EQ(layout.format.nBlockSize, 417);
}

TEST(CAcmTest, ATrailerThatLeavesNoFrameIsRefused) {
  // 132 bytes: the header, then the ID3v1 trailer: no byte is left past the header.
  std::vector<BYTE> data = Frame(0xFB, 0x90, 0x64, {}, 132);
  // 132 - 128 = 4, so the trailer starts right behind the header.
  std::copy_n("TAG", 3, data.begin() + 4);
  Mp3Layout layout{};
  EXPECT_EQ(CAcm::ReadMp3(data.data(), static_cast<DWORD>(data.size()), &layout), 5);
}

TEST(CAcmTest, OpenStreamAnnouncesTheMp3SizeFromTheAverageRate) {
  CAcm acm;
  MPEGLAYER3WAVEFORMAT f{};
  // Ten frames of 417 bytes; the header taken off leaves 4166.
  std::vector<BYTE> data = Frame(0xFB, 0x90, 0x64, {}, 4170);
  ASSERT_EQ(acm.Open(data.data(), static_cast<DWORD>(data.size())), 0);
  const WAVEFORMATEX* pcm = acm.GetDestinationFormat();
  ASSERT_NE(pcm, nullptr);
  EXPECT_EQ(pcm->wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(pcm->nChannels, 2);
  EXPECT_EQ(pcm->nSamplesPerSec, 44100u);
  EXPECT_EQ(pcm->wBitsPerSample, 16);
  // 4166 bytes at 16000 bytes/s are 11483 samples: ten whole frames, and one more of slack.
  EXPECT_EQ(acm.GetDestinationSize(), 11u * 1152 * 4);
  // A tag for which no PCM format is suggested. `f` was zeroed, so cbSize is 0 and the format
  // claims no extra bytes.
  f.wfx.wFormatTag = 0x7777;
  f.wfx.nChannels = 2;
  f.wfx.nSamplesPerSec = 44100;
  f.wfx.nAvgBytesPerSec = 16000;
  EXPECT_EQ(acm.OpenStream(&f.wfx, data.data(), 100), 1);
  // The failed call also gives up the stream that Open had opened, so Convert has nothing to work
  // on.
  EXPECT_EQ(acm.GetDestinationFormat(), nullptr);
  EXPECT_EQ(acm.Convert(data.data()), 1);
}

TEST(CAcmTest, AWholeMp3DecodesLikeMpg123) {
  std::filesystem::path mp3 = sound_test::Mp3(4, 128);
  std::filesystem::path reference = sound_test::Mp3Reference(mp3);
  if (reference.empty()) GTEST_SKIP() << "sox, lame or mpg123 is missing";
  std::vector<BYTE> file = sound_test::ReadBytes(mp3);
  CAcm acm;
  ASSERT_EQ(acm.Open(file.data(), static_cast<DWORD>(file.size())), 0);
  // The announced size includes slack; only the GetConvertedSize bytes hold samples.
  std::vector<BYTE> pcm(acm.GetDestinationSize());
  ASSERT_EQ(acm.Convert(pcm.data()), 0);
  std::vector<int16_t> ours = sound_test::ToSamples(pcm.data(), acm.GetConvertedSize());
  std::vector<int16_t> theirs = sound_test::ReadSamples(reference);
  // Every frame after the encoder's tag frame, which the conversion passes over as mpg123 does.
  ASSERT_EQ(ours.size(), theirs.size());
  // Samples may differ by up to 4 steps of the 16-bit scale.
  EXPECT_LE(sound_test::MaxDifference(ours.data(), theirs.data(), ours.size()), 4);
}

}  // namespace
