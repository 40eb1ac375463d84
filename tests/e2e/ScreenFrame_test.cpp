// The frame menu screens share, in the running program: a small screen built on it (its
// rows read from the layout archive, the hover, the 500 ms fades, the right click that
// leaves), opened over an owner that counts how often it is resumed.
#include <gtest/gtest.h>

#include <string>

#include "GameRunTest.h"
#include "framework/image/CDirectDrawSurface.h"
#include "game/main/CGameMain.h"
#include "platform/mm/Time.h"
#include "screens/frame/CScreenFrame.h"
#include "screens/frame/CScreenHover.h"
#include "screens/frame/LayoutRows.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

struct Owner : CGameTask {
  int resumed = 0;
  void Resume() { ++resumed; }
};

class TestScreen : public CGameTask {
 public:
  enum State { kFirst = 0, kRunning = 1, kLeaving = 2, kFinal = 3 };
  static constexpr int kRowCount = 3;

  TestScreen() {
    SetNames("CTestScreen", "CTestScreen::test");
    SetHandler<&TestScreen::OnUpdate>(0);
    SetHandler<&TestScreen::OnDraw>(1);
  }
  int Open(Owner* owner) {
    if (!m_frame.Start<&Owner::Resume>(this, owner, kDefaultPriority)) return 0;
    ReadLayoutRows("test.lib", m_rows, kRowCount);
    m_hover.Reset();
    return 1;
  }
  int Terminate() { return m_frame.Terminate(this); }
  void OnUpdate() { m_hover.TestMouse(m_rows, kRowCount); }
  void OnDraw() {
    CGameApp* app = GetGameApp();
    switch (m_frame.GetState()) {
      case kFirst:
        m_frame.FadeIn<&TestScreen::Resume>(this,
                                            [](CDirectDrawSurface* s) { s->FillRect(0, 0, 800, 600, 0, 0, 255); });
        m_frame.SetState(kRunning);
        break;
      case kRunning:
        app->GetDraw().GetBackBuffer()->FillRect(0, 0, 800, 600, 0, 0, 255);
        m_hover.PaintSound(&app->GetGameMain());
        break;
      case kLeaving:
        m_frame.FadeOut<&TestScreen::Resume>(this, [](CDirectDrawSurface* s) { s->FillRect(0, 0, 800, 600, 0, 0, 0); });
        m_frame.SetState(kFinal);
        break;
      default:
        m_frame.Close(this);
        break;
    }
  }
  void Resume() { CScreenFrame::ResumeScreen(this); }
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
    CGameApp* app = GetGameApp();
    int dialogOpen = app && app->GetYesNo().IsOpen();
    if (m_frame.OnMessage(message, dialogOpen, kLeaving)) return 1;
    return CGameTask::WndProc(hwnd, message, wParam, lParam);
  }
  CScreenFrame& Frame() { return m_frame; }
  const LayoutRow& Row(int n) const { return m_rows[n]; }
  int Hovered() const { return m_hover.GetHovered(); }

 private:
  CScreenFrame m_frame;
  CScreenHover m_hover;
  LayoutRow m_rows[kRowCount];
};

class ScreenFrameTest : public GameRunTest {
 protected:
  void WriteScreenGame() {
    WriteGame(GameRun::KeyTable({}));
    // Three rows in the table, one more than the screen's array holds.
    const std::string rows =
        "rows,3\r\nx\r\n0,0,100,100,200,50,0,0,0,50,0,100,0,150\r\n0,0,150,120,200,50\r\n0,0,-5,-6,7,8\r\n";
    ASSERT_TRUE(m_files.WriteArchive("sys.arc", {{"system2.lib", GameRun::Scrambled(GameRun::KeyTable({}))},
                                                 {"system1.lib", GameRun::Scrambled(ButtonTable())},
                                                 {"test.lib", GameRun::Scrambled(rows)}}));
  }
};

