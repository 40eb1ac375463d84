// The configuration screen in the running program on the sample game: opened by the title's
// item and by the game, the sliders' mappings by dragging their knobs, the text-speed
// preview's letters, reveal and hold, the character voices, the window choice following the
// display, the rules over the title, the settings held to their ranges and written on close
// for the next run.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GameRunTest.h"
#include "framework/image/CDirectDrawSurface.h"
#include "game/main/CGameMain.h"
#include "platform/mm/Time.h"
#include "screens/config/CConfig.h"
#include "screens/frame/LayoutRow.h"
#include "screens/title/CTitle.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

// The centres of the sample's rows that the tests click (text/sys/system3-1.lib.txt).
struct Point {
  int x, y;
};
Point RowCentre(int n) {
  struct Row {
    int n, x, y, w, h;
  };
  static const Row rows[] = {{3, 340, 560, 130, 28}, {4, 490, 560, 130, 28}, {6, 168, 80, 96, 20},
                             {7, 272, 80, 106, 20},  {13, 272, 155, 106, 20}, {21, 238, 280, 66, 20},
                             {33, 440, 400, 72, 20}, {35, 600, 400, 72, 20}};
  for (const Row& r : rows) {
    if (r.n == n) return {r.x + r.w / 2, r.y + r.h / 2};
  }
  ADD_FAILURE() << "no centre for row " << n;
  return {0, 0};
}

void Press(UINT key) {
  platform::test::Key(key, true);
  platform::test::Key(key, false);
}

// Steps of a run, each either an action followed by some frames or a wait until a condition
// holds (which fails the test when it does not within its limit).
class Sequence {
 public:
  using Action = std::function<void(CGameApp&)>;
  using Condition = std::function<bool(CGameApp&)>;
  Sequence& Do(Action action, int framesAfter = 1) {
    m_steps.push_back({std::move(action), nullptr, framesAfter, 0});
    return *this;
  }
  Sequence& Until(Condition condition, const char* what, int limit = 900) {
    m_steps.push_back({nullptr, std::move(condition), 0, limit, what});
    return *this;
  }
  GameRun::FrameHandler Handler() {
    return [this](CGameApp& app, int frame) {
      // A release early on cuts the opening short, straight to the title's menu.
      if (frame == 3) platform::test::MouseButton(0, false, 5, 5);
      if (m_wait > 0) {
        --m_wait;
        return true;
      }
      // A wait that ends lets the next action run in the same frame, while what it waited
      // for still holds.
      while (!m_steps.empty() && m_steps.front().condition) {
        Step& step = m_steps.front();
        if (!step.condition(app)) {
          if (--step.limit > 0) return true;
          ADD_FAILURE() << "never came: " << step.what;
          return false;
        }
        m_steps.pop_front();
      }
      if (m_steps.empty()) return false;
      Action action = std::move(m_steps.front().action);
      m_wait = m_steps.front().framesAfter;
      m_steps.pop_front();
      action(app);
      return true;
    };
  }

 private:
  struct Step {
    Action action;
    Condition condition;
    int framesAfter;
    int limit;
    const char* what = "";
  };
  std::deque<Step> m_steps;
  int m_wait = 0;
};

bool AtTitleMenu(CGameApp& app) {
  return app.GetTitle().GetState() == CTitle::kStateMenu && app.GetTaskList().Contains(&app.GetTitle());
}

// Frames enough for the 500 ms fade in or out.
constexpr int kFadeFrames = 45;

class ConfigTest : public GameRunTest {
 protected:
  // From the title's menu a new game, and the screen opened over it by the game once the game
  // runs; the screen has faded in at the end.
  static void OpenOverGame(Sequence& steps) {
    steps.Until(AtTitleMenu, "the title menu")
        .Do([](CGameApp&) { Press(VK_DOWN); }, 3)
        .Do([](CGameApp& app) {
          ASSERT_EQ(app.GetTitle().GetSelection(), CTitle::kItemNewGame);
          Press(VK_RETURN);
        }, 3)
        .Until(
            [](CGameApp& app) {
              return app.GetTaskList().Contains(&app.GetGameMain()) != 0 && app.GetGameMain().IsClickWait() == 1;
            },
            "the game's first click wait")
        .Do([](CGameApp& app) {
          CGameMain& game = app.GetGameMain();
          ASSERT_EQ(game.OpenConfig(), 1);
          EXPECT_EQ(app.GetConfig().IsOpen(), 1);
          EXPECT_EQ(app.GetConfig().GetParent(), &game);
        }, kFadeFrames)
        .Do([](CGameApp& app) {
          // The game waits out of the task list under the screen.
          EXPECT_EQ(app.GetTaskList().Contains(&app.GetGameMain()), 0);
          EXPECT_EQ(app.GetConfig().GetState(), CConfig::kStateRunning);
        }, 0);
  }
};

