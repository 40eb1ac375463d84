/*
 * Plays sounds through CSoundBuffer on a simulated audio device and compares what comes out,
 * sample by sample, with a reference. Each fixture test gets its own CSoundManager, builds a
 * buffer from a generated WAV, Ogg Vorbis or MP3, starts it, then lets virtual time pass through
 * the fixture's Play, which also takes the output, so that consecutive calls give consecutive
 * stretches of sound. References come from Ramp, from DecodeOgg or from a whole conversion by
 * CAcm. Tests of result codes call the buffer directly and also read the last log message. The
 * final suite runs against the real device and timer thread instead.
 */
#include "framework/sound/CSoundBuffer.h"

#include <optional>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/CEngineStatics.h"
#include "framework/sound/CAcm.h"
#include "framework/sound/COggVorbis.h"
#include "framework/sound/CSoundManager.h"
#include "framework/testing/SoundTestData.h"
#include "framework/util/CLogFile.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "platform/audio/TestModeAudio.h"
#include "platform/mm/Time.h"
#include "platform/window/Window.h"

namespace {

constexpr size_t kFrame = 2;      // samples in a stereo frame
constexpr size_t kSecond = 44100;  // frames

std::vector<BYTE> PcmWav(const std::vector<int16_t>& samples, DWORD declaredData = 0) {
  return sound_test::PcmWav(samples, 44100, 2, declaredData);
}

// The two channels run in opposite directions at different speeds, so swapped channels or a shift
// by one frame show up in a comparison. Frame 0 is (-15000, 15000) and frame 1000 is (-2000,
// 8000). The subtraction is done in size_t and may wrap below zero; the cast to 16 bits brings
// back the negative value.
std::vector<int16_t> Ramp(size_t frames) {
  std::vector<int16_t> s(frames * kFrame);
  for (size_t i = 0; i < frames; ++i) {
    s[2 * i] = static_cast<int16_t>((i * 13) % 30000 - 15000);
    s[2 * i + 1] = static_cast<int16_t>(15000 - (i * 7) % 30000);
  }
  return s;
}

// Both ends are clamped to the vector, so output that is too short gives a shorter slice, and the
// comparison fails on its size instead of reading past the end.
std::vector<int16_t> Slice(const std::vector<int16_t>& v, size_t fromFrame, size_t frames) {
  size_t a = std::min(v.size(), fromFrame * kFrame), b = std::min(v.size(), (fromFrame + frames) * kFrame);
  return std::vector<int16_t>(v.begin() + static_cast<ptrdiff_t>(a), v.begin() + static_cast<ptrdiff_t>(b));
}

// An empty vector counts as silent too, so this does not prove that any time was output.
bool Silent(const std::vector<int16_t>& v) {
  return std::all_of(v.begin(), v.end(), [](int16_t s) { return s == 0; });
}

// Decodes the whole file in one non-looping read, as the reference for the Ogg tests. A file that
// cannot be opened gives an empty vector.
std::vector<int16_t> DecodeOgg(const std::vector<BYTE>& file) {
  COggVorbis ogg;
  if (ogg.Open(file.data(), static_cast<DWORD>(file.size())) != 0) return {};
  std::vector<BYTE> pcm(ogg.GetPcmSize());
  ogg.Read(pcm.data(), static_cast<DWORD>(pcm.size()), 0);
  return sound_test::ToSamples(pcm.data(), pcm.size());
}

// Empty when the test file could not be made; NEED turns that into a skipped test.
std::vector<BYTE> OggFile(int seconds) {
  std::filesystem::path p = sound_test::Ogg(seconds);
  return p.empty() ? std::vector<BYTE>{} : sound_test::ReadBytes(p);
}

// The sound device of the test mode: what the buffers play is read back sample by sample.
class CSoundBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The session has to exist before the manager opens its device, so that Init meets the
    // simulated device.
    m_testMode.emplace(5000);
    platform::test::SetAudioDevicePresent(true);
    m_manager = std::make_unique<CSoundManager>();
    ASSERT_EQ(m_manager->Init(nullptr), 0);
    // Throws away whatever was output during Init, so the first sample a test takes belongs to the
    // test.
    platform::test::TakeAudioOutput();
  }
  void TearDown() override {
    // The manager goes first, while the test mode its device lives in is still active.
    m_manager.reset();
    m_testMode.reset();
  }

  // Lets `ms` pass and answers what was output meanwhile.
  static std::vector<int16_t> Play(DWORD ms) {
    // At 44100 Hz, 50 ms are 2205 frames and 100 ms are 4410; the slices in the tests are counted
    // from these.
    platform::test::AdvanceAudio(ms);
    return platform::test::TakeAudioOutput();
  }

  // A buffer of `kind` (1 static, 2 streaming) through the manager: its result.
  int Create(CSoundBuffer& b, const std::vector<BYTE>& file, int kind) {
    return m_manager->CreateSoundBuffer(&b, file.data(), static_cast<DWORD>(file.size()), kind);
  }

  // True when the first `bytes` bytes can be locked as one unbroken part. DirectSound refuses a
  // lock larger than the buffer, so success for n together with failure for n + 1 pins the
  // buffer's size to exactly n. Nothing is written between Lock and Unlock, so the sound stays as
  // it was.
  static bool Locks(CSoundBuffer& b, DWORD bytes) {
    LPVOID p1 = nullptr, p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    if (b.GetDirectSoundBuffer()->Lock(0, bytes, &p1, &n1, &p2, &n2, 0) != DS_OK) return false;
    b.GetDirectSoundBuffer()->Unlock(p1, n1, p2, n2);
    return n1 == bytes && n2 == 0;
  }

  // Members are destroyed in reverse order of declaration, which would end the session before the
  // manager; TearDown therefore resets both by hand.
  std::unique_ptr<CSoundManager> m_manager;
  std::optional<platform::test::Session> m_testMode;
};

