// The real windows on a real X server (Xvfb, with the renderer it offers): a window is created
// once and shown once, however its renderer is made.
#include "platform/display/SdlVideo.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/base/TestMode.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/gdi/Gdi.h"
#include "platform/testing/XServer.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace {

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The show and hide events of every real window, as the library sends them.
struct Visibility {
  int shown = 0;
  int hidden = 0;
};

int CountVisibility(void* user, SDL_Event* e) {
  if (e->type == SDL_WINDOWEVENT) {
    auto* v = static_cast<Visibility*>(user);
    if (e->window.event == SDL_WINDOWEVENT_SHOWN) ++v->shown;
    if (e->window.event == SDL_WINDOWEVENT_HIDDEN) ++v->hidden;
  }
  return 1;
}

// The dummy driver shows nothing: a present goes no further than the window's picture, which
// is what the test mode reads back.
TEST(SdlVideoDummy, APresentMakesNoRendererAndKeepsThePicture) {
  const platform::SdlVideo& started = platform::WindowSystem::Instance().Video();
  if (started.IsInitialised() && !started.IsDummy()) GTEST_SKIP() << "this process started its video on a display";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  platform::test::Session session;
  platform::WindowSystem::Instance().Reset();
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "DummyPresent";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND hwnd =
      CreateWindowExA(0, "DummyPresent", "t", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  platform::SdlVideo& video = platform::WindowSystem::Instance().Video();
  ASSERT_TRUE(video.IsDummy());
  ASSERT_NE(video.Window(hwnd), nullptr);
  HDC dc = GetDC(hwnd);
  ASSERT_NE(dc, nullptr);
  PatBlt(dc, 0, 0, 40, 30, WHITENESS);
  ReleaseDC(hwnd, dc);
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
  EXPECT_EQ(SDL_GetRenderer(video.Window(hwnd)), nullptr);
  BYTE r = 0, g = 0, b = 0;
  ASSERT_TRUE(platform::test::ReadWindowPixel(hwnd, 39, 29, &r, &g, &b));
  EXPECT_EQ(r, 255);
  platform::WindowSystem::Instance().Reset();
}

TEST(SdlVideoOnX, AWindowIsShownOnceAndNeverHiddenOnTheWayToItsFirstPicture) {
  if (!x_server::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs xvfb)";
  if (platform::WindowSystem::Instance().Video().IsInitialised()) {
    GTEST_SKIP() << "this process started its video already (run the test alone, as ctest does)";
  }
  x_server::XServer server;
  ASSERT_TRUE(server.Start(1024, 768)) << "Xvfb did not start";
  // This process opens no other display: the library starts its video here, on this server.
  setenv("DISPLAY", server.Display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  platform::test::Session session;
  platform::SdlVideo& video = platform::WindowSystem::Instance().Video();
  ASSERT_TRUE(video.EnsureInit());
  ASSERT_FALSE(video.IsDummy());
  Visibility seen;
  SDL_AddEventWatch(CountVisibility, &seen);

  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "ShownOnce";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND hwnd = CreateWindowExA(0, "ShownOnce", "t", WS_CAPTION | WS_SYSMENU, 10, 10, 200, 150, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(seen.shown, 0) << "a window is created hidden";
  ShowWindow(hwnd, SW_SHOW);
  // The first picture: the renderer and its texture are made by now at the latest.
  HDC dc = GetDC(hwnd);
  ASSERT_NE(dc, nullptr);
  PatBlt(dc, 0, 0, 50, 50, WHITENESS);
  ReleaseDC(hwnd, dc);
  MSG msg;
  for (int i = 0; i < 3; ++i) PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
  SDL_PumpEvents();
  EXPECT_EQ(seen.shown, 1);
  EXPECT_EQ(seen.hidden, 0);

  SDL_DelEventWatch(CountVisibility, &seen);
  platform::WindowSystem::Instance().Reset();
}

}  // namespace
