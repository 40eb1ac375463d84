// The system-button bar, the right-click menu and the panic cover in the running program: the
// game started from the test, the mouse moved and clicked as the platform delivers it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameRunTest.h"
#include "framework/display/CDraw.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/util/CMouse.h"
#include "game/main/CGameMain.h"
#include "game/sound/CSoundProcess.h"
#include "game/testing/SystemButtonTable.h"
#include "game/ui/CPanicManager.h"
#include "game/ui/CRightClickMenu.h"
#include "game/ui/CSystemButtonManager.h"
#include "screens/config/CConfig.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

using button_table::Simple;
using button_table::Top;

std::string S(const char* text) { return text; }

// The bar: button 0 holds the row (drawn from no picture), 1 to 6 the folding buttons, 7
// auto, 8 skip, all children of 0; 9 a top-level button for the menu; 10 a child of a button
// that does not exist.
constexpr int kRowX = 100, kRowY = 500;
struct Spot {
  int x, y;
};
Spot Centre(int n) {
  if (n >= 1 && n <= 8) return {kRowX + 10 + (n - 1) * 60 + 25, kRowY + 5 + 10};
  if (n == 9) return {720, 20};
  return {720, 120};
}
constexpr Spot kNowhere = {400, 200};

std::string BarTable() {
  std::vector<button_table::Button> buttons;
  auto row = Simple("row", Top(), kRowX, kRowY, 600, 40, 0, false);
  for (auto& s : row.states) s.image = 9;  // no such picture
  buttons.push_back(row);
  const char* names[] = {u8"クイックセーブ"_sj, u8"クイックロード"_sj, u8"セーブ"_sj, u8"ロード"_sj,
                         u8"コンフィグ"_sj,     u8"履歴スクロール"_sj, u8"オート"_sj, u8"スキップ"_sj};
  for (int i = 0; i < 8; ++i) buttons.push_back(Simple(names[i], "0", 10 + i * 60, 5, 50, 20, 0));
  buttons.push_back(Simple(u8"スライダーメニュー"_sj, Top(), 700, 10, 40, 20, 0));
  buttons.push_back(Simple(u8"セーブ"_sj, "99", 700, 110, 40, 20, 0));
  return button_table::Text({"parts.bmp"}, buttons);
}

// One row of 20 per state, each in its own red.
int StateRed(int state) { return 40 * (state + 1); }
GameArchiveFixture::Bytes Parts() {
  return picture_test::Bmp24(50, 100, [](int, int y) {
    return picture_test::Rgb{static_cast<uint8_t>(StateRed(y / 20)), 0, 0};
  });
}

class SystemButtonsTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    // The mouse's position is the process's: the last test may have left it on a button.
    CMouse::SetRawPos(kNowhere.x, kNowhere.y);
  }
  void WriteBarGame(GameArchiveFixture::Members pictures = {}) {
    pictures.push_back({"parts.bmp", Parts()});
    WriteGame(
        GameRun::KeyTable({{CGameApp::kInputLeftButton, u8"決定"_sj}, {CGameApp::kInputRightButton, u8"取消"_sj}}),
        BarTable(), pictures);
  }
  static void Move(Spot p) { platform::test::MouseMove(p.x, p.y); }
  // A press a second after the last one, so that it never makes a double click.
  static void Press(Spot p) {
    platform::test::AdvanceClock(1000);
    platform::test::MouseButton(0, true, p.x, p.y);
  }
  static void Click(Spot p) {
    Press(p);
    platform::test::MouseButton(0, false, p.x, p.y);
  }
  static int Count(const std::vector<std::string>& requests, const std::string& request) {
    return static_cast<int>(std::count(requests.begin(), requests.end(), request));
  }
  static const std::string& MouseSound() {
    static const std::string s = "PlaySystemSound 2 mouse.ogg";
    return s;
  }
  static const std::string& OkSound() {
    static const std::string s = "PlaySystemSound 3 ok.ogg";
    return s;
  }
  // A new game starts without the bar: these games play on from where a story's script
  // shows it.
  static void StartGame(CGameApp& app) {
    StartGameNow(app, nullptr, nullptr);
    EXPECT_EQ(app.GetGameMain().ExecCommand("<SystemIcon ON>"), CGameMain::kStepStop);
    app.GetGameMain().TakeRequests();
  }
  static bool Red(CGameApp& app, Spot p, int* red) {
    BYTE r = 0, g = 0, b = 0;
    if (!platform::test::ReadWindowPixel(app.GetHwnd(), p.x, p.y, &r, &g, &b)) return false;
    *red = r;
    return true;
  }
};

