// The configuration screen in the running program: the sliders' mappings by dragging their
// knobs, the text-speed preview's reveal and hold, the character voices, the window choice
// following the display, the rules over the title, the settings held to their ranges and
// written on close for the next run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GameRunTest.h"
#include "game/main/CGameMain.h"
#include "platform/mm/Time.h"
#include "screens/config/CConfig.h"
#include "screens/title/CTitle.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

using picture_test::Rgb;

// Row n of the table: 13 rows a line, 60 pixels apart, above every slider.
int RowX(int n) { return ((n - 1) % 13) * 60 + 5; }
int RowY(int n) { return ((n - 1) / 13) * 40 + 10; }

std::string RowTable() {
  std::string text = "config,39\r\nx\r\n";
  for (int n = 1; n <= 39; ++n) {
    text += "0,0," + std::to_string(RowX(n)) + "," + std::to_string(RowY(n)) + ",50,30,0,0,0,200,0,250,0,300\r\n";
  }
  return text;
}

class ConfigTest : public GameRunTest {
 protected:
  void WriteConfigGame() {
    WriteGame(GameRun::KeyTable({}));
    auto flat = [](Rgb colour) { return [colour](int, int) { return colour; }; };
    ASSERT_TRUE(m_files.WriteArchive("sys.arc", {{"system2.lib", GameRun::Scrambled(GameRun::KeyTable({}))},
                                                 {"system1.lib", GameRun::Scrambled(ButtonTable())},
                                                 {"system3-1.lib", GameRun::Scrambled(RowTable())}}));
    ASSERT_TRUE(m_files.WriteArchive(
        "system.arc", {{"choices_parts.bmp", picture_test::Bmp24(2, 2, flat(Rgb{10, 20, 30}))},
                       {"config_bg.bmp", picture_test::Bmp24(800, 600, flat(Rgb{20, 40, 60}))},
                       {"config_parts.bmp", picture_test::Bmp24(600, 400, flat(Rgb{200, 180, 20}))}}));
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

// Frames enough for the 500 ms fade in or out.
constexpr int kFadeFrames = 45;

TEST_F(ConfigTest, TheSlidersSetTheirSettingsFromWhereTheKnobIsDropped) {
  WriteConfigGame();
  CConfig config;
  GameSteps steps;
  steps.Do([&](CGameApp& app) { ASSERT_EQ(config.OpenOver(&app.GetGameMain()), 1); }, kFadeFrames);
  steps.Do([&](CGameApp&) { Drag(200, 345, 168 + 100, 345); }, 8);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(app.GetGameMain().GetSetting(CGameMain::kSettingTextSpeed), 4);  // 100 / 21
        EXPECT_EQ(config.GetDraggedSlider(), 0);
        // Released far right of the slider: held to its end. (Each press lies away from the
        // last one, so that none is taken for a double click.)
        Drag(230, 345, 790, 345);
      },
      8);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(app.GetGameMain().GetSetting(CGameMain::kSettingTextSpeed), 10);
        EXPECT_EQ(config.GetKnobDrawnX(1), 168 + 210);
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
        EXPECT_EQ(config.GetKnobDrawnX(3), 378);
        // Left of the master slider: 0.
        Drag(600, 245, 10, 245);
      },
      8);
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(app.GetGameMain().GetSetting(CGameMain::kSettingMasterLevel), 0);
    EXPECT_EQ(config.GetKnobDrawnX(4), 547);
    EXPECT_EQ(config.Terminate(), 1);
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

TEST_F(ConfigTest, ThePreviewAddsACharacterEveryThirdFrameAtSpeedSixAndHoldsTheFullTextByTheAutoSpeed) {
  WriteConfigGame();
  CConfig config;
  std::vector<int> counts;
  DWORD fullAt = 0, restartAt = 0;
  GameSteps steps;
  steps.Do([&](CGameApp& app) { ASSERT_EQ(config.OpenOver(&app.GetGameMain()), 1); }, kFadeFrames);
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
          int count = config.GetPreviewCount();
          if (!counts.empty() && counts.back() < 8 && count == 8 && fullAt == 0) fullAt = timeGetTime();
          if (fullAt != 0 && restartAt == 0 && count == 0) restartAt = timeGetTime();
          if (fullAt == 0) counts.push_back(count);
        },
        0);
  }
  steps.Do([&](CGameApp&) { config.Terminate(); });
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

TEST_F(ConfigTest, TheCharacterVoiceSliderActsOnTheSelectedCharactersChannel) {
  WriteConfigGame();
  CConfig config;
  int before = 0;
  GameSteps steps;
  steps.Do([&](CGameApp& app) { ASSERT_EQ(config.OpenOver(&app.GetGameMain()), 1); }, kFadeFrames);
  // The voice level to 10, so that the channel's level is the character's own.
  steps.Do([&](CGameApp&) { Drag(600, 295, 790, 295); }, 8);
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(app.GetGameMain().GetSetting(CGameMain::kSettingVoiceLevel), 10);
    Click(RowX(35) + 10, RowY(35) + 10);  // character 3: selected 2
  }, 8);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(config.GetSelectedCharacter(), 2);
        EXPECT_EQ(config.IsRowLit(35), 1);
        EXPECT_EQ(config.IsRowLit(33), 0);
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
    EXPECT_EQ(config.GetKnobDrawnX(8), 547 + 90);
    config.Terminate();
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
}

