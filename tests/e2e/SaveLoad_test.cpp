// The save/load screen in the running program on the sample game's own data: the slots of a
// page are the save files the player sees, saves are asked for and then written, the quick
// saves have a page of their own in load mode only, the frames read back show each save's
// thumbnail and texts, and a load chosen over the title starts the game from it.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameRunTest.h"
#include "framework/display/CDraw.h"
#include "framework/image/CDirectDrawSurface.h"
#include "game/main/CGameMain.h"
#include "game/save/SaveFile.h"
#include "screens/saveload/CSaveLoad.h"
#include "screens/title/CTitle.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

// Frames enough for the 500 ms fade in or out, and for the 200 ms page change.
constexpr int kFadeFrames = 45;
constexpr int kPageFrames = 20;
// A click is three window messages, one taken each frame, and its action comes a frame later.
constexpr int kClickFrames = 8;

// Where the sample's table puts the rows (sample/art/saveload.py).
int SlotX(int slot) { return slot < 4 ? 20 : 410; }
int SlotY(int slot) { return 70 + 118 * (slot % 4); }
int PageX(int page) { return 20 + 44 * page; }
constexpr int kPageY = 552;

void Click(int x, int y) {
  platform::test::MouseMove(x, y);
  platform::test::MouseButton(0, true, x, y);
  platform::test::MouseButton(0, false, x, y);
}
void RightClick() {
  platform::test::MouseButton(1, true, 400, 300);
  platform::test::MouseButton(1, false, 400, 300);
}
void ClickSlot(int slot) { Click(SlotX(slot) + 200, SlotY(slot) + 50); }
void ClickPage(int page) { Click(PageX(page) + 10, kPageY + 10); }

struct Pixel {
  BYTE b = 0, g = 0, r = 0;
  bool operator==(const Pixel& o) const { return b == o.b && g == o.g && r == o.r; }
};
Pixel BackPixel(CGameApp& app, int x, int y) {
  CDirectDrawSurface* back = app.GetDraw().GetBackBuffer();
  Pixel out;
  BYTE* p = back ? back->Lock() : nullptr;
  if (!p) return out;
  const BYTE* px = p + static_cast<size_t>(y) * static_cast<size_t>(back->GetPitch()) + static_cast<size_t>(x) * 4;
  out = Pixel{px[0], px[1], px[2]};
  back->Unlock();
  return out;
}
// How many pixels of the rectangle differ between two places of the back buffer.
int Differences(CGameApp& app, int x0, int y0, int x1, int y1, int w, int h) {
  int n = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) n += BackPixel(app, x0 + x, y0 + y) == BackPixel(app, x1 + x, y1 + y) ? 0 : 1;
  }
  return n;
}

// Steps that each wait until their check holds, then leave some frames to pass.
class Sequence {
 public:
  Sequence& Until(std::function<bool(CGameApp&)> ready, int framesAfter = 1) {
    m_steps.push_back({std::move(ready), framesAfter});
    return *this;
  }
  Sequence& Then(std::function<void(CGameApp&)> action, int framesAfter = 1) {
    return Until(
        [action = std::move(action)](CGameApp& app) {
          action(app);
          return true;
        },
        framesAfter);
  }
  GameRun::FrameHandler Handler() {
    return [this](CGameApp& app, int frame) {
      // The opening is clicked through, away from the menu's items.
      if (frame % 10 == 5 && app.GetTitle().GetState() < CTitle::kStateMenu &&
          app.GetTaskList().Contains(&app.GetTitle())) {
        Click(5, 5);
      }
      if (m_wait > 0) {
        --m_wait;
        return true;
      }
      if (m_steps.empty()) return false;
      if (m_steps.front().first(app)) {
        m_wait = m_steps.front().second;
        m_steps.pop_front();
      }
      return true;
    };
  }

 private:
  std::deque<std::pair<std::function<bool(CGameApp&)>, int>> m_steps;
  int m_wait = 0;
};

bool AtMenu(CGameApp& app) {
  return app.GetTitle().GetState() == CTitle::kStateMenu && app.GetTaskList().Contains(&app.GetTitle());
}
bool Running(CGameApp& app) {
  return app.GetSaveLoad().IsOpen() && app.GetSaveLoad().GetState() == CSaveLoad::kStateRunning &&
         app.GetTaskList().Contains(&app.GetSaveLoad());
}
bool GameAtWait(CGameApp& app) {
  CGameMain& game = app.GetGameMain();
  return game.IsGameStarted() && app.GetTaskList().Contains(&game) && game.IsClickWait();
}
void Answer(CGameApp& app, int answer) {
  app.GetYesNo().Close();
  app.GetYesNo().SetAnswer(answer);
}

