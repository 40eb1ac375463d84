/*
 * The tests make Win32 and DirectDraw calls against the emulated display and look at what comes
 * out: the frames given to the present handler, the pixels read back from a window's picture, and
 * the messages its window procedure received. SetUp starts from a reset window system with one
 * registered window class and a DirectDraw object; TearDown releases the DirectDraw objects and
 * resets again. Recorded messages and frames pile up during a test, so they are cleared before a
 * step whose effect is counted.
 */
#include "platform/display/Display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/display/DirectDraw.h"
#include "platform/base/TestMode.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace {

constexpr DWORD kGameStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

std::vector<MSG> g_messages;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  g_messages.push_back(MSG{hwnd, message, wParam, lParam, 0, POINT{0, 0}});
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class DisplayTest : public ::testing::Test {
 protected:
  DisplayTest() { setenv("SDL_VIDEODRIVER", "dummy", 0); }

  platform::test::Session m_session;

  void SetUp() override {
    platform::WindowSystem::Instance().Reset();
    // The lambda holds this fixture, and the frames it stores point at live picture memory, so
    // tests read areas and sizes from them and pixels through ReadWindowPixel.
    platform::test::SetPresentHandler([this](const platform::test::PresentedFrame& f) { presents.push_back(f); });
    g_messages.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "DisplayTestWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
    ASSERT_EQ(DirectDrawCreate(nullptr, &m_dd, nullptr), DD_OK);
    ASSERT_EQ(m_dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
  }
  void TearDown() override {
    if (m_primary) m_primary->Release();
    if (m_dd) m_dd->Release();
    platform::WindowSystem::Instance().Reset();
  }

  // A shown window whose 120 x 40 client area lies at (10, 20) on the screen.
  HWND CreateShown(int clientWidth = 120, int clientHeight = 40, int x = 10, int y = 20, DWORD style = kGameStyle) {
    RECT r{x, y, x + clientWidth, y + clientHeight};
    // Grows the rectangle outward by caption and border, so the client area, not the frame, lands
    // at x, y. The style has no WS_VISIBLE; ShowWindow adds it, and WindowChanged takes no hidden
    // window as full screen.
    AdjustWindowRectEx(&r, style, FALSE, 0);
    HWND hwnd = CreateWindowExA(0, "DisplayTestWindow", "d", style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
  }
  IDirectDrawSurface* Primary(HWND hwnd) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    EXPECT_EQ(m_dd->CreateSurface(&desc, &m_primary, nullptr), DD_OK);
    IDirectDrawClipper* clipper = nullptr;
    EXPECT_EQ(m_dd->CreateClipper(0, &clipper, nullptr), DD_OK);
    clipper->SetHWnd(0, hwnd);
    m_primary->SetClipper(clipper);
    // The surface holds its own reference to the clipper, so this one can go. The surface itself
    // stays in m_primary for TearDown: callers do not release it and call Primary once per test.
    clipper->Release();
    return m_primary;
  }
  // An off-screen surface of one colour (32-bit: blue, green, red, spare).
  IDirectDrawSurface* Picture(int width, int height, BYTE r, BYTE g, BYTE b) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface* s = nullptr;
    EXPECT_EQ(m_dd->CreateSurface(&desc, &s, nullptr), DD_OK);
    DDSURFACEDESC locked{};
    locked.dwSize = sizeof locked;
    s->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr);
    for (int y = 0; y < height; ++y) {
      BYTE* row = static_cast<BYTE*>(locked.lpSurface) + y * locked.lPitch;
      for (int x = 0; x < width; ++x) {
        row[x * 4] = b;
        row[x * 4 + 1] = g;
        row[x * 4 + 2] = r;
      }
    }
    s->Unlock(nullptr);
    return s;
  }
  static int Count(UINT message) {
    int n = 0;
    for (const MSG& m : g_messages) n += m.message == message ? 1 : 0;
    return n;
  }

  IDirectDraw* m_dd = nullptr;
  IDirectDrawSurface* m_primary = nullptr;
  std::vector<platform::test::PresentedFrame> presents;
};

