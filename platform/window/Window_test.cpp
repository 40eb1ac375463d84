/*
 * Tests of the emulated window calls, made through the Windows API functions and checked by the
 * messages a window procedure receives. Input comes from the test mode's functions, or is injected
 * straight into the window system. It waits there until a test drains the queue, which retrieves,
 * translates and dispatches as a program's loop would. TestProc logs each call in g_log and offers
 * it to g_hook before the default handling. So a test can compare two views: the retrieved
 * messages, and the log, which also holds those sent past the queue. Both globals outlive a test,
 * so the fixture clears them and resets the window system around each one.
 */
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/TestMode.h"
#include "platform/window/WindowSystem.h"

namespace {

// One call of TestProc. For messages such as WM_NCCREATE, lParam points to data that is only good
// during the call, so a test must read it in g_hook and not from the log afterwards.
struct Record {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// In order of entry, for all windows using TestProc. It has no lock: TestProc is expected to run
// on the test's own thread only.
std::vector<Record> g_log;
// A test's own handling; an empty answer goes on to DefWindowProcA.
std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> g_hook;

// Logs before asking the hook, so a message the hook answers still shows in the log, and a nested
// SendMessageA is recorded after the message that caused it.
LRESULT CALLBACK TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  g_log.push_back(Record{hwnd, message, wParam, lParam});
  if (g_hook) {
    if (std::optional<LRESULT> answer = g_hook(hwnd, message, wParam, lParam)) return *answer;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A fixed-size framed window: 3 pixels at the sides and bottom (border 1 + edge 2) and 22 at the
// top (3 + caption 19).
constexpr DWORD kGameStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

class WindowTest : public ::testing::Test {
 protected:
  // The last argument 0 keeps a driver already named in the environment, so the dummy driver is
  // only the default.
  WindowTest() { setenv("SDL_VIDEODRIVER", "dummy", 0); }

  // As a member it stands from before SetUp until after TearDown, so both calls of Reset happen
  // while the session exists.
  platform::test::Session m_session{1000};

  // The log is cleared after Reset, so that nothing a leftover window logs on its way out counts
  // towards the new test. The class is registered last because Reset removes the classes too.
  void SetUp() override {
    platform::WindowSystem::Instance().Reset();
    g_log.clear();
    g_hook = nullptr;
    WNDCLASSA wc{};
    // Without this style the class would get no WM_LBUTTONDBLCLK; DoubleClickNeedsTheClassStyle
    // depends on it.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = TestProc;
    wc.lpszClassName = "TestWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  void TearDown() override {
    // The hook goes first: it usually captures locals of the test body by reference, and these are
    // gone by now, so a message arriving during Reset must not reach it.
    g_hook = nullptr;
    platform::WindowSystem::Instance().Reset();
  }

  // The sizes are those of the whole window, frame included; CreateShown is the one that takes a
  // client size.
  static HWND Create(DWORD style = kGameStyle, int x = 0, int y = 0, int w = 400, int h = 400, HWND parent = nullptr) {
    return CreateWindowExA(0, "TestWindow", "title", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
  }

  // A shown window whose client area is w x h at the screen origin, its messages so far forgotten.
  static HWND CreateShown(int w = 800, int h = 600) {
    // Grows the client rectangle by the frame and creates the window there. For 800 x 600 the
    // result is {-3, -22, 803, 603}, a window of 806 x 625 whose client origin is (0, 0), so
    // client and screen coordinates agree in the tests that use it.
    RECT r{0, 0, w, h};
    AdjustWindowRectEx(&r, kGameStyle, FALSE, 0);
    HWND hwnd = Create(kGameStyle, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ShowWindow(hwnd, SW_SHOW);
    // Showing the window activates it and leaves it to be painted. Draining and then clearing the
    // log keeps those messages out of what the test looks at.
    Drain();
    g_log.clear();
    return hwnd;
  }

  // Every message retrieved, each dispatched as the program's loop does.
  static std::vector<MSG> Drain() {
    std::vector<MSG> out;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      out.push_back(m);
      // WM_QUIT is kept in the result for the caller to count but not dispatched, as it belongs to
      // no window. Whatever may still be queued waits for the next Drain.
      if (m.message == WM_QUIT) break;
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    return out;
  }

  // The logged messages of one window, in order. A list given by the caller replaces the default
  // one, so a test that ignores more has to name WM_SETCURSOR again if it wants that left out too.
  static std::vector<UINT> Logged(HWND hwnd, std::initializer_list<UINT> ignored = {WM_SETCURSOR}) {
    std::vector<UINT> out;
    for (const Record& r : g_log) {
      if (r.hwnd != hwnd) continue;
      if (std::find(ignored.begin(), ignored.end(), r.message) != ignored.end()) continue;
      out.push_back(r.message);
    }
    return out;
  }

  // Works on retrieved messages, as Drain returns them; a message that was sent directly, such as
  // WM_CLOSE's WM_DESTROY, is found through Logged instead.
  static std::vector<MSG> Only(const std::vector<MSG>& msgs, UINT message) {
    std::vector<MSG> out;
    for (const MSG& m : msgs) {
      if (m.message == message) out.push_back(m);
    }
    return out;
  }
};

TEST_F(WindowTest, ClassRegistration) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = TestProc;
  // Class names compare without regard to case, so this collides with the "TestWindow" of SetUp.
  wc.lpszClassName = "testWINDOW";
  SetLastError(0);
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  wc.lpszClassName = "Second";
  WORD atom = RegisterClassA(&wc);
  ASSERT_NE(atom, 0);
  // The atom takes the place of the name pointer, as MAKEINTRESOURCEA packs it into the low word.
  HWND byAtom =
      CreateWindowExA(0, MAKEINTRESOURCEA(atom), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(byAtom, nullptr);
  SetLastError(0);
  // A class in use can't go, since its windows still refer to it; once the last one is destroyed
  // the same call succeeds, here with the name in another case.
  EXPECT_FALSE(UnregisterClassA("Second", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(byAtom);
  EXPECT_TRUE(UnregisterClassA("second", nullptr));

  SetLastError(0);
  EXPECT_EQ(CreateWindowExA(0, "Second", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

// WM_GETMINMAXINFO comes before WM_NCCREATE, so a procedure that picks up its object from
// lpCreateParams must cope with one message before it has any.
TEST_F(WindowTest, CreationSendsItsMessagesInOrder) {
  int param = 0;
  LPVOID seenParam = nullptr;
  int seenWidth = 0;
  g_hook = [&](HWND hwnd, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_NCCREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
      seenParam = cs->lpCreateParams;
      seenWidth = cs->cx;
      // The window exists for the calls the procedure makes from here.
      EXPECT_TRUE(SetPropA(hwnd, "QBL_CLASS", &param));
    }
    return std::nullopt;
  };
  HWND hwnd = CreateWindowExA(0, "TestWindow", "t", kGameStyle, 0, 0, 400, 300, nullptr, nullptr, nullptr, &param);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(Logged(hwnd), (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}));
  EXPECT_EQ(seenParam, &param);
  EXPECT_EQ(seenWidth, 400);
  EXPECT_EQ(GetPropA(hwnd, "QBL_CLASS"), &param);
  // Hidden until shown.
  EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE, 0);
}

// How far the creation got decides the cleanup: refused at WM_NCCREATE, the window gets
// WM_NCDESTROY alone; refused at WM_CREATE, it gets WM_DESTROY as well. The two messages refuse
// with different answers, 0 and -1.
TEST_F(WindowTest, RefusedCreationLeavesNoWindow) {
  struct Case {
    UINT refusing;
    LRESULT answer;
    std::vector<UINT> want;
  };
  const Case cases[] = {
      {WM_NCCREATE, 0, {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCDESTROY}},
      {WM_CREATE, -1, {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusing);
    g_log.clear();
    g_hook = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message == c.refusing) return c.answer;
      return std::nullopt;
    };
    EXPECT_EQ(Create(), nullptr);
    ASSERT_FALSE(g_log.empty());
    // Create answered null, so the handle of the failed window can only be learnt from the first
    // message it received.
    HWND attempted = g_log.front().hwnd;
    EXPECT_EQ(Logged(attempted), c.want);
    EXPECT_FALSE(IsWindow(attempted));
  }
}

// The parent hears WM_DESTROY while its children still exist, and WM_NCDESTROY only after they are
// gone. Handles are not used again, so the calls on the dead parent below can't hit a newer
// window.
TEST_F(WindowTest, DestroySendsDestroyThenNcDestroyAndChildrenBetween) {
  HWND parent = Create();
  HWND child = Create(WS_CHILD, 0, 0, 10, 10, parent);
  ASSERT_NE(child, nullptr);
  g_log.clear();
  EXPECT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> order;
  for (const Record& r : g_log) order.emplace_back(r.hwnd, r.message);
  EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{
                       {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}}));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  SetLastError(0);
  EXPECT_FALSE(DestroyWindow(parent));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(SendMessageA(parent, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessageA(parent, WM_USER, 0, 0));
  EXPECT_EQ(GetPropA(parent, "x"), nullptr);
}

TEST_F(WindowTest, PropertiesByName) {
  HWND hwnd = Create();
  int a = 0, b = 0, c = 0;
  ASSERT_TRUE(SetPropA(hwnd, "QBL_CLASS", &a));
  ASSERT_TRUE(SetPropA(hwnd, "\x82\x61", &b));  // a double-byte character whose trail byte is 'a'
  ASSERT_TRUE(SetPropA(hwnd, "other", &c));
  struct Case {
    const char* name;
    HANDLE want;
  };
  // Names are folded byte by byte except for the second byte of a double-byte character. Folding
  // 0x61 to 0x41 there would turn "\x82\x61" into "\x82\x41", a different character, and that
  // lookup would wrongly succeed.
  const Case lookups[] = {
      {"QBL_CLASS", &a},     {"qbl_class", &a}, {"\x82\x61", &b},
      {"\x82\x41", nullptr}, {"OTHER", &c},     {"missing", nullptr},
  };
  for (const Case& l : lookups) EXPECT_EQ(GetPropA(hwnd, l.name), l.want) << l.name;
  // Same key as "other" once folded, so the value is replaced and no second property is added.
  ASSERT_TRUE(SetPropA(hwnd, "Other", &a));  // replaces
  EXPECT_EQ(GetPropA(hwnd, "other"), &a);
  EXPECT_EQ(RemovePropA(hwnd, "QBL_CLASS"), &a);
  EXPECT_EQ(GetPropA(hwnd, "QBL_CLASS"), nullptr);
  EXPECT_EQ(RemovePropA(hwnd, "QBL_CLASS"), nullptr);
  EXPECT_FALSE(SetPropA(nullptr, "x", &a));
}

TEST_F(WindowTest, WindowLongs) {
  HWND hwnd =
      CreateWindowExA(WS_EX_TOPMOST, "TestWindow", "", kGameStyle, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), static_cast<DWORD>(kGameStyle));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)), static_cast<DWORD>(WS_EX_TOPMOST));
  // An index the window keeps no value for reads as 0.
  EXPECT_EQ(GetWindowLongA(hwnd, DWLP_DLGPROC), 0);
  // SetWindowLongA answers the previous value, which is 0 for a new window.
  EXPECT_EQ(SetWindowLongA(hwnd, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongA(hwnd, GWLP_USERDATA), 1234);
  ShowWindow(hwnd, SW_SHOW);
  EXPECT_NE(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE, 0);
}

TEST_F(WindowTest, FrameIsTheSameForEveryCall) {
  struct Case {
    DWORD style;
    BOOL menu;
  };
  const Case cases[] = {
      {WS_POPUP, FALSE}, {WS_POPUP | WS_BORDER, FALSE}, {kGameStyle, FALSE}, {WS_CAPTION | WS_THICKFRAME, TRUE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // The wanted client area in screen coordinates, 800 x 600 at (100, 50). With kGameStyle it
    // becomes {97, 28, 903, 653}; a window created there must report the original client size and
    // origin again.
    RECT r{100, 50, 900, 650};
    ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, 0));
    // The handle is never used as a real menu. Being non-null is enough to make the frame include
    // the menu bar, matching the TRUE given to AdjustWindowRectEx.
    HMENU menu = c.menu ? reinterpret_cast<HMENU>(1) : nullptr;
    HWND hwnd = CreateWindowExA(0, "TestWindow", "", c.style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                nullptr, menu, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    RECT client, window;
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    ASSERT_TRUE(GetWindowRect(hwnd, &window));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    EXPECT_EQ(window.left, r.left);
    EXPECT_EQ(window.bottom, r.bottom);
    POINT p{0, 0};
    ASSERT_TRUE(ClientToScreen(hwnd, &p));
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 50);
    ASSERT_TRUE(ScreenToClient(hwnd, &p));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    DestroyWindow(hwnd);
  }
  // The frame metrics the display code derives a window frame from.
  RECT r{0, 0, 800, 600};
  AdjustWindowRectEx(&r, kGameStyle, FALSE, 0);
  // The rectangle started at 0, so its negative left and top are the frame thicknesses themselves:
  // 3 and 22.
  EXPECT_EQ(r.left, -(GetSystemMetrics(SM_CXBORDER) + GetSystemMetrics(SM_CXEDGE)));
  EXPECT_EQ(r.top, -(GetSystemMetrics(SM_CYEDGE) + GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYCAPTION)));
}

