// Movies in the running program on the sample game's own movies: the opening, stored disguised,
// plays from New game to its end and the story follows; a scene's movie plays to its end; the
// movie switch, missing and refused names, the skip rules, looping and a stop and a start in one
// frame, each through the script commands as a story uses them. The movie folder is only read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GameRunTest.h"
#include "framework/image/CDirectDrawSurface.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/testing/WindowTextString.h"
#include "platform/system/HostPath.h"
#include "scene/movie/CDisguisedMovie.h"
#include "scene/movie/CMovieDxShow.h"
#include "screens/title/CTitle.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

namespace fs = std::filesystem;

// 100-nanosecond units, as the movie stream counts.
constexpr STREAM_TIME kSecond = 10000000;

uint64_t Fnv(const uint8_t* p, size_t n, uint64_t h = 1469598103934665603ull) {
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Every file under `folder` with a checksum of its bytes.
std::map<std::string, uint64_t> Checksums(const fs::path& folder) {
  std::map<std::string, uint64_t> sums;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    sums[e.path().lexically_relative(folder).string()] = Fnv(bytes.data(), bytes.size());
  }
  return sums;
}

// The files beside the archives, without the folders the game writes its data into.
std::vector<std::string> TopFiles(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

uint64_t SurfaceDigest(CDirectDrawSurface* s) {
  if (!s || !s->GetSurface()) return 0;
  const BYTE* p = s->Lock();
  if (!p) return 0;
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < s->GetHeight(); ++y) h = Fnv(p + static_cast<size_t>(y) * s->GetPitch(), s->GetWidth() * 4u, h);
  s->Unlock();
  return h;
}

// The share of the back buffer's pixels that are not black.
double LitShare(CGameApp& app) {
  CDirectDrawSurface* back = app.GetDraw().GetBackBuffer();
  const BYTE* p = back ? back->Lock() : nullptr;
  if (!p) return 0.0;
  size_t lit = 0;
  for (int y = 0; y < 600; y += 4) {
    for (int x = 0; x < 800; x += 4) {
      const BYTE* px = p + static_cast<size_t>(y) * back->GetPitch() + static_cast<size_t>(x) * 4;
      if (px[0] > 16 || px[1] > 16 || px[2] > 16) ++lit;
    }
  }
  back->Unlock();
  return static_cast<double>(lit) / (200.0 * 150.0);
}

void Release(int x, int y) {
  platform::test::MouseButton(0, true, x, y);
  platform::test::MouseButton(0, false, x, y);
}

std::string Missing() { return u8"ムービーファイルが見当たりません。"_sj; }

// The game waits for a click with all of the current window's text shown.
bool AtWholeMessage(CGameMain& game) {
  const WindowTextState* text = game.GetWindowText(-1);
  return game.IsClickWait() && text && text->count > 0 && text->revealIndex > text->count - 1;
}

// A run as a list of stages: each stage is called every frame until it answers true, then the
// next one starts in the following frame; the run ends after the last.
class Stages {
 public:
  using Step = std::function<bool(CGameApp& app)>;
  Stages& Then(std::string name, Step step) {
    m_steps.push_back({std::move(name), std::move(step)});
    return *this;
  }
  // Frames that pass without a check.
  Stages& Wait(int frames) {
    auto left = std::make_shared<int>(frames);
    return Then("wait", [left](CGameApp&) { return (*left)-- <= 0; });
  }
  GameRun::FrameHandler Handler() {
    return [this](CGameApp& app, int) {
      if (m_next >= m_steps.size()) return false;
      if (m_steps[m_next].step(app)) ++m_next;
      return m_next < m_steps.size();
    };
  }
  bool Done() const { return m_next >= m_steps.size(); }
  std::string Current() const { return Done() ? "done" : m_steps[m_next].name; }

 private:
  struct Entry {
    std::string name;
    Step step;
  };
  std::vector<Entry> m_steps;
  size_t m_next = 0;
};

