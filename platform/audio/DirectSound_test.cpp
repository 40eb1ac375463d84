/*
 * Drives the DirectSound device on a virtual clock and compares what it mixes with expected
 * samples, cursors and error codes. The fixture opens one device inside a test-mode session; its
 * helpers build a format, create a buffer and copy samples in. A typical test then calls Play,
 * moves the clock with AdvanceAudio and reads the result with TakeAudioOutput. That read also
 * empties the recorded output, so a later check in the same test sees just what was mixed since.
 * The last two tests open their own device, because one needs creation to fail and the other runs
 * on SDL in real time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/audio/DirectSound.h"
#include "platform/base/TestMode.h"
#include "platform/audio/TestModeAudio.h"

namespace {

// Derives the two dependent fields from the other three: stereo 16-bit at 44100 Hz gives 4 bytes a
// frame and 176400 bytes a second. Nothing is checked, so tests can also build formats the device
// must refuse, such as 24 bits or three channels.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// Without the pan and volume flags SetPan and SetVolume answer DSERR_CONTROLUNAVAIL, so buffers
// get both unless a test asks for less.
constexpr DWORD kAllControls = DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;

// A test-mode device: its output is read back sample by sample.
class DirectSoundTest : public ::testing::Test {
 protected:
  // As a member it exists before SetUp creates the device and is destroyed after TearDown releases
  // it, so the device spends its whole life in the test mode.
  platform::test::Session m_session{1000};

  void SetUp() override {
    ASSERT_EQ(DirectSoundCreate(nullptr, &m_device, nullptr), DS_OK);
    ASSERT_EQ(m_device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    // Drops whatever was mixed so far, so that a test's first read starts with its own sound.
    platform::test::TakeAudioOutput();
  }
  // Runs even when SetUp failed, and one test releases the device itself, hence the null check.
  void TearDown() override {
    for (LPDIRECTSOUNDBUFFER b : m_buffers) b->Release();
    if (m_device) m_device->Release();
  }

  // The buffer belongs to the fixture, which releases it in TearDown; a test must not release it
  // too. A failed creation is recorded and null comes back, since a fatal assertion can't be used
  // in a function that returns a value.
  LPDIRECTSOUNDBUFFER Make(const WAVEFORMATEX& format, DWORD bytes, DWORD flags = kAllControls) {
    WAVEFORMATEX f = format;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = flags;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &f;
    LPDIRECTSOUNDBUFFER b = nullptr;
    EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    if (b) m_buffers.push_back(b);
    return b;
  }

  // Locking from offset 0 keeps the data in one region, and n1 is checked before the copy so that
  // memcpy can't run past it. A fatal assertion here leaves this helper but not the test that
  // called it.
  static void Fill(LPDIRECTSOUNDBUFFER b, const void* data, DWORD bytes) {
    LPVOID p1 = nullptr, p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    ASSERT_EQ(b->Lock(0, bytes, &p1, &n1, &p2, &n2, 0), DS_OK);
    ASSERT_EQ(n1, bytes);
    std::memcpy(p1, data, bytes);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  }

  // A stereo 16-bit buffer of `frames` frames holding (left, right) = (f(i), -f(i)).
  LPDIRECTSOUNDBUFFER Ramp(DWORD frames, std::vector<int16_t>* samples) {
    // The step of 37 shares no factor with 20000, so no left value repeats within 20000 frames and
    // a shifted or dropped frame shows up. Frame 540 holds 19980 and frame 541 wraps to 17. The
    // opposite signs reveal swapped channels.
    samples->resize(frames * 2);
    for (DWORD i = 0; i < frames; ++i) {
      (*samples)[2 * i] = static_cast<int16_t>((i * 37) % 20000);
      (*samples)[2 * i + 1] = static_cast<int16_t>(-((i * 37) % 20000));
    }
    LPDIRECTSOUNDBUFFER b = Make(Pcm(2, 44100, 16), frames * 4);
    Fill(b, samples->data(), frames * 4);
    return b;
  }

  LPDIRECTSOUND m_device = nullptr;
  std::vector<LPDIRECTSOUNDBUFFER> m_buffers;
};

TEST_F(DirectSoundTest, A44kStereoBufferIsOutputBitForBitAndStopsAtItsEnd) {
  std::vector<int16_t> samples;
  // 4410 frames last 100 ms, half of the 200 ms played below, so the second half of the output
  // must be silence.
  LPDIRECTSOUNDBUFFER b = Ramp(4410, &samples);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  DWORD status = 0;
  b->GetStatus(&status);
  EXPECT_EQ(status, static_cast<DWORD>(DSBSTATUS_PLAYING));
  platform::test::AdvanceAudio(200);
  std::vector<int16_t> out = platform::test::TakeAudioOutput();
  // 200 ms at 44.1 frames per millisecond is 8820 frames of two samples.
  ASSERT_EQ(out.size(), 8820u * 2);
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), out.begin()));
  EXPECT_TRUE(std::all_of(out.begin() + static_cast<ptrdiff_t>(samples.size()), out.end(), [](int16_t s) { return s == 0; }));
  b->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  // Starting from 1 proves that the zeros below were written by the call. A buffer that reached
  // its end is rewound, and its write cursor no longer runs ahead.
  DWORD play = 1, write = 1;
  b->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(write, 0u);
}

TEST_F(DirectSoundTest, ALoopingBufferWrapsAround) {
  std::vector<int16_t> samples;
  LPDIRECTSOUNDBUFFER b = Ramp(1000, &samples);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  DWORD status = 0;
  b->GetStatus(&status);
  EXPECT_EQ(status, static_cast<DWORD>(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
  platform::test::AdvanceAudio(100);
  std::vector<int16_t> out = platform::test::TakeAudioOutput();
  ASSERT_EQ(out.size(), 4410u * 2);
  // 4410 output frames are four passes over the 1000 source frames plus 410 more, so the modulo
  // crosses the seam four times.
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], samples[i % samples.size()]) << i;
}

TEST_F(DirectSoundTest, EveryPcmFormatIsConvertedToStereo44k) {
  // 8-bit and mono sources, and a 22.05 kHz source whose every second output frame lies
  // halfway between two of its frames.
  {
    std::vector<uint8_t> data = {128, 0, 255, 192};
    LPDIRECTSOUNDBUFFER b = Make(Pcm(1, 44100, 8), 4);
    Fill(b, data.data(), 4);
    b->Play(0, 0, 0);
    platform::test::AdvanceAudio(1);
    std::vector<int16_t> out = platform::test::TakeAudioOutput();
    // An 8-bit sample is unsigned with silence at 128 and becomes (v - 128) * 256: 0 gives -32768,
    // 255 gives 32512 and 192 gives 16384. Mono goes to both channels. The four frames end within
    // the millisecond, so they don't leak into the next block.
    std::vector<int16_t> want = {0, 0, -32768, -32768, 32512, 32512, 16384, 16384};
    ASSERT_GE(out.size(), want.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin()));
  }
  {
    std::vector<int16_t> data = {1000, -1000, 3000, -3000, 5000, -5000};
    LPDIRECTSOUNDBUFFER b = Make(Pcm(2, 22050, 16), 12);
    Fill(b, data.data(), 12);
    b->Play(0, 0, 0);
    platform::test::AdvanceAudio(1);
    std::vector<int16_t> out = platform::test::TakeAudioOutput();
    // The source advances half a frame per output frame, so 2000 is the mean of 1000 and 3000. The
    // last source frame has no successor to blend with and is held once more before silence.
    std::vector<int16_t> want = {1000, -1000, 2000, -2000, 3000, -3000, 4000, -4000, 5000, -5000, 5000, -5000, 0, 0};
    ASSERT_GE(out.size(), want.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin()));
  }
  {
    std::vector<int16_t> data = {-7, 12345};
    LPDIRECTSOUNDBUFFER b = Make(Pcm(1, 44100, 16), 4);
    Fill(b, data.data(), 4);
    b->Play(0, 0, 0);
    platform::test::AdvanceAudio(1);
    std::vector<int16_t> out = platform::test::TakeAudioOutput();
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out[0], -7);
    EXPECT_EQ(out[1], -7);
    EXPECT_EQ(out[2], 12345);
    EXPECT_EQ(out[3], 12345);
  }
}

TEST_F(DirectSoundTest, VolumeAndPanFollowTheDecibelRules) {
  struct Case {
    // Hundredths of a decibel: the gain is 10^(volume / 2000), so -600 gives 0.5012. Positive pan
    // lowers the left channel, negative pan the right, and the loss adds to the volume: -1000 with
    // pan -3000 leaves the right at -4000, a gain of 0.01.
    LONG volume, pan;
    double left, right;  // gains
  } cases[] = {
      {0, 0, 1, 1},
      {-600, 0, 0.5012, 0.5012},
      {-2000, 0, 0.1, 0.1},
      {-10000, 0, 0, 0},
      {0, 10000, 0, 1},
      {0, -10000, 1, 0},
      {0, 2000, 0.1, 1},
      {-1000, -3000, std::pow(10.0, -0.5), std::pow(10.0, -2.0)},
  };
  // A constant level makes each output sample simply 20000 times the gain. The 200 samples are 100
  // stereo frames, or 400 bytes.
  std::vector<int16_t> dc(200, 20000);
  for (const Case& c : cases) {
    LPDIRECTSOUNDBUFFER b = Make(Pcm(2, 44100, 16), 400);
    Fill(b, dc.data(), 400);
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    ASSERT_EQ(b->SetPan(c.pan), DS_OK);
    b->Play(0, 0, 0);
    platform::test::AdvanceAudio(1);
    std::vector<int16_t> out = platform::test::TakeAudioOutput();
    ASSERT_GE(out.size(), 2u);
    EXPECT_NEAR(out[0], 20000 * c.left, 1.0) << c.volume << " " << c.pan;
    EXPECT_NEAR(out[1], 20000 * c.right, 1.0) << c.volume << " " << c.pan;
    // One millisecond uses about 44 of the 100 frames, so the buffer would still be playing and
    // add to the next case's output.
    b->Stop();
  }
}

TEST_F(DirectSoundTest, BuffersAreSummedAndTheSumIsClamped) {
  std::vector<int16_t> high(8, 30000), low(8, -30000), small(8, 1234);
  // Each buffer holds four frames, which end within the millisecond, so every later Play starts
  // again from the beginning.
  LPDIRECTSOUNDBUFFER a = Make(Pcm(2, 44100, 16), 16), b = Make(Pcm(2, 44100, 16), 16);
  Fill(a, high.data(), 16);
  Fill(b, high.data(), 16);
  a->Play(0, 0, 0);
  b->Play(0, 0, 0);
  platform::test::AdvanceAudio(1);
  // 30000 + 30000 is beyond 16 bits and must stop at the limit instead of wrapping to a negative
  // value.
  EXPECT_EQ(platform::test::TakeAudioOutput()[0], 32767);
  Fill(a, low.data(), 16);
  Fill(b, low.data(), 16);
  a->Play(0, 0, 0);
  b->Play(0, 0, 0);
  platform::test::AdvanceAudio(1);
  EXPECT_EQ(platform::test::TakeAudioOutput()[0], -32768);
  // Buffer a still holds -30000, so this sum of -28766 fits and must come out exact.
  Fill(b, small.data(), 16);
  a->Play(0, 0, 0);
  b->Play(0, 0, 0);
  platform::test::AdvanceAudio(1);
  EXPECT_EQ(platform::test::TakeAudioOutput()[0], -30000 + 1234);
}

TEST_F(DirectSoundTest, CursorsAdvanceWithTheClockAndStopKeepsThePosition) {
  // One second of sound, so a byte position follows directly from the elapsed time. The content
  // doesn't matter here.
  LPDIRECTSOUNDBUFFER b = Make(Pcm(2, 44100, 16), 176400);
  DWORD play = 9, write = 9;
  b->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(write, 0u);
  b->Play(0, 0, DSBPLAY_LOOPING);
  platform::test::AdvanceAudio(250);
  b->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 44100u);
  EXPECT_EQ(write, 44100u + 1764);  // 10 ms ahead
  platform::test::AdvanceAudio(745);
  b->GetCurrentPosition(&play, &write);
  // 995 ms in total are 43879.5 frames; the half frame is dropped, and 43879 * 4 = 175516.
  EXPECT_EQ(play, 175516u);
  // The write cursor wraps separately from the play cursor: 177280 - 176400 = 880.
  EXPECT_EQ(write, (175516u + 1764) % 176400);
  b->Stop();
  platform::test::AdvanceAudio(300);
  b->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 175516u);
  // Once stopped, the write cursor falls back onto the play cursor.
  EXPECT_EQ(write, 175516u);
  b->Play(0, 0, DSBPLAY_LOOPING);
  platform::test::AdvanceAudio(10);
  b->GetCurrentPosition(&play, &write);
  // Play resumes from the kept position, and 441 more frames carry the cursor over the end to 880.
  EXPECT_EQ(play, (175516u + 1764) % 176400);
  ASSERT_EQ(b->SetCurrentPosition(1003), DS_OK);
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 1000u);  // down to a whole frame
  EXPECT_EQ(b->SetCurrentPosition(176400), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, LockGivesTwoRegionsWhenItWraps) {
  LPDIRECTSOUNDBUFFER b = Make(Pcm(2, 44100, 16), 1000);
  LPVOID p1 = nullptr, p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  // 800 + 500 passes the end at 1000: 200 bytes remain there and 300 continue at the start, which
  // is why the first pointer lies 800 bytes after the second.
  ASSERT_EQ(b->Lock(800, 500, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 200u);
  EXPECT_EQ(n2, 300u);
  EXPECT_EQ(static_cast<BYTE*>(p1) - static_cast<BYTE*>(p2), 800);
  EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  // The flag overrides the byte count; without it a count of 0 is refused, as the last case below
  // shows.
  ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
  EXPECT_EQ(n1, 1000u);
  EXPECT_EQ(p2, nullptr);
  EXPECT_EQ(n2, 0u);
  EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  EXPECT_EQ(b->Unlock(p1, 1001, nullptr, 0), DSERR_INVALIDPARAM);
  struct Case {
    DWORD offset, bytes;
  } bad[] = {{1000, 10}, {0, 1001}, {10, 0}};
  for (const Case& c : bad) EXPECT_EQ(b->Lock(c.offset, c.bytes, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, CreateSoundBufferChecksTheDescription) {
  struct Case {
    const char* name;
    WAVEFORMATEX format;
    DWORD bytes;
    HRESULT result;
  } cases[] = {
      {"24 bits", Pcm(2, 44100, 24), 600, DSERR_BADFORMAT},
      {"three channels", Pcm(3, 44100, 16), 600, DSERR_BADFORMAT},
      {"50 Hz", Pcm(2, 50, 16), 600, DSERR_BADFORMAT},
      {"no size", Pcm(2, 44100, 16), 0, DSERR_INVALIDPARAM},
      {"too large", Pcm(2, 44100, 16), DSBSIZE_MAX + 1u, DSERR_INVALIDPARAM},
  };
  // 600 bytes are whole frames in each of these formats, so a bad format is refused for itself and
  // not for its size. The pointer must stay null after a refusal.
  for (Case& c : cases) {
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwBufferBytes = c.bytes;
    desc.lpwfxFormat = &c.format;
    LPDIRECTSOUNDBUFFER b = nullptr;
    EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &b, nullptr), c.result) << c.name;
    EXPECT_EQ(b, nullptr) << c.name;
  }
  WAVEFORMATEX misaligned = Pcm(2, 44100, 16);
  misaligned.nBlockAlign = 2;
  DSBUFFERDESC desc{};
  // With both the structure size and the block alignment wrong, the size is reported first;
  // correcting it brings out the format error.
  desc.dwSize = sizeof(desc) - 4;
  desc.dwBufferBytes = 400;
  desc.lpwfxFormat = &misaligned;
  LPDIRECTSOUNDBUFFER b = nullptr;
  EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &b, nullptr), DSERR_INVALIDPARAM);
  desc.dwSize = sizeof(desc);
  EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &b, nullptr), DSERR_BADFORMAT);
}

TEST_F(DirectSoundTest, ControlsAreCheckedAndValuesOutOfRangeRefused) {
  LPDIRECTSOUNDBUFFER plain = Make(Pcm(2, 44100, 16), 400, DSBCAPS_GLOBALFOCUS);
  EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetPan(100), DSERR_CONTROLUNAVAIL);
  LPDIRECTSOUNDBUFFER b = Make(Pcm(2, 44100, 16), 400);
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetPan(-10001), DSERR_INVALIDPARAM);
  // A secondary buffer's format is fixed at creation, so SetFormat is refused for the kind of
  // buffer, before the null pointer matters.
  EXPECT_EQ(b->SetFormat(nullptr), DSERR_INVALIDCALL);
}

TEST_F(DirectSoundTest, ThePrimaryBufferTakesThePcmFormat) {
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(desc);
  // A primary buffer is described without size or format; the format comes later through
  // SetFormat, and a byte count is refused, as the end of the test shows.
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  LPDIRECTSOUNDBUFFER primary = nullptr;
  ASSERT_EQ(m_device->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  WAVEFORMATEX f = Pcm(2, 44100, 16);
  EXPECT_EQ(primary->SetFormat(&f), DS_OK);
  // A wrong block alignment is DSERR_INVALIDPARAM here, whereas CreateSoundBuffer answers
  // DSERR_BADFORMAT for it.
  f.nBlockAlign = 3;
  EXPECT_EQ(primary->SetFormat(&f), DSERR_INVALIDPARAM);
  // It was not created through Make, so TearDown doesn't know it.
  primary->Release();
  desc.dwBufferBytes = 100;
  EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &primary, nullptr), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, LostBuffersRefuseUntilRestored) {
  LPDIRECTSOUNDBUFFER b = Make(Pcm(2, 44100, 16), 400);
  b->Play(0, 0, DSBPLAY_LOOPING);
  platform::test::LoseSoundBuffers(2);
  DWORD status = 0;
  b->GetStatus(&status);
  // Losing the buffer also clears the playing and looping bits.
  EXPECT_EQ(status, static_cast<DWORD>(DSBSTATUS_BUFFERLOST));
  LPVOID p1 = nullptr, p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  EXPECT_EQ(b->Lock(0, 4, &p1, &n1, &p2, &n2, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(b->Play(0, 0, 0), DSERR_BUFFERLOST);
  // The argument 2 above makes two restores fail before the third succeeds. Restoring doesn't
  // resume playback: the status is 0 until Play is called again.
  EXPECT_EQ(b->Restore(), DSERR_BUFFERLOST);
  EXPECT_EQ(b->Restore(), DSERR_BUFFERLOST);
  EXPECT_EQ(b->Restore(), DS_OK);
  b->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(b->Play(0, 0, 0), DS_OK);
}

TEST_F(DirectSoundTest, OneDeviceAtATime) {
  LPDIRECTSOUND second = nullptr;
  EXPECT_EQ(DirectSoundCreate(nullptr, &second, nullptr), DSERR_ALLOCATED);
  EXPECT_EQ(second, nullptr);
  GUID other{1, 2, 3, {4}};
  // An unknown device identifier is reported as such even while the one device is taken.
  EXPECT_EQ(DirectSoundCreate(&other, &second, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(m_device->SetCooperativeLevel(nullptr, 9), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, ABufferOutlivingItsDeviceIsStillSafeToUse) {
  std::vector<int16_t> samples;
  LPDIRECTSOUNDBUFFER b = Ramp(100, &samples);
  m_device->Release();
  // Keeps TearDown from releasing the device twice; the buffer stays in m_buffers and is released
  // there, after its device.
  m_device = nullptr;
  EXPECT_EQ(b->Play(0, 0, 0), DS_OK);
  DWORD play = 1;
  EXPECT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
}

TEST(DirectSoundDevice, NoDeviceMeansNoDriver) {
  platform::test::Session session;
  // Has to come before the creation, which is where the device is looked for.
  platform::test::SetAudioDevicePresent(false);
  LPDIRECTSOUND device = nullptr;
  EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(device, nullptr);
}

// Outside the test mode the device is SDL's (the dummy driver where there is no sound card):
// the play cursor moves by itself.
TEST(DirectSoundDevice, TheRealDeviceMixesInTheAudioCallback) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card needed, unless the caller chose one
  LPDIRECTSOUND device = nullptr;
  HRESULT hr = DirectSoundCreate(nullptr, &device, nullptr);
  // A machine without a usable driver skips the test; another error still fails it below.
  if (hr == DSERR_NODRIVER) GTEST_SKIP() << "no SDL audio driver here (set SDL_AUDIODRIVER=dummy)";
  ASSERT_EQ(hr, DS_OK);
  WAVEFORMATEX f = Pcm(2, 44100, 16);
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = kAllControls;
  desc.dwBufferBytes = 176400;
  desc.lpwfxFormat = &f;
  LPDIRECTSOUNDBUFFER b = nullptr;
  ASSERT_EQ(device->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  DWORD play = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Real time passes here, so the loop polls until the cursor has moved and gives up after five
  // seconds, rather than relying on one fixed wait.
  while (play == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    b->GetCurrentPosition(&play, nullptr);
  }
  EXPECT_GT(play, 0u);
  // There is no fixture here to release these.
  b->Release();
  device->Release();
}

}  // namespace