// GTEST_SKIP returns from the enclosing function, so this belongs directly in a test body. It
// takes anything with empty(), here both byte vectors and paths.
#define NEED(file) \
  if ((file).empty()) GTEST_SKIP() << "an encoder (sox, oggenc, lame) is missing: no test file"

TEST_F(CSoundBufferTest, APcmWavBecomesABufferOfExactlyItsDataSize) {
  std::vector<int16_t> samples = Ramp(1000);
  for (DWORD declared : {0u, 0x7FFFFFF0u}) {  // the data chunk's own size, and one past the file
    std::vector<BYTE> wav = PcmWav(samples, declared);
    CSoundBuffer b;
    ASSERT_EQ(Create(b, wav, 1), 0);
    EXPECT_EQ(b.GetKind(), CSoundBuffer::kKindStatic);
    // 1000 frames of two 16-bit samples are 4000 bytes. The oversized declaration must end in the
    // same size, cut to the data really there.
    EXPECT_TRUE(Locks(b, 4000));
    EXPECT_FALSE(Locks(b, 4001));
    EXPECT_EQ(b.Play(0), 0);
    std::vector<int16_t> out = Play(100);
    EXPECT_EQ(Slice(out, 0, 1000), samples);
    // 100 ms are 4410 frames: 1000 of sound, then 3410 in which a buffer that does not loop has to
    // be silent.
    EXPECT_TRUE(Silent(Slice(out, 1000, 3410)));
    EXPECT_EQ(b.IsPlaying(), 0);
    EXPECT_EQ(b.IsPaused(), 0);
  }
}