class MovieTest : public GameRunTest {
 protected:
  // The sample game's archives and movie folder in the start-up folder; false when they are
  // not built. `script`, when given, is the story New game starts instead of the sample's.
  bool UseSampleGame(const char* script = nullptr) {
    const fs::path data = CORVINWICK_SAMPLE_DATA_DIR;
    if (!fs::exists(data / "sys.arc") || !fs::exists(data / "movie")) return false;
    for (const auto& entry : fs::directory_iterator(data)) {
      if (entry.path().extension() == ".arc") {
        fs::copy_file(entry.path(), m_files.HostPath(entry.path().filename().string()),
                      fs::copy_options::overwrite_existing);
      }
    }
    fs::copy(data / "movie", m_files.HostPath("movie"), fs::copy_options::recursive);
    if (script) {
      EXPECT_TRUE(m_files.WriteArchive("msg.arc", {{"main.txt", GameArchiveFixture::ToBytes(script)}}));
    }
    return true;
  }
  // A copy of the sample's scene movie under another name, as the guarded movies are named.
  void CopyMovie(const std::string& name) {
    fs::copy_file(m_files.HostPath("movie/ev_lantern.mpg"), m_files.HostPath(name),
                  fs::copy_options::overwrite_existing);
  }
  fs::path Movies() const { return m_files.HostPath("movie"); }

  // The stages from the start to the first frame of the story: the opening skipped by a
  // release, New game chosen in the title menu.
  static void NewGame(Stages& stages) {
    auto frame = std::make_shared<int>(0);
    stages
        .Then("title menu",
              [frame](CGameApp& app) {
                if (++*frame == 3) platform::test::MouseButton(0, false, 5, 5);
                CTitle& title = app.GetTitle();
                if (title.GetState() != CTitle::kStateMenu || !app.GetTaskList().Contains(&title)) return false;
                if (title.GetSelection() == CTitle::kItemNewGame) return true;
                if (*frame % 4 == 0) {
                  platform::test::Key(VK_DOWN, true);
                  platform::test::Key(VK_DOWN, false);
                }
                return false;
              })
        .Then("new game",
              [](CGameApp&) {
                platform::test::Key(VK_RETURN, true);
                platform::test::Key(VK_RETURN, false);
                return true;
              })
        .Then("game started", [](CGameApp& app) { return app.GetGameMain().IsGameStarted() == 1; });
  }
  // Clicks until the window shows the message `text` whole.
  static Stages::Step MessageShows(std::string text) {
    auto frame = std::make_shared<int>(0);
    return [text, frame](CGameApp& app) {
      CGameMain& game = app.GetGameMain();
      const bool shows = AtWholeMessage(game) && WindowTextString(game.GetWindowText(-1)) == text;
      if (!shows && AtWholeMessage(game) && ++*frame % 5 == 0) Release(400, 500);
      return shows;
    };
  }
  void Run(Stages& stages) {
    GameRun run(stages.Handler(), 4000);
    ASSERT_EQ(run.Run(), 1);
    EXPECT_FALSE(run.HitLimit()) << "stopped at stage " << stages.Current();
    EXPECT_TRUE(stages.Done()) << stages.Current();
  }
};

// What a test keeps of one movie as it plays: its times frame by frame and what each showed.
struct Playback {
  std::string path;
  STREAM_TIME duration = 0;
  std::vector<std::pair<STREAM_TIME, uint64_t>> frames;
  int restarts = 0;
  double lit = 0.0;
};

// Records the movie until it is no longer playing.
Stages::Step Watch(Playback* out) {
  return [out](CGameApp& app) {
    CMovieDxShow& movie = app.GetMovie();
    if (!movie.IsPlaying()) return true;
    if (out->frames.empty()) {
      out->path = movie.GetPath();
      out->duration = movie.GetDuration();
    }
    const STREAM_TIME t = movie.GetTime();
    EXPECT_LE(t, out->duration);
    if (!out->frames.empty() && t < out->frames.back().first) ++out->restarts;
    out->frames.push_back({t, SurfaceDigest(movie.GetStream().GetSurface())});
    if (t > out->duration / 2 && out->lit == 0.0) out->lit = LitShare(app);
    return false;
  };
}

