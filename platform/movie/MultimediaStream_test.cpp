/*
 * Checks the multimedia-stream objects from outside, through the calls a game makes, against
 * frames and sound that ffmpeg decodes from the same test movies. The fixture's Open goes through
 * the whole chain from CoCreateInstance to a sample on a surface, and the tests then run, stop and
 * seek the stream and compare the surface's pixels or the captured sound. Most of them run on
 * virtual time, which moves only when PlayFor advances it, so exact times can be expected; one
 * test runs on the real clock. Tests that need a movie are skipped when none could be made. After
 * each fixture test no stream object or decoder may be left.
 */
#include "platform/movie/MultimediaStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Cp932.h"
#include "platform/audio/DirectSound.h"
#include "platform/testing/MovieTestData.h"
#include "platform/base/TestMode.h"
#include "platform/audio/TestModeAudio.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/movie/TestModeMovie.h"
#include "platform/mm/Time.h"

namespace {

using movie_test::Movie;

// One second of stream time, which counts in units of 100 ns; a millisecond is 10000.
constexpr STREAM_TIME kSecond = 10000000;
constexpr char kNoMovie[] = "ffmpeg is missing: no test movie";

// Empty when the conversion fails, which includes a text of more than 1023 units, since the
// terminator needs a place too.
std::u16string Wide(const std::string& cp932) {
  WCHAR buffer[1024];
  int n = MultiByteToWideChar(CP_ACP, 0, cp932.c_str(), -1, buffer, 1024);
  return n > 0 ? std::u16string(buffer) : std::u16string();
}

TEST(MultiByteToWideCharTest, WidensCp932AndReportsWhatItNeeds) {
  struct Case {
    std::string text;
    std::u16string wide;
  } cases[] = {
      {"movie\\op.mpg", u"movie\\op.mpg"},
      {u8"ムービー\\表.mpg"_sj, u"ムービー\\表.mpg"},  // 表 ends in the byte 0x5C
      {"", u""},
  };
  for (const Case& c : cases) {
    WCHAR out[64];
    int n = MultiByteToWideChar(CP_ACP, 0, c.text.c_str(), -1, out, 64);
    // The result counts the terminator, hence one more than the text: the empty text gives 1.
    EXPECT_EQ(n, static_cast<int>(c.wide.size()) + 1) << c.text;
    EXPECT_EQ(std::u16string(out), c.wide);
    // With no buffer the call only measures, and has to name the same number that the real
    // conversion used.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, c.text.c_str(), -1, nullptr, 0), n);
  }
  // A counted text converts without a terminator; a buffer too small gets nothing.
  WCHAR out[4];
  // Three units fit a buffer of four, and the fourth is not written, so only out[2] is looked at.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", 3, out, 4), 3);
  EXPECT_EQ(out[2], u'c');
  // Cleared first, so that the error read below must come from the next call, which needs 7 units
  // and has 4.
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", -1, out, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // A code page other than CP_ACP is refused even for plain ASCII.
  EXPECT_EQ(MultiByteToWideChar(65001, 0, "a", -1, out, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Starts from a thread on which COM is not initialized, so a test run earlier on the same thread
// has to balance its CoInitialize calls.
TEST(CoCreateInstanceTest, MakesOnlyTheStreamObjectAndOnlyAfterCoInitialize) {
  // Not null at the start, to show that a refused call clears it.
  LPVOID object = reinterpret_cast<LPVOID>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER, IID_IAMMultiMediaStream, &object),
            CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  // An interface id serves as an unknown class id here.
  EXPECT_EQ(CoCreateInstance(IID_IBasicAudio, nullptr, CLSCTX_INPROC_SERVER, IID_IAMMultiMediaStream, &object),
            REGDB_E_CLASSNOTREG);
  // The outer object only has to be non-null to be refused, so the address of a local is enough.
  EXPECT_EQ(CoCreateInstance(CLSID_AMMultiMediaStream, reinterpret_cast<LPUNKNOWN>(&object), CLSCTX_INPROC_SERVER,
                             IID_IAMMultiMediaStream, &object),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER, IID_IBasicAudio, &object),
            E_NOINTERFACE);
  ASSERT_EQ(CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER, IID_IAMMultiMediaStream, &object),
            S_OK);
  EXPECT_EQ(platform::test::LiveMultimediaObjects(), 1);
  static_cast<IAMMultiMediaStream*>(object)->Release();
  EXPECT_EQ(platform::test::LiveMultimediaObjects(), 0);
  // Two calls for the two CoInitialize calls above, of which the second returned S_FALSE and
  // counts all the same.
  CoUninitialize();
  CoUninitialize();
}

// The objects of one open movie, made as the movie stream of the engine makes them.
struct OpenMovie {
  IAMMultiMediaStream* stream = nullptr;
  IMediaStream* videoStream = nullptr;
  IDirectDrawMediaStream* video = nullptr;
  IGraphBuilder* graph = nullptr;
  IBasicAudio* audio = nullptr;
  IDirectDrawSurface* surface = nullptr;
  IDirectDrawStreamSample* sample = nullptr;
  DDSURFACEDESC format{};

