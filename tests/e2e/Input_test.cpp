// The player's input in the running program (test mode): keys, buttons and the wheel become
// input indexes, the key table turns them into system commands, and the commands reach their
// targets on the release.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GameRunTest.h"
#include "debug/CViewerScript.h"
#include "debug/CViewerSound.h"
#include "debug/CViewerSurf.h"
#include "debug/CViewerTask.h"
#include "framework/display/CDraw.h"
#include "game/data/CKeyConfig.h"
#include "game/data/CKidokuManager.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/ui/CRightClickMenu.h"
#include "game/ui/CSystemButtonManager.h"
#include "scene/message/CMessageLayout.h"
#include "screens/backlog/CHistory.h"
#include "screens/config/CConfig.h"
#include "screens/saveload/CSaveLoad.h"
#include "screens/title/CTitle.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

class InputTest : public GameRunTest {
 protected:
  // A key table with one command in one slot.
  static std::string OneSlot(int slot, const char* name) { return GameRun::KeyTable({{slot, name}}); }
  static void UseKeys(CGameApp& app, const std::string& table) {
    ASSERT_EQ(app.GetKeyConfig().Read(table.data(), table.size()), 1);
  }
};

constexpr int kX = 100, kY = 120;

void Press(UINT vk) {
  platform::test::Key(vk, true);
  platform::test::Key(vk, false);
}

// The save screen's requests since the last look. Commands are counted by them: the save
// command only notes its request, which the game's own handling of the buttons (a press stops
// auto and skip, the right button hides the windows) cannot undo.
int SaveRequests(CGameApp& app) {
  int n = 0;
  for (const std::string& r : app.GetGameMain().TakeRequests()) n += r == "OpenSaveMenu" ? 1 : 0;
  PutSaveScreenAway(app);
  return n;
}

// A new game starts without the bar, and skip and auto need it: these games play on from
// where a story's script shows it.
void StartGameWithBar(CGameApp& app) {
  StartGameNow(app, nullptr, nullptr);
  EXPECT_EQ(app.GetGameMain().ExecCommand("<SystemIcon ON>"), CGameMain::kStepStop);
}

// No message has been read in these games: skip starts only with unread text allowed.
void StartWithSkipUnread(CGameApp& app) {
  StartGameWithBar(app);
  app.GetGameMain().SetSetting(CGameMain::kSettingSkipUnread, 1);
}

// One input as the platform delivers it, and the frames its messages take.
struct Input {
  const char* name;
  int index;
  std::function<void()> inject;
  int messages;
};

std::vector<Input> EveryInput() {
  std::vector<Input> inputs = {
      {"wheel forward", 0, [] { platform::test::MouseWheel(1); }, 1},
      {"middle button", 1,
       [] {
         platform::test::MouseButton(2, true, kX, kY);
         platform::test::MouseButton(2, false, kX, kY);
       },
       2},
      {"left button", 2,
       [] {
         platform::test::MouseButton(0, true, kX, kY);
         platform::test::MouseButton(0, false, kX, kY);
       },
       2},
      {"right button", 3,
       [] {
         platform::test::MouseButton(1, true, kX, kY);
         platform::test::MouseButton(1, false, kX, kY);
       },
       2},
      {"Enter", 4, [] { Press(VK_RETURN); }, 3},  // and its character
      {"wheel backward", 4, [] { platform::test::MouseWheel(-1); }, 1},
      {"space", 5, [] { Press(VK_SPACE); }, 3},
      {"Ctrl", 6, [] { Press(VK_LCONTROL); }, 2},
      {"Shift", 7, [] { Press(VK_RSHIFT); }, 2},
      {"Backspace", 8, [] { Press(VK_BACK); }, 3},
      {"Delete", 9, [] { Press(VK_DELETE); }, 2},
      {"Insert", 10, [] { Press(VK_INSERT); }, 2},
      {"Home", 11, [] { Press(VK_HOME); }, 2},
      {"End", 12, [] { Press(VK_END); }, 2},
      {"Page Up", 13, [] { Press(VK_PRIOR); }, 2},
      {"Page Down", 14, [] { Press(VK_NEXT); }, 2},
      {"Escape", 15, [] { Press(VK_ESCAPE); }, 3},
      {"S", 28, [] { Press('S'); }, 3},
      {"L", 29, [] { Press('L'); }, 3},
      {"C", 30, [] { Press('C'); }, 3},
  };
  static const char* const kFunctionKeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F11", "F12"};
  int n = 0;
  for (int i = 0; i < 12; ++i) {
    if (i == 9) continue;  // F10 is a system key: it never reaches the game
    UINT vk = VK_F1 + static_cast<UINT>(i);
    inputs.push_back({kFunctionKeys[n++], 16 + i, [vk] { Press(vk); }, 2});
  }
  return inputs;
}