// Advances from a shown message until the next movie plays.
Stages::Step MovieStarts() {
  auto frame = std::make_shared<int>(0);
  return [frame](CGameApp& app) {
    if (app.GetMovie().IsPlaying()) return true;
    if (AtWholeMessage(app.GetGameMain()) && ++*frame % 5 == 0) Release(400, 500);
    return false;
  };
}

TEST_F(MovieTest, TheOpeningPlaysDisguisedToItsEndThenTheStoryGoesOnAndTheFolderStaysAsItWas) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  const auto before = Checksums(Movies());
  ASSERT_EQ(before.count("op.bmp"), 1u);
  const auto files = TopFiles(m_files.HostPath(""));
  Playback opening;
  Stages stages;
  NewGame(stages);
  stages.Then("movie starts", [](CGameApp& app) { return app.GetMovie().IsPlaying() == 1; })
      .Then("movie plays", Watch(&opening))
      .Then("movie ended",
            [&](CGameApp& app) {
              CMovieDxShow& movie = app.GetMovie();
              EXPECT_EQ(movie.IsFinished(), 1);
              EXPECT_EQ(movie.IsSkipped(), 0);
              EXPECT_EQ(movie.GetTime(), movie.GetDuration());
              EXPECT_EQ(app.GetTaskList().Contains(&movie), 0);
              return true;
            })
      .Then("the story's first message", [](CGameApp& app) { return AtWholeMessage(app.GetGameMain()); });
  Run(stages);
  EXPECT_NE(opening.path.find("movie\\op.bmp"), std::string::npos) << opening.path;
  EXPECT_NEAR(static_cast<double>(opening.duration), 6.0 * kSecond, 0.2 * kSecond);
  // Six seconds of 30 frames each.
  EXPECT_GE(opening.frames.size(), 170u);
  EXPECT_LE(opening.frames.size(), 190u);
  EXPECT_EQ(opening.restarts, 0);
  EXPECT_GT(opening.lit, 0.9) << "the opening's picture was on the screen";
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
  EXPECT_TRUE(Checksums(Movies()) == before) << "the movie folder is only read";
  EXPECT_EQ(TopFiles(m_files.HostPath("")), files) << "nothing is left beside the game's files";
}

TEST_F(MovieTest, TheDisguisedOpeningShowsTheFramesOfItsPlainMovie) {
  if (!UseSampleGame(u8"<ImageMovieLoad op.mpg>\r\n一<KW><WinClear>\r\n<ImageMovieLoad op.bmp>\r\n二<KW>\r\n"_sj)) {
    GTEST_SKIP() << "the sample data is not built";
  }
  std::map<std::string, uint64_t> before;
  Playback runs[2];
  Stages stages;
  stages.Then("the plain movie", [&](CGameApp& app) {
    // The plain movie read back from the disguised one with the game's own key picture.
    BYTE* key = nullptr;
    DWORD size = 0;
    EXPECT_EQ(app.ReadFile(u8"鍵.bmp"_sj, CGameApp::kDataArchive, &key, &size), 1);
    std::vector<BYTE> bytes(key, key + size);
    CGameApp::FreeBuffer(&key);
    CDisguisedMovie disguised;
    const std::string folder = app.GetBaseFolder() + "movie\\";
    EXPECT_EQ(disguised.Open((folder + "op.bmp").c_str(), bytes), CDisguisedMovie::kOk);
    EXPECT_EQ(disguised.CopyTo((folder + "op.mpg").c_str()), CDisguisedMovie::kOk);
    before = Checksums(Movies());
    return true;
  });
  NewGame(stages);
  stages.Then("plain starts", [](CGameApp& app) { return app.GetMovie().IsPlaying() == 1; })
      .Then("plain plays", Watch(&runs[0]))
      .Then("first message", MessageShows(u8"一"_sj))
      .Then("disguised starts", MovieStarts())
      .Then("disguised plays", Watch(&runs[1]))
      .Then("second message", MessageShows(u8"二"_sj));
  Run(stages);
  EXPECT_NE(runs[0].path.find("movie\\op.mpg"), std::string::npos);
  EXPECT_NE(runs[1].path.find("movie\\op.bmp"), std::string::npos);
  EXPECT_EQ(runs[0].duration, runs[1].duration);
  // The game's frames fall on the movies' frames at other phases in the two runs, so a frame of
  // one may be passed over in the other; but every picture the disguised movie showed is one
  // of the plain movie's, and they showed nearly all the same pictures.
  std::set<uint64_t> plain, disguised;
  for (const auto& frame : runs[0].frames) plain.insert(frame.second);
  for (const auto& frame : runs[1].frames) disguised.insert(frame.second);
  size_t shared = 0;
  for (uint64_t digest : disguised) shared += plain.count(digest);
  EXPECT_GE(disguised.size(), 150u) << "a picture for nearly every frame of six seconds";
  EXPECT_EQ(shared, disguised.size());
  EXPECT_GE(shared * 100, plain.size() * 95) << shared << " of " << plain.size();
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
  EXPECT_TRUE(Checksums(Movies()) == before);
}