  // Works on a half-opened movie too, as the pointers are null until their step succeeds. The
  // surface goes after the sample, which holds no reference to it. The reset at the end lets Open
  // start afresh.
  void Release() {
    if (sample) sample->Release();
    if (audio) audio->Release();
    if (graph) graph->Release();
    if (video) video->Release();
    if (videoStream) videoStream->Release();
    if (stream) stream->Release();
    if (surface) surface->Release();
    *this = OpenMovie{};
  }
  STREAM_TIME Time() const {
    // Starts at a value that is no valid time, so a call that left it alone would show in the
    // comparison.
    STREAM_TIME t = -1;
    EXPECT_EQ(stream->GetTime(&t), S_OK);
    return t;
  }
  STREAM_TIME Duration() const {
    STREAM_TIME t = -1;
    EXPECT_EQ(stream->GetDuration(&t), S_OK);
    return t;
  }
  HRESULT Update() const { return sample->Update(0, nullptr, nullptr, 0); }
  // The surface's pixels and pitch, between a lock and an unlock.
  std::vector<uint8_t> Pixels(int* pitch) const {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    EXPECT_EQ(surface->Lock(nullptr, &d, 0, nullptr), DD_OK);
    *pitch = d.lPitch;
    const uint8_t* p = static_cast<const uint8_t*>(d.lpSurface);
    // Takes whole rows of pitch bytes, padding included, so the reader has to step by the pitch
    // and not by the width.
    std::vector<uint8_t> out(p, p + static_cast<size_t>(d.lPitch) * d.dwHeight);
    surface->Unlock(d.lpSurface);
    return out;
  }
};

// The test mode with a DirectDraw display and, unless a test says otherwise, a sound device.
class MultimediaStreamTest : public ::testing::Test {
 protected:
  // Declared first, so it is constructed before the other members and destroyed after them.
  platform::test::Session m_session{1000};

  void SetUp() override {
    ASSERT_EQ(DirectDrawCreate(nullptr, &m_dd, nullptr), DD_OK);
    ASSERT_EQ(m_dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    // S_FALSE passes as well: it only says that the thread was initialized before.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  }
  void TearDown() override {
    // The movie has to go before the count is read; tests may end early through a failed ASSERT or
    // a skip and leave it open.
    m_movie.Release();
    EXPECT_EQ(platform::test::LiveMultimediaObjects(), 0);
    CoUninitialize();
    if (m_sound) m_sound->Release();
    if (m_dd) m_dd->Release();
  }

  void StartSound() {
    ASSERT_EQ(DirectSoundCreate(nullptr, &m_sound, nullptr), DS_OK);
    // Drops what was captured so far, so the next TakeAudioOutput begins with the test's own
    // sound.
    platform::test::TakeAudioOutput();
  }

  // Every step of opening; the first failing result, or S_OK with m_movie complete.
  HRESULT Open(const std::string& path, int pixelFormat = 8888) {
    // Set before the surface is made: its descriptor below names no pixel format, so it gets that
    // of the display.
    EXPECT_TRUE(platform::test::SetDisplayPixelFormat(pixelFormat));
    OpenMovie& m = m_movie;
    HRESULT hr = CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER, IID_IAMMultiMediaStream,
                                  reinterpret_cast<LPVOID*>(&m.stream));
    if (hr != S_OK) return hr;
    // The stream enforces this order: no stream can be added before Initialize, and no file opened
    // before the video stream is added. On an early return m_movie keeps what was made, for
    // Release to clean up.
    if ((hr = m.stream->Initialize(STREAMTYPE_READ, 0, nullptr)) != S_OK) return hr;
    if ((hr = m.stream->AddMediaStream(m_dd, &MSPID_PrimaryVideo, 0, nullptr)) != S_OK) return hr;
    if ((hr = m.stream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, AMMSF_ADDDEFAULTRENDERER, nullptr)) != S_OK) {
      return hr;
    }
    std::string name;
    // The path takes the same way as a name in the game: CP932 first, then widened by
    // MultiByteToWideChar.
    EXPECT_TRUE(cp932::FromUtf8(path, name));
    if ((hr = m.stream->OpenFile(Wide(name).c_str(), 0)) != S_OK) return hr;
    if ((hr = m.stream->GetMediaStream(MSPID_PrimaryVideo, &m.videoStream)) != S_OK) return hr;
    if ((hr = m.videoStream->QueryInterface(IID_IDirectDrawMediaStream, reinterpret_cast<LPVOID*>(&m.video))) != S_OK) {
      return hr;
    }
    if ((hr = m.stream->GetFilterGraph(&m.graph)) != S_OK) return hr;
    if ((hr = m.graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<LPVOID*>(&m.audio))) != S_OK) return hr;
    // GetFormat answers E_INVALIDARG unless the size is filled in.
    m.format.dwSize = sizeof m.format;
    if ((hr = m.video->GetFormat(nullptr, nullptr, &m.format, nullptr)) != S_OK) return hr;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = m.format.dwWidth;
    desc.dwHeight = m.format.dwHeight;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    if ((hr = m_dd->CreateSurface(&desc, &m.surface, nullptr)) != DD_OK) return hr;
    // Without a rectangle the sample covers the whole surface, which has just the movie's size.
    return m.video->CreateSample(m.surface, nullptr, 0, &m.sample);
  }

