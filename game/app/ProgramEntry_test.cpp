/*
 * Drives RunProgram in test mode with an application whose frame loop records what it sees and
 * returns at once. One test checks the size, offsets and title found there; the other lets a first
 * application claim the single instance and expects the second start to stop with one message box.
 * The fixture removes what a run leaves in the process, so that neither test depends on the other.
 */
#include "game/app/ProgramEntry.h"

#include <gtest/gtest.h>

#include <string>

#include "game/app/CGameApp.h"
#include "game/testing/GameArchiveFixture.h"
#include "game/testing/TestRuntimeFolder.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "platform/window/Window.h"

namespace {

std::string Sj(const char* text) { return text; }

class ProgramEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::Enable();
    platform::test::TakeMessageBoxes();
  }
  void TearDown() override {
    // A window class belongs to the process, not to the application object, so it would still be
    // registered when the next test starts.
    UnregisterClassA(CQBLApp::GetClassName(), nullptr);
    // The shut-down posts a WM_QUIT that nobody reads.
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    // The applications are locals of the test bodies and are destroyed by now; the global pointer
    // must not outlive them.
    SetApp(nullptr);
    platform::test::Enable(false);
  }
  TestRuntimeFolder m_runtime;
};

// What the application looks like once the frame loop is reached; the loop itself ends at once.
class SeenApp : public CGameApp {
 public:
  int MainLoop() override {
    ++loops;
    width = GetWidth();
    height = GetHeight();
    screenMode = GetScreenMode();
    offsetX = GetDraw().GetLetterboxOffsetX();
    offsetY = GetDraw().GetLetterboxOffsetY();
    char text[256] = {};
    GetWindowTextA(GetHwnd(), text, sizeof text);
    title = text;
    return 0;
  }
  int loops = 0;
  // -1 is a value no check expects, so a loop that did not run cannot pass for screen mode 0.
  int width = 0, height = 0, screenMode = -1, offsetX = -1, offsetY = -1;
  std::string title;
};

TEST_F(ProgramEntryTest, TheStartRunsTheGameAtItsSizesUnderItsTitle) {
  GameArchiveFixture files;
  files.CompleteArchives();
  SeenApp app;
  EXPECT_EQ(RunProgram(app, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(app.loops, 1);
  EXPECT_EQ(app.width, 800);
  EXPECT_EQ(app.height, 600);
  EXPECT_EQ(app.screenMode, 0);
  // Centred on the 1280 x 768 letterbox display.
  EXPECT_EQ(app.offsetX, 240);
  // (1280 - 800) / 2 = 240 and (768 - 600) / 2 = 84.
  EXPECT_EQ(app.offsetY, 84);
  // The title and the window class are the module's strings.
  const std::string title = Sj(u8"「Corvinwick-体験版-」"_sj);
  EXPECT_EQ(app.title, title);
  EXPECT_EQ(CQBLApp::GetTitle(), title);
  EXPECT_STREQ(CQBLApp::GetClassName(), "MIRABE_CORVINWICK_XQ");
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
}

TEST_F(ProgramEntryTest, ASecondInstanceStopsBeforeTheWindow) {
  GameArchiveFixture files;
  files.CompleteArchives();
  CGameApp first;
  // The claim is made without a window or a loop; `first` stays in scope so that it is still held
  // when the second start asks.
  ASSERT_EQ(first.CheckSingleInstance(), 1);
  SeenApp second;
  EXPECT_EQ(RunProgram(second, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(second.loops, 0);
  EXPECT_EQ(second.GetHwnd(), nullptr);
  auto boxes = platform::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Sj(u8"既にゲームが起動されています。"_sj));
}

}  // namespace
