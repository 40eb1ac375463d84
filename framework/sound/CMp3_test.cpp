/*
 * Checks streaming through CMp3 against a whole-file conversion by CAcm and against a reference
 * decoder. LongMp3 supplies a file large enough to stream, WholeDecode the expected PCM, and
 * Stream pulls PCM in fixed refills as a playing buffer would. The cases cover refusal, the end of
 * the data, looping and rewinding; those that need a generated file are skipped when its tools are
 * missing.
 */
#include "framework/sound/CMp3.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/testing/SoundTestData.h"
#include "framework/util/CLogFile.h"

namespace {

// 45 seconds at 320 kbit/s: longer than the decode-ahead capacity, so it streams.
std::vector<BYTE> LongMp3() {
  // About 45 * 40000 = 1.8 million bytes, against a decode-ahead capacity of about 1.6 million.
  std::filesystem::path p = sound_test::Mp3(45, 320);
  return p.empty() ? std::vector<BYTE>{} : sound_test::ReadBytes(p);
}

// An empty result means that the open or the conversion failed.
std::vector<BYTE> WholeDecode(const std::vector<BYTE>& file) {
  CAcm acm;
  if (acm.Open(file.data(), static_cast<DWORD>(file.size())) != 0) return {};
  std::vector<BYTE> pcm(acm.GetDestinationSize());
  if (acm.Convert(pcm.data()) != 0) return {};
  pcm.resize(acm.GetConvertedSize());
  return pcm;
}

// Reads `total` bytes in refills of half a second.
std::vector<BYTE> Stream(CMp3& mp3, size_t total, int loop, int* last) {
  std::vector<BYTE> out;
  while (out.size() < total) {
    // 44100 frames * 4 bytes / 2 = 88200.
    std::vector<BYTE> part(88200);
    *last = mp3.CopyPcm(part.data(), static_cast<DWORD>(part.size()), loop);
    out.insert(out.end(), part.begin(), part.end());
  }
  // Cuts off what the last refill gave beyond `total`; `last` keeps that refill's result.
  out.resize(total);
  return out;
}

TEST(CMp3Test, AnMp3ShorterThanTheDecodeAheadIsNotStreamedAndTheLogSaysSo) {
  // About 64000 bytes, far below the capacity.
  std::filesystem::path p = sound_test::Mp3(4, 128);
  if (p.empty()) GTEST_SKIP() << "sox or lame is missing";
  std::vector<BYTE> file = sound_test::ReadBytes(p);
  CMp3 mp3;
  // An empty message takes the last place, so the text found below must come from OpenCopy.
  GetEngineLog().Write("");
  EXPECT_EQ(mp3.OpenCopy(file.data(), static_cast<DWORD>(file.size())), 1);
  EXPECT_FALSE(mp3.IsStreamOpen());
  EXPECT_NE(GetEngineLog().GetLastMessage().find("shorter than the decode-ahead capacity"), std::string::npos);
  // Once per decoder: a channel that asks again does not fill the log.
  GetEngineLog().Write("");
  EXPECT_EQ(mp3.OpenCopy(file.data(), static_cast<DWORD>(file.size())), 1);
  EXPECT_EQ(GetEngineLog().GetLastMessage(), "");
  BYTE out[16];
  EXPECT_EQ(mp3.CopyPcm(out, sizeof(out), 0), 1);
}

TEST(CMp3Test, OpenCopyRefusesWhatItCannotRead) {
  CMp3 mp3;
  EXPECT_EQ(mp3.OpenCopy(nullptr, 500), 1);
  // The RIFF size of 4 covers only "WAVE": a valid start without any chunk.
  std::vector<BYTE> riffWithoutFmt = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
  EXPECT_EQ(mp3.Open(riffWithoutFmt.data(), static_cast<DWORD>(riffWithoutFmt.size())), 4);
  EXPECT_EQ(mp3.OpenCopy(riffWithoutFmt.data(), static_cast<DWORD>(riffWithoutFmt.size())), 4);
  // The failed OpenCopy has already closed everything.
  EXPECT_EQ(mp3.Close(), 1);
}

TEST(CMp3Test, StreamingGivesTheSamePcmAsOneWholeConversion) {
  std::vector<BYTE> file = LongMp3();
  if (file.empty()) GTEST_SKIP() << "sox or lame is missing";
  std::vector<BYTE> whole = WholeDecode(file);
  // 44 of the 45 seconds at 176400 bytes each, so the comparison below cannot pass on a short
  // decode.
  ASSERT_GT(whole.size(), 44100u * 4 * 44);
  CMp3 mp3;
  ASSERT_EQ(mp3.OpenCopy(file.data(), static_cast<DWORD>(file.size())), 0);
  // A lower bound: ten frames for each of the 32 blocks, without the slack in the announced size.
  EXPECT_GE(mp3.GetCapacity(), 32u * 10 * 1152 * 4);
  int last = -1;
  std::vector<BYTE> streamed = Stream(mp3, whole.size(), 0, &last);
  EXPECT_TRUE(streamed == whole);
}

TEST(CMp3Test, StreamingDecodesLikeMpg123) {
  std::filesystem::path p = sound_test::Mp3(45, 320);
  std::filesystem::path reference = sound_test::Mp3Reference(p);
  if (reference.empty()) GTEST_SKIP() << "sox, lame or mpg123 is missing";
  std::vector<BYTE> file = sound_test::ReadBytes(p);
  std::vector<int16_t> theirs = sound_test::ReadSamples(reference);
  CMp3 mp3;
  ASSERT_EQ(mp3.OpenCopy(file.data(), static_cast<DWORD>(file.size())), 0);
  int last = -1;
  // Two bytes for each reference sample.
  std::vector<BYTE> streamed = Stream(mp3, theirs.size() * 2, 0, &last);
  std::vector<int16_t> ours = sound_test::ToSamples(streamed.data(), streamed.size());
  EXPECT_LE(sound_test::MaxDifference(ours.data(), theirs.data(), ours.size()), 4);
}

TEST(CMp3Test, ANonLoopingStreamAnswers99PastTheEndWithSilence) {
  std::vector<BYTE> file = LongMp3();
  if (file.empty()) GTEST_SKIP() << "sox or lame is missing";
  std::vector<BYTE> whole = WholeDecode(file);
  CMp3 mp3;
  ASSERT_EQ(mp3.OpenCopy(file.data(), static_cast<DWORD>(file.size())), 0);
  int last = -1;
  // Rounded down to whole refills, so each one is filled by real data and none reaches the end.
  std::vector<BYTE> streamed = Stream(mp3, whole.size() - whole.size() % 88200, 0, &last);
  EXPECT_NE(last, 99);
  // 0xEE is neither silence nor expected data by chance, so bytes left unwritten show up. Two
  // refills always exceed the rest, which is below 88200.
  std::vector<BYTE> tail(88200 * 2, 0xEE);
  EXPECT_EQ(mp3.CopyPcm(tail.data(), static_cast<DWORD>(tail.size()), 0), 99);
  size_t rest = whole.size() % 88200;
  EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + static_cast<ptrdiff_t>(rest), whole.end() - static_cast<ptrdiff_t>(rest)));
  EXPECT_TRUE(std::all_of(tail.begin() + static_cast<ptrdiff_t>(rest), tail.end(), [](BYTE b) { return b == 0; }));
  // Past the end, each further request gives only zeros and 99 again.
  std::vector<BYTE> more(1000, 0xEE);
  EXPECT_EQ(mp3.CopyPcm(more.data(), 1000, 0), 99);
  EXPECT_EQ(more, std::vector<BYTE>(1000, 0));
}

