/*
 * Drives the movie task as the game's main loop would, against a simulated display, sound device
 * and clock. The fixture builds an app, a back buffer, a temporary game folder and a host whose
 * answers each test can set. Tests place short movies in that folder, start them, and step frames
 * by moving the clock and running the update and draw phases. Results are read from the task list,
 * surfaces, message boxes and the files left on disk. Without ffmpeg the tests that need a movie
 * skip themselves.
 */
#include "scene/movie/CMovieDxShow.h"

#include <optional>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "framework/app/CEngineStatics.h"
#include "framework/app/CQBLApp.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/testing/ArchiveTestFolder.h"
#include "platform/audio/DirectSound.h"
#include "platform/audio/TestModeAudio.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/movie/TestModeMovie.h"
#include "platform/system/HostPath.h"
#include "platform/testing/MovieTestData.h"
#include "scene/movie/CDisguisedMovie.h"
#include "scene/movie/CMovieHost.h"

namespace {

constexpr char kNoMovie[] = "ffmpeg is missing: no test movie";
// Stream times count 100 ns units, as two seconds come to about 2e7 below, so one frame is 330000.
constexpr DWORD kFrameMs = 33;

std::string Missing() { return u8"ムービーファイルが見当たりません。"_sj; }
std::string InitError() { return u8"ムービー再生で初期化エラーが発生しました。"_sj; }

// The game as the movie task sees it: a folder of files, the switch, the key picture and the
// yes/no dialog, all set by the test.
struct TestHost : CMovieHost {
  std::string base;
  int enabled = 1;
  int dialog = 0;
  int keyReadable = 1;
  std::vector<BYTE> key;
  std::vector<std::string> loaded;
  std::string GetBaseFolder() override { return base; }
  int IsMovieEnabled() override { return enabled; }
  int ReadDisguiseKey(std::vector<BYTE>* bytes) override {
    // The bytes are left untouched on failure; with keyReadable 1 an empty key is still reported
    // as read, and it is Unpack that refuses it.
    if (!keyReadable) return 0;
    *bytes = key;
    return 1;
  }
  // No picture file is read: the name is noted and a 16x16 surface made, so a test sees the load
  // by the name and by the surface being there. CreateSurface gives 0 for success, the host 1.
  int LoadSurface(CDirectDrawSurface* surface, const char* file) override {
    loaded.push_back(file);
    return surface->CreateSurface(GetDirectDrawManager().GetDirectDraw(), 16, 16, DDSCAPS_SYSTEMMEMORY,
                                  GetDirectDrawManager().GetPixelFormat()) == 0
               ? 1
               : 0;
  }
  int IsDialogRunning() override { return dialog; }
};

std::vector<uint8_t> HostBytes(const std::filesystem::path& p) { return movie_test::ReadBytes(p); }

class CMovieDxShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test mode is entered first and left last in TearDown, so the display, sound and movie
    // calls between run inside it.
    m_testMode.emplace(5000);
    platform::test::SetAudioDevicePresent(true);
    platform::test::ResetDisplay();
    ASSERT_TRUE(platform::test::SetDisplayPixelFormat(8888));
    SetApp(&m_app);
    CDirectDrawManager& manager = GetDirectDrawManager();
    ASSERT_EQ(manager.Init(nullptr, 0, 0), 0);
    ASSERT_EQ(manager.CreatePrimary(&m_primary), 0);
    ASSERT_EQ(Back()->CreateSurface(manager.GetDirectDraw(), 800, 600, DDSCAPS_SYSTEMMEMORY, 8888), 0);
    ASSERT_EQ(DirectSoundCreate(nullptr, &m_sound, nullptr), DS_OK);
    std::filesystem::create_directories(m_folder.HostPath("movie"));
    m_host.base = m_folder.SystemPath("");
    m_host.key = movie_test::ReadBytes(KeyPicture());
    m_movie.SetHost(&m_host);
    platform::test::TakeMessageBoxes();
  }
  void TearDown() override {
    // Ends a movie the test left running, so that the count of live multimedia objects below shows
    // real leaks and not an unfinished movie.
    m_movie.Stop(0);
    m_app.GetTaskList().RemoveAll();
    m_movie.GetStream().Release();
    EXPECT_EQ(platform::test::LiveMultimediaObjects(), 0);
    SetApp(nullptr);
    if (m_sound) m_sound->Release();
    Back()->Release();
    m_primary.Release();
    GetDirectDrawManager().ClearSurfaces();
    platform::test::ResetDisplay();
    m_testMode.reset();
  }
  CDirectDrawSurface* Back() { return m_app.GetDraw().GetBackBuffer(); }
  // Any file serves as the key picture; this one is a real small picture.
  static std::filesystem::path KeyPicture() {
    if (!movie_test::HaveTool("ffmpeg")) return {};
    return movie_test::Make("key-64x48.bmp",
                            "ffmpeg -v error -y -f lavfi -i color=c=red:size=64x48 -frames:v 1 -f image2 {out}");
  }
  // `movie` copied into the movie folder as `name`.
  void Place(const movie_test::Movie& movie, const std::string& name) {
    std::filesystem::copy_file(movie.path, m_folder.HostPath("movie/" + name),
                               std::filesystem::copy_options::overwrite_existing);
  }
  void PlaceDisguised(const movie_test::Movie& movie, const std::string& name) {
    std::vector<BYTE> bytes = CDisguisedMovie::Disguise(movie_test::ReadBytes(movie.path), m_host.key);
    ASSERT_FALSE(bytes.empty());
    m_folder.Write("movie/" + name, bytes);
  }
  // Every file of the base folder and its movie folder with its bytes.
  std::map<std::string, std::vector<uint8_t>> Files() {
    std::map<std::string, std::vector<uint8_t>> files;
    // Walks the whole base folder and not just the movie folder, because the scratch copy is
    // written beside it.
    for (const auto& e : std::filesystem::recursive_directory_iterator(m_folder.HostPath(""))) {
      if (e.is_regular_file()) files[e.path().lexically_relative(m_folder.HostPath("")).string()] = HostBytes(e.path());
    }
    return files;
  }
  // One frame of the main loop after the clock moved by `ms`.
  void Frame(DWORD ms = kFrameMs) {
    // The clock moves before the phases run, so the draw sees the new time: n frames after Play
    // the movie stands near n * 33 ms.
    platform::test::AdvanceAudio(ms);
    m_app.GetTaskList().RunPhase(0);
    m_app.GetTaskList().RunPhase(1);
  }
  // Frames until the movie task ends (at most `limit`): how many ran.
  int RunToEnd(int limit = 400) {
    int n = 0;
    // The limit of 400 frames, 13.2 seconds, keeps a movie that never ends from hanging the run.
    while (m_app.GetTaskList().Contains(&m_movie) && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }
  std::vector<uint8_t> Picture(CDirectDrawSurface* s, int w, int h) {
    const BYTE* p = s->Lock();
    std::vector<uint8_t> copy;
    // Rows are copied one at a time since the pitch may be wider than the picture; w * 4 takes
    // 32-bit pixels for granted.
    for (int y = 0; y < h; ++y) copy.insert(copy.end(), p + y * s->GetPitch(), p + y * s->GetPitch() + w * 4);
    s->Unlock();
    return copy;
  }
  LRESULT Click(UINT message = WM_LBUTTONUP, WPARAM key = 0) {
    // Goes through the receiver list and not straight to WndProc, so it also needs Play to have
    // registered the task. Non-zero means the message was taken; key matters for WM_KEYUP.
    return m_app.GetWindow().GetReceiverList().Dispatch(nullptr, message, key, 0);
  }

  CQBLApp m_app;
  CDirectDrawSurface m_primary;
  LPDIRECTSOUND m_sound = nullptr;
  ArchiveTestFolder m_folder;
  TestHost m_host;
  CMovieDxShow m_movie;
  std::optional<platform::test::Session> m_testMode;
};

