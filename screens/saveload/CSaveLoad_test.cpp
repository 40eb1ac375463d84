/*
 * Pins down how the save/load screen names its files, bounds its stored position, opens, leaves
 * and hands over a load. The first two tests call static functions and need no application. The
 * others share a fixture that builds an application in test mode, so settings, dialog and task
 * list are real objects the test can set and read. Where the screen is opened, a counting owner
 * shows whether its completion ran.
 */
#include "screens/saveload/CSaveLoad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/main/CGameMain.h"
#include "game/testing/ScriptArchiveApp.h"
#include "platform/base/TestMode.h"
#include "platform/window/Window.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

TEST(CSaveLoadNames, SlotIOfPagePIsSaveNumberEightPPlusI) {
  // The number is page * 8 + slot, as in 3 * 8 + 5 = 29; the two cases of page 12 give 96 and 103,
  // the ends of the quick saves.
  const struct {
    int page, slot;
    const char* name;
  } cases[] = {{0, 0, "save0.sav"}, {3, 5, "save29.sav"}, {11, 7, "save95.sav"}, {12, 0, "save96.sav"},
               {12, 7, "save103.sav"}};
  for (const auto& c : cases) EXPECT_EQ(CSaveLoad::SlotFileName(c.page, c.slot), c.name) << c.page << "/" << c.slot;
}

TEST(CSaveLoadNames, StoredPagesAndSlotsAreHeldToWhatTheModeOffers) {
  const struct {
    int page, mode, held;
  } pages[] = {{-1, CSaveLoad::kModeSave, 0},  {11, CSaveLoad::kModeSave, 11}, {12, CSaveLoad::kModeSave, 11},
               {12, CSaveLoad::kModeLoad, 12}, {13, CSaveLoad::kModeLoad, 12}, {1 << 30, CSaveLoad::kModeLoad, 12}};
  for (const auto& c : pages) EXPECT_EQ(CSaveLoad::ClampPage(c.page, c.mode), c.held) << c.page << " mode " << c.mode;
  for (const auto& [slot, held] : {std::pair{-5, 0}, std::pair{0, 0}, std::pair{7, 7}, std::pair{8, 7}}) {
    EXPECT_EQ(CSaveLoad::ClampSlot(slot), held) << slot;
  }
}

struct Owner : CGameTask {
  int resumed = 0;
  void Resume() { ++resumed; }
};

// The screen over an application without a display or a layout table: no row is hit, but the
// opening, the stored position, the questions and the leaving are all there.
class CSaveLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::Enable();
    m_app = std::make_unique<ScriptArchiveApp>(GameArchiveFixture::Members{});
    ASSERT_TRUE(m_app->IsOpen());
    Main().SetDefaultSettings();
  }
  // The screen is a member and outlives this call, so it is terminated by hand while the
  // application still exists. Test mode goes off last, after the application built under it is
  // gone.
  void TearDown() override {
    m_screen.Terminate();
    m_app.reset();
    platform::test::Enable(false);
  }
  CGameMain& Main() { return m_app->App().GetGameMain(); }
  CYesNoManager& YesNo() { return m_app->App().GetYesNo(); }

  std::unique_ptr<ScriptArchiveApp> m_app;
  Owner m_owner;
  CSaveLoad m_screen;
};

TEST_F(CSaveLoadTest, ItOpensOnceOnTheStoredPositionHeldToTheMode) {
  Main().SetSetting(CGameMain::kSettingSaveLoadPage, 12);
  Main().SetSetting(CGameMain::kSettingSaveLoadSlot, 9);
  EXPECT_EQ(m_screen.Open<&Owner::Resume>(5, &m_owner), 0);
  ASSERT_EQ(m_screen.Open<&Owner::Resume>(CSaveLoad::kModeSave, &m_owner), 1);
  EXPECT_EQ(m_screen.GetPage(), 11);
  EXPECT_EQ(m_screen.GetSelected(), 7);
  EXPECT_EQ(m_screen.Open<&Owner::Resume>(CSaveLoad::kModeLoad, &m_owner), 0);
  EXPECT_EQ(m_screen.GetMode(), CSaveLoad::kModeSave);
  m_screen.Terminate();
  m_app->App().GetTaskList().SweepKilled();
  EXPECT_EQ(m_owner.resumed, 0);
  // Page 12 comes back in load mode, so the earlier hold to 11 bounded only the screen's own page
  // and left the stored setting as it was.
  ASSERT_EQ(m_screen.Open<&Owner::Resume>(CSaveLoad::kModeLoad, &m_owner), 1);
  EXPECT_EQ(m_screen.GetPage(), 12);
}

TEST_F(CSaveLoadTest, TheLeavingStateResumesTheOwnerOnceAndRightClicksWaitForTheDialog) {
  ASSERT_EQ(m_screen.Open<&Owner::Resume>(CSaveLoad::kModeSave, &m_owner), 1);
  m_screen.OnDraw();
  ASSERT_EQ(m_screen.GetState(), CSaveLoad::kStateRunning);
  // With the dialog open the right click is the dialog's.
  ASSERT_EQ(YesNo().Ask(CYesNoManager::kQuestionSaveEmpty), 1);
  ASSERT_EQ(YesNo().IsOpen(), 1);
  EXPECT_EQ(m_screen.WndProc(nullptr, WM_RBUTTONUP, 0, 0), 0);
  EXPECT_EQ(m_screen.GetState(), CSaveLoad::kStateRunning);
  YesNo().Close();
  EXPECT_EQ(m_screen.WndProc(nullptr, WM_RBUTTONUP, 0, 0), 1);
  EXPECT_EQ(m_screen.GetState(), CSaveLoad::kStateLeaving);
  m_screen.OnDraw();
  m_screen.OnDraw();
  EXPECT_EQ(m_owner.resumed, 1);
  EXPECT_FALSE(m_screen.IsOpen());
}

TEST_F(CSaveLoadTest, APendingLoadIsHandedOverOnlyWhenOneWasChosenAndAlwaysTerminated) {
  char name[8];
  // Filled with a visible character first, so the terminator checked below can only have been
  // written by the call.
  std::memset(name, 'x', sizeof name);
  EXPECT_EQ(m_screen.GetPendingLoad(name, sizeof name), 0);
  EXPECT_EQ(name[0], '\0');
  EXPECT_EQ(m_screen.GetPendingLoad(nullptr, 4), 0);
}

}  // namespace
