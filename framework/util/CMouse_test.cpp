#include "framework/util/CMouse.h"

#include <gtest/gtest.h>

#include "framework/app/CQBLApp.h"

namespace {

class TestApp : public CQBLApp {
 public:
  void Configure(int width, int screenMode, bool letterbox) {
    SetGameSize(width, width * 3 / 4);
    SetScreenModeValue(screenMode);
    if (letterbox) {
      GetDraw().SetLetterboxGeometry(1280, 768, 800, 600, 240, 84);
      GetDraw().SetLetterboxActive(1);
    }
  }
};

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
    CMouse mouse;
    EXPECT_EQ(mouse.WndProc(nullptr, WM_MOUSEMOVE, 0, At(c.clientX, c.clientY)), 0);
    MousePosition p = CMouse::GetPos();
    EXPECT_EQ(CMouse::PosX(p), c.gameX) << c.clientX << "," << c.clientY << " mode " << c.screenMode;
    EXPECT_EQ(CMouse::PosY(p), c.gameY) << c.clientX << "," << c.clientY << " mode " << c.screenMode;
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

}  // namespace
