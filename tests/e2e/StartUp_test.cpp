// The program's start-up, frame loop and shut-down, run in the test mode on archives the tests
// build: what start-up opens and loads, how it stops, the frame rate, and every road out of
// the frame loop with the quit question.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameRunTest.h"
#include "debug/CViewerNumList.h"
#include "framework/image/CDirectDrawSurface.h"
#include "game/app/CErrorLog.h"
#include "game/data/CEventCgList.h"
#include "game/data/CImageAliasList.h"
#include "game/data/CKeyConfig.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/ui/CPanicManager.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/mm/Time.h"
#include "screens/title/CTitle.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

class StartUpTest : public GameRunTest {};

std::string Keys() {
  return GameRun::KeyTable({{CGameApp::kInputLeftButton, u8"決定"_sj},
                            {CGameApp::kInputControl, u8"オート"_sj},
                            {CGameApp::kInputEscape, u8"ゲーム終了"_sj}});
}

// The requests the game saw at the end: the system data saved, then the game ended.
void ExpectNormalEnd(CGameApp& app, const std::vector<std::string>& requests) {
  auto save = std::find(requests.begin(), requests.end(), "SaveSystemData option.dat");
  auto end = std::find(requests.begin(), requests.end(), "EndGame");
  EXPECT_NE(save, requests.end());
  EXPECT_NE(end, requests.end());
  EXPECT_LT(save - requests.begin(), end - requests.begin());
  EXPECT_EQ(app.GetGameMain().GetGameMode(), CGameMain::kModeNormal);
}

TEST_F(StartUpTest, StartUpOpensTheArchivesLoadsTheTablesAndStartsTheTitle) {
  WriteGame(Keys());
  GameRun run([](CGameApp& app, int) {
    EXPECT_EQ(app.IsStartingUp(), 0);
    EXPECT_EQ(app.GetKeyConfig().GetCommand(CGameApp::kInputLeftButton), CGameApp::kCommandDecide);
    EXPECT_EQ(app.GetKeyConfig().GetCommand(CGameApp::kInputEscape), CGameApp::kCommandQuit);
    EXPECT_EQ(app.GetSystemButtons().IsLoaded(), 1);
    EXPECT_EQ(app.GetVariableManager().GetNumberCount(), 3);
    EXPECT_NE(app.GetVariableManager().FindString("DATE"), nullptr);
    EXPECT_EQ(app.GetEventCgList().Find("ev_01.bmp"), 0);
    EXPECT_EQ(app.GetImageAliasList().GetCount(), 0);  // the header alone
    EXPECT_EQ(app.GetGameMain().GetSurface(CGameMain::kChoicePartsSurface)->GetWidth(), 2);
    // The title from its first logo, the panic cover after every screen, the display last.
    CTaskList& tasks = app.GetTaskList();
    EXPECT_EQ(tasks.Contains(&app.GetTitle()), 1);
    EXPECT_EQ(app.GetTitle().GetMode(), CTitle::kBoot);
    EXPECT_EQ(app.GetTitle().GetPriority(), 0x80000000u);
    EXPECT_EQ(tasks.Contains(&app.GetPanicManager()), 1);
    EXPECT_EQ(app.GetPanicManager().GetPriority(), 0xFFFFFFFDu);
    EXPECT_EQ(app.GetPanicManager().IsActive(), 0);
    EXPECT_EQ(tasks.Contains(&app.GetDraw()), 1);
    EXPECT_EQ(app.GetDraw().GetPriority(), 0xFFFFFFFEu);
    EXPECT_EQ(tasks.Contains(&app.GetGameMain()), 0);  // a game begins from the title
    // The two work surfaces of the game's size; nothing in the panic picture.
    EXPECT_EQ(app.GetWorkSurface(0)->GetWidth(), 800);
    EXPECT_EQ(app.GetWorkSurface(1)->GetHeight(), 600);
    EXPECT_EQ(app.GetWorkSurface(CGameApp::kPanicSurface)->GetWidth(), 0);
    EXPECT_EQ(app.GetWorkSurface(4), nullptr);
    EXPECT_NE(app.GetDraw().GetBackBuffer()->GetPixelFormat(), 0);
    EXPECT_EQ(app.GetErrorLog().GetMode(), 1);
    EXPECT_EQ(std::string(app.GetErrorLog().GetPath()), app.GetBaseFolder() + "GameErrorLog.txt");
    EXPECT_EQ(app.GetQuitRequest(), 0);
    return false;
  });
  ASSERT_EQ(run.Run(), 1);
  EXPECT_EQ(run.Frames(), 1);
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
  EXPECT_EQ(ErrorLogText(), "");  // every file start-up reads was there
  ExpectNormalEnd(run.App(), run.App().GetGameMain().TakeRequests());
  EXPECT_FALSE(LockHeld());
}