  // Plays from the current position for `seconds` of virtual time (to the millisecond).
  void PlayFor(double seconds) {
    // Rounded and not cut off, so a step such as 0.04 is 40 ms even if the product falls slightly
    // short. A call is at most half a millisecond off.
    DWORD ms = static_cast<DWORD>(std::lround(seconds * 1000));
    platform::test::AdvanceAudio(ms);
  }

  // The frame index ffmpeg shows at `seconds`: the last frame whose time is not later.
  static size_t FrameAt(const std::vector<double>& times, double seconds) {
    // With times 0, 0.04 and 0.08, the second 0.05 gives 1. A time before the first frame gives 0.
    size_t k = 0;
    for (size_t i = 0; i < times.size(); ++i) {
      if (times[i] <= seconds) k = i;
    }
    return k;
  }

  // The stream time in the middle between frame k and the next.
  static double Middle(const std::vector<double>& times, size_t k) {
    // With times 0, 0.04 and 0.08, frame 1 gives 0.06, as far as possible from both changes, so
    // rounding to milliseconds can't pick a neighbour. The last frame has no next one and gets 10
    // ms after its start.
    return k + 1 < times.size() ? (times[k] + times[k + 1]) / 2 : times[k] + 0.01;
  }

  // The surface against the reference frame at `index` of `reference`.
  void ExpectFrame(const Movie& movie, const std::vector<uint8_t>& reference, size_t index, int code) {
    int pitch = 0;
    std::vector<uint8_t> pixels = m_movie.Pixels(&pitch);
    // The index counts within the list of frames that was asked of ReferenceFrames; it is not the
    // frame's number in the movie.
    movie_test::FrameDifference d =
        movie_test::CompareFrame(pixels.data(), pitch, reference, index, movie.width, movie.height, code);
    // The limits leave room for small differences in the colour conversion. The neighbour test
    // below shows that another frame is far outside them.
    EXPECT_LT(d.mean, 0.5) << "reference " << index << " in " << code;
    EXPECT_LE(d.max, 12) << "reference " << index << " in " << code;
  }

  LPDIRECTDRAW m_dd = nullptr;
  LPDIRECTSOUND m_sound = nullptr;
  OpenMovie m_movie;
};

TEST_F(MultimediaStreamTest, TheDesiredSurfaceHasTheMoviesSize) {
  for (const Movie& movie : {movie_test::Mpeg1WithAudio(), movie_test::Mpeg1Silent(), movie_test::Mpeg2WithMp3()}) {
    // The skip returns from the whole test, so movies later in the list are not tried either.
    if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
    ASSERT_EQ(Open(movie.path.string()), S_OK) << movie.path;
    EXPECT_EQ(m_movie.format.dwWidth, static_cast<DWORD>(movie.width));
    EXPECT_EQ(m_movie.format.dwHeight, static_cast<DWORD>(movie.height));
    EXPECT_EQ(m_movie.format.ddsCaps.dwCaps, static_cast<DWORD>(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY));
    // Open writes over the pointers in m_movie, so the old ones have to be released before the
    // next round.
    m_movie.Release();
  }
}