TEST_F(WindowTest, MovingAndSizing) {
  HWND hwnd = Create(kGameStyle, 10, 20, 300, 200);
  ASSERT_TRUE(MoveWindow(hwnd, 5, 6, 400, 350, TRUE));
  RECT w;
  GetWindowRect(hwnd, &w);
  EXPECT_EQ(w.left, 5);
  EXPECT_EQ(w.top, 6);
  EXPECT_EQ(w.right, 405);
  EXPECT_EQ(w.bottom, 356);
  // With both SWP_NOMOVE and SWP_NOSIZE the zeros are ignored and only the topmost style changes.
  ASSERT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  GetWindowRect(hwnd, &w);
  EXPECT_EQ(w.left, 5);
  EXPECT_EQ(w.right, 405);
  EXPECT_NE(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  ASSERT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, 70, 80, 0, 0, SWP_NOSIZE));
  GetWindowRect(hwnd, &w);
  EXPECT_EQ(w.left, 70);
  // The position is new but the height is still the 350 set by MoveWindow, as SWP_NOSIZE drops the
  // zero size.
  EXPECT_EQ(w.bottom, 80 + 350);
  EXPECT_EQ(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

// The hook raises the maximum to 2000 x 2000 and leaves the minimum as it was filled in. 1286 x
// 790 lies between and passes unchanged, 3000 x 2500 is cut to 2000 x 2000, and 20 x 5 grows to
// 112 x 27. The popup has no frame, so its 3000 x 5 is not clamped at all.
TEST_F(WindowTest, SizingAsksForTheLimits) {
  g_hook = [](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_GETMINMAXINFO) {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMaxSize = POINT{2000, 2000};
      info->ptMaxTrackSize = POINT{2000, 2000};
      return 0;
    }
    return std::nullopt;
  };
  struct Case {
    DWORD style;
    int width;
    int height;
    LONG wantWidth;
    LONG wantHeight;
  };
  const Case cases[] = {
      {kGameStyle, 1286, 790, 1286, 790},
      {kGameStyle, 3000, 2500, 2000, 2000},
      {kGameStyle, 20, 5, 112, 27},
      {WS_POPUP, 3000, 5, 3000, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    HWND hwnd = Create(c.style, 0, 0, 100, 100);
    ASSERT_TRUE(MoveWindow(hwnd, 0, 0, c.width, c.height, FALSE));
    RECT w;
    GetWindowRect(hwnd, &w);
    EXPECT_EQ(w.right - w.left, c.wantWidth);
    EXPECT_EQ(w.bottom - w.top, c.wantHeight);
    DestroyWindow(hwnd);
  }
}

TEST_F(WindowTest, SendMessageIsSynchronousAndReentrant) {
  HWND hwnd = Create();
  std::vector<std::string> trace;
  g_hook = [&](HWND h, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_USER) return std::nullopt;
    trace.push_back("enter " + std::to_string(wParam));
    LRESULT inner = wParam > 0 ? SendMessageA(h, WM_USER, wParam - 1, 0) : 0;
    trace.push_back("leave " + std::to_string(wParam));
    return static_cast<LRESULT>(wParam) + 10 * inner;
  };
  // Each level adds its own number to ten times the inner answer: 0, then 1, then 2 + 10 = 12,
  // then 3 + 120 = 123. A lost or mixed-up inner answer would show in the digits.
  EXPECT_EQ(SendMessageA(hwnd, WM_USER, 3, 0), 3 + 10 * (2 + 10 * (1 + 10 * 0)));
  EXPECT_EQ(trace, (std::vector<std::string>{"enter 3", "enter 2", "enter 1", "enter 0", "leave 0", "leave 1",
                                             "leave 2", "leave 3"}));
  // Nothing went through the queue.
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE));
}