TEST_F(CMovieDxShowTest, PlaysToItsEndAndFinishesWithTheTimeAtTheDuration) {
  // Without sound the clock is the virtual one; with sound it follows the mixer.
  for (const movie_test::Movie& movie : {movie_test::Mpeg1Silent(), movie_test::Mpeg2WithMp3()}) {
    if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
    SCOPED_TRACE(movie.path.filename().string());
    Place(movie, "op.mpg");
    ASSERT_EQ(m_movie.Play("movie\\op.mpg", 0, nullptr), 1);
    m_movie.SetVolume(-600);
    EXPECT_EQ(m_movie.GetStream().GetVolume(), -600);
    EXPECT_EQ(m_movie.IsFinished(), 0);
    EXPECT_EQ(m_movie.IsPlaying(), 1);
    EXPECT_EQ(m_movie.GetPriority(), CMovieDxShow::kPriority);
    EXPECT_EQ(m_app.GetWindow().GetReceiverList().Contains(&m_movie), 1);
    EXPECT_EQ(m_movie.IsRemoved(), 0);
    EXPECT_EQ(m_movie.GetPath(), m_host.base + "movie\\op.mpg");
    const STREAM_TIME duration = m_movie.GetDuration();
    EXPECT_NEAR(static_cast<double>(duration), 2e7, 1e6);
    STREAM_TIME last = 0;
    int frames = 0;
    // Frames are counted by hand here because each one also checks that the time never runs back
    // or past the duration. In the last round the stream is already closed and GetTime gives the
    // end that Stop noted.
    while (m_app.GetTaskList().Contains(&m_movie) && frames < 400) {
      Frame();
      ++frames;
      STREAM_TIME t = m_movie.GetTime();
      EXPECT_GE(t, last);
      EXPECT_LE(t, duration);
      last = t;
    }
    // Two seconds of 33 ms frames, and the frame that sees the end.
    EXPECT_GE(frames, 60);
    // 2000 / 33 is 60.6, so the 61st frame is the first past the end; the range leaves room for a
    // stream whose length differs a little.
    EXPECT_LE(frames, 64);
    EXPECT_EQ(m_movie.IsFinished(), 1);
    EXPECT_EQ(m_movie.IsSkipped(), 0);
    EXPECT_EQ(m_movie.GetTime(), duration);
    EXPECT_EQ(m_movie.GetDuration(), duration) << "the ended movie's length is kept with its end";
    EXPECT_EQ(m_movie.GetLink().GetFlagA(), 1);
    EXPECT_EQ(m_movie.IsRemoved(), 1);
    EXPECT_EQ(m_movie.GetStream().IsOpen(), 0);
    EXPECT_EQ(platform::test::LiveMultimediaObjects(), 0);
    EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
    // The movie's own sound reached the mixer, and only while it played.
    std::vector<int16_t> sound = platform::test::TakeAudioOutput();
    bool heard = std::any_of(sound.begin(), sound.end(), [](int16_t v) { return v != 0; });
    EXPECT_EQ(heard, movie.audio);
  }
}