TEST_F(InputTest, EveryInputIndexComesFromItsKeyButtonOrWheel) {
  WriteGame(GameRun::KeyTable({}));
  std::vector<Input> inputs = EveryInput();
  GameSteps steps;
  steps.Do(
      [](CGameApp& app) {
        StartGameNow(app, nullptr, nullptr);
        platform::test::MouseMove(kX, kY);
      },
      2);
  for (const Input& input : inputs) {
    // Only this input's slot holds a command: it and nothing else asks for the save screen.
    steps.Do(
        [&input](CGameApp& app) {
          UseKeys(app, OneSlot(input.index, u8"セーブ"_sj));
          app.GetGameMain().TakeRequests();
          input.inject();
        },
        input.messages + 1);
    steps.Do(
        [&input, &inputs](CGameApp& app) {
          EXPECT_EQ(SaveRequests(app), 1) << input.name;
          for (const Input& other : inputs) {
            if (other.index != input.index) other.inject();
          }
        },
        80);
    steps.Do([&input](CGameApp& app) { EXPECT_EQ(SaveRequests(app), 0) << input.name << ": another input"; });
  }
  GameRun run(steps.Handler(), 20000);
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

// A script played through the running program with the player's clicks: the first click on a
// line still fading in shows it whole, the next goes on; a click during a timed wait counts when
// the wait ends; the right button hides the windows and a left release only shows them again.
TEST_F(InputTest, TheClicksOfThePlayerLeadThroughAScript) {
  ASSERT_TRUE(m_files.WriteArchive(
      "msg.arc", {{"main.txt", GameArchiveFixture::ToBytes("First.<KW>\r\nSecond.<KW>\r\nThird.<KW>\r\nEnd.<KW>\r\n")}}));
  WriteGame(GameRun::KeyTable({{CGameApp::kInputLeftButton, u8"決定"_sj}}));
  auto click = [] {
    platform::test::MouseButton(0, true, kX, kY);
    platform::test::MouseButton(0, false, kX, kY);
  };
  auto text = [](CGameApp& app) { return app.GetGameMain().GetWindowText(-1); };
  auto message = [](CGameApp& app) { return app.GetKidokuManager().GetCurrentMessage(); };
  GameSteps steps;
  steps.Do(
      [](CGameApp& app) {
        app.GetGameMain().SetSetting(CKidokuManager::kReadColourSetting, 1);
        StartGameNow(app, "main.txt", nullptr);
        platform::test::MouseMove(kX, kY);
      },
      3);
  steps.Do(
      [&](CGameApp& app) {
        ASSERT_EQ(app.GetGameMain().IsClickWait(), 1);
        ASSERT_EQ(message(app), 1);
        // Nothing draws the reveal on here: every cell still waits to begin.
        text(app)->revealIndex = 0;
        click();
      },
      4);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(text(app)->revealIndex, text(app)->count);
        EXPECT_EQ(message(app), 1);  // shown whole, not advanced
        click();
      },
      4);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(message(app), 2);
        EXPECT_EQ(app.GetGameMain().IsClickWait(), 1);
        CMessageLayout::ShowAll(text(app));
        app.GetGameMain().SetTimedWait(1000);
        click();
      },
      10);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(app.GetGameMain().IsTimedWaitActive(), 1);
        EXPECT_EQ(message(app), 2);  // the click waits with the wait
      },
      40);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(app.GetGameMain().IsTimedWaitActive(), 0);
        EXPECT_EQ(message(app), 3);
        CMessageLayout::ShowAll(text(app));
        platform::test::MouseButton(1, true, kX, kY);
        platform::test::MouseButton(1, false, kX, kY);
      },
      4);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(app.GetGameMain().IsWindowHidden(), 1);
        click();
      },
      4);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(app.GetGameMain().IsWindowHidden(), 0);
        EXPECT_EQ(message(app), 3);  // the release only showed the windows
        click();
      },
      4);
  steps.Do([&](CGameApp& app) { EXPECT_EQ(message(app), 4); });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

