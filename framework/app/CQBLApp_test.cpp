/*
 * Checks the application's size rules and start-up folder on their own, then a whole Run with the
 * message loop replaced. The replacement loop takes a snapshot of the receivers and the window
 * rectangles while the window exists, because Run destroys the window before it returns. The
 * expectations after Run therefore compare recorded values with the arguments passed in.
 */
#include "framework/app/CQBLApp.h"

#include <optional>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/app/CEngineStatics.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/util/CAppMouse.h"
#include "framework/util/CEffectTable.h"
#include "platform/system/Files.h"
#include "platform/base/TestMode.h"

namespace {

// Makes the protected members callable, so that sizes and folder can be tested without creating a
// window.
class SizedApp : public CQBLApp {
 public:
  using CQBLApp::RecordCurrentDir;
  using CQBLApp::SetGameSize;
};

TEST(CQBLApp, ScreenSizeFollowsTheScreenMode) {
  struct Case {
    int mode, w, h;
  } cases[] = {{0, 1024, 700}, {1, 640, 480}, {2, 800, 600}};
  for (const Case& c : cases) {
    SizedApp app;
    app.SetGameSize(1024, 700);
    app.SetScreenModeValue(c.mode);
    int w = 0, h = 0;
    EXPECT_EQ(app.GetScreenSize(&w, &h), 0);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

TEST(CQBLApp, StartUpFolderEndsInExactlyOneSeparator) {
  auto old = std::filesystem::current_path();
  // The root is the one folder that already ends in a separator, so the result must stay a single
  // character.
  std::filesystem::current_path("/");
  SizedApp::RecordCurrentDir();
  EXPECT_EQ(CQBLApp::GetCurrentDir(), "\\");
  // Several components, each within the file system's name limit, longer than 260 together.
  auto top = std::filesystem::temp_directory_path() / "startup-folder";
  auto deep = top;
  // Four names of 80 characters, each with a separator, give 4 * 81 = 324 characters even before
  // the temporary folder's own path is counted.
  for (int i = 0; i < 4; ++i) deep /= std::string(80, static_cast<char>('a' + i));
  std::filesystem::create_directories(deep);
  std::filesystem::current_path(deep);
  SizedApp::RecordCurrentDir();
  const std::string& dir = CQBLApp::GetCurrentDir();
  EXPECT_GT(dir.size(), 300u);  // longer than any fixed path buffer
  EXPECT_EQ(dir.back(), '\\');
  EXPECT_NE(dir[dir.size() - 2], '\\');
  EXPECT_EQ(dir.find('/'), std::string::npos);
  // The process has to leave the deep folder before the tree is removed, and later tests expect
  // the old working directory.
  std::filesystem::current_path(old);
  std::filesystem::remove_all(top);
}

// Records the order in which receivers see a message, then ends the run.
class RecordingApp : public CQBLApp {
 public:
  // Returning at once lets Run go on to its cleanup without any WM_QUIT.
  int MainLoop() override {
    mainLoopRan = true;
    HWND hwnd = GetHwnd();
    CMessageReceiverList& list = GetWindow().GetReceiverList();
    for (CMessageReceiver* r : list.Snapshot()) order.push_back(r->GetClassNameText());
    hadWindow = IsWindow(hwnd) != 0;
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    return 0;
  }
  bool mainLoopRan = false;
  bool hadWindow = false;
  std::vector<std::string> order;
  RECT window{}, client{};
};

TEST(CQBLApp, RunRegistersTheEngineReceiversSizesTheWindowAndCallsTheMainLoop) {
  // The optional allows the session to be ended by reset at the end of the test, while app still
  // exists.
  std::optional<platform::test::Session> testMode(std::in_place);
  CQBLApp::InitAppInfo(nullptr, nullptr, nullptr, 0, 103, 1, 2);
  RecordingApp app;
  EXPECT_EQ(app.Run(800, 600, 0x800, 0, 0, 1, 1280, 768), 0);
  EXPECT_TRUE(app.mainLoopRan);
  EXPECT_TRUE(app.hadWindow);
  // The window, the application, the DirectDraw manager, the display, the back buffer, the
  // sound manager and the mouse.
  EXPECT_EQ(app.order, (std::vector<std::string>{"CQBLWindow", "CQBLApp", "CDirectDrawManager", "CDraw",
                                                 "CDirectDrawSurface", "CSoundManager", "CMouse"}));
  // Screen mode 0 takes the game size, and the client area must have it exactly, with caption and
  // borders added outside.
  EXPECT_EQ(app.client.right - app.client.left, 800);
  EXPECT_EQ(app.client.bottom - app.client.top, 600);
  EXPECT_EQ(GetApp(), &app);
  EXPECT_EQ(GetEffectTable().GetWidth(), 800);
  // The display has 1280 - 800 = 480 spare columns and 768 - 600 = 168 spare rows; half of each
  // lies before the picture.
  EXPECT_EQ(app.GetDraw().GetLetterboxOffsetX(), 240);
  EXPECT_EQ(app.GetDraw().GetLetterboxOffsetY(), 84);
  EXPECT_EQ(app.GetHwnd(), nullptr);  // destroyed at the end of Run
  // Registering a class name that is already taken fails, so leaving it registered would make
  // another Run in this process stop at window creation.
  UnregisterClassA(CQBLApp::GetClassName(), nullptr);
  SetApp(nullptr);
  testMode.reset();
}

}  // namespace