TEST_F(CMovieDxShowTest, DrawsEachFrameToTheBackBufferOrToTheCallersSurface) {
  movie_test::Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  Place(movie, "op.mpg");
  // Only frame 0 is needed: the clock is not moved in this test, so each Play is compared at its
  // start.
  std::vector<uint8_t> reference = movie_test::ReferenceFrames(movie, "bgr0", {0});
  Back()->FillRect(0, 0, 800, 600, 0, 0, 255);
  Back()->ClearDirtyRect();
  ASSERT_EQ(m_movie.PlayToScreen("movie\\op.mpg"), 1);
  m_app.GetTaskList().RunPhase(1);
  // The 320x240 picture lands unscaled in the top left corner, although the blit asks for 800x600;
  // the limit of 0.5 on the mean allows for small differences in colour conversion.
  movie_test::FrameDifference d =
      movie_test::CompareFrame(Picture(Back(), 320, 240).data(), 320 * 4, reference, 0, 320, 240, 8888);
  EXPECT_LT(d.mean, 0.5);
  RECT dirty{};
  Back()->GetDirtyRect(&dirty);
  EXPECT_EQ(dirty.left, 0);
  EXPECT_EQ(dirty.top, 0);
  EXPECT_EQ(dirty.right, 800);
  EXPECT_EQ(dirty.bottom, 600);
  // Outside the movie's picture the back buffer keeps what it had.
  EXPECT_EQ(Picture(Back(), 800, 600)[(300 * 800 + 400) * 4], 255);

  // A surface of the caller's is made anew at the movie's size and takes the frames.
  CDirectDrawSurface target;
  ASSERT_EQ(target.CreateSurface(GetDirectDrawManager().GetDirectDraw(), 40, 30, DDSCAPS_SYSTEMMEMORY, 8888), 0);
  Back()->FillRect(0, 0, 800, 600, 0, 0, 255);
  ASSERT_EQ(m_movie.Play("movie\\op.mpg", 1, &target), 1);
  EXPECT_EQ(target.GetWidth(), 320);
  EXPECT_EQ(target.GetHeight(), 240);
  m_app.GetTaskList().RunPhase(1);
  d = movie_test::CompareFrame(Picture(&target, 320, 240).data(), 320 * 4, reference, 0, 320, 240, 8888);
  EXPECT_LT(d.mean, 0.5);
  EXPECT_EQ(Picture(Back(), 1, 1)[0], 255) << "the back buffer is not drawn to";

  // Left for the scene: nothing is drawn, the frame waits in the stream's surface.
  ASSERT_EQ(m_movie.Play("movie\\op.mpg", 0, nullptr), 1);
  m_app.GetTaskList().RunPhase(1);
  EXPECT_EQ(Picture(Back(), 1, 1)[0], 255);
  d = movie_test::CompareFrame(Picture(m_movie.GetStream().GetSurface(), 320, 240).data(), 320 * 4, reference, 0, 320,
                               240, 8888);
  EXPECT_LT(d.mean, 0.5);
}