TEST_F(InputTest, SystemKeysNeverArrive) {
  WriteGame(GameRun::KeyTable({{CGameApp::kInputF1 + 9, u8"オート"_sj},
                               {CGameApp::kInputKeyS, u8"オート"_sj},
                               {CGameApp::kInputF1 + 3, u8"オート"_sj}}));
  GameSteps steps;
  steps.Do([](CGameApp& app) { StartGameWithBar(app); })
      .Do([](CGameApp&) { Press(VK_F10); }, 4)
      .Do(
          [](CGameApp& app) {
            EXPECT_EQ(app.GetGameMain().IsAutoMode(), 0) << "F10";
            // Alt+S and Alt+F4 (the close box's keys) are system keys as well.
            platform::test::Key(VK_LMENU, true);
            Press('S');
            Press(VK_F4);
            platform::test::Key(VK_LMENU, false);
          },
          10)
      .Do(
          [](CGameApp& app) {
            EXPECT_EQ(app.GetGameMain().IsAutoMode(), 0) << "Alt chords";
            // Alt+F4 is the close box: the quit question, answered no.
            EXPECT_EQ(app.GetYesNo().IsOpen(), 1);
            Press(VK_ESCAPE);
          },
          12)
      .Do(
          [](CGameApp& app) {
            EXPECT_EQ(app.GetYesNo().IsOpen(), 0);
            Press('S');  // without Alt it is the game's
          },
          5)
      .Do([](CGameApp& app) { EXPECT_EQ(app.GetGameMain().IsAutoMode(), 1); });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
}

TEST_F(InputTest, CommandsActOnReleaseAndHoldToSkipOnPressAndRelease) {
  WriteGame(GameRun::KeyTable({{CGameApp::kInputControl, u8"オート"_sj}, {CGameApp::kInputShift, u8"スキップ２"_sj}}));
  GameSteps steps;
  steps.Do([](CGameApp& app) { StartWithSkipUnread(app); })
      .Do([](CGameApp&) { platform::test::Key(VK_LCONTROL, true); }, 2)
      .Do(
          [](CGameApp& app) {
            EXPECT_EQ(app.GetGameMain().IsAutoMode(), 0);  // pressed: nothing yet
            platform::test::Key(VK_LCONTROL, false);
          },
          2)
      .Do(
          [](CGameApp& app) {
            EXPECT_EQ(app.GetGameMain().IsAutoMode(), 1);
            platform::test::Key(VK_LSHIFT, true);
          },
          2)
      .Do(
          [](CGameApp& app) {
            EXPECT_EQ(app.GetGameMain().IsSkipMode(), 1);  // skips while held
            for (int i = 0; i < 3; ++i) platform::test::Key(VK_LSHIFT, true, true);
          },
          5)
      .Do(
          [](CGameApp& app) {
            EXPECT_EQ(app.GetGameMain().IsSkipMode(), 1);  // auto-repeat changes nothing
            platform::test::Key(VK_LSHIFT, false);
          },
          2)
      .Do(
          [](CGameApp& app) {
            EXPECT_EQ(app.GetGameMain().IsSkipMode(), 0);
            // Without the hold option the command switches skip over on the release.
            app.GetGameMain().SetSetting(CGameMain::kSettingHoldSkip, 0);
            platform::test::Key(VK_LSHIFT, true);
          },
          2)
      .Do(
          [](CGameApp& app) {
            EXPECT_EQ(app.GetGameMain().IsSkipMode(), 0);
            platform::test::Key(VK_LSHIFT, false);
          },
          2)
      .Do(
          [](CGameApp& app) {
            EXPECT_EQ(app.GetGameMain().IsSkipMode(), 1);
            Press(VK_LSHIFT);
          },
          3)
      .Do([](CGameApp& app) {
        EXPECT_EQ(app.GetGameMain().IsSkipMode(), 0);
        // The answers: a press never acts, and the hold-to-skip command always answers 0.
        EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandAuto, 1), 0);
        EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandAuto, 0), 1);
        EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandHoldSkip, 1), 0);
        EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandHoldSkip, 0), 0);
      });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
}