TEST_F(StartUpTest, MissingOrUnreadableArchivesStopStartUpBeforeAnyFrame) {
  WriteGame(Keys());
  const std::string missing = Sj(u8"以下のアーカイブファイルが存在しません"_sj);
  const std::string unreadable = Sj(u8"以下のアーカイブファイルを読み込めません"_sj);
  const std::string bullet = "\r\n" + Sj(u8"・"_sj);
  struct Case {
    std::vector<std::string> remove;
    std::string damage;
    std::string heading;
    std::vector<std::string> listed;
  } cases[] = {
      // The content archives are tested only when the main ones are all there.
      {{"sys.arc", "msg.arc", "ev1.arc", "vo.arc"}, "", missing, {"msg.arc", "sys.arc"}},
      {{"ev2.arc", "vo.arc"}, "", missing, {"ev2.arc", "vo.arc"}},
      {{}, "dat.arc", unreadable, {"dat.arc"}},
      {{}, "bg.arc", unreadable, {"bg.arc"}},
  };
  for (const Case& c : cases) {
    GameArchiveFixture files;
    files.WriteArchive("sys.arc", {{"system2.lib", GameRun::Scrambled(Keys())}});
    files.CompleteArchives();
    for (const std::string& name : c.remove) files.Remove(name);
    if (!c.damage.empty()) files.WriteFile(c.damage, Bytes{1, 2, 3});
    {
      GameRun run([](CGameApp&, int) { return false; });
      ASSERT_EQ(run.Run(), 1);
      EXPECT_EQ(run.Frames(), 0) << c.heading;
      std::string expected = c.heading;
      // Each path as the host names it.
      for (const std::string& name : c.listed) expected += bullet + files.HostPath(name).string();
      auto boxes = platform::test::TakeMessageBoxes();
      ASSERT_EQ(boxes.size(), 1u) << expected;
      EXPECT_EQ(boxes[0].text, expected);
      EXPECT_EQ(boxes[0].caption, "ERROR");
      EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
      // Nothing is saved and the game is not ended: the loop never ran.
      EXPECT_TRUE(run.App().GetGameMain().TakeRequests().empty());
      EXPECT_EQ(run.App().IsStartingUp(), 1);
    }
    EXPECT_FALSE(LockHeld());  // given up with the application object
  }
}

TEST_F(StartUpTest, MissingLayoutTablesAreReportedAndStartUpGoesOn) {
  m_files.CompleteArchives();  // sys.arc without any table
  GameRun run([](CGameApp& app, int frame) {
    EXPECT_EQ(app.IsStartingUp(), 0);
    for (int slot = 0; slot < CKeyConfig::kSlotCount; ++slot) EXPECT_EQ(app.GetKeyConfig().GetCommand(slot), 0);
    EXPECT_EQ(app.GetSystemButtons().IsLoaded(), 0);
    return frame < 3;
  });
  ASSERT_EQ(run.Run(), 1);
  EXPECT_EQ(run.Frames(), 3);
  auto boxes = platform::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, Sj(u8"system2.lib がありません。"_sj));
  EXPECT_EQ(boxes[1].text, Sj(u8"system1.lib がありません。"_sj));
  for (const auto& box : boxes) {
    EXPECT_EQ(box.caption, "ERROR");
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
  }
}

