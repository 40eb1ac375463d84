/*
 * Drives CGameMain through the starts and ends of a game, its sub-scripts, demo, screens and title
 * return, and checks the state left behind: mode, script name and position, task list, variables
 * and saved files. One fixture runs without a display, so a call's result can be checked straight
 * after it. The other steps the task list frame by frame on an 800 by 600 back buffer with a clock
 * moved by hand, which makes fades measurable in frames. Both build their archives in a fixture
 * folder and tear the game down before the app that owns it. Tasks killed by a call stay visible
 * until the list is swept, so the checks sweep first or run frames.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/CDraw.h"
#include "framework/task/CTaskList.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/save/SaveNames.h"
#include "game/testing/SceneTestApp.h"
#include "game/testing/ScriptArchiveApp.h"
#include "game/testing/WindowTextString.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/base/TestMode.h"
#include "scene/movie/CMovieDxShow.h"
#include "screens/config/CConfig.h"
#include "screens/saveload/CSaveLoad.h"
#include "screens/title/CTitle.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

// The starting values matter to the tests: local starts at 3 and G_global at 1, so a reset can be
// told from a value that was kept. The scene variables accept 0 to 10, which leaves room for the
// marker value 7 used below.
const char kVariables[] =
    "type,name,value,min,max\r\n"
    "INT,local,3,0,100\r\n"
    "INT,G_global,1,0,100\r\n"
    "INT,g_scene_mode,0,0,10\r\n"
    "INT,g_scene_page,0,0,10\r\n"
    "INT,g_scene_no,0,0,10\r\n"
    "STR,DATE,\r\n";

// main.txt is the script a new game opens. map.txt carries the label [top], while nolabel.txt has
// only [elsewhere], so it can be opened but has no place to start from.
GameArchiveFixture::Members Scripts() {
  return {
      {"main.txt", GameArchiveFixture::ToBytes("first<KW>\r\nsecond<KW>\r\n")},
      {"map.txt", GameArchiveFixture::ToBytes("[top]\r\nmap<KW>\r\n")},
      {"nolabel.txt", GameArchiveFixture::ToBytes("[elsewhere]\r\nmap<KW>\r\n")},
  };
}

// Fixture without a display. The game is listed as soon as it starts here, so screens can be
// opened right after StartGame, which the start fade of the display fixture refuses.
class GameStartTest : public ::testing::Test {
 protected:
  // Test mode goes on before the app is built, and the data archive must be written before it is
  // opened and read. A failed ASSERT here makes gtest skip the test body but still run TearDown,
  // which needs m_app to be set.
  void SetUp() override {
    platform::test::Enable();
    m_app = std::make_unique<ScriptArchiveApp>(Scripts());
    ASSERT_TRUE(m_app->IsOpen());
    const GameArchiveFixture& folder = m_app->Folder();
    ASSERT_TRUE(folder.WriteArchive("dat.arc", {{"variable.csv", GameArchiveFixture::ToBytes(kVariables)}}));
    ASSERT_EQ(App().OpenArchive(CGameApp::kDataArchive, App().GetMainArchivePath(CGameApp::kDataArchive).c_str(),
                                archive_keys::kArchiveKey),
              1);
    ASSERT_EQ(Variables().Load("variable.csv"), 1);
  }
  // The game is torn down first because Main() reaches it through m_app, which the next step
  // destroys. Test mode is left on until the app is gone.
  void TearDown() override {
    Main().Teardown();
    m_app.reset();
    platform::test::Enable(false);
  }
  CGameApp& App() { return m_app->App(); }
  CGameMain& Main() { return App().GetGameMain(); }
  CVariableManager& Variables() { return App().GetVariableManager(); }
  // Sweeps the whole list before looking, so a task that was killed but not yet removed counts as
  // absent. The call therefore changes the list as well as reading it.
  int Listed(const CTask* task) {
    App().GetTaskList().SweepKilled();
    return App().GetTaskList().Contains(task);
  }

  std::unique_ptr<ScriptArchiveApp> m_app;
};

// Changes a local, a global and a scene variable, then starts a new game: 77 has to fall back to
// the table's 3, while the global's 42 has to survive.
TEST_F(GameStartTest, ANewGameResetsLocalsKeepsGlobalsAndDeletesTheChoiceSave) {
  ASSERT_EQ(Variables().SetNumber("G_global", 42, 0), 1);
  // Stores 42 on disk as well, so the value in memory and the one in option.dat agree when the
  // game starts, and the check holds whichever of them the start keeps.
  ASSERT_EQ(Main().SaveSystemData("option.dat"), 1);
  ASSERT_EQ(Variables().SetNumber("local", 77, 0), 1);
  ASSERT_EQ(Variables().SetNumber("g_scene_mode", 1, 0), 1);
  std::filesystem::create_directories(m_app->Folder().HostPath("save"));
  m_app->Folder().WriteFile("save/save_sel.sav", {1, 2, 3});
  // Proves the file was there beforehand; without this the later check for its absence would pass
  // even if it had never been written.
  ASSERT_TRUE(std::filesystem::exists(m_app->Folder().HostPath("save/save_sel.sav")));

  ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
  EXPECT_EQ(Variables().GetNumber("local"), 3);
  EXPECT_EQ(Variables().GetNumber("G_global"), 42);
  EXPECT_EQ(Variables().GetNumber("g_scene_mode"), 0);
  EXPECT_FALSE(std::filesystem::exists(m_app->Folder().HostPath("save/save_sel.sav")));
  EXPECT_EQ(Main().GetGameMode(), CGameMain::kModeNormal);
  EXPECT_STREQ(Main().GetScript().name, "main.txt");
}

// Counts the image and zoom objects to show that a second Init replaces them: adding would give
// twice the start constants. Teardown is called before a game, after one and once more on the
// emptied state, and each time has to leave no game started.
TEST_F(GameStartTest, InitRunTwiceRemakesRatherThanAddsAndTeardownIsSafeWithoutAGame) {
  Main().Teardown();
  EXPECT_EQ(Main().IsGameStarted(), 0);
  ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
  ASSERT_EQ(Main().Init(nullptr), 1);
  EXPECT_EQ(Main().GetImageObjectCount(), CGameMain::kStartImageObjects);
  EXPECT_EQ(Main().GetZoomObjectCount(), CGameMain::kStartZoomObjects);
  Main().Teardown();
  EXPECT_EQ(Main().GetImageObjectCount(), 0);
  EXPECT_EQ(Main().GetZoomObjectCount(), 0);
  EXPECT_EQ(Main().GetSceneCache()->GetSurface(), nullptr);
  Main().Teardown();
  EXPECT_EQ(Main().IsGameStarted(), 0);
}

// ReturnToTitle is called in both states. Without a game it only has to list the title; with one
// it must also take the game off the list and drop its image objects.
TEST_F(GameStartTest, AReturnOverTheTitleKeepsItsMusicAndOneFromAGameTearsTheGameDown) {
  // No game: nothing is torn down and the title's music plays on.
  Main().ReturnToTitle();
  EXPECT_EQ(Listed(&App().GetTitle()), 1);
  EXPECT_EQ(Main().IsGameStarted(), 0);

  ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
  EXPECT_EQ(Main().GetImageObjectCount(), CGameMain::kStartImageObjects);
  Main().ReturnToTitle();
  EXPECT_EQ(Main().IsGameStarted(), 0);
  EXPECT_EQ(Listed(&Main()), 0);
  EXPECT_EQ(Listed(&App().GetTitle()), 1);
  EXPECT_EQ(Main().GetImageObjectCount(), 0);
}

// Each mode has to set g_scene_mode to the value in its row and g_scene_page to 0. The sub-script
// mode is checked apart because it must write neither.
TEST_F(GameStartTest, TheSceneVariablesFollowTheGameMode) {
  struct Case {
    int mode;
    int sceneMode;
  } cases[] = {{CGameMain::kModeNormal, 0},    {CGameMain::kModeGalleryReplay, 0}, {CGameMain::kModeMusicRoom, 1},
               {CGameMain::kModeMovieExtras, 1}, {CGameMain::kModeDemo, 1}};
  for (const Case& c : cases) {
    // 7 is neither 0 nor 1, so the checks can pass only if SetGameMode really wrote the variables;
    // a leftover from the row before would hide a missing write.
    Variables().SetNumber("g_scene_mode", 7, 0);
    Variables().SetNumber("g_scene_page", 7, 0);
    Main().SetGameMode(c.mode);
    EXPECT_EQ(Main().GetGameMode(), c.mode);
    EXPECT_EQ(Variables().GetNumber("g_scene_mode"), c.sceneMode) << c.mode;
    EXPECT_EQ(Variables().GetNumber("g_scene_page"), 0) << c.mode;
  }
  // The sub-script's mode leaves them as they are.
  Variables().SetNumber("g_scene_mode", 7, 0);
  Main().SetGameMode(CGameMain::kModeSubScriptPlay);
  EXPECT_EQ(Variables().GetNumber("g_scene_mode"), 7);
}

// map.txt exists, so the refusal comes from the failed save alone. Entering must give up before it
// touches the mode, the script, the position or the image objects.
TEST_F(GameStartTest, ASubScriptWhoseStoryCannotBePutAsideLeavesThePlayerWhereTheyWere) {
  ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
  // A new game stands at position 0, so 9 tells a story left in place from one that was started
  // again.
  Main().SetScriptPosition(9);
  // special.sav cannot be written where a folder of that name stands.
  std::filesystem::create_directories(m_app->Folder().HostPath("save/special.sav"));
  EXPECT_EQ(Main().EnterSubScript("map.txt"), 0);
  EXPECT_EQ(Main().GetGameMode(), CGameMain::kModeNormal);
  EXPECT_STREQ(Main().GetScript().name, "main.txt");
  EXPECT_EQ(Main().GetScriptPosition(), 9);
  EXPECT_EQ(Main().GetImageObjectCount(), CGameMain::kStartImageObjects);
  EXPECT_NE(m_app->ErrorLog().find("special.sav"), std::string::npos);
}

// The missing script has to be noticed before the story is saved, which is why special.sav must
// not exist afterwards. The second half uses a script that does exist, so there only the demo mode
// can be the cause of the refusal.
TEST_F(GameStartTest, ASubScriptThatIsNotThereIsNotEnteredAndPutsNothingAside) {
  ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
  Main().SetScriptPosition(9);
  EXPECT_EQ(Main().EnterSubScript("nomap.txt"), 0);
  EXPECT_EQ(Main().GetGameMode(), CGameMain::kModeNormal);
  EXPECT_STREQ(Main().GetScript().name, "main.txt");
  EXPECT_EQ(Main().GetScriptPosition(), 9);
  EXPECT_FALSE(std::filesystem::exists(m_app->Folder().HostPath("save/special.sav")));
  EXPECT_NE(m_app->ErrorLog().find("nomap.txt"), std::string::npos);
  // Outside normal play there is no story to put aside.
  Main().SetGameMode(CGameMain::kModeDemo);
  EXPECT_EQ(Main().EnterSubScript("map.txt"), 0);
  EXPECT_EQ(Main().GetGameMode(), CGameMain::kModeDemo);
  EXPECT_STREQ(Main().GetScript().name, "main.txt");
}

// This failure comes later than a missing script: nolabel.txt is found, but the label is not. The
// story has to be back at main.txt, position 9, with the game still started.
TEST_F(GameStartTest, ASubScriptWithoutItsLabelGivesTheStoryBack) {
  ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
  Main().SetScriptPosition(9);
  EXPECT_EQ(Main().EnterSubScript("nolabel.txt"), 0);
  EXPECT_EQ(Main().GetGameMode(), CGameMain::kModeNormal);
  EXPECT_STREQ(Main().GetScript().name, "main.txt");
  EXPECT_EQ(Main().GetScriptPosition(), 9);
  EXPECT_EQ(Main().IsGameStarted(), 1);
}

// The ask count separates a refused request, which leaves it at 0, from one that put the question,
// which raises it to 1.
TEST_F(GameStartTest, TheTitleCommandAsksOnlyDuringAGame) {
  // On the title there is no game to leave: nothing is asked and nothing is left pending.
  EXPECT_EQ(Main().RequestTitleReturn(), 0);
  EXPECT_EQ(App().GetYesNo().GetAskCount(), 0);
  EXPECT_EQ(Main().IsTitleReturnPending(), 0);
  ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
  EXPECT_EQ(Main().RequestTitleReturn(), 1);
  EXPECT_EQ(App().GetYesNo().GetAskCount(), 1);
  EXPECT_EQ(Main().IsTitleReturnPending(), 1);
}

// A screen is refused only for a wait of 1 with a loop of 0. A looping movie would never end by
// itself, so the row with 1 and 1 opens screens like the row without a wait. The streamed pair
// names the failing row, for example 10.
TEST_F(GameStartTest, NoScreenOpensOverAMovieThatIsWaitedForAndDoesNotLoop) {
  ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
  struct Case {
    int wait;
    int loop;
    int opens;
  } cases[] = {{0, 0, 1}, {1, 0, 0}, {1, 1, 1}};
  for (const Case& c : cases) {
    Main().SetMovieWait(c.wait);
    App().GetMovie().SetLoop(c.loop);
    EXPECT_EQ(Main().OpenConfig(), c.opens) << c.wait << c.loop;
    EXPECT_EQ(Main().OpenSaveMenu(), c.opens) << c.wait << c.loop;
    // An opened screen ended the game task: both go, and the game is listed again.
    App().GetSaveLoad().Terminate();
    App().GetTaskList().SweepKilled();
    // In the refused row no screen took the game's place and it is still listed, so OnResume is
    // called only where the game is missing. The right-click menu is then tried from the same
    // state in each row.
    if (!App().GetTaskList().Contains(&Main())) Main().OnResume();
    EXPECT_EQ(Main().OpenRightClickMenu(), c.opens) << c.wait << c.loop;
  }
  // The last row leaves the wait at 1, so it is cleared before the fixture tears the game down.
  Main().SetMovieWait(0);
}

// The record names map.txt as the return point while main.txt is the open script. Ending the demo
// must therefore land in map.txt, not in the script that was open before, and restore the music
// room mode rather than the normal one.
TEST_F(GameStartTest, ADemoRecordsItsReturnPointAndEndsThereInTheModeBefore) {
  ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
  Main().SetGameMode(CGameMain::kModeMusicRoom);
  ASSERT_EQ(Main().StartDemo(2, "map.txt", "top"), 1);
  EXPECT_EQ(Main().GetGameMode(), CGameMain::kModeDemo);
  EXPECT_EQ(Main().IsDemoPending(), 1);
  EXPECT_EQ(Main().GetDemoRecord().number, 2);
  EXPECT_EQ(Variables().GetNumber("g_scene_mode"), 1);
  ASSERT_EQ(Main().EndDemo(), 1);
  EXPECT_EQ(Main().GetGameMode(), CGameMain::kModeMusicRoom);
  EXPECT_EQ(Main().IsDemoPending(), 0);
  EXPECT_STREQ(Main().GetScript().name, "map.txt");
  EXPECT_EQ(Main().GetDemoRecord().active, 0);
}

// Runs the same sequence for each screen through a member pointer that opens it and a function
// that finds its task. Save and load share one task object, so their rows differ only in the call
// that opens it.
TEST_F(GameStartTest, TheReturnToTheTitleEndsTheConfigurationAndSaveScreensWithoutResumingTheGame) {
  struct Case {
    const char* screen;
    int (CGameMain::*open)();
    CTask* (*task)(CGameApp&);
  } cases[] = {
      {"configuration", &CGameMain::OpenConfig, [](CGameApp& app) -> CTask* { return &app.GetConfig(); }},
      {"save", &CGameMain::OpenSaveMenu, [](CGameApp& app) -> CTask* { return &app.GetSaveLoad(); }},
      {"load", &CGameMain::OpenLoadMenu, [](CGameApp& app) -> CTask* { return &app.GetSaveLoad(); }},
  };
  for (const Case& c : cases) {
    // Each row needs its own start, because the return to the title at the end of the row before
    // has ended the game.
    ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1) << c.screen;
    ASSERT_EQ((Main().*c.open)(), 1) << c.screen;
    ASSERT_EQ(Listed(c.task(App())), 1) << c.screen;
    ASSERT_EQ(Listed(&Main()), 0) << c.screen;
    ASSERT_EQ(Main().ReturnToTitle(), 1) << c.screen;
    EXPECT_EQ(App().GetConfig().IsOpen(), 0) << c.screen;
    EXPECT_EQ(App().GetSaveLoad().IsOpen(), 0) << c.screen;
    EXPECT_EQ(Listed(c.task(App())), 0) << c.screen;
    // Nobody was resumed: the torn-down game stays out of the list under the title.
    EXPECT_EQ(Listed(&Main()), 0) << c.screen;
    EXPECT_EQ(Listed(&App().GetTitle()), 1) << c.screen;
  }
}

// Calls the question directly, without the check for a running game that the title command makes,
// and expects the same pending state and a single question.
TEST_F(GameStartTest, TheTitleReturnQuestionIsAskedOnceAndLeftPending) {
  ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
  EXPECT_EQ(Main().AskTitleReturn(), 1);
  EXPECT_EQ(Main().IsTitleReturnPending(), 1);
  EXPECT_EQ(App().GetYesNo().GetAskCount(), 1);
}

// The sub-script's road through the running game, frame by frame on a display: the story
// shows red at its first message, the map shows blue, and the map's TitleReturn brings the
// story back at the same message through the 1000 ms fade.
class SubScriptTest : public ::testing::Test {
 protected:
  // The scene app is built with the two pictures, and the scripts then go into an archive of their
  // own that is opened afterwards. The back buffer is created last, and in system memory, because
  // the tests read its pixels.
  void SetUp() override {
    m_scene = std::make_unique<scene_test::SceneApp>(
        8888, scene_test::Members{{"red.png", scene_test::ShapePng(800, 600, {0xFF, 0, 0})},
                                  {"blue.png", scene_test::ShapePng(800, 600, {0, 0, 0xFF})}});
    ASSERT_TRUE(m_scene->IsOpen());
    ASSERT_TRUE(m_scene->Folder().WriteArchive(
        "msg.arc",
        {{"main.txt", GameArchiveFixture::ToBytes("<ImageLoad 0,red.png>\r\n<Update Cross,100>\r\n"
                                                  "first<KW>\r\nsecond<KW>\r\n")},
         {"map.txt", GameArchiveFixture::ToBytes("[top]\r\n<ImageLoad 0,blue.png>\r\n<Update Cross,100>\r\n"
                                                 "map<KW>\r\n<TitleReturn>\r\nnever<KW>\r\n")}}));
    ASSERT_EQ(App().OpenArchive(CGameApp::kScriptArchive, App().GetMainArchivePath(CGameApp::kScriptArchive).c_str(),
                                archive_keys::kArchiveKey),
              1);
    // The length leaves out the NUL that ends the array, so the table is read as text only.
    App().GetVariableManager().LoadFromMemory(kVariables, sizeof kVariables - 1);
    Main().SetDefaultSettings();
    ASSERT_EQ(App().GetDraw().GetBackBuffer()->Create(800, 600, DDSCAPS_SYSTEMMEMORY), 0);
  }
  // The tasks are removed before the back buffer is released, so none is left listed that could
  // draw on it, and the app goes last because the other steps reach their objects through it.
  void TearDown() override {
    Main().Teardown();
    App().GetTaskList().RemoveAll();
    App().GetDraw().GetBackBuffer()->Release();
    m_scene.reset();
  }
  CGameApp& App() { return m_scene->App(); }
  CGameMain& Main() { return m_scene->Main(); }
  // One frame is 33 ms of the test clock and two phases of the task list. The sweep between them
  // keeps a task killed in phase 0 from running in phase 1.
  void Frame() {
    platform::test::AdvanceClock(33);
    CTaskList& tasks = App().GetTaskList();
    tasks.RunPhase(0);
    tasks.SweepKilled();
    tasks.RunPhase(1);
    tasks.SweepKilled();
  }
  // Frames until the game runs and waits for a click on the text, all of it shown, and then
  // until the screen has settled (the game's fade-in over the screen as it was is over).
  bool RunToMessage(const std::string& text) {
    // Gives up after 200 frames, 6.6 seconds of the clock, so a script that hangs fails the test
    // instead of blocking it. The text has to match in full, including earlier messages still
    // shown, as in first|second.
    for (int i = 0; i < 200; ++i) {
      Frame();
      // The state may be null while no text is shown. All characters are out once revealIndex
      // reaches count: with 5 characters, 4 is not enough and 5 is.
      const WindowTextState* shown = Main().GetWindowText(-1);
      if (App().GetTaskList().Contains(&Main()) && Main().IsClickWait() && shown &&
          shown->revealIndex > shown->count - 1 && WindowTextString(shown) == text) {
        // 40 frames are 1320 ms, longer than the 1000 ms fade, so the pixel read afterwards
        // belongs to the settled scene.
        for (int settle = 0; settle < 40; ++settle) Frame();
        return true;
      }
    }
    return false;
  }
  // One pixel is enough to tell the scenes apart, as red and blue each fill the screen. The value
  // has red in bits 16 to 23 and blue in the lowest byte.
  uint32_t Screen() { return scene_test::Pixel(*App().GetDraw().GetBackBuffer(), 400, 100); }

  std::unique_ptr<scene_test::SceneApp> m_scene;
};

TEST_F(SubScriptTest, TheMapsTitleReturnBringsTheStoryBackAtTheSameMessageWithTheFade) {
  ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
  ASSERT_TRUE(RunToMessage("first"));
  EXPECT_EQ(Screen(), 0xFF0000u);
  // Kept to show later that the story returns to this very message.
  const int position = Main().GetScriptPosition();

  // What the map command does in normal play.
  ASSERT_EQ(Main().EnterSubScript("map.txt"), 1);
  EXPECT_EQ(Main().GetGameMode(), CGameMain::kModeSubScriptPlay);
  EXPECT_TRUE(std::filesystem::exists(m_scene->Folder().HostPath("save/special.sav")));
  // Saving is refused while the story is put aside.
  EXPECT_EQ(Main().Save("save1.sav"), 0);
  ASSERT_TRUE(RunToMessage("map"));
  EXPECT_STREQ(Main().GetScript().name, "map.txt");
  EXPECT_EQ(Screen(), 0x0000FFu);

  // The click ends the wait at the map's message, so the script runs on to TitleReturn. The text
  // after that command must not be reached.
  Main().SetLeftClick(0);
  // Stops at the frame in which the mode changes, so that the fade is measured from its beginning.
  for (int i = 0; i < 10 && Main().GetGameMode() == CGameMain::kModeSubScriptPlay; ++i) Frame();
  // The story is back under the fade: mode, script, position and its text, waiting.
  EXPECT_EQ(Main().GetGameMode(), CGameMain::kModeNormal);
  EXPECT_STREQ(Main().GetScript().name, "main.txt");
  EXPECT_EQ(Main().GetScriptPosition(), position);
  EXPECT_EQ(WindowTextString(Main().GetWindowText(-1)), "first");
  EXPECT_EQ(Main().IsClickWait(), 1);
  // The fade runs from the map to the story over about 765 ms of the clock.
  int mixed = 0;
  int frames = 0;
  // Counts frames until the pixel is pure red; the limit of 60 ends the loop if the fade never
  // finishes.
  while (Screen() != 0xFF0000u && frames < 60) {
    const uint32_t pixel = Screen();
    // A frame counts as mixed when red and blue are both above 0x20: 0x800080 counts, while a
    // pixel close to either end of the fade does not.
    if ((pixel >> 16) > 0x20 && (pixel & 0xFF) > 0x20) ++mixed;
    Frame();
    ++frames;
  }
  EXPECT_EQ(Screen(), 0xFF0000u);
  EXPECT_GE(mixed, 15) << "frames of the fade that showed both scenes";
  // 765 ms at 33 ms a frame is a little over 23 frames; 20 to 28 allows for rounding at both ends.
  EXPECT_GE(frames, 20);
  EXPECT_LE(frames, 28);
  // The story goes on from its message.
  Main().SetLeftClick(0);
  ASSERT_TRUE(RunToMessage("first|second"));
  EXPECT_STREQ(Main().GetScript().name, "main.txt");
}

// With special.sav removed behind the game's back, TitleReturn has no story to restore. The game
// must then end at the title and name the file in the error log, rather than go on in the map.
TEST_F(SubScriptTest, AMapWhoseStoryCannotBeReadBackEndsAtTheTitle) {
  ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
  ASSERT_TRUE(RunToMessage("first"));
  ASSERT_EQ(Main().EnterSubScript("map.txt"), 1);
  ASSERT_TRUE(RunToMessage("map"));
  std::filesystem::remove(m_scene->Folder().HostPath("save/special.sav"));
  Main().SetLeftClick(0);
  for (int i = 0; i < 10 && Main().IsGameStarted(); ++i) Frame();
  EXPECT_EQ(Main().IsGameStarted(), 0);
  EXPECT_EQ(App().GetTaskList().Contains(&App().GetTitle()), 1);
  std::ifstream log(m_scene->Folder().HostPath("GameErrorLog.txt"), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("special.sav"), std::string::npos);
}

// The game's own start on a display: its scene fades in before the script runs.
using GameStartFadeTest = SubScriptTest;

// The game task is kept off the list while the start fade runs. That is how the test sees the
// fade, and why the script position must stay at 0 and both screens must be refused.
TEST_F(GameStartFadeTest, ANewGameFadesInBeforeItsScriptRunsAndNoScreenOpensOverTheFade) {
  ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
  App().GetTaskList().SweepKilled();
  EXPECT_EQ(App().GetTaskList().Contains(&Main()), 0);
  EXPECT_EQ(Main().OpenSaveMenu(), 0);
  EXPECT_EQ(Main().OpenConfig(), 0);
  int frames = 0;
  while (!App().GetTaskList().Contains(&Main()) && frames < 60) {
    // Nothing of the script has run under the fade.
    EXPECT_EQ(Main().GetScriptPosition(), 0) << frames;
    Frame();
    ++frames;
  }
  // About 765 ms of the clock at 33 ms a frame.
  EXPECT_GE(frames, 20);
  EXPECT_LE(frames, 28);
  EXPECT_EQ(App().GetSaveLoad().IsOpen(), 0);
  EXPECT_EQ(App().GetConfig().IsOpen(), 0);
  ASSERT_TRUE(RunToMessage("first"));
  EXPECT_EQ(Screen(), 0xFF0000u);
}

// Three frames, about 99 ms, put the return in the middle of the fade, before the game has been
// listed.
TEST_F(GameStartFadeTest, AReturnToTheTitleUnderTheStartFadeLeavesTheGameEnded) {
  ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
  for (int i = 0; i < 3; ++i) Frame();
  ASSERT_EQ(App().GetTaskList().Contains(&Main()), 0);
  ASSERT_EQ(Main().ReturnToTitle(), 1);
  // The fade's end would have listed the torn-down game again under the title.
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_EQ(App().GetTaskList().Contains(&Main()), 0);
  EXPECT_EQ(Main().IsGameStarted(), 0);
  EXPECT_EQ(App().GetTaskList().Contains(&App().GetTitle()), 1);
}

// Plays to the second message, saves and ends the game, then starts it from that save. The second
// argument of StartGame names the save; null, as elsewhere, begins a new game.
TEST_F(GameStartFadeTest, AGameStartedWithASaveGoesOnFromItAndOneThatCannotBeLoadedStartsNothing) {
  ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
  ASSERT_TRUE(RunToMessage("first"));
  Main().SetLeftClick(0);
  ASSERT_TRUE(RunToMessage("first|second"));
  const int position = Main().GetScriptPosition();
  // A new game also stands at 0, so a saved position of 0 could not show that the save was used.
  ASSERT_GT(position, 0);
  ASSERT_EQ(Main().Save("save1.sav"), 1);
  Main().EndGame();

  const std::filesystem::path folder = m_scene->Folder().HostPath("save");
  // The unnamed stream is destroyed at the end of the statement, so the file is written and closed
  // before StartGame has to delete it.
  std::ofstream(folder / save_names::kSelection, std::ios::binary) << "x";
  ASSERT_EQ(Main().StartGame(nullptr, "save1.sav"), 1);
  EXPECT_EQ(Main().IsGameStarted(), 1);
  EXPECT_STREQ(Main().GetScript().name, "main.txt");
  EXPECT_EQ(Main().GetScriptPosition(), position);
  EXPECT_FALSE(std::filesystem::exists(folder / save_names::kSelection));
  // The loaded scene fades in like a new one, and the game waits at the saved message.
  App().GetTaskList().SweepKilled();
  EXPECT_EQ(App().GetTaskList().Contains(&Main()), 0);
  ASSERT_TRUE(RunToMessage("first|second"));
  EXPECT_EQ(Main().GetScriptPosition(), position);
  Main().EndGame();

  // A file cut short and one that is not there: refused, with nothing left started or listed.
  std::filesystem::copy_file(folder / "save1.sav", folder / "save2.sav");
  // One byte less is the smallest cut and leaves the beginning of the file intact, so the load
  // must notice the missing end.
  std::filesystem::resize_file(folder / "save2.sav", std::filesystem::file_size(folder / "save1.sav") - 1);
  for (const char* name : {"save2.sav", "save9.sav"}) {
    EXPECT_EQ(Main().StartGame(nullptr, name), 0) << name;
    EXPECT_EQ(Main().IsGameStarted(), 0) << name;
    App().GetTaskList().SweepKilled();
    EXPECT_EQ(App().GetTaskList().Contains(&Main()), 0) << name;
    EXPECT_EQ(Main().GetImageObjectCount(), 0) << name;
    // 30 frames are 990 ms, longer than a start fade, so a fade begun by the refused start would
    // have listed the game by now.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(App().GetTaskList().Contains(&Main()), 0) << name;
  }
}

}  // namespace