TEST_F(MultimediaStreamTest, FramesAtKnownTimesMatchFfmpegInEveryPixelFormat) {
  for (const Movie& movie : {movie_test::Mpeg1WithAudio(), movie_test::Mpeg1Silent(), movie_test::Mpeg2WithMp3()}) {
    if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
    std::vector<double> times = movie_test::FrameTimes(movie);
    // Makes sure that frame 37 exists and that the last frame comes after it.
    ASSERT_GT(times.size(), 40u) << movie.path;
    // Must rise, because playback only moves forward in this test: the first frames one by one,
    // then jumps, then the very last.
    const std::vector<size_t> frames = {0, 1, 2, 13, 14, 37, times.size() - 1};
    for (int code : {8888, 888, 565, 555}) {
      // The reference is made in the display's format, so the loss of bits in the 16-bit formats
      // is part of the comparison.
      std::vector<uint8_t> reference = movie_test::ReferenceFrames(movie, movie_test::PixelFormatName(code), frames);
      ASSERT_FALSE(reference.empty());
      ASSERT_EQ(Open(movie.path.string(), code), S_OK) << movie.path;
      ASSERT_EQ(m_movie.stream->SetState(STREAMSTATE_RUN), S_OK);
      double now = 0;
      for (size_t i = 0; i < frames.size(); ++i) {
        double at = Middle(times, frames[i]);
        // PlayFor takes a distance, not a position. With frames 0.04 apart the first two stops are
        // 0.02 and 0.06, so the second call plays 0.04.
        PlayFor(at - now);
        now = at;
        ASSERT_EQ(m_movie.Update(), S_OK);
        ExpectFrame(movie, reference, i, code);
      }
      m_movie.Release();
    }
  }
}

// Guards the tolerance of ExpectFrame: if frames next to each other were nearly alike, the other
// tests would prove nothing.
TEST_F(MultimediaStreamTest, AWrongFrameWouldNotPassForTheRightOne) {
  Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  std::vector<uint8_t> reference = movie_test::ReferenceFrames(movie, "bgr0", {9, 11});
  std::vector<double> times = movie_test::FrameTimes(movie);
  ASSERT_EQ(Open(movie.path.string()), S_OK);
  ASSERT_EQ(m_movie.stream->SetState(STREAMSTATE_RUN), S_OK);
  // Frame 10 is on show, while the references are its neighbours 9 and 11.
  PlayFor(Middle(times, 10));
  ASSERT_EQ(m_movie.Update(), S_OK);
  int pitch = 0;
  std::vector<uint8_t> pixels = m_movie.Pixels(&pitch);
  for (size_t neighbour : {size_t{0}, size_t{1}}) {
    movie_test::FrameDifference d =
        movie_test::CompareFrame(pixels.data(), pitch, reference, neighbour, movie.width, movie.height, 8888);
    // More than 100 apart at the worst place, against the 12 that ExpectFrame allows.
    EXPECT_GT(d.max, 100) << neighbour;
  }
  // The display's fourth byte stays 0.
  for (int x = 0; x < movie.width; ++x) ASSERT_EQ(pixels[static_cast<size_t>(x) * 4 + 3], 0) << x;
}

TEST_F(MultimediaStreamTest, StopKeepsThePositionAndRunResumesFromIt) {
  Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  std::vector<double> times = movie_test::FrameTimes(movie);
  ASSERT_FALSE(times.empty());
  // Moves from 0.9 to the middle of the frame shown then, away from the frame changes.
  double at = Middle(times, FrameAt(times, 0.9));
  std::vector<uint8_t> reference = movie_test::ReferenceFrames(movie, "bgr0", {FrameAt(times, at)});
  ASSERT_EQ(Open(movie.path.string()), S_OK);
  // An open movie is stopped until SetState runs it, and a stopped one draws nothing.
  EXPECT_EQ(m_movie.Update(), MS_E_NOTRUNNING);
  ASSERT_EQ(m_movie.stream->SetState(STREAMSTATE_RUN), S_OK);
  PlayFor(0.5);
  EXPECT_EQ(m_movie.Time(), kSecond / 2);
  ASSERT_EQ(m_movie.stream->SetState(STREAMSTATE_STOP), S_OK);
  // Three seconds pass while stopped; they must not count towards the stream time.
  PlayFor(3.0);
  EXPECT_EQ(m_movie.Time(), kSecond / 2);
  EXPECT_EQ(m_movie.Update(), MS_E_NOTRUNNING);
  ASSERT_EQ(m_movie.stream->SetState(STREAMSTATE_RUN), S_OK);
  // Half a second has been played already, so only the rest up to the target is left.
  PlayFor(at - 0.5);
  // Virtual time moves in whole milliseconds, so the expected time is rounded to them and then
  // scaled by 10000 to stream units.
  EXPECT_EQ(m_movie.Time(), static_cast<STREAM_TIME>(std::lround(at * 1000)) * 10000);
  ASSERT_EQ(m_movie.Update(), S_OK);
  ExpectFrame(movie, reference, 0, 8888);
}

