// The soak: the whole sample game played ten times in a row in one run of the program, each
// game on skip from the title to its ending (the routes in turn), with the configuration's
// "skip unread text too" switched on first. The heap in use, the live surfaces and the movie
// objects are taken at every return to the title: after the first games they must stand
// still. The sanitizer build's leak check runs at the process's end; the frame limit catches
// a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "tests/e2e/GameRunTest.h"
#include "RouteWalker.h"
#include "platform/audio/TestModeAudio.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/movie/TestModeMovie.h"
#include "screens/config/CConfig.h"
#include "screens/frame/LayoutRow.h"
#include "screens/title/CTitle.h"

#if defined(__SANITIZE_ADDRESS__)
#define CORVINWICK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVINWICK_ASAN 1
#endif
#endif
#if defined(CORVINWICK_ASAN)
// The sanitizer runtime's count of the bytes allocated and not yet freed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

using walker::Steps;

// The bytes of the heap the program holds now.
size_t HeapInUse() {
#if defined(CORVINWICK_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

constexpr int kGames = 10;
// The configuration's row that lets skip run over unread text, and its setting.
constexpr int kSkipUnreadRow = 15;
constexpr int kSkipUnreadSetting = 22;
// What the heap may still move by between the games once it has settled (about 10 KB over
// seven games when this was written); one picture or sound kept per game is far more.
constexpr size_t kHeapSlack = 256u << 10;

struct Figures {
  size_t heap = 0;
  int surfaces = 0;
  int movieObjects = 0;
};

class SoakTest : public GameRunTest {};

TEST_F(SoakTest, TenWholeGamesOnSkipLeaveTheHeapSurfacesAndMovieObjectsWhereTheyWere) {
  if (!UseSampleGame() || !UseSampleMovies()) GTEST_SKIP() << "the sample data is not built";
  const std::vector<walker::RoutePlan>& routes = walker::SampleRoutes();
  walker::RouteWalker w(routes[0]);
  w.WatchOpening(false);
  w.SetPace(walker::Pace::kSkip);
  std::vector<Figures> figures;
  int skipUnread = -1;
  w.OnTitleMenu([&](CGameApp& app, int games, Steps& s) {
    if (games == 0) {
      // The configuration from the title's menu: skip over unread text too.
      walker::SelectTitleItem(s, CTitle::kItemConfig);
      s.Do([](CGameApp&) { walker::Press(VK_RETURN); })
          .Until([](CGameApp& a) {
            CConfig& config = a.GetConfig();
            return config.IsOpen() && config.GetState() == CConfig::kStateRunning && a.GetTaskList().Contains(&config);
          }, "the configuration")
          .Do([](CGameApp& a) {
            const LayoutRow& r = a.GetConfig().GetRow(kSkipUnreadRow);
            platform::test::MouseMove(r.X() + r.W() / 2, r.Y() + r.H() / 2);
          })
          .Do([](CGameApp& a) {
            const LayoutRow& r = a.GetConfig().GetRow(kSkipUnreadRow);
            walker::Click(r.X() + r.W() / 2, r.Y() + r.H() / 2);
          }, 5)
          .Do([&skipUnread](CGameApp& a) {
            skipUnread = a.GetGameMain().GetSetting(kSkipUnreadSetting);
            walker::RightClick();
          })
          .Until(walker::TitleAtMenu, "the title's menu again");
    } else {
      // The test mode keeps the mixer's output for the tests to read: dropped first, it is not
      // the program's.
      platform::test::TakeAudioOutput();
      figures.push_back({HeapInUse(), platform::test::LiveSurfaceCount(), platform::test::LiveMultimediaObjects()});
    }
    if (games < kGames) {
      w.SetPlan(routes[static_cast<size_t>(games) % routes.size()]);
      w.QueueTitle(walker::TitleAction::kNewGame);
    } else {
      w.QueueTitle(walker::TitleAction::kQuit);
    }
  });
  GameRun run([&](CGameApp& app, int frame) { return w.Frame(app, frame); }, 60000);
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit()) << "the games did not end in " << run.Frames() << " frames";
  EXPECT_FALSE(w.Failed());
  EXPECT_EQ(skipUnread, 1);
  ASSERT_EQ(w.GamesEnded(), kGames);
  ASSERT_EQ(figures.size(), static_cast<size_t>(kGames));
  for (size_t i = 0; i < figures.size(); ++i) {
    std::printf("game %zu: heap %zu, surfaces %d, movie objects %d\n", i + 1, figures[i].heap, figures[i].surfaces,
                figures[i].movieObjects);
  }
  // From the third game on (each route played once), nothing grows.
  const Figures& settled = figures[2];
  for (size_t i = 3; i < figures.size(); ++i) {
    EXPECT_LE(figures[i].heap, settled.heap + kHeapSlack) << "game " << i + 1;
    EXPECT_EQ(figures[i].surfaces, settled.surfaces) << "game " << i + 1;
    EXPECT_EQ(figures[i].movieObjects, 0) << "game " << i + 1;
  }
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
  EXPECT_EQ(ErrorLogText(), "");
}

}  // namespace