TEST_F(CSoundBufferTest, StaticCreationFailuresAnswerTheirCodes) {
  std::vector<BYTE> noFmt = {'R', 'I', 'F', 'F', 12, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 0, 0, 0, 0};
  std::vector<BYTE> noData = PcmWav({});
  // 36 bytes are the 12-byte RIFF header and the 24-byte "fmt " chunk, so the cut falls just
  // before "data". The RIFF size is lowered to match: 36 - 8 = 28.
  noData.resize(36);
  noData[4] = 28;
  std::vector<BYTE> foreign = PcmWav(Ramp(10));
  foreign[20] = 0x77;  // a format tag nothing converts
  foreign[21] = 0x77;
  std::vector<BYTE> empty = PcmWav({});
  std::vector<BYTE> small(100, 0x42);
  std::vector<BYTE> brokenOgg = {'O', 'g', 'g', 'S'};
  brokenOgg.resize(300, 0);
  // The result alone does not tell the cases apart: 5 stands for a missing "data" chunk and also
  // for a code of the MP3 reader, and 7 for a refused DirectSound buffer and also for another MP3
  // reader code. The expected log line shows which path was taken. `data` points into the vectors
  // above, which must outlive the table.
  struct Case {
    const char* name;
    const BYTE* data;
    DWORD size;
    int result;
    const char* log;
  } cases[] = {
      {"no data at all", nullptr, 0, 2, u8"CSoundBuffer::CreateStaticSoundBuffer : mmioOpenの失敗"_sj},
      {"RIFF WAVE without fmt", noFmt.data(), static_cast<DWORD>(noFmt.size()), 4,
       u8"CSoundBuffer::CreateStaticSoundBuffer : fmtチャンクが指定できない"_sj},
      {"RIFF WAVE without data", noData.data(), static_cast<DWORD>(noData.size()), 5,
       u8"CSoundBuffer::CreateStaticSoundBuffer : データチャンクなさげ"_sj},
      {"an unknown compression", foreign.data(), static_cast<DWORD>(foreign.size()), 6,
       u8"CSoundBuffer::非対応のWAVE FORMAT"_sj},
      {"no samples", empty.data(), static_cast<DWORD>(empty.size()), 7,
       u8"CSoundBuffer::CreateStatocSoundBufferのCreateSoundBuffer()で失敗"_sj},
      {"100 bytes of something", small.data(), static_cast<DWORD>(small.size()), 5,
       u8"CSoundBuffer::CreateStaticSoundBuffer : Waveファイルでない"_sj},
      {"OggS and garbage", brokenOgg.data(), static_cast<DWORD>(brokenOgg.size()), 7,
       u8"CSoundBuffer::CreateStaticSoundBuffer : Waveファイルでない"_sj},
  };
  for (const Case& c : cases) {
    CSoundBuffer b;
    // Replaces the last message, so that one left by the previous case cannot satisfy the check
    // below.
    GetEngineLog().Write("");
    EXPECT_EQ(b.CreateStaticSoundBuffer(CSoundManager::GetDirectSound(), c.data, c.size), c.result) << c.name;
    EXPECT_EQ(b.GetDirectSoundBuffer(), nullptr) << c.name;
    EXPECT_EQ(b.GetKind(), CSoundBuffer::kKindNone) << c.name;
    EXPECT_EQ(GetEngineLog().GetLastMessage(), std::string(c.log)) << c.name;
    EXPECT_EQ(b.Play(0), 1) << c.name;
    EXPECT_EQ(b.Pause(), 1) << c.name;
  }
}

TEST_F(CSoundBufferTest, PlayingAgainAnswers2AndPauseResumesWhereItStopped) {
  std::vector<int16_t> samples = Ramp(kSecond);
  std::vector<BYTE> wav = PcmWav(samples);
  CSoundBuffer b;
  ASSERT_EQ(Create(b, wav, 1), 0);
  EXPECT_EQ(b.Play(0), 0);
  std::vector<int16_t> first = Play(50);
  // The refused second Play must not rewind or disturb the running sound; the exact match of the
  // stretch after the pause would reveal it.
  EXPECT_EQ(b.Play(0), 2);
  EXPECT_EQ(b.Pause(), 0);
  EXPECT_EQ(b.IsPaused(), 1);
  EXPECT_EQ(b.Pause(), 1);
  std::vector<int16_t> paused = Play(50);
  EXPECT_EQ(b.Play(0), 0);
  EXPECT_EQ(b.IsPaused(), 0);
  std::vector<int16_t> resumed = Play(50);
  EXPECT_EQ(first, Slice(samples, 0, 2205));
  EXPECT_TRUE(Silent(paused));
  // The first 50 ms used frames 0 to 2204, so the sound has to go on at frame 2205, with nothing
  // lost or repeated over the pause.
  EXPECT_EQ(resumed, Slice(samples, 2205, 2205));
  // Stop rewinds: the next play starts at the beginning.
  b.Stop();
  EXPECT_EQ(b.Play(1), 0);
  EXPECT_EQ(b.IsLoop(), 1);
  EXPECT_EQ(Play(50), Slice(samples, 0, 2205));
}