TEST_F(CMovieDxShowTest, MoviesSwitchedOffPlayNothingAndAreFinishedAtOnce) {
  movie_test::Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  Place(movie, "op.mpg");
  m_host.enabled = 0;
  // Play returns before it stops or opens anything, yet stores the draw mode and sets the finished
  // flag, so a scene waiting for the end does not hang.
  EXPECT_EQ(m_movie.Play("movie\\op.mpg", 1, nullptr), 0);
  EXPECT_EQ(m_movie.IsFinished(), 1);
  EXPECT_EQ(m_movie.IsDrawToScreen(), 1);
  EXPECT_EQ(m_app.GetTaskList().Contains(&m_movie), 0);
  EXPECT_EQ(m_movie.GetStream().IsOpen(), 0);
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
}

TEST_F(CMovieDxShowTest, AMissingOrUnplayableMovieShowsItsBoxAndTheCallerGoesOn) {
  movie_test::Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  Place(movie, "op.mpg");
  // Readable, so it passes the check for a missing file, but no movie: the stream's open fails and
  // gives the init error.
  m_folder.Write("movie/bad.mpg", std::vector<uint8_t>(5000, 0x47));
  // "none.bmp" is reported as "none.mpg": with no picture of that name, Resolve falls back to the
  // plain movie, and that is the path tried last.
  struct Case {
    const char* file;
    std::string text, caption;
  } cases[] = {
      {"movie\\none.mpg", Missing(), platform::ShownPath(m_host.base + "movie\\none.mpg")},
      {"movie\\none.bmp", Missing(), platform::ShownPath(m_host.base + "movie\\none.mpg")},
      {"movie\\bad.mpg", InitError(), "ERROR.DxShow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(m_movie.Play("movie\\op.mpg", 0, nullptr), 1);
    EXPECT_EQ(m_movie.Play(c.file, 0, nullptr), 0);
    EXPECT_EQ(m_movie.IsFinished(), 1) << "a caller waiting for the movie goes on";
    EXPECT_EQ(m_movie.GetStream().IsOpen(), 0);
    EXPECT_EQ(platform::test::LiveMultimediaObjects(), 0);
    auto boxes = platform::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, c.caption);
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    // The task of the movie before ends at its next draw, and the next movie plays.
    Frame();
    EXPECT_EQ(m_app.GetTaskList().Contains(&m_movie), 0);
    ASSERT_EQ(m_movie.Play("movie\\op.mpg", 0, nullptr), 1);
    Frame();
    EXPECT_EQ(m_movie.IsPlaying(), 1);
    m_movie.Stop(0);
    Frame();
  }
}

