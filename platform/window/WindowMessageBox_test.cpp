#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "platform/testing/XServer.h"
#include "platform/window/MessageBoxPicture.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"
// Last: Xlib's macros.
#include "platform/testing/XWindows.h"

namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  platform::test::Session m_session;
};

struct TypeCase {
  UINT type;
  int wantDefault;
};

const TypeCase kTypes[] = {
    {MB_OK, IDOK},
    {MB_OK | MB_ICONERROR, IDOK},
    {MB_OKCANCEL, IDOK},
    {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
    {MB_YESNO | MB_ICONQUESTION, IDYES},
    {MB_YESNO | MB_DEFBUTTON2, IDNO},
    {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
    {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
    {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first is the default
};

TEST_F(MessageBoxTest, TestModeRecordsAndAnswersTheDefaultButton) {
  for (const TypeCase& c : kTypes) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.wantDefault);
  }
  std::vector<platform::test::MessageBoxRecord> boxes = platform::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), std::size(kTypes));
  for (size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i].type, kTypes[i].type);
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
}

TEST_F(MessageBoxTest, TestModeKeepsTheTextsAsPassed) {
  HWND owner = reinterpret_cast<HWND>(0x1234);
  const char* text = u8"既にゲームが起動されています。"_sj;
  const char* caption = u8"「Corvinwick-体験版-」"_sj;
  MessageBoxA(owner, text, caption, MB_ICONERROR);
  MessageBoxA(nullptr, nullptr, nullptr, MB_OK);
  std::vector<platform::test::MessageBoxRecord> boxes = platform::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].owner, owner);
  EXPECT_EQ(boxes[0].text, text);
  EXPECT_EQ(boxes[0].caption, caption);
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(boxes[1].text, "");
  EXPECT_EQ(boxes[1].caption, "");
}

TEST_F(MessageBoxTest, TheTestsAnswerHoldsUntilChanged) {
  platform::test::SetMessageBoxAnswer(IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "a", "b", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "a", "b", MB_YESNO), IDNO);
  platform::test::SetMessageBoxAnswer(0);
  EXPECT_EQ(MessageBoxA(nullptr, "a", "b", MB_YESNO), IDYES);
}

TEST_F(MessageBoxTest, HeadlessBoxGoesToStandardErrorAndAnswersTheDefault) {
  platform::test::Enable(false);
  const char* previous = std::getenv("SDL_VIDEODRIVER");
  std::string saved = previous != nullptr ? previous : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  struct Case {
    const char* text;
    const char* caption;
    UINT type;
    int want;
    std::string wantLine;
  };
  const Case cases[] = {
      {u8"既にゲームが起動されています。"_sj, u8"「Corvinwick-体験版-」"_sj, MB_ICONERROR, IDOK,
       reinterpret_cast<const char*>(u8"「Corvinwick-体験版-」: 既にゲームが起動されています。\n")},
      {"Create Window error.", "err", MB_OK, IDOK, "err: Create Window error.\n"},
      {"question", "q", MB_YESNO | MB_DEFBUTTON2, IDNO, "q: question\n"},
      {"no caption", nullptr, MB_OKCANCEL, IDOK, "Error: no caption\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wantLine);
    testing::internal::CaptureStderr();
    int answer = MessageBoxA(nullptr, c.text, c.caption, c.type);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, c.want);
    EXPECT_EQ(err, c.wantLine);
  }
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
  if (previous != nullptr) {
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
}

// With a display the box is a window of the platform's own, shown until the player closes
// it; a quit signal meanwhile ends it as if closed, and the window then gets the WM_CLOSE of
// the quit.
std::vector<UINT> g_closeLog;

LRESULT CALLBACK ClosingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) g_closeLog.push_back(message);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void NoteQuit(int) { platform::WindowSystem::NoteQuitSignal(); }