TEST_F(CSoundBufferTest, VolumeOutsideTheScaleIsRefusedAndMuteKeepsTheVolume) {
  // A constant level lets a single output frame show the gain of each channel, whatever the play
  // position.
  std::vector<int16_t> dc(2 * kSecond, 16000);
  std::vector<BYTE> wav = PcmWav(dc);
  CSoundBuffer b;
  ASSERT_EQ(Create(b, wav, 1), 0);
  EXPECT_EQ(b.SetVolume(-500), 0);
  EXPECT_EQ(b.SetVolume(1), 1);
  EXPECT_EQ(b.SetVolume(-10001), 1);
  EXPECT_EQ(b.GetVolume(), -500);
  b.SetMute(1);
  // While muted, a valid volume is only stored and the answer is 0; it is heard once the mute is
  // lifted, which the half amplitude below confirms.
  EXPECT_EQ(b.SetVolume(-600), 0);
  EXPECT_EQ(b.GetVolume(), -600);
  b.Play(1);
  EXPECT_TRUE(Silent(Play(10)));
  b.SetMute(0);
  // DirectSound counts volume in hundredths of a decibel: -600 gives a factor of 10^(-6/20), about
  // 0.501, so 16000 becomes about 8019, inside the tolerance of 40.
  std::vector<int16_t> out = Play(10);
  // -600 is 6 dB down: half the amplitude, within rounding.
  EXPECT_NEAR(out[0], 8000, 40);
  EXPECT_NEAR(out[1], 8000, 40);
  // Back to full volume, so the channel that panning leaves alone can be compared with exactly
  // 16000. A pan of 10000 lowers the left channel by 100 dB, which turns 16000 into 0.16, output
  // as 0.
  b.SetVolume(0);
  EXPECT_EQ(b.SetPan(10000), 0);
  out = Play(10);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 16000);
  EXPECT_EQ(b.SetPan(-10000), 0);
  out = Play(10);
  EXPECT_EQ(out[0], 16000);
  EXPECT_EQ(out[1], 0);
}

TEST_F(CSoundBufferTest, AStaticOggOrMp3HoldsTheWholeDecodedSound) {
  std::vector<BYTE> ogg = OggFile(1);
  NEED(ogg);
  std::vector<int16_t> decoded = DecodeOgg(ogg);
  CSoundBuffer b;
  ASSERT_EQ(Create(b, ogg, 1), 0);
  EXPECT_TRUE(Locks(b, static_cast<DWORD>(decoded.size() * 2)));
  EXPECT_FALSE(Locks(b, static_cast<DWORD>(decoded.size() * 2 + 1)));
  b.Play(0);
  // Plays 100 ms longer than the sound and compares one second, so the decoded reference must also
  // be exactly one second long.
  EXPECT_EQ(Slice(Play(1100), 0, kSecond), decoded);

  std::filesystem::path mp3Path = sound_test::Mp3(4, 128);
  NEED(mp3Path);
  std::vector<BYTE> mp3 = sound_test::ReadBytes(mp3Path);
  CAcm acm;
  ASSERT_EQ(acm.Open(mp3.data(), static_cast<DWORD>(mp3.size())), 0);
  std::vector<BYTE> pcm(acm.GetDestinationSize());
  ASSERT_EQ(acm.Convert(pcm.data()), 0);
  CSoundBuffer m;
  ASSERT_EQ(Create(m, mp3, 1), 0);
  // The buffer has to match the length the conversion really produced, not GetDestinationSize,
  // which here only sizes the memory for the output.
  EXPECT_TRUE(Locks(m, acm.GetConvertedSize()));
  EXPECT_FALSE(Locks(m, acm.GetConvertedSize() + 1));
}