// The close box gives WM_SYSCOMMAND, whose default handling sends WM_CLOSE, whose default handling
// destroys the window. A procedure that answers the first message itself stops the chain, and the
// window stays.
TEST_F(WindowTest, CloseBoxRoadEndsInDestroyThroughDefWindowProc) {
  struct Case {
    const char* name;
    bool answerSysCommand;
    std::vector<UINT> want;
  };
  const std::vector<Case> cases = {
      {"default handling", false, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}},
      {"the program answers the close box itself", true, {WM_SYSCOMMAND}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND hwnd = CreateShown();
    g_hook = [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
      if (message == WM_SYSCOMMAND && wParam == SC_CLOSE && c.answerSysCommand) return 1;
      if (message == WM_DESTROY) PostQuitMessage(3);
      return std::nullopt;
    };
    platform::test::CloseBox(hwnd);
    std::vector<MSG> got = Drain();
    EXPECT_EQ(Logged(hwnd, {WM_SETCURSOR, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS, WM_CAPTURECHANGED}), c.want);
    EXPECT_EQ(IsWindow(hwnd), c.answerSysCommand ? TRUE : FALSE);
    EXPECT_EQ(Only(got, WM_QUIT).size(), c.answerSysCommand ? 0u : 1u);
    // Must come before the DestroyWindow: the hook would post another WM_QUIT on WM_DESTROY, which
    // would end a later Drain early.
    g_hook = nullptr;
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    Drain();
    g_log.clear();
  }
}