// Left press and release, the press at `down`, the release at `up` (one slider drag).
void Drag(int downX, int downY, int upX, int upY) {
  platform::test::MouseButton(0, true, downX, downY);
  platform::test::MouseMove(upX, upY);
  platform::test::MouseButton(0, false, upX, upY);
}
void Click(int x, int y) { Drag(x, y, x, y); }
void RightClick(int x, int y) {
  platform::test::MouseButton(1, true, x, y);
  platform::test::MouseButton(1, false, x, y);
}

TEST_F(ConfigTest, TheSlidersSetTheirSettingsFromWhereTheKnobIsDropped) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  CConfig* config = nullptr;
  Sequence steps;
  OpenOverGame(steps);
  steps.Do([&](CGameApp& app) { config = &app.GetConfig(); }, 0);
  steps.Do([&](CGameApp&) { Drag(200, 345, 168 + 100, 345); }, 8);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(app.GetGameMain().GetSetting(CGameMain::kSettingTextSpeed), 4);  // 100 / 21
        EXPECT_EQ(config->GetDraggedSlider(), 0);
        // Released far right of the slider: held to its end. (Each press lies away from the
        // last one, so that none is taken for a double click.)
        Drag(230, 345, 790, 345);
      },
      8);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(app.GetGameMain().GetSetting(CGameMain::kSettingTextSpeed), 10);
        EXPECT_EQ(config->GetKnobDrawnX(1), 168 + 210);
        Drag(170, 395, 168 + 105, 395);
      },
      8);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(app.GetGameMain().GetSetting(CGameMain::kSettingWindowOpacity), 128);  // 105 x 1.22
        Drag(200, 395, 168 + 210, 395);
      },
      8);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(app.GetGameMain().GetSetting(CGameMain::kSettingWindowOpacity), 255);
        EXPECT_EQ(config->GetKnobDrawnX(3), 378);
        // Left of the master slider: 0.
        Drag(600, 245, 10, 245);
      },
      8);
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(app.GetGameMain().GetSetting(CGameMain::kSettingMasterLevel), 0);
    EXPECT_EQ(config->GetKnobDrawnX(4), 547);
    EXPECT_EQ(config->Terminate(), 1);
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

TEST_F(ConfigTest, ThePreviewAddsACharacterEveryThirdFrameAtSpeedSixAndHoldsTheFullTextByTheAutoSpeed) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  CConfig* config = nullptr;
  std::vector<int> counts;
  DWORD fullAt = 0, restartAt = 0;
  Sequence steps;
  OpenOverGame(steps);
  steps.Do([&](CGameApp& app) { config = &app.GetConfig(); }, 0);
  // Speed 6 (c 126 to 146) and auto speed 8 (c 168 to 188).
  steps.Do([&](CGameApp&) { Drag(200, 345, 168 + 130, 345); }, 2);
  steps.Do([&](CGameApp&) { Drag(200, 366, 168 + 170, 366); }, 2);
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(app.GetGameMain().GetSetting(CGameMain::kSettingTextSpeed), 6);
    EXPECT_EQ(app.GetGameMain().GetSetting(CGameMain::kSettingAutoSpeedVoice), 8);
  }, 0);
  for (int i = 0; i < 200; ++i) {
    steps.Do(
        [&](CGameApp&) {
          int count = config->GetPreviewCount();
          if (!counts.empty() && counts.back() < 8 && count == 8 && fullAt == 0) fullAt = timeGetTime();
          if (fullAt != 0 && restartAt == 0 && count == 0) restartAt = timeGetTime();
          if (fullAt == 0) counts.push_back(count);
        },
        0);
  }
  steps.Do([&](CGameApp&) { config->Terminate(); });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  // Between two rises of the count lie exactly three frames.
  std::vector<size_t> rises;
  for (size_t i = 1; i < counts.size(); ++i) {
    if (counts[i] == counts[i - 1] + 1) rises.push_back(i);
    EXPECT_TRUE(counts[i] == counts[i - 1] || counts[i] == counts[i - 1] + 1 || counts[i] == 0) << i;
  }
  ASSERT_GE(rises.size(), 4u);
  for (size_t k = 1; k < rises.size(); ++k) EXPECT_EQ(rises[k] - rises[k - 1], 3u);
  ASSERT_NE(fullAt, 0u);
  ASSERT_NE(restartAt, 0u);
  EXPECT_GE(restartAt - fullAt, 1500u);
  EXPECT_LT(restartAt - fullAt, 2000u);  // auto speed 7 would hold 2000 ms
}

