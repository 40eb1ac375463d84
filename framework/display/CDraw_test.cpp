/*
 * Starts the application for real with a test body in place of its main loop and checks what
 * reaches the simulated display: pixels, presented rectangles, window geometry and the sleeps
 * between frames. SetUp opens the test session and installs handlers that record sleeps and
 * presents; Run then starts the application, drains the start-up messages, empties both records
 * and calls the body. A body typically paints the back buffer, marks a dirty rectangle where the
 * case depends on one, calls Flip or a full-screen switch, and reads the window's pixels back.
 */
#include "framework/display/CDraw.h"

#include <optional>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/app/CQBLApp.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/app/CEngineStatics.h"
#include "platform/base/TestMode.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/window/WindowSystem.h"

namespace {

struct Colour {
  BYTE r, g, b;
  bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
};
// Lets a failed comparison print the colour. The casts to int are needed because a BYTE would go
// to the stream as a character.
std::ostream& operator<<(std::ostream& out, const Colour& c) {
  return out << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

constexpr Colour kBlack{0, 0, 0};
// The three channels differ in red and in blue, so a swap of the red and blue bytes on the way to
// the screen fails the comparison.
constexpr Colour kRed{200, 10, 20};
constexpr Colour kBlue{10, 20, 220};
constexpr Colour kGrey{90, 90, 90};

// The application with the test's body as its main loop: the window, the display and the
// receivers exist while it runs.
class BodyApp : public CQBLApp {
 public:
  int MainLoop() override {
    if (body) body(*this);
    return 0;
  }
  std::function<void(BodyApp&)> body;
};

struct Present {
  HWND hwnd;
  RECT area;
};

class CDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The session comes first, since the handlers and the application's timing below depend on its
    // virtual clock, here starting at 1000 ms.
    m_testMode.emplace(1000);
    platform::WindowSystem::Instance().Reset();
    platform::test::ResetDisplay();
    // The clock must move on by the length of the sleep. If it stood still, the pacer's base time
    // would run ahead of it and a second frame at 30 per second would ask for 66 ms instead of 33.
    platform::test::SetSleepHandler([this](DWORD ms) {
      sleeps.push_back(ms);
      platform::test::AdvanceClock(ms);
    });
    platform::test::SetPresentHandler([this](const platform::test::PresentedFrame& f) {
      presents.push_back(Present{f.hwnd, f.area});
    });
    CQBLApp::InitAppInfo(nullptr, nullptr, nullptr, 0, 103, 1, 2);
  }
  void TearDown() override {
    // Both handlers capture this fixture, so they are taken out before it goes away.
    platform::test::SetPresentHandler(nullptr);
    platform::test::SetSleepHandler(nullptr);
    UnregisterClassA(CQBLApp::GetClassName(), nullptr);
    SetApp(nullptr);
    platform::WindowSystem::Instance().Reset();
    platform::test::ResetDisplay();
    m_testMode.reset();
  }

  // Runs the program's start-up as the entry does (800 x 600, letterbox 1280 x 768) and the
  // body in place of the main loop.
  void Run(int screenMode, std::function<void(BodyApp&)> body, int gdiOnly = 0) {
    BodyApp app;
    // The lambda holds references to locals of Run; that works because app.Run calls it through
    // MainLoop and returns before they go out of scope.
    app.body = [&](BodyApp& a) {
      // Messages left over from start-up are dispatched before the records are emptied, so a body
      // counts only the presents and sleeps it causes itself.
      Pump();
      presents.clear();
      sleeps.clear();
      body(a);
      // A failed ASSERT inside the body leaves only the body, so this line is still reached and
      // the flag says that the body was called, not that it passed.
      ran = true;
    };
    app.Run(800, 600, DDSCAPS_SYSTEMMEMORY, gdiOnly, screenMode, 1, 1280, 768);
    UnregisterClassA(CQBLApp::GetClassName(), nullptr);
    SetApp(nullptr);
    // Without this check a start-up that gave up before the main loop would let the test pass with
    // none of its expectations run.
    ASSERT_TRUE(ran);
  }