// With Alt held, keys arrive as WM_SYSKEYDOWN, once for Alt itself and once for F4. The default
// handling of the second one starts the close, so the window is gone when Drain returns.
TEST_F(WindowTest, AltF4ClosesButF4AloneDoesNot) {
  HWND hwnd = CreateShown();
  platform::test::Key(VK_F4, true);
  platform::test::Key(VK_F4, false);
  std::vector<MSG> got = Drain();
  EXPECT_EQ(Only(got, WM_KEYDOWN).size(), 1u);
  EXPECT_TRUE(IsWindow(hwnd));
  platform::test::Key(VK_MENU, true);
  platform::test::Key(VK_F4, true);
  got = Drain();
  EXPECT_TRUE(Only(got, WM_KEYDOWN).empty());
  ASSERT_EQ(Only(got, WM_SYSKEYDOWN).size(), 2u);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(Logged(hwnd, {WM_SETCURSOR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_KEYDOWN, WM_KEYUP}),
            (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
}

// A quit request starts at WM_CLOSE, without the WM_SYSCOMMAND of the close box, and also reaches
// a window that was never shown.
TEST_F(WindowTest, QuitRequestClosesEveryTopLevelWindow) {
  HWND a = CreateShown();
  HWND b = Create(WS_POPUP, 0, 0, 10, 10);
  g_log.clear();
  platform::test::QuitRequest();
  Drain();
  EXPECT_EQ(Logged(a, {WM_SETCURSOR, WM_ACTIVATE, WM_KILLFOCUS, WM_ACTIVATEAPP}),
            (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_EQ(Logged(b, {WM_ACTIVATEAPP}), (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(WindowTest, QuitSignalWaitsForAWindowAndTakesTheSameRoad) {
  platform::WindowSystem::NoteQuitSignal();
  Drain();  // no window yet: the request stays
  HWND hwnd = Create();
  g_log.clear();
  Drain();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(Logged(hwnd, {WM_SETCURSOR}), (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
}

// Gaining the focus tells the application first and then the window; losing it goes the other way
// round. The first pair is checked without a Drain, because ShowWindow sends it before returning.
TEST_F(WindowTest, FocusChangesGiveActivation) {
  HWND hwnd = Create();
  ShowWindow(hwnd, SW_SHOW);
  EXPECT_EQ(GetFocus(), hwnd);
  EXPECT_EQ(GetForegroundWindow(), hwnd);
  auto activation = [&] {
    std::vector<std::pair<UINT, WPARAM>> out;
    for (const Record& r : g_log) {
      if (r.message == WM_ACTIVATEAPP || r.message == WM_ACTIVATE) out.emplace_back(r.message, r.wParam);
    }
    g_log.clear();
    return out;
  };
  EXPECT_EQ(activation(), (std::vector<std::pair<UINT, WPARAM>>{{WM_ACTIVATEAPP, 1}, {WM_ACTIVATE, WA_ACTIVE}}));
  platform::test::Focus(false);
  Drain();
  EXPECT_EQ(activation(), (std::vector<std::pair<UINT, WPARAM>>{{WM_ACTIVATE, WA_INACTIVE}, {WM_ACTIVATEAPP, 0}}));
  EXPECT_EQ(GetFocus(), nullptr);
  // The focus is already gone, so a second loss must send nothing.
  platform::test::Focus(false);
  Drain();
  EXPECT_TRUE(activation().empty());
  platform::test::Focus(true);
  Drain();
  EXPECT_EQ(activation(), (std::vector<std::pair<UINT, WPARAM>>{{WM_ACTIVATEAPP, 1}, {WM_ACTIVATE, WA_ACTIVE}}));
  EXPECT_EQ(GetFocus(), hwnd);
}

TEST_F(WindowTest, CaptureKeepsMovesOutsideComing) {
  HWND hwnd = CreateShown(640, 480);
  platform::test::MouseMove(-5, 10);
  EXPECT_TRUE(Only(Drain(), WM_MOUSEMOVE).empty());
  EXPECT_EQ(SetCapture(hwnd), nullptr);
  EXPECT_EQ(GetCapture(), hwnd);
  struct Case {
    int x;
    int y;
  };
  // Points to the left, beyond the right and bottom, and above. Negative coordinates survive
  // because each half of lParam is read as a signed 16-bit number: -5 travels as 0xFFFB.
  const Case cases[] = {{-5, 10}, {700, 500}, {-1000, -2}};
  for (const Case& c : cases) {
    platform::test::MouseMove(c.x, c.y);
    std::vector<MSG> moves = Only(Drain(), WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), c.x);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), c.y);
    POINT cursor;
    GetCursorPos(&cursor);
    POINT client = cursor;
    ScreenToClient(hwnd, &client);
    EXPECT_EQ(client.x, c.x);
    EXPECT_EQ(client.y, c.y);
  }
  g_log.clear();
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  // Sent from within ReleaseCapture, so it is logged without a Drain.
  EXPECT_EQ(Logged(hwnd), (std::vector<UINT>{WM_CAPTURECHANGED}));
  platform::test::MouseMove(-6, 10);
  EXPECT_TRUE(Only(Drain(), WM_MOUSEMOVE).empty());
}

TEST_F(WindowTest, InputGoesToTheFocusOrTheCapture) {
  HWND a = CreateShown();
  HWND b = Create(kGameStyle, 0, 0, 400, 400);
  // Shown without activation, so the focus stays with the first window although this one is newer.
  ShowWindow(b, SW_SHOWNOACTIVATE);
  Drain();
  platform::test::MouseButton(0, true, 10, 10);
  platform::test::Key('A', true);
  std::vector<MSG> got = Drain();
  ASSERT_EQ(Only(got, WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(Only(got, WM_LBUTTONDOWN)[0].hwnd, a);
  EXPECT_EQ(Only(got, WM_KEYDOWN)[0].hwnd, a);
  // The capture redirects the mouse only: the button's release goes to the second window, the
  // key's release still to the focus.
  SetCapture(b);
  platform::test::MouseButton(0, false, 10, 10);
  platform::test::Key('A', false);
  got = Drain();
  ASSERT_EQ(Only(got, WM_LBUTTONUP).size(), 1u);
  EXPECT_EQ(Only(got, WM_LBUTTONUP)[0].hwnd, b);
  EXPECT_EQ(Only(got, WM_KEYUP)[0].hwnd, a);
}

TEST_F(WindowTest, RealWindowPositionsAreScaledIntoTheClientArea) {
  HWND hwnd = CreateShown(800, 600);
  platform::SdlVideo& video = platform::WindowSystem::Instance().Video();
  int w, h;
  if (!video.DeviceSize(hwnd, &w, &h)) GTEST_SKIP() << "no real window behind the emulated one";
  // The real window is made twice as large as the emulated 800 x 600 client area, so device
  // positions are halved and rounded down: 1599 gives 799, the last valid column, and (3, 1) gives
  // (1, 0).
  video.SetClientSize(hwnd, 1600, 1200);
  struct Case {
    int x;
    int y;
    int wantX;
    int wantY;
  };
  const Case cases[] = {{800, 600, 400, 300}, {1599, 1199, 799, 599}, {3, 1, 1, 0}};
  for (const Case& c : cases) {
    platform::WindowInputEvent e;
    e.kind = platform::WindowInputEvent::Kind::MouseMove;
    e.hwnd = hwnd;
    // Marks the position as one of the real window, which is what makes it subject to scaling.
    e.fromDevice = true;
    e.x = c.x;
    e.y = c.y;
    platform::WindowSystem::Instance().Inject(e);
    std::vector<MSG> moves = Only(Drain(), WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), c.wantX);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), c.wantY);
  }
}

TEST_F(WindowTest, DoubleClickNeedsTheClassStyle) {
  HWND hwnd = CreateShown();
  platform::test::MouseButton(0, true, 10, 10);
  platform::test::MouseButton(0, false, 10, 10);
  // The second press comes 200 later on the test's clock and one pixel to the side, which still
  // counts as the same spot and a double click.
  platform::test::AdvanceClock(200);
  platform::test::MouseButton(0, true, 11, 10);
  std::vector<MSG> got = Drain();
  EXPECT_EQ(Only(got, WM_LBUTTONDBLCLK).size(), 1u);
  EXPECT_EQ(Only(got, WM_LBUTTONDBLCLK)[0].hwnd, hwnd);
}

// The wheel event itself has no position; the message takes that of the last mouse move. The two
// turns stay separate messages and are not summed into one.
TEST_F(WindowTest, WheelCarriesNotchesWithTheirSign) {
  CreateShown();
  platform::test::MouseMove(100, 50);
  platform::test::MouseWheel(1);
  platform::test::MouseWheel(-2);
  std::vector<MSG> wheels = Only(Drain(), WM_MOUSEWHEEL);
  ASSERT_EQ(wheels.size(), 2u);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), WHEEL_DELTA);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[1].wParam), -2 * WHEEL_DELTA);
  // Screen coordinates: the client area starts at the screen origin here.
  EXPECT_EQ(GET_X_LPARAM(wheels[0].lParam), 100);
  EXPECT_EQ(GET_Y_LPARAM(wheels[0].lParam), 50);
}

// An empty queue answers TRUE with a WM_NULL for no window instead of blocking, so a loop under
// test keeps running. WM_QUIT gives FALSE, with the exit code in wParam.
TEST_F(WindowTest, GetMessageInTheTestModeNeverWaits) {
  CreateShown();
  MSG m;
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_NULL));
  EXPECT_EQ(m.hwnd, nullptr);
  PostQuitMessage(5);
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 5u);
}