// Bright pixels (the letters' white edges) in preview cell i of the back buffer: the cells lie
// on the dark panel over the background's dark gradient, where nothing else is that bright.
int BrightPixelsInCell(CGameApp& app, int i) {
  CDirectDrawSurface* back = app.GetDraw().GetBackBuffer();
  BYTE* p = back->Lock();
  if (!p) return -1;
  int bright = 0;
  for (int y = 456; y < 456 + 22; ++y) {
    for (int x = 60 + 22 * i; x < 60 + 22 * (i + 1); ++x) {
      const BYTE* px = p + static_cast<size_t>(y) * static_cast<size_t>(back->GetPitch()) + static_cast<size_t>(x) * 4;
      if (px[0] > 200 && px[1] > 200 && px[2] > 200) ++bright;
    }
  }
  back->Unlock();
  return bright;
}

// The frame read back shows the letters of exactly as many cells as the preview counts.
TEST_F(ConfigTest, ThePreviewsLettersStandInTheirCellsAsTheyAreRevealed) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  CConfig* config = nullptr;
  std::vector<int> seenCounts;
  Sequence steps;
  OpenOverGame(steps);
  steps.Do([&](CGameApp& app) { config = &app.GetConfig(); }, 0);
  // Speed 1: a letter every eighth frame, so that every count is seen for several frames.
  steps.Do([&](CGameApp&) { Drag(200, 345, 168 + 25, 345); }, 2);
  for (int frame = 0; frame < 150; ++frame) {
    steps.Do(
        [&](CGameApp& app) {
          const int count = config->GetPreviewCount();
          if (seenCounts.empty() || seenCounts.back() != count) seenCounts.push_back(count);
          for (int i = 0; i < 8; ++i) {
            const int bright = BrightPixelsInCell(app, i);
            if (i < count) {
              EXPECT_GT(bright, 10) << "cell " << i << " of " << count;
            } else {
              EXPECT_EQ(bright, 0) << "cell " << i << " of " << count;
            }
          }
        },
        0);
  }
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(app.GetGameMain().GetSetting(CGameMain::kSettingTextSpeed), 1);
    config->Terminate();
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  // The counts went up one by one through the middle of the word.
  ASSERT_GE(seenCounts.size(), 6u);
  for (size_t k = 1; k < seenCounts.size(); ++k) {
    if (seenCounts[k] != 0) {
      EXPECT_EQ(seenCounts[k], seenCounts[k - 1] + 1) << k;
    }
  }
}

