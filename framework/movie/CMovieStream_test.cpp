/*
 * Tests movie playback against reference frames and sound decoded by ffmpeg, on a simulated
 * display, audio device and clock. PlayFor moves the time instead of real waiting, so an expected
 * picture follows from the seconds played. A usual test starts a display, opens a movie, restarts
 * it, advances the clock and compares the surface. Tests that cannot do without a movie skip
 * themselves when none could be made, and the fixture's TearDown looks for leaked multimedia
 * objects after each test.
 */
#include "framework/movie/CMovieStream.h"

#include <optional>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/app/CEngineStatics.h"
#include "framework/app/CQBLApp.h"
#include "framework/display/CDirectDrawManager.h"
#include "platform/base/Cp932.h"
#include "platform/audio/DirectSound.h"
#include "platform/testing/MovieTestData.h"
#include "platform/base/TestMode.h"
#include "platform/audio/TestModeAudio.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/movie/TestModeMovie.h"

namespace {

using movie_test::Movie;

constexpr STREAM_TIME kSecond = 10000000;
constexpr char kNoMovie[] = "ffmpeg is missing: no test movie";

// A test-mode display of a given pixel format with its primary surface, and the virtual clock.
class CMovieStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_testMode.emplace(5000);
    platform::test::SetAudioDevicePresent(true);
  }
  void TearDown() override {
    // Released first, so that the count below finds only what the stream failed to give back; this
    // runs after skipped tests too.
    m_stream.Release();
    EXPECT_EQ(platform::test::LiveMultimediaObjects(), 0);
    if (m_sound) m_sound->Release();
    m_primary.Release();
    GetDirectDrawManager().ClearSurfaces();
    platform::test::ResetDisplay();
    m_testMode.reset();
  }
  void StartDisplay(int code) {
    // Undoes an earlier display, so a test can call this once per pixel format.
    m_primary.Release();
    platform::test::ResetDisplay();
    ASSERT_TRUE(platform::test::SetDisplayPixelFormat(code));
    CDirectDrawManager& manager = GetDirectDrawManager();
    ASSERT_EQ(manager.Init(nullptr, 0, 0), 0);
    ASSERT_EQ(manager.CreatePrimary(&m_primary), 0);
  }
  void StartSound() {
    ASSERT_EQ(DirectSoundCreate(nullptr, &m_sound, nullptr), DS_OK);
    // The result is dropped, so later readings hold only sound played after this.
    platform::test::TakeAudioOutput();
  }
  int Open(const std::filesystem::path& path) {
    std::string name;
    EXPECT_TRUE(cp932::FromUtf8(path.string(), name));
    return m_stream.Open(name.c_str(), GetDirectDrawManager().GetDirectDraw());
  }
  // Whole milliseconds: 1/30 of a second advances the clock by 33.
  static void PlayFor(double seconds) { platform::test::AdvanceAudio(static_cast<DWORD>(std::lround(seconds * 1000))); }
  // Halfway between two frame times, so rounding to a millisecond does not slip onto a
  // neighbouring frame: times 0.40 and 0.44 give 0.42. Needs k + 1 to be a valid index.
  static double Middle(const std::vector<double>& times, size_t k) { return (times[k] + times[k + 1]) / 2; }

  // The video surface against the reference frame at `index`.
  void ExpectFrame(const Movie& movie, const std::vector<uint8_t>& reference, size_t index, int code) {
    // `index` counts in the list passed to ReferenceFrames, not in the movie: with {0, 10, 30, 31,
    // 58}, index 2 is frame 30.
    CDirectDrawSurface* surface = m_stream.GetSurface();
    movie_test::FrameDifference d = movie_test::CompareFrame(surface->Lock(), surface->GetPitch(), reference, index,
                                                             movie.width, movie.height, code);
    surface->Unlock();
    EXPECT_LT(d.mean, 0.5) << "reference " << index;
    EXPECT_LE(d.max, 12) << "reference " << index;
  }
  std::vector<uint8_t> Snapshot() {
    // Copies whole rows of pitch bytes, padding included, and does so before Unlock ends the
    // pointer's validity.
    CDirectDrawSurface* s = m_stream.GetSurface();
    const BYTE* p = s->Lock();
    std::vector<uint8_t> copy(p, p + static_cast<size_t>(s->GetPitch()) * s->GetHeight());
    s->Unlock();
    return copy;
  }

  CDirectDrawSurface m_primary;
  CMovieStream m_stream;
  LPDIRECTSOUND m_sound = nullptr;
  std::optional<platform::test::Session> m_testMode;
};