TEST_F(CSoundBufferTest, ACompressedWavBecomesABufferOfTheConvertedLength) {
  for (const char* encoding : {"ima-adpcm", "ms-adpcm"}) {
    std::filesystem::path wav = sound_test::CompressedWav(encoding);
    std::filesystem::path reference = sound_test::SoxReference(wav);
    if (reference.empty()) GTEST_SKIP() << "sox is missing";
    std::vector<BYTE> file = sound_test::ReadBytes(wav);
    std::vector<int16_t> theirs = sound_test::ReadSamples(reference);
    CSoundBuffer b;
    ASSERT_EQ(Create(b, file, 1), 0) << encoding;
    // The decoder gives every sample of the last block, which sox leaves out.
    DWORD converted = 0;
    // Finds the buffer's size by binary search, since the exact converted length is not known
    // beforehand. Each step is kept if the larger lock still succeeds: for a size of 6, step 4 is
    // kept, step 2 is kept, and step 1 fails at 7. Steps from 2^22 down to 1 reach at most 8388607
    // bytes.
    for (DWORD step = 1u << 22; step > 0; step >>= 1) {
      if (Locks(b, converted + step)) converted += step;
    }
    EXPECT_GE(converted, theirs.size() * 2) << encoding;
    // Allows less than 8192 bytes, or 2048 stereo frames, beyond the sox reference for the rest of
    // the last block.
    EXPECT_LT(converted, theirs.size() * 2 + 2048 * 4) << encoding;
    b.Play(0);
    std::vector<int16_t> out = Slice(Play(4200), 0, theirs.size() / kFrame);
    // Must stop the test on a mismatch, because the comparison below reads out.size() samples from
    // both vectors.
    ASSERT_EQ(out.size(), theirs.size()) << encoding;
    // Two ADPCM decoders may round differently, so a small difference per sample is accepted
    // instead of equality.
    EXPECT_LE(sound_test::MaxDifference(out.data(), theirs.data(), out.size()), 128) << encoding;
  }
}

TEST_F(CSoundBufferTest, ANonLoopingStreamStopsOnItsThirdEndOfDataRefillAndPlaysAgainFromTheStart) {
  std::vector<BYTE> ogg = OggFile(1);
  NEED(ogg);
  std::vector<int16_t> decoded = DecodeOgg(ogg);
  CSoundBuffer b;
  ASSERT_EQ(Create(b, ogg, 2), 0);
  EXPECT_EQ(b.GetKind(), CSoundBuffer::kKindStream);
  EXPECT_EQ(b.ReadStream(), 16);  // not started: both cursors at 0
  GetEngineLog().Write("");
  ASSERT_EQ(b.Play(0), 0);
  // The one-second ring already holds the whole sound when playback starts. The refills at 500 and
  // 1000 ms therefore find the decoder at its end, and the third, at 1500 ms, stops the buffer.
  std::vector<int16_t> out = Play(1000);
  EXPECT_EQ(out, decoded);
  EXPECT_EQ(b.IsPlaying(), 1);  // two refills have met the end so far
  out = Play(500);
  EXPECT_TRUE(Silent(out));
  EXPECT_EQ(b.IsPlaying(), 0);
  // Only the start of the message is compared, because a value follows it.
  EXPECT_EQ(GetEngineLog().GetLastMessage().rfind("CSoundBufferStream SILENCE!! but... a = ", 0), 0u);
  EXPECT_EQ(b.GetTimerId(), 0u);
  // Stopped for good: no refill runs any more, so nothing is logged.
  GetEngineLog().Write("");
  // 3000 ms are six refill periods, enough for a timer left armed to write to the log again.
  EXPECT_TRUE(Silent(Play(3000)));
  EXPECT_EQ(GetEngineLog().GetLastMessage(), "");
  ASSERT_EQ(b.Play(0), 0);
  // The first run used up the decoder, so the sound can only be heard again if the decoder was
  // rewound and the ring filled anew.
  EXPECT_EQ(Play(1000), decoded);
}