  // Empties the queue and returns; PeekMessageA does not block when no message is left.
  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }

  // Paints the rectangle straight into the back buffer's memory (32-bit with DirectDraw,
  // the 24-bit DIB without), leaving the dirty rectangle alone.
  static void Paint(CDirectDrawSurface* s, int left, int top, int right, int bottom, Colour c) {
    // Pixel-format code 0 marks the plain DIB, whose bits are reached directly; a DirectDraw
    // surface has to be locked for its memory and unlocked again afterwards.
    bool dib = s->GetPixelFormat() == 0;
    int bpp = dib ? 3 : 4;
    BYTE* bits = dib ? s->GetBits() : s->Lock();
    ASSERT_NE(bits, nullptr);
    // Rows are stepped by the stride or pitch, not by width times bytes per pixel, because a row
    // may be padded at its end.
    int pitch = dib ? s->GetStride() : s->GetPitch();
    for (int y = top; y < bottom; ++y) {
      BYTE* row = bits + static_cast<ptrdiff_t>(y) * pitch;
      for (int x = left; x < right; ++x) {
        // The bytes lie in the order blue, green, red. With 32 bits the fourth byte is left as it
        // was.
        row[x * bpp] = c.b;
        row[x * bpp + 1] = c.g;
        row[x * bpp + 2] = c.r;
      }
    }
    if (!dib) s->Unlock();
  }

  static Colour Shown(HWND hwnd, int x, int y) {
    // Starts as a colour that no test expects, so a failed read cannot pass for a match.
    Colour c{1, 2, 3};
    EXPECT_TRUE(platform::test::ReadWindowPixel(hwnd, x, y, &c.r, &c.g, &c.b)) << x << "," << y;
    return c;
  }
  static SIZE ClientSize(HWND hwnd) {
    // A client rectangle has its left and top at 0, so right and bottom are the width and height.
    RECT r{};
    GetClientRect(hwnd, &r);
    return SIZE{r.right, r.bottom};
  }
  static POINT ClientOrigin(HWND hwnd) {
    POINT p{0, 0};
    ClientToScreen(hwnd, &p);
    return p;
  }

  std::vector<DWORD> sleeps;
  std::vector<Present> presents;
  bool ran = false;
  std::optional<platform::test::Session> m_testMode;
};

TEST_F(CDrawTest, ARepaintPresentsTheWholePictureWithoutWaiting) {
  Run(0, [&](BodyApp& app) {
    CDraw& draw = app.GetDraw();
    draw.SetFps(30);
    Paint(draw.GetBackBuffer(), 0, 0, 800, 600, kGrey);
    platform::test::Expose(app.GetHwnd());
    Pump();
    EXPECT_TRUE(sleeps.empty());
    ASSERT_EQ(presents.size(), 1u);
    EXPECT_EQ(presents[0].area.right, 800);
    EXPECT_EQ(presents[0].area.bottom, 600);
    EXPECT_EQ(Shown(app.GetHwnd(), 799, 599), kGrey);
    // The next frame waits as before: the repaint took nothing from it.
    draw.Flip();
    // The period is 65536000 / 30 = 2184533, whose whole part is 33 ms. The clock has not moved
    // since SetFps, so the full step is slept.
    EXPECT_EQ(sleeps, std::vector<DWORD>{33});
  });
}