TEST_F(StartUpTest, WithoutADirectDrawPixelFormatTheGameDoesNotRun) {
  WriteGame(Keys());
  platform::test::SetDirectDrawCreateResult(DDERR_GENERIC);
  GameRun run([](CGameApp&, int) { return false; });
  ASSERT_EQ(run.Run(), 1);
  EXPECT_EQ(run.Frames(), 0);
  auto boxes = platform::test::TakeMessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, Sj(u8"DirectDrawに対応していません。"_sj));
  EXPECT_EQ(boxes.back().caption, "ERROR");
  EXPECT_EQ(boxes.back().type, static_cast<UINT>(MB_OK));
  EXPECT_TRUE(run.App().GetGameMain().TakeRequests().empty());
}

TEST_F(StartUpTest, TheFrameLoopRunsAtThirtyFramesPerSecond) {
  WriteGame(Keys());
  DWORD first = 0, last = 0;
  GameRun run([&](CGameApp&, int frame) {
    if (frame == 10) first = timeGetTime();
    if (frame == 100) last = timeGetTime();
    return frame < 100;
  });
  ASSERT_EQ(run.Run(), 1);
  // 90 frames on the virtual clock: 3000 ms at 30 frames a second, within a millisecond a
  // frame of rounding.
  EXPECT_GE(last - first, 2970u);
  EXPECT_LE(last - first, 3030u);
}

TEST_F(StartUpTest, OneWindowMessageIsHandledPerFrame) {
  WriteGame(Keys());
  std::vector<int> changes;
  int last = 0;
  GameRun run([&](CGameApp& app, int frame) {
    CGameMain& game = app.GetGameMain();
    if (frame == 1) {
      StartGameNow(app, nullptr, nullptr);
      // Auto needs the bar, which a new game leaves to the script to show.
      EXPECT_EQ(game.ExecCommand("<SystemIcon ON>"), CGameMain::kStepStop);
    }
    if (frame == 2) {
      // Ctrl makes no character message of its own.
      for (int i = 0; i < 2; ++i) {
        platform::test::Key(VK_LCONTROL, true);
        platform::test::Key(VK_LCONTROL, false);
      }
    }
    if (game.IsAutoMode() != last) {
      last = game.IsAutoMode();
      changes.push_back(frame);
    }
    return frame < 20;
  });
  ASSERT_EQ(run.Run(), 1);
  // Press, release (auto on), press, release (auto off): one message a frame.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1] - changes[0], 2);
  EXPECT_GE(changes[0], 4);
}

TEST_F(StartUpTest, EveryRoadOutOfTheLoopEndsTheGameNormally) {
  struct Road {
    const char* name;
    std::function<void(HWND)> leave;
    int asked;
  } roads[] = {
      {"close box", [](HWND hwnd) { platform::test::CloseBox(hwnd); }, 1},
      {"quit key",
       [](HWND) {
         platform::test::Key(VK_ESCAPE, true);
         platform::test::Key(VK_ESCAPE, false);
       },
       1},
      {"quit from outside (SIGTERM)", [](HWND) { platform::test::QuitRequest(); }, 0},
      {"window destroyed from outside", [](HWND hwnd) { DestroyWindow(hwnd); }, 0},
  };
  for (const Road& road : roads) {
    GameArchiveFixture files;
    files.WriteArchive("sys.arc", {{"system2.lib", GameRun::Scrambled(Keys())}, {"system1.lib", Bytes{1}}});
    files.CompleteArchives();
    GameRun run([&](CGameApp& app, int frame) {
      if (frame == 1) {
        StartGameNow(app, nullptr, nullptr);
        app.GetGameMain().SetAutoMode(1);
      }
      if (frame == 3) road.leave(app.GetHwnd());
      // The question asked, the player chooses yes with the keys once the dialog shows.
      if (frame == 12 && road.asked) {
        EXPECT_EQ(app.GetYesNo().IsOpen(), 1) << road.name;
        platform::test::Key(VK_LEFT, true);
        platform::test::Key(VK_RETURN, true);
        platform::test::Key(VK_RETURN, false);
      }
      EXPECT_TRUE(LockHeld());
      return frame < 50;
    });
    ASSERT_EQ(run.Run(), 1) << road.name;
    EXPECT_FALSE(run.HitLimit()) << road.name;
    // Nobody is asked on a quit from outside: it ends within a few frames.
    EXPECT_LE(run.Frames(), road.asked ? 30 : 6) << road.name;
    if (road.asked) {
      EXPECT_GE(run.Frames(), 20) << road.name;
    }
    CGameApp& app = run.App();
    EXPECT_EQ(app.GetYesNo().GetAskCount(), road.asked) << road.name;
    if (road.asked) {
      EXPECT_EQ(app.GetYesNo().GetType(), 0) << road.name;
      EXPECT_EQ(app.GetGameMain().IsAutoMode(), 0) << road.name;  // the quit command stops auto
    }
    ExpectNormalEnd(app, app.GetGameMain().TakeRequests());
    EXPECT_FALSE(IsWindow(app.GetHwnd())) << road.name;
    EXPECT_FALSE(LockHeld()) << road.name;
    platform::test::TakeMessageBoxes();
  }
}