// Both key events are waiting before the first look at the queue, yet the WM_CHAR made by
// TranslateMessage has to come out ahead of the WM_KEYUP. The key code 'A' becomes the character
// 'a', as no Shift is held.
TEST_F(WindowTest, TranslateMessageGivesTheCharacterBeforeLaterInput) {
  HWND hwnd = CreateShown();
  platform::test::Key('A', true);
  platform::test::Key('A', false);
  std::vector<UINT> order;
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(m.message);
    if (m.message == WM_CHAR) {
      EXPECT_EQ(m.wParam, static_cast<WPARAM>('a'));
      EXPECT_EQ(m.hwnd, hwnd);
    }
    TranslateMessage(&m);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
}

// Painting is a state of the window and not a queued entry: the show and two exposes together give
// a single WM_PAINT, and it comes after the message posted later than the show.
TEST_F(WindowTest, PaintAfterShowAndExposeOnlyOnce) {
  HWND hwnd = Create();
  ShowWindow(hwnd, SW_SHOW);
  PostMessageA(hwnd, WM_USER, 0, 0);
  platform::test::Expose(hwnd);
  platform::test::Expose(hwnd);
  std::vector<MSG> got = Drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, static_cast<UINT>(WM_USER));
  EXPECT_EQ(got[1].message, static_cast<UINT>(WM_PAINT));
  // UpdateWindow paints at once, outside the queue.
  InvalidateRect(hwnd, nullptr, FALSE);
  g_log.clear();
  EXPECT_TRUE(UpdateWindow(hwnd));
  EXPECT_EQ(Logged(hwnd), (std::vector<UINT>{WM_PAINT}));
  EXPECT_TRUE(Drain().empty());
  InvalidateRect(hwnd, nullptr, FALSE);
  // Withdraws the pending paint before anything has retrieved it.
  ValidateRect(hwnd, nullptr);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(WindowTest, PostingFromAnotherThread) {
  HWND hwnd = CreateShown();
  // PostMessageA checks the handle against the window map from this thread, the case
  // m_windowsMutex exists for. The join makes sure the message is queued before the look at the
  // queue.
  std::thread poster([hwnd] { EXPECT_TRUE(PostMessageA(hwnd, WM_USER + 1, 42, 0)); });
  poster.join();
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
  EXPECT_EQ(m.wParam, 42u);
}