TEST_F(CMovieDxShowTest, ADisguisedMoviePlaysThePlainMoviesFramesAndTheFolderStaysAsItWas) {
  movie_test::Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty() || m_host.key.empty()) GTEST_SKIP() << kNoMovie;
  Place(movie, "plain.mpg");
  PlaceDisguised(movie, "op.bmp");
  const auto before = Files();
  // The same frames at the same times, the plain movie first.
  std::vector<std::vector<uint8_t>> frames[2];
  const char* files[2] = {"movie\\plain.mpg", "movie\\op.bmp"};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(files[k]);
    ASSERT_EQ(m_movie.Play(files[k], 0, nullptr), 1);
    EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
    // Draws first and moves the clock after, so picture i is taken at i * 33 ms. The rounds 0, 10,
    // up to 60 give 7 pictures; the last is at 1980 ms, just inside the two seconds.
    for (int i = 0; i < 70 && m_app.GetTaskList().Contains(&m_movie); ++i) {
      m_app.GetTaskList().RunPhase(1);
      if (i % 10 == 0) frames[k].push_back(Picture(m_movie.GetStream().GetSurface(), 320, 240));
      platform::test::AdvanceAudio(kFrameMs);
    }
    EXPECT_EQ(m_movie.IsFinished(), 1);
  }
  EXPECT_EQ(m_movie.GetPath(), m_host.base + "movie\\op.bmp");
  ASSERT_EQ(frames[0].size(), 7u);
  // The frames are compared for equality and not within a tolerance, as both streams must read the
  // same bytes.
  EXPECT_TRUE(frames[0] == frames[1]);
  EXPECT_TRUE(Files() == before) << "nothing written, nothing left behind";

  // Stopped in the middle, also nothing is left.
  ASSERT_EQ(m_movie.Play("movie\\op.bmp", 0, nullptr), 1);
  Frame();
  // No frame runs after the stop: Stop itself must delete the scratch copy.
  m_movie.Stop(0);
  EXPECT_TRUE(Files() == before);
}

TEST_F(CMovieDxShowTest, ADisguisedMovieNeedsItsKeyPictureAtItsHead) {
  movie_test::Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty() || m_host.key.empty()) GTEST_SKIP() << kNoMovie;
  Place(movie, "op.bmp");  // a plain movie under the picture's name
  const auto before = Files();
  // The file exists, so there is no fallback to "op.mpg"; the failure comes from its content and
  // shows the init error box, not the missing one.
  EXPECT_EQ(m_movie.Play("movie\\op.bmp", 0, nullptr), 0);
  // From here the key cannot be read, so Unpack gives up before it opens the well-formed disguised
  // file.
  m_host.keyReadable = 0;
  PlaceDisguised(movie, "ed.bmp");
  const auto withEd = Files();
  EXPECT_EQ(m_movie.Play("movie\\ed.bmp", 0, nullptr), 0);
  auto boxes = platform::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    EXPECT_EQ(box.text, InitError());
    EXPECT_EQ(box.caption, "ERROR.DxShow");
  }
  EXPECT_EQ(m_movie.IsFinished(), 1);
  EXPECT_TRUE(Files() == withEd);
  // The one file more is "ed.bmp", placed by the test itself, so neither failed Play left a
  // scratch copy.
  EXPECT_EQ(before.size() + 1, withEd.size());
}

TEST_F(CMovieDxShowTest, APictureNameWithoutItsPictureFallsBackToThePlainMovie) {
  movie_test::Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  Place(movie, "op.mpg");
  // Only the extension is replaced and the stem keeps the caller's capitals, so the path reads
  // "OP.mpg" while the file placed is "op.mpg".
  ASSERT_EQ(m_movie.Play("movie\\OP.bmp", 0, nullptr), 1);
  EXPECT_EQ(m_movie.GetPath(), m_host.base + "movie\\OP.mpg");
  EXPECT_EQ(m_movie.GetStream().GetWidth(), 320);
}