TEST_F(CDrawTest, AWindowShowsOnlyTheDirtyRectangleAndNothingWhenNothingWasDrawn) {
  Run(0, [&](BodyApp& app) {
    CDraw& draw = app.GetDraw();
    HWND hwnd = app.GetHwnd();
    CDirectDrawSurface* back = draw.GetBackBuffer();
    EXPECT_EQ(back->GetWidth(), 1280);  // the letterbox display
    EXPECT_EQ(back->GetHeight(), 768);
    draw.Flip();
    EXPECT_TRUE(presents.empty());
    Paint(back, 0, 0, 800, 600, kRed);
    // The arguments are edges, not a position and a size: this is 20 by 20 pixels, with the right
    // and bottom edges outside.
    back->AddDirtyRect(10, 20, 30, 40);
    draw.Flip();
    ASSERT_EQ(presents.size(), 1u);
    EXPECT_EQ(presents[0].hwnd, hwnd);
    EXPECT_EQ(presents[0].area.left, 10);
    EXPECT_EQ(presents[0].area.top, 20);
    EXPECT_EQ(presents[0].area.right, 30);
    EXPECT_EQ(presents[0].area.bottom, 40);
    EXPECT_EQ(Shown(hwnd, 10, 20), kRed);
    EXPECT_EQ(Shown(hwnd, 29, 39), kRed);
    // The back buffer is red here too; the window stays black because column 30 is just past the
    // dirty rectangle.
    EXPECT_EQ(Shown(hwnd, 30, 39), kBlack);
    EXPECT_EQ(Shown(hwnd, 9, 20), kBlack);
    // Presenting uses up the dirty rectangle, which is why the next Flip adds nothing to the
    // count.
    EXPECT_EQ(back->IsDirty(), 0);
    draw.Flip();
    EXPECT_EQ(presents.size(), 1u);
  });
}

TEST_F(CDrawTest, ZeroFramesPerSecondPresentsWithoutWaiting) {
  Run(0, [&](BodyApp& app) {
    CDraw& draw = app.GetDraw();
    draw.SetFps(0);
    for (int frame = 0; frame < 5; ++frame) {
      // Each frame needs its own dirty rectangle, as a clean back buffer in a window is not
      // presented.
      draw.GetBackBuffer()->AddDirtyRect(0, 0, 8, 8);
      draw.Flip();
    }
    EXPECT_EQ(presents.size(), 5u);
    EXPECT_TRUE(sleeps.empty());
  });
}