TEST_F(MultimediaStreamTest, SeekingShowsTheFrameOfTheNewTimeAndKeepsTheState) {
  Movie movie = movie_test::Mpeg1WithAudio();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  std::vector<double> times = movie_test::FrameTimes(movie);
  ASSERT_GT(times.size(), 80u);
  // The loops below name these frames by their place in the list: place 3 is frame 50.
  const std::vector<size_t> frames = {0, 5, 20, 50, 71};
  std::vector<uint8_t> reference = movie_test::ReferenceFrames(movie, "bgr0", frames);
  ASSERT_EQ(Open(movie.path.string()), S_OK);
  ASSERT_EQ(m_movie.stream->SetState(STREAMSTATE_RUN), S_OK);
  // Playing on first makes the seek to 0 a real step back, with later frames already decoded.
  PlayFor(2.0);
  ASSERT_EQ(m_movie.Update(), S_OK);
  // Back to the start: exactly the first frames again.
  ASSERT_EQ(m_movie.stream->Seek(0), S_OK);
  // Exactly 0, since virtual time stands still between the two calls.
  EXPECT_EQ(m_movie.Time(), 0);
  ASSERT_EQ(m_movie.Update(), S_OK);
  ExpectFrame(movie, reference, 0, 8888);
  PlayFor(Middle(times, 5));
  ASSERT_EQ(m_movie.Update(), S_OK);
  ExpectFrame(movie, reference, 1, 8888);
  // Into the middle of a group of pictures, forwards and back.
  for (size_t i : {3, 2, 4}) {
    ASSERT_EQ(m_movie.stream->Seek(static_cast<STREAM_TIME>(Middle(times, frames[i]) * kSecond)), S_OK);
    ASSERT_EQ(m_movie.Update(), S_OK);
    ExpectFrame(movie, reference, i, 8888);
  }
  // A seek while stopped stays stopped.
  ASSERT_EQ(m_movie.stream->SetState(STREAMSTATE_STOP), S_OK);
  ASSERT_EQ(m_movie.stream->Seek(kSecond), S_OK);
  // This second must not count: the movie was stopped before the seek, and seeking doesn't start
  // it.
  PlayFor(1.0);
  EXPECT_EQ(m_movie.Time(), kSecond);
}

TEST_F(MultimediaStreamTest, TimeReachesExactlyTheDurationAndTheEndIsReported) {
  for (const Movie& movie : {movie_test::Mpeg1WithAudio(), movie_test::Mpeg1Silent()}) {
    if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
    std::vector<double> times = movie_test::FrameTimes(movie);
    ASSERT_EQ(Open(movie.path.string()), S_OK);
    STREAM_TIME duration = m_movie.Duration();
    // The last frame ends the movie.
    EXPECT_NEAR(static_cast<double>(duration) / kSecond, times.back() + 1.0 / movie.fps, 0.002) << movie.path;
    ASSERT_EQ(m_movie.stream->SetState(STREAMSTATE_RUN), S_OK);
    HRESULT last = S_OK;
    // At most 200 steps of 40 ms, 8 s in all, so a movie that didn't end would fail the test and
    // not hang it.
    for (int frame = 0; frame < 200 && last == S_OK; ++frame) {
      PlayFor(0.04);
      last = m_movie.Update();
      ASSERT_LE(m_movie.Time(), duration);
    }
    EXPECT_EQ(last, MS_S_ENDOFSTREAM);
    EXPECT_EQ(m_movie.Time(), duration);
    PlayFor(1.0);
    // The time stays at the duration however long the clock runs on.
    EXPECT_EQ(m_movie.Time(), duration);
    EXPECT_EQ(m_movie.Update(), MS_S_ENDOFSTREAM);
    // Seeking to the end (a skipped movie) is at the end at once.
    ASSERT_EQ(m_movie.stream->Seek(0), S_OK);
    // After the end a seek back makes the movie playable again: S_OK, no longer the end of the
    // stream.
    ASSERT_EQ(m_movie.Update(), S_OK);
    ASSERT_EQ(m_movie.stream->Seek(duration), S_OK);
    EXPECT_EQ(m_movie.Time(), duration);
    m_movie.Release();
  }
}

