// The title road in the real program on the sample game, in a real window on Xvfb, driven
// from outside with xdotool and seen from outside with xwd: the title picture with its menu,
// then New game and the first message. Each screenshot must equal, pixel for pixel, the
// frame that the test mode presents at the same moment; both moments are still pictures (the
// menu fully faded in, the first message fully shown and waiting for a click), so the real
// clock's timing cannot make them differ. The one look that follows the clock, the bar's
// idle look after ten seconds without input, is not reached by either run.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GameRunTest.h"
#include "ProgramProcess.h"
#include "XScreenshot.h"
#include "game/main/CGameMain.h"
#include "platform/testing/XServer.h"
#include "scene/movie/CMovieDxShow.h"
#include "screens/title/CTitle.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Where the mouse rests in both runs: over no menu row and no button of the bar, so that
// neither picture shows a hover.
constexpr int kMouseX = 20;
constexpr int kMouseY = 20;
// The rows above the message window and the bar: still once the first scene has faded in,
// moving under the fades and the opening movie.
constexpr int kSceneRows = 430;

// A client area's pixels, 0xRRGGBB row by row.
using Frame = std::vector<uint32_t>;

void Press(UINT key) {
  platform::test::Key(key, true);
  platform::test::Key(key, false);
}

void Click(int x, int y) {
  platform::test::MouseButton(0, true, x, y);
  platform::test::MouseButton(0, false, x, y);
}

bool AtWholeMessage(CGameMain& game) {
  const WindowTextState* text = game.GetWindowText(-1);
  return game.IsClickWait() && text && text->count > 0 && text->revealIndex > text->count - 1;
}

int RunCommand(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// The window's client area out of a screenshot of the root.
Frame Crop(const x_screen::Screenshot& shot, const x_screen::Geometry& window) {
  Frame out(static_cast<size_t>(kWidth) * kHeight, 0);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint8_t r = 0, g = 0, b = 0;
      if (shot.At(window.x + x, window.y + y, &r, &g, &b)) {
        out[static_cast<size_t>(y) * kWidth + x] = uint32_t{r} << 16 | uint32_t{g} << 8 | b;
      }
    }
  }
  return out;
}