TEST_F(CSoundBufferTest, AnOggStreamLoopsToItsStartSeamlessly) {
  std::vector<BYTE> ogg = OggFile(1);
  NEED(ogg);
  std::vector<int16_t> decoded = DecodeOgg(ogg);
  CSoundBuffer b;
  ASSERT_EQ(Create(b, ogg, 2), 0);
  ASSERT_EQ(b.Play(1), 0);
  std::vector<int16_t> out = Play(3500);
  // Rounds are compared back to back with no tolerance, so even one frame of silence or repetition
  // at a seam shifts all that follows and fails.
  for (size_t second = 0; second < 3; ++second) EXPECT_EQ(Slice(out, second * kSecond, kSecond), decoded) << second;
  EXPECT_EQ(Slice(out, 3 * kSecond, kSecond / 2), Slice(decoded, 0, kSecond / 2));
}

TEST_F(CSoundBufferTest, AStreamWithALoopStartContinuesAtThatTime) {
  std::vector<BYTE> ogg = OggFile(4);
  NEED(ogg);
  std::vector<int16_t> decoded = DecodeOgg(ogg);
  CSoundBuffer b;
  ASSERT_EQ(Create(b, ogg, 2), 0);
  ASSERT_EQ(b.Play(0), 0);
  // The loop start alone makes the stream go on after its end, although it was started with
  // Play(0).
  b.SetLoopStart(2500);
  std::vector<int16_t> out = Play(5000);
  EXPECT_EQ(Slice(out, 0, 4 * kSecond), decoded);
  // The fifth second must equal the sound from 2.5 s, frame 110250, onwards. 1.5 s of sound remain
  // from there, so the second compared does not reach another loop.
  EXPECT_EQ(Slice(out, 4 * kSecond, kSecond), Slice(decoded, kSecond * 5 / 2, kSecond));
  EXPECT_EQ(b.IsPlaying(), 1);
}

TEST_F(CSoundBufferTest, APausedStreamKeepsItsPlaceAndItsOneTimer) {
  std::vector<BYTE> ogg = OggFile(4);
  NEED(ogg);
  std::vector<int16_t> decoded = DecodeOgg(ogg);
  CSoundBuffer b;
  ASSERT_EQ(Create(b, ogg, 2), 0);
  ASSERT_EQ(b.Play(0), 0);
  std::vector<int16_t> before = Play(700);
  ASSERT_EQ(b.Pause(), 0);
  EXPECT_EQ(b.ReadStream(), 13);
  // The pause lasts longer than the one-second ring, so refills that went on during it would
  // overwrite PCM not yet heard.
  std::vector<int16_t> paused = Play(1300);
  EXPECT_NE(b.GetTimerId(), 0u);  // still armed, refilling nothing
  ASSERT_EQ(b.Play(0), 0);
  std::vector<int16_t> after = Play(2000);
  EXPECT_EQ(before, Slice(decoded, 0, kSecond * 7 / 10));
  EXPECT_TRUE(Silent(paused));
  // 700 ms are 30870 frames. The two seconds after the pause start right there and need several
  // refills, so they also show that refilling resumes at the right place.
  EXPECT_EQ(after, Slice(decoded, kSecond * 7 / 10, 2 * kSecond));
}

