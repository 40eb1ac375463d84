// Every route of the sample game walked by the player from the title to its ending, on the
// built sample data, with injected input only. On the way the walk saves and loads (a quick
// save and load, a slot save, a return to the title and a load from its menu, back to the
// last choice), opens the backlog and replays a voice there, opens and closes the right-click
// menu, opens the configuration from the bar and changes a setting, and it quits through the
// quit question. Named moments are compared with golden frames; the walk is played again on
// skip over the text it has read; a second run of the program reads back what the first one
// stored (the settings, the read-text flags, the saves).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/GameRunTest.h"
#include "RouteWalker.h"
#include "framework/display/CDraw.h"
#include "framework/image/CDirectDrawSurface.h"
#include "game/data/CKidokuManager.h"
#include "game/main/CGameMain.h"
#include "game/testing/RgbPng.h"
#include "game/testing/WindowTextString.h"
#include "game/ui/CRightClickMenu.h"
#include "platform/mm/Time.h"
#include "scene/movie/CMovieDxShow.h"
#include "screens/backlog/CHistory.h"
#include "screens/config/CConfig.h"
#include "screens/frame/LayoutRow.h"
#include "screens/saveload/CSaveLoad.h"
#include "screens/title/CTitle.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

using walker::Steps;

// The golden frames: the game area cut down to a quarter each way, every pixel the mean of
// its 4 x 4 block, compared exactly.
constexpr int kGoldenScale = 4;
constexpr int kGoldenW = 800 / kGoldenScale, kGoldenH = 600 / kGoldenScale;

std::vector<uint8_t> GoldenPixels(CGameApp& app) {
  std::vector<uint8_t> out(static_cast<size_t>(kGoldenW) * kGoldenH * 3, 0);
  CDirectDrawSurface* back = app.GetDraw().GetBackBuffer();
  BYTE* p = back ? back->Lock() : nullptr;
  if (!p) return out;
  for (int gy = 0; gy < kGoldenH; ++gy) {
    for (int gx = 0; gx < kGoldenW; ++gx) {
      int sum[3] = {0, 0, 0};
      for (int y = gy * kGoldenScale; y < (gy + 1) * kGoldenScale; ++y) {
        const BYTE* row = p + static_cast<size_t>(y) * static_cast<size_t>(back->GetPitch());
        for (int x = gx * kGoldenScale; x < (gx + 1) * kGoldenScale; ++x) {
          for (int c = 0; c < 3; ++c) sum[c] += row[x * 4 + 2 - c];
        }
      }
      for (int c = 0; c < 3; ++c) {
        out[(static_cast<size_t>(gy) * kGoldenW + gx) * 3 + c] =
            static_cast<uint8_t>(sum[c] / (kGoldenScale * kGoldenScale));
      }
    }
  }
  back->Unlock();
  return out;
}

// The frame against tests/e2e/walk/testdata/walk-<name>.png, or written there when
// CORVINWICK_REGENERATE_GOLDEN=1.
void CheckGolden(CGameApp& app, const std::string& name) {
  const std::string path = std::string(CORVINWICK_SOURCE_DIR) + "/tests/e2e/walk/testdata/walk-" + name + ".png";
  const std::vector<uint8_t> pixels = GoldenPixels(app);
  const char* regenerate = std::getenv("CORVINWICK_REGENERATE_GOLDEN");
  if (regenerate != nullptr && std::string(regenerate) == "1") {
    EXPECT_TRUE(rgb_png::Write(path, kGoldenW, kGoldenH, pixels)) << path;
    return;
  }
  int w = 0, h = 0;
  std::vector<uint8_t> want;
  ASSERT_TRUE(rgb_png::Read(path, &w, &h, &want)) << "cannot read " << path;
  ASSERT_EQ(w, kGoldenW);
  ASSERT_EQ(h, kGoldenH);
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (pixels[i] != want[i]) {
      const size_t k = i / 3;
      const std::string actual = (std::filesystem::temp_directory_path() / ("walk-" + name + "-actual.png")).string();
      rgb_png::Write(actual, kGoldenW, kGoldenH, pixels);
      ADD_FAILURE() << name << ": block (" << k % kGoldenW << ", " << k / kGoldenW << ") differs from " << path
                    << "; this run's frame is " << actual;
      return;
    }
  }
}