TEST_F(SystemButtonsTest, APressAndAReleaseOnTheSameButtonGiveItsCommandOnce) {
  WriteBarGame();
  GameSteps steps;
  std::vector<std::string> seen;
  auto take = [&](CGameApp& app) {
    auto r = app.GetGameMain().TakeRequests();
    seen.insert(seen.end(), r.begin(), r.end());
    PutSaveScreenAway(app);
  };
  steps.Do([](CGameApp& app) { StartGame(app); })
      .Do([](CGameApp&) { Move(Centre(3)); }, 3)
      .Do(
          [&](CGameApp& app) {
            take(app);
            seen.clear();
            Click(Centre(3));
          },
          5)
      .Do(
          [&](CGameApp& app) {
            take(app);
            EXPECT_EQ(Count(seen, "OpenSaveMenu"), 1);
            EXPECT_EQ(Count(seen, OkSound()), 1);
            seen.clear();
            // Pressed on the button, released elsewhere: nothing.
            Press(Centre(3));
            platform::test::MouseMove(kNowhere.x, kNowhere.y);
            platform::test::MouseButton(0, false, kNowhere.x, kNowhere.y);
          },
          6)
      .Do(
          [&](CGameApp& app) {
            take(app);
            EXPECT_EQ(Count(seen, "OpenSaveMenu"), 0);
            EXPECT_EQ(Count(seen, OkSound()), 0);
            seen.clear();
            // A press while the yes/no dialog is listed hits nothing.
            app.GetYesNo().Start(CYesNoManager::kPriority);
            Move(Centre(3));
          },
          3)
      .Do(
          [&](CGameApp& app) {
            EXPECT_EQ(app.GetSystemButtons().HitTestMouse(), -1);
            Press(Centre(3));
          },
          3)
      .Do(
          [&](CGameApp& app) {
            EXPECT_EQ(app.GetSystemButtons().GetPressed(), -1);
            app.GetYesNo().End();
            platform::test::MouseButton(0, false, Centre(3).x, Centre(3).y);
          },
          3)
      .Do(
          [&](CGameApp& app) {
            // A press on the button, then the dialog listed before the release: nothing.
            take(app);
            EXPECT_EQ(Count(seen, "OpenSaveMenu"), 0);
            seen.clear();
            Press(Centre(3));
          },
          3)
      .Do(
          [&](CGameApp& app) {
            EXPECT_EQ(app.GetSystemButtons().GetPressed(), 3);
            app.GetYesNo().Start(CYesNoManager::kPriority);
            platform::test::MouseButton(0, false, Centre(3).x, Centre(3).y);
          },
          3)
      .Do([&](CGameApp& app) {
        take(app);
        EXPECT_EQ(Count(seen, "OpenSaveMenu"), 0);
        EXPECT_EQ(Count(seen, OkSound()), 0);
        app.GetYesNo().End();
      });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

TEST_F(SystemButtonsTest, TheBarsStatesFoldingAndIdle) {
  WriteBarGame();
  GameSteps steps;
  steps.Do([](CGameApp& app) { StartGame(app); })
      .Do([](CGameApp&) { Move(Centre(7)); }, 3)
      .Do(
          [](CGameApp& app) {
            CSystemButtonManager& bar = app.GetSystemButtons();
            // Display mode 1, not collapsed: every button is drawn; the hovered one in state 1
            // with its overlay.
            EXPECT_EQ(bar.GetDrawnState(7), CSystemButtonManager::kHovered);
            EXPECT_EQ(bar.GetOverlayButton(), 7);
            EXPECT_EQ(bar.GetDrawnState(3), CSystemButtonManager::kNormal);
            EXPECT_EQ(bar.GetDrawnState(0), CSystemButtonManager::kUnavailable);  // not clickable
            EXPECT_EQ(bar.GetDrawnState(10), -1);                                 // its parent does not exist
            int red = 0;
            ASSERT_TRUE(Red(app, Centre(3), &red));
            EXPECT_EQ(red, StateRed(CSystemButtonManager::kNormal));
            ASSERT_TRUE(Red(app, Centre(7), &red));
            EXPECT_EQ(red, StateRed(CSystemButtonManager::kOverlay));
            // Display mode 0: the six show only while the mouse is over one of them.
            app.GetGameMain().SetSetting(CSystemButtonManager::kSettingBarMode, 0);
          },
          2)
      .Do(
          [](CGameApp& app) {
            CSystemButtonManager& bar = app.GetSystemButtons();
            for (int n = 1; n <= 6; ++n) EXPECT_EQ(bar.GetDrawnState(n), -1) << n;
            EXPECT_EQ(bar.GetDrawnState(7), CSystemButtonManager::kHovered);
            // Not drawn, yet clickable where they lie.
            EXPECT_EQ(bar.HitTest(Centre(4).x, Centre(4).y), 4);
            Move(Centre(2));
          },
          3)
      .Do(
          [](CGameApp& app) {
            CSystemButtonManager& bar = app.GetSystemButtons();
            for (int n = 1; n <= 6; ++n) EXPECT_GE(bar.GetDrawnState(n), 0) << n;
            EXPECT_EQ(bar.GetDrawnState(2), CSystemButtonManager::kHovered);
            // No message read yet: skip is unavailable unless unread text may be skipped.
            EXPECT_EQ(bar.GetDrawnState(8), CSystemButtonManager::kUnavailable);
            app.GetGameMain().SetSetting(CSystemButtonManager::kSettingSkipUnread, 1);
            app.GetGameMain().SetSetting(CSystemButtonManager::kSettingBarMode, 1);
            // Skip and auto on: their buttons show state 2.
            ASSERT_EQ(app.GetGameMain().SetAutoMode(1), 1);
            ASSERT_EQ(app.GetGameMain().SetSkipMode(1), 1);
          },
          2)
      .Do(
          [](CGameApp& app) {
            CSystemButtonManager& bar = app.GetSystemButtons();
            EXPECT_EQ(bar.GetDrawnState(7), CSystemButtonManager::kOn);
            EXPECT_EQ(bar.GetDrawnState(8), CSystemButtonManager::kOn);
            platform::test::AdvanceClock(CSystemButtonManager::kIdleMilliseconds + 1000);
          },
          2)
      .Do(
          [](CGameApp& app) {
            // Ten seconds without input: every drawn button in state 0, skip and auto as well.
            CSystemButtonManager& bar = app.GetSystemButtons();
            for (int n = 0; n <= 9; ++n) EXPECT_EQ(bar.GetDrawnState(n), CSystemButtonManager::kNormal) << n;
            int red = 0;
            ASSERT_TRUE(Red(app, Centre(8), &red));
            EXPECT_EQ(red, StateRed(CSystemButtonManager::kNormal));
            app.GetGameMain().SetSkipMode(0);
            app.GetGameMain().SetAutoMode(0);
            // The right-click menu open: nothing is hit, the drawn buttons unavailable, no overlay.
            app.DoSystemCommand(CGameApp::kCommandSliderMenu, 0);
            Move(Centre(1));
          },
          3)
      .Do(
          [](CGameApp& app) {
            CSystemButtonManager& bar = app.GetSystemButtons();
            EXPECT_EQ(app.GetRightClickMenu().IsOpen(), 1);
            EXPECT_EQ(bar.HitTestMouse(), -1);
            EXPECT_EQ(bar.HitTest(Centre(9).x, Centre(9).y), -1);
            for (int n = 0; n <= 9; ++n) EXPECT_EQ(bar.GetDrawnState(n), CSystemButtonManager::kUnavailable) << n;
            EXPECT_EQ(bar.GetOverlayButton(), -1);
            platform::test::AdvanceClock(CSystemButtonManager::kIdleMilliseconds + 1000);
          },
          2)
      .Do(
          [](CGameApp& app) {
            CSystemButtonManager& bar = app.GetSystemButtons();
            for (int n = 0; n <= 9; ++n) EXPECT_EQ(bar.GetDrawnState(n), CSystemButtonManager::kNormal) << n;
            app.GetRightClickMenu().Close();
            // The whole bar hidden through slot 0: its children go with it; skip and auto refused.
            ASSERT_EQ(bar.SetButtonEnabled(0, 0), 1);
            Move(Centre(7));
          },
          3)
      .Do([](CGameApp& app) {
        CSystemButtonManager& bar = app.GetSystemButtons();
        EXPECT_EQ(bar.IsButtonEnabled(0), 0);
        for (int n = 0; n <= 8; ++n) EXPECT_EQ(bar.GetDrawnState(n), -1) << n;
        EXPECT_EQ(bar.GetDrawnState(9), CSystemButtonManager::kNormal);  // a bar of its own
        EXPECT_EQ(bar.HitTestMouse(), -1);
        EXPECT_EQ(app.GetGameMain().SetSkipMode(1), 0);
        EXPECT_EQ(app.GetGameMain().SetAutoMode(1), 0);
        app.DoSystemCommand(CGameApp::kCommandSkip, 0);
        app.DoSystemCommand(CGameApp::kCommandAuto, 0);
        EXPECT_EQ(app.GetGameMain().IsSkipMode(), 0);
        EXPECT_EQ(app.GetGameMain().IsAutoMode(), 0);
      });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
  // The button with a bad parent was left out with a line in the error log.
  EXPECT_NE(ErrorLogText().find(S(u8"システムボタン 10 の親ボタン 99 がありません。"_sj)), std::string::npos);
}

TEST_F(SystemButtonsTest, TheHoverSoundPlaysOncePerChangeOfButton) {
  WriteBarGame();
  GameSteps steps;
  std::vector<std::string> seen;
  auto take = [&](CGameApp& app) {
    auto r = app.GetGameMain().TakeRequests();
    seen.insert(seen.end(), r.begin(), r.end());
    PutSaveScreenAway(app);
  };
  struct Expect {
    Spot at;
    int sounds;  // counted from the start
  };
  const Expect path[] = {{Centre(1), 1}, {{Centre(1).x + 3, Centre(1).y}, 1},
                         {Centre(2), 2}, {Centre(2), 2},
                         {kNowhere, 2},  {Centre(2), 3},
                         {Centre(9), 4}};
  steps.Do([](CGameApp& app) { StartGame(app); });
  for (const Expect& e : path) {
    steps.Do([e](CGameApp&) { Move(e.at); }, 4).Do([&, e](CGameApp& app) {
      take(app);
      EXPECT_EQ(Count(seen, MouseSound()), e.sounds) << e.at.x << "," << e.at.y;
    });
  }
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

TEST_F(SystemButtonsTest, TheRightClickMenusButtons) {
  WriteBarGame();
  const CRightClickMenu::EntryRecord* entries = nullptr;
  // The middle of a button, or of its part on the 800-pixel screen.
  auto centre = [&](int n) {
    const CRightClickMenu::EntryRecord& e = entries[n];
    return Spot{std::min(e.x + e.width / 2, 790), e.y + e.height / 2};
  };
  GameSteps steps;
  std::vector<std::string> seen;
  auto take = [&](CGameApp& app) {
    auto r = app.GetGameMain().TakeRequests();
    seen.insert(seen.end(), r.begin(), r.end());
    PutSaveScreenAway(app);
  };
  steps
      .Do(
          [&](CGameApp& app) {
            StartGame(app);
            entries = &app.GetRightClickMenu().GetEntry(0);
            // Through its button on the bar.
            Move(Centre(9));
          },
          3)
      .Do([](CGameApp&) { Click(Centre(9)); }, 5)
      .Do(
          [&](CGameApp& app) {
            EXPECT_EQ(app.GetRightClickMenu().IsOpen(), 1);
            take(app);
            seen.clear();
            Move(kNowhere);
          },
          3)
      .Do([](CGameApp&) { Click(kNowhere); }, 5)
      .Do([&](CGameApp& app) {
        // A click on the base outside the buttons: the click sound, and the menu stays open.
        take(app);
        EXPECT_EQ(seen, std::vector<std::string>{OkSound()});
        EXPECT_EQ(app.GetRightClickMenu().IsOpen(), 1);
        seen.clear();
      });
  struct Action {
    int entry;
    std::string request;
  };
  const Action actions[] = {{CRightClickMenu::kSave, "OpenSaveMenu"},
                            {CRightClickMenu::kLoad, "OpenLoadMenu"},
                            {CRightClickMenu::kConfig, "OpenConfig"},
                            {CRightClickMenu::kTitle, "RequestTitleReturn"}};
  for (const Action& a : actions) {
    steps.Do([&, a](CGameApp&) { Move(centre(a.entry)); }, 3)
        .Do(
            [&, a](CGameApp& app) {
              EXPECT_EQ(app.GetRightClickMenu().GetHovered(), a.entry);
              Click(centre(a.entry));
            },
            5)
        .Do([&, a](CGameApp& app) {
          take(app);
          EXPECT_EQ(Count(seen, a.request), 1) << a.entry;
          EXPECT_EQ(Count(seen, OkSound()), 1) << a.entry;
          EXPECT_EQ(app.GetRightClickMenu().IsOpen(), 1) << a.entry;
          if (a.entry == CRightClickMenu::kTitle) {
            // The title item asks the return question over the menu; closed, it leaves the game.
            EXPECT_EQ(app.GetYesNo().IsOpen(), 1);
            EXPECT_EQ(app.GetYesNo().GetType(), 2);
            app.GetYesNo().Close();
          }
          seen.clear();
        });
    if (a.entry != CRightClickMenu::kConfig) continue;
    // The configuration screen is open over the game; a right click leaves it, and after its
    // fade the game runs again under the menu, which that click must not close: it was the
    // screen's, not the game's.
    steps
        .Do(
            [](CGameApp& app) {
              EXPECT_EQ(app.GetConfig().IsOpen(), 1);
              EXPECT_EQ(app.GetTaskList().Contains(&app.GetGameMain()), 0);
              platform::test::MouseButton(1, true, kNowhere.x, kNowhere.y);
              platform::test::MouseButton(1, false, kNowhere.x, kNowhere.y);
            },
            45)
        .Do([&](CGameApp& app) {
          EXPECT_EQ(app.GetConfig().IsOpen(), 0);
          EXPECT_EQ(app.GetTaskList().Contains(&app.GetGameMain()), 1);
          EXPECT_EQ(app.GetGameMain().GetRightClick(), CGameMain::kIdle);
          EXPECT_EQ(app.GetRightClickMenu().IsOpen(), 1);
          take(app);
          seen.clear();
        })
        .Do([](CGameApp& app) { EXPECT_EQ(app.GetRightClickMenu().IsOpen(), 1); }, 3);
  }
  steps.Do([&](CGameApp&) { Move(centre(CRightClickMenu::kClose)); }, 3)
      .Do([&](CGameApp&) { Click(centre(CRightClickMenu::kClose)); }, 5)
      .Do(
          [&](CGameApp& app) {
            EXPECT_EQ(app.GetRightClickMenu().IsOpen(), 0);
            // A right click closes it as well.
            app.DoSystemCommand(CGameApp::kCommandSliderMenu, 0);
            EXPECT_EQ(app.GetRightClickMenu().IsOpen(), 1);
            platform::test::MouseButton(1, true, kNowhere.x, kNowhere.y);
            platform::test::MouseButton(1, false, kNowhere.x, kNowhere.y);
          },
          4)
      .Do(
          [&](CGameApp& app) {
            EXPECT_EQ(app.GetRightClickMenu().IsOpen(), 0);
            EXPECT_EQ(app.GetGameMain().GetRightClick(), CGameMain::kIdle);
            app.DoSystemCommand(CGameApp::kCommandSliderMenu, 0);
            Move(centre(CRightClickMenu::kQuit));
          },
          3)
      .Do(
          [&](CGameApp& app) {
            app.GetYesNo().SetAnswer(0);
            Click(centre(CRightClickMenu::kQuit));
          },
          20);
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  // The quit button asked the quit question (after the title item's); the dialog's yes ended
  // the game before the steps.
  EXPECT_EQ(run.App().GetYesNo().GetType(), CYesNoManager::kQuestionQuit);
  EXPECT_EQ(run.App().GetYesNo().GetAskCount(), 2);
  EXPECT_FALSE(run.HitLimit());
}

TEST_F(SystemButtonsTest, ThePanicCoverShowsItsPictureOverTheGame) {
  // 100 x 50, smaller than the back buffer: it covers only its own size.
  WriteBarGame({{"panic.bmp", picture_test::Bmp24(100, 50, [](int, int) { return picture_test::Rgb{250, 10, 200}; })}});
  GameSteps steps;
  steps
      .Do(
          [](CGameApp& app) {
            StartGame(app);
            EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandPanic, 0), 1);
          },
          3)
      .Do(
          [](CGameApp& app) {
            EXPECT_EQ(app.IsPanicActive(), 1);
            BYTE r = 0, g = 0, b = 0;
            ASSERT_TRUE(platform::test::ReadWindowPixel(app.GetHwnd(), 10, 10, &r, &g, &b));
            EXPECT_EQ(r, 250);
            EXPECT_EQ(g, 10);
            EXPECT_EQ(b, 200);
            ASSERT_TRUE(platform::test::ReadWindowPixel(app.GetHwnd(), 100, 60, &r, &g, &b));
            EXPECT_FALSE(r == 250 && g == 10 && b == 200);
            ASSERT_TRUE(platform::test::ReadWindowPixel(app.GetHwnd(), 99, 49, &r, &g, &b));
            EXPECT_EQ(r, 250);
            // The script channels and system channels 0 to 4 are muted while it shows.
            CGameMain& game = app.GetGameMain();
            game.ApplySoundVolumes();
            EXPECT_EQ(game.GetScriptChannel(0)->GetMuteB(), 1);
            EXPECT_EQ(game.GetSystemChannel(4)->GetMuteB(), 1);
            EXPECT_EQ(game.GetSystemChannel(5)->GetMuteB(), 0);
            EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandPanic, 0), 1);
            // What the game draws next (the game screen of this test draws nothing of its own).
            app.GetDraw().GetBackBuffer()->FillRect(0, 0, 800, 600, 0, 0, 0);
          },
          3)
      .Do([](CGameApp& app) {
        EXPECT_EQ(app.IsPanicActive(), 0);
        BYTE r = 0, g = 0, b = 0;
        ASSERT_TRUE(platform::test::ReadWindowPixel(app.GetHwnd(), 10, 10, &r, &g, &b));
        EXPECT_FALSE(r == 250 && g == 10 && b == 200);
        app.GetGameMain().ApplySoundVolumes();
        EXPECT_EQ(app.GetGameMain().GetScriptChannel(0)->GetMuteB(), 0);
      });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