TEST_F(MultimediaStreamTest, TheSoundIsFfmpegsDecodingAtTheVolumeSet) {
  Movie movie = movie_test::Mpeg1WithAudio();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  std::vector<int16_t> reference = movie_test::ReferenceAudio(movie);
  // Samples of two channels at 44100 Hz, so more than 2 s: one second at full volume and four
  // quarters at the volumes below.
  ASSERT_GT(reference.size(), 44100u * 2 * 2);
  // The sound device is made before the movie is opened.
  StartSound();
  ASSERT_EQ(Open(movie.path.string()), S_OK);
  ASSERT_EQ(m_movie.stream->SetState(STREAMSTATE_RUN), S_OK);
  PlayFor(1.0);
  std::vector<int16_t> full = platform::test::TakeAudioOutput();
  ASSERT_EQ(full.size(), 44100u * 2);
  int worst = 0;
  for (size_t i = 0; i < full.size(); ++i) worst = std::max(worst, std::abs(full[i] - reference[i]));
  // One step of a 16-bit sample, which is rounding.
  EXPECT_LE(worst, 1);

  struct Step {
    LONG volume;
    // The gain is 10 to the power volume / 2000: -2000 gives 0.1 and -600 about 0.5. At -10000
    // full silence is expected.
    double gain;
  } steps[] = {{-2000, 0.1}, {-600, std::pow(10.0, -600 / 2000.0)}, {-10000, 0.0}, {0, 1.0}};
  // Place in the reference, which goes on through the quiet steps too: a muted movie keeps
  // playing.
  size_t at = full.size();
  for (const Step& step : steps) {
    ASSERT_EQ(m_movie.audio->put_Volume(step.volume), S_OK);
    PlayFor(0.25);
    std::vector<int16_t> out = platform::test::TakeAudioOutput();
    // A quarter of a second, 11025 frames of two channels. The new volume has to hold from the
    // first of them.
    ASSERT_EQ(out.size(), 11025u * 2);
    int off = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      off = std::max(off, static_cast<int>(std::lround(std::abs(out[i] - reference[at + i] * step.gain))));
    }
    EXPECT_LE(off, 1) << step.volume;
    at += out.size();
  }
  // Just outside both ends of the range.
  EXPECT_EQ(m_movie.audio->put_Volume(1), E_INVALIDARG);
  EXPECT_EQ(m_movie.audio->put_Volume(-10001), E_INVALIDARG);

  // Stopped, the movie is silent and its sound resumes where it stopped.
  ASSERT_EQ(m_movie.stream->SetState(STREAMSTATE_STOP), S_OK);
  PlayFor(0.5);
  std::vector<int16_t> quiet = platform::test::TakeAudioOutput();
  for (int16_t s : quiet) ASSERT_EQ(s, 0);
  ASSERT_EQ(m_movie.stream->SetState(STREAMSTATE_RUN), S_OK);
  PlayFor(0.1);
  std::vector<int16_t> resumed = platform::test::TakeAudioOutput();
  ASSERT_EQ(resumed.size(), 4410u * 2);
  // The place has not moved since the stop: the half second of silence used up none of the movie's
  // sound.
  for (size_t i = 0; i < resumed.size(); ++i) ASSERT_LE(std::abs(resumed[i] - reference[at + i]), 1) << i;
}

TEST_F(MultimediaStreamTest, AnMpeg2MovieSoundsAtItsTimeAfterResampling) {
  Movie movie = movie_test::Mpeg2WithMp3();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  std::vector<int16_t> reference = movie_test::ReferenceAudio(movie);
  StartSound();
  ASSERT_EQ(Open(movie.path.string()), S_OK);
  ASSERT_EQ(m_movie.stream->SetState(STREAMSTATE_RUN), S_OK);
  PlayFor(1.0);
  std::vector<int16_t> out = platform::test::TakeAudioOutput();
  ASSERT_EQ(out.size(), 44100u * 2);
  ASSERT_GE(reference.size(), out.size());
  // Two resamplers of the same library agree closely, and the sound is not shifted.
  double error = 0, signal = 0;
  // Leaves out the first 1000 stereo frames, about 23 ms, where the two resamplers may start
  // differently.
  for (size_t i = 2000; i < out.size(); ++i) {
    error += std::pow(out[i] - reference[i], 2);
    signal += std::pow(reference[i], 2);
  }
  // Rules out a silent reference, against which the error would say nothing.
  EXPECT_GT(signal, 0);
  // The energy of the difference stays under 1 % of that of the sound; a noticeable shift in time
  // would go well beyond it.
  EXPECT_LT(error, signal * 0.01);
}

// StartSound is not called here, so the time can't come from a device that plays the sound.
TEST_F(MultimediaStreamTest, WithoutASoundDeviceTheMoviePlaysSilentOnTheClock) {
  Movie movie = movie_test::Mpeg1WithAudio();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  ASSERT_EQ(Open(movie.path.string()), S_OK);
  ASSERT_EQ(m_movie.stream->SetState(STREAMSTATE_RUN), S_OK);
  PlayFor(1.25);
  EXPECT_EQ(m_movie.Time(), kSecond * 5 / 4);
  // The volume is accepted even though nothing can be heard.
  EXPECT_EQ(m_movie.audio->put_Volume(-500), S_OK);
  EXPECT_EQ(m_movie.Update(), S_OK);
}