// Runs four pairs of movie and pixel format. Skipping inside the loop ends the whole test at the
// first movie that is missing.
TEST_F(CMovieStreamTest, OpensIntoASystemMemorySurfaceOfTheMoviesSizeInTheDisplaysFormat) {
  struct Case {
    Movie movie;
    int code;
  } cases[] = {{movie_test::Mpeg1WithAudio(), 8888},
               {movie_test::Mpeg1WithAudio(), 565},
               {movie_test::Mpeg1Silent(), 888},
               {movie_test::Mpeg2WithMp3(), 555}};
  for (const Case& c : cases) {
    if (c.movie.path.empty()) GTEST_SKIP() << kNoMovie;
    StartDisplay(c.code);
    ASSERT_EQ(Open(c.movie.path), 1) << c.movie.path;
    EXPECT_EQ(m_stream.IsOpen(), 1);
    EXPECT_EQ(m_stream.GetWidth(), c.movie.width);
    EXPECT_EQ(m_stream.GetHeight(), c.movie.height);
    CDirectDrawSurface* surface = m_stream.GetSurface();
    ASSERT_NE(surface->GetSurface(), nullptr);
    EXPECT_EQ(surface->GetWidth(), c.movie.width);
    EXPECT_EQ(surface->GetHeight(), c.movie.height);
    EXPECT_EQ(surface->GetPixelFormat(), c.code);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(surface->GetSurface()->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwWidth, static_cast<DWORD>(c.movie.width));
    EXPECT_EQ(desc.dwHeight, static_cast<DWORD>(c.movie.height));
    // Compares the wrapper's cached pitch with the surface's own description, which Open has to
    // copy into the cache.
    EXPECT_EQ(surface->GetPitch(), desc.lPitch);
    EXPECT_NE(desc.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY, 0u);
    EXPECT_EQ(CDirectDrawManager::ClassifyPixelFormat(desc.ddpfPixelFormat), c.code);
    m_stream.Release();
  }
}

TEST_F(CMovieStreamTest, PlaysFfmpegsFramesStopsWhereItIsAndRestartsFromTheBeginning) {
  Movie movie = movie_test::Mpeg1WithAudio();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  std::vector<double> times = movie_test::FrameTimes(movie);
  ASSERT_GT(times.size(), 60u);
  for (int code : {8888, 565}) {
    std::vector<uint8_t> reference =
        movie_test::ReferenceFrames(movie, movie_test::PixelFormatName(code), {0, 10, 30, 31, 58});
    StartDisplay(code);
    ASSERT_EQ(Open(movie.path), 1);
    ASSERT_EQ(m_stream.Restart(), 1);
    ASSERT_EQ(m_stream.UpdateFrame(), 1);
    ExpectFrame(movie, reference, 0, code);
    PlayFor(Middle(times, 10));
    // Frames 1 to 9 were never asked for: a late update goes straight to the frame due now.
    ASSERT_EQ(m_stream.UpdateFrame(), 1);
    ExpectFrame(movie, reference, 1, code);
    // Stopped, the time and the picture stay.
    STREAM_TIME stopped = m_stream.GetTime();
    ASSERT_EQ(m_stream.Stop(), 1);
    PlayFor(2.0);
    EXPECT_EQ(m_stream.GetTime(), stopped);
    // A stopped stream delivers no new picture, so the answer is 0 although the movie has not
    // ended.
    EXPECT_EQ(m_stream.UpdateFrame(), 0);
    ExpectFrame(movie, reference, 1, code);
    // Played again, it goes on from there.
    ASSERT_EQ(m_stream.Play(), 1);
    // Only the difference is played, because the two seconds spent stopped do not count.
    PlayFor(Middle(times, 30) - Middle(times, 10));
    ASSERT_EQ(m_stream.UpdateFrame(), 1);
    ExpectFrame(movie, reference, 2, code);
    // One frame per call: the next frame when its time has come.
    PlayFor(Middle(times, 31) - Middle(times, 30));
    ASSERT_EQ(m_stream.UpdateFrame(), 1);
    ExpectFrame(movie, reference, 3, code);
    // Seek takes an absolute stream time, so seconds are scaled: 1.5 becomes 15000000.
    m_stream.Seek(static_cast<STREAM_TIME>(Middle(times, 58) * kSecond));
    ASSERT_EQ(m_stream.UpdateFrame(), 1);
    ExpectFrame(movie, reference, 4, code);
    ASSERT_EQ(m_stream.Restart(), 1);
    EXPECT_EQ(m_stream.GetTime(), 0);
    ASSERT_EQ(m_stream.UpdateFrame(), 1);
    ExpectFrame(movie, reference, 0, code);
    m_stream.Release();
  }
}