TEST(MessageBoxOnX, AQuitSignalEndsAnOpenBoxAsIfClosedAndTheWindowIsAskedToClose) {
  if (!x_server::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs xvfb)";
  if (platform::WindowSystem::Instance().Video().IsInitialised()) {
    GTEST_SKIP() << "this process started its video already (run the test alone, as ctest does)";
  }
  x_server::XServer server;
  ASSERT_TRUE(server.Start(800, 600)) << "Xvfb did not start";
  setenv("DISPLAY", server.Display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  ASSERT_FALSE(platform::test::IsEnabled());
  platform::WindowSystem::Instance().Reset();
  WNDCLASSA wc{};
  wc.lpfnWndProc = ClosingProc;
  wc.lpszClassName = "BoxOwner";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND hwnd = CreateWindowExA(0, "BoxOwner", "t", WS_CAPTION | WS_SYSMENU, 0, 0, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  ASSERT_FALSE(platform::WindowSystem::Instance().Video().IsDummy());
  g_closeLog.clear();

  struct sigaction quit {}, previous {};
  quit.sa_handler = NoteQuit;
  sigemptyset(&quit.sa_mask);
  quit.sa_flags = SA_RESTART;
  ASSERT_EQ(sigaction(SIGTERM, &quit, &previous), 0);
  std::atomic<bool> answered{false};
  std::atomic<int> sent{0};
  // SIGTERM once the box has had time to show, again now and then in case it was slow; a box
  // still open long after is the fault, and the test process ends rather than wait forever.
  std::thread sender([&] {
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    while (!answered.load()) {
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) {
        std::fputs("the message box was still open 20 s after SIGTERM\n", stderr);
        _exit(1);
      }
      if (sent.load() < 10) {
        ++sent;
        kill(getpid(), SIGTERM);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  });
  int answer = MessageBoxA(hwnd, "text", "caption", MB_OKCANCEL);
  answered = true;
  sender.join();
  sigaction(SIGTERM, &previous, nullptr);
  if (sent.load() == 0) GTEST_SKIP() << "no box could be shown on this server (it answered " << answer << ")";
  EXPECT_EQ(answer, IDCANCEL);
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
  EXPECT_EQ(g_closeLog, std::vector<UINT>{WM_CLOSE});
  EXPECT_FALSE(IsWindow(hwnd));
  platform::WindowSystem::Instance().Reset();
}


// The real boxes on a server of the test's own. MessageBoxA runs on the test's thread; a
// helper thread watches the server as a client, presses keys, and, should the box not end,
// ends it through a quit signal after a while so that the test fails instead of hanging.
class MessageBoxOnXServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x_server::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs xvfb)";
    if (platform::WindowSystem::Instance().Video().IsInitialised()) {
      GTEST_SKIP() << "this process started its video already (run the test alone, as ctest does)";
    }
    ASSERT_TRUE(m_server.Start(800, 600)) << "Xvfb did not start";
    setenv("DISPLAY", m_server.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_FALSE(platform::test::IsEnabled());
    platform::WindowSystem::Instance().Reset();
  }
  void TearDown() override { platform::WindowSystem::Instance().Reset(); }

  x_server::XServer m_server;
};

struct Shot {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

uint32_t PixelOf(const platform::internal::MessageBoxPicture& p, int x, int y) {
  const BYTE* px = &p.pixels[(static_cast<size_t>(y) * p.width + x) * 4];
  return static_cast<uint32_t>(px[2]) << 16 | static_cast<uint32_t>(px[1]) << 8 | px[0];
}

// The pixels of the shot that differ from the picture; every one when the sizes differ.
size_t Mismatches(const Shot& shot, const platform::internal::MessageBoxPicture& want) {
  if (shot.width != want.width || shot.height != want.height) return SIZE_MAX;
  size_t n = 0;
  for (int y = 0; y < want.height; ++y) {
    for (int x = 0; x < want.width; ++x) n += shot.pixels[static_cast<size_t>(y) * shot.width + x] != PixelOf(want, x, y);
  }
  return n;
}

// Waits for the viewable window titled `title` and, when `want` is given, until it shows that
// picture; answers the window (0 when it never came) and its last shot.
unsigned long AwaitBox(x_windows::Connection& x, const std::string& title,
                       const platform::internal::MessageBoxPicture* want, Shot* shot) {
  auto start = std::chrono::steady_clock::now();
  unsigned long window = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    if (window == 0) window = x.FindByTitle(title);
    if (window != 0) {
      if (want == nullptr) return window;
      if (x.Pixels(window, &shot->width, &shot->height, &shot->pixels) && Mismatches(*shot, *want) == 0) return window;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return window;
}

// Ends a box still open after `seconds` through a quit signal; `fired` tells that it had to.
class Watchdog {
 public:
  explicit Watchdog(int seconds)
      : m_thread([this, seconds] {
          auto start = std::chrono::steady_clock::now();
          while (!m_done.load()) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds)) {
              m_fired = true;
              platform::WindowSystem::NoteQuitSignal();
              return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
        }) {}
  ~Watchdog() { Stop(); }
  void Stop() {
    m_done = true;
    if (m_thread.joinable()) m_thread.join();
  }
  bool Fired() const { return m_fired.load(); }

 private:
  std::atomic<bool> m_done{false};
  std::atomic<bool> m_fired{false};
  std::thread m_thread;
};

// A press and release of the left button at (x, y) of the library's window `id`, as the
// library would report them (the X server's synthetic button events do not reach it).
void PushClick(uint32_t id, int x, int y) {
  for (uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
}

// The library's window titled `titleUtf8`; 0 for none. Only while no window comes or goes.
uint32_t LibraryWindow(const std::string& titleUtf8) {
  for (uint32_t id = 1; id < 256; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (w != nullptr && titleUtf8 == SDL_GetWindowTitle(w)) return id;
  }
  return 0;
}

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST_F(MessageBoxOnXServer, TheSecondInstanceBoxShowsItsJapaneseTextAndEnterAnswersOk) {
  const char* text = u8"既にゲームが起動されています。"_sj;
  const char* caption = u8"「Corvinwick-体験版-」"_sj;
  platform::internal::MessageBoxPicture want;
  ASSERT_TRUE(platform::internal::RenderMessageBox(text, MB_OK, 0, &want));
  ASSERT_EQ(want.lines.size(), 1u);
  // The text has ink of its own: a box without the glyphs would not match the shot.
  int textInk = 0;
  const platform::gdi::Area& line = want.lineAreas[0];
  for (int y = line.y; y < line.y + line.height; ++y) {
    for (int x = line.x; x < line.x + line.width; ++x) textInk += PixelOf(want, x, y) < 0x808080;
  }
  EXPECT_GT(textInk, 200);

  Shot shot;
  unsigned long box = 0;
  std::string title;
  std::thread player([&] {
    x_windows::Connection x(m_server.Display());
    if (!x.IsOpen()) return;
    box = AwaitBox(x, Utf8(u8"「Corvinwick-体験版-」"), &want, &shot);
    if (box == 0) return;
    title = x.Title(box);
    x.SendKey(box, XK_Return);
  });
  Watchdog watchdog(8);
  int answer = MessageBoxA(nullptr, text, caption, MB_OK);
  watchdog.Stop();
  player.join();
  ASSERT_NE(box, 0u) << "no box window titled with the caption appeared";
  EXPECT_EQ(title, Utf8(u8"「Corvinwick-体験版-」"));
  EXPECT_EQ(shot.width, want.width);
  EXPECT_EQ(shot.height, want.height);
  EXPECT_EQ(Mismatches(shot, want), 0u) << "the box on the screen is not the box's picture";
  EXPECT_FALSE(watchdog.Fired()) << "Enter did not close the box";
  EXPECT_EQ(answer, IDOK);
}

TEST_F(MessageBoxOnXServer, KeysAndClicksMoveTheFocusAndAnswer) {
  struct Case {
    UINT type;
    std::vector<KeySym> keys;  // before the last action
    size_t focusShown;         // where the keys leave the focus
    KeySym last;               // 0: a click on button `click`
    int click;
    int want;
  };
  const Case cases[] = {
      {MB_OKCANCEL, {XK_Tab}, 1, XK_Return, 0, IDCANCEL},
      {MB_OKCANCEL | MB_DEFBUTTON2, {}, 1, XK_Escape, 0, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, {XK_Left}, 0, XK_Return, 0, IDYES},
      {MB_YESNOCANCEL, {XK_Right, XK_Down}, 2, XK_space, 0, IDCANCEL},
      {MB_YESNOCANCEL, {XK_Tab, XK_Tab, XK_Tab, XK_Up}, 2, XK_Return, 0, IDCANCEL},
      {MB_YESNO, {XK_Tab}, 1, XK_Escape, 0, IDYES},  // a yes/no box escapes to its default
      {MB_YESNO, {}, 0, 0, 1, IDNO},
      {MB_OKCANCEL, {}, 0, 0, 0, IDOK},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    std::string caption = "box " + std::to_string(n++);
    const char* text = u8"セーブしますか？"_sj;
    platform::internal::MessageBoxPicture shown;
    ASSERT_TRUE(platform::internal::RenderMessageBox(text, c.type, c.focusShown, &shown));
    Shot shot;
    unsigned long box = 0;
    bool focusSeen = false;
    std::thread player([&] {
      x_windows::Connection x(m_server.Display());
      if (!x.IsOpen()) return;
      box = AwaitBox(x, caption, nullptr, &shot);
      if (box == 0) return;
      for (KeySym k : c.keys) x.SendKey(box, k);
      focusSeen = AwaitBox(x, caption, &shown, &shot) != 0 && Mismatches(shot, shown) == 0;
      if (c.last != 0) {
        x.SendKey(box, c.last);
      } else {
        const platform::gdi::Area& a = shown.buttonAreas[static_cast<size_t>(c.click)];
        PushClick(LibraryWindow(caption), a.x + a.width / 2, a.y + a.height / 2);
      }
    });
    Watchdog watchdog(8);
    int answer = MessageBoxA(nullptr, text, caption.c_str(), c.type);
    watchdog.Stop();
    player.join();
    ASSERT_NE(box, 0u);
    EXPECT_TRUE(focusSeen) << "the focus is not shown where the keys left it";
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_EQ(answer, c.want);
    platform::WindowSystem::Instance().ResetInput();
  }
}

std::vector<UINT> g_ownerLog;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE || message == WM_LBUTTONDOWN) g_ownerLog.push_back(message);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

TEST_F(MessageBoxOnXServer, TheOwnerGetsNoInputWhileABoxIsOpenAndTheDesktopsQuitEndsTheBox) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = "BoxOwner";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND hwnd = CreateWindowExA(0, "BoxOwner", "owner", WS_CAPTION | WS_SYSMENU, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  g_ownerLog.clear();
  x_windows::Connection x(m_server.Display());
  ASSERT_TRUE(x.IsOpen());
  Shot none;
  unsigned long owner = AwaitBox(x, "owner", nullptr, &none);
  ASSERT_NE(owner, 0u);
  // Without a box a click reaches the window: the route the box must close.
  uint32_t ownerId = SDL_GetWindowID(platform::WindowSystem::Instance().Video().Window(hwnd));
  PushClick(ownerId, 20, 20);
  auto start = std::chrono::steady_clock::now();
  while (g_ownerLog.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(g_ownerLog, std::vector<UINT>{WM_LBUTTONDOWN});
  g_ownerLog.clear();

  // A click on the window while a box is open is lost; the box answers a key.
  unsigned long box = 0;
  std::thread player([&] {
    x_windows::Connection other(m_server.Display());
    if (!other.IsOpen()) return;
    box = AwaitBox(other, "first", nullptr, &none);
    if (box == 0) return;
    PushClick(ownerId, 20, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.SendKey(box, XK_Escape);
  });
  Watchdog firstWatch(8);
  int first = MessageBoxA(hwnd, "save?", "first", MB_OKCANCEL);
  firstWatch.Stop();
  player.join();
  ASSERT_NE(box, 0u);
  EXPECT_FALSE(firstWatch.Fired());
  EXPECT_EQ(first, IDCANCEL);
  start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500)) {
    PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(g_ownerLog.empty()) << "the window got input while the box was open";

  // The desktop's quit while a box is open: the box ends as if closed, then the window closes.
  box = 0;
  std::thread desktop([&] {
    x_windows::Connection other(m_server.Display());
    if (!other.IsOpen()) return;
    box = AwaitBox(other, "question", nullptr, &none);
    if (box == 0) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  Watchdog watchdog(8);
  int answer = MessageBoxA(hwnd, "save?", "question", MB_OKCANCEL);
  watchdog.Stop();
  desktop.join();
  ASSERT_NE(box, 0u);
  EXPECT_FALSE(watchdog.Fired()) << "the desktop's quit did not end the box";
  EXPECT_EQ(answer, IDCANCEL);
  // The quit is back in the library's queue, behind what the box left there: the program's
  // loop meets it within its next looks.
  start = std::chrono::steady_clock::now();
  while (g_ownerLog.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
    PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(g_ownerLog, std::vector<UINT>{WM_CLOSE});
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