TEST(CMp3Test, ALoopingStreamContinuesFromTheFirstBlock) {
  std::vector<BYTE> file = LongMp3();
  if (file.empty()) GTEST_SKIP() << "sox or lame is missing";
  std::vector<BYTE> whole = WholeDecode(file);
  CMp3 mp3;
  ASSERT_EQ(mp3.OpenCopy(file.data(), static_cast<DWORD>(file.size())), 0);
  int last = -1;
  // Three seconds more than the file holds, so the stream has to pass its end and start over.
  std::vector<BYTE> streamed = Stream(mp3, whole.size() + 44100 * 4 * 3, 1, &last);
  EXPECT_NE(last, 99);
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), streamed.begin()));
  // After the last frame the first one follows again.
  EXPECT_TRUE(std::equal(streamed.begin() + static_cast<ptrdiff_t>(whole.size()), streamed.end(), whole.begin()));
}

TEST(CMp3Test, RewindStartsAgainFromTheFirstFrame) {
  std::vector<BYTE> file = LongMp3();
  if (file.empty()) GTEST_SKIP() << "sox or lame is missing";
  CMp3 mp3;
  ASSERT_EQ(mp3.OpenCopy(file.data(), static_cast<DWORD>(file.size())), 0);
  int last = -1;
  // Twelve seconds are 2116800 bytes, more than the decode-ahead buffer holds, so blocks decoded
  // during playback are compared too.
  std::vector<BYTE> first = Stream(mp3, 44100 * 4 * 12, 0, &last);
  // Has to drop the PCM already decoded ahead as well as move the source position, or `again`
  // would begin with later audio.
  mp3.Rewind();
  std::vector<BYTE> again = Stream(mp3, 44100 * 4 * 12, 0, &last);
  EXPECT_TRUE(first == again);
}

}  // namespace
