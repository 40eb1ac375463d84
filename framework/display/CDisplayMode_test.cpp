/*
 * Checks the window geometry on the headless window system, where the frame and screen sizes are
 * fixed and results can be given as plain numbers. The fixture registers a window class whose
 * procedure passes messages to g_display when it is set, so a test decides whether the size limits
 * are raised. Where possible the tests move a real test window and read its client area back,
 * rather than only comparing rectangles.
 */
#include "framework/display/CDisplayMode.h"

#include <optional>
#include <gtest/gtest.h>

#include "platform/base/TestMode.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/window/WindowSystem.h"

namespace {

constexpr DWORD kGameStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Null means that windows get the platform's own size limits. It must be cleared before the
// display object it points to is used no more.
CDisplayMode* g_display = nullptr;

LRESULT CALLBACK DisplayProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The receiver goes first and its answer is dropped; the default procedure then handles the same
  // message.
  if (g_display) g_display->WndProc(hwnd, message, wParam, lParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class CDisplayModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_testMode.emplace(0);
    platform::WindowSystem::Instance().Reset();
    platform::test::ResetDisplay();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DisplayProc;
    wc.lpszClassName = "DisplayModeTest";
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  void TearDown() override {
    // The object belonged to the finished test, and resetting the windows could still send
    // messages to the procedure.
    g_display = nullptr;
    platform::WindowSystem::Instance().Reset();
    platform::test::ResetDisplay();
    m_testMode.reset();
  }
  HWND Create() {
    return CreateWindowExA(0, "DisplayModeTest", "d", kGameStyle, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
  }
  static void Move(HWND hwnd, const RECT& r) {
    MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  static POINT ClientOrigin(HWND hwnd) {
    POINT p{0, 0};
    ClientToScreen(hwnd, &p);
    return p;
  }
  static SIZE ClientSize(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return SIZE{r.right, r.bottom};
  }
  std::optional<platform::test::Session> m_testMode;
};

TEST_F(CDisplayModeTest, InitKeepsTheDesktopAndTheClientSize) {
  platform::test::SetDesktopSize(1280, 1024);
  CDisplayMode mode;
  EXPECT_EQ(mode.GetClassNameText(), "CDisplayMode");
  HWND hwnd = Create();
  EXPECT_EQ(mode.Init(hwnd, 800, 600, 1), 0);
  EXPECT_EQ(mode.GetDesktopWidth(), 1280);
  EXPECT_EQ(mode.GetDesktopHeight(), 1024);
  EXPECT_EQ(mode.GetClientWidth(), 800);
  EXPECT_EQ(mode.IsFullScreen(), 1);
  EXPECT_EQ(mode.GetHwnd(), hwnd);
}

TEST_F(CDisplayModeTest, TheFrameRectPutsTheClientAreaAtTheScreenOrigin) {
  HWND hwnd = Create();
  CDisplayMode mode;
  mode.Init(hwnd, 800, 600, 0);
  // Dialog frame (border 1 + edge 2) on each side, and the caption (19) on top.
  RECT frame = mode.GetFrameRect();
  // The client starts at 0, so the frame begins at -(1 + 2) = -3 and at -(1 + 2 + 19) = -22. Right
  // and bottom lie 3 beyond the client size.
  EXPECT_EQ(frame.left, -3);
  EXPECT_EQ(frame.top, -22);
  EXPECT_EQ(frame.right, 803);
  EXPECT_EQ(frame.bottom, 603);
  // Moves the window to the computed frame and reads it back, which proves both the position and
  // the size.
  for (SIZE size : {SIZE{800, 600}, SIZE{640, 480}}) {
    Move(hwnd, mode.GetFrameRect(size.cx, size.cy));
    EXPECT_EQ(ClientOrigin(hwnd).x, 0);
    EXPECT_EQ(ClientOrigin(hwnd).y, 0);
    EXPECT_EQ(ClientSize(hwnd).cx, size.cx);
    EXPECT_EQ(ClientSize(hwnd).cy, size.cy);
  }
}

TEST_F(CDisplayModeTest, CenterPutsTheFrameInTheMiddleOfTheScreen) {
  HWND hwnd = Create();
  CDisplayMode mode;
  mode.Init(hwnd, 800, 600, 0);
  mode.Center(640, 480);
  RECT r{};
  GetWindowRect(hwnd, &r);
  // The frame is 646 x 505 on the 1920 x 1080 headless screen.
  EXPECT_EQ(r.left, (1920 - 646) / 2);
  EXPECT_EQ(r.top, (1080 - 505) / 2);
  EXPECT_EQ(ClientSize(hwnd).cx, 640);
  // Without arguments the client size from Init counts: 800 x 600 gives a frame of 806 x 625.
  mode.Center();
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, (1920 - 806) / 2);
  EXPECT_EQ(r.top, (1080 - 625) / 2);
}

TEST_F(CDisplayModeTest, TheWindowMayGrowBeyondTheScreen) {
  platform::test::SetDesktopSize(1024, 768);
  HWND hwnd = Create();
  CDisplayMode mode;
  mode.Init(hwnd, 800, 600, 0);
  // Without the receiver the platform keeps a framed window to the screen and a little more.
  Move(hwnd, mode.GetFrameRect(1280, 768));
  EXPECT_LT(ClientSize(hwnd).cx, 1280);
  // From here the procedure reaches the receiver, so the same move is no longer cut down to the
  // screen.
  g_display = &mode;
  Move(hwnd, mode.GetFrameRect(1280, 768));
  EXPECT_EQ(ClientSize(hwnd).cx, 1280);
  EXPECT_EQ(ClientSize(hwnd).cy, 768);
  MINMAXINFO info{};
  EXPECT_EQ(mode.WndProc(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.ptMaxSize.x, 2000);
  EXPECT_EQ(info.ptMaxTrackSize.y, 2000);
}

}  // namespace