// Every flag of the read-text table, file by file: the messages', then the options'.
using Flags = std::vector<std::vector<uint8_t>>;
Flags KidokuFlags(CGameApp& app) {
  Flags out;
  const CKidokuManager& kidoku = app.GetKidokuManager();
  for (int f = 0; f < kidoku.GetFileCount(); ++f) {
    const KidokuFileEntry* file = kidoku.GetFile(f);
    out.push_back(file->messageRead);
    out.push_back(file->choiceRead);
  }
  return out;
}

int MessagesRead(const Flags& flags) {
  int n = 0;
  for (size_t f = 0; f < flags.size(); f += 2) {
    for (uint8_t flag : flags[f]) n += flag ? 1 : 0;
  }
  return n;
}

bool IsRead(const Flags& flags, int file, int message) {
  const size_t f = static_cast<size_t>(file) * 2;
  return file >= 0 && f < flags.size() && message >= 0 && static_cast<size_t>(message) < flags[f].size() &&
         flags[f][static_cast<size_t>(message)] != 0;
}

// Where the runner stood at a whole message, and what it showed.
struct Place {
  std::string script;
  int position = -1;
  std::string text;
};
Place PlaceOf(CGameApp& app) {
  CGameMain& game = app.GetGameMain();
  return Place{game.GetScript().name, game.GetScriptPosition(), WindowTextString(game.GetWindowText(-1))};
}
void ExpectSamePlace(const Place& now, const Place& want, const char* what) {
  EXPECT_EQ(now.script, want.script) << what;
  EXPECT_EQ(now.position, want.position) << what;
  EXPECT_EQ(now.text, want.text) << what;
}

bool Contains(const std::vector<std::string>& list, const std::string& prefix) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
}

// The sample's tables (text/sys/system1.lib.txt, system5-1.lib.txt): the bar's configuration
// button, the save/load screen's panels and the page it opens on.
constexpr int kBarConfigX = 284 + 188 + 22, kBarConfigY = 442 + 2 + 10;
int SlotX(int slot) { return (slot < 4 ? 20 : 410) + 200; }
int SlotY(int slot) { return 70 + 118 * (slot % 4) + 50; }
// The panel the walk saves into, and the save file it is (page 1).
constexpr int kWalkSlot = 2;
constexpr const char* kWalkSave = "save/save2.sav";
// The configuration's row of the quick-save confirmation, and its setting.
constexpr int kQuickSaveConfirmRow = 22;
constexpr int kQuickSaveConfirmSetting = 84;

// The page buttons along the bottom of the save/load screen; page 12 holds the quick saves.
int PageX(int page) { return 20 + 44 * page + 10; }
constexpr int kPageY = 552 + 10;
constexpr int kQuickPage = 12;

bool ScreenRunning(CGameApp& app, CSaveLoad& screen) {
  return screen.IsOpen() && screen.GetState() == CSaveLoad::kStateRunning && app.GetTaskList().Contains(&screen);
}

// The title's Load item, a page of the screen and a panel on it, the question answered: the
// game stands at the saved message.
void LoadFromTitle(Steps& s, int page, int slot) {
  walker::SelectTitleItem(s, CTitle::kItemLoad);
  s.Do([](CGameApp&) { walker::Press(VK_RETURN); });
  s.Until([](CGameApp& app) { return ScreenRunning(app, app.GetSaveLoad()); }, "the load screen");
  s.Do([page](CGameApp&) { platform::test::MouseMove(PageX(page), kPageY); }, 5);
  s.Do([page](CGameApp&) { walker::Click(PageX(page), kPageY); }, 30);
  s.Until([page](CGameApp& app) {
    return ScreenRunning(app, app.GetSaveLoad()) &&
           app.GetSaveLoad().GetPage() == (page == kQuickPage ? CSaveLoad::kQuickPage : page);
  }, "the page");
  s.Do([slot](CGameApp&) { walker::Click(SlotX(slot), SlotY(slot)); }, 10);
  s.Until(walker::QuestionShown, "the load question");
  s.Do([](CGameApp& app) {
    EXPECT_EQ(app.GetYesNo().GetType(), CYesNoManager::kQuestionLoad);
    walker::AnswerQuestion(true);
  }, 30);
  s.Until(walker::GameAtWholeMessage, "the saved message", 2400);
}

