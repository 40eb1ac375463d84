// Roads through the sample game played as a player takes them, on its own data: the map opened
// from the story with its key, and Milka's timed choice with its buttons on the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "GameRunTest.h"
#include "framework/display/CDraw.h"
#include "framework/image/CDirectDrawSurface.h"
#include "game/main/CGameMain.h"
#include "game/testing/WindowTextString.h"
#include "platform/mm/Time.h"
#include "scene/movie/CMovieDxShow.h"
#include "screens/title/CTitle.h"

namespace {

std::string Text(const char* text) { return text; }

class SampleRoadTest : public GameRunTest {};

void Press(UINT key) {
  platform::test::Key(key, true);
  platform::test::Key(key, false);
}

void Click(int x, int y) {
  platform::test::MouseButton(0, true, x, y);
  platform::test::MouseButton(0, false, x, y);
}

struct Colour {
  int r = 0, g = 0, b = 0;
};

// The mean colour of a w x h block of a surface of 32-bit pixels.
Colour MeanColour(CDirectDrawSurface* surface, int x, int y, int w, int h) {
  Colour out;
  BYTE* p = surface ? surface->Lock() : nullptr;
  if (!p) return out;
  for (int row = y; row < y + h; ++row) {
    for (int col = x; col < x + w; ++col) {
      const BYTE* px = p + static_cast<size_t>(row) * static_cast<size_t>(surface->GetPitch()) +
                       static_cast<size_t>(col) * 4;
      out.r += px[2];
      out.g += px[1];
      out.b += px[0];
    }
  }
  surface->Unlock();
  const int n = w * h;
  return Colour{out.r / n, out.g / n, out.b / n};
}

::testing::AssertionResult Near(Colour actual, Colour expected, int slack) {
  auto near = [slack](int a, int e) { return a - e <= slack && e - a <= slack; };
  if (near(actual.r, expected.r) && near(actual.g, expected.g) && near(actual.b, expected.b)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << actual.r << "," << actual.g << "," << actual.b << ") instead of ("
                                       << expected.r << "," << expected.g << "," << expected.b << ")";
}

// A digest of the whole back buffer: it changes with any pixel.
uint64_t ScreenDigest(CGameApp& app) {
  CDirectDrawSurface* back = app.GetDraw().GetBackBuffer();
  BYTE* p = back ? back->Lock() : nullptr;
  if (!p) return 0;
  uint64_t digest = 1469598103934665603ull;
  for (int y = 0; y < 600; ++y) {
    const BYTE* row = p + static_cast<size_t>(y) * static_cast<size_t>(back->GetPitch());
    for (int x = 0; x < 800 * 4; ++x) digest = (digest ^ row[x]) * 1099511628211ull;
  }
  back->Unlock();
  return digest;
}

bool AtWholeMessage(CGameMain& game) {
  const WindowTextState* text = game.GetWindowText(-1);
  return game.IsClickWait() && text && text->count > 0 && text->revealIndex > text->count - 1;
}

// At the title's menu, New game chosen by the arrow keys, a press every few frames: true once
// it is started.
bool ChooseNewGame(CGameApp& app, int* wait) {
  CTitle& title = app.GetTitle();
  if (title.GetState() != CTitle::kStateMenu || !app.GetTaskList().Contains(&title)) return false;
  if (title.GetSelection() != CTitle::kItemNewGame) {
    Press(VK_DOWN);
    *wait = 3;
    return false;
  }
  Press(VK_RETURN);
  return true;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  for (const std::string& entry : list) {
    if (entry == item) return true;
  }
  return false;
}

// A new game to its first message, the map key, the map's own messages clicked through, and
// its title return bringing the story back at the same message after the fade-in, with
// nothing in the error log.
TEST_F(SampleRoadTest, TheMapKeyPlaysTheMapAndItsEndBringsTheStoryBackAtTheSameMessage) {
  if (!UseSampleGame() || !UseSampleMovies()) GTEST_SKIP() << "the sample data is not built";
  const std::filesystem::path special = m_files.HostPath("save/special.sav");
  enum Stage { kAtMenu, kToFirstMessage, kEntering, kInMap, kFading, kBack, kDone };
  Stage stage = kAtMenu;
  int wait = 0;
  std::string storyText;
  std::string storyScript;
  int storyPosition = -1;
  uint64_t storyScreen = 0;
  int keyFrames = 0;
  std::vector<std::string> mapTexts;
  DWORD fadeStart = 0;
  DWORD fadeTime = 0;
  int fadeFrames = 0;
  std::vector<uint64_t> fadeScreens;
  GameRun run([&](CGameApp& app, int frame) {
    CGameMain& game = app.GetGameMain();
    CTaskList& tasks = app.GetTaskList();
    if (frame == 3) platform::test::MouseButton(0, false, 5, 5);
    // The opening movie, and the one the story starts with, are clicked through.
    if (app.GetMovie().IsPlaying()) {
      if (frame % 10 == 0) Click(5, 5);
      return true;
    }
    if (wait > 0) {
      --wait;
      return true;
    }
    switch (stage) {
      case kAtMenu:
        if (ChooseNewGame(app, &wait)) stage = kToFirstMessage;
        return true;
      case kToFirstMessage:
        if (!game.IsGameStarted() || !tasks.Contains(&game) || !AtWholeMessage(game)) return true;
        if (storyText.empty()) {
          storyText = WindowTextString(game.GetWindowText(-1));
          // Its last characters are still fading in: a second later they are drawn whole.
          wait = 30;
          return true;
        }
        storyScript = game.GetScript().name;
        storyPosition = game.GetScriptPosition();
        storyScreen = ScreenDigest(app);
        game.TakeRequests();
        Press(VK_F9);
        stage = kEntering;
        return true;
      case kEntering: {
        // The key reaches the game with the next frame's input.
        if (!Contains(game.TakeRequests(), "EnterSubScript map.txt")) {
          if (++keyFrames < 5) return true;
          ADD_FAILURE() << "the map key did not open the map";
          return false;
        }
        EXPECT_EQ(game.GetGameMode(), CGameMain::kModeSubScriptPlay);
        EXPECT_TRUE(std::filesystem::exists(special)) << "the story is put aside in special.sav first";
        EXPECT_STREQ(game.GetScript().name, "map.txt");
        stage = kInMap;
        return true;
      }
      case kInMap:
        if (game.GetGameMode() == CGameMain::kModeNormal) {
          // The map's title return has loaded the story back and the fade-in runs.
          fadeStart = timeGetTime();
          stage = kFading;
          return true;
        }
        if (!tasks.Contains(&game) || !AtWholeMessage(game)) return true;
        {
          const std::string text = WindowTextString(game.GetWindowText(-1));
          if (!mapTexts.empty() && mapTexts.back() == text) return true;
          mapTexts.push_back(text);
          EXPECT_STREQ(game.GetScript().name, "map.txt");
        }
        Click(400, 300);
        wait = 3;
        return true;
      case kFading:
        if (!tasks.Contains(&game)) {
          ++fadeFrames;
          fadeScreens.push_back(ScreenDigest(app));
          return true;
        }
        fadeTime = timeGetTime() - fadeStart;
        stage = kBack;
        return true;
      case kBack:
        if (!AtWholeMessage(game)) return true;
        EXPECT_EQ(game.GetGameMode(), CGameMain::kModeNormal);
        EXPECT_EQ(std::string(game.GetScript().name), storyScript);
        EXPECT_EQ(game.GetScriptPosition(), storyPosition);
        EXPECT_EQ(WindowTextString(game.GetWindowText(-1)), storyText);
        wait = 30;
        stage = kDone;
        return true;
      case kDone:
        // The story's scene and its message, drawn as they were before the map.
        EXPECT_EQ(ScreenDigest(app), storyScreen);
        return false;
    }
    return false;
  });
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit()) << "stopped at stage " << stage;
  ASSERT_EQ(stage, kDone);

  // Both of the map's messages were shown in it, the school's map first.
  ASSERT_EQ(mapTexts.size(), 2u);
  EXPECT_NE(mapTexts[0].find(Text(u8"校内図"_sj)), std::string::npos);
  EXPECT_NE(mapTexts[1].find(Text(u8"図書館"_sj)), std::string::npos);
  // The fade-in of 1000 ms, out of the game task, with frames that change as it goes.
  EXPECT_GE(fadeTime, 500u);
  EXPECT_LE(fadeTime, 1400u);
  ASSERT_GE(fadeFrames, 10);
  EXPECT_NE(fadeScreens[fadeScreens.size() / 2], storyScreen) << "mid-fade is not the finished scene";
  EXPECT_NE(fadeScreens.front(), fadeScreens[fadeScreens.size() / 2]);
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
  EXPECT_EQ(ErrorLogText(), "");
}

// Milka's timed choice, reached by a jump into her route from the story's first message: the
// bar and her two buttons slide in at the right edge and show the timed choice's picture, the
// hovered one in its second look, and a click on it takes her hand.
TEST_F(SampleRoadTest, MilkasTimedChoiceShowsItsButtonsAndTheHoveredOneTakesHerHand) {
  if (!UseSampleGame() || !UseSampleMovies()) GTEST_SKIP() << "the sample data is not built";
  // Blocks of the picture clear of the marks: inside each button's tab above its letter, and
  // inside the bar right of its sand-glass; where they land on the screen.
  constexpr int kBlockX = 14, kBlockY = 9, kBlockW = 14, kBlockH = 8;
  constexpr int kBarBlockX = 24, kBarBlockY = 8, kBarBlockW = 6, kBarBlockH = 12;
  constexpr int kScreenX = 768, kBarY = 251, kButtonY[2] = {283, 357};
  enum Stage { kAtMenu, kToFirstMessage, kToChoice, kSlidIn, kHovered, kPicked, kDone };
  Stage stage = kAtMenu;
  int wait = 0;
  std::string lastText;
  std::string pickedText;
  CDirectDrawSurface parts;
  GameRun run([&](CGameApp& app, int frame) {
    CGameMain& game = app.GetGameMain();
    CTaskList& tasks = app.GetTaskList();
    CDirectDrawSurface* back = app.GetDraw().GetBackBuffer();
    if (frame == 3) platform::test::MouseButton(0, false, 5, 5);
    if (app.GetMovie().IsPlaying()) {
      if (frame % 10 == 0) Click(5, 5);
      return true;
    }
    if (wait > 0) {
      --wait;
      return true;
    }
    const CGameMain::ZapDisplayState& zap = game.GetZapDisplay();
    switch (stage) {
      case kAtMenu:
        if (ChooseNewGame(app, &wait)) stage = kToFirstMessage;
        return true;
      case kToFirstMessage:
        if (!game.IsGameStarted() || !tasks.Contains(&game) || !AtWholeMessage(game)) return true;
        EXPECT_EQ(game.JumpTo("milka.txt", "top"), 1);
        Click(400, 300);
        wait = 3;
        stage = kToChoice;
        return true;
      case kToChoice:
        if (zap.running) {
          // Slid in: every shown button at rest at the edge.
          if (zap.appear < 20 || zap.slide[0] != 0 || zap.slide[1] != 0) return true;
          EXPECT_EQ(zap.shown[0], 1);
          EXPECT_EQ(zap.shown[1], 1);
          EXPECT_EQ(zap.shown[2], 0);
          stage = kSlidIn;
          wait = 1;
          return true;
        }
        if (!tasks.Contains(&game) || !AtWholeMessage(game)) return true;
        Click(400, 300);
        wait = 3;
        return true;
      case kSlidIn:
        // The picture the game was given, read here the same way for the expected looks.
        EXPECT_EQ(app.LoadSurface("zap_parts.bmp", &parts), 1);
        EXPECT_TRUE(Near(MeanColour(back, kScreenX + kBarBlockX, kBarY + kBarBlockY, kBarBlockW, kBarBlockH),
                         MeanColour(&parts, kBarBlockX, 384 + kBarBlockY, kBarBlockW, kBarBlockH), 30))
            << "the bar";
        for (int slot = 0; slot < 2; ++slot) {
          EXPECT_TRUE(Near(MeanColour(back, kScreenX + kBlockX, kButtonY[slot] + kBlockY, kBlockW, kBlockH),
                           MeanColour(&parts, kBlockX, zap.rows[slot] * 64 + kBlockY, kBlockW, kBlockH), 30))
              << "button " << slot;
        }
        platform::test::MouseMove(kScreenX + kBlockX, kButtonY[0] + 30);
        wait = 3;
        stage = kHovered;
        return true;
      case kHovered:
        EXPECT_EQ(zap.hovered, 0);
        EXPECT_TRUE(Near(MeanColour(back, kScreenX + kBlockX, kButtonY[0] + kBlockY, kBlockW, kBlockH),
                         MeanColour(&parts, 256 + kBlockX, zap.rows[0] * 64 + kBlockY, kBlockW, kBlockH), 30))
            << "the hovered button";
        EXPECT_TRUE(Near(MeanColour(back, kScreenX + kBlockX, kButtonY[1] + kBlockY, kBlockW, kBlockH),
                         MeanColour(&parts, kBlockX, zap.rows[1] * 64 + kBlockY, kBlockW, kBlockH), 30))
            << "the other button";
        Click(kScreenX + kBlockX, kButtonY[0] + 30);
        wait = 3;
        stage = kPicked;
        return true;
      case kPicked:
        if (!tasks.Contains(&game) || !AtWholeMessage(game)) return true;
        EXPECT_EQ(game.GetZapBlock().active, 0);
        pickedText = WindowTextString(game.GetWindowText(-1));
        stage = kDone;
        return false;
      case kDone:
        return false;
    }
    return false;
  });
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit()) << "stopped at stage " << stage;
  ASSERT_EQ(stage, kDone);
  EXPECT_NE(pickedText.find(Text(u8"手をそっと握った"_sj)), std::string::npos) << "the pick jumps to milka_hand";
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
  EXPECT_EQ(ErrorLogText(), "");
}

}  // namespace