TEST_F(CMovieDxShowTest, ClicksSkipOnlyWhatTheRulesAllow) {
  movie_test::Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  for (const char* name : {"ed2.mpg", "op.mpg"}) Place(movie, name);
  // Each row is one click or key against one rule: guard variable, loop, dialog, kind of message.
  // A blocked request must neither take the message nor move the movie to its end.
  struct Case {
    const char* file;
    int variable;  // the value of the movie's guard variable, as the game holds it
    int loop;
    int dialog;
    UINT message;
    WPARAM key;
    bool skips;
  } cases[] = {
      {"movie\\ed2.mpg", 0, 0, 0, WM_LBUTTONUP, 0, false},     {"movie\\ed2.mpg", 1, 0, 0, WM_LBUTTONUP, 0, true},
      {"movie\\op.mpg", 0, 0, 0, WM_LBUTTONUP, 0, true},       {"movie\\op.mpg", 0, 0, 0, WM_KEYUP, VK_RETURN, true},
      {"movie\\op.mpg", 0, 0, 0, WM_KEYUP, VK_ESCAPE, false},  {"movie\\op.mpg", 0, 0, 0, WM_LBUTTONDOWN, 0, false},
      {"movie\\op.mpg", 0, 1, 0, WM_LBUTTONUP, 0, false},      {"movie\\op.mpg", 0, 0, 1, WM_LBUTTONUP, 0, false},
      {"movie\\ed2.mpg", 1, 0, 1, WM_KEYUP, VK_RETURN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " variable " + std::to_string(c.variable) + " loop " + std::to_string(c.loop) +
                 " dialog " + std::to_string(c.dialog) + " message " + std::to_string(c.message));
    m_host.dialog = 0;
    ASSERT_EQ(m_movie.Play(c.file, 0, nullptr), 1);
    m_movie.SetLoop(c.loop);
    const char* guard = CMovieDxShow::SkipGuard(c.file);
    // The game's rule in short: a movie without a guard may be skipped at once, a guarded one only
    // when its variable is non-zero.
    m_movie.SetSkipAllowed(!guard || c.variable != 0);
    Frame();
    const STREAM_TIME duration = m_movie.GetDuration();
    m_host.dialog = c.dialog;
    LRESULT consumed = Click(c.message, c.key);
    EXPECT_EQ(consumed != 0, c.skips);
    EXPECT_EQ(m_movie.IsSkipped(), c.skips ? 1 : 0);
    Frame();
    EXPECT_EQ(m_movie.IsPlaying(), c.skips ? 0 : 1);
    EXPECT_EQ(m_movie.IsFinished(), c.skips ? 1 : 0);
    if (c.skips) {
      EXPECT_EQ(m_movie.GetTime(), duration);
    } else {
      // Two frames have run, about 66 ms of a two-second movie.
      EXPECT_LT(m_movie.GetTime(), duration / 2);
    }
    m_movie.Stop(0);
    Frame();
  }
}

TEST_F(CMovieDxShowTest, ASkippedMovieEndsAtItsDurationAtTheNextDraw) {
  movie_test::Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  Place(movie, "op.mpg");
  CDirectDrawSurface target;
  ASSERT_EQ(m_movie.Play("movie\\op.mpg", 1, &target), 1);
  m_movie.SetSkipAllowed(1);
  Frame();
  const STREAM_TIME duration = m_movie.GetDuration();
  // Filled after the first frame, so a change in pixel 0 can come only from the draw after the
  // skip, when Skip has cleared m_target.
  Back()->FillRect(0, 0, 800, 600, 0, 0, 255);
  EXPECT_NE(Click(), 0);
  EXPECT_EQ(m_movie.IsFinished(), 1);
  EXPECT_EQ(m_movie.GetTime(), duration);
  Frame();
  EXPECT_EQ(m_app.GetTaskList().Contains(&m_movie), 0);
  EXPECT_EQ(m_movie.GetTime(), duration);
  EXPECT_NE(Picture(Back(), 1, 1)[0], 255) << "the last draw goes to the back buffer";
}

TEST_F(CMovieDxShowTest, GuardedMoviesAreNamedByTheirBaseNameInAnyCase) {
  // The rows cover both slashes, upper case, no extension, no folder, and names that only share
  // their start with a guarded one; "ed" and "ed2x" are not "ed2".
  struct Case {
    const char* file;
    const char* guard;
  } cases[] = {{"movie\\ed2.mpg", "g_endmovie2"}, {"ED1.MPG", "g_endmovie1"},
               {"movie\\Ed3.bmp", "g_endmovie3"}, {"movie\\prologueskip.mpg", "g_prologueskip"},
               {"zapopen", "g_zapopen"},          {"movie/gameover.mpeg", "g_gameover"},
               {"movie\\ed2x.mpg", nullptr},      {"movie\\op.mpg", nullptr},
               {"movie\\ed.mpg", nullptr}};
  for (const Case& c : cases) {
    const char* guard = CMovieDxShow::SkipGuard(c.file);
    if (c.guard) {
      ASSERT_NE(guard, nullptr) << c.file;
      EXPECT_STREQ(guard, c.guard) << c.file;
    } else {
      EXPECT_EQ(guard, nullptr) << c.file;
    }
  }
}

