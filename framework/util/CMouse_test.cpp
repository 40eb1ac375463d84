/*
 * Feeds mouse messages to CMouse in two ways: straight into WndProc, to check the arithmetic of
 * stored and scaled positions, and through a window of the platform layer, to check the capture.
 * The position outlives each CMouse object, so a test either sends a move or sets the position
 * before it reads.
 */
#include "framework/util/CMouse.h"

#include <optional>
#include <gtest/gtest.h>

#include "framework/app/CQBLApp.h"
#include "platform/base/TestMode.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/window/WindowSystem.h"

namespace {

class TestApp : public CQBLApp {
 public:
  // Only a letterbox case sets the flag, so only then is the display put back for the next case.
  ~TestApp() override {
    if (m_displayChanged) platform::test::ResetDisplay();
  }
  void Configure(int width, int screenMode, bool letterbox) {
    SetGameSize(width, width * 3 / 4);
    SetScreenModeValue(screenMode);
    if (letterbox) {
      // The letterbox is on only in its full screen, reached as the game reaches it.
      m_displayChanged = true;
      // An 800 x 600 picture centred in 1280 x 768 leaves (1280 - 800) / 2 = 240 and (768 - 600) /
      // 2 = 84 as offsets.
      GetDraw().SetLetterboxGeometry(1280, 768, 800, 600, 240, 84);
      GetDraw().Init(nullptr, 800, 600, 0, DDSCAPS_SYSTEMMEMORY, 0, 1);
      GetDraw().SetFullScreenLetterbox(1);
      // Set again so that the mode of the case holds whatever the display calls above did to it.
      SetScreenModeValue(screenMode);
    }
  }

 private:
  bool m_displayChanged = false;
};

// The cast to WORD keeps the low 16 bits: -40 travels as 0xFFD8 and the signed read in WndProc
// gives -40 again.
LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

TEST(CMouse, PositionThroughTheDisplayModes) {
  struct Case {
    int screenMode;
    bool letterbox;
    int clientX, clientY;
    int gameX, gameY;
  } cases[] = {
      {0, false, 123, 456, 123, 456}, {1, false, 400, 300, 500, 375}, {1, false, 639, 479, 798, 598},
      {2, false, 799, 599, 799, 599}, {0, true, 240, 84, 0, 0},       {0, true, 10, 500, -230, 416},
      {0, false, -40, 20, -40, 20},   {1, false, -8, 4, -10, 5},
  };
  for (const Case& c : cases) {
    TestApp app;
    SetApp(&app);
    app.Configure(800, c.screenMode, c.letterbox);
    ASSERT_EQ(app.GetDraw().IsLetterbox(), c.letterbox ? 1 : 0);
    CMouse mouse;
    EXPECT_EQ(mouse.WndProc(nullptr, WM_MOUSEMOVE, 0, At(c.clientX, c.clientY)), 0);
    MousePosition p = CMouse::GetPos();
    EXPECT_EQ(CMouse::PosX(p), c.gameX) << c.clientX << "," << c.clientY << " mode " << c.screenMode;
    EXPECT_EQ(CMouse::PosY(p), c.gameY) << c.clientX << "," << c.clientY << " mode " << c.screenMode;
    // The app is a local of this loop, so the global pointer is cleared before it is destroyed.
    SetApp(nullptr);
  }
}

TEST(CMouse, OnlyMovesChangeThePosition) {
  CMouse::SetRawPos(0, 0);
  CMouse mouse;
  mouse.WndProc(nullptr, WM_LBUTTONUP, 0, At(50, 60));
  EXPECT_EQ(CMouse::GetPos(), CMouse::MakePos(0, 0));
  EXPECT_EQ(CMouse::PosX(CMouse::MakePos(-5, 7)), -5);
  EXPECT_EQ(CMouse::PosY(CMouse::MakePos(-5, -7)), -7);
}

CMouse* g_mouse = nullptr;

LRESULT CALLBACK MouseWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_mouse) g_mouse->WndProc(hwnd, message, wParam, lParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Empties the message queue without waiting for more; the capture test calls it after simulated
// input and before it checks the outcome.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// The platform's capture keeps the moves coming while a button is held, so that positions
// left of or above the window arrive negative; without it they do not arrive at all.
TEST(CMouse, AHeldButtonCapturesTheMouseOutsideTheWindow) {
  std::optional<platform::test::Session> testMode(std::in_place, 0);
  platform::WindowSystem::Instance().Reset();
  CMouse mouse;
  g_mouse = &mouse;
  WNDCLASSA wc{};
  wc.lpfnWndProc = MouseWindowProc;
  wc.lpszClassName = "MouseTestWindow";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND hwnd = CreateWindowExA(0, "MouseTestWindow", "m", WS_CAPTION | WS_SYSMENU, 300, 200, 806, 625, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  Pump();
  platform::test::MouseMove(100, 50);
  platform::test::MouseButton(0, true, 100, 50);
  Pump();
  EXPECT_EQ(GetCapture(), hwnd);
  platform::test::MouseMove(-30, -12);
  Pump();
  EXPECT_EQ(CMouse::GetPos(), CMouse::MakePos(-30, -12));
  platform::test::MouseButton(0, false, -30, -12);
  Pump();
  EXPECT_EQ(GetCapture(), nullptr);
  platform::test::MouseMove(-50, 20);
  Pump();
  // The move to (-50, 20) came after the release, so the last captured position stands.
  EXPECT_EQ(CMouse::GetPos(), CMouse::MakePos(-30, -12));
  // The right button captures as well.
  platform::test::MouseButton(1, true, 10, 10);
  Pump();
  EXPECT_EQ(GetCapture(), hwnd);
  platform::test::MouseButton(1, false, 10, 10);
  Pump();
  EXPECT_EQ(GetCapture(), nullptr);
  // The mouse is a local, so the window procedure must lose its pointer before the test ends.
  g_mouse = nullptr;
  platform::WindowSystem::Instance().Reset();
  testMode.reset();
}

}  // namespace