TEST_F(StartUpTest, TheCloseBoxAsksTheQuitQuestionAndLeavesTheWindowAlone) {
  WriteGame(Keys());
  HWND window = nullptr;
  int answeredNo = 0;
  GameRun run([&](CGameApp& app, int frame) {
    CGameMain& game = app.GetGameMain();
    CYesNoManager& yesNo = app.GetYesNo();
    if (frame == 1) {
      window = app.GetHwnd();
      StartGameNow(app, nullptr, nullptr);
      game.SetAutoMode(1);
      game.SetSkipMode(1);
      game.TakeRequests();
      platform::test::CloseBox(window);
    }
    if (frame == 5) {
      EXPECT_EQ(app.GetQuitRequest(), 1);  // asked, waiting for the answer
    }
    // The player answers no with Escape once the dialog shows.
    if (frame == 12) {
      EXPECT_EQ(yesNo.IsOpen(), 1);
      EXPECT_EQ(yesNo.GetType(), CYesNoManager::kQuestionQuit);
      platform::test::Key(VK_ESCAPE, true);
      platform::test::Key(VK_ESCAPE, false);
    }
    if (frame == 30) {
      answeredNo = yesNo.GetAnswer() == CYesNoManager::kAnswerNo;
      EXPECT_EQ(yesNo.IsOpen(), 0);
      EXPECT_TRUE(IsWindow(window));
      EXPECT_EQ(app.GetTaskList().Contains(&game), 1);  // the game keeps running
      EXPECT_EQ(game.IsAutoMode(), 0);
      EXPECT_EQ(game.IsSkipMode(), 0);
      EXPECT_EQ(app.GetQuitRequest(), 0);
      EXPECT_FALSE(std::filesystem::exists(m_files.HostPath("sys/option.dat")));
      // The dialog's sound and the no's, nothing saved, nothing ended.
      EXPECT_EQ(WithoutTitleVoices(game.TakeRequests()), (std::vector<std::string>{"PlaySystemSound 4 dialog.ogg",
                                                               "PlaySystemSound 3 cancel.ogg"}));
      platform::test::CloseBox(window);  // and now yes
    }
    if (frame == 42) {
      platform::test::Key(VK_LEFT, true);
      platform::test::Key(VK_RETURN, true);
      platform::test::Key(VK_RETURN, false);
    }
    return frame < 80;
  });
  ASSERT_EQ(run.Run(), 1);
  EXPECT_TRUE(std::filesystem::exists(m_files.HostPath("sys/option.dat")));  // the yes saved it
  EXPECT_EQ(answeredNo, 1);
  EXPECT_EQ(run.App().GetYesNo().GetAskCount(), 2);
  EXPECT_FALSE(run.HitLimit());
  ExpectNormalEnd(run.App(), run.App().GetGameMain().TakeRequests());
}