// Back to the title by the key, asked and answered.
void BackToTitle(Steps& s) {
  s.Do([](CGameApp&) { walker::Press(VK_F7); });
  s.Until(walker::QuestionShown, "the title question");
  s.Do([](CGameApp&) { walker::AnswerQuestion(true); });
  s.Until(walker::TitleAtMenu, "the title's menu");
}

// What a walk leaves for the second run to read back.
struct Stored {
  Place quickSaved;
  Place slotSaved;
  Flags flags;
  int quickSaveConfirm = -1;
};

class RouteWalkTest : public GameRunTest, public ::testing::WithParamInterface<walker::RoutePlan> {
 protected:
  bool Exists(const char* name) const { return std::filesystem::exists(m_files.HostPath(name)); }

  // The side roads, all in the morning scene that every route shares, numbered by the walk's
  // whole messages (a load shows a message again and counts it again).
  void AddErrands(walker::RouteWalker& w, Stored& stored) {
    // The backlog by the wheel, the voice of Milka's greeting played again from its icon.
    w.At(3, [](Steps& s) {
      s.Do([](CGameApp& app) {
        app.GetGameMain().TakeRequests();
        platform::test::MouseMove(400, 300);
        platform::test::MouseWheel(1);
      });
      s.Until([](CGameApp& app) {
        CHistory& history = app.GetHistory();
        return history.IsOpen() && history.GetState() == CHistory::kStateRunning && app.GetTaskList().Contains(&history);
      }, "the backlog opens");
      // It opens at the newest entry, the message on the screen: the wheel goes back to the one
      // with the voice.
      s.Until([](CGameApp& app) {
        CHistory& history = app.GetHistory();
        for (int n = 0; n < CHistory::kPageEntries; ++n) {
          const CHistory::EntryRow& row = history.GetEntryRow(n);
          if (row.iconX == 0 || std::string(row.voice[0]) != "v_milka_01.ogg") continue;
          walker::Click(row.iconX + CHistory::kIconW / 2, row.iconY + CHistory::kIconH / 2);
          return true;
        }
        platform::test::MouseWheel(1);
        return false;
      }, "the row with Milka's first voice", 30);
      s.Do([](CGameApp&) {}, 10);
      s.Do([](CGameApp& app) {
        EXPECT_TRUE(Contains(app.GetGameMain().TakeRequests(), "PlaySystemSound 5 v_milka_01.ogg"))
            << "the icon plays the voice again";
        walker::RightClick();
      });
      s.Until([](CGameApp& app) { return !app.GetHistory().IsOpen() && walker::GameAtWholeMessage(app); },
              "the backlog leaves");
    });
    // A quick save, asked and answered; two messages on, a quick load brings it back.
    w.At(4, [&stored](Steps& s) {
      s.Do([&stored](CGameApp& app) {
        stored.quickSaved = PlaceOf(app);
        walker::Press(VK_F2);
      });
      s.Until(walker::QuestionShown, "the quick save question");
      s.Do([](CGameApp& app) {
        EXPECT_EQ(app.GetYesNo().GetType(), CYesNoManager::kQuestionQuickSave);
        walker::AnswerQuestion(true);
      }, 30);
      s.Until(walker::GameAtWholeMessage, "back at the message");
    });
    w.At(6, [&stored](Steps& s) {
      s.Do([](CGameApp&) { walker::Press(VK_F3); });
      s.Until(walker::QuestionShown, "the quick load question");
      s.Do([](CGameApp&) { walker::AnswerQuestion(true); }, 30);
      s.Until(walker::GameAtWholeMessage, "the quick save's message");
      s.Do([&stored](CGameApp& app) { ExpectSamePlace(PlaceOf(app), stored.quickSaved, "after the quick load"); }, 0);
    });
    // The right button hides the windows and a click shows them again; the menu the Escape
    // key opens closes with the right button.
    w.At(8, [](Steps& s) {
      s.Do([](CGameApp&) { walker::RightClick(); }, 10);
      s.Until([](CGameApp& app) { return app.GetGameMain().IsWindowHidden() != 0; }, "the windows hidden");
      s.Do([](CGameApp&) { walker::Click(400, 300); }, 10);
      s.Until([](CGameApp& app) { return app.GetGameMain().IsWindowHidden() == 0; }, "the windows shown again");
      s.Do([](CGameApp&) { walker::Press(VK_ESCAPE); }, 10);
      s.Until([](CGameApp& app) { return app.GetRightClickMenu().IsOpen() != 0; }, "the right-click menu");
      s.Do([](CGameApp&) { walker::RightClick(); }, 10);
      s.Until([](CGameApp& app) { return !app.GetRightClickMenu().IsOpen() && walker::GameAtWholeMessage(app); },
              "the menu closes");
    });
    // The configuration from the bar: the quick save's question switched off.
    w.At(9, [&stored](Steps& s) {
      s.Do([](CGameApp&) { platform::test::MouseMove(kBarConfigX, kBarConfigY); }, 5);
      s.Do([](CGameApp&) { walker::Click(kBarConfigX, kBarConfigY); });
      s.Until([](CGameApp& app) { return app.GetConfig().IsOpen() && app.GetConfig().GetState() == CConfig::kStateRunning && app.GetTaskList().Contains(&app.GetConfig()); },
              "the configuration opens from the bar");
      s.Do([](CGameApp& app) {
        const LayoutRow& r = app.GetConfig().GetRow(kQuickSaveConfirmRow);
        platform::test::MouseMove(r.X() + r.W() / 2, r.Y() + r.H() / 2);
      });
      s.Do([](CGameApp& app) {
        const LayoutRow& r = app.GetConfig().GetRow(kQuickSaveConfirmRow);
        walker::Click(r.X() + r.W() / 2, r.Y() + r.H() / 2);
      }, 5);
      s.Do([&stored](CGameApp& app) {
        stored.quickSaveConfirm = app.GetGameMain().GetSetting(kQuickSaveConfirmSetting);
        EXPECT_EQ(stored.quickSaveConfirm, 0) << "the toggle switched the quick save's question off";
        walker::RightClick();
      });
      s.Until([](CGameApp& app) { return !app.GetConfig().IsOpen() && walker::GameAtWholeMessage(app); },
              "the configuration leaves");
    });
    // A save through the screen (the S key), into an empty panel: asked, answered, written.
    w.At(10, [this, &stored](Steps& s) {
      s.Do([&stored](CGameApp& app) {
        stored.slotSaved = PlaceOf(app);
        walker::Press('S');
      });
      s.Until([](CGameApp& app) { return ScreenRunning(app, app.GetSaveLoad()); }, "the save screen");
      s.Do([](CGameApp&) { walker::Click(SlotX(kWalkSlot), SlotY(kWalkSlot)); }, 10);
      s.Until(walker::QuestionShown, "the save question");
      s.Do([](CGameApp& app) {
        EXPECT_EQ(app.GetYesNo().GetType(), CYesNoManager::kQuestionSaveEmpty);
        walker::AnswerQuestion(true);
      }, 30);
      s.Do([this](CGameApp&) {
        EXPECT_TRUE(Exists(kWalkSave));
        walker::RightClick();
      });
      s.Until(walker::GameAtWholeMessage, "back at the message");
    });
    // Back to the title (F7, asked), and the save loaded from the title's menu.
    w.At(11, [&stored](Steps& s) {
      s.Do([](CGameApp&) { walker::Press(VK_F7); });
      s.Until(walker::QuestionShown, "the title question");
      s.Do([](CGameApp&) { walker::AnswerQuestion(true); });
      s.Until(walker::TitleAtMenu, "the title's menu");
      s.Do([](CGameApp&) { walker::Press(VK_DOWN); }, 5);
      s.Do([](CGameApp& app) {
        EXPECT_EQ(app.GetTitle().GetSelection(), CTitle::kItemLoad);
        walker::Press(VK_RETURN);
      });
      s.Until([](CGameApp& app) { return ScreenRunning(app, app.GetSaveLoad()); }, "the load screen");
      s.Do([](CGameApp&) { walker::Click(SlotX(kWalkSlot), SlotY(kWalkSlot)); }, 10);
      s.Until(walker::QuestionShown, "the load question");
      s.Do([](CGameApp&) { walker::AnswerQuestion(true); }, 30);
      s.Until(walker::GameAtWholeMessage, "the saved message", 2400);
      s.Do([&stored](CGameApp& app) { ExpectSamePlace(PlaceOf(app), stored.slotSaved, "after the load"); }, 0);
    });
    // Back to the last choice from the route's first message: the after-school choice again.
    w.AfterChoice(2, [](Steps& s) {
      s.Do([](CGameApp&) { walker::Press(VK_BACK); });
      s.Until(walker::QuestionShown, "the last-choice question");
      s.Do([](CGameApp& app) {
        EXPECT_EQ(app.GetYesNo().GetType(), CYesNoManager::kQuestionLastChoice);
        walker::AnswerQuestion(true);
      }, 30);
      s.Until([](CGameApp& app) { return app.GetGameMain().IsChoiceActive() != 0; }, "the after-school choice again");
    });
  }
};

