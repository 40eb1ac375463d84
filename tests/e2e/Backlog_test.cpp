// The backlog in the running program: messages cleared from the game's window fill the ring,
// the game opens the backlog screen over itself, and the frames read back show the entries,
// their voice icons and the scroll thumb where the view puts them; the icon replays the
// entry's voices and the screen hands control back to the game when it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameRunTest.h"
#include "framework/image/CDirectDrawSurface.h"
#include "game/main/CGameMain.h"
#include "scene/text/CFontDIB.h"
#include "scene/text/CTextRenderer.h"
#include "screens/backlog/CHistory.h"

namespace {

using picture_test::Rgb;

constexpr Rgb kFrame{30, 40, 50};
constexpr Rgb kIcon{200, 20, 20};
constexpr Rgb kThumb{20, 200, 20};
// Frames enough for the 500 ms fade in or out.
constexpr int kFadeFrames = 45;

// The five buttons, side by side at the foot of the screen.
int RowX(int n) { return 100 + (n - 1) * 80; }
constexpr int kRowY = 560;
std::string RowTable() {
  std::string text = "backlog,6\r\nx\r\n";
  for (int n = 1; n <= 5; ++n) {
    text += "0,0," + std::to_string(RowX(n)) + "," + std::to_string(kRowY) + ",60,30,0,0,0,0,0,0,0,0\r\n";
  }
  return text + "0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n";
}

Rgb BackPixel(CGameApp& app, int x, int y) {
  CDirectDrawSurface* back = app.GetDraw().GetBackBuffer();
  Rgb out{0, 0, 0};
  BYTE* p = back->Lock();
  if (!p) return out;
  const BYTE* px = p + static_cast<size_t>(y) * static_cast<size_t>(back->GetPitch()) + static_cast<size_t>(x) * 4;
  out = Rgb{px[2], px[1], px[0]};
  back->Unlock();
  return out;
}
bool Same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The rows of the text column (x 268 to 730) that hold anything but the frame.
std::vector<int> InkedRows(CGameApp& app, int top, int bottom) {
  std::vector<int> rows;
  for (int y = top; y < bottom; ++y) {
    for (int x = 268; x < 730; ++x) {
      if (!Same(BackPixel(app, x, y), kFrame)) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

void Click(int x, int y) {
  platform::test::MouseMove(x, y);
  platform::test::MouseButton(0, true, x, y);
  platform::test::MouseButton(0, false, x, y);
}
void PressKey(UINT vk) {
  platform::test::Key(vk, true);
  platform::test::Key(vk, false);
}

class BacklogTest : public GameRunTest {
 protected:
  void WriteBacklogGame() {
    auto flat = [](Rgb colour) { return [colour](int, int) { return colour; }; };
    // The parts picture: the voice icon's colour at (0, 60), the thumb's at (32, 60).
    auto parts = [](int x, int y) {
      if (y >= 60 && x < 32) return kIcon;
      if (y >= 60) return kThumb;
      return Rgb{0, 0, 0};
    };
    WriteGame(GameRun::KeyTable({}), ButtonTable(),
              {{"backrog.bmp", picture_test::Bmp24(800, 600, flat(kFrame))},
               {"backrog_parts.bmp", picture_test::Bmp24(64, 80, parts)}});
    ASSERT_TRUE(m_files.WriteArchive("sys.arc", {{"system2.lib", GameRun::Scrambled(GameRun::KeyTable({}))},
                                                 {"system1.lib", GameRun::Scrambled(ButtonTable())},
                                                 {"system8.lib", GameRun::Scrambled(RowTable())}}));
  }
  // The game started with text drawing of its own, and three messages read, the newest
  // voiced on channels 5 and 7.
  void StartWithThreeMessages(CGameApp& app) {
    CGameMain& game = app.GetGameMain();
    StartGameNow(app, "main.txt", nullptr);
    ASSERT_EQ(m_edged.Create(), 1);
    game.GetMessageLayout().SetRenderers(&app.GetTextRenderer(), &m_edged);
    for (const char* text : {"AAAA", "BBBB", "CCCC"}) {
      if (text[0] == 'C') {
        game.SetBacklogVoice(0, "v05.ogg");
        game.SetBacklogVoice(2, "v07.ogg");
      }
      WindowTextState* window = game.GetWindowText(0);
      game.GetMessageLayout().AddString(window, text, 4);
      game.ClearWindow(0);
    }
  }
  // The clicks' and the voices' system sounds asked for since the last call: not the title's
  // music (channel 1) nor the hover sound (channel 2).
  static std::vector<std::string> SystemSounds(CGameMain& game) {
    std::vector<std::string> sounds;
    for (const std::string& r : WithoutTitleVoices(game.TakeRequests())) {
      const bool music = r.rfind("PlaySystemSound 1 ", 0) == 0;
      const bool hover = r.rfind("PlaySystemSound 2 ", 0) == 0;
      if (r.rfind("PlaySystemSound ", 0) == 0 && !music && !hover) sounds.push_back(r);
    }
    return sounds;
  }

  CFontDIB m_edged;
};

TEST_F(BacklogTest, TheScreenIsRefusedWithoutEntriesInASubScriptAndInAMovieReplay) {
  WriteBacklogGame();
  GameSteps steps;
  steps.Do([&](CGameApp& app) { StartGameNow(app, "main.txt", nullptr); }, 2);
  steps.Do([&](CGameApp& app) {
    CGameMain& game = app.GetGameMain();
    EXPECT_EQ(game.OpenBacklogScreen(), 0);
    WindowTextState* window = game.GetWindowText(0);
    game.GetMessageLayout().AddString(window, "A", 1);
    game.ClearWindow(0);
    for (int mode : {6, 4}) {
      game.SetGameMode(mode);
      EXPECT_EQ(game.OpenBacklogScreen(), 0) << mode;
      EXPECT_FALSE(app.GetHistory().IsOpen()) << mode;
      EXPECT_TRUE(app.GetTaskList().Contains(&game)) << mode;
    }
    game.SetGameMode(CGameMain::kModeNormal);
    EXPECT_EQ(game.OpenBacklogScreen(), 1);
    EXPECT_TRUE(app.GetHistory().IsOpen());
    EXPECT_EQ(app.GetHistory().Terminate(), 1);
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

TEST_F(BacklogTest, ScrollingBackBringsOlderEntriesInAboveAndTheIconReplaysTheVoices) {
  WriteBacklogGame();
  GameSteps steps;
  steps.Do([&](CGameApp& app) { StartWithThreeMessages(app); }, 2);
  steps.Do(
      [&](CGameApp& app) {
        ASSERT_EQ(app.GetGameMain().OpenBacklogScreen(), 1);
        EXPECT_EQ(app.GetHistory().GetTop(), 2);
      },
      kFadeFrames);
  steps.Do(
      [&](CGameApp& app) {
        // The game is out of the list while the screen is open.
        EXPECT_FALSE(app.GetTaskList().Contains(&app.GetGameMain()));
        EXPECT_EQ(app.GetHistory().GetState(), CHistory::kStateRunning);
        // Only the newest entry, in the first band, with its voice icon; the thumb at the end.
        const std::vector<int> inked = InkedRows(app, 0, 550);
        ASSERT_FALSE(inked.empty());
        EXPECT_GE(inked.front(), 60);
        EXPECT_LT(inked.back(), 120);
        // Glyphs of the small text: never taller than 19 pixels.
        EXPECT_LE(inked.back() - inked.front() + 1, 19);
        EXPECT_TRUE(Same(BackPixel(app, CHistory::kIconX + 5, 65), kIcon));
        EXPECT_TRUE(Same(BackPixel(app, CHistory::kThumbX + 5, 372 + 5), kThumb));
        EXPECT_TRUE(Same(BackPixel(app, CHistory::kThumbX + 5, 60 + 5), kFrame));
        PressKey(VK_PRIOR);
        PressKey(VK_PRIOR);
      },
      6);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(app.GetHistory().GetTop(), 0);
        // Three bands of text now, the newest (with the icon) last.
        const std::vector<int> inked = InkedRows(app, 0, 550);
        for (int band : {60, 120, 180}) {
          EXPECT_TRUE(std::any_of(inked.begin(), inked.end(), [band](int y) { return y >= band && y < band + 60; }))
              << band;
        }
        EXPECT_TRUE(std::none_of(inked.begin(), inked.end(), [](int y) { return y >= 240; }));
        EXPECT_TRUE(Same(BackPixel(app, CHistory::kIconX + 5, 60 + 5), kFrame));
        EXPECT_TRUE(Same(BackPixel(app, CHistory::kIconX + 5, 180 + 5), kIcon));
        EXPECT_TRUE(Same(BackPixel(app, CHistory::kThumbX + 5, 60 + 5), kThumb));
        SystemSounds(app.GetGameMain());
        Click(CHistory::kIconX + 10, 180 + 8);
      },
      4);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(SystemSounds(app.GetGameMain()),
                  (std::vector<std::string>{"PlaySystemSound 5 v05.ogg", "PlaySystemSound 7 v07.ogg"}));
        PressKey(VK_NEXT);
        PressKey(VK_NEXT);
      },
      4);
  steps.Do(
      [&](CGameApp& app) {
        ASSERT_EQ(app.GetHistory().GetTop(), 2);
        Click(RowX(CHistory::kRowFourBack) + 10, kRowY + 10);
      },
      4);
  steps.Do(
      [&](CGameApp& app) {
        EXPECT_EQ(app.GetHistory().GetTop(), 0);
        EXPECT_EQ(SystemSounds(app.GetGameMain()), std::vector<std::string>{"PlaySystemSound 3 ok.ogg"});
        PressKey(VK_NEXT);
        PressKey(VK_NEXT);
      },
      4);
  steps.Do(
      [&](CGameApp& app) {
        ASSERT_EQ(app.GetHistory().GetTop(), 2);
        Click(RowX(CHistory::kRowFourForward) + 10, kRowY + 10);
      },
      4);
  steps.Do(
      [&](CGameApp& app) {
        // One step past the newest entry: an empty page.
        EXPECT_EQ(app.GetHistory().GetTop(), 3);
        EXPECT_TRUE(InkedRows(app, 0, 550).empty());
        platform::test::MouseButton(1, true, 400, 300);
        platform::test::MouseButton(1, false, 400, 300);
      },
      kFadeFrames + 5);
  steps.Do([&](CGameApp& app) {
    EXPECT_FALSE(app.GetHistory().IsOpen());
    EXPECT_TRUE(app.GetTaskList().Contains(&app.GetGameMain()));
  });
  GameRun run(steps.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

}  // namespace