TEST_F(StartUpTest, TheQuitQuestionOfReplaysAndWhileTheDialogRuns) {
  WriteGame(Keys());
  struct Case {
    int mode, type;
  } cases[] = {{CGameMain::kModeNormal, 0},
               {CGameMain::kModeSceneReplay, 1},
               {CGameMain::kModeMusicRoom, 1},
               {CGameMain::kModeDemo, 0}};
  // One question a frame: a dialog closed is gone from the task list in the next frame.
  GameSteps steps;
  for (const Case& c : cases) {
    steps.Do([c](CGameApp& app) {
      CYesNoManager& yesNo = app.GetYesNo();
      app.GetGameMain().SetGameMode(c.mode);
      EXPECT_EQ(app.OnQuitCommand(), 1);
      EXPECT_EQ(yesNo.GetType(), c.type) << c.mode;
      EXPECT_EQ(yesNo.IsOpen(), 1) << c.mode;
      app.SetQuitRequest(0);
      yesNo.Close();
    });
  }
  steps.Do([](CGameApp& app) {
    CYesNoManager& yesNo = app.GetYesNo();
    app.GetGameMain().SetGameMode(CGameMain::kModeNormal);
    // While the dialog runs a quit command does nothing.
    EXPECT_EQ(yesNo.Ask(CYesNoManager::kQuestionTitle), 1);
    int asked = yesNo.GetAskCount();
    EXPECT_EQ(app.OnQuitCommand(), 0);
    EXPECT_EQ(app.GetQuitRequest(), 0);
    EXPECT_EQ(yesNo.GetAskCount(), asked);
    EXPECT_EQ(yesNo.GetType(), CYesNoManager::kQuestionTitle);
    // Asked on the open dialog, the quit request is withdrawn.
    app.SetQuitRequest(1);
    EXPECT_EQ(app.GetQuitRequest(), 0);
    EXPECT_EQ(yesNo.GetType(), CYesNoManager::kQuestionTitle);
    yesNo.Close();
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

TEST_F(StartUpTest, ThePanicCoverAsksInTheEditorsWords) {
  WriteGame(Keys(), ButtonTable(), {{"panic.bmp", picture_test::Bmp24(4, 4, [](int, int) {
                                       return picture_test::Rgb{1, 2, 3};
                                     })}});
  const std::string text = Sj(u8"ファイル 無題 の内容は変更されています。\r\n変更を保存しますか?"_sj);
  GameRun run([&](CGameApp& app, int frame) {
    app.GetPanicManager().SetActive(1);
    EXPECT_EQ(app.IsPanicActive(), 1);
    if (frame == 1) {
      for (int answer : {IDYES, IDCANCEL}) {
        platform::test::SetMessageBoxAnswer(answer);
        app.GetYesNo().SetAnswer(1);  // a yes left behind by an earlier question
        EXPECT_EQ(app.OnQuitCommand(), 1);
        auto boxes = platform::test::TakeMessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        for (const auto& box : boxes) {
          EXPECT_EQ(box.text, text);
          EXPECT_EQ(box.caption, Sj(u8"メモ帳"_sj));
          EXPECT_EQ(box.type, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONWARNING));
        }
        EXPECT_EQ(app.GetYesNo().GetAnswer(), 3) << answer;
      }
      EXPECT_EQ(app.GetYesNo().GetAskCount(), 0);  // the game's own question is not asked
    }
    if (frame == 5) {
      // "No" (do not save) quits.
      platform::test::SetMessageBoxAnswer(IDNO);
      app.OnQuitCommand();
    }
    return frame < 20;
  });
  ASSERT_EQ(run.Run(), 1);
  EXPECT_EQ(run.Frames(), 5);
}

// Watches the game task end: at that moment the game has saved what it saves.
class GameEndWatch : public CGameTask {
 public:
  void OnGameEnded() {
    ++ends;
    HANDLE h = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, CGameApp::kGameMutexName);
    lockHeld = h != nullptr;
    if (h) CloseHandle(h);
  }
  int ends = 0;
  bool lockHeld = false;
};

TEST_F(StartUpTest, TheInstanceLockIsGivenUpOnlyAfterTheGameHasEnded) {
  WriteGame(Keys());
  GameEndWatch watch;
  GameRun run([&](CGameApp& app, int frame) {
    if (frame == 1) {
      CGameMain& game = app.GetGameMain();
      StartGameNow(app, nullptr, nullptr);
      game.SetParent(&watch);
      game.SetEndCallback<&GameEndWatch::OnGameEnded>();
      platform::test::CloseBox(app.GetHwnd());
    }
    return frame < 20;
  });
  ASSERT_EQ(run.Run(), 1);
  EXPECT_EQ(watch.ends, 1);
  // A second instance could not have started while the game wrote its last files.
  EXPECT_TRUE(watch.lockHeld);
  EXPECT_FALSE(LockHeld());
}

}  // namespace