TEST_F(MovieTest, ASceneMoviePlaysToItsEndAndTheScriptGoesOnAfterIt) {
  if (!UseSampleGame(u8"<ImageMovieLoad ev_lantern.mpg>\r\n灯籠<KW>\r\n"_sj)) GTEST_SKIP() << "the sample data is not built";
  Playback lanterns;
  Stages stages;
  NewGame(stages);
  stages.Then("movie starts", [](CGameApp& app) { return app.GetMovie().IsPlaying() == 1; })
      .Then("movie plays",
            [&](CGameApp& app) {
              EXPECT_EQ(app.GetGameMain().IsMovieWait(), 1);
              EXPECT_FALSE(app.GetGameMain().IsClickWait()) << "the text after the movie waits for it";
              return Watch(&lanterns)(app);
            })
      .Then("movie ended",
            [](CGameApp& app) {
              EXPECT_EQ(app.GetMovie().IsFinished(), 1);
              EXPECT_EQ(app.GetMovie().GetTime(), app.GetMovie().GetDuration());
              return true;
            })
      .Then("the message after it", MessageShows(u8"灯籠"_sj));
  Run(stages);
  EXPECT_NE(lanterns.path.find("movie\\ev_lantern.mpg"), std::string::npos);
  EXPECT_NEAR(static_cast<double>(lanterns.duration), 3.0 * kSecond, 0.2 * kSecond);
  EXPECT_GE(lanterns.frames.size(), 85u);
  EXPECT_LE(lanterns.frames.size(), 95u);
  EXPECT_GT(lanterns.lit, 0.9);
  // Lanterns rise: the picture changes as the movie plays.
  size_t changes = 0;
  for (size_t i = 1; i < lanterns.frames.size(); ++i) changes += lanterns.frames[i].second != lanterns.frames[i - 1].second;
  EXPECT_GE(changes, 60u);
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
}

TEST_F(MovieTest, WithMoviesSwitchedOffTheScriptGoesOnAtOnce) {
  if (!UseSampleGame(u8"<ImageMovieLoad ev_lantern.mpg>\r\n次<KW>\r\n"_sj)) GTEST_SKIP() << "the sample data is not built";
  m_files.WriteFile("movie.ini", GameArchiveFixture::ToBytes("off\r\n"));
  Stages stages;
  NewGame(stages);
  int frames = 0;
  stages.Then("the message after the movie", [&](CGameApp& app) {
    EXPECT_EQ(app.GetMovie().IsPlaying(), 0);
    EXPECT_EQ(app.GetTaskList().Contains(&app.GetMovie()), 0);
    ++frames;
    return AtWholeMessage(app.GetGameMain());
  });
  Run(stages);
  // The fade into the scene and the text's own fade-in, not the movie's three seconds.
  EXPECT_LT(frames, 60);
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
}

