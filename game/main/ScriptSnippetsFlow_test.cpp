// Variable and flow commands as a player meets them: each snippet is the script a game starts
// at, run through the program's own frames; the variables, the script the game stands in and
// the window's text at the first wait are checked.
//
// Checked by the runner over scripts elsewhere and not repeated here: the other If condition
// forms and the script form of If against a missing label (CGameMainCmdFlow_test,
// IfJumpsWhenEveryConditionOfOneAlternativeHolds, IfInScriptFormSwitchesScriptsOnlyWhenTheLabelIsThere);
// the full call stack (AFullCallStackKeepsTheJumpAndDropsTheReturnPoint).
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "game/data/CKidokuManager.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/testing/ScriptSnippetGame.h"
#include "game/testing/WindowTextString.h"
#include "platform/base/Cp932.h"

namespace {

std::string Sj(const char* text) { return text; }

std::string Variables() {
  return Sj(
      u8"type,name,value,min,max\r\n"
      "INT,a,0,-2147483648,2147483647\r\n"
      "INT,b,0,-2147483648,2147483647\r\n"
      "INT,c,0,-2147483648,2147483647\r\n"
      "INT,flag1,0,0,2\r\n"
      "INT,r,100,-2147483648,2147483647\r\n"
      "INT,n,0,0,10000\r\n"
      "STR,name,\r\n"_sj);
}

struct Case {
  const char* name;
  std::string main;
  std::function<void(CGameApp&)> check;
};

CGameMain& Game(CGameApp& app) { return app.GetGameMain(); }
std::string Shown(CGameApp& app) { return WindowTextString(Game(app).GetWindowText(0)); }
int Number(CGameApp& app, const char* name) { return app.GetVariableManager().GetNumber(name); }
std::string Text(CGameApp& app, const char* name) {
  char text[StringVariable::kValueSize] = {};
  EXPECT_EQ(app.GetVariableManager().GetString(name, text, sizeof text), 1) << name;
  return text;
}

void Play(const Case& c, std::string* log = nullptr) {
  SCOPED_TRACE(c.name);
  snippet::GameFiles files;
  files.scripts = {
      {"main.txt", GameArchiveFixture::ToBytes(c.main)},
      {"sub.txt", GameArchiveFixture::ToBytes("x<KW>\r\n[start]\r\nS<Return>\r\nT<KW>\r\n")},
      {"other.txt", GameArchiveFixture::ToBytes("o<KW>\r\n[top]\r\nother<KW>\r\n")},
  };
  files.variables = Variables();
  snippet::Game game(files);
  ASSERT_TRUE(game.IsWritten());
  snippet::Run run;
  run.check = c.check;
  EXPECT_TRUE(game.Play(run));
  if (log) *log = game.ErrorLog();
}

TEST(ScriptSnippetsFlow, AssignmentsConditionsAndRandomNumbers) {
  const Case cases[] = {
      {"Mov clamps to the variable's maximum", "<Mov flag1,3>\r\nend<KW>\r\n",
       [](CGameApp& app) { EXPECT_EQ(Number(app, "flag1"), 2); }},
      {"Add appends to a string variable", Sj(u8"<Mov name,ユウ>\r\n<Add name,さん>\r\n<WinString name><KW>\r\n"_sj),
       [](CGameApp& app) {
         EXPECT_EQ(Text(app, "name"), Sj(u8"ユウさん"_sj));
         EXPECT_EQ(Shown(app), Sj(u8"ユウさん"_sj));
       }},
      {"If in parentheses jumps when it holds", "<Mov a,3>\r\n<If yes,(a>=3)>\r\nno<KW>\r\n[yes]\r\nyes<KW>\r\n",
       [](CGameApp& app) { EXPECT_EQ(Shown(app), "yes"); }},
      {"If with & and |: the first alternative holds",
       "<Mov a,1>\r\n<Mov b,2>\r\n<If yes,a==1,&,b==2,|,c!=0>\r\nno<KW>\r\n[yes]\r\nyes<KW>\r\n",
       [](CGameApp& app) { EXPECT_EQ(Shown(app), "yes"); }},
      {"If with & and |: neither holds",
       "<Mov a,1>\r\n<Mov b,3>\r\n<If yes,a==1,&,b==2,|,c!=0>\r\nno<KW>\r\n[yes]\r\nyes<KW>\r\n",
       [](CGameApp& app) { EXPECT_EQ(Shown(app), "no"); }},
      {"If in script form switches scripts", "<Mov a,1>\r\n<If other.txt,top,a=1>\r\nno<KW>\r\n",
       [](CGameApp& app) {
         EXPECT_EQ(Shown(app), "other");
         EXPECT_STREQ(Game(app).GetScript().name, "other.txt");
       }},
      // 600 draws, each checked by the script itself; a value outside ends at "bad".
      {"Rnd stays in its range",
       "[top]\r\n<Rnd r,1,6>\r\n<If bad,(r>6)>\r\n<If bad,r<1>\r\n<If six,r==6>\r\n<Jump next>\r\n[six]\r\n"
       "<Mov c,1>\r\n[next]\r\n<Inc n>\r\n<If done,(n>=600)>\r\n<Jump top>\r\n[bad]\r\nbad<KW>\r\n[done]\r\nok<KW>\r\n",
       [](CGameApp& app) {
         EXPECT_EQ(Shown(app), "ok");
         EXPECT_EQ(Number(app, "n"), 600);
         EXPECT_EQ(Number(app, "c"), 1);  // the top of the range was reached
       }},
      {"an empty range leaves the variable", "<Rnd r,5,4>\r\nend<KW>\r\n",
       [](CGameApp& app) { EXPECT_EQ(Number(app, "r"), 100); }},
  };
  for (const Case& c : cases) Play(c);
}

TEST(ScriptSnippetsFlow, CallsReturnsAndJumps) {
  std::string log;
  const Case cases[] = {
      {"JumpR then Return twice: back after the call, then on", "A<JumpR sub.txt,start>B<Return>C<KW>\r\n",
       [](CGameApp& app) {
         // The label's line break follows the jump into sub.txt.
         EXPECT_EQ(Shown(app), "A|SBC");
         EXPECT_STREQ(Game(app).GetScript().name, "main.txt");
         EXPECT_EQ(Game(app).GetScript().stack.top, 0);
       }},
      {"Div and Mod of the lowest number by -1 wrap instead of trapping",
       "<Mov a,-2147483648>\r\n<Div a,-1>\r\n<Mov b,-2147483648>\r\n<Mod b,-1>\r\n<Mov c,7>\r\n<Div "
       "c,0>\r\nend<KW>\r\n",
       [](CGameApp& app) {
         EXPECT_EQ(Shown(app), "end");
         EXPECT_EQ(Number(app, "a"), INT_MIN);
         EXPECT_EQ(Number(app, "b"), 0);
         EXPECT_EQ(Number(app, "c"), 7);
       }},
      {"a jump to a label missing in another script stays put", "<Jump sub.txt,nowhere>\r\nstay<KW>\r\n",
       [](CGameApp& app) {
         EXPECT_EQ(Shown(app), "stay");
         EXPECT_STREQ(Game(app).GetScript().name, "main.txt");
       }},
  };
  for (const Case& c : cases) Play(c, &log);
  EXPECT_NE(log.find("nowhere"), std::string::npos) << log;
}

// Every message a player has passed is marked read, whatever jump, return or load came between:
// skip mode (over unread text) runs each snippet to its end, stopping one frame at every wait,
// and the read-text table of main.txt must then count its waits and have every one marked.
TEST(ScriptSnippetsFlow, EveryMessagePassedIsMarkedReadAcrossJumpsReturnsAndLoads) {
  struct Case {
    const char* name;
    std::string main;
    int messages;
    bool saveAndLoadAtB;  // a save and its load while the game waits at "b"
  };
  const Case cases[] = {
      {"a jump to a label after a wait", "a<KW>\r\n<Jump lbl>\r\n[lbl]\r\nb<KW>\r\nc<KW>\r\n", 3, false},
      {"a return after a wait", "a<KW>\r\n<JumpR sub.txt,start>\r\nb<KW>\r\nc<KW>\r\n", 3, false},
      {"a load at a wait", "a<KW>\r\nb<KW>\r\nc<KW>\r\n<KW>\r\n", 4, true},
      // Tags whose names only begin like the timed wait are no waits: the runner stops at none.
      {"tags named like a wait", "a<KW>\r\n<TWINKLE>\r\n<Jump lbl>\r\n[lbl]\r\n<TWEAK 1>\r\nb<KW>\r\n", 2, false},
      {"a real timed wait", "a<TW 10>\r\nb<tw>\r\n<Jump lbl>\r\n[lbl]\r\nc<KW>\r\n", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    snippet::GameFiles files;
    files.scripts = {
        {"main.txt", GameArchiveFixture::ToBytes(c.main + "<Mov n,1>\r\nend\r\n")},
        {"sub.txt", GameArchiveFixture::ToBytes("x<KW>\r\n[start]\r\n<Return>\r\n")},
    };
    files.variables = Variables();
    snippet::Game game(files);
    ASSERT_TRUE(game.IsWritten());
    bool saved = false;
    snippet::Run run;
    run.skip = true;
    run.frames = 60;
    run.frame = [&](CGameApp& app, int) {
      CGameMain& main = Game(app);
      if (c.saveAndLoadAtB && !saved && main.IsClickWait() && Shown(app).find('b') != std::string::npos) {
        saved = true;
        EXPECT_EQ(main.Save("snippet.sav"), 1);
        EXPECT_EQ(main.Load("snippet.sav"), 1);
        main.SetSetting(CGameMain::kSettingSkipUnread, 1);
        if (!main.IsSkipMode()) {
          EXPECT_EQ(main.SetSkipMode(1), 1);
        }
      }
      return Number(app, "n") == 0;
    };
    run.check = [&](CGameApp& app) {
      EXPECT_EQ(Number(app, "n"), 1);
      EXPECT_EQ(saved, c.saveAndLoadAtB);
      CKidokuManager& kidoku = app.GetKidokuManager();
      const KidokuFileEntry* file = kidoku.GetFile(kidoku.FindFile("main.txt"));
      ASSERT_NE(file, nullptr);
      ASSERT_EQ(file->messageCount, c.messages);
      for (int i = 0; i < c.messages; ++i) EXPECT_EQ(file->messageRead[static_cast<size_t>(i)], 1) << i;
    };
    EXPECT_TRUE(game.Play(run));
  }
}

}  // namespace