// Where two frames differ: the bounding box, for the failure's message.
std::string DifferingArea(const Frame& a, const Frame& b) {
  int left = kWidth, top = kHeight, right = -1, bottom = -1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const size_t i = static_cast<size_t>(y) * kWidth + x;
      if (i >= a.size() || i >= b.size() || a[i] == b[i]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return "none";
  return "(" + std::to_string(left) + ", " + std::to_string(top) + ") to (" + std::to_string(right) + ", " +
         std::to_string(bottom) + ")";
}

// Pixels that differ, over the first `rows` rows.
size_t Differing(const Frame& a, const Frame& b, int rows = kHeight) {
  size_t count = 0;
  const size_t n = static_cast<size_t>(rows) * kWidth;
  for (size_t i = 0; i < n && i < a.size() && i < b.size(); ++i) count += a[i] != b[i] ? 1 : 0;
  return count;
}

class TitleOnXTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    for (const char* tool : {"Xvfb", "xwd", "xwininfo", "xdotool"}) {
      if (!x_server::OnPath(tool)) {
        GTEST_SKIP() << tool << " is missing (scripts/setup installs xvfb, x11-apps, x11-utils, xdotool)";
      }
    }
    if (!fs::exists(fs::path(CORVINWICK_SAMPLE_DATA_DIR) / "sys.arc")) GTEST_SKIP() << "the sample data is not built";
    m_dir = fs::temp_directory_path() / ("corvinwick-e2e-title-x-" + std::to_string(getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "run");
    fs::create_directories(m_dir / "game");
  }
  void TearDown() override {
    if (!m_dir.empty()) fs::remove_all(m_dir);
    GameRunTest::TearDown();
  }

  // The sample game's archives and its movie folder: the opening movie plays on both roads.
  static void CopySampleGame(const fs::path& to) {
    const fs::path data = CORVINWICK_SAMPLE_DATA_DIR;
    for (const auto& entry : fs::directory_iterator(data)) {
      if (entry.path().extension() == ".arc" || entry.path().filename() == "movie") {
        fs::copy(entry.path(), to / entry.path().filename(),
                 fs::copy_options::overwrite_existing | fs::copy_options::recursive);
      }
    }
  }

  // The test mode's frames of the same moments: the menu of each of the four variants (the
  // title is started again from its boot until each was drawn) and the first message.
  void TakeTestModeFrames() {
    CopySampleGame(m_files.HostPath(""));
    // The last frame presented as it came (blue, green, red, spare byte), and for how many
    // presents in a row it stayed the same.
    std::vector<BYTE> presented, next;
    int still = 0;
    platform::test::SetPresentHandler([&](const platform::test::PresentedFrame& f) {
      if (f.width != kWidth || f.height != kHeight || f.fullScreen) return;
      const size_t rowBytes = static_cast<size_t>(kWidth) * 4;
      next.resize(rowBytes * kHeight);
      for (int y = 0; y < kHeight; ++y) {
        std::memcpy(&next[static_cast<size_t>(y) * rowBytes], f.pixels + static_cast<size_t>(y) * f.pitch, rowBytes);
      }
      still = next == presented ? still + 1 : 0;
      presented.swap(next);
    });
    auto frame = [&presented]() {
      Frame out(static_cast<size_t>(kWidth) * kHeight, 0);
      for (size_t i = 0; i < out.size() && i * 4 + 3 < presented.size(); ++i) {
        const BYTE* p = &presented[i * 4];
        out[i] = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
      }
      return out;
    };
    // The menu is listed again when its fade has ended: two presents alike are its still
    // picture. The message's last characters fade in on their own after the reveal has
    // passed them: half a second without a change.
    constexpr int kMenuStill = 2;
    constexpr int kMessageStill = 15;
    enum Stage { kTitle, kRestart, kChoose, kGame, kDone };
    Stage stage = kTitle;
    int wait = 0;
    int boots = 0;
    int sinceBoot = 0;
    int movieFrames = 0;
    GameRun run([&](CGameApp& app, int) {
      CTitle& title = app.GetTitle();
      CGameMain& game = app.GetGameMain();
      if (wait > 0) {
        --wait;
        return true;
      }
      switch (stage) {
        case kTitle:
          // The click that skips the opening, early in each boot, where the mouse rests.
          if (++sinceBoot == 1) platform::test::MouseMove(kMouseX, kMouseY);
          if (sinceBoot == 3) Click(kMouseX, kMouseY);
          if (title.GetState() != CTitle::kStateMenu || !app.GetTaskList().Contains(&title) || still < kMenuStill) {
            return true;
          }
          EXPECT_EQ(title.GetSelection(), 0);
          m_titleFrames[title.GetVariant()] = frame();
          if (m_titleFrames.size() < 4 && ++boots < 40) {
            // Ended here and started in the next frame, once the task list has let it go.
            title.End();
            stage = kRestart;
            return true;
          }
          stage = kChoose;
          Press(VK_DOWN);
          wait = 3;
          return true;
        case kRestart:
          title.Start(CTitle::kBoot);
          sinceBoot = 0;
          stage = kTitle;
          return true;
        case kChoose:
          EXPECT_EQ(title.GetSelection(), CTitle::kItemNewGame);
          Press(VK_RETURN);
          stage = kGame;
          return true;
        case kGame:
          if (!game.IsGameStarted()) return true;
          if (app.GetMovie().IsPlaying() && ++movieFrames % 10 == 0) Click(kMouseX, kMouseY);
          if (!AtWholeMessage(game) || still < kMessageStill) return true;
          m_messageFrame = frame();
          stage = kDone;
          return false;
        case kDone:
          return false;
      }
      return false;
    });
    ASSERT_EQ(run.Run(), 1);
    platform::test::SetPresentHandler(nullptr);
    ASSERT_FALSE(run.HitLimit()) << "the test mode's road stopped at stage " << stage;
    ASSERT_EQ(m_titleFrames.size(), 4u) << "not every variant was drawn in " << boots << " boots";
    ASSERT_EQ(m_messageFrame.size(), static_cast<size_t>(kWidth) * kHeight);
    EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
  }

  std::map<int, Frame> m_titleFrames;
  Frame m_messageFrame;
  fs::path m_dir;
};