TEST_F(MovieTest, AMissingMovieShowsItsBoxANameOutsideTheFolderIsRefusedAndTheScriptGoesOn) {
  if (!UseSampleGame(u8"<ImageMovieLoad none.mpg>\r\n一<KW><WinClear>\r\n<ImageMovieLoad none.bmp>\r\n二<KW><WinClear>\r\n<ImageMovieLoad ../ev_lantern.mpg>\r\n三<KW><WinClear>\r\n<ImageMovieLoad sub/ev_lantern.mpg>\r\n四<KW>\r\n"_sj)) {
    GTEST_SKIP() << "the sample data is not built";
  }
  // Files the refused names would reach.
  CopyMovie("ev_lantern.mpg");
  fs::create_directories(Movies() / "sub");
  CopyMovie("movie/sub/ev_lantern.mpg");
  struct Case {
    const char* message;
    const char* shownAs;  // the caption's file under the movie folder, or null: not checked
  } cases[] = {{u8"一"_sj, "none.mpg"}, {u8"二"_sj, "none.mpg"}, {u8"三"_sj, nullptr}, {u8"四"_sj, nullptr}};
  Stages stages;
  NewGame(stages);
  for (const Case& c : cases) {
    const std::string message = c.message;
    Stages::Step shows = MessageShows(message);
    stages.Then(std::string("message ") + c.message, [&, message, shows](CGameApp& app) {
      EXPECT_EQ(app.GetMovie().IsPlaying(), 0);
      if (!shows(app)) return false;
      auto boxes = platform::test::TakeMessageBoxes();
      EXPECT_EQ(boxes.size(), 1u) << message;
      if (boxes.empty()) return true;
      EXPECT_EQ(boxes[0].text, Missing());
      EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
      if (c.shownAs) {
        EXPECT_EQ(boxes[0].caption, platform::ShownPath(app.GetBaseFolder() + "movie\\" + c.shownAs));
      }
      EXPECT_EQ(app.GetMovie().IsFinished(), 1);
      EXPECT_EQ(app.GetMovie().GetStream().IsOpen(), 0);
      // The runner waited for the movie and took it as finished.
      EXPECT_EQ(app.GetGameMain().IsMovieWait(), 0);
      return true;
    });
  }
  Run(stages);
}

TEST_F(MovieTest, AClickSkipsOnlyTheMoviesTheRulesAllow) {
  if (!UseSampleGame(u8"<ImageMovieLoad ed2.mpg>\r\n一<KW><WinClear>\r\n<Mov g_endmovie2,1>\r\n<ImageMovieLoad ed2.mpg>\r\n二<KW><WinClear>\r\n<ImageMovieLoad ev_lantern.mpg,Loop>\r\n三<KW><WinClear>\r\n<ImageMovieLoad ed1.mpg>\r\n四<KW><WinClear>\r\n<ImageMovieLoad ev_lantern.mpg>\r\n五<KW>\r\n"_sj)) {
    GTEST_SKIP() << "the sample data is not built";
  }
  CopyMovie("movie/ed1.mpg");
  CopyMovie("movie/ed2.mpg");
  struct Case {
    const char* what;
    const char* message;  // the text after the movie
    bool loop;
    bool dialog;  // the yes/no dialog is open at the click
    bool skips;
  } cases[] = {
      {"ed2 while g_endmovie2 is 0", u8"一"_sj, false, false, false},
      {"ed2 once g_endmovie2 is 1", u8"二"_sj, false, false, true},
      {"a looping movie", u8"三"_sj, true, false, false},
      {"ed1 while g_endmovie1 is 0", u8"四"_sj, false, false, false},
      {"a movie while the dialog is open", u8"五"_sj, false, true, false},
  };
  Stages stages;
  NewGame(stages);
  for (const Case& c : cases) {
    auto restarts = std::make_shared<int>(0);
    auto last = std::make_shared<STREAM_TIME>(0);
    stages.Then(std::string(c.what) + ": starts", MovieStarts()).Wait(10);
    if (c.dialog) {
      stages.Then("the dialog opens", [](CGameApp& app) {
        EXPECT_EQ(app.GetYesNo().Ask(CYesNoManager::kQuestionTitle), 1);
        return true;
      }).Wait(3);
    }
    stages
        .Then(std::string(c.what) + ": click",
              [c](CGameApp& app) {
                if (c.dialog) {
                  EXPECT_EQ(app.GetYesNo().IsOpen(), 1);
                }
                Release(c.dialog ? 5 : 400, c.dialog ? 5 : 300);
                return true;
              })
        .Wait(3)
        .Then(std::string(c.what) + ": after the click", [c](CGameApp& app) {
          CMovieDxShow& movie = app.GetMovie();
          EXPECT_EQ(movie.GetLoop(), c.loop ? 1 : 0) << c.what;
          EXPECT_EQ(movie.IsSkipped(), c.skips ? 1 : 0) << c.what;
          EXPECT_EQ(movie.IsPlaying(), c.skips ? 0 : 1) << c.what;
          if (c.skips) {
            EXPECT_EQ(movie.IsFinished(), 1);
            EXPECT_EQ(movie.GetTime(), movie.GetDuration());
          } else {
            EXPECT_LT(movie.GetTime(), movie.GetDuration() / 2) << c.what;
          }
          return true;
        });
    if (c.dialog) {
      // The same click once the dialog is closed skips it.
      stages.Then("the dialog closes", [](CGameApp& app) {
        app.GetYesNo().Close();
        return true;
      }).Wait(3);
      stages.Then("click without the dialog", [](CGameApp&) {
        Release(400, 300);
        return true;
      }).Wait(3);
      stages.Then("skipped", [](CGameApp& app) {
        EXPECT_EQ(app.GetMovie().IsSkipped(), 1);
        EXPECT_EQ(app.GetMovie().IsPlaying(), 0);
        return true;
      });
    } else if (c.loop) {
      // The looping movie starts over at its beginning and goes on until it is stopped.
      stages.Then("loops twice", [restarts, last](CGameApp& app) {
        CMovieDxShow& movie = app.GetMovie();
        EXPECT_EQ(movie.IsPlaying(), 1);
        EXPECT_EQ(movie.IsFinished(), 0);
        const STREAM_TIME t = movie.GetTime();
        if (t < *last) {
          ++*restarts;
          EXPECT_LT(t, kSecond / 10) << "starts over at 0";
        }
        *last = t;
        return *restarts == 2;
      });
    }
    if (!c.skips && !c.dialog) {
      stages.Then("stopped", [](CGameApp& app) {
        EXPECT_EQ(app.GetGameMain().ExecCommand("<ImageMovieStop>"), CGameMain::kStepContinue);
        return true;
      });
    }
    stages.Then(std::string(c.what) + ": the message after it", MessageShows(c.message));
  }
  Run(stages);
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
}