TEST_F(InputTest, TheWheelIsTheGamesOnlyWithItsOption) {
  WriteGame(
      GameRun::KeyTable({{CGameApp::kInputWheelForward, u8"履歴スクロール"_sj}, {CGameApp::kInputEnter, u8"決定"_sj}}));
  GameRun run([](CGameApp& app, int) {
    CGameMain& game = app.GetGameMain();
    HWND hwnd = app.GetHwnd();
    const WPARAM forward = static_cast<WPARAM>(WHEEL_DELTA) << 16;
    const WPARAM backward = static_cast<WPARAM>(static_cast<WORD>(-WHEEL_DELTA)) << 16;
    // No game: the wheel is left to the other receivers.
    EXPECT_EQ(app.WndProc(hwnd, WM_MOUSEWHEEL, forward, 0), 0);
    EXPECT_TRUE(game.TakeRequests().empty());
    StartGameNow(app, nullptr, nullptr);
    EXPECT_EQ(app.WndProc(hwnd, WM_MOUSEWHEEL, forward, 0), 1);
    EXPECT_EQ(game.TakeRequests(), std::vector<std::string>{"OpenHistory"});
    EXPECT_EQ(app.WndProc(hwnd, WM_MOUSEWHEEL, backward, 0), 1);
    EXPECT_EQ(game.GetLeftClick(), CGameMain::kReleased);  // the wheel makes releases only
    // With a choice shown, backward does nothing; forward still opens the backlog.
    game.SetLeftClick(1);
    game.SetChoiceActive(1);
    EXPECT_EQ(app.WndProc(hwnd, WM_MOUSEWHEEL, backward, 0), 1);
    EXPECT_EQ(game.GetLeftClick(), CGameMain::kPressed);
    EXPECT_EQ(app.WndProc(hwnd, WM_MOUSEWHEEL, forward, 0), 1);
    EXPECT_EQ(game.TakeRequests(), std::vector<std::string>{"OpenHistory"});
    game.SetChoiceActive(0);
    game.SetSetting(CGameMain::kSettingWheel, 0);
    EXPECT_EQ(app.WndProc(hwnd, WM_MOUSEWHEEL, forward, 0), 0);
    EXPECT_EQ(app.WndProc(hwnd, WM_MOUSEWHEEL, backward, 0), 0);
    EXPECT_TRUE(game.TakeRequests().empty());
    EXPECT_EQ(game.GetLeftClick(), CGameMain::kPressed);
    return false;
  });
  ASSERT_EQ(run.Run(), 1);
}

