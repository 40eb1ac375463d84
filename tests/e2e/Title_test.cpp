// The title screen in the running program on the sample game's own data: the opening along
// its timeline, a click that skips to the menu, the variant, the menu keys, the special menu
// and the quit question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameRunTest.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "platform/mm/Time.h"
#include "screens/title/CTitle.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

class TitleTest : public GameRunTest {};

// One stretch of the opening during which the title waited out a transition.
struct Phase {
  int state = 0;  // the state the title comes back at
  DWORD length = 0;
};

std::string ChannelFile(CGameMain& game, int channel) {
  CSoundProcess* sound = game.GetSystemChannel(channel);
  return sound && sound->GetFileName() ? sound->GetFileName() : "";
}

void Press(UINT key) {
  platform::test::Key(key, true);
  platform::test::Key(key, false);
}

// Watches the title frame by frame: each time it leaves the task list for a transition and
// comes back, the phase's length on the clock and the state it came back at.
class PhaseWatch {
 public:
  void See(CGameApp& app) {
    const bool listed = app.GetTaskList().Contains(&app.GetTitle()) != 0;
    const DWORD now = timeGetTime();
    if (m_listed && !listed) m_start = m_lastListedAt;
    if (!m_listed && listed && m_seen) phases.push_back({app.GetTitle().GetState(), now - m_start});
    if (listed) m_lastListedAt = now;
    m_listed = listed;
    m_seen = true;
  }
  std::vector<Phase> phases;

 private:
  bool m_listed = false;
  bool m_seen = false;
  DWORD m_start = 0;
  DWORD m_lastListedAt = 0;
};

// The real lengths of the opening's 500, 2000, 500 and 10000 ms, then the title picture's and
// the menu's 500 ms: each phase is seen ending in the first frame after that time.
TEST_F(TitleTest, BootWithoutInputReachesTheMenuAlongTheTimelineWithTheMusicLooping) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  PhaseWatch watch;
  int variant = 0;
  std::string brandVoice;
  bool checkedMenu = false;
  GameRun run([&](CGameApp& app, int) {
    CTitle& title = app.GetTitle();
    CGameMain& game = app.GetGameMain();
    watch.See(app);
    if (title.GetState() == CTitle::kStateWarning && brandVoice.empty()) {
      variant = title.GetVariant();
      brandVoice = ChannelFile(game, 4 + variant);
      EXPECT_EQ(game.IsSystemSoundPlaying(4 + variant), 1);
      // The music waits for the menu.
      EXPECT_EQ(game.IsSystemSoundPlaying(CTitle::kMusicChannel), 0);
    }
    if (title.GetState() == CTitle::kStateMenu && app.GetTaskList().Contains(&title)) {
      checkedMenu = true;
      CSoundProcess* music = game.GetSystemChannel(CTitle::kMusicChannel);
      EXPECT_EQ(ChannelFile(game, CTitle::kMusicChannel), "BGM_001.ogg");
      EXPECT_EQ(music->IsPlaying(), 1);
      EXPECT_EQ(music->IsLooping(), 1);
      EXPECT_EQ(ChannelFile(game, 4 + variant), "title_v" + std::to_string(variant) + ".ogg");
      EXPECT_EQ(title.GetMenuKind(), CTitle::kTitleMenu);
      return false;
    }
    return true;
  });
  ASSERT_EQ(run.Run(), 1);
  ASSERT_FALSE(run.HitLimit());
  EXPECT_TRUE(checkedMenu);
  ASSERT_GE(variant, 1);
  ASSERT_LE(variant, 4);
  EXPECT_EQ(brandVoice, "brand_v" + std::to_string(variant) + ".ogg");
  const std::vector<std::pair<int, DWORD>> expected = {
      {CTitle::kStateBrandVoice, 255},   {CTitle::kStateWarning, 1785},  {CTitle::kStateWarningHold, 255},
      {CTitle::kStateTitlePicture, 9945}, {CTitle::kStateMenuFade, 255}, {CTitle::kStateMusic, 255}};
  ASSERT_EQ(watch.phases.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(watch.phases[i].state, expected[i].first) << i;
    // Never early, and within one frame period of the real length: far from the nominal one.
    EXPECT_GE(watch.phases[i].length, expected[i].second) << i;
    EXPECT_LE(watch.phases[i].length, expected[i].second + 40) << i;
  }
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
}

