#include "game/app/CGameApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/task/CGameTask.h"
#include "platform/Cp932.h"
#include "platform/Sync.h"
#include "platform/TestMode.h"

namespace {

namespace fs = std::filesystem;

class CGameAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of each test's own: ctest runs tests side by side, and the locks are real.
    m_runtime = fs::temp_directory_path() /
                (std::string("cgameapp-runtime-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_runtime);
    setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    platform::test::Enable();
    platform::test::TakeMessageBoxes();
  }
  void TearDown() override {
    UnregisterClassA(CQBLApp::GetClassName(), nullptr);
    SetApp(nullptr);
    platform::test::Enable(false);
    fs::remove_all(m_runtime);
  }
  fs::path m_runtime;
};

TEST_F(CGameAppTest, SingleInstanceCheck) {
  const std::string launcherText = u8"起動メニューが起動されています、起動メニューを終了して再度起動して下さい。"_sj;
  const std::string runningText = u8"既にゲームが起動されています。"_sj;
  struct Case {
    bool launcherHeld, gameHeld;
    int answer;
    std::string text;
  } cases[] = {
      {false, false, 1, ""},
      {false, true, 0, runningText},
      {true, false, 0, launcherText},
      {true, true, 0, launcherText},  // the launcher's message alone
  };
  for (const Case& c : cases) {
    HANDLE launcher = c.launcherHeld ? CreateMutexA(nullptr, FALSE, CGameApp::kLauncherMutexName) : nullptr;
    HANDLE other = c.gameHeld ? CreateMutexA(nullptr, FALSE, CGameApp::kGameMutexName) : nullptr;
    {
      CGameApp app;
      EXPECT_EQ(app.CheckSingleInstance(), c.answer);
      auto boxes = platform::test::TakeMessageBoxes();
      if (c.text.empty()) {
        EXPECT_TRUE(boxes.empty());
        // Held now: a second instance is refused.
        CGameApp second;
        EXPECT_EQ(second.CheckSingleInstance(), 0);
        boxes = platform::test::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, runningText);
      } else {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, std::string(u8"「Corvinwick-体験版-」"_sj));
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
        EXPECT_EQ(boxes[0].owner, nullptr);
      }
    }
    // The application object gives its lock up when it is destroyed.
    if (!c.gameHeld) {
      HANDLE probe = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, CGameApp::kGameMutexName);
      EXPECT_EQ(probe, nullptr);
      if (probe) CloseHandle(probe);
    }
    if (launcher) CloseHandle(launcher);
    if (other) CloseHandle(other);
  }
}

// Counts the phases it runs and asks for a road out of the loop after a few frames.
class Probe : public CGameTask {
 public:
  explicit Probe(std::function<void(HWND)> leave) : m_leave(std::move(leave)) {
    SetNames("CProbe", "CProbe::test");
    SetHandler<&Probe::OnUpdate>(0);
    SetHandler<&Probe::OnDraw>(1);
  }
  void OnUpdate() {
    log += 'u';
    if (++updates == 5) m_leave(GetApp()->GetHwnd());
  }
  void OnDraw() { log += 'd'; }
  int updates = 0;
  std::string log;

 private:
  std::function<void(HWND)> m_leave;
};

class LoopApp : public CGameApp {
 public:
  explicit LoopApp(Probe* probe) : m_probe(probe) {}
  int MainLoop() override {
    m_probe->Start(0x80000000u);
    return CGameApp::MainLoop();
  }

 private:
  Probe* m_probe;
};

TEST_F(CGameAppTest, FrameLoopRunsBothPhasesUntilTheWindowIsClosed) {
  struct Road {
    const char* name;
    std::function<void(HWND)> leave;
  } roads[] = {
      {"close box", [](HWND hwnd) { platform::test::CloseBox(hwnd); }},
      {"quit from outside", [](HWND) { platform::test::QuitRequest(); }},
      {"window destroyed", [](HWND hwnd) { DestroyWindow(hwnd); }},
  };
  for (const Road& road : roads) {
    Probe probe(road.leave);
    {
      LoopApp app(&probe);
      ASSERT_EQ(app.CheckSingleInstance(), 1);
      ASSERT_EQ(app.SetArchivePaths(0), 1);
      CQBLApp::InitAppInfo(nullptr, nullptr, nullptr, 0, 103, 1, 2);
      EXPECT_EQ(app.CQBLApp::Run(800, 600, 0x800, 0, 0, 1, 1280, 768), 0);
      EXPECT_EQ(app.IsStartingUp(), 0);
      EXPECT_GE(app.GetFrameCount(), 5u) << road.name;
      EXPECT_LE(app.GetFrameCount(), 8u) << road.name;
      EXPECT_EQ(app.GetTaskList().Contains(&app.GetDraw()), 1);
    }
    // Update and draw alternate, one of each a frame.
    ASSERT_GE(probe.log.size(), 10u) << road.name;
    for (size_t i = 0; i < probe.log.size(); ++i) EXPECT_EQ(probe.log[i], i % 2 ? 'd' : 'u') << road.name;
    UnregisterClassA(CQBLApp::GetClassName(), nullptr);
    // The shut-down posts a WM_QUIT that nobody reads; drop it before the next run.
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
}

}  // namespace
