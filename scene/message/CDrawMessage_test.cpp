/*
 * Drives the task through the task list of a real CQBLApp, with a Recorder in place of the game's
 * layers. The tests start the task, run phases by hand and then read the letters the layers noted.
 * The fixture installs the app before a test body runs, because Stop finds the task list through
 * GetApp.
 */
#include "scene/message/CDrawMessage.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/app/CQBLApp.h"
#include "framework/image/CDirectDrawSurface.h"
#include "platform/base/Cp932.h"

namespace {

std::string Sj(const char* s) { return std::string(s); }

struct Recorder : CDrawMessage::Layers {
  std::string calls;
  CDirectDrawSurface* target = nullptr;
  int DrawEyes(CDirectDrawSurface* s) override { return Note('e', s); }
  int DrawZoomObjects(CDirectDrawSurface* s) override { return Note('z', s); }
  int DrawWindows(CDirectDrawSurface* s) override { return Note('w', s); }
  // Letters pile up in call order, so one string comparison checks which layers drew, how often
  // and in what order.
  int Note(char c, CDirectDrawSurface* s) {
    calls += c;
    target = s;
    return 1;
  }
};

struct Owner : CGameTask {
  int resumed = 0;
  void Resume() { ++resumed; }
};

class CDrawMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetApp(&m_app);
    task.SetLayers(&layers);
  }
  void TearDown() override {
    // The task is ended and a last phase run while the app is still installed.
    task.End();
    m_app.GetTaskList().RunPhase(1);
    SetApp(nullptr);
  }
  CQBLApp m_app;
  CDrawMessage task;
  Recorder layers;
};

TEST_F(CDrawMessageTest, DrawsEyesZoomObjectsAndWindowsInOrderOnItsTarget) {
  CDirectDrawSurface surface;
  CDirectDrawSurface* target = &surface;
  ASSERT_EQ(task.Start(target), 0);
  EXPECT_EQ(task.GetPriority(), CDrawMessage::kPriority);
  // Phase 0 reaches the empty OnUpdate, so no layer may have drawn yet.
  m_app.GetTaskList().RunPhase(0);
  EXPECT_EQ(layers.calls, "");
  m_app.GetTaskList().RunPhase(1);
  EXPECT_EQ(layers.calls, "ezw");
  EXPECT_EQ(layers.target, target);
  EXPECT_EQ(task.GetName(), Sj(u8"CDrawMessage::【メッセージ表示を管理】"_sj));
}

TEST_F(CDrawMessageTest, ASuspendedTaskDrawsNothingUntilResumed) {
  task.Start(nullptr);
  EXPECT_EQ(task.Suspend(1), 1);
  m_app.GetTaskList().RunPhase(1);
  EXPECT_EQ(layers.calls, "");
  EXPECT_EQ(task.Suspend(0), 1);
  m_app.GetTaskList().RunPhase(1);
  EXPECT_EQ(layers.calls, "ezw");
}

TEST_F(CDrawMessageTest, StopEndsWithoutCallingBackAndIgnoresAnUnlistedTask) {
  Owner owner;
  EXPECT_EQ(task.Stop(), 1);  // never started
  task.SetParent(&owner);
  task.SetEndCallback<&Owner::Resume>();
  task.Start(nullptr);
  EXPECT_EQ(task.Stop(), 1);
  EXPECT_EQ(owner.resumed, 0);
  EXPECT_EQ(task.GetParent(), nullptr);
  // One more draw phase shows that the ended task draws nothing and has left the list.
  m_app.GetTaskList().RunPhase(1);
  EXPECT_EQ(layers.calls, "");
  EXPECT_EQ(m_app.GetTaskList().Contains(&task), 0);
  EXPECT_EQ(task.Stop(), 1);
}

}  // namespace