TEST_F(ConfigTest, TheCharacterVoiceSliderActsOnTheSelectedCharactersChannel) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  CConfig* config = nullptr;
  int before = 0;
  Sequence steps;
  OpenOverGame(steps);
  steps.Do([&](CGameApp& app) { config = &app.GetConfig(); }, 0);
  // The voice level to 10, so that the channel's level is the character's own.
  steps.Do([&](CGameApp&) { Drag(600, 295, 790, 295); }, 8);
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(app.GetGameMain().GetSetting(CGameMain::kSettingVoiceLevel), 10);
    Click(RowCentre(35).x, RowCentre(35).y);  // character 3: selected 2
  }, 8);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(config->GetSelectedCharacter(), 2);
        EXPECT_EQ(config->IsRowLit(35), 1);
        EXPECT_EQ(config->IsRowLit(33), 0);
        before = app.GetGameMain().GetSetting(CGameMain::kSettingVoiceChannelLevel + 2);
        Drag(600, 535, 547 + 90, 535);  // 90 / 18 = 5
      },
      8);
  steps.Do([&](CGameApp& app) {
    CGameMain& game = app.GetGameMain();
    EXPECT_NE(before, 5);
    EXPECT_EQ(game.GetSetting(50), 5);
    EXPECT_EQ(game.GetSetting(48), 8);  // character 1's level as the defaults left it
    EXPECT_EQ(game.GetScriptChannel(7)->GetCategoryVolumeFactor(), CGameMain::ScriptLevelVolume(5));
    EXPECT_EQ(game.GetScriptChannel(5)->GetCategoryVolumeFactor(), CGameMain::ScriptLevelVolume(8));
    EXPECT_EQ(config->GetKnobDrawnX(8), 547 + 90);
    config->Terminate();
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
}

TEST_F(ConfigTest, SwitchingToFullScreenWhileOpenMovesTheLitChoice) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  CConfig* config = nullptr;
  Sequence steps;
  OpenOverGame(steps);
  steps.Do([&](CGameApp& app) { config = &app.GetConfig(); }, 0);
  steps.Do(
      [&](CGameApp& app) {
        ASSERT_EQ(app.GetDraw().IsFullScreen(), 0);
        EXPECT_EQ(config->IsRowLit(CConfig::kRowWindow), 1);
        EXPECT_EQ(config->IsRowLit(CConfig::kRowFullScreen), 0);
        app.DoSystemCommand(CGameApp::kCommandScreenChange, 0);
      },
      8);
  steps.Do([&](CGameApp& app) {
    ASSERT_EQ(app.GetDraw().IsFullScreen(), 1);
    EXPECT_EQ(config->IsRowLit(CConfig::kRowWindow), 0);
    EXPECT_EQ(config->IsRowLit(CConfig::kRowFullScreen), 1);
    EXPECT_EQ(config->GetWork(CGameMain::kSettingWindow), 0);
    config->Terminate();
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
}

// The title's Configuration item opens the screen over the title, which leaves the task list
// until the screen closes and then fades its menu back in.
TEST_F(ConfigTest, TheTitlesItemOpensItAndThereTheBackRowIsNeitherHoveredNorClickableAndARightClickLeaves) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  CConfig* config = nullptr;
  Sequence steps;
  steps.Until(AtTitleMenu, "the title menu");
  for (int i = 0; i < 3; ++i) steps.Do([](CGameApp&) { Press(VK_DOWN); }, 3);
  steps.Do(
      [&](CGameApp& app) {
        ASSERT_EQ(app.GetTitle().GetSelection(), CTitle::kItemConfig);
        EXPECT_EQ(app.GetConfig().IsOpen(), 0);
        Press(VK_RETURN);
      },
      3);
  steps.Do(
      [&](CGameApp& app) {
        config = &app.GetConfig();
        EXPECT_EQ(config->IsOpen(), 1);
        EXPECT_EQ(config->GetParent(), &app.GetTitle());
        EXPECT_EQ(config->IsOverGame(), 0);
        EXPECT_EQ(app.GetTaskList().Contains(&app.GetTitle()), 0);
      },
      kFadeFrames);
  steps.Do([&](CGameApp&) { platform::test::MouseMove(RowCentre(3).x, RowCentre(3).y); }, 8);
  steps.Do(
      [&](CGameApp&) {
        EXPECT_EQ(config->GetHovered(), 0);
        EXPECT_EQ(config->IsRowLit(3), 0);
        Click(RowCentre(3).x, RowCentre(3).y);
      },
      8);
  steps.Do(
      [&](CGameApp&) {
        EXPECT_EQ(config->GetState(), CConfig::kStateRunning);
        EXPECT_EQ(config->IsOpen(), 1);
        // Row 4 beside it is offered.
        platform::test::MouseMove(RowCentre(4).x, RowCentre(4).y);
      },
      8);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(config->GetHovered(), 4);
        EXPECT_EQ(config->IsRowLit(4), 1);
        app.GetGameMain().TakeRequests();
        RightClick(400, 300);
      },
      10);
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(config->IsOpen(), 0);
    EXPECT_EQ(app.GetTaskList().Contains(config), 0);
    std::vector<std::string> requests = app.GetGameMain().TakeRequests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "SaveSystemData option.dat"), requests.end());
    EXPECT_TRUE(std::filesystem::exists(m_files.HostPath("sys/option.dat")));
  });
  steps.Until(AtTitleMenu, "the title menu again");
  bool back = false;
  steps.Do([&](CGameApp& app) {
    back = true;
    EXPECT_EQ(app.GetTitle().GetMenuKind(), CTitle::kTitleMenu);
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
  EXPECT_TRUE(back);
}

TEST_F(ConfigTest, OverTheGameTheBackRowLeavesThroughTheFade) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  CConfig* config = nullptr;
  Sequence steps;
  OpenOverGame(steps);
  steps.Do([&](CGameApp& app) { config = &app.GetConfig(); }, 0);
  steps.Do([&](CGameApp&) { platform::test::MouseMove(RowCentre(3).x, RowCentre(3).y); }, 8);
  steps.Do(
      [&](CGameApp&) {
        EXPECT_EQ(config->GetHovered(), 3);
        Click(RowCentre(3).x, RowCentre(3).y);
      },
      8);
  steps.Do([&](CGameApp&) { EXPECT_EQ(config->IsOpen(), 1); }, kFadeFrames);
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(config->IsOpen(), 0);
    EXPECT_EQ(app.GetTaskList().Contains(config), 0);
    // The game runs again, and the settings were written on the way out.
    EXPECT_EQ(app.GetTaskList().Contains(&app.GetGameMain()), 1);
    EXPECT_TRUE(std::filesystem::exists(m_files.HostPath("sys/option.dat")));
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

// The title row asks first; on yes the game goes back to the title, and the screen goes with
// it without resuming the game.
TEST_F(ConfigTest, TheTitleRowReturnsToTheTitleOnYesWithoutResumingTheGame) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  CConfig* config = nullptr;
  Sequence steps;
  OpenOverGame(steps);
  steps.Do([&](CGameApp& app) { config = &app.GetConfig(); }, 0);
  steps.Do([&](CGameApp&) { platform::test::MouseMove(RowCentre(4).x, RowCentre(4).y); }, 4);
  steps.Do([&](CGameApp&) { Click(RowCentre(4).x, RowCentre(4).y); }, 15);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(app.GetYesNo().IsOpen(), 1);
        EXPECT_EQ(app.GetYesNo().GetType(), CYesNoManager::kQuestionTitle);
        EXPECT_EQ(config->IsOpen(), 1);
        // The yes button of the dialog.
        platform::test::MouseMove(400, 326);
      },
      3);
  steps.Do([&](CGameApp&) { Click(400, 326); }, 3);
  steps.Until(AtTitleMenu, "the title menu after the return");
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(config->IsOpen(), 0);
    EXPECT_EQ(app.GetTaskList().Contains(config), 0);
    EXPECT_EQ(app.GetTaskList().Contains(&app.GetGameMain()), 0);
  }, 10);
  steps.Do([&](CGameApp& app) {
    // Nothing resumed the game later either.
    EXPECT_EQ(app.GetTaskList().Contains(&app.GetGameMain()), 0);
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

// Every option row stores its value and every toggle flips its setting, each click applied to
// the game's settings at once; the rows are clicked where the screen's own table puts them.
TEST_F(ConfigTest, EachOptionRowStoresItsValueAndEachToggleFlips) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  struct RowCase {
    int row, setting, value;  // value -1: the setting flips
  };
  const RowCase cases[] = {
      {9, 6, 1},   {8, 6, 0},   {11, 7, 1},  {10, 7, 0},  {15, 22, 1}, {14, 22, 0}, {17, 81, 0},
      {16, 81, 1}, {18, 2, 1},  {19, 2, 0},  {27, 37, 0}, {26, 37, 1}, {20, 82, -1}, {21, 83, -1},
      {22, 84, -1}, {23, 85, -1}, {24, 86, -1}, {25, 87, -1}, {28, 38, -1}, {29, 39, -1}, {30, 40, -1},
      {31, 41, -1}, {32, 63, -1}, {20, 82, -1}, {28, 38, -1},
  };
  CConfig* config = nullptr;
  int before = 0;
  Sequence steps;
  OpenOverGame(steps);
  steps.Do([&](CGameApp& app) { config = &app.GetConfig(); }, 0);
  for (const RowCase& c : cases) {
    steps.Do(
        [&, c](CGameApp& app) {
          before = app.GetGameMain().GetSetting(c.setting);
          const LayoutRow& r = config->GetRow(c.row);
          platform::test::MouseMove(r.X() + r.W() / 2, r.Y() + r.H() / 2);
        },
        2);
    steps.Do(
        [&, c](CGameApp&) {
          const LayoutRow& r = config->GetRow(c.row);
          EXPECT_EQ(config->GetHovered(), c.row);
          Click(r.X() + r.W() / 2, r.Y() + r.H() / 2);
        },
        3);
    steps.Do(
        [&, c](CGameApp& app) {
          const int now = app.GetGameMain().GetSetting(c.setting);
          const int expected = c.value >= 0 ? c.value : (before == 1 ? 0 : 1);
          EXPECT_EQ(now, expected) << "row " << c.row;
          EXPECT_EQ(config->GetWork(c.setting), expected) << "row " << c.row;
        },
        0);
  }
  steps.Do([&](CGameApp&) { config->Terminate(); });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

// The defaults row asks first: a no keeps the settings, a yes puts the reset's defaults into
// the game's settings at once (they turn the cursor option on, unlike a first start). The key
// list row asks for the key-list picture.
TEST_F(ConfigTest, TheDefaultsRowResetsOnlyOnYesAndTheKeyListRowShowsThePicture) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  CConfig* config = nullptr;
  Sequence steps;
  auto clickRow = [&](int row) {
    const LayoutRow& r = config->GetRow(row);
    platform::test::MouseMove(r.X() + r.W() / 2, r.Y() + r.H() / 2);
  };
  OpenOverGame(steps);
  steps.Do([&](CGameApp& app) { config = &app.GetConfig(); }, 0);
  steps.Do([&](CGameApp&) { Drag(200, 345, 168 + 45, 345); }, 8);  // text speed 2
  steps.Do([&](CGameApp&) { Drag(300, 395, 20, 395); }, 8);        // opacity 0
  steps.Do([&](CGameApp& app) {
    CGameMain& game = app.GetGameMain();
    ASSERT_EQ(game.GetSetting(CGameMain::kSettingTextSpeed), 2);
    ASSERT_EQ(game.GetSetting(CGameMain::kSettingWindowOpacity), 0);
    game.SetSetting(CGameMain::kSettingCursorToChoice, 0);
    config->SetWork(CGameMain::kSettingCursorToChoice, 0);
    clickRow(2);
  }, 3);
  steps.Do([&](CGameApp&) {
    const LayoutRow& r = config->GetRow(2);
    Click(r.X() + r.W() / 2, r.Y() + r.H() / 2);
  }, 15);
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(app.GetYesNo().IsOpen(), 1);
    EXPECT_EQ(app.GetYesNo().GetType(), CYesNoManager::kQuestionResetConfig);
    Press(VK_ESCAPE);
  }, 20);
  steps.Do([&](CGameApp& app) {
    CGameMain& game = app.GetGameMain();
    EXPECT_EQ(app.GetYesNo().IsOpen(), 0);
    EXPECT_EQ(game.GetSetting(CGameMain::kSettingTextSpeed), 2);
    EXPECT_EQ(game.GetSetting(CGameMain::kSettingWindowOpacity), 0);
    clickRow(2);
  }, 3);
  steps.Do([&](CGameApp&) {
    const LayoutRow& r = config->GetRow(2);
    Click(r.X() + r.W() / 2, r.Y() + r.H() / 2);
  }, 15);
  steps.Do([&](CGameApp&) { platform::test::MouseMove(400, 326); }, 3);  // the yes button
  steps.Do([&](CGameApp&) { Click(400, 326); }, 20);
  steps.Do([&](CGameApp& app) {
    CGameMain& game = app.GetGameMain();
    EXPECT_EQ(app.GetYesNo().IsOpen(), 0);
    EXPECT_EQ(game.GetSetting(CGameMain::kSettingTextSpeed), 8);
    EXPECT_EQ(game.GetSetting(CGameMain::kSettingWindowOpacity), 76);
    EXPECT_EQ(game.GetSetting(CGameMain::kSettingCursorToChoice), 1);
    EXPECT_EQ(game.GetFaceName(), Sj(u8"ＭＳ ゴシック"_sj));
    EXPECT_EQ(config->GetKnobDrawnX(3), CConfig::KnobX(3, 76));
    clickRow(1);
  }, 3);
  steps.Do([&](CGameApp&) {
    const LayoutRow& r = config->GetRow(1);
    Click(r.X() + r.W() / 2, r.Y() + r.H() / 2);
  }, 15);
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(app.GetYesNo().IsOpen(), 1);
    EXPECT_EQ(app.GetYesNo().GetType(), CYesNoManager::kQuestionKeyList);
    config->Terminate();
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