TEST_F(MultimediaStreamTest, ASampleDrawsOnlyIntoItsRectangle) {
  Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  ASSERT_EQ(Open(movie.path.string()), S_OK);
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.dwWidth = 100;
  desc.dwHeight = 80;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  IDirectDrawSurface* small = nullptr;
  ASSERT_EQ(m_dd->CreateSurface(&desc, &small, nullptr), DD_OK);
  // One pixel too wide: the right edge 101 lies beyond the surface's 100.
  RECT outside{90, 0, 101, 10};
  IDirectDrawStreamSample* sample = nullptr;
  EXPECT_EQ(m_movie.video->CreateSample(small, &outside, 0, &sample), E_INVALIDARG);
  EXPECT_EQ(sample, nullptr);
  RECT inside{10, 20, 50, 50};
  ASSERT_EQ(m_movie.video->CreateSample(small, &inside, 0, &sample), S_OK);
  ASSERT_EQ(m_movie.stream->SetState(STREAMSTATE_RUN), S_OK);
  ASSERT_EQ(sample->Update(0, nullptr, nullptr, 0), S_OK);
  // The sample is fine; the flag alone makes the call fail.
  EXPECT_EQ(sample->Update(1, nullptr, nullptr, 0), E_INVALIDARG);
  DDSURFACEDESC locked{};
  locked.dwSize = sizeof locked;
  ASSERT_EQ(small->Lock(nullptr, &locked, 0, nullptr), DD_OK);
  int drawn = 0, stray = 0;
  for (int y = 0; y < 80; ++y) {
    const uint32_t* row =
        reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(locked.lpSurface) + y * locked.lPitch);
    for (int x = 0; x < 100; ++x) {
      bool in = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
      if (in && row[x] != 0) ++drawn;
      // Rests on a new surface being all zeros, so anything else outside the rectangle was drawn
      // by Update.
      if (!in && row[x] != 0) ++stray;
    }
  }
  small->Unlock(locked.lpSurface);
  // More than 600 of the 1200 pixels. Not all are asked for, as a black pixel of the picture is 0
  // and counts as undrawn.
  EXPECT_GT(drawn, 40 * 30 / 2);
  EXPECT_EQ(stray, 0);
  sample->Release();
  small->Release();
}

