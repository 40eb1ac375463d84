/*
 * Checks that what one test session sets or records does not show up in the next. DirtyEveryArea
 * moves switches off their defaults and leaves a timer, a message box, clipboard text and debug
 * output behind; ExpectDefaults then looks for traces of them. The session ends by leaving its
 * scope, by a failed assertion, or is reset while it goes on. The last test does the same for
 * injected keys and a close box, with a window of its own. The mode is shared by the whole
 * process, so each test has to leave it off for the one after.
 */
#include "platform/base/TestMode.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/audio/DirectSound.h"
#include "platform/audio/TestModeAudio.h"
#include "platform/base/Debug.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/mm/Multimedia.h"
#include "platform/mm/Time.h"
#include "platform/window/Clipboard.h"
#include "platform/window/TestModeClipboard.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace {

HGLOBAL TextBlock(const char* text) {
  // Counts the terminator, which CF_TEXT needs: "clip" takes 5 bytes.
  size_t size = std::strlen(text) + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return nullptr;
  std::memcpy(GlobalLock(block), text, size);
  GlobalUnlock(block);
  return block;
}

std::atomic<int> g_timerRuns{0};

void CALLBACK CountRun(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) { ++g_timerRuns; }

// Sets every switch of the test mode away from its default and leaves something recorded in
// every area; the clipboard stays open, a timer stays armed on the virtual clock.
void DirtyEveryArea() {
  g_timerRuns = 0;
  // A failed ASSERT returns from this helper only; the calling test goes on with the areas below
  // still at their defaults.
  ASSERT_NE(timeSetEvent(100, 1, CountRun, 0, TIME_ONESHOT), 0u);
  platform::test::AdvanceClock(12345);
  platform::test::SetSleepHandler([](DWORD) {});
  platform::test::SetLocalTime(2001, 2, 3, 4, 5, 6);
  platform::test::SetMessageBoxAnswer(IDNO);
  MessageBoxA(nullptr, "text", "caption", MB_YESNO);
  ASSERT_TRUE(platform::test::SetDisplayPixelFormat(565));
  platform::test::SetDirectDrawCreateResult(DDERR_NODIRECTDRAWHW);
  platform::test::SetDesktopSize(1024, 768);
  platform::test::SetAudioDevicePresent(false);
  OutputDebugStringA("debug");
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  // Once this succeeds the clipboard owns the block, so the test does not free it.
  ASSERT_NE(SetClipboardData(CF_TEXT, TextBlock("clip")), nullptr);
  platform::test::HoldClipboard(true);
}

// What a fresh session must see: every switch at its default, nothing recorded.
void ExpectDefaults(DWORD clockStart) {
  EXPECT_TRUE(platform::test::IsEnabled());
  EXPECT_EQ(timeGetTime(), clockStart);
  Sleep(10);  // no sleep handler: the clock moves by the sleep
  EXPECT_EQ(timeGetTime(), clockStart + 10);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // The real time cannot be predicted, so only the year set by DirtyEveryArea is ruled out.
  EXPECT_NE(now.wYear, 2001);
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
  // Without another default button asked for, MB_YESNO defaults to Yes; a leftover answer would
  // give IDNO.
  EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_YESNO), IDYES);
  platform::test::TakeMessageBoxes();
  EXPECT_EQ(platform::test::GetDisplayPixelFormat(), 8888);
  SIZE mode = platform::test::GetDisplayModeSize();
  EXPECT_EQ(mode.cx, platform::WindowSystem::kHeadlessScreenWidth);
  EXPECT_EQ(mode.cy, platform::WindowSystem::kHeadlessScreenHeight);
  LPDIRECTDRAW directDraw = nullptr;
  EXPECT_EQ(DirectDrawCreate(nullptr, &directDraw, nullptr), DD_OK);
  if (directDraw) directDraw->Release();
  LPDIRECTSOUND sound = nullptr;
  EXPECT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
  if (sound) sound->Release();
  EXPECT_TRUE(platform::test::TakeDebugOutput().empty());
  EXPECT_EQ(platform::test::ClipboardText(), "");
  // DirtyEveryArea left the clipboard open and held; the reset has to have undone both by now.
  EXPECT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(CloseClipboard());
  platform::test::AdvanceAudio(1000);
  // The count was zeroed just before the timer was armed, so a run at any moment since then shows
  // here, even one during the reset.
  EXPECT_EQ(g_timerRuns.load(), 0) << "a timer of the last session ran in this one";
}