TEST_F(CSoundBufferTest, AnMp3StreamPlaysWhatTheWholeConversionGives) {
  std::filesystem::path p = sound_test::Mp3(45, 320);
  NEED(p);
  std::vector<BYTE> mp3 = sound_test::ReadBytes(p);
  CAcm acm;
  ASSERT_EQ(acm.Open(mp3.data(), static_cast<DWORD>(mp3.size())), 0);
  std::vector<BYTE> pcm(acm.GetDestinationSize());
  ASSERT_EQ(acm.Convert(pcm.data()), 0);
  // Cut to the converted size, as the memory for the output may be larger than what the conversion
  // wrote.
  std::vector<int16_t> whole = sound_test::ToSamples(pcm.data(), acm.GetConvertedSize());
  CSoundBuffer b;
  ASSERT_EQ(Create(b, mp3, 2), 0);
  ASSERT_EQ(b.Play(0), 0);
  // Three seconds go through the one-second ring several times, so the joints between refills are
  // compared as well as the first fill.
  EXPECT_EQ(Play(3000), Slice(whole, 0, 3 * kSecond));
}

TEST_F(CSoundBufferTest, AStreamFromDataNoDecoderTakesIsRefused) {
  // A plain WAV is fine for a static buffer, but a stream accepts only what its Ogg Vorbis or MP3
  // decoder opens. The expected message is the one for the MP3 decoder's refusal.
  std::vector<BYTE> wav = PcmWav(Ramp(100));
  CSoundBuffer b;
  GetEngineLog().Write("");
  EXPECT_EQ(b.CreateStreamSoundBuffer(CSoundManager::GetDirectSound(), wav.data(), static_cast<DWORD>(wav.size())), 1);
  EXPECT_EQ(GetEngineLog().GetLastMessage(), std::string(u8"CSoundBuffer::CreateStreamSoundBuffer m_Mp3.Open error\n"_sj));
  EXPECT_EQ(b.GetDirectSoundBuffer(), nullptr);
  EXPECT_EQ(b.ReadStream(), 15);
}

TEST_F(CSoundBufferTest, BuffersDestroyedWhileRefillsRunAreNeverTouchedAfterwards) {
  std::vector<BYTE> ogg = OggFile(1);
  NEED(ogg);
  for (int round = 0; round < 40; ++round) {
    auto b = std::make_unique<CSoundBuffer>();
    ASSERT_EQ(Create(*b, ogg, 2), 0);
    ASSERT_EQ(b->Play(round & 1), 0);
    // Virtual time moves on a second thread, a second in four steps, while this one destroys the
    // buffer. The ASSERTs stand before the thread starts, because returning with a thread not yet
    // joined would terminate the program.
    std::thread clock([] {
      for (int i = 0; i < 4; ++i) platform::test::AdvanceAudio(250);
    });
    // Delays from 0 to 1400 microseconds spread the destruction over different moments of the
    // clock's run.
    std::this_thread::sleep_for(std::chrono::microseconds(200 * (round % 8)));
    if (round % 3 == 0) b->Stop();
    // The buffer is destroyed before the join on purpose, so that time can go on passing during
    // and after its destruction.
    b.reset();
    clock.join();
  }
  // Gives a timer that survived its buffer four more periods in which to fire.
  platform::test::AdvanceAudio(2000);
  EXPECT_TRUE(GetStreamBufferList().empty());
}