TEST_F(DisplayTest, ABltOntoThePrimaryPresentsWhatItWroteInTheClientArea) {
  HWND hwnd = CreateShown();
  IDirectDrawSurface* screen = Primary(hwnd);
  IDirectDrawSurface* red = Picture(4, 4, 200, 0, 0);
  presents.clear();
  // Screen (8, 19) to (14, 23): the part at x >= 10 and y >= 20 is the client's.
  RECT to{8, 19, 14, 23};
  ASSERT_EQ(screen->Blt(&to, red, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  ASSERT_EQ(presents.size(), 1u);
  EXPECT_EQ(presents[0].hwnd, hwnd);
  // The client area starts at (10, 20): left 8 - 10 and top 19 - 20 are negative and become 0,
  // right is 14 - 10 = 4 and bottom 23 - 20 = 3.
  EXPECT_EQ(presents[0].area.left, 0);
  EXPECT_EQ(presents[0].area.top, 0);
  EXPECT_EQ(presents[0].area.right, 4);
  EXPECT_EQ(presents[0].area.bottom, 3);
  EXPECT_EQ(presents[0].width, 120);
  EXPECT_FALSE(presents[0].fullScreen);
  BYTE r = 0, g = 0, b = 0;
  // (3, 2) is the last pixel inside the written part; (4, 2) is just past its right edge and still
  // has the zero the picture was filled with.
  ASSERT_TRUE(platform::test::ReadWindowPixel(hwnd, 3, 2, &r, &g, &b));
  EXPECT_EQ(r, 200);
  ASSERT_TRUE(platform::test::ReadWindowPixel(hwnd, 4, 2, &r, &g, &b));
  EXPECT_EQ(r, 0);
  // A Blt that lies beside the client area presents nothing, nor one onto another surface.
  RECT beside{0, 0, 4, 4};
  ASSERT_EQ(screen->Blt(&beside, red, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  IDirectDrawSurface* other = Picture(8, 8, 0, 0, 0);
  ASSERT_EQ(other->Blt(nullptr, red, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(presents.size(), 1u);
  // A window DC shows the same picture and presents it whole when released.
  HDC dc = GetDC(hwnd);
  ASSERT_NE(dc, nullptr);
  PatBlt(dc, 6, 0, 2, 1, WHITENESS);
  EXPECT_EQ(presents.size(), 1u);
  ReleaseDC(hwnd, dc);
  ASSERT_EQ(presents.size(), 2u);
  EXPECT_EQ(presents[1].area.right, 120);
  ASSERT_TRUE(platform::test::ReadWindowPixel(hwnd, 3, 2, &r, &g, &b));
  EXPECT_EQ(r, 200);
  ASSERT_TRUE(platform::test::ReadWindowPixel(hwnd, 7, 0, &r, &g, &b));
  // Blue is 0 in all that was drawn before, so 255 can come only from WHITENESS.
  EXPECT_EQ(b, 255);
  red->Release();
  other->Release();
}

TEST_F(DisplayTest, ADisplayModeResizesTheScreenAndTellsTheWindows) {
  // Without a frame, so that the platform's limits on a framed window's size do not come in.
  HWND hwnd = CreateShown(800, 600, 100, 100, WS_POPUP);
  IDirectDrawSurface* screen = Primary(hwnd);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  // The depth must match the display's 32 bits, and a zero side is refused with a different code.
  // Had this call set 800 x 600 all the same, the accepted call below would find no change and
  // send no message.
  EXPECT_EQ(m_dd->SetDisplayMode(800, 600, 16), DDERR_INVALIDMODE);
  EXPECT_EQ(m_dd->SetDisplayMode(0, 600, 32), DDERR_INVALIDPARAMS);
  g_messages.clear();
  ASSERT_EQ(m_dd->SetDisplayMode(800, 600, 32), DD_OK);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  ASSERT_EQ(Count(WM_DISPLAYCHANGE), 1);
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  screen->GetSurfaceDesc(&desc);
  EXPECT_EQ(desc.dwWidth, 800u);
  EXPECT_EQ(desc.dwHeight, 600u);
  // Not covering the display: still a window. Moved over it exactly: full screen.
  EXPECT_FALSE(platform::test::IsFullScreenWindow(hwnd));
  MoveWindow(hwnd, 0, 0, 800, 600, TRUE);
  EXPECT_TRUE(platform::test::IsFullScreenWindow(hwnd));
  IDirectDrawSurface* blue = Picture(800, 600, 0, 0, 200);
  presents.clear();
  ASSERT_EQ(screen->Blt(nullptr, blue, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  ASSERT_EQ(presents.size(), 1u);
  EXPECT_TRUE(presents[0].fullScreen);
  // The same mode again changes nothing; the desktop's size ends the mode.
  g_messages.clear();
  ASSERT_EQ(m_dd->SetDisplayMode(800, 600, 32), DD_OK);
  EXPECT_EQ(Count(WM_DISPLAYCHANGE), 0);
  ASSERT_EQ(m_dd->SetDisplayMode(1920, 1080, 32), DD_OK);
  EXPECT_EQ(Count(WM_DISPLAYCHANGE), 1);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  // The window has not moved: it is still 800 x 600 at (0, 0), but the display has grown around
  // it, and SetMode judges each top-level window again.
  EXPECT_FALSE(platform::test::IsFullScreenWindow(hwnd));
  // Makes the mode call fail with this code; the width below shows that the mode was left alone.
  platform::test::SetDisplayModeResult(DDERR_GENERIC);
  EXPECT_EQ(m_dd->SetDisplayMode(640, 480, 32), DDERR_GENERIC);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  blue->Release();
}

TEST_F(DisplayTest, DisplaySettingsChangeTheSameEmulatedDisplay) {
  HWND hwnd = CreateShown();
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  EXPECT_EQ(mode.dmPelsWidth, 1920u);
  EXPECT_EQ(mode.dmBitsPerPel, 32u);
  EXPECT_NE(mode.dmFields & DM_PELSWIDTH, 0u);
  // 0 is neither of the two accepted mode numbers. The refusal comes before the structure is
  // cleared, so the fields read above still serve for the change below.
  EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 0, &mode));
  mode.dmPelsWidth = 800;
  mode.dmPelsHeight = 600;
  g_messages.clear();
  EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(Count(WM_DISPLAYCHANGE), 1);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  EXPECT_EQ(mode.dmPelsHeight, 600u);
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_REGISTRY_SETTINGS, &mode));
  EXPECT_EQ(mode.dmPelsHeight, 1080u);
  // The structure now holds the valid 1920 x 1080, so the depth alone causes the refusal.
  mode.dmBitsPerPel = 16;
  EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
  EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  (void)hwnd;
}

TEST_F(DisplayTest, TheSystemMenuLosesAndRegainsItsItems) {
  HWND hwnd = CreateShown();
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(platform::test::SystemMenuHas(hwnd, SC_MOVE));
  EXPECT_TRUE(RemoveMenu(menu, SC_MOVE, MF_BYCOMMAND));
  EXPECT_FALSE(platform::test::SystemMenuHas(hwnd, SC_MOVE));
  EXPECT_TRUE(platform::test::SystemMenuHas(hwnd, SC_CLOSE));
  EXPECT_FALSE(RemoveMenu(menu, SC_MOVE, MF_BYCOMMAND));
  EXPECT_FALSE(RemoveMenu(nullptr, SC_CLOSE, MF_BYCOMMAND));
  // TRUE throws the changed menu away and returns null, not a handle; the item is back afterwards.
  EXPECT_EQ(GetSystemMenu(hwnd, TRUE), nullptr);
  EXPECT_TRUE(platform::test::SystemMenuHas(hwnd, SC_MOVE));
}

// The real window shows the logical area scaled without distortion: full screen the whole
// emulated display on the real desktop, here a 1280 x 768 client area in a 1920 x 1080 real
// window. Positions on the bands lie outside the client area.
TEST_F(DisplayTest, MousePositionsComeBackThroughTheFit) {
  HWND hwnd = CreateShown(1280, 768, 0, 0);
  platform::SdlVideo& video = platform::WindowSystem::Instance().Video();
  if (video.Window(hwnd) == nullptr) GTEST_SKIP() << "no real window behind the emulated one";
  video.SetClientSize(hwnd, 1920, 1080);
  video.SetPresentation(hwnd, false, SIZE{1280, 768}, RECT{0, 0, 1280, 768});
  int w = 0, h = 0;
  // A driver may ignore the size asked for, and the numbers below hold for exactly 1920 x 1080.
  if (!video.DeviceSize(hwnd, &w, &h) || w != 1920 || h != 1080) GTEST_SKIP() << "the driver keeps its own size";
  // 1280 x 768 fills 1800 x 1080 of it, from x = 60.
  struct Case {
    int x, y, wantX, wantY;
  } cases[] = {{60, 0, 0, 0}, {960, 540, 640, 384}, {1859, 1079, 1279, 767}, {30, 10, -22, 7}};
  // The scale is the smaller of 1920 / 1280 = 1.5 and 1080 / 768 = 1.40625. Device x 960 gives
  // (960 - 60) / 1.40625 = 640. Device x 30 gives -21.3 and is expected as -22: rounding goes
  // down, not towards zero, or the band's column at 59 would come out as client x 0, inside the
  // window.
  for (const Case& c : cases) {
    POINT client{};
    ASSERT_TRUE(video.DeviceToClient(hwnd, SIZE{1280, 768}, c.x, c.y, &client));
    EXPECT_EQ(client.x, c.wantX) << c.x;
    EXPECT_EQ(client.y, c.wantY) << c.y;
    int backX = 0, backY = 0;
    ASSERT_TRUE(video.ClientToDevice(hwnd, SIZE{1280, 768}, client, &backX, &backY));
    // A client pixel spans about 1.4 device pixels, so the way back may miss by one.
    EXPECT_NEAR(backX, c.x, 1);
    EXPECT_NEAR(backY, c.y, 1);
  }
}

}  // namespace