TEST(TestModeSession, EndsWithTheModeOffAndTheNextStartsFromTheDefaults) {
  EXPECT_FALSE(platform::test::IsEnabled());
  {
    platform::test::Session session(500);
    EXPECT_TRUE(platform::test::IsEnabled());
    EXPECT_EQ(timeGetTime(), 500u);
    DirtyEveryArea();
  }
  EXPECT_FALSE(platform::test::IsEnabled());
  // Lives to the end of the test, so its destructor switches the mode off before another test
  // starts.
  platform::test::Session next(700);
  ExpectDefaults(700);
}

TEST(TestModeSession, AFailedAssertionStillEndsIt) {
  // The macro runs the statement in a function of its own: FAIL returns from that function, which
  // destroys the session, and the test goes on below. The statement cannot use local variables of
  // the test, and it must produce exactly one failure, so DirtyEveryArea has to succeed.
  EXPECT_FATAL_FAILURE(
      {
        platform::test::Session session;
        DirtyEveryArea();
        FAIL() << "the test stops here";
      },
      "the test stops here");
  EXPECT_FALSE(platform::test::IsEnabled());
  platform::test::Session next;
  ExpectDefaults(0);
}

TEST(TestModeSession, ResetKeepsTheModeAsItIs) {
  // Called with the mode off, which Reset must not switch on.
  platform::test::Reset();
  EXPECT_FALSE(platform::test::IsEnabled());
  platform::test::Session session(100);
  DirtyEveryArea();
  platform::test::Reset();
  EXPECT_TRUE(platform::test::IsEnabled());
  EXPECT_EQ(platform::test::GetDisplayPixelFormat(), 8888);
  // Reset puts the clock at 0, not back at the session's 100: the start value is set by the
  // constructor after its own reset.
  EXPECT_EQ(timeGetTime(), 0u);
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The first WM_KEYDOWN waiting for the window; 0 when none.
LPARAM NextKeyDown() {
  MSG msg;
  // Messages ahead of the key press are taken out and dropped; those behind it stay in the queue.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_KEYDOWN) return msg.lParam;
  }
  // 0 can mean "none" because a key press carries a repeat count of at least 1 in the low bits of
  // lParam.
  return 0;
}

TEST(TestModeSession, InputLeftByOneSessionNeverReachesTheNext) {
  // Has to be set before SDL starts its video; the last 0 keeps a driver already chosen in the
  // environment.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  platform::WindowSystem::Instance().Reset();
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "SessionInput";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND hwnd = CreateWindowExA(0, "SessionInput", "t", WS_CAPTION | WS_SYSMENU, 0, 0, 200, 200, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  // Bit 30 of a key message's lParam tells that the key was already down before it.
  constexpr LPARAM kWasDown = LPARAM{1} << 30;
  {
    platform::test::Session session;
    platform::test::Focus(true);
    platform::test::Key('A', true);
    LPARAM first = NextKeyDown();
    ASSERT_NE(first, 0);
    EXPECT_EQ(first & kWasDown, 0);
    // Held, then a second press and a close box that the session ends before anyone looks.
    platform::test::Key('A', true);
    platform::test::CloseBox(hwnd);
  }
  {
    platform::test::Session session;
    platform::test::Focus(true);
    MSG msg;
    // Gaining the focus may queue messages of its own, so only the two kinds left over from the
    // first session are refused.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      EXPECT_NE(msg.message, WM_KEYDOWN);
      EXPECT_NE(msg.message, WM_SYSCOMMAND);
    }
    // The window belongs to the test, not to a session, and the unread close box must not have
    // closed it.
    EXPECT_TRUE(IsWindow(hwnd));
    // The key is no longer held: a new press is a first press.
    platform::test::Key('A', true);
    LPARAM again = NextKeyDown();
    ASSERT_NE(again, 0);
    EXPECT_EQ(again & kWasDown, 0);
  }
  platform::WindowSystem::Instance().Reset();
}

}  // namespace