// A click while the warning is held: the menu fades in at once, and the music and the title
// voice still start.
TEST_F(TitleTest, AClickDuringTheWarningGoesStraightToTheMenuWithItsMusicAndVoice) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  PhaseWatch watch;
  DWORD clickedAt = 0, menuAt = 0;
  bool done = false;
  GameRun run([&](CGameApp& app, int) {
    CTitle& title = app.GetTitle();
    CGameMain& game = app.GetGameMain();
    watch.See(app);
    if (title.GetState() == CTitle::kStateTitlePicture && clickedAt == 0 && watch.phases.size() == 3) {
      // The warning has faded in and is held.
      clickedAt = timeGetTime();
      platform::test::MouseButton(0, true, 5, 5);
      platform::test::MouseButton(0, false, 5, 5);
    }
    if (title.GetState() == CTitle::kStateMenu && app.GetTaskList().Contains(&title)) {
      menuAt = timeGetTime();
      EXPECT_EQ(ChannelFile(game, CTitle::kMusicChannel), "BGM_001.ogg");
      EXPECT_EQ(game.IsSystemSoundPlaying(CTitle::kMusicChannel), 1);
      const int n = title.GetVariant();
      EXPECT_EQ(ChannelFile(game, 4 + n), "title_v" + std::to_string(n) + ".ogg");
      EXPECT_EQ(game.IsSystemSoundPlaying(4 + n), 1);
      done = true;
      return false;
    }
    return true;
  });
  ASSERT_EQ(run.Run(), 1);
  ASSERT_TRUE(done);
  ASSERT_NE(clickedAt, 0u);
  // No wait of 9945 ms: the click ended it, then the menu's one fade.
  EXPECT_LT(menuAt - clickedAt, 1000u);
  // The warning's hold ended by the click, then the menu's fade; no fade of the title picture
  // of its own between them.
  ASSERT_EQ(watch.phases.size(), 5u);
  EXPECT_EQ(watch.phases[3].state, CTitle::kStateTitlePicture);
  EXPECT_LT(watch.phases[3].length, 1000u);
  EXPECT_EQ(watch.phases[4].state, CTitle::kStateMusic);
  EXPECT_GE(watch.phases[4].length, 255u);
}

// The variant over many seeds of the clock start, each skipped to the menu at once: 1 to 4,
// never 5, and the same after returning from a game.
TEST_F(TitleTest, TheVariantIsOneToFourAndStaysAfterReturningFromAGame) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  std::vector<int> seen;
  for (DWORD start = 1000; start < 1000 + 16 * 7919; start += 7919) {
    platform::test::Reset();
    platform::test::SetClock(start);
    int variant = -1;
    int phase = 0;
    GameRun run([&](CGameApp& app, int frame) {
      CTitle& title = app.GetTitle();
      CGameMain& game = app.GetGameMain();
      const bool listed = app.GetTaskList().Contains(&title) != 0;
      if (frame == 3) platform::test::MouseButton(0, false, 5, 5);
      if (phase == 0 && title.GetState() == CTitle::kStateMenu && listed) {
        variant = title.GetVariant();
        EXPECT_EQ(game.StartGame("main.txt", nullptr), 1);
        EXPECT_EQ(game.ReturnToTitle(), 1);
        phase = 1;
      } else if (phase == 1 && title.GetState() == CTitle::kStateMenu && listed) {
        EXPECT_EQ(title.GetMode(), CTitle::kMenu);
        EXPECT_EQ(title.GetVariant(), variant);
        return false;
      }
      return true;
    }, 2000);
    ASSERT_EQ(run.Run(), 1);
    ASSERT_FALSE(run.HitLimit()) << start;
    EXPECT_GE(variant, 1) << start;
    EXPECT_LE(variant, 4) << start;
    seen.push_back(variant);
  }
  // Not one value for every start: the variant is drawn.
  bool differs = false;
  for (int v : seen) differs = differs || v != seen.front();
  EXPECT_TRUE(differs);
}

// A run that skips the opening and then takes the steps given once the menu shows.
void RunAtMenu(const std::vector<std::function<void(CGameApp&)>>& steps, int framesBetween = 3) {
  size_t next = 0;
  int wait = 0;
  GameRun run([&](CGameApp& app, int frame) {
    CTitle& title = app.GetTitle();
    if (frame == 3) platform::test::MouseButton(0, false, 5, 5);
    if (title.GetState() != CTitle::kStateMenu) return true;
    if (wait > 0) {
      --wait;
      return true;
    }
    if (next == steps.size()) return false;
    steps[next++](app);
    wait = framesBetween;
    return true;
  });
  EXPECT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
  EXPECT_EQ(next, steps.size());
}