TEST_F(CMovieStreamTest, TheTimeReachesTheDurationAndTheLastUpdateAnswers0) {
  Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  StartDisplay(8888);
  ASSERT_EQ(Open(movie.path), 1);
  STREAM_TIME duration = m_stream.GetDuration();
  EXPECT_NEAR(static_cast<double>(duration) / kSecond, 2.0, 0.05);
  ASSERT_EQ(m_stream.Restart(), 1);
  int frames = 0;
  // The limit of 200 ends the loop should the time stand still. Steps of 33 ms need 61 rounds to
  // pass 2.0 seconds, hence the tolerance around 60.
  while (m_stream.GetTime() < duration && frames < 200) {
    EXPECT_EQ(m_stream.UpdateFrame(), 1);
    PlayFor(1.0 / 30);
    ++frames;
  }
  EXPECT_EQ(m_stream.GetTime(), duration);
  EXPECT_NEAR(frames, 60, 2);
  EXPECT_EQ(m_stream.UpdateFrame(), 0);
  // Skipping a movie jumps to its end.
  ASSERT_EQ(m_stream.Restart(), 1);
  ASSERT_EQ(m_stream.UpdateFrame(), 1);
  m_stream.Seek(duration);
  EXPECT_EQ(m_stream.GetTime(), duration);
}

TEST_F(CMovieStreamTest, NothingIsDecodedWhileTheBackBufferIsLost) {
  Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  std::vector<double> times = movie_test::FrameTimes(movie);
  std::vector<uint8_t> reference = movie_test::ReferenceFrames(movie, "bgr0", {20});
  StartDisplay(8888);
  CQBLApp app;
  // UpdateFrame finds the back buffer through GetApp, so the application has to be set before the
  // loss can be noticed.
  SetApp(&app);
  ASSERT_EQ(app.GetDraw().Init(nullptr, 800, 600, 0, DDSCAPS_SYSTEMMEMORY, 0, 0), 1);
  ASSERT_EQ(Open(movie.path), 1);
  ASSERT_EQ(m_stream.Restart(), 1);
  PlayFor(Middle(times, 3));
  ASSERT_EQ(m_stream.UpdateFrame(), 1);
  std::vector<uint8_t> before = Snapshot();
  platform::test::LoseSurfaces();
  PlayFor(Middle(times, 20) - Middle(times, 3));
  // Still 1, so a caller does not take the lost buffer for the end of the movie; the surface keeps
  // its old picture.
  EXPECT_EQ(m_stream.UpdateFrame(), 1);
  EXPECT_EQ(Snapshot(), before);
  ASSERT_EQ(app.GetDraw().GetBackBuffer()->Restore(), 0);
  // The stream's time ran on during the loss, so the picture jumps from frame 3 to frame 20.
  EXPECT_EQ(m_stream.UpdateFrame(), 1);
  ExpectFrame(movie, reference, 0, 8888);
  m_stream.Release();
  // `app` is a local object, so the global pointer must not outlive it.
  SetApp(nullptr);
}