TEST_F(SystemButtonsTest, WithoutAPanicPictureTheCommandDoesNothing) {
  WriteBarGame();
  GameSteps steps;
  steps
      .Do(
          [](CGameApp& app) {
            StartGame(app);
            EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandPanic, 0), 1);
          },
          3)
      .Do([](CGameApp& app) {
        EXPECT_EQ(app.GetPanicManager().IsActive(), 0);
        EXPECT_EQ(app.IsPanicActive(), 0);
        // Even switched on by hand, a cover without a picture shows nothing and mutes nothing.
        app.GetPanicManager().SetActive(1);
        EXPECT_EQ(app.IsPanicActive(), 0);
        app.GetGameMain().ApplySoundVolumes();
        EXPECT_EQ(app.GetGameMain().GetScriptChannel(0)->GetMuteB(), 0);
        app.GetPanicManager().SetActive(0);
      });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

}  // namespace

namespace {

// The sample game's own bar, menu and cover: everything they name is in its archives.
TEST_F(SystemButtonsTest, TheSampleGameHasTheBarsTheMenusAndTheCoversPictures) {
  const std::filesystem::path data = CORVINWICK_SAMPLE_DATA_DIR;
  if (!std::filesystem::exists(data / "sys.arc")) GTEST_SKIP() << "the sample data is not built in " << data;
  for (const auto& entry : std::filesystem::directory_iterator(data)) {
    if (entry.path().extension() == ".arc") {
      std::filesystem::copy_file(entry.path(), m_files.HostPath(entry.path().filename().string()),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  // The opening movie the first scene plays: without it the movie task reports it missing.
  if (std::filesystem::exists(data / "movie")) {
    std::filesystem::copy(data / "movie", m_files.HostPath("movie"),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
  GameSteps steps;
  steps.Do([](CGameApp& app) { StartGame(app); }, 3).Do([](CGameApp& app) {
    CSystemButtonManager& bar = app.GetSystemButtons();
    ASSERT_EQ(bar.IsLoaded(), 1);
    EXPECT_GE(bar.GetButtonCount(), 9);
    EXPECT_EQ(bar.IsButtonEnabled(0), 1);
    ASSERT_GE(bar.GetPictureCount(), 1);
    for (int i = 0; i < bar.GetPictureCount(); ++i) EXPECT_NE(bar.GetPicture(i)->GetSurface(), nullptr) << i;
    // Every state of every drawn button lies inside its picture.
    for (int n = 0; n < bar.GetButtonCount(); ++n) {
      const CSystemButtonManager::Button* b = bar.GetButton(n);
      for (const CSystemButtonManager::StateRecord& s : b->states) {
        CDirectDrawSurface* picture = bar.GetPicture(s.image);
        ASSERT_NE(picture, nullptr) << n;
        EXPECT_LE(s.sourceX + s.width, picture->GetWidth()) << n;
        EXPECT_LE(s.sourceY + s.height, picture->GetHeight()) << n;
      }
    }
    for (int i = 0; i < 2; ++i) EXPECT_NE(app.GetRightClickMenu().GetPicture(i)->GetSurface(), nullptr) << i;
    EXPECT_EQ(app.GetWorkSurface(CGameApp::kPanicSurface)->GetWidth(), 800);
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandPanic, 0), 1);
    EXPECT_EQ(app.IsPanicActive(), 1);
    EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandPanic, 0), 1);
    EXPECT_EQ(app.IsPanicActive(), 0);
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
}

}  // namespace