// Before clearing: four items, the fourth the quit button; the keys go round those only.
TEST_F(TitleTest, BeforeClearingTheArrowsCycleOverTheFourItemsOnly) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  std::vector<int> down, up;
  std::vector<std::function<void(CGameApp&)>> steps;
  steps.push_back([](CGameApp& app) {
    EXPECT_EQ(app.GetTitle().IsCleared(), 0);
    EXPECT_EQ(app.GetTitle().GetSelection(), 0);
    Press(VK_DOWN);
  });
  for (int i = 0; i < 5; ++i) {
    steps.push_back([&down, i](CGameApp& app) {
      down.push_back(app.GetTitle().GetSelection());
      Press(i < 4 ? VK_DOWN : VK_UP);
    });
  }
  for (int i = 0; i < 4; ++i) {
    steps.push_back([&up](CGameApp& app) {
      up.push_back(app.GetTitle().GetSelection());
      Press(VK_UP);
    });
  }
  steps.push_back([&](CGameApp& app) {
    up.push_back(app.GetTitle().GetSelection());
    EXPECT_EQ(app.GetTitle().GetMenuKind(), CTitle::kTitleMenu);
  });
  RunAtMenu(steps);
  EXPECT_EQ(down, (std::vector<int>{1, 2, 3, 5, 1}));
  EXPECT_EQ(up, (std::vector<int>{5, 3, 2, 1, 5}));
}

// The special menu once cleared: its own four items under the keys, the right click back to
// the title menu; in the title menu the right click changes nothing.
TEST_F(TitleTest, ARightClickLeavesTheSpecialMenuAndDoesNothingInTheTitleMenu) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  std::vector<int> special;
  std::vector<std::function<void(CGameApp&)>> steps;
  steps.push_back([](CGameApp&) {
    platform::test::MouseButton(1, true, 5, 5);
    platform::test::MouseButton(1, false, 5, 5);
  });
  steps.push_back([](CGameApp& app) {
    EXPECT_EQ(app.GetTitle().GetMenuKind(), CTitle::kTitleMenu);
    EXPECT_EQ(app.GetTitle().GetState(), CTitle::kStateMenu);
    Press(VK_DOWN);
  });
  steps.push_back([](CGameApp& app) {
    EXPECT_EQ(app.GetTitle().GetMenuKind(), CTitle::kTitleMenu);
    EXPECT_EQ(app.GetTitle().GetSelection(), 1);
    NumberVariable* clear = app.GetVariableManager().FindNumber("g_clear");
    ASSERT_NE(clear, nullptr);
    clear->value = 1;
    app.GetGameMain().ReturnToTitle();
  });
  steps.push_back([](CGameApp& app) {
    EXPECT_EQ(app.GetTitle().IsCleared(), 1);
    for (int i = 0; i < 4; ++i) Press(VK_DOWN);
  });
  steps.push_back([](CGameApp& app) {
    EXPECT_EQ(app.GetTitle().GetSelection(), CTitle::kItemSpecial);
    Press(VK_RETURN);
  });
  steps.push_back([&](CGameApp& app) {
    EXPECT_EQ(app.GetTitle().GetMenuKind(), CTitle::kSpecial);
    for (int i = 0; i < 5; ++i) Press(VK_DOWN);
  });
  steps.push_back([&](CGameApp& app) {
    special.push_back(app.GetTitle().GetSelection());
    platform::test::MouseButton(1, true, 5, 5);
    platform::test::MouseButton(1, false, 5, 5);
  });
  steps.push_back([](CGameApp& app) { EXPECT_EQ(app.GetTitle().GetMenuKind(), CTitle::kTitleMenu); });
  RunAtMenu(steps, 12);
  // Five steps down from none over the special menu's four items come back to the first.
  EXPECT_EQ(special, std::vector<int>{CTitle::kItemGallery});
}

