// The real windows on a real X server (Xvfb, with the renderer it offers): a window is created
// once and shown once, however its renderer is made.
#include "platform/display/SdlVideo.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/base/TestMode.h"
#include "platform/gdi/Gdi.h"
#include "platform/testing/XServer.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

// With a real display the library brings in the desktop's message bus, whose library keeps a
// block of its own to the end of the process; that is no leak of the layer's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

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

TEST(SdlVideoOnX, AWindowIsShownOnceAndNeverHiddenOnTheWayToItsFirstPicture) {
  if (!x_server::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs xvfb)";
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