TEST_F(CMovieStreamTest, TheVolumeIsClampedAndAppliedUnlessMuted) {
  Movie movie = movie_test::Mpeg1WithAudio();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  std::vector<int16_t> reference = movie_test::ReferenceAudio(movie);
  ASSERT_GT(reference.size(), 44100u * 2 * 2);
  StartDisplay(8888);
  StartSound();
  // Stored clamped, also without a movie.
  struct Case {
    int given, stored;
  } cases[] = {{-20000, -10000}, {500, 0}, {-1234, -1234}, {-10000, -10000}, {0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(m_stream.SetVolume(c.given), 1);
    EXPECT_EQ(m_stream.GetVolume(), c.stored);
  }
  ASSERT_EQ(Open(movie.path), 1);
  m_stream.SetVolume(-2000);
  ASSERT_EQ(m_stream.Restart(), 1);
  size_t at = 0;
  // The gain that the sound of the next `seconds` has against ffmpeg's decoding.
  auto gainOver = [&](double seconds) {
    PlayFor(seconds);
    std::vector<int16_t> out = platform::test::TakeAudioOutput();
    // Projects the output onto the reference: the sum of products over the reference's own power.
    // Output at half the reference's level throughout gives 0.5; without reference samples the
    // result is -1, which no check accepts. `at` carries the position on to the next call.
    double dot = 0, power = 0;
    for (size_t i = 0; i < out.size() && at + i < reference.size(); ++i) {
      dot += static_cast<double>(out[i]) * reference[at + i];
      power += static_cast<double>(reference[at + i]) * reference[at + i];
    }
    at += out.size();
    return power > 0 ? dot / power : -1.0;
  };
  // -2000 hundredths are -20 dB: 10^(-20/20) = 0.1. The -600 below gives 10^(-0.3), about 0.501.
  EXPECT_NEAR(gainOver(0.3), 0.1, 0.002);
  m_stream.SetVolume(-600);
  EXPECT_NEAR(gainOver(0.3), std::pow(10.0, -0.3), 0.002);
  // Muted: a new volume is kept but not applied, and a restart is silent.
  m_stream.SetMute(1);
  m_stream.SetVolume(0);
  EXPECT_EQ(m_stream.GetVolume(), 0);
  // SetMute left the running sound alone, so it still plays at -600.
  EXPECT_NEAR(gainOver(0.3), std::pow(10.0, -0.3), 0.002);
  ASSERT_EQ(m_stream.Restart(), 1);
  at = 0;
  // -10000 is -100 dB, a gain of 0.00001, which lies within the tolerance.
  EXPECT_NEAR(gainOver(0.3), 0.0, 0.0001);
  m_stream.SetMute(0);
  // Unmuting alone changes nothing audible; the restart applies the 0 stored while muted.
  ASSERT_EQ(m_stream.Restart(), 1);
  at = 0;
  EXPECT_NEAR(gainOver(0.3), 1.0, 0.002);
}

TEST_F(CMovieStreamTest, AMissingOrDamagedFileOpensNothingAndLeavesNothing) {
  StartDisplay(8888);
  std::filesystem::path folder = movie_test::DataFolder() / "stream-damaged";
  std::filesystem::create_directories(folder);
  std::vector<char> noise(40000);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // opened.
  std::ofstream(folder / "noise.mpg", std::ios::binary).write(noise.data(), static_cast<std::streamsize>(noise.size()));
  std::vector<std::filesystem::path> bad = {folder / "missing.mpg", folder / "noise.mpg", folder};
  if (!movie_test::SoundOnly().empty()) bad.push_back(movie_test::SoundOnly());
  Movie good = movie_test::Mpeg1Silent();
  // Counted with the display already up, so its own surfaces are not mistaken for leaks.
  int surfaces = platform::test::LiveSurfaceCount();
  for (const std::filesystem::path& path : bad) {
    // A movie open before is closed by the failed open.
    if (!good.path.empty()) {
      ASSERT_EQ(Open(good.path), 1);
    }
    EXPECT_EQ(Open(path), 0) << path;
    EXPECT_EQ(m_stream.IsOpen(), 0);
    EXPECT_EQ(m_stream.GetSurface()->GetSurface(), nullptr);
    EXPECT_EQ(platform::test::LiveMultimediaObjects(), 0) << path;
    EXPECT_EQ(platform::test::LiveSurfaceCount(), surfaces) << path;
  }
  // Without DirectDraw, or with a path longer than any file name, nothing opens either.
  if (!good.path.empty()) {
    std::string name = good.path.string();
    EXPECT_EQ(m_stream.Open(name.c_str(), nullptr), 0);
    std::string longer = std::string(300, 'a') + name;
    // More than 300 characters cannot fit the MAX_PATH buffer, so the conversion fails.
    EXPECT_EQ(m_stream.Open(longer.c_str(), GetDirectDrawManager().GetDirectDraw()), 0);
    EXPECT_EQ(platform::test::LiveMultimediaObjects(), 0);
  }
  // Everything answers "nothing" on a closed stream.
  EXPECT_EQ(m_stream.Play(), 0);
  EXPECT_EQ(m_stream.Stop(), 0);
  EXPECT_EQ(m_stream.Restart(), 0);
  EXPECT_EQ(m_stream.UpdateFrame(), 0);
  EXPECT_EQ(m_stream.ResetSample(), 0);
  m_stream.Seek(kSecond);
  EXPECT_EQ(m_stream.GetTime(), 0);
  EXPECT_EQ(m_stream.GetDuration(), 0);
}

// The second byte of 表 in CP932 is 0x5C, the backslash, so byte-wise path handling would split the
// name there.
TEST_F(CMovieStreamTest, APathInCp932FindsTheMovieWhateverTheCaseOfItsName) {
  Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  StartDisplay(8888);
  std::filesystem::path folder = movie_test::DataFolder() / std::filesystem::path(u8"ムービー");
  std::filesystem::create_directories(folder);
  // A copy left by an earlier run would otherwise make this throw.
  std::filesystem::copy_file(movie.path, folder / std::filesystem::path(u8"表.mpg"),
                             std::filesystem::copy_options::overwrite_existing);
  std::string path;
  ASSERT_TRUE(cp932::FromUtf8((folder / std::filesystem::path(u8"表.MPG")).string(), path));
  ASSERT_EQ(m_stream.Open(path.c_str(), GetDirectDrawManager().GetDirectDraw()), 1);
  EXPECT_EQ(m_stream.GetWidth(), movie.width);
}

TEST_F(CMovieStreamTest, ANewSampleDrawsTheCurrentFrameAgain) {
  Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  std::vector<double> times = movie_test::FrameTimes(movie);
  std::vector<uint8_t> reference = movie_test::ReferenceFrames(movie, "bgr0", {12});
  StartDisplay(8888);
  ASSERT_EQ(Open(movie.path), 1);
  ASSERT_EQ(m_stream.Restart(), 1);
  PlayFor(Middle(times, 12));
  ASSERT_EQ(m_stream.UpdateFrame(), 1);
  ExpectFrame(movie, reference, 0, 8888);
  CDirectDrawSurface* surface = m_stream.GetSurface();
  // Blanking the surface makes sure that a match below comes from a new drawing, not from the old
  // picture.
  std::memset(surface->Lock(), 0, static_cast<size_t>(surface->GetPitch()) * surface->GetHeight());
  surface->Unlock();
  ASSERT_EQ(m_stream.ResetSample(), 1);
  // No time has passed since the last update, yet the new sample still has to receive frame 12.
  ASSERT_EQ(m_stream.UpdateFrame(), 1);
  ExpectFrame(movie, reference, 0, 8888);
}

}  // namespace
