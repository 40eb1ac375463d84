// The program's window on a real X server (Xvfb): it appears at its client size, centred on
// the screen, and a screenshot taken from outside the program (xwd) shows the back buffer
// that the program presented into it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramProcess.h"
#include "XScreenshot.h"
#include "framework/archive/CArchiveWriter.h"
#include "game/app/ArchiveKeys.h"
#include "platform/testing/XServer.h"


namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

using x_screen::CountOther;
using x_screen::FindWindow;
using x_screen::Geometry;
using x_screen::Output;
using x_screen::Screenshot;
using x_screen::TakeScreenshot;
using x_server::OnPath;
using x_server::XServer;

// The game folder that start-up accepts with no message box: the twelve archives, each with
// one member, and the key table and the system buttons as tables without rows.
bool WriteGameFolder(const fs::path& folder) {
  const char* archives[] = {"msg.arc", "dat.arc", "system.arc", "effect.arc", "ev1.arc", "ev2.arc",
                            "std.arc", "bg.arc",  "bgm.arc",    "se.arc",     "vo.arc",  "sys.arc"};
  const BYTE line[] = {'\r', '\n'};
  for (const char* name : archives) {
    CArchiveWriter writer;
    bool layout = std::string(name) == "sys.arc";
    writer.SetKey(layout ? archive_keys::kLayoutArchiveKey : archive_keys::kArchiveKey);
    for (const char* member : layout ? std::vector<const char*>{"system1.lib", "system2.lib"}
                                     : std::vector<const char*>{"dummy.txt"}) {
      if (writer.Add(member, line, sizeof line) != CArchiveWriter::kOk) return false;
    }
    std::vector<BYTE> bytes;
    if (writer.Build(bytes) != CArchiveWriter::kOk) return false;
    FILE* f = std::fopen((folder / name).c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) return false;
  }
  return true;
}

class RealDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xwd", "xwininfo"}) {
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is missing (scripts/setup installs xvfb, x11-apps, x11-utils)";
    }
    m_dir = fs::temp_directory_path() / ("corvinwick-e2e-display-" + std::to_string(getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "run");
    fs::create_directories(m_dir / "game");
  }
  void TearDown() override {
    if (!m_dir.empty()) fs::remove_all(m_dir);
  }
  fs::path m_dir;
};

TEST_F(RealDisplayTest, TheWindowShowsThePresentedBackBufferOnARealXServer) {
  XServer server;
  ASSERT_TRUE(server.Start(kScreenWidth, kScreenHeight)) << "Xvfb did not start";
  ASSERT_TRUE(WriteGameFolder(m_dir / "game"));
  // With a real display SDL brings in the desktop's message bus, whose library keeps a block
  // of its own to the end; that is no leak of the program's.
  fs::path suppressions = m_dir / "lsan.supp";
  FILE* f = std::fopen(suppressions.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("leak:libdbus-1.so\n", f);
  std::fclose(f);
  setenv("LSAN_OPTIONS", ("suppressions=" + suppressions.string()).c_str(), 1);
  ProgramProcess program((m_dir / "game").string(), (m_dir / "run").string());
  program.UseXDisplay(server.Display());
  ASSERT_TRUE(program.Start());

  // Screen mode 0: an 800 x 600 client area, its frame centred on the screen (the dialog
  // frame of 3 pixels and a caption of 19 above: 806 x 625). Start-up sizes and moves the
  // window in several requests, and the X server may show one before the next, so the
  // window is looked at until it has its place or the time is up.
  auto placed = [](const Geometry& g) {
    return g.width == 800 && g.height == 600 && g.x == (kScreenWidth - 806) / 2 + 3 &&
           g.y == (kScreenHeight - 625) / 2 + 22;
  };
  // A loaded machine (the sanitizer build beside other tests) may take seconds to start.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::optional<Geometry> window;
  for (;;) {
    window = FindWindow(server.Display());
    if ((window && placed(*window)) || !program.Running() || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(window.has_value()) << program.Stderr() << "\n"
                                  << Output("xwininfo -display " + server.Display() + " -root -tree 2>&1");
  EXPECT_EQ(window->width, 800);
  EXPECT_EQ(window->height, 600);
  EXPECT_EQ(window->x, (kScreenWidth - 806) / 2 + 3);
  EXPECT_EQ(window->y, (kScreenHeight - 625) / 2 + 22);

  // The program draws nothing yet, so its back buffer is black; an unpresented window would
  // show the white of the root behind it. Presenting may take a few frames.
  std::optional<Screenshot> shot;
  int notBlack = -1;
  for (int i = 0; i < 100 && notBlack != 0; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::optional<Screenshot> taken = TakeScreenshot(server.Display());
    if (!taken) continue;
    shot = std::move(taken);
    notBlack = CountOther(*shot, window->x, window->y, window->x + 800, window->y + 600, 0, 0, 0);
  }
  ASSERT_TRUE(shot.has_value()) << "xwd gave no screenshot of 24 or 32-bit pixels";
  EXPECT_EQ(notBlack, 0) << "pixels of the client area that do not show the back buffer";
  EXPECT_EQ(shot->width, kScreenWidth);
  // Around the client area the root shows: the picture lies exactly where the window is.
  int x = window->x, y = window->y;
  EXPECT_EQ(CountOther(*shot, x - 1, y - 1, x + 801, y, 255, 255, 255), 0);
  EXPECT_EQ(CountOther(*shot, x - 1, y + 600, x + 801, y + 601, 255, 255, 255), 0);
  EXPECT_EQ(CountOther(*shot, x - 1, y, x, y + 600, 255, 255, 255), 0);
  EXPECT_EQ(CountOther(*shot, x + 800, y, x + 801, y + 600, 255, 255, 255), 0);

  EXPECT_TRUE(program.Running());
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(20000), 0) << program.Stderr();
}

}  // namespace