// New game: the title ends, the game starts from "main.txt", the title's music fades out.
TEST_F(TitleTest, NewGameEndsTheTitleAndStartsTheGame) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  std::vector<std::function<void(CGameApp&)>> steps;
  steps.push_back([](CGameApp& app) {
    EXPECT_EQ(app.GetGameMain().IsSystemSoundPlaying(CTitle::kMusicChannel), 1);
    EXPECT_EQ(app.GetTaskList().Contains(&app.GetGameMain()), 0);
    Press(VK_DOWN);
  });
  steps.push_back([](CGameApp& app) {
    EXPECT_EQ(app.GetTitle().GetSelection(), CTitle::kItemNewGame);
    app.GetGameMain().TakeRequests();
    Press(VK_RETURN);
  });
  size_t next = 0;
  int wait = 0;
  int settle = 0;
  bool started = false;
  GameRun run([&](CGameApp& app, int frame) {
    if (frame == 3) platform::test::MouseButton(0, false, 5, 5);
    if (next < steps.size()) {
      if (app.GetTitle().GetState() != CTitle::kStateMenu || wait-- > 0) return true;
      steps[next++](app);
      // After the last step, past the music's 1000 ms fade.
      wait = next < steps.size() ? 3 : 45;
      return true;
    }
    if (wait-- > 0) return true;
    CTaskList& tasks = app.GetTaskList();
    // The game's scene fades in before its script runs, and the script's first scene change
    // takes the game out of the list again while it runs.
    if (!tasks.Contains(&app.GetGameMain()) && settle++ < 60) return true;
    EXPECT_EQ(tasks.Contains(&app.GetTitle()), 0);
    EXPECT_EQ(tasks.Contains(&app.GetGameMain()), 1);
    EXPECT_EQ(app.GetGameMain().GetGameMode(), CGameMain::kModeNormal);
    // The music has faded out over its second.
    EXPECT_EQ(app.GetGameMain().IsSystemSoundPlaying(CTitle::kMusicChannel), 0);
    EXPECT_EQ(app.GetGameMain().IsSystemSoundPlaying(4 + app.GetTitle().GetVariant()), 0);
    started = true;
    return false;
  });
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
  EXPECT_TRUE(started);
}

// Quit from the menu: with confirmations on the question comes and No leaves the menu as it
// was; with them off the program ends in the next frame.
TEST_F(TitleTest, QuitAsksWithConfirmationsOnAndQuitsAtOnceWithThemOff) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  std::vector<std::function<void(CGameApp&)>> steps;
  steps.push_back([](CGameApp& app) {
    app.GetGameMain().SetSetting(CGameMain::kSettingConfirm, 1);
    Press(VK_UP);
  });
  steps.push_back([](CGameApp& app) {
    EXPECT_EQ(app.GetTitle().GetSelection(), CTitle::kItemQuit);
    Press(VK_RETURN);
  });
  steps.push_back([](CGameApp& app) {
    EXPECT_EQ(app.GetYesNo().IsOpen(), 1);
    EXPECT_EQ(app.GetYesNo().GetType(), CYesNoManager::kQuestionQuit);
    EXPECT_EQ(app.GetQuitRequest(), 1);
    // Escape answers no; the title must not take it, nor the dialog's own keys.
    Press(VK_ESCAPE);
  });
  steps.push_back([](CGameApp& app) {
    EXPECT_EQ(app.GetYesNo().IsOpen(), 0);
    EXPECT_EQ(app.GetQuitRequest(), 0);
    CTitle& title = app.GetTitle();
    EXPECT_EQ(title.GetState(), CTitle::kStateMenu);
    EXPECT_EQ(title.GetMenuKind(), CTitle::kTitleMenu);
    EXPECT_EQ(title.GetSelection(), CTitle::kItemQuit);
    EXPECT_EQ(app.GetTaskList().Contains(&title), 1);
    EXPECT_EQ(app.GetYesNo().GetAskCount(), 1);
  });
  RunAtMenu(steps, 12);

  // Confirmations off: the Enter on quit ends the program without a question.
  int enterFrame = 0;
  int wait = 0;
  int step = 0;
  GameRun run([&](CGameApp& app, int frame) {
    CTitle& title = app.GetTitle();
    if (frame == 3) platform::test::MouseButton(0, false, 5, 5);
    if (title.GetState() != CTitle::kStateMenu || wait-- > 0) return true;
    if (step == 0) {
      app.GetGameMain().SetSetting(CGameMain::kSettingConfirm, 0);
      Press(VK_UP);
      wait = 3;
      step = 1;
    } else if (step == 1) {
      platform::test::Key(VK_RETURN, true);
      wait = 3;
      step = 2;
    } else if (step == 2) {
      platform::test::Key(VK_RETURN, false);
      enterFrame = frame;
      step = 3;
    }
    return true;
  });
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
  ASSERT_NE(enterFrame, 0);
  // The release (the click) is taken in the next frame, which is the last.
  EXPECT_EQ(run.Frames(), enterFrame + 1);
}

}  // namespace