class SaveLoadTest : public GameRunTest {
 protected:
  std::string SaveBytes(const std::string& name) const {
    std::ifstream in(m_files.HostPath("save/" + name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The thumbnail pixel (x, y) of a save file.
  Pixel ThumbnailPixel(const std::string& name, int x, int y) const {
    const std::string bytes = SaveBytes(name);
    const size_t at = (static_cast<size_t>(y) * save_file::kThumbnailWidth + static_cast<size_t>(x)) * 3;
    if (bytes.size() < save_file::kThumbnailSize) return Pixel{};
    return Pixel{static_cast<BYTE>(bytes[at]), static_cast<BYTE>(bytes[at + 1]), static_cast<BYTE>(bytes[at + 2])};
  }
  // A game started from the title's menu and standing at its first wait for a click.
  static void StartGame(Sequence& s) {
    s.Until(AtMenu).Then([](CGameApp& app) { app.GetTitle().DoMenuAction(CTitle::kItemNewGame); });
    s.Until(GameAtWait, 2);
  }
};

TEST_F(SaveLoadTest, ASaveIsAskedForWrittenToItsSlotShownOnItsPanelAndTheScreenReopensThere) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  Sequence s;
  std::string asked;
  StartGame(s);
  s.Then([](CGameApp& app) { EXPECT_EQ(app.GetGameMain().OpenSaveMenu(), 1); }, kFadeFrames);
  s.Until(Running).Then([](CGameApp& app) {
    EXPECT_FALSE(app.GetTaskList().Contains(&app.GetGameMain()));
    EXPECT_EQ(app.GetSaveLoad().GetMode(), CSaveLoad::kModeSave);
    // The quick saves' page button is neither hovered nor drawn in save mode.
    platform::test::MouseMove(PageX(12) + 10, kPageY + 10);
  }, kClickFrames);
  s.Then([](CGameApp& app) {
    EXPECT_EQ(app.GetSaveLoad().GetHovered(), 0);
    EXPECT_EQ(app.GetSaveLoad().GetDrawnRow(), 0);
    platform::test::MouseMove(PageX(3) + 10, kPageY + 10);
  }, kClickFrames);
  s.Then([](CGameApp& app) {
    EXPECT_EQ(app.GetSaveLoad().GetHovered(), CSaveLoad::kRowFirstPage + 3);
    EXPECT_EQ(app.GetSaveLoad().GetDrawnRow(), CSaveLoad::kRowFirstPage + 3);
    ClickPage(3);
  }, kPageFrames);
  s.Until(Running).Then([](CGameApp& app) {
    EXPECT_EQ(app.GetSaveLoad().GetPage(), 3);
    ClickSlot(4);
  }, kClickFrames);
  // An empty slot: the question of type 6, and nothing written before the answer.
  s.Then([&](CGameApp& app) {
    EXPECT_EQ(app.GetYesNo().IsOpen(), 1);
    EXPECT_EQ(app.GetYesNo().GetType(), CYesNoManager::kQuestionSaveEmpty);
    EXPECT_TRUE(SaveBytes("save28.sav").empty());
    Answer(app, CYesNoManager::kAnswerYes);
  }, kClickFrames);
  s.Then([&](CGameApp& app) {
    CGameMain& game = app.GetGameMain();
    const std::string bytes = SaveBytes("save28.sav");
    auto contents = std::make_unique<save_file::SaveFileContents>();
    EXPECT_EQ(save_file::Decode(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), *contents), 1)
        << "the fifth slot of page 3, labelled 29, is save28.sav";
    EXPECT_EQ(game.GetSetting(CGameMain::kSettingSaveLoadPage), 3);
    EXPECT_EQ(game.GetSetting(CGameMain::kSettingSaveLoadSlot), 4);
    asked = SaveBytes("save28.sav");
    ClickSlot(4);
  }, kClickFrames);
  // Over the save: type 7; a right click while it is open is the dialog's; a no writes nothing.
  s.Then([&](CGameApp& app) {
    EXPECT_EQ(app.GetYesNo().IsOpen(), 1);
    EXPECT_EQ(app.GetYesNo().GetType(), CYesNoManager::kQuestionOverwrite);
    RightClick();
  }, kClickFrames);
  s.Then([&](CGameApp& app) {
    EXPECT_EQ(app.GetSaveLoad().GetState(), CSaveLoad::kStateRunning);
    Answer(app, CYesNoManager::kAnswerNo);
  }, kClickFrames);
  s.Then([&](CGameApp& app) {
    EXPECT_EQ(SaveBytes("save28.sav"), asked);
    // With the overwrite question switched off the save happens without a dialog.
    app.GetGameMain().SetSetting(CYesNoManager::OwnSwitch(CYesNoManager::kQuestionOverwrite), 0);
    app.GetGameMain().SetSceneTitle("second");
    ClickSlot(4);
  }, kClickFrames);
  s.Then([&](CGameApp& app) {
    EXPECT_EQ(app.GetYesNo().IsOpen(), 0);
    const std::string bytes = SaveBytes("save28.sav");
    ASSERT_GT(bytes.size(), save_file::kSceneTitle + 7);
    EXPECT_EQ(bytes.substr(save_file::kSceneTitle, 7), std::string("second\0", 7));
    platform::test::MouseMove(790, 300);
  }, kClickFrames);
  // The panel shows the file's thumbnail pixel for pixel, and its texts where an empty
  // slot shows none.
  s.Then([&](CGameApp& app) {
    const int x = SlotX(4) + CSaveLoad::kPanelOffsetX, y = SlotY(4) + CSaveLoad::kPanelOffsetY;
    for (const auto& [tx, ty] : {std::pair{0, 0}, std::pair{60, 45}, std::pair{119, 89}, std::pair{7, 80}}) {
      EXPECT_TRUE(BackPixel(app, x + tx, y + CSaveLoad::kThumbnailY + ty) == ThumbnailPixel("save28.sav", tx, ty))
          << tx << "," << ty;
    }
    const int emptyY = SlotY(5) + CSaveLoad::kPanelOffsetY;
    EXPECT_GT(Differences(app, x + 194, y + 2, x + 194, emptyY + 2, 150, 16), 20) << "the date";
    EXPECT_GT(Differences(app, x + 130, y + 28, x + 130, emptyY + 28, 200, 22), 20) << "the caption";
    RightClick();
  }, kFadeFrames);
  s.Until([](CGameApp& app) { return app.GetTaskList().Contains(&app.GetGameMain()) != 0; }).Then([](CGameApp& app) {
    EXPECT_FALSE(app.GetSaveLoad().IsOpen());
    EXPECT_EQ(app.GetGameMain().OpenSaveMenu(), 1);
    EXPECT_EQ(app.GetSaveLoad().GetPage(), 3) << "the screen reopens where the last save went";
    EXPECT_EQ(app.GetSaveLoad().GetSelected(), 4);
    app.GetSaveLoad().Terminate();
  });
  GameRun run(s.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

TEST_F(SaveLoadTest, TheQuickSavesHaveAPageInLoadModeAndALoadFromTheTitleStartsTheGameThere) {
  if (!UseSampleGame()) GTEST_SKIP() << "the sample data is not built";
  Sequence s;
  int savedPosition = -1;
  StartGame(s);
  s.Then([&](CGameApp& app) {
    CGameMain& game = app.GetGameMain();
    game.SetSetting(CGameMain::kSettingQuickSaveIndex, 0);
    ASSERT_EQ(game.QuickSave(), 1);
    savedPosition = game.GetScriptPosition();
    EXPECT_EQ(game.OpenLoadMenu(), 1);
  }, kFadeFrames);
  s.Until(Running).Then([](CGameApp&) { platform::test::MouseMove(PageX(12) + 10, kPageY + 10); }, kClickFrames);
  s.Then([](CGameApp& app) {
    EXPECT_EQ(app.GetSaveLoad().GetHovered(), CSaveLoad::kRowQuickPage);
    ClickPage(12);
  }, kPageFrames);
  s.Until(Running).Then([](CGameApp& app) {
    EXPECT_EQ(app.GetSaveLoad().GetPage(), CSaveLoad::kQuickPage);
    app.GetGameMain().TakeRequests();
    // An empty slot in load mode: nothing, not even a sound.
    ClickSlot(1);
  }, kClickFrames);
  s.Then([&](CGameApp& app) {
    EXPECT_EQ(app.GetYesNo().IsOpen(), 0);
    EXPECT_EQ(app.GetSaveLoad().GetPending(), CSaveLoad::kPendingNone);
    for (const std::string& r : app.GetGameMain().TakeRequests()) {
      EXPECT_NE(r.rfind("PlaySystemSound 3 ", 0), 0u) << r;
      EXPECT_NE(r.rfind("PlaySystemSound 4 ", 0), 0u) << r;
    }
    platform::test::MouseMove(790, 300);
  }, kClickFrames);
  s.Then([&](CGameApp& app) {
    // The first quick save, number 96, on the page's first panel.
    const int x = SlotX(0) + CSaveLoad::kPanelOffsetX, y = SlotY(0) + CSaveLoad::kPanelOffsetY;
    EXPECT_TRUE(BackPixel(app, x + 30, y + CSaveLoad::kThumbnailY + 30) == ThumbnailPixel("save96.sav", 30, 30));
    // A load over the game: the game moved on since the save, and comes back to it.
    app.GetGameMain().SetScriptPosition(savedPosition + 1);
    ClickSlot(0);
  }, kClickFrames);
  s.Then([](CGameApp& app) {
    EXPECT_EQ(app.GetYesNo().IsOpen(), 1);
    EXPECT_EQ(app.GetYesNo().GetType(), CYesNoManager::kQuestionLoad);
    Answer(app, CYesNoManager::kAnswerYes);
  }, kClickFrames);
  s.Until([](CGameApp& app) { return app.GetTaskList().Contains(&app.GetGameMain()) != 0; }).Then([&](CGameApp& app) {
    EXPECT_FALSE(app.GetSaveLoad().IsOpen());
    EXPECT_EQ(app.GetGameMain().GetScriptPosition(), savedPosition);
    EXPECT_EQ(app.GetGameMain().IsClickWait(), 1);
    EXPECT_EQ(app.GetGameMain().OpenLoadMenu(), 1);
  }, kFadeFrames);
  s.Until(Running).Then([](CGameApp& app) {
    EXPECT_EQ(app.GetSaveLoad().GetPage(), CSaveLoad::kQuickPage) << "the page of the last load";
    // Back to the title through the screen's own button, after the question.
    Click(596 + 40, 20 + 15);
  }, kClickFrames);
  s.Then([](CGameApp& app) {
    EXPECT_EQ(app.GetYesNo().IsOpen(), 1);
    EXPECT_EQ(app.GetYesNo().GetType(), CYesNoManager::kQuestionTitle);
    Answer(app, CYesNoManager::kAnswerYes);
  }, kClickFrames);
  s.Until(AtMenu).Then([](CGameApp& app) { app.GetTitle().DoMenuAction(CTitle::kItemLoad); }, kFadeFrames);
  s.Until(Running).Then([](CGameApp& app) {
    EXPECT_EQ(app.GetSaveLoad().IsOverTitle(), 1);
    EXPECT_FALSE(app.GetTaskList().Contains(&app.GetTitle()));
    // Cancelling brings the menu back.
    RightClick();
  }, kClickFrames);
  s.Until(AtMenu).Then([](CGameApp& app) {
    EXPECT_FALSE(app.GetSaveLoad().IsOpen());
    EXPECT_EQ(app.GetGameMain().IsGameStarted(), 0);
    app.GetTitle().DoMenuAction(CTitle::kItemLoad);
  }, kFadeFrames);
  s.Until(Running).Then([](CGameApp& app) {
    EXPECT_EQ(app.GetSaveLoad().GetMode(), CSaveLoad::kModeLoad);
    ClickPage(12);
  }, kPageFrames);
  s.Until(Running).Then([](CGameApp&) { ClickSlot(0); }, kClickFrames);
  s.Then([](CGameApp& app) {
    EXPECT_EQ(app.GetYesNo().IsOpen(), 1);
    EXPECT_EQ(app.GetYesNo().GetType(), CYesNoManager::kQuestionLoad);
    Answer(app, CYesNoManager::kAnswerYes);
  }, kClickFrames);
  s.Until(GameAtWait).Then([&](CGameApp& app) {
    EXPECT_FALSE(app.GetSaveLoad().IsOpen());
    EXPECT_FALSE(app.GetTaskList().Contains(&app.GetTitle()));
    EXPECT_EQ(app.GetGameMain().GetScriptPosition(), savedPosition);
  });
  GameRun run(s.Handler());
  ASSERT_EQ(run.Run(), 1);
  EXPECT_FALSE(run.HitLimit());
}

}  // namespace