TEST_F(InputTest, AQuickClickKeepsItsReleaseWhenInputIsFlushed) {
  WriteGame(
      GameRun::KeyTable({{CGameApp::kInputLeftButton, u8"セーブ"_sj}, {CGameApp::kInputControl, u8"スキップ"_sj}}));
  // The releases are counted by the save requests they make.
  GameSteps steps;
  steps.Do(
      [](CGameApp& app) {
        StartWithSkipUnread(app);
        app.GetGameMain().TakeRequests();
        platform::test::MouseMove(kX, kY);
      },
      2);
  // Press and release queued together: the press's flush keeps the release.
  steps.Do(
      [](CGameApp&) {
        platform::test::MouseButton(0, true, kX, kY);
        platform::test::MouseButton(0, false, kX, kY);
      },
      4);
  steps.Do(
      [](CGameApp& app) {
        EXPECT_EQ(SaveRequests(app), 1);
        EXPECT_EQ(GetCapture(), nullptr);  // the mouse is not left captured
        // Two clicks (apart, so neither is a double click) and a key's press queued: the first
        // press keeps its own release, while the stacked click's release and the key press go.
        platform::test::MouseButton(0, true, 300, 300);
        platform::test::Key(VK_LCONTROL, true);
        platform::test::MouseButton(0, false, 300, 300);
        platform::test::MouseButton(0, true, 500, 300);
        platform::test::MouseButton(0, false, 500, 300);
        platform::test::Key(VK_LCONTROL, false);
      },
      12);
  steps.Do([](CGameApp& app) {
    EXPECT_EQ(SaveRequests(app), 1);  // one release acted
    EXPECT_EQ(app.GetGameMain().IsSkipMode(), 1);  // the key's release still came
    EXPECT_EQ(GetCapture(), nullptr);
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
}

TEST_F(InputTest, FlushingInputKeepsAQueuedQuit) {
  WriteGame(GameRun::KeyTable({}));
  GameRun run([](CGameApp& app, int frame) {
    if (frame == 2) {
      PostQuitMessage(0);
      platform::test::Key(VK_LCONTROL, true);
      app.FlushInput();
    }
    return frame < 30;
  });
  ASSERT_EQ(run.Run(), 1);
  EXPECT_EQ(run.Frames(), 2);  // the quit ended the loop before the third frame
}

// What each command did: the game's requests, the question asked, the state it changed.
struct CommandCase {
  int id;
  int answer;
  std::vector<std::string> requests;
};

TEST_F(InputTest, SystemCommandsReachTheirTargetsOnTheRelease) {
  WriteGame(GameRun::KeyTable({}));
  GameRun run([](CGameApp& app, int) {
    CGameMain& game = app.GetGameMain();
    StartGameWithBar(app);
    game.TakeRequests();
    // The quick save's question answered at once: an open dialog would stop the commands after it.
    game.SetSetting(CYesNoManager::OwnSwitch(CYesNoManager::kQuestionQuickSave), 0);
    CommandCase cases[] = {
        {CGameApp::kCommandFlow, 1, {"OpenFlow"}},
        {CGameApp::kCommandMap, 1, {"EnterSubScript map.txt"}},
        {CGameApp::kCommandSave, 1, {"OpenSaveMenu"}},
        {CGameApp::kCommandLoad, 1, {"OpenLoadMenu"}},
        {CGameApp::kCommandQuickSave, 1, {"RequestQuickSave"}},
        {CGameApp::kCommandConfig, 1, {"OpenConfig"}},
        {CGameApp::kCommandSliderMenu, 1, {"OpenRightClickMenu"}},
        {CGameApp::kCommandHistory, 1, {"OpenHistory"}},
        {CGameApp::kCommandHistoryUp, 1, {"OpenHistory"}},
        {CGameApp::kCommandVoiceReplay, 1, {"ReplayVoices"}},
        {CGameApp::kCommandLoveStatus, 1, {"OpenLoveStatus"}},
        {CGameApp::kCommandMenu, 1, {}},
        {CGameApp::kCommandHistoryDown, 1, {}},
        {CGameApp::kCommandPanic, 1, {}},
        {CGameApp::kCommandQuickLoad, 1, {}},   // no quick save
        {CGameApp::kCommandLastChoice, 1, {}},  // no save of the last choice
        {0, 0, {}},
        {34, 0, {}},
        {-1, 0, {}},
    };
    for (const CommandCase& c : cases) {
      EXPECT_EQ(app.DoSystemCommand(c.id, 1), 0) << c.id;
      EXPECT_TRUE(game.TakeRequests().empty()) << c.id << " pressed";
      EXPECT_EQ(app.DoSystemCommand(c.id, 0), c.answer) << c.id;
      EXPECT_EQ(game.TakeRequests(), c.requests) << c.id;
    }
    // Only the quick save asked, and its question was answered at once.
    EXPECT_EQ(app.GetYesNo().GetAskCount(), 1);
    // The slider-menu command left the right-click menu open; the clicks below are the game's.
    EXPECT_EQ(app.GetRightClickMenu().IsOpen(), 1);
    app.GetRightClickMenu().Close();
    // The screens those commands opened over the game take the right click while they are
    // open: it does not reach the game, which would act on it once resumed.
    EXPECT_TRUE(app.GetConfig().IsOpen() || app.GetSaveLoad().IsOpen() || app.GetHistory().IsOpen());
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandCancel, 0), 1);
    EXPECT_EQ(game.GetRightClick(), CGameMain::kIdle);
    app.GetConfig().Terminate();
    app.GetSaveLoad().Terminate();
    app.GetHistory().Terminate();

    // Clicks for the game, and the windows hidden and shown.
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandDecide, 0), 1);
    EXPECT_EQ(game.GetLeftClick(), CGameMain::kReleased);
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandCancel, 0), 1);
    EXPECT_EQ(game.GetRightClick(), CGameMain::kReleased);
    game.SetAutoMode(1);
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandHideWindow, 0), 1);
    EXPECT_EQ(game.IsWindowHidden(), 1);
    EXPECT_EQ(game.IsAutoMode(), 0);
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandDecide2, 0), 1);  // a release shows them again
    EXPECT_EQ(game.IsWindowHidden(), 0);
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandAuto, 0), 1);
    EXPECT_EQ(game.IsAutoMode(), 1);
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandAuto, 0), 1);
    EXPECT_EQ(game.IsAutoMode(), 0);
    game.SetSetting(CGameMain::kSettingSkipUnread, 1);  // no message read yet
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandSkip, 0), 1);
    EXPECT_EQ(game.IsSkipMode(), 1);
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandSkip, 0), 1);
    EXPECT_EQ(game.IsSkipMode(), 0);
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandToggleBar, 0), 1);
    EXPECT_EQ(app.GetSystemButtons().IsButtonEnabled(0), 0);
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandToggleBar, 0), 1);
    EXPECT_EQ(app.GetSystemButtons().IsButtonEnabled(0), 1);

    // The flow chart not in a scene replay; the map only in normal play.
    app.GetVariableManager().SetNumber("g_scene_mode", 1, 0);
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandFlow, 0), 1);
    game.SetGameMode(CGameMain::kModeSceneReplay);
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandMap, 0), 1);
    EXPECT_TRUE(game.TakeRequests().empty());
    game.SetGameMode(CGameMain::kModeNormal);

    // The title command asks the return question of a game (type 2) and leaves the answer to
    // the game's update.
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandTitle, 0), 1);
    EXPECT_EQ(game.TakeRequests(), (std::vector<std::string>{"RequestTitleReturn", "PlaySystemSound 4 dialog.ogg"}));
    EXPECT_EQ(app.GetYesNo().GetType(), 2);
    EXPECT_EQ(app.GetYesNo().IsOpen(), 1);
    EXPECT_EQ(game.IsTitleReturnPending(), 1);
    app.GetYesNo().Close();
    app.GetTaskList().SweepKilled();
    game.SetTitleReturnPending(0);

    // The key list opens the dialog, and while it runs no command acts.
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandKeyList, 0), 1);
    EXPECT_EQ(app.GetYesNo().GetType(), 14);
    EXPECT_EQ(app.GetYesNo().IsOpen(), 1);
    EXPECT_EQ(game.TakeRequests(), std::vector<std::string>{"PlaySystemSound 4 dialog.ogg"});
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandSave, 0), 0);
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandHoldSkip, 1), 0);
    EXPECT_EQ(game.IsSkipMode(), 0);
    EXPECT_TRUE(game.TakeRequests().empty());
    app.GetYesNo().Close();
    return false;
  });
  ASSERT_EQ(run.Run(), 1);
}

