// Test support: script snippets run end to end. The program's own start-up and frame loop run
// in the test mode (GameRun) over a start-up folder whose msg.arc holds the snippet's scripts,
// bg.arc its pictures and dat.arc its variable table; the game is started at a script as the
// title's New game starts it, its frames run on the virtual clock, and the test looks at the
// game's state and at the back buffer the frames left.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "framework/display/CDraw.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/testing/PictureTestData.h"
#include "game/main/CGameMain.h"
#include "game/testing/GameArchiveFixture.h"
#include "game/testing/GameRun.h"
#include "game/testing/StartFade.h"
#include "game/testing/SystemButtonTable.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "platform/display/TestModeDisplay.h"
#include "screens/title/CTitle.h"

namespace snippet {

using Bytes = GameArchiveFixture::Bytes;
using Members = GameArchiveFixture::Members;

// The frames the game start's cross-fade (1000 ms) takes at 30 a second, and a few more.
constexpr int kStartFadeFrames = 36;

// What a game of snippets is made of.
struct GameFiles {
  Members scripts;         // msg.arc
  Members pictures;        // bg.arc
  std::string variables;   // dat.arc's variable.csv ("type,name,value,min,max" rows)
  Members tables;          // more of dat.arc
  Members systemPictures;  // system.arc
};

// One run: the game started at `script`; `start` acts in the start's frame, `frame` in every
// later one until it answers false or `frames` frames have passed; then `check`.
struct Run {
  std::string script = "main.txt";
  bool skip = false;  // skip mode on from the start (over unread text too)
  int frames = kStartFadeFrames + 10;
  std::function<void(CGameApp&)> start;
  std::function<bool(CGameApp&, int frame)> frame;
  std::function<void(CGameApp&)> check;
};

// The back buffer's pixel as 0xRRGGBB (the test display's 32-bit format).
inline uint32_t BackPixel(CGameApp& app, int x, int y) {
  CDirectDrawSurface* back = app.GetDraw().GetBackBuffer();
  BYTE* p = back ? back->Lock() : nullptr;
  if (!p) return 0xFFFFFFFFu;
  const BYTE* px = p + static_cast<size_t>(y) * static_cast<size_t>(back->GetPitch()) + static_cast<size_t>(x) * 4;
  const uint32_t rgb = static_cast<uint32_t>(px[2]) << 16 | static_cast<uint32_t>(px[1]) << 8 | px[0];
  back->Unlock();
  return rgb;
}

// A one-colour 24-bit picture.
inline Bytes Flat(int width, int height, picture_test::Rgb colour) {
  return picture_test::Bmp24(width, height, [colour](int, int) { return colour; });
}

inline uint32_t Rgb(picture_test::Rgb c) {
  return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

// The key table: the left button and Enter on the decision command, as players have them.
inline std::string KeyTable() {
  return GameRun::KeyTable({{CGameApp::kInputLeftButton, u8"決定"_sj}, {CGameApp::kInputEnter, u8"決定"_sj}});
}

class Game {
 public:
  explicit Game(const GameFiles& files) {
    // The single-instance lock is real and ctest runs test programs side by side: the lock
    // lives in a runtime folder inside this game's own start-up folder.
    m_runtime = m_files.HostPath("runtime");
    std::filesystem::create_directories(m_runtime);
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    m_hadRuntime = before != nullptr;
    if (before) m_previousRuntime = before;
    setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);

    const std::string buttons =
        button_table::Text({}, {button_table::Simple("bar", button_table::Top(), 600, 0, 200, 30, 0, false)});
    Members dat = {{"variable.csv",
                    GameArchiveFixture::ToBytes(files.variables.empty() ? std::string("type,name,value,min,max\r\n")
                                                                        : files.variables)}};
    dat.insert(dat.end(), files.tables.begin(), files.tables.end());
    // The choice parts picture start-up reads, unless the snippet brings its own.
    Members system = files.systemPictures;
    bool parts = false;
    for (const auto& member : system) parts = parts || member.first == "choices_parts.bmp";
    if (!parts) system.push_back({"choices_parts.bmp", Flat(2, 2, {10, 20, 30})});
    m_written = m_files.WriteArchive("sys.arc", {{"system2.lib", GameRun::Scrambled(KeyTable())},
                                                 {"system1.lib", GameRun::Scrambled(buttons)}}) &&
                m_files.WriteArchive("dat.arc", dat) && m_files.WriteArchive("msg.arc", files.scripts) &&
                m_files.WriteArchive("bg.arc", files.pictures) && m_files.WriteArchive("system.arc", system);
    m_files.CompleteArchives();
  }
  ~Game() {
    if (m_hadRuntime) {
      setenv("XDG_RUNTIME_DIR", m_previousRuntime.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_runtime, ignored);
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  bool IsWritten() const { return m_written; }
  const GameArchiveFixture& Folder() const { return m_files; }
  std::string ErrorLog() const {
    std::ifstream in(m_files.HostPath("GameErrorLog.txt"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The title goes when its New game starts the game; started here at the first frame, the game
  // would find the title's opening still running, its fades drawing over the scene. The title
  // ends, and with it whatever fade or wait it is waiting for (cut short, not finished).
  static void CloseTitle(CGameApp& app) {
    CTitle& title = app.GetTitle();
    CTaskList& tasks = app.GetTaskList();
    if (!tasks.Contains(&title)) return;
    for (CTask* t = tasks.GetHead()->GetNext(); t && t != tasks.GetTail(); t = t->GetNext()) {
      auto* task = dynamic_cast<CGameTask*>(t);
      if (!task || task->GetParent() != &title) continue;
      task->SetParent(nullptr);
      task->ClearEndCallback();
      task->End();
    }
    title.End();
  }

  // The run as described; false when the program did not reach its frame loop, the game did
  // not start or the run went past the probe's limit.
  bool Play(const Run& run) {
    bool started = false;
    bool checked = false;
    GameRun game(
        [&](CGameApp& app, int frame) {
          CGameMain& main = app.GetGameMain();
          if (frame == 1) {
            CloseTitle(app);
            started = StartGameNow(app, run.script.c_str(), nullptr) == 1;
            if (run.skip) {
              // Skip needs the bar on screen, which a new game hides until its script shows it.
              main.SetSystemIconFlag(1);
              main.HideSystemButtons(0);
              main.SetSetting(CGameMain::kSettingSkipUnread, 1);
              started = started && main.SetSkipMode(1) == 1;
            }
            if (run.start) run.start(app);
            return started;
          }
          const bool goOn = frame <= run.frames && (!run.frame || run.frame(app, frame));
          if (!goOn) {
            if (run.check) run.check(app);
            checked = true;
          }
          return goOn;
        },
        run.frames + 10);
    const bool ran = game.Run() == 1;
    return ran && started && checked && !game.HitLimit();
  }

 private:
  platform::test::Session m_session;
  GameArchiveFixture m_files;
  std::filesystem::path m_runtime;
  std::string m_previousRuntime;
  bool m_hadRuntime = false;
  bool m_written = false;
};

}  // namespace snippet