TEST_F(CMovieDxShowTest, ALoopingMovieRestartsAtZeroAndNeverEndsByItself) {
  movie_test::Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  Place(movie, "op.mpg");
  ASSERT_EQ(m_movie.Play("movie\\op.mpg", 0, nullptr), 1);
  m_movie.SetLoop(1);
  int restarts = 0;
  STREAM_TIME last = 0;
  // 200 frames are 6.6 seconds, a bit over three runs of a two-second movie; two restarts are
  // asked for, which leaves some slack.
  for (int i = 0; i < 200; ++i) {
    Frame();
    STREAM_TIME t = m_movie.GetTime();
    // A time smaller than the last one shows the rewind; 400000 units are 40 ms, a little over one
    // frame.
    if (t < last) {
      ++restarts;
      EXPECT_LT(t, 400000) << "starts over from the beginning";
    }
    last = t;
  }
  EXPECT_GE(restarts, 2);
  EXPECT_EQ(m_movie.IsPlaying(), 1);
  EXPECT_EQ(m_movie.IsFinished(), 0);
  m_movie.Stop(0);
  // Stop(0) clears the loop flag, so the next movie does not inherit it.
  EXPECT_EQ(m_movie.GetLoop(), 0);
}

TEST_F(CMovieDxShowTest, StopAndLoadInOneFramePlaysTheNewMovie) {
  movie_test::Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  Place(movie, "op.mpg");
  Place(movie, "ed.mpg");
  ASSERT_EQ(m_movie.Play("movie\\op.mpg", 0, nullptr), 1);
  Frame();
  // The stop sets the kill flag, and no frame runs before the next Play; Begin must clear it
  // again, or the sweep in the frames below would drop the new movie.
  m_movie.Stop(0);
  ASSERT_EQ(m_movie.Play("movie\\ed.mpg", 0, nullptr), 1);
  Frame();
  Frame();
  EXPECT_EQ(m_app.GetTaskList().Contains(&m_movie), 1);
  EXPECT_EQ(m_movie.IsRemoved(), 0);
  EXPECT_EQ(m_movie.IsFinished(), 0);
  EXPECT_GT(m_movie.GetTime(), 0);
  EXPECT_EQ(m_movie.GetPath(), m_host.base + "movie\\ed.mpg");
}

TEST_F(CMovieDxShowTest, NamesOutsideTheMovieFolderAreRefused) {
  movie_test::Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  Place(movie, "op.mpg");
  // Real movies are put where some of the refused names point, so those refusals come from the
  // name and not from a missing file.
  std::filesystem::create_directories(m_folder.HostPath("movie/sub"));
  Place(movie, "sub/op.mpg");
  std::filesystem::copy_file(movie.path, m_folder.HostPath("top.mpg"));
  // Refused for "..", a slash or a colon in the name, a control character, an empty name, or a
  // start other than "movie\"; "movie/op.mpg" falls under the last, since the prefix is compared
  // with its backslash.
  for (const char* file :
       {"movie\\../top.mpg", "movie\\..\\top.mpg", "movie\\sub/op.mpg", "movie\\sub\\op.mpg", "top.mpg", "movie/op.mpg",
        "movie\\", "movie\\..", "movie\\c:op.mpg", "movie\\op\x01.mpg", "../movie/op.mpg", "\\movie\\op.mpg", ""}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(m_movie.Play(file, 0, nullptr), 0);
    EXPECT_EQ(m_movie.GetStream().IsOpen(), 0);
    EXPECT_EQ(m_app.GetTaskList().Contains(&m_movie), 0);
    auto boxes = platform::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Missing());
  }
  EXPECT_EQ(m_movie.Play(nullptr, 0, nullptr), 0);
  EXPECT_EQ(m_movie.Play("MOVIE\\op.mpg", 0, nullptr), 1) << "the folder's name in any case";
}

TEST(CMovieDxShowNames, PlainNamesHaveNoFolderAndWholeCharacters) {
  // The explicit length of 4 keeps the zero byte inside the string, which a plain literal would
  // end at. 0x95 is a lead byte: alone it has no trail byte, and 0x10 is too low to be one.
  struct Case {
    std::string name;
    bool plain;
  } cases[] = {{"op.mpg", true}, {"a.b.mpg", true},  {u8"表紙.mpg"_sj, true},  // 表 ends in the byte 0x5C
               {"", false},      {"..", false},      {"a..mpg", false},       {"a/b", false},
               {"a\\b", false},  {"c:op", false},    {"op\t.mpg", false},     {std::string("op\0x", 4), false},
               {"\x95", false},  {"\x95\x10", false}};
  for (const Case& c : cases) EXPECT_EQ(CMovieDxShow::IsPlainName(c.name), c.plain) << c.name;
}