TEST_F(InputTest, TheGamesCommandsDoNothingOutsideTheGame) {
  WriteGame(GameRun::KeyTable({}));
  GameRun run([](CGameApp& app, int) {
    CGameMain& game = app.GetGameMain();
    for (int id : {4, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 17, 18, 19, 28, 32}) {
      EXPECT_EQ(app.DoSystemCommand(id, 0), 1) << id;
      EXPECT_TRUE(game.TakeRequests().empty()) << id;
    }
    EXPECT_EQ(game.IsAutoMode(), 0);
    EXPECT_EQ(game.IsSkipMode(), 0);
    EXPECT_EQ(app.GetSystemButtons().IsButtonEnabled(0), 1);
    // Hold-to-skip without a game is no command at all.
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandHoldSkip, 1), 0);
    EXPECT_EQ(game.IsSkipMode(), 0);
    // The others act on the title too.
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandTitle, 0), 1);
    EXPECT_EQ(game.TakeRequests(), std::vector<std::string>{"RequestTitleReturn"});
    return false;
  });
  ASSERT_EQ(run.Run(), 1);
}

TEST_F(InputTest, DuringADemoAnyReleasedCommandEndsIt) {
  WriteGame(GameRun::KeyTable({{CGameApp::kInputSpace, u8"セーブ"_sj}, {CGameApp::kInputDelete, ""}}));
  GameSteps steps;
  steps.Do(
      [](CGameApp& app) {
        CGameMain& game = app.GetGameMain();
        StartGameNow(app, nullptr, nullptr);
        // Started by the script: the demo ends back in the story.
        game.StartDemo(1, "main.txt", "after_demo");
        game.TakeRequests();
        EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandSave, 1), 0);
        EXPECT_EQ(game.GetGameMode(), CGameMain::kModeDemo);
        EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandSave, 0), 0);
        EXPECT_EQ(game.TakeRequests(), std::vector<std::string>{"EndDemo"});
        EXPECT_EQ(game.GetGameMode(), CGameMain::kModeNormal);
        // A demo from the title: any released key returns to the title, even one without a command.
        game.SetGameMode(CGameMain::kModeDemo);
        Press(VK_DELETE);
      },
      3);
  steps.Do([](CGameApp& app) {
    CGameMain& game = app.GetGameMain();
    // The title comes back with its music.
    EXPECT_EQ(game.TakeRequests(), (std::vector<std::string>{"ReturnToTitle", "PlaySystemSound 1 BGM_001.ogg"}));
    EXPECT_EQ(game.GetGameMode(), CGameMain::kModeNormal);
    EXPECT_EQ(app.GetTitle().GetMode(), CTitle::kMenu);
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
}

TEST_F(InputTest, QuickLoadAndTheLastChoiceNeedTheirSaveFiles) {
  WriteGame(GameRun::KeyTable({}));
  std::filesystem::create_directories(m_files.HostPath("save"));
  // Each question opens the dialog; it is closed at once and is gone in the next frame.
  GameSteps steps;
  steps.Do([this](CGameApp& app) {
    CGameMain& game = app.GetGameMain();
    CYesNoManager& yesNo = app.GetYesNo();
    StartGameNow(app, nullptr, nullptr);
    m_files.WriteFile("save/save98.sav", Bytes{1});
    game.SetSetting(CGameMain::kSettingQuickSaveIndex, 3);
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandQuickLoad, 0), 1);
    EXPECT_EQ(yesNo.GetType(), 11);
    EXPECT_EQ(yesNo.IsOpen(), 1);
    EXPECT_EQ(game.IsQuickLoadPending(), 1);
    game.SetQuickLoadPending(0);
    yesNo.Close();
  });
  steps.Do([this](CGameApp& app) {
    CGameMain& game = app.GetGameMain();
    CYesNoManager& yesNo = app.GetYesNo();
    // Index 0 reads number 103, which is not there.
    game.SetSetting(CGameMain::kSettingQuickSaveIndex, 0);
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandQuickLoad, 0), 1);
    EXPECT_EQ(yesNo.GetAskCount(), 1);
    EXPECT_EQ(game.IsQuickLoadPending(), 0);
    m_files.WriteFile("save/save103.sav", Bytes{1});
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandQuickLoad, 0), 1);
    EXPECT_EQ(yesNo.GetAskCount(), 2);
    EXPECT_EQ(game.IsQuickLoadPending(), 1);
    yesNo.Close();
  });
  steps.Do([this](CGameApp& app) {
    CGameMain& game = app.GetGameMain();
    CYesNoManager& yesNo = app.GetYesNo();
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandLastChoice, 0), 1);
    EXPECT_EQ(game.IsSelectLoadPending(), 0);
    EXPECT_EQ(yesNo.IsOpen(), 0);
    m_files.WriteFile("save/save_sel.sav", Bytes{1});
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandLastChoice, 0), 1);
    EXPECT_EQ(yesNo.GetType(), 12);
    EXPECT_EQ(yesNo.IsOpen(), 1);
    EXPECT_EQ(game.IsSelectLoadPending(), 1);
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
}