TEST_F(ScreenFrameTest, OpensOverItsOwnerFadesInAndLeavesOnARightClickResumingIt) {
  WriteScreenGame();
  TestScreen screen;
  Owner owner;
  DWORD openedAt = 0;
  GameSteps steps;
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(screen.Open(&owner), 1);
        openedAt = timeGetTime();
        // A second start while open is refused.
        EXPECT_EQ(screen.Open(&owner), 0);
        // The rows, unscrambled, cut at the screen's array.
        EXPECT_EQ(screen.Row(1).X(), 100);
        EXPECT_EQ(screen.Row(1).state[3].sy, 150);
        EXPECT_EQ(screen.Row(2).Y(), 120);
        EXPECT_EQ(app.GetTaskList().Contains(&screen), 1);
      },
      2);
  steps.Do(
      [&](CGameApp& app) {
        // In the fade: out of the task list, yet open, and a start is still refused.
        EXPECT_EQ(app.GetTaskList().Contains(&screen), 0);
        EXPECT_EQ(screen.Frame().IsRunning(), 1);
        EXPECT_EQ(screen.Frame().IsFading(), 1);
        EXPECT_EQ(screen.Open(&owner), 0);
        EXPECT_EQ(screen.Frame().GetCross().GetDuration(), 500u);
      },
      25);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_GE(timeGetTime() - openedAt, 500u);
        EXPECT_EQ(screen.Frame().IsFading(), 0);
        EXPECT_EQ(app.GetTaskList().Contains(&screen), 1);
        EXPECT_EQ(owner.resumed, 0);
        // Hover: row 2 over row 1 where both lie, and the hover sound once.
        app.GetGameMain().TakeRequests();
        platform::test::MouseMove(160, 130);
      },
      3);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(screen.Hovered(), 2);
        EXPECT_EQ(app.GetGameMain().TakeRequests(), std::vector<std::string>{"PlaySystemSound 2 mouse.ogg"});
        // A right click while the dialog is open is passed on and does not leave.
        app.GetYesNo().Ask(CYesNoManager::kQuestionTitle);
        platform::test::MouseButton(1, true, 160, 130);
        platform::test::MouseButton(1, false, 160, 130);
      },
      4);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(screen.Frame().GetState(), TestScreen::kRunning);
        EXPECT_EQ(screen.Hovered(), 0);  // nothing hovered under the dialog
        app.GetYesNo().Close();
      },
      2);
  steps.Do(
      [&](CGameApp&) {
        platform::test::MouseButton(1, true, 160, 130);
        platform::test::MouseButton(1, false, 160, 130);
      },
      4);
  steps.Do(
      [&](CGameApp& app) {
        // Leaving: the fade back, then the owner resumed once.
        EXPECT_EQ(screen.Frame().IsFading(), 1);
        EXPECT_EQ(owner.resumed, 0);
      },
      25);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(owner.resumed, 1);
        EXPECT_EQ(screen.Frame().IsRunning(), 0);
        EXPECT_EQ(app.GetTaskList().Contains(&screen), 0);
        // Closed, it opens again.
        EXPECT_EQ(screen.Open(&owner), 1);
      },
      3);
  steps.Do([&](CGameApp&) { EXPECT_EQ(screen.Terminate(), 1); }, 30);
  steps.Do(
      [&](CGameApp& app) {
        // Terminated in its fade-in: nobody resumed, and the fade's end did not list it again.
        EXPECT_EQ(owner.resumed, 1);
        EXPECT_EQ(screen.Frame().IsRunning(), 0);
        EXPECT_EQ(app.GetTaskList().Contains(&screen), 0);
        EXPECT_EQ(screen.Open(&owner), 1);
      },
      30);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(app.GetTaskList().Contains(&screen), 1);
        EXPECT_EQ(screen.Terminate(), 1);
      },
      3);
  steps.Do([&](CGameApp& app) {
    // Terminated while running: not resumed either.
    EXPECT_EQ(owner.resumed, 1);
    EXPECT_EQ(app.GetTaskList().Contains(&screen), 0);
    EXPECT_EQ(screen.Terminate(), 1);
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

TEST_F(ScreenFrameTest, AMissingTableLeavesEveryRowEmptyAndAPlainOneIsReadAsItStands) {
  WriteGame(GameRun::KeyTable({}));
  ASSERT_TRUE(
      m_files.WriteArchive("sys.arc", {{"system2.lib", GameRun::Scrambled(GameRun::KeyTable({}))},
                                       {"system1.lib", GameRun::Scrambled(ButtonTable())},
                                       {"plain.csv", GameArchiveFixture::ToBytes("h\r\nx\r\n0,0,-3,4,5,6\r\n")}}));
  GameRun run([](CGameApp&, int) {
    LayoutRow rows[3];
    rows[1].state[0].x = 9;
    EXPECT_EQ(ReadLayoutRows("nothing.lib", rows, 3), 0);
    EXPECT_EQ(rows[1].X(), 0);
    EXPECT_EQ(ReadLayoutRows("plain.csv", rows, 3), 1);
    EXPECT_EQ(rows[1].X(), -3);
    EXPECT_EQ(rows[1].H(), 6);
    return false;
  });
  ASSERT_EQ(run.Run(), 1);
}

}  // namespace