TEST_F(CSoundBufferTest, ALostBufferFromAFileIsLoadedAgain) {
  std::vector<int16_t> samples = Ramp(2000);
  std::vector<BYTE> wav = PcmWav(samples);
  std::filesystem::path path = sound_test::DataFolder() / "restore-test.wav";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  }
  CSoundBuffer b;
  EXPECT_EQ(b.LoadFromFile(CSoundManager::GetDirectSound(), (path.string() + ".missing").c_str()), 1);
  ASSERT_EQ(b.LoadFromFile(CSoundManager::GetDirectSound(), path.string().c_str()), 0);
  EXPECT_EQ(b.GetKind(), CSoundBuffer::kKindStatic);
  EXPECT_EQ(b.Restore(), 0);  // not lost: nothing done
  // With 3 the buffer comes back after some waiting; with 1000000, in the next test, Restore gives
  // up.
  platform::test::LoseSoundBuffers(3);
  EXPECT_EQ(b.Restore(), 0);
  ASSERT_NE(b.GetDirectSoundBuffer(), nullptr);
  DWORD status = 0;
  b.GetDirectSoundBuffer()->GetStatus(&status);
  EXPECT_EQ(status & DSBSTATUS_BUFFERLOST, 0u);
  EXPECT_EQ(b.GetKind(), CSoundBuffer::kKindStatic);
  platform::test::TakeAudioOutput();  // the silence of the restore's waits
  EXPECT_EQ(b.Play(0), 0);
  // Restoring a DirectSound buffer brings back its memory but not its contents, so hearing the
  // original samples shows that the file was read again.
  EXPECT_EQ(Slice(Play(100), 0, 2000), samples);
}

TEST_F(CSoundBufferTest, ABufferThatCannotBeRestoredIsGivenUpAndEmptied) {
  std::vector<BYTE> wav = PcmWav(Ramp(200));
  CSoundBuffer b;
  ASSERT_EQ(Create(b, wav, 1), 0);
  platform::test::LoseSoundBuffers(1000000);
  DWORD start = timeGetTime();
  EXPECT_EQ(b.Restore(), 3);
  EXPECT_EQ(b.GetDirectSoundBuffer(), nullptr);
  EXPECT_EQ(b.Restore(), 1);
  // Giving up must stay bounded, as the caller is held meanwhile. The unsigned difference stays
  // right even if timeGetTime wraps.
  EXPECT_LT(timeGetTime() - start, 2000u);  // the virtual time its waits took
}

TEST_F(CSoundBufferTest, PlayingALostBufferRestoresIt) {
  std::vector<BYTE> wav = PcmWav(Ramp(200));
  CSoundBuffer b;
  ASSERT_EQ(Create(b, wav, 1), 0);
  platform::test::LoseSoundBuffers(0);
  // Play passes on the result of Restore, so 0 does not mean here that anything sounds; the next
  // Play answers 1 because the buffer is empty.
  EXPECT_EQ(b.Play(0), 0);
  // Made from memory, it cannot be built again: it stays empty until its channel loads anew.
  EXPECT_EQ(b.GetDirectSoundBuffer(), nullptr);
  EXPECT_EQ(b.Play(0), 1);
}

}  // namespace

namespace {

// Outside the test mode: SDL's audio callback mixes and the real timer thread refills.
TEST(CSoundBufferRealDevice, AStreamKeepsPlayingOnTheTimerThreadAndCanBeDestroyedMeanwhile) {
  std::vector<BYTE> ogg = OggFile(1);
  NEED(ogg);
  platform::test::Enable(false);
  // Declared outside the loop, so the manager and its device outlive each buffer made below.
  CSoundManager manager;
  int init = manager.Init(nullptr);
  if (init == DSERR_NODRIVER) GTEST_SKIP() << "no SDL audio driver here (set SDL_AUDIODRIVER=dummy)";
  ASSERT_EQ(init, 0);
  // Waits of 1300, 260 and 520 ms destroy the buffer after two refills, before the first one, and
  // close to the first one at 500 ms.
  for (int round = 0; round < 3; ++round) {
    auto b = std::make_unique<CSoundBuffer>();
    ASSERT_EQ(manager.CreateSoundBuffer(b.get(), ogg.data(), static_cast<DWORD>(ogg.size()), 2), 0);
    ASSERT_EQ(b->Play(1), 0);
    // Past two refills of a one-second sound that loops.
    std::this_thread::sleep_for(std::chrono::milliseconds(round == 0 ? 1300 : 260 * round));
    EXPECT_EQ(b->IsPlaying(), 1);
    EXPECT_NE(b->GetTimerId(), 0u);
    b.reset();
  }
}

}  // namespace