TEST_F(CMovieDxShowTest, PauseHoldsTheTimeAndResumeGoesOn) {
  movie_test::Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  Place(movie, "op.mpg");
  ASSERT_EQ(m_movie.Play("movie\\op.mpg", 0, nullptr), 1);
  for (int i = 0; i < 10; ++i) Frame();
  m_movie.Pause();
  STREAM_TIME held = m_movie.GetTime();
  EXPECT_GT(held, 0);
  // 100 frames are 3.3 seconds, longer than the movie, so it would have ended if the time had gone
  // on.
  for (int i = 0; i < 100; ++i) Frame();
  EXPECT_EQ(m_movie.GetTime(), held);
  EXPECT_EQ(m_movie.IsPlaying(), 1);
  m_movie.Resume();
  Frame();
  EXPECT_GT(m_movie.GetTime(), held);
}

TEST_F(CMovieDxShowTest, TheOverlayLoadedBeforePlayStaysUntilTheMovieStops) {
  movie_test::Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  Place(movie, "op.mpg");
  EXPECT_EQ(m_movie.LoadOverlay("cover.png"), 1);
  ASSERT_EQ(m_host.loaded.size(), 1u);
  EXPECT_EQ(m_host.loaded[0], "cover.png");
  // This Play spends the mark set by LoadOverlay, which is why the same call below no longer keeps
  // the picture.
  ASSERT_EQ(m_movie.Play("movie\\op.mpg", 0, nullptr), 1);
  EXPECT_NE(m_movie.GetOverlaySurface()->GetSurface(), nullptr);
  // The next movie without an overlay of its own drops the old one.
  ASSERT_EQ(m_movie.Play("movie\\op.mpg", 0, nullptr), 1);
  EXPECT_EQ(m_movie.GetOverlaySurface()->GetSurface(), nullptr);
  m_movie.LoadOverlay("cover.png");
  ASSERT_EQ(m_movie.Play("movie\\op.mpg", 0, nullptr), 1);
  // Here the movie ends by itself, so the release comes from the Stop(0) in OnDraw.
  RunToEnd();
  EXPECT_EQ(m_movie.GetOverlaySurface()->GetSurface(), nullptr);
}

TEST_F(CMovieDxShowTest, DisplayChangesRenewTheSampleWithoutTakingTheMessage) {
  movie_test::Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << kNoMovie;
  Place(movie, "op.mpg");
  ASSERT_EQ(m_movie.Play("movie\\op.mpg", 0, nullptr), 1);
  // Called on the task itself, without the list: 0 means the message is not taken, and the stream
  // must stay open and keep running.
  for (UINT message : {WM_SYSCOLORCHANGE, WM_DEVMODECHANGE, WM_DISPLAYCHANGE, WM_QUERYNEWPALETTE, WM_PALETTEISCHANGING,
                       WM_PALETTECHANGED}) {
    EXPECT_EQ(m_movie.WndProc(nullptr, message, 0, 0), 0);
    EXPECT_EQ(m_movie.GetStream().IsOpen(), 1);
  }
  Frame();
  EXPECT_EQ(m_movie.IsPlaying(), 1);
  EXPECT_GT(m_movie.GetTime(), 0);
}

TEST(CFlagLink, ReleasingRaisesThePeersFlagBOnce) {
  CFlagLink a, b;
  // No peer is linked yet, so this must change nothing.
  a.Release();
  EXPECT_EQ(b.GetFlagB(), 0);
  a.Link(&b);
  a.Release();
  EXPECT_EQ(b.GetFlagB(), 1);
  EXPECT_EQ(a.GetPeer(), nullptr);
  b.SetFlagB(0);
  // The first release cleared the peer, so b's lowered flag stays down.
  a.Release();
  EXPECT_EQ(b.GetFlagB(), 0);
  a.SetFlagA(5);
  EXPECT_EQ(a.GetFlagA(), 1);
}

}  // namespace