TEST_F(MultimediaStreamTest, ACallerWaitingForTheEndOnTheRealClockAlwaysGetsThere) {
  // Outside the test mode: the real sound device (SDL's, headless here) drives the clock.
  platform::test::Enable(false);
  if (DirectSoundCreate(nullptr, &m_sound, nullptr) != DS_OK) GTEST_SKIP() << "no sound device";
  // One movie with sound and one without, so the time is checked with and without a sound track.
  for (const Movie& movie : {movie_test::Mpeg2WithMp3(), movie_test::Mpeg1Silent()}) {
    if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
    ASSERT_EQ(Open(movie.path.string()), S_OK);
    STREAM_TIME duration = m_movie.Duration();
    ASSERT_EQ(m_movie.stream->SetState(STREAMSTATE_RUN), S_OK);
    auto begin = std::chrono::steady_clock::now();
    STREAM_TIME previous = 0;
    // The limit of 30 s ends the wait if the time stalls; the check of the duration after the loop
    // then fails.
    while (m_movie.Time() < duration && std::chrono::steady_clock::now() - begin < std::chrono::seconds(30)) {
      // The clock runs on between the test of the time and the update, so the update may be
      // the first to see the end; then the time is the duration.
      HRESULT update = m_movie.Update();
      STREAM_TIME now = m_movie.Time();
      if (update == MS_S_ENDOFSTREAM) {
        EXPECT_EQ(now, duration);
      } else {
        EXPECT_EQ(update, S_OK);
      }
      // The time may stand still between two rounds but must not go back.
      EXPECT_GE(now, previous);
      previous = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    EXPECT_EQ(m_movie.Time(), duration) << movie.path;
    EXPECT_EQ(m_movie.Update(), MS_S_ENDOFSTREAM);
    // A seek answers its time at once, stopped or running.
    ASSERT_EQ(m_movie.stream->SetState(STREAMSTATE_STOP), S_OK);
    // A third of the way, with the movie stopped, so the time can be compared exactly even on the
    // real clock.
    ASSERT_EQ(m_movie.stream->Seek(duration / 3), S_OK);
    EXPECT_EQ(m_movie.Time(), duration / 3);
    ASSERT_EQ(m_movie.stream->SetState(STREAMSTATE_RUN), S_OK);
    ASSERT_EQ(m_movie.stream->Seek(duration), S_OK);
    // Exact although the movie runs, because the time doesn't go past the duration.
    EXPECT_EQ(m_movie.Time(), duration);
    m_movie.Release();
  }
}

TEST_F(MultimediaStreamTest, MissingOrDamagedFilesDoNotOpenAndLeaveNothing) {
  std::filesystem::path folder = movie_test::DataFolder() / "damaged";
  std::filesystem::create_directories(folder);
  auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return (folder / name).string();
  };
  std::vector<uint8_t> noise(50000);
  uint32_t seed = 12345;
  // A fixed seed makes the same noise in every run. The high byte of each state is taken: the
  // first state is 3554416254, which gives 211.
  for (uint8_t& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
  std::vector<uint8_t> packHeaderThenNoise = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01};
  packHeaderThenNoise.insert(packHeaderThenNoise.end(), noise.begin(), noise.end());
  // The result tells the kinds of failure apart: no such file, contents that are no movie, and a
  // readable file without a picture. A folder counts as the second kind.
  struct Case {
    std::string path;
    HRESULT result;
  } cases[] = {
      {(folder / "missing.mpg").string(), HRESULT_FILE_NOT_FOUND},
      {write("empty.mpg", {}), VFW_E_INVALID_FILE_FORMAT},
      {write("noise.mpg", noise), VFW_E_INVALID_FILE_FORMAT},
      {write("pack-noise.mpg", packHeaderThenNoise), VFW_E_INVALID_FILE_FORMAT},
      {movie_test::SoundOnly().string(), VFW_E_UNSUPPORTED_STREAM},
      {folder.string(), VFW_E_INVALID_FILE_FORMAT},
  };
  for (const Case& c : cases) {
    // Taken before Open, which fails at OpenFile and so must not have come as far as creating a
    // surface.
    int surfaces = platform::test::LiveSurfaceCount();
    EXPECT_EQ(Open(c.path), c.result) << c.path;
    // Shows that opening stopped at the file and not at a later step.
    EXPECT_EQ(m_movie.videoStream, nullptr);
    m_movie.Release();
    EXPECT_EQ(platform::test::LiveMultimediaObjects(), 0) << c.path;
    EXPECT_EQ(platform::test::LiveSurfaceCount(), surfaces);
  }
  // Only the video stream's purpose opens a file.
  ASSERT_EQ(CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER, IID_IAMMultiMediaStream,
                             reinterpret_cast<LPVOID*>(&m_movie.stream)),
            S_OK);
  // Refused because Initialize has not been called yet.
  EXPECT_EQ(m_movie.stream->AddMediaStream(m_dd, &MSPID_PrimaryVideo, 0, nullptr), E_UNEXPECTED);
  ASSERT_EQ(m_movie.stream->Initialize(STREAMTYPE_READ, 0, nullptr), S_OK);
  // Initialized but without a video stream, the call fails before the name is looked at, so the
  // file need not exist.
  EXPECT_EQ(m_movie.stream->OpenFile(u"x.mpg", 0), MS_E_NOSTREAM);
  // Any value but 0, to show that the failing call clears it.
  STREAM_TIME t = 5;
  EXPECT_EQ(m_movie.stream->GetTime(&t), MS_E_NOTINIT);
  EXPECT_EQ(t, 0);
}

TEST_F(MultimediaStreamTest, ATruncatedOrPaddedMoviePlaysToItsEnd) {
  Movie movie = movie_test::Mpeg1WithAudio();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  std::vector<uint8_t> bytes = movie_test::ReadBytes(movie.path);
  std::filesystem::path folder = movie_test::DataFolder() / "damaged";
  std::filesystem::create_directories(folder);
  std::vector<uint8_t> padded = bytes;
  padded.resize(bytes.size() + 30000, 0);  // as a movie restored from its disguise
  // The first half of the bytes, cut without regard to where a frame ends.
  std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
  for (const auto& [name, data] : {std::pair{"padded.mpg", padded}, std::pair{"truncated.mpg", truncated}}) {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    StartSound();
    ASSERT_EQ(Open((folder / name).string()), S_OK) << name;
    STREAM_TIME duration = m_movie.Duration();
    // Rules out an almost empty movie, for which reaching the end would prove little.
    EXPECT_GT(duration, kSecond) << name;
    ASSERT_EQ(m_movie.stream->SetState(STREAMSTATE_RUN), S_OK);
    // At most 150 steps of 40 ms, 6 s of playing, then the check below decides.
    for (int frame = 0; frame < 150 && m_movie.Time() < duration; ++frame) {
      PlayFor(0.04);
      // The result is left unchecked, since the end may be reported in the last round; the time is
      // what counts.
      m_movie.Update();
    }
    EXPECT_EQ(m_movie.Time(), duration) << name;
    m_movie.Release();
    m_sound->Release();
    // StartSound makes a new device in the next round, and TearDown releases m_sound unless it is
    // null.
    m_sound = nullptr;
  }
}

}  // namespace