TEST_P(RouteWalkTest, FromTheTitleToTheEndingThenOnSkipThenReadBackByASecondRun) {
  if (!UseSampleGame() || !UseSampleMovies()) GTEST_SKIP() << "the sample data is not built";
  const walker::RoutePlan& plan = GetParam();
  const std::string route = plan.name;
  Stored stored;
  DWORD readTime = 0, skipTime = 0;
  std::set<std::pair<int, int>> waits;
  int readMessages = 0;
  {
    walker::RouteWalker w(plan);
    w.QueueTitle(walker::TitleAction::kNewGame);
    AddErrands(w, stored);
    bool endingSeen = false;
    w.OnMessage([&](CGameApp&, int n, const walker::SeenMessage& seen, Steps& s) {
      if (w.GetPace() != walker::Pace::kRead) return;
      std::string name;
      if (n == 0) name = "first-message";
      if (seen.text.find(plan.endingText) != std::string::npos) {
        name = route + "-ending";
        endingSeen = true;
      }
      if (seen.text.find(u8"遊んでくださって"_sj) != std::string::npos) name = "thanks";
      if (name.empty()) return;
      // A second after the message is whole, when its last characters have faded in.
      s.Do([](CGameApp&) {}, 30);
      s.Do([name](CGameApp& app) { CheckGolden(app, name); }, 0);
    });
    // The first menu; the read walk's end, after which the walk is played again on skip; the
    // skip walk's end, after which the quit question is answered.
    w.OnTitleMenu([&](CGameApp& app, int games, Steps& s) {
      if (games == 0) {
        s.Do([](CGameApp&) {}, 30);
        s.Do([](CGameApp& a) { CheckGolden(a, "title-menu"); }, 0);
      } else if (games == 1) {
        readTime = w.TextTime();
        readMessages = MessagesRead(KidokuFlags(app));
        w.SetPace(walker::Pace::kSkip);
        w.QueueTitle(walker::TitleAction::kNewGame);
      } else if (games == 2) {
        skipTime = w.TextTime() - readTime;
        stored.flags = KidokuFlags(app);
        w.QueueTitle(walker::TitleAction::kQuit);
      }
    });
    w.OnChoice([&](CGameApp&, int taken, Steps& s) {
      if (w.GetPace() != walker::Pace::kRead) return;
      // The map at lunch and the after-school choice (the lunch leaves nothing on the screen).
      if (taken > 1) return;
      const std::string name = taken == 0 ? "map-choice" : "after-school-choice";
      s.Do([name](CGameApp& app) { CheckGolden(app, name); }, 0);
    });
    GameRun run([&](CGameApp& app, int frame) { return w.Frame(app, frame); }, 15000);
    ASSERT_EQ(run.Run(), 1);
    EXPECT_FALSE(run.HitLimit());
    EXPECT_FALSE(w.Failed());
    EXPECT_EQ(w.GamesEnded(), 2);
    EXPECT_TRUE(endingSeen) << "the route's ending";
    waits = w.Waits();
    if (run.HitLimit() || w.Failed()) ADD_FAILURE() << "the last frame: " << w.LastState();
    std::printf("read %u ms, skip %u ms, frames %d, messages %zu, waits %zu, read flags %d\n", readTime, skipTime,
                run.Frames(), w.Messages().size(), waits.size(), readMessages);
  }
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
  EXPECT_EQ(ErrorLogText(), "");
  EXPECT_GT(readTime, 0u);
  EXPECT_LT(skipTime * 10, readTime) << "skip over read text is more than ten times faster";
  // Every message the walk stood at is marked read, and nothing else is.
  ASSERT_FALSE(stored.flags.empty()) << "no read-text table";
  for (const auto& [file, message] : waits) EXPECT_TRUE(IsRead(stored.flags, file, message)) << file << ":" << message;
  EXPECT_EQ(readMessages, static_cast<int>(waits.size())) << "messages marked read against the messages walked";
  EXPECT_EQ(MessagesRead(stored.flags), readMessages) << "the skip walk read nothing new";

  // A second run reads back what the first one stored: the settings, the read-text flags, the
  // quick save and the slot save, loaded from the title.
  Flags flagsRead;
  int quickSaveConfirm = -1;
  Place quickLoaded, slotLoaded;
  bool quickSaveAsked = true;
  {
    walker::RouteWalker w(plan);
    w.WatchOpening(false);
    w.OnTitleMenu([&](CGameApp& app, int games, Steps& s) {
      if (games > 0) return;
      flagsRead = KidokuFlags(app);
      quickSaveConfirm = app.GetGameMain().GetSetting(kQuickSaveConfirmSetting);
      LoadFromTitle(s, kQuickPage, 0);
      s.Do([&](CGameApp& a) { quickLoaded = PlaceOf(a); }, 0);
      BackToTitle(s);
      LoadFromTitle(s, 0, kWalkSlot);
      s.Do([&](CGameApp& a) {
        slotLoaded = PlaceOf(a);
        // The quick save's question was switched off by the first run.
        walker::Press(VK_F2);
      }, 30);
      s.Do([&](CGameApp& a) { quickSaveAsked = a.GetYesNo().IsOpen() != 0; }, 0);
      BackToTitle(s);
      s.Do([&w](CGameApp&) { w.QueueTitle(walker::TitleAction::kQuit); }, 0);
    });
    GameRun run([&](CGameApp& app, int frame) { return w.Frame(app, frame); }, 6000);
    ASSERT_EQ(run.Run(), 1);
    EXPECT_FALSE(run.HitLimit());
    EXPECT_FALSE(w.Failed()) << w.LastState();
    EXPECT_EQ(w.QuestionsAnswered(), std::vector<std::string>{"0"}) << "only the quit question, answered yes";
  }
  EXPECT_EQ(flagsRead, stored.flags) << "kidoku.dat read back";
  EXPECT_EQ(quickSaveConfirm, stored.quickSaveConfirm) << "option.dat read back";
  ExpectSamePlace(quickLoaded, stored.quickSaved, "the quick save loaded by the second run");
  ExpectSamePlace(slotLoaded, stored.slotSaved, "the slot save loaded by the second run");
  EXPECT_FALSE(quickSaveAsked);
  EXPECT_TRUE(Exists("save/save97.sav")) << "the second run's quick save, after the first run's save96.sav";
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
  EXPECT_EQ(ErrorLogText(), "");
}


INSTANTIATE_TEST_SUITE_P(Routes, RouteWalkTest, ::testing::ValuesIn(walker::SampleRoutes()),
                         [](const ::testing::TestParamInfo<walker::RoutePlan>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