TEST_F(ConfigTest, SwitchingToFullScreenWhileOpenMovesTheLitChoice) {
  WriteConfigGame();
  CConfig config;
  GameSteps steps;
  steps.Do([&](CGameApp& app) { ASSERT_EQ(config.OpenOver(&app.GetGameMain()), 1); }, kFadeFrames);
  steps.Do(
      [&](CGameApp& app) {
        ASSERT_EQ(app.GetDraw().IsFullScreen(), 0);
        EXPECT_EQ(config.IsRowLit(CConfig::kRowWindow), 1);
        EXPECT_EQ(config.IsRowLit(CConfig::kRowFullScreen), 0);
        app.DoSystemCommand(CGameApp::kCommandScreenChange, 0);
      },
      8);
  steps.Do([&](CGameApp& app) {
    ASSERT_EQ(app.GetDraw().IsFullScreen(), 1);
    EXPECT_EQ(config.IsRowLit(CConfig::kRowWindow), 0);
    EXPECT_EQ(config.IsRowLit(CConfig::kRowFullScreen), 1);
    EXPECT_EQ(config.GetWork(CGameMain::kSettingWindow), 0);
    config.Terminate();
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
}

TEST_F(ConfigTest, OverTheTitleTheBackRowIsNeitherHoveredNorClickableAndARightClickLeaves) {
  WriteConfigGame();
  CConfig config;
  GameSteps steps;
  steps.Do([&](CGameApp& app) { ASSERT_EQ(config.OpenOver(&app.GetTitle()), 1); }, kFadeFrames);
  steps.Do([&](CGameApp&) { platform::test::MouseMove(RowX(3) + 10, RowY(3) + 10); }, 8);
  steps.Do(
      [&](CGameApp&) {
        EXPECT_EQ(config.GetHovered(), 0);
        Click(RowX(3) + 10, RowY(3) + 10);
      },
      8);
  steps.Do(
      [&](CGameApp&) {
        EXPECT_EQ(config.GetState(), CConfig::kStateRunning);
        // Row 4 beside it is offered.
        platform::test::MouseMove(RowX(4) + 10, RowY(4) + 10);
      },
      8);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(config.GetHovered(), 4);
        app.GetGameMain().TakeRequests();
        RightClick(400, 300);
      },
      10);
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(config.IsOpen(), 0);
    EXPECT_EQ(app.GetTaskList().Contains(&config), 0);
    std::vector<std::string> requests = app.GetGameMain().TakeRequests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "SaveSystemData option.dat"), requests.end());
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

TEST_F(ConfigTest, OverTheGameTheBackRowLeavesThroughTheFade) {
  WriteConfigGame();
  CConfig config;
  GameSteps steps;
  steps.Do([&](CGameApp& app) { ASSERT_EQ(config.OpenOver(&app.GetGameMain()), 1); }, kFadeFrames);
  steps.Do([&](CGameApp&) { platform::test::MouseMove(RowX(3) + 10, RowY(3) + 10); }, 8);
  steps.Do(
      [&](CGameApp&) {
        EXPECT_EQ(config.GetHovered(), 3);
        Click(RowX(3) + 10, RowY(3) + 10);
      },
      8);
  steps.Do([&](CGameApp&) { EXPECT_EQ(config.IsOpen(), 1); }, kFadeFrames);
  steps.Do([&](CGameApp& app) {
    EXPECT_EQ(config.IsOpen(), 0);
    EXPECT_EQ(app.GetTaskList().Contains(&config), 0);
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

TEST_F(ConfigTest, ValuesOutOfTheirRangesAreHeldToThemWhenStored) {
  WriteConfigGame();
  CConfig config;
  GameSteps steps;
  steps.Do([&](CGameApp& app) { ASSERT_EQ(config.OpenOver(&app.GetGameMain()), 1); }, kFadeFrames);
  steps.Do([&](CGameApp& app) {
    config.SetWork(CGameMain::kSettingTextSpeed, 99);
    config.SetWork(CGameMain::kSettingWindowOpacity, 300);
    config.SetWork(50, -4);
    config.SetWork(CGameMain::kSettingRightClick, 7);
    config.Apply();
    CGameMain& game = app.GetGameMain();
    EXPECT_EQ(game.GetSetting(CGameMain::kSettingTextSpeed), 10);
    EXPECT_EQ(game.GetSetting(CGameMain::kSettingWindowOpacity), 255);
    EXPECT_EQ(game.GetSetting(50), 0);
    EXPECT_EQ(game.GetSetting(CGameMain::kSettingRightClick), 2);
    // The working copy holds what was stored.
    EXPECT_EQ(config.GetWork(CGameMain::kSettingTextSpeed), 10);
    config.Terminate();
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
}

TEST_F(ConfigTest, ClosingWritesTheSettingsAndTheNextRunStartsWithThem) {
  WriteConfigGame();
  {
    CConfig config;
    GameSteps steps;
    steps.Do([&](CGameApp& app) { ASSERT_EQ(config.OpenOver(&app.GetGameMain()), 1); }, kFadeFrames);
    steps.Do([&](CGameApp&) { Drag(200, 345, 168 + 100, 345); }, 8);
    steps.Do([&](CGameApp&) { Click(RowX(13) + 10, RowY(13) + 10); }, 3);  // the second face
    steps.Do([&](CGameApp&) { Click(RowX(21) + 10, RowY(21) + 10); }, 3);  // the load confirmation toggled
    steps.Do([&](CGameApp& app) {
      EXPECT_FALSE(std::filesystem::exists(m_files.HostPath("sys/option.dat")));
      EXPECT_EQ(app.GetGameMain().GetFaceName(), Sj(u8"ＭＳ 明朝"_sj));
      RightClick(400, 300);
    }, kFadeFrames + 5);
    steps.Do([&](CGameApp&) {
      EXPECT_EQ(config.IsOpen(), 0);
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
