/*
 * Runs script tags through CGameMain::ExecCommand and checks what they leave behind: the returned
 * step, the game mode, the loaded script, the list of requests, the error log and the argument
 * list given to the shell launcher. The fixture builds an app around three small scripts, loads a
 * variable table and starts main.txt, so each test begins in a started game. Requests are
 * collected with TakeRequests, which the tests also call just to empty the list before the part
 * they count. The launcher is replaced in the test that looks at the opener's arguments, and
 * TearDown takes it out again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/task/CTaskList.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/testing/ScriptArchiveApp.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "platform/system/TestModeShellExecute.h"
#include "screens/title/CTitle.h"

namespace {

// Makes a std::string of a _sj literal, so that it can be joined with + and compared by content
// rather than by pointer.
std::string Sj(const char* text) { return text; }

// main.txt and demo.txt both have a [back] label but different text after it, so the bytes that
// follow a jump tell which of the two scripts was entered. The <KW> after "one" is where RunScript
// comes to the click wait that the title test starts from.
GameArchiveFixture::Members Scripts() {
  return {
      {"main.txt", GameArchiveFixture::ToBytes("one<KW>\r\n[back]\r\nback<KW>\r\n")},
      {"demo.txt", GameArchiveFixture::ToBytes("demo<KW>\r\n[back]\r\nreturned<KW>\r\n")},
      {"map.txt", GameArchiveFixture::ToBytes("[top]\r\nmap<KW>\r\n")},
  };
}

// Owns the app for one test; the accessors all reach through m_app, so they are valid only between
// SetUp and TearDown.
class GameCommandTest : public ::testing::Test {
 protected:
  // Test mode goes on before the app is built. The variables are loaded before StartGame, and an
  // ASSERT that fails here keeps the test body from running on a half-built app.
  void SetUp() override {
    platform::test::Enable();
    m_app = std::make_unique<ScriptArchiveApp>(Scripts());
    ASSERT_TRUE(m_app->IsOpen());
    // Holds the variables the tests look at: g_scene_mode, which is read during a demo, and DATE,
    // which the caption test sets with <Mov>.
    const std::string table = Sj(u8"type,name,value,min,max\r\nINT,g_scene_mode,0,0,9\r\nINT,g_scene_page,0,0,9\r\n"
                                 "INT,g_scene_no,0,0,9\r\nSTR,DATE,\r\n"_sj);
    Variables().LoadFromMemory(table.data(), table.size());
    ASSERT_EQ(Main().StartGame("main.txt", nullptr), 1);
    // The result is dropped on purpose: requests made by StartGame must not enter the counts of a
    // test.
    Main().TakeRequests();
  }
  // The launcher goes first, because the one set by the WebJump test refers to a vector local to
  // that test's body, which is gone by now. Main() reaches through m_app, so Teardown has to come
  // before the reset.
  void TearDown() override {
    platform::test::SetShellLauncher(nullptr);
    Main().Teardown();
    m_app.reset();
    platform::test::Enable(false);
  }
  CGameApp& App() { return m_app->App(); }
  CGameMain& Main() { return App().GetGameMain(); }
  CVariableManager& Variables() { return App().GetVariableManager(); }
  // Counts entries equal to the whole string; a request that merely contains the item is not
  // counted.
  static int Count(const std::vector<std::string>& list, const std::string& item) {
    return static_cast<int>(std::count(list.begin(), list.end(), item));
  }

  std::unique_ptr<ScriptArchiveApp> m_app;
};

TEST_F(GameCommandTest, SceneSetAndALaterDateReachTheSaveCaption) {
  const std::string tag = Sj(u8"<SceneSet 第一章>"_sj);
  EXPECT_EQ(Main().ExecCommand(tag.c_str()), CGameMain::kStepContinue);
  EXPECT_EQ(Sj(App().GetSystemButtons().GetSaveTitle()), Sj(u8"第一章"_sj));
  const std::string date = Sj(u8"<Mov DATE,四月一日>"_sj);
  Main().ExecCommand(date.c_str());
  // Setting the date must leave the title as it was; the two parts of the caption are kept apart.
  EXPECT_EQ(Sj(App().GetSystemButtons().GetSaveTitle()), Sj(u8"第一章"_sj));
  EXPECT_EQ(Sj(App().GetSystemButtons().GetSaveDate()), Sj(u8"四月一日"_sj));
  // A title longer than the field is cut inside it, on a whole character.
  const std::string longer = "<SceneSet " + std::string(100, 'x') + ">";
  Main().ExecCommand(longer.c_str());
  // One byte of the field is left for the terminator, so kSceneTitleSize - 1 of the 100 letters
  // remain.
  EXPECT_EQ(std::string(Main().GetSceneTitle()), std::string(CGameMain::kSceneTitleSize - 1, 'x'));
}

// Covers both argument forms of <DemoRun>: with two arguments the first is the script and the
// second the label, while a single argument is taken as the label and the script is recorded as
// empty.
TEST_F(GameCommandTest, DemoRunAndDemoEndReturnToTheRecordedPointInTheModeBefore) {
  struct Case {
    const char* run;
    const char* script;
    const char* label;
  } cases[] = {{"<DemoRun demo.txt,back>", "demo.txt", "back"}, {"<DemoRun back>", "", "back"}};
  for (const Case& c : cases) {
    // The first case ends in demo.txt, so main.txt is read again to give each case the same start.
    ASSERT_EQ(Main().ReadScript("main.txt"), 1);
    Main().SetGameMode(CGameMain::kModeNormal);
    EXPECT_EQ(Main().ExecCommand(c.run), CGameMain::kStepContinue);
    EXPECT_EQ(Main().GetGameMode(), CGameMain::kModeDemo) << c.run;
    EXPECT_STREQ(Main().GetDemoRecord().script, c.script);
    EXPECT_STREQ(Main().GetDemoRecord().label, c.label);
    EXPECT_EQ(Main().GetDemoRecord().number, 2);
    EXPECT_EQ(Variables().GetNumber("g_scene_mode"), 1);
    // With no script recorded, <DemoEnd> must stay in the script that was loaded, so its name is
    // noted before the jump.
    const std::string before = Main().GetScript().name;
    Main().ExecCommand("<DemoEnd>");
    EXPECT_EQ(Main().GetGameMode(), CGameMain::kModeNormal) << c.run;
    EXPECT_STREQ(Main().GetScript().name, c.script[0] ? c.script : before.c_str());
    // The label's line follows the jump.
    const int position = Main().GetScriptPosition();
    const std::vector<char>& text = Main().GetScript().text;
    // Six bytes are read from the position below; the check keeps the iterators inside the text.
    ASSERT_LE(static_cast<size_t>(position) + 6, text.size());
    EXPECT_EQ(std::string(text.begin() + position, text.begin() + position + 6), c.script[0] ? "\r\nretu" : "\r\nback")
        << c.run;
  }
}

// Runs <TitleReturn> twice to reach both branches of the command: first in the sub-script, where
// the story comes back with its position and click wait, then in the normal mode, where the game
// ends and the title is asked for.
TEST_F(GameCommandTest, TitleReturnLeavesTheGameOrBringsBackTheStoryFromASubScript) {
  // The story at its first message is put aside for the map.
  Main().RunScript();
  ASSERT_EQ(Main().IsClickWait(), 1);
  const int position = Main().GetScriptPosition();
  ASSERT_EQ(Main().EnterSubScript("map.txt"), 1);
  ASSERT_STREQ(Main().GetScript().name, "map.txt");
  // Empties the list, so that the count of 0 below speaks only of the <TitleReturn> that follows.
  Main().TakeRequests();
  EXPECT_EQ(Main().ExecCommand("<TitleReturn>"), CGameMain::kStepStop);
  EXPECT_EQ(Main().GetGameMode(), CGameMain::kModeNormal);
  EXPECT_STREQ(Main().GetScript().name, "main.txt");
  EXPECT_EQ(Main().GetScriptPosition(), position);
  EXPECT_EQ(Main().IsClickWait(), 1);
  std::vector<std::string> requests = Main().TakeRequests();
  EXPECT_EQ(Count(requests, "ReturnToTitle"), 0);
  EXPECT_EQ(Main().IsGameStarted(), 1);

  EXPECT_EQ(Main().ExecCommand("<TitleReturn>"), CGameMain::kStepStop);
  requests = Main().TakeRequests();
  EXPECT_EQ(Count(requests, "ReturnToTitle"), 1);
  EXPECT_EQ(Main().IsGameStarted(), 0);
  // The title is looked for after the sweep, so it has to be a task that survives it.
  App().GetTaskList().SweepKilled();
  EXPECT_EQ(App().GetTaskList().Contains(&App().GetTitle()), 1);
}

// The step is kStepChoice, not kStepContinue as for most commands here.
TEST_F(GameCommandTest, SaveRunSetsTheScriptSaveFlagAndAsksForTheSaveScreen) {
  EXPECT_EQ(Main().ExecCommand("<SaveRun>"), CGameMain::kStepChoice);
  EXPECT_EQ(Main().GetSaveRequest(), 1);
  EXPECT_EQ(Count(Main().TakeRequests(), "OpenSaveMenu"), 1);
}

TEST_F(GameCommandTest, WebJumpRefusesAnAddressThatDoesNotFitTheAddressField) {
  struct Case {
    size_t length;
    int handed;
  } cases[] = {{10, 1}, {CGameMain::kWebAddressMax, 1}, {CGameMain::kWebAddressMax + 1, 0}, {400, 0}};
  for (const Case& c : cases) {
    // "a.example/" is 10 characters long, so the p's fill up the rest; a case length below 10
    // would wrap the unsigned subtraction.
    const std::string address = "a.example/" + std::string(c.length - 10, 'p');
    const std::string tag = "<WebJump " + address + ">";
    const size_t logged = m_app->ErrorLog().size();
    EXPECT_EQ(Main().ExecCommand(tag.c_str()), CGameMain::kStepContinue);
    EXPECT_EQ(Count(Main().TakeRequests(), "WebJump http://" + address), c.handed) << c.length;
    if (!c.handed) {
      EXPECT_GT(m_app->ErrorLog().size(), logged) << "the refusal is logged: " << c.length;
    }
  }
}

TEST_F(GameCommandTest, WebJumpHandsTheOpenerTheAddressAsOneArgument) {
  std::vector<std::vector<std::string>> launched;
  platform::test::SetShellLauncher([&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  });
  // The last address holds a port, a query, a fragment and characters a shell would act on, such
  // as "$(id)" and ";". It must arrive unchanged as a single element of the argument list.
  const char* good[] = {"www.example.com", "www.example.com/", "a-b.example.co.jp:8080/p/q.html?x=1&y=$(id);z#top"};
  for (const char* address : good) {
    launched.clear();
    const size_t logged = m_app->ErrorLog().size();
    EXPECT_EQ(Main().ExecCommand((std::string("<WebJump ") + address + ">").c_str()), CGameMain::kStepContinue);
    ASSERT_EQ(launched.size(), 1u) << address;
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", std::string("http://") + address}));
    EXPECT_EQ(m_app->ErrorLog().size(), logged) << "nothing to tell: " << address;
  }

  // Not a web address: blanks and control characters, no host or a host that is not a name, a
  // user part that would open another host than the one shown, text outside ASCII.
  const std::string bad[] = {"a.example/x y", "a\tb.example",    "a.example/x\x01y", "a.example/x\x7fy", "/etc/passwd",
                             "-new-window",      ".example",         "a.example:",      "a.example:x/",
                             "me@evil.example",  "a_b.example",      Sj(u8"例え.jp"_sj),  "a.example/"+ Sj(u8"日本"_sj)};
  launched.clear();
  for (const std::string& address : bad) {
    // The search below starts at the old end of the log, so a message from an earlier address
    // cannot satisfy it.
    const size_t logged = m_app->ErrorLog().size();
    EXPECT_EQ(Main().ExecCommand(("<WebJump " + address + ">").c_str()), CGameMain::kStepContinue);
    EXPECT_NE(m_app->ErrorLog().find(Sj(u8"ウェブのアドレスではないため開きません"_sj), logged), std::string::npos)
        << "the refusal is logged: " << address;
  }
  // Checked once after the loop, since the vector was emptied before it: none of the addresses may
  // have reached the launcher.
  EXPECT_TRUE(launched.empty());
}

}  // namespace
