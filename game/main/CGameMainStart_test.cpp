#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/task/CTaskList.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/testing/ScriptArchiveApp.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/base/TestMode.h"
#include "scene/movie/CMovieDxShow.h"
#include "screens/saveload/CSaveLoad.h"
#include "screens/title/CTitle.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

const char kVariables[] =
    "type,name,value,min,max\r\n"
    "INT,local,3,0,100\r\n"
    "INT,G_global,1,0,100\r\n"
    "INT,g_scene_mode,0,0,10\r\n"
    "INT,g_scene_page,0,0,10\r\n"
    "INT,g_scene_no,0,0,10\r\n"
    "STR,DATE,\r\n";

GameArchiveFixture::Members Scripts() {
  return {
      {"main.txt", GameArchiveFixture::ToBytes("first<KW>\r\nsecond<KW>\r\n")},
      {"map.txt", GameArchiveFixture::ToBytes("[top]\r\nmap<KW>\r\n")},
  };
}

class GameStartTest : public ::testing::Test {
 protected:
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
  void TearDown() override {
    Main().Teardown();
    m_app.reset();
    platform::test::Enable(false);
  }
  CGameApp& App() { return m_app->App(); }
  CGameMain& Main() { return App().GetGameMain(); }
  CVariableManager& Variables() { return App().GetVariableManager(); }
  int Listed(const CTask* task) {
    App().GetTaskList().SweepKilled();
    return App().GetTaskList().Contains(task);
  }

  std::unique_ptr<ScriptArchiveApp> m_app;
};

TEST_F(GameStartTest, ANewGameResetsLocalsKeepsGlobalsAndDeletesTheChoiceSave) {
  ASSERT_EQ(Variables().SetNumber("G_global", 42, 0), 1);
  ASSERT_EQ(Main().SaveSystemData("option.dat"), 1);
  ASSERT_EQ(Variables().SetNumber("local", 77, 0), 1);
  ASSERT_EQ(Variables().SetNumber("g_scene_mode", 1, 0), 1);
  std::filesystem::create_directories(m_app->Folder().HostPath("save"));
  m_app->Folder().WriteFile("save/save_sel.sav", {1, 2, 3});
  ASSERT_TRUE(std::filesystem::exists(m_app->Folder().HostPath("save/save_sel.sav")));

  ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
  EXPECT_EQ(Variables().GetNumber("local"), 3);
  EXPECT_EQ(Variables().GetNumber("G_global"), 42);
  EXPECT_EQ(Variables().GetNumber("g_scene_mode"), 0);
  EXPECT_FALSE(std::filesystem::exists(m_app->Folder().HostPath("save/save_sel.sav")));
  EXPECT_EQ(Main().GetGameMode(), CGameMain::kModeNormal);
  EXPECT_STREQ(Main().GetScript().name, "main.txt");
}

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

TEST_F(GameStartTest, TheSceneVariablesFollowTheGameMode) {
  struct Case {
    int mode;
    int sceneMode;
  } cases[] = {{CGameMain::kModeNormal, 0},    {CGameMain::kModeGalleryReplay, 0}, {CGameMain::kModeMusicRoom, 1},
               {CGameMain::kModeMovieExtras, 1}, {CGameMain::kModeDemo, 1}};
  for (const Case& c : cases) {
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

TEST_F(GameStartTest, ASubScriptWhoseStoryCannotBePutAsideLeavesThePlayerWhereTheyWere) {
  ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
  Main().SetScriptPosition(9);
  EXPECT_EQ(Main().EnterSubScript("map.txt"), 0);
  EXPECT_EQ(Main().GetGameMode(), CGameMain::kModeNormal);
  EXPECT_STREQ(Main().GetScript().name, "main.txt");
  EXPECT_EQ(Main().GetScriptPosition(), 9);
  EXPECT_NE(m_app->ErrorLog().find("special.sav"), std::string::npos);
}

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
    if (!App().GetTaskList().Contains(&Main())) Main().OnResume();
    EXPECT_EQ(Main().OpenRightClickMenu(), c.opens) << c.wait << c.loop;
  }
  Main().SetMovieWait(0);
}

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

TEST_F(GameStartTest, TheTitleReturnQuestionIsAskedOnceAndLeftPending) {
  ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
  EXPECT_EQ(Main().AskTitleReturn(), 1);
  EXPECT_EQ(Main().IsTitleReturnPending(), 1);
  EXPECT_EQ(App().GetYesNo().GetAskCount(), 1);
}

}  // namespace