TEST_F(WindowTest, SystemMetricsInTheTestMode) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 4);
}

TEST_F(WindowTest, WindowTextIsCopiedWithoutSplittingACharacter) {
  HWND hwnd = Create();
  ASSERT_TRUE(SetWindowTextA(hwnd, "ab\x82\xa0z"));  // "ab", one double-byte character, "z"
  struct Case {
    int max;
    int wantLength;
  };
  // The text is 5 bytes long and one byte of the buffer goes to the terminating zero. A size of 4
  // has room for 3 bytes, but the third would be the first half of the double-byte character, so
  // only "ab" is copied; a size of 5 takes the whole character.
  const Case cases[] = {{0, 0}, {1, 0}, {3, 2}, {4, 2}, {5, 4}, {6, 5}, {100, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    char buffer[8];
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(GetWindowTextA(hwnd, buffer, c.max), c.wantLength);
    // With a size of 0 there is no room even for the terminating zero, so the buffer's content is
    // not checked.
    if (c.max > 0) {
      EXPECT_EQ(buffer[c.wantLength], '\0');
    }
  }
}

TEST_F(WindowTest, CursorAndShowCount) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(32513)), nullptr);
  // SetCursor answers the cursor it replaces, and the arrow is the one in place at the start.
  EXPECT_EQ(SetCursor(nullptr), arrow);
  EXPECT_EQ(SetCursor(arrow), nullptr);
  // ShowCursor keeps a count that starts at 0 and answers its new value, so hiding gives -1 and
  // showing again brings it back to 0.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  HWND hwnd = CreateShown(640, 480);
  EXPECT_TRUE(SetCursorPos(30, 40));
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.y, 40);
  // Moving the cursor from the program also produces a mouse move, exactly one, in client
  // coordinates that here equal the screen's.
  std::vector<MSG> moves = Only(Drain(), WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].hwnd, hwnd);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 30);
}

}  // namespace
