/*
 * Checks how a game task starts, ends, is suspended and restarted, and how it records clicks. The
 * fixture makes its own app the one that GetApp finds, so each test has a fresh task list and
 * receiver list. End and Suspend(1) only mark the task; a test that needs it out of the task list
 * calls SweepKilled itself or runs a phase, which sweeps at its end.
 */
#include "framework/task/CGameTask.h"

#include <gtest/gtest.h>

#include "framework/app/CQBLApp.h"

namespace {

// Its completion can end the same task again from inside the call, the case in which End could
// otherwise recurse.
struct Owner : CGameTask {
  int resumed = 0;
  CGameTask* endAgain = nullptr;
  void Resume() {
    ++resumed;
    if (endAgain) endAgain->End();
  }
};

struct Screen : CGameTask {
  Screen() { SetNames("CScreen", "CScreen::test"); }
};

class CGameTaskTest : public ::testing::Test {
 protected:
  void SetUp() override { SetApp(&m_app); }
  void TearDown() override { SetApp(nullptr); }
  CTaskList& Tasks() { return m_app.GetTaskList(); }
  CMessageReceiverList& Receivers() { return m_app.GetWindow().GetReceiverList(); }
  CQBLApp m_app;
};

TEST_F(CGameTaskTest, StartRegistersTheReceiverAndTheTask) {
  Screen s;
  EXPECT_EQ(s.Start(0x90000000u), 0);
  EXPECT_EQ(Tasks().Contains(&s), 1);
  EXPECT_EQ(Receivers().Contains(&s), 1);
  EXPECT_EQ(s.GetKeep(), 0);
  EXPECT_EQ(s.Start(0x90000000u), 2);
  Screen refused;
  // 0xFFFFFFFF is the priority of the list's tail, which AddTask refuses. Start has added the
  // receiver by then.
  EXPECT_EQ(refused.Start(0xFFFFFFFFu), 1);
  EXPECT_EQ(Receivers().Contains(&refused), 1);  // registered even when the task is refused
  EXPECT_EQ(s.GetClassNameText(), "CScreen");
  EXPECT_EQ(s.GetName(), "CScreen::test");
}

TEST_F(CGameTaskTest, EndCallsTheCompletionOnceEvenWhenItEndsTheTaskAgain) {
  Owner owner;
  Screen s;
  s.SetParent(&owner);
  s.SetEndCallback<&Owner::Resume>();
  owner.endAgain = &s;
  s.Start();
  // End clears owner and callback before it calls Resume. The End made by Resume finds both null
  // and stops there, as does the second End below, so the count stays at 1.
  s.End();
  s.End();
  EXPECT_EQ(owner.resumed, 1);
  EXPECT_EQ(s.GetParent(), nullptr);
  EXPECT_EQ(s.IsKilled(), 1);
  EXPECT_EQ(s.IsRemoved(), 1);
}

TEST_F(CGameTaskTest, EndWithoutOwnerOrCompletionOnlyKills) {
  Owner owner;
  Screen noCallback, noOwner;
  noCallback.SetParent(&owner);
  noOwner.SetEndCallback<&Owner::Resume>();
  noCallback.End();
  noOwner.End();
  EXPECT_EQ(owner.resumed, 0);
  EXPECT_EQ(noCallback.IsKilled(), 1);
  EXPECT_EQ(noCallback.GetParent(), &owner);  // kept: nothing was called
}

TEST_F(CGameTaskTest, SuspendAndResumeRestoresTheStartPriority) {
  Screen s, newer;
  s.Start(0x90000000u);
  // The answer 1 means marked, not gone: the task stays linked until the sweep.
  EXPECT_EQ(s.Suspend(1), 1);
  Tasks().SweepKilled();
  Receivers().Purge();
  EXPECT_EQ(Tasks().Contains(&s), 0);
  EXPECT_EQ(s.Suspend(1), 0);
  newer.Start(0x80000000u);
  // Resuming uses the priority stored by Start, which neither the suspension nor the newer task at
  // 0x80000000 has touched.
  EXPECT_EQ(s.Suspend(0), 0);
  EXPECT_EQ(s.GetPriority(), 0x90000000u);
  EXPECT_EQ(Receivers().Contains(&s), 1);
  EXPECT_EQ(s.Suspend(0), 1);  // already running
}

TEST_F(CGameTaskTest, RestartInTheSamePhaseFindsTheTaskStillLinked) {
  Screen s;
  s.Start();
  s.End();
  // The task is still linked, so AddTask answers 2. Start clears the kill flag on 0 only, and the
  // sweep below therefore takes the task out.
  EXPECT_EQ(s.Start(), 2);
  EXPECT_EQ(s.IsKilled(), 1);
  Tasks().SweepKilled();
  EXPECT_EQ(Tasks().Contains(&s), 0);
  EXPECT_EQ(s.Start(), 0);
}

TEST_F(CGameTaskTest, ATaskEndedWhileNotListedRunsWhenStartedAgain) {
  struct Counter : Screen {
    Counter() { SetHandler<&Counter::Update>(0); }
    void Update() { ++updates; }
    int updates = 0;
  };
  // Once by Start, once by Suspend(0).
  for (bool resume : {false, true}) {
    Counter s;
    s.End();  // not listed: no sweep will clear the flag
    ASSERT_EQ(s.IsKilled(), 1);
    EXPECT_EQ(resume ? s.Suspend(0) : s.Start(), 0) << resume;
    EXPECT_EQ(s.IsKilled(), 0) << resume;
    // The phase ends with a sweep, so a task still listed afterwards proves that its kill flag was
    // really cleared.
    Tasks().RunPhase(0);
    EXPECT_EQ(s.updates, 1) << resume;
    EXPECT_EQ(Tasks().Contains(&s), 1) << resume;
    s.End();
    Tasks().SweepKilled();
  }
}

TEST_F(CGameTaskTest, ClickFlags) {
  struct Case {
    UINT message;
    WPARAM wParam;
    int enabled;
    int clicked;
  } cases[] = {
      {WM_KEYUP, VK_RETURN, 1, 1}, {WM_KEYUP, VK_SPACE, 1, 0}, {WM_KEYDOWN, VK_RETURN, 1, 0},
      {WM_LBUTTONUP, 0, 1, 1},     {WM_RBUTTONUP, 0, 1, 1},    {WM_LBUTTONDOWN, 0, 1, 0},
      {WM_LBUTTONUP, 0, 0, 0},     {WM_KEYUP, VK_RETURN, 0, 0},
  };
  for (const Case& c : cases) {
    // A new object for each case, as WndProc sets the click flags but does not clear them.
    Screen s;
    s.SetInputEnabled(c.enabled);
    EXPECT_EQ(s.WndProc(nullptr, c.message, c.wParam, 0), 0);
    EXPECT_EQ(s.GetClick(), c.clicked) << c.message;
    EXPECT_EQ(s.GetClick2(), c.clicked) << c.message;
  }
  Screen s;
  s.WndProc(nullptr, WM_LBUTTONUP, 0, 0);
  // End resets the second flag only; the first keeps the click until Start or SetClick changes it.
  s.End();
  EXPECT_EQ(s.GetClick(), 1);
  EXPECT_EQ(s.GetClick2(), 0);
}

}  // namespace