TEST_F(CDrawTest, TheClientAreaAndThePictureFollowTheScreenMode) {
  struct Case {
    int mode;
    int width, height;
  } cases[] = {{0, 800, 600}, {1, 640, 480}, {2, 800, 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Cleared for each case, or the flag from the previous one would hide a body that was not
    // called.
    ran = false;
    Run(c.mode, [&](BodyApp& app) {
      HWND hwnd = app.GetHwnd();
      int w = 0, h = 0;
      app.GetScreenSize(&w, &h);
      EXPECT_EQ(w, c.width);
      EXPECT_EQ(h, c.height);
      EXPECT_EQ(ClientSize(hwnd).cx, c.width);
      EXPECT_EQ(ClientSize(hwnd).cy, c.height);
      CDirectDrawSurface* back = app.GetDraw().GetBackBuffer();
      Paint(back, 0, 0, 400, 600, kRed);
      Paint(back, 400, 0, 800, 600, kBlue);
      // One dirty pixel tells the modes apart: mode 0 copies just (0, 0), so (400, 0) stays black,
      // while the scaled modes still show the whole picture.
      back->AddDirtyRect(0, 0, 1, 1);
      app.GetDraw().Flip();
      // Modes 1 and 2 show the whole game area scaled to the client area.
      int half = c.width / 2;
      if (c.mode == 0) {
        EXPECT_EQ(Shown(hwnd, half, 0), kBlack);
      } else {
        // The columns on either side of the middle reveal a scale that is off by one. In mode 2
        // the client area has the game's size, so column 399 is red and 400 is blue.
        EXPECT_EQ(Shown(hwnd, half - 1, c.height - 1), kRed);
        EXPECT_EQ(Shown(hwnd, half, 0), kBlue);
        EXPECT_EQ(Shown(hwnd, c.width - 1, c.height - 1), kBlue);
      }
    });
  }
}

TEST_F(CDrawTest, WithoutDirectDrawThePictureIsScaledAsTheMouseIs) {
  Run(
      1,
      [&](BodyApp& app) {
        HWND hwnd = app.GetHwnd();
        CDirectDrawSurface* back = app.GetDraw().GetBackBuffer();
        ASSERT_EQ(back->GetPixelFormat(), 0);
        EXPECT_EQ(back->GetWidth(), 1280);  // a DIB, at the letterbox display's size still
        Paint(back, 0, 0, 400, 600, kRed);
        Paint(back, 400, 0, 800, 600, kBlue);
        // Paint marks nothing dirty, and the picture is still expected on the screen after this
        // Flip.
        app.GetDraw().Flip();
        ASSERT_FALSE(presents.empty());
        // Client (319, 479) is game (398, 598), red; client (320, 0) is game (400, 0), blue.
        EXPECT_EQ(Shown(hwnd, 319, 479), kRed);
        EXPECT_EQ(Shown(hwnd, 320, 0), kBlue);
      },
      1);
}

TEST_F(CDrawTest, TheLetterboxCentresTheGameBetweenBlackBands) {
  Run(0, [&](BodyApp& app) {
    CDraw& draw = app.GetDraw();
    HWND hwnd = app.GetHwnd();
    CDirectDrawSurface* back = draw.GetBackBuffer();
    // Whatever lies beside the game area on the back buffer does not reach the bands.
    Paint(back, 0, 0, 1280, 768, kBlue);
    Paint(back, 0, 0, 800, 600, kRed);
    EXPECT_EQ(draw.SetFullScreenLetterbox(1), 0);
    EXPECT_EQ(draw.IsLetterbox(), 1);
    EXPECT_EQ(draw.IsFullScreen(), 1);
    EXPECT_EQ(platform::test::GetDisplayModeSize().cx, 1280);
    EXPECT_EQ(platform::test::GetDisplayModeSize().cy, 768);
    EXPECT_EQ(ClientOrigin(hwnd).x, 0);
    EXPECT_EQ(ClientOrigin(hwnd).y, 0);
    EXPECT_EQ(ClientSize(hwnd).cx, 1280);
    EXPECT_EQ(ClientSize(hwnd).cy, 768);
    EXPECT_TRUE(platform::test::IsFullScreenWindow(hwnd));
    // The offsets centre the game: (1280 - 800) / 2 = 240 and (768 - 600) / 2 = 84.
    EXPECT_EQ(draw.GetLetterboxOffsetX(), 240);
    EXPECT_EQ(draw.GetLetterboxOffsetY(), 84);
    draw.Flip();
    EXPECT_EQ(Shown(hwnd, 240, 84), kRed);
    // The last game pixel, (799, 599), lands at 240 + 799 = 1039 and 84 + 599 = 683.
    EXPECT_EQ(Shown(hwnd, 1039, 683), kRed);
    // The first four points lie one pixel outside the game area's left, right, top and bottom
    // edges; the last two are corners of the display.
    const POINT bands[] = {{239, 300}, {1040, 300}, {500, 83}, {500, 684}, {0, 0}, {1279, 767}};
    for (POINT p : bands) EXPECT_EQ(Shown(hwnd, p.x, p.y), kBlack) << p.x << "," << p.y;
    EXPECT_EQ(draw.SetFullScreenLetterbox(0), 0);
    EXPECT_EQ(draw.IsLetterbox(), 0);
    EXPECT_EQ(draw.IsFullScreen(), 0);
    EXPECT_EQ(platform::test::GetDisplayModeSize().cx, 1920);
    EXPECT_EQ(ClientSize(hwnd).cx, 800);
    // The window is centred with its frame: 800 plus 3 pixels on each side is 806, so it starts at
    // 557 and its client area at 560.
    EXPECT_EQ(ClientOrigin(hwnd).x, (1920 - 806) / 2 + 3);
    EXPECT_FALSE(platform::test::IsFullScreenWindow(hwnd));
  });
}

TEST_F(CDrawTest, FullScreenInModeOneIsATopmostWindowOnA640By480Display) {
  Run(1, [&](BodyApp& app) {
    CDraw& draw = app.GetDraw();
    HWND hwnd = app.GetHwnd();
    EXPECT_EQ(draw.SetFullScreen(1), 0);
    EXPECT_EQ(platform::test::GetDisplayModeSize().cx, 640);
    EXPECT_EQ(platform::test::GetDisplayModeSize().cy, 480);
    EXPECT_EQ(ClientOrigin(hwnd).x, 0);
    EXPECT_EQ(ClientSize(hwnd).cx, 640);
    EXPECT_NE(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_FALSE(platform::test::SystemMenuHas(hwnd, SC_MOVE));
    EXPECT_TRUE(platform::test::IsFullScreenWindow(hwnd));
    // Full screen presents every frame, drawn or not.
    draw.Flip();
    EXPECT_EQ(presents.size(), 1u);
    EXPECT_EQ(draw.SetFullScreen(0), 0);
    EXPECT_EQ(draw.IsFullScreen(), 0);
    EXPECT_EQ(platform::test::GetDisplayModeSize().cx, 1920);
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_TRUE(platform::test::SystemMenuHas(hwnd, SC_MOVE));
    EXPECT_EQ(ClientSize(hwnd).cx, 640);
    EXPECT_EQ(ClientOrigin(hwnd).x, (1920 - 646) / 2 + 3);
  });
}

TEST_F(CDrawTest, LeavingFullScreenOnADesktopOfTheWindowsSizeStaysFullScreen) {
  // Set before Run, so the application already starts on the small desktop.
  platform::test::SetDesktopSize(800, 600);
  Run(0, [&](BodyApp& app) {
    CDraw& draw = app.GetDraw();
    HWND hwnd = app.GetHwnd();
    EXPECT_EQ(draw.SetFullScreen(1), 0);
    EXPECT_EQ(draw.SetFullScreen(0), 0);
    // The call answers 0 and yet the display is still full screen, so a caller must ask
    // IsFullScreen rather than infer the state from the result.
    EXPECT_EQ(draw.IsFullScreen(), 1);
    EXPECT_NE(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(ClientOrigin(hwnd).x, 0);
    EXPECT_EQ(ClientOrigin(hwnd).y, 0);
    EXPECT_TRUE(platform::test::IsFullScreenWindow(hwnd));
  });
}

TEST_F(CDrawTest, AFailedDisplayModeIsPassedBack) {
  Run(0, [&](BodyApp& app) {
    platform::test::SetDisplayModeResult(DDERR_GENERIC);
    EXPECT_EQ(app.GetDraw().SetFullScreen(1), DDERR_GENERIC);
    // The topmost style is on the window although the mode change failed: the error comes back
    // without the window being returned to its former style.
    EXPECT_NE(GetWindowLongA(app.GetHwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(platform::test::GetDisplayModeSize().cx, 1920);
  });
}

TEST_F(CDrawTest, LosingTheFocusInFullScreenReturnsToAWindowWithThePicture) {
  Run(0, [&](BodyApp& app) {
    CDraw& draw = app.GetDraw();
    HWND hwnd = app.GetHwnd();
    Paint(draw.GetBackBuffer(), 0, 0, 800, 600, kGrey);
    ASSERT_EQ(draw.SetFullScreen(1), 0);
    platform::test::Focus(false);
    // The loss of focus takes effect once its messages are dispatched; the test never calls
    // SetFullScreen(0).
    Pump();
    EXPECT_EQ(draw.IsFullScreen(), 0);
    EXPECT_FALSE(platform::test::IsFullScreenWindow(hwnd));
    // The display change that follows brings the picture back from the work image.
    SendMessageA(hwnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
    draw.Flip();
    // No dirty rectangle was added by the test, so bringing the picture back must be enough for
    // this Flip to show it, out to the last pixel at (799, 599).
    EXPECT_EQ(Shown(hwnd, 400, 300), kGrey);
    EXPECT_EQ(Shown(hwnd, 799, 599), kGrey);
  });
}

TEST_F(CDrawTest, ALostSurfaceLosesOneFrameAndIsRestoredForTheNext) {
  Run(0, [&](BodyApp& app) {
    CDraw& draw = app.GetDraw();
    draw.GetBackBuffer()->AddDirtyRect(0, 0, 100, 100);
    platform::test::LoseSurfaces();
    draw.Flip();
    EXPECT_TRUE(presents.empty());
    // The dirty rectangle is dropped even though nothing reached the screen, so the area has to be
    // marked again before the next Flip can show it.
    EXPECT_EQ(draw.GetBackBuffer()->IsDirty(), 0);
    draw.GetBackBuffer()->AddDirtyRect(0, 0, 100, 100);
    draw.Flip();
    EXPECT_EQ(presents.size(), 1u);
  });
}

}  // namespace
