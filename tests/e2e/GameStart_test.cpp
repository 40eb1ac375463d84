// A game played on the sample game's own data: New game from the title fades into the first
// scene, its window text shows on the screen and a click advances it, and the title-return
// command brings the title menu back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "GameRunTest.h"
#include "framework/display/CDraw.h"
#include "framework/image/CDirectDrawSurface.h"
#include "game/main/CGameMain.h"
#include "game/testing/WindowTextString.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/mm/Time.h"
#include "scene/movie/CMovieDxShow.h"
#include "screens/title/CTitle.h"

namespace {

class GameStartTest : public GameRunTest {};

void Press(UINT key) {
  platform::test::Key(key, true);
  platform::test::Key(key, false);
}

void Click(int x, int y) {
  platform::test::MouseButton(0, true, x, y);
  platform::test::MouseButton(0, false, x, y);
}

// What the back buffer shows: how many colours, and a
// digest that changes with any pixel.
struct Region {
  size_t colours = 0;
  uint64_t digest = 0;
};

Region ReadWindowArea(CGameApp& app) {
  Region out;
  CDirectDrawSurface* back = app.GetDraw().GetBackBuffer();
  BYTE* p = back ? back->Lock() : nullptr;
  if (!p) return out;
  std::set<uint32_t> colours;
  uint64_t digest = 1469598103934665603ull;
  for (int y = 0; y < 600; ++y) {
    const BYTE* row = p + static_cast<size_t>(y) * static_cast<size_t>(back->GetPitch());
    for (int x = 0; x < 800; ++x) {
      const BYTE* px = row + static_cast<size_t>(x) * 4;
      const uint32_t colour = static_cast<uint32_t>(px[0]) | (px[1] << 8) | (px[2] << 16);
      colours.insert(colour);
      digest = (digest ^ colour) * 1099511628211ull;
    }
  }
  back->Unlock();
  out.colours = colours.size();
  out.digest = digest;
  return out;
}

// The share of pixels of rows [top, bottom) of the back buffer that are not black.
double LitShare(CGameApp& app, int top, int bottom) {
  CDirectDrawSurface* back = app.GetDraw().GetBackBuffer();
  BYTE* p = back ? back->Lock() : nullptr;
  if (!p) return 0.0;
  size_t lit = 0;
  for (int y = top; y < bottom; ++y) {
    const BYTE* row = p + static_cast<size_t>(y) * static_cast<size_t>(back->GetPitch());
    for (int x = 0; x < 800; ++x) {
      const BYTE* px = row + static_cast<size_t>(x) * 4;
      if (px[0] > 16 || px[1] > 16 || px[2] > 16) ++lit;
    }
  }
  back->Unlock();
  return static_cast<double>(lit) / (800.0 * (bottom - top));
}

// The current window waits for a click with all its text shown.
bool AtWholeMessage(CGameMain& game) {
  const WindowTextState* text = game.GetWindowText(-1);
  return game.IsClickWait() && text && text->count > 0 && text->revealIndex > text->count - 1;
}

TEST_F(GameStartTest, NewGameShowsTheFirstMessagesAClickAdvancesThemAndTheTitleComesBack) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  enum Stage { kAtMenu, kChosen, kFirstMessage, kSecondMessage, kBackAtTitle, kDone };
  Stage stage = kAtMenu;
  int wait = 0;
  std::string firstText;
  Region firstArea;
  Region beforeText;
  bool sawStart = false;
  int variant = 0;
  GameRun run([&](CGameApp& app, int frame) {
    CGameMain& game = app.GetGameMain();
    CTitle& title = app.GetTitle();
    CTaskList& tasks = app.GetTaskList();
    if (frame == 3) platform::test::MouseButton(0, false, 5, 5);
    // Any movie of the opening is clicked through.
    if (app.GetMovie().IsPlaying() && frame % 10 == 0) Click(400, 300);
    if (wait > 0) {
      --wait;
      return true;
    }
    switch (stage) {
      case kAtMenu:
        if (title.GetState() != CTitle::kStateMenu || !tasks.Contains(&title)) return true;
        if (title.GetSelection() != CTitle::kItemNewGame) {
          Press(VK_DOWN);
          wait = 3;
          return true;
        }
        variant = title.GetVariant();
        Press(VK_RETURN);
        stage = kChosen;
        return true;
      case kChosen:
        if (!game.IsGameStarted()) return true;
        if (!sawStart) {
          sawStart = true;
          beforeText = ReadWindowArea(app);
        }
        if (!tasks.Contains(&game) || !AtWholeMessage(game)) return true;
        firstText = WindowTextString(game.GetWindowText(-1));
        // One frame later the whole text has been drawn.
        wait = 2;
        stage = kFirstMessage;
        return true;
      case kFirstMessage:
        firstArea = ReadWindowArea(app);
        EXPECT_GT(firstArea.colours, 8u) << "the window's text is drawn";
        EXPECT_NE(firstArea.digest, beforeText.digest);
        // The scene stands behind it: the street's picture above the window, the window's
        // own picture below.
        EXPECT_GT(LitShare(app, 0, 400), 0.9) << "the background picture is drawn";
        EXPECT_GT(LitShare(app, 450, 590), 0.5) << "the window's picture is drawn";
        Click(400, 500);
        wait = 3;
        stage = kSecondMessage;
        return true;
      case kSecondMessage: {
        if (!AtWholeMessage(game)) return true;
        const std::string second = WindowTextString(game.GetWindowText(-1));
        if (second == firstText) return true;
        const Region area = ReadWindowArea(app);
        EXPECT_GT(area.colours, 8u);
        EXPECT_NE(area.digest, firstArea.digest) << "the click brought the next message to the screen";
        EXPECT_EQ(game.ExecCommand("<TitleReturn>"), CGameMain::kStepStop);
        stage = kBackAtTitle;
        return true;
      }
      case kBackAtTitle:
        if (title.GetState() != CTitle::kStateMenu || !tasks.Contains(&title)) return true;
        EXPECT_EQ(tasks.Contains(&game), 0);
        EXPECT_EQ(game.IsGameStarted(), 0);
        EXPECT_EQ(game.GetImageObjectCount(), 0) << "the game was torn down";
        EXPECT_EQ(title.GetVariant(), variant) << "the variant is chosen once per run";
        // The new game faded the title's music out; the title brings it back.
        EXPECT_EQ(game.GetSystemChannel(CTitle::kMusicChannel)->GetFileName(), std::string("BGM_001.ogg"));
        EXPECT_EQ(game.IsSystemSoundPlaying(CTitle::kMusicChannel), 1);
        EXPECT_EQ(game.GetSystemChannel(CTitle::kMusicChannel)->IsLooping(), 1);
        stage = kDone;
        return false;
      case kDone:
        return false;
    }
    return false;
  });
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit()) << "stopped at stage " << stage;
  EXPECT_EQ(stage, kDone);
  EXPECT_FALSE(firstText.empty());
}

