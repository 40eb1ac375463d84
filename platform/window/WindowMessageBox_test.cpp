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
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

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

// With a display the box is the windowing library's, shown until the player closes it; a quit
// signal meanwhile ends it as if closed, and the window then gets the WM_CLOSE of the quit.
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

}  // namespace