TEST_F(ConfigTest, ValuesOutOfTheirRangesAreHeldToThemWhenStored) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  CConfig* config = nullptr;
  Sequence steps;
  OpenOverGame(steps);
  steps.Do([&](CGameApp& app) { config = &app.GetConfig(); }, 0);
  steps.Do([&](CGameApp& app) {
    config->SetWork(CGameMain::kSettingTextSpeed, 99);
    config->SetWork(CGameMain::kSettingWindowOpacity, 300);
    config->SetWork(50, -4);
    config->SetWork(CGameMain::kSettingRightClick, 7);
    config->Apply();
    CGameMain& game = app.GetGameMain();
    EXPECT_EQ(game.GetSetting(CGameMain::kSettingTextSpeed), 10);
    EXPECT_EQ(game.GetSetting(CGameMain::kSettingWindowOpacity), 255);
    EXPECT_EQ(game.GetSetting(50), 0);
    EXPECT_EQ(game.GetSetting(CGameMain::kSettingRightClick), 2);
    // The working copy holds what was stored.
    EXPECT_EQ(config->GetWork(CGameMain::kSettingTextSpeed), 10);
    config->Terminate();
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
}

TEST_F(ConfigTest, ClosingWritesTheSettingsAndTheNextRunStartsWithThem) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  {
    CConfig* config = nullptr;
    Sequence steps;
    OpenOverGame(steps);
    steps.Do([&](CGameApp& app) { config = &app.GetConfig(); }, 0);
    steps.Do([&](CGameApp&) { Drag(200, 345, 168 + 100, 345); }, 8);
    steps.Do([&](CGameApp&) { Click(RowCentre(13).x, RowCentre(13).y); }, 3);  // the second face
    steps.Do([&](CGameApp&) { Click(RowCentre(21).x, RowCentre(21).y); }, 3);  // the load confirmation toggled
    steps.Do([&](CGameApp& app) {
      EXPECT_FALSE(std::filesystem::exists(m_files.HostPath("sys/option.dat")));
      EXPECT_EQ(app.GetGameMain().GetFaceName(), Sj(u8"ＭＳ 明朝"_sj));
      RightClick(400, 300);
    }, kFadeFrames + 5);
    steps.Do([&](CGameApp&) {
      EXPECT_EQ(config->IsOpen(), 0);
      EXPECT_TRUE(std::filesystem::exists(m_files.HostPath("sys/option.dat")));
    });
    GameRun run(steps.Handler());
    ASSERT_EQ(run.Run(), 1);
  }
  int loadConfirm = -1;
  GameSteps steps;
  steps.Do([&](CGameApp& app) {
    CGameMain& game = app.GetGameMain();
    EXPECT_EQ(game.GetSetting(CGameMain::kSettingTextSpeed), 4);
    EXPECT_EQ(game.GetFaceName(), Sj(u8"ＭＳ 明朝"_sj));
    loadConfirm = game.GetSetting(83);
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  // The first-start default of the load confirmation is on; the click turned it off.
  EXPECT_EQ(loadConfirm, 0);
}

}  // namespace