// New game twice: each time the selection save is gone and the bar stays hidden under the
// opening movie until the script shows it; the first game showed it, and the second must not
// inherit that.
TEST_F(GameStartTest, ANewGameKeepsTheBarHiddenUntilTheScriptShowsItAndDeletesTheSelectionSave) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  UseSampleMovies();
  const std::filesystem::path selection = m_files.HostPath("save/save_sel.sav");
  enum Stage { kAtMenu, kPlaying, kShown, kDone };
  Stage stage = kAtMenu;
  int games = 0;
  int wait = 0;
  int hiddenFrames = 0;
  int movieFrames = 0;
  DWORD startedAt = 0;
  DWORD hiddenFor = 0;
  GameRun run([&](CGameApp& app, int frame) {
    CGameMain& game = app.GetGameMain();
    CTitle& title = app.GetTitle();
    CSystemButtonManager& bar = app.GetSystemButtons();
    if (frame == 3) platform::test::MouseButton(0, false, 5, 5);
    if (wait > 0) {
      --wait;
      return true;
    }
    switch (stage) {
      case kAtMenu:
        if (title.GetState() != CTitle::kStateMenu || !app.GetTaskList().Contains(&title)) return true;
        if (title.GetSelection() != CTitle::kItemNewGame) {
          Press(VK_DOWN);
          wait = 3;
          return true;
        }
        {
          std::filesystem::create_directories(selection.parent_path());
          std::ofstream(selection, std::ios::binary) << "chosen";
        }
        Press(VK_RETURN);
        stage = kPlaying;
        return true;
      case kPlaying:
        if (!game.IsGameStarted()) return true;
        if (hiddenFrames == 0) {
          startedAt = timeGetTime();
          EXPECT_FALSE(std::filesystem::exists(selection)) << "game " << games;
        }
        if (bar.IsButtonEnabled(0) == 0) {
          ++hiddenFrames;
          // Hidden is not drawn: the last frame's draw left the bar out.
          EXPECT_EQ(bar.GetDrawnState(0), -1) << "frame " << frame;
          EXPECT_EQ(game.GetSystemIconFlag(), 0);
          if (app.GetMovie().IsPlaying()) {
            // The movie is seen under the hidden bar, then clicked through.
            if (++movieFrames % 10 == 0) Click(5, 5);
          }
          return true;
        }
        // Shown by the script's own lines ahead of the first message, before any of its text.
        hiddenFor = timeGetTime() - startedAt;
        EXPECT_EQ(game.GetSystemIconFlag(), 1);
        EXPECT_TRUE(game.GetWindowText(-1) && game.GetWindowText(-1)->count == 0);
        EXPECT_FALSE(app.GetMovie().IsPlaying());
        stage = kShown;
        return true;
      case kShown:
        if (!AtWholeMessage(game)) return true;
        EXPECT_EQ(bar.IsButtonEnabled(0), 1);
        EXPECT_NE(bar.GetDrawnState(0), -1) << "the shown bar is drawn";
        // Hidden from the start and under the whole opening movie, which the clicks end: the
        // script shows the bar on the line after it.
        EXPECT_GE(hiddenFor, movieFrames * 1000u / 30u) << "game " << games;
        EXPECT_GT(movieFrames, 0) << "game " << games;
        EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
        if (++games == 2) {
          stage = kDone;
          return false;
        }
        EXPECT_EQ(game.ExecCommand("<TitleReturn>"), CGameMain::kStepStop);
        hiddenFrames = 0;
        movieFrames = 0;
        stage = kAtMenu;
        return true;
      case kDone:
        return false;
    }
    return false;
  });
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit()) << "stopped at stage " << stage << " of game " << games;
  EXPECT_EQ(stage, kDone);
}

}  // namespace