TEST_F(InputTest, ViewersAreShownAndHiddenByTheirCommandsAndMenus) {
  WriteGame(GameRun::KeyTable({}));
  GameRun run([](CGameApp& app, int) {
    struct Case {
      int command;
      WPARAM menu;
      std::function<int()> visible;
    } cases[] = {
        {CGameApp::kCommandSurfaceViewer, CGameApp::kMenuSurfaceViewer,
         [&] { return app.GetSurfaceViewer().IsVisible(); }},
        {CGameApp::kCommandSoundViewer, CGameApp::kMenuSoundViewer, [&] { return app.GetSoundViewer().IsVisible(); }},
        {CGameApp::kCommandScriptViewer, CGameApp::kMenuScriptViewer,
         [&] { return app.GetScriptViewer().IsVisible(); }},
        {CGameApp::kCommandTaskViewer, CGameApp::kMenuTaskViewer, [&] { return app.GetTaskViewer().IsVisible(); }},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(app.DoSystemCommand(c.command, 0), 1);
      EXPECT_EQ(c.visible(), 1) << c.command;
      EXPECT_EQ(app.DoSystemCommand(c.command, 0), 1);
      EXPECT_EQ(c.visible(), 0) << c.command;
      EXPECT_EQ(app.WndProc(app.GetHwnd(), WM_COMMAND, c.menu, 0), 0);
      EXPECT_EQ(c.visible(), 1) << c.menu;
      app.WndProc(app.GetHwnd(), WM_COMMAND, c.menu, 0);
      EXPECT_EQ(c.visible(), 0) << c.menu;
    }
    // The path box shows the base folder, as the host names it (the current folder).
    platform::test::TakeMessageBoxes();
    app.WndProc(app.GetHwnd(), WM_COMMAND, CGameApp::kMenuPath, 0);
    auto boxes = platform::test::TakeMessageBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    for (const auto& box : boxes) {
      EXPECT_EQ(box.text, std::filesystem::current_path().string() + "/");
      EXPECT_EQ(box.caption, Sj(u8"パス"_sj));
    }
    return false;
  });
  ASSERT_EQ(run.Run(), 1);
}