TEST_F(MovieTest, AStopAndANewMovieInOneFramePlayTheNewMovieToItsEnd) {
  if (!UseSampleGame(u8"<ImageMovieLoad ev_lantern.mpg>\r\n一<KW>\r\n"_sj)) GTEST_SKIP() << "the sample data is not built";
  CopyMovie("movie/ed3.mpg");
  Playback next;
  Stages stages;
  NewGame(stages);
  stages.Then("the first starts", MovieStarts())
      .Wait(10)
      .Then("stop and load",
            [](CGameApp& app) {
              CGameMain& game = app.GetGameMain();
              EXPECT_EQ(game.ExecCommand("<ImageMovieStop>"), CGameMain::kStepContinue);
              EXPECT_EQ(game.ExecCommand("<ImageMovieLoad ed3.mpg>"), CGameMain::kStepMovie);
              return true;
            })
      .Wait(3)
      .Then("the new movie plays",
            [](CGameApp& app) {
              CMovieDxShow& movie = app.GetMovie();
              EXPECT_EQ(app.GetTaskList().Contains(&movie), 1);
              EXPECT_EQ(movie.IsRemoved(), 0);
              EXPECT_EQ(movie.IsFinished(), 0);
              EXPECT_GT(movie.GetTime(), 0);
              EXPECT_LT(movie.GetTime(), kSecond / 2) << "from its beginning";
              EXPECT_STREQ(app.GetGameMain().GetMovieRecord().file, "movie\\ed3.mpg");
              return true;
            })
      .Then("to its end", Watch(&next))
      .Then("ended",
            [](CGameApp& app) {
              EXPECT_EQ(app.GetMovie().GetTime(), app.GetMovie().GetDuration());
              return true;
            })
      .Then("the message after it", MessageShows(u8"一"_sj));
  Run(stages);
  EXPECT_NE(next.path.find("movie\\ed3.mpg"), std::string::npos);
  EXPECT_GE(next.frames.size(), 80u);
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
}

}  // namespace