TEST_F(TitleOnXTest, TheTitleAndTheFirstMessageOnARealXServerAreTheTestModesFrames) {
  x_server::XServer server;
  ASSERT_TRUE(server.Start(kScreenWidth, kScreenHeight)) << "Xvfb did not start";
  // xdotool's input goes through the server's test extension: the program sees real events.
  auto xdotool = [&server](const std::string& arguments) {
    return RunCommand("DISPLAY=" + server.Display() + " xdotool " + arguments);
  };
  CopySampleGame(m_dir / "game");
  // With a real display SDL brings in the desktop's message bus, whose library keeps a block
  // of its own to the end; that is no leak of the program's.
  const fs::path suppressions = m_dir / "lsan.supp";
  std::FILE* f = std::fopen(suppressions.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("leak:libdbus-1.so\n", f);
  std::fclose(f);
  setenv("LSAN_OPTIONS", ("suppressions=" + suppressions.string()).c_str(), 1);
  ProgramProcess program((m_dir / "game").string(), (m_dir / "run").string());
  program.UseXDisplay(server.Display());
  ASSERT_TRUE(program.Start());

  // The test mode's road runs while the program starts up and plays its opening.
  TakeTestModeFrames();
  if (HasFatalFailure()) return;
  // The variants are four different pictures, and the first message is none of them.
  for (const auto& [variant, frame] : m_titleFrames) {
    for (const auto& [other, otherFrame] : m_titleFrames) {
      if (other != variant) {
        EXPECT_GT(Differing(frame, otherFrame), 1000u) << variant << " " << other;
      }
    }
    EXPECT_GT(Differing(frame, m_messageFrame), 1000u);
  }

  // A loaded machine (the sanitizer build beside other tests) may take seconds to start.
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
  // Start-up sizes and moves the window in several requests: it is looked at until it stands
  // where screen mode 0 puts it, its 806 x 625 frame centred.
  auto placed = [](const x_screen::Geometry& g) {
    return g.width == kWidth && g.height == kHeight && g.x == (kScreenWidth - 806) / 2 + 3 &&
           g.y == (kScreenHeight - 625) / 2 + 22;
  };
  std::optional<x_screen::Geometry> window;
  for (;;) {
    window = x_screen::FindWindow(server.Display());
    if ((window && placed(*window)) || !program.Running() || Clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(window && placed(*window)) << program.Stderr();
  // The pointer rests inside the window, which so has the keyboard as well (no window
  // manager: the focus follows the pointer).
  ASSERT_EQ(xdotool("mousemove --sync " + std::to_string(window->x + kMouseX) + " " +
                std::to_string(window->y + kMouseY)),
            0);

  // Clicks until the menu shows: the first one that lands in the opening skips it, and a
  // click on the menu away from its rows does nothing. The menu's fade ends on the menu's
  // own picture a frame before the title takes keys again: the menu is taken as shown when
  // two screenshots in a row show it.
  auto shoot = [&]() -> std::optional<Frame> {
    std::optional<x_screen::Screenshot> shot = x_screen::TakeScreenshot(server.Display());
    if (!shot) return std::nullopt;
    return Crop(*shot, *window);
  };
  int variant = 0;
  int seen = 0;
  size_t closest = SIZE_MAX;
  Clock::time_point lastClick = Clock::now() - std::chrono::seconds(1);
  deadline = Clock::now() + std::chrono::seconds(30);
  while (seen < 2 && program.Running() && Clock::now() < deadline) {
    std::optional<Frame> frame = shoot();
    if (!frame) continue;
    int matched = 0;
    for (const auto& [n, expected] : m_titleFrames) {
      const size_t differing = Differing(*frame, expected);
      closest = std::min(closest, differing);
      if (differing == 0) matched = n;
    }
    seen = matched != 0 && (seen == 0 || matched == variant) ? seen + 1 : 0;
    variant = matched;
    if (matched == 0 && Clock::now() - lastClick > std::chrono::milliseconds(400)) {
      xdotool("click 1");
      lastClick = Clock::now();
    }
  }
  ASSERT_EQ(seen, 2) << "no screenshot showed the title menu; the closest differed in " << closest
                        << " pixels\n"
                        << program.Stderr();

  // New game from the keys, then the first message. Clicks go only where the scene rows move
  // (the start's fade, the movie, the first scene's fade): they end those at once, and one
  // cannot land on the whole message, which would advance it, as the scene rows stand still
  // from the end of the scene's fade through the text's own fade-in.
  ASSERT_EQ(xdotool("key Down"), 0);
  ASSERT_EQ(xdotool("key Return"), 0);
  bool shown = false;
  closest = SIZE_MAX;
  std::string closestArea;
  std::optional<Frame> previous;
  deadline = Clock::now() + std::chrono::seconds(30);
  while (!shown && program.Running() && Clock::now() < deadline) {
    std::optional<Frame> frame = shoot();
    if (!frame) continue;
    const size_t differing = Differing(*frame, m_messageFrame);
    if (differing < closest) {
      closest = differing;
      closestArea = DifferingArea(*frame, m_messageFrame);
    }
    shown = differing == 0;
    if (!shown && previous && Differing(*frame, *previous, kSceneRows) != 0) xdotool("click 1");
    previous = std::move(frame);
  }
  EXPECT_TRUE(shown) << "no screenshot showed the first message; the closest differed in " << closest << " pixels, "
                     << closestArea << "\n"
                     << program.Stderr();

  EXPECT_TRUE(program.Running());
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(20000), 0) << program.Stderr();
}

}  // namespace