TEST_F(InputTest, TheApplicationsOwnWindowMessages) {
  WriteGame(GameRun::KeyTable({}));
  GameRun run([](CGameApp& app, int) {
    HWND hwnd = app.GetHwnd();
    EXPECT_EQ(app.WndProc(hwnd, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(app.WndProc(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 1);
    EXPECT_EQ(app.WndProc(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0), 0);
    EXPECT_EQ(app.WndProc(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), HTCLIENT), 0);
    MINMAXINFO info{};
    EXPECT_EQ(app.WndProc(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(info.ptMaxSize.x, 2000);
    EXPECT_EQ(info.ptMaxSize.y, 2000);
    EXPECT_EQ(info.ptMaxTrackSize.x, 2000);
    EXPECT_EQ(info.ptMaxTrackSize.y, 2000);
    // Keys outside the table do nothing and are never consumed.
    EXPECT_EQ(app.WndProc(hwnd, WM_KEYUP, 'A', 0), 0);
    // The close box (and Alt+F4) asks, and the answer keeps the window from closing.
    EXPECT_EQ(app.WndProc(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0), 1);
    EXPECT_EQ(app.GetYesNo().GetAskCount(), 1);
    EXPECT_EQ(app.GetYesNo().IsOpen(), 1);
    return false;
  });
  ASSERT_EQ(run.Run(), 1);
}

TEST_F(InputTest, WindowAndFullScreenFollowTheCommandsAndTheFocus) {
  WriteGame(GameRun::KeyTable({}));
  GameSteps steps;
  steps.Do(
      [](CGameApp& app) {
        CGameMain& game = app.GetGameMain();
        CDraw& draw = app.GetDraw();
        StartGameNow(app, nullptr, nullptr);
        ASSERT_EQ(draw.IsFullScreen(), 0);
        // 画面変更 goes to full screen and back; the settings remember which.
        EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandScreenChange, 0), 1);
        EXPECT_EQ(draw.IsFullScreen(), 1);
        EXPECT_TRUE(platform::test::IsFullScreenWindow(app.GetHwnd()));
        EXPECT_EQ(game.GetSetting(CGameMain::kSettingWindow), 0);
        EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandScreenChange, 0), 1);
        EXPECT_EQ(draw.IsFullScreen(), 0);
        EXPECT_EQ(game.GetSetting(CGameMain::kSettingWindow), 1);
        // With the letterbox setting, the letterbox display.
        game.SetSetting(CGameMain::kSettingLetterbox, 1);
        EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandScreenChange, 0), 1);
        EXPECT_EQ(draw.IsFullScreen(), 1);
        EXPECT_EQ(draw.IsLetterbox(), 1);
        EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandScreenChange, 0), 1);
        EXPECT_EQ(draw.IsLetterbox(), 0);
        game.SetSetting(CGameMain::kSettingLetterbox, 0);
        // A display that refuses the mode: the window comes back at once, and the settings do
        // not claim full screen.
        platform::test::SetDisplayModeResult(DDERR_GENERIC);
        EXPECT_EQ(app.SetScreenMode(1, 0, 0, 0), 0);
        EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandScreenChange, 0), 1);
        EXPECT_EQ(draw.IsFullScreen(), 0);
        EXPECT_EQ(game.GetSetting(CGameMain::kSettingWindow), 1);
        platform::test::SetDisplayModeResult(DD_OK);
        // Losing the focus in full screen leaves the game in a window.
        EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandScreenChange, 0), 1);
        EXPECT_EQ(draw.IsFullScreen(), 1);
        platform::test::Focus(false);
      },
      3);
  steps.Do([](CGameApp& app) {
    CGameMain& game = app.GetGameMain();
    CDraw& draw = app.GetDraw();
    EXPECT_EQ(draw.IsFullScreen(), 0);
    EXPECT_EQ(game.GetSetting(CGameMain::kSettingWindow), 1);
    platform::test::Focus(true);
    // The window in screen mode 1 (640 x 480), and the mode taken over only when asked.
    EXPECT_EQ(app.SetScreenMode(0, 0, 1, 0), 1);
    EXPECT_EQ(app.GetScreenMode(), 1);
    RECT client{};
    GetClientRect(app.GetHwnd(), &client);
    EXPECT_EQ(client.right - client.left, 640);
    EXPECT_EQ(client.bottom - client.top, 480);
    // 最小化: out of full screen into the settings' screen mode, auto and skip stopped.
    EXPECT_EQ(app.SetScreenMode(1, 0, 1, 0), 1);
    game.SetAutoMode(1);
    game.SetSkipMode(1);
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandMinimise, 0), 1);
    EXPECT_EQ(draw.IsFullScreen(), 0);
    EXPECT_EQ(app.GetScreenMode(), 0);
    EXPECT_EQ(game.IsAutoMode(), 0);
    EXPECT_EQ(game.IsSkipMode(), 0);
    EXPECT_EQ(game.GetSetting(CGameMain::kSettingWindow), 1);
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
}

}  // namespace
