/*
 * Runs script commands against a whole game instance and checks what they leave in the variables,
 * the return stack, the window, the save caption and the error log. FlowTest holds one app for the
 * length of a test and either executes single tags through ExecCommand or plays a script wait by
 * wait with Start and Step. RunIf instead builds an app for one small script and hands back what
 * it showed. Jumps are judged by the text in the window at the next KW, so the scripts put
 * different text on each path. Both routes switch test mode on before the app is built and off
 * after it is destroyed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/data/CKidokuManager.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/testing/ScriptArchiveApp.h"
#include "game/testing/WindowTextString.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/base/Cp932.h"
#include "platform/base/Crt.h"
#include "platform/base/TestMode.h"

namespace {

// Gives a literal the type std::string, so that it can be joined with +, passed on with c_str()
// and compared by content rather than by pointer.
std::string Sj(const char* text) { return text; }

// INT rows carry a start value and a range, STR rows just a start text. The variables a, b and c
// span the whole int range, so a wrapped result shows unclamped; flag1 stops at 2, so clamping
// shows. n must be able to pass 102 for deep.txt, and step, neg, low and high serve as operands
// named by variable.
std::string VariableTable() {
  return Sj(u8"type,name,value,min,max\r\n"
            "INT,a,0,-2147483648,2147483647\r\n"
            "INT,b,0,-2147483648,2147483647\r\n"
            "INT,c,0,-2147483648,2147483647\r\n"
            "INT,flag1,0,0,2\r\n"
            "INT,step,5,-100,100\r\n"
            "INT,neg,-5,-100,100\r\n"
            "INT,r,100,-2147483648,2147483647\r\n"
            "INT,low,10,-100,100\r\n"
            "INT,high,12,-100,100\r\n"
            "INT,n,0,0,1000\r\n"
            "INT,好感度,0,0,100\r\n"
            "STR,name,\r\n"
            "STR,title,第一章\r\n"
            "STR,DATE,\r\n"_sj);
}

// Labels stand in square brackets and KW is where a frame stops. main.txt has one call but two
// Returns, so the second meets an empty stack. In misses.txt no jump finds its label, so play
// falls through to "stay". deep.txt calls itself without returning until n reaches 102, which is
// one call more than the stack holds.
GameArchiveFixture::Members Scripts() {
  return {
      {"main.txt", GameArchiveFixture::ToBytes("A<KW>\r\n<JumpR sub.txt,start>\r\nB<KW>\r\n<Return>\r\nC<KW>\r\n")},
      {"sub.txt", GameArchiveFixture::ToBytes("x<KW>\r\n[start]\r\nS<KW>\r\n<Return>\r\nT<KW>\r\n")},
      {"clear.txt", GameArchiveFixture::ToBytes("<JumpR sub.txt,start>\r\n")},
      {"misses.txt", GameArchiveFixture::ToBytes("<JumpR sub.txt,nowhere>\r\n<Jump sub.txt,nowhere>\r\n"
                                                 "<Jump nowhere>\r\n<Return>\r\nstay<KW>\r\n")},
      {"local.txt", GameArchiveFixture::ToBytes("<JumpR here>\r\nback<KW>\r\n<Jump end>\r\n[here]\r\nin<KW>\r\n"
                                                "<Return>\r\n[end]\r\nend<KW>\r\n")},
      {"deep.txt", GameArchiveFixture::ToBytes("[top]\r\n<Inc n>\r\n<If done,(n>101)>\r\n<JumpR top>\r\n"
                                               "[done]\r\nend<KW>\r\n")},
  };
}

// Each test gets its own app, archive and variable values, so nothing a test assigns or pushes
// reaches the next one.
class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::Enable();
    m_app = std::make_unique<ScriptArchiveApp>(Scripts());
    ASSERT_TRUE(m_app->IsOpen());
    Main().SetSetting(CKidokuManager::kReadColourSetting, 1);
    // The read-text table is built from the same archive the tests play, which is what lets them
    // look up script names with FindFile.
    ASSERT_EQ(Kidoku().Build(m_app->Scripts()), 1);
    ResetVariables();
  }
  void TearDown() override {
    // The app goes first, while test mode is still on, the reverse of the order in SetUp.
    m_app.reset();
    platform::test::Enable(false);
  }
  CGameMain& Main() { return m_app->App().GetGameMain(); }
  CKidokuManager& Kidoku() { return m_app->App().GetKidokuManager(); }
  CVariableManager& Variables() { return m_app->App().GetVariableManager(); }
  void ResetVariables() {
    const std::string table = VariableTable();
    Variables().LoadFromMemory(table.data(), table.size());
    // The table defines three strings, so a count of two or fewer means it did not load. A fatal
    // failure here returns from this helper alone, but as SetUp makes the call, the test body is
    // then not run.
    ASSERT_GT(Variables().GetStringCount(), 2);
  }
  // Loads a script and rewinds it to its first byte. An ASSERT that fails in here leaves the
  // helper, not the calling test, which goes on with the failure recorded.
  void Start(const char* script) {
    ASSERT_EQ(Main().ReadScript(script), 1);
    ASSERT_STREQ(Main().GetScript().name, script);
    Main().SetScriptPosition(0);
  }
  // One frame of the runner from a cleared window: what the window shows at its next wait.
  std::string Step() {
    // Clearing the window first means the returned text was written in this frame alone. The click
    // wait is set to 0 because the KW before would otherwise still hold the script.
    Main().GetWindowText(-1)->ClearMessage();
    Main().SetClickWait(0);
    Main().RunScript();
    return WindowTextString(Main().GetWindowText(-1));
  }
  // A name that is no string variable is recorded as a failure under that name, and the calling
  // test carries on.
  std::string StringValue(const char* name) {
    char text[StringVariable::kValueSize] = {};
    EXPECT_EQ(Variables().GetString(name, text, sizeof text), 1) << name;
    return text;
  }

  std::unique_ptr<ScriptArchiveApp> m_app;
};

// Expected values are what remains after both the 32-bit fold and the clamp. INT_MAX * 2 is
// 4294967294, whose low 32 bits read as -2, and 65536 * 65536 is 2^32, which folds to 0. Inc on
// flag1 at 2 makes 3, which the range brings back to 2. An operand of "-" counts as 0, so that Div
// is skipped like a plain 0. Quotients round towards zero and a remainder takes the sign of the
// dividend: -7 / 2 is -3 and -7 mod 3 is -1.
TEST_F(FlowTest, ArithmeticClampsToTheRangeWrapsIn32BitsAndSkipsDivisionByZero) {
  struct Case {
    const char* variable;
    int start;
    const char* tag;
    int expected;
  } cases[] = {
      {"flag1", 0, "<Mov flag1,3>", 2},
      {"flag1", 1, "<Mov flag1,-4>", 0},
      {"a", 0, "<Mov a,step>", 5},
      {"a", 0, "<Mov A,STEP>", 5},
      {"a", 0, "<Mov a,12abc>", 12},
      {"a", 3, "<Add a,step>", 8},
      {"a", 3, "<Add a,-10>", -7},
      {"a", INT_MAX, "<Add a,1>", INT_MIN},
      {"a", INT_MIN, "<Sub a,1>", INT_MAX},
      {"a", 10, "<Sub a,neg>", 15},
      {"a", -6, "<Mul a,step>", -30},
      {"a", 65536, "<Mul a,65536>", 0},
      {"a", INT_MAX, "<Mul a,2>", -2},
      {"a", INT_MIN, "<Mul a,-1>", INT_MIN},
      {"a", 7, "<Div a,2>", 3},
      {"a", -7, "<Div a,2>", -3},
      {"a", 7, "<Div a,0>", 7},
      {"a", 7, "<Div a,->", 7},
      {"a", INT_MIN, "<Div a,-1>", INT_MIN},
      {"a", -7, "<Mod a,3>", -1},
      {"a", 7, "<Mod a,-3>", 1},
      {"a", 7, "<Mod a,0>", 7},
      {"a", INT_MIN, "<Mod a,-1>", 0},
      {"a", 4, "<Inc a>", 5},
      {"a", INT_MAX, "<Inc a>", INT_MIN},
      {"a", INT_MIN, "<Dec a>", INT_MAX},
      {"flag1", 2, "<Inc flag1>", 2},
      {"flag1", 0, "<Dec flag1>", 0},
  };
  for (const Case& c : cases) {
    // The start is set afresh for each case, so no case depends on the result of the one before.
    ASSERT_EQ(Variables().SetNumber(c.variable, c.start, 0), 1) << c.tag;
    EXPECT_EQ(Main().ExecCommand(c.tag), CGameMain::kStepContinue) << c.tag;
    EXPECT_EQ(Variables().GetNumber(c.variable), c.expected) << c.tag;
  }
}

TEST_F(FlowTest, StringAssignmentsTakeAVariablesTextOrTheArgumentAndCutOnACharacter) {
  // 254 bytes leave one byte free, too few for the two-byte あ, so the text stays as it was. 250
  // bytes leave five, so "abcdefgh" is cut after "abcde".
  const std::string x254(254, 'x');
  const std::string x250(250, 'x');
  struct Case {
    std::string start;
    std::string tag;
    std::string expected;
  } cases[] = {
      {"old", "<Mov name,5>", "5"},
      {"old", "<Mov name,step>", "5"},
      {"old", "<Mov name,neg>", "-5"},
      {"old", "<Mov name,title>", Sj(u8"第一章"_sj)},
      {"old", "<Mov name,abc>", "abc"},
      {Sj(u8"ユウ"_sj), Sj(u8"<Add name,さん>"_sj), Sj(u8"ユウさん"_sj)},
      {Sj(u8"ユウ"_sj), "<Add name,step>", Sj(u8"ユウ5"_sj)},
      {"a", "<Add NAME,title>", Sj(u8"a第一章"_sj)},
      // The value field holds 255 bytes: the half of a character that would not fit is dropped.
      {x254, Sj(u8"<Add name,あ>"_sj), x254},
      {x250, "<Add name,abcdefgh>", x250 + "abcde"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Variables().SetString("name", c.start.c_str(), 0), 1);
    // The source is tried as a string variable, then as a number variable, and is otherwise taken
    // as written: "title" gives its text, "step" gives "5" and "abc" stays "abc".
    EXPECT_EQ(Main().ExecCommand(c.tag.c_str()), CGameMain::kStepContinue) << c.tag;
    EXPECT_EQ(StringValue("name"), c.expected) << c.tag;
  }
  // A number variable and a string variable of other names are left alone.
  EXPECT_EQ(Variables().GetNumber("step"), 5);
  EXPECT_EQ(StringValue("title"), Sj(u8"第一章"_sj));
}

TEST_F(FlowTest, AStringMovRefreshesTheSaveCaptionsDateAndKeepsItsTitle) {
  CSystemButtonManager& bar = m_app->App().GetSystemButtons();
  // The caption as SceneSet leaves it.
  ASSERT_EQ(Variables().SetString("DATE", "old", 0), 1);
  Main().SetSceneTitle(Sj(u8"第一章"_sj).c_str());
  // UpdateSaveCaption reads "DATE" at the moment it is called, so the date has to be stored before
  // this line for the caption to show "old".
  Main().UpdateSaveCaption();
  ASSERT_STREQ(bar.GetSaveDate(), "old");
  // A number assignment leaves the caption as it was.
  ASSERT_EQ(Variables().SetString("DATE", "ignored", 0), 1);
  // "DATE" was changed by SetString, which leaves the caption alone. A caption still reading "old"
  // after this Mov therefore proves that the number branch returns without a refresh.
  Main().ExecCommand("<Mov a,1>");
  EXPECT_STREQ(bar.GetSaveDate(), "old");

  Main().ExecCommand(Sj(u8"<Mov DATE,四月一日>"_sj).c_str());
  EXPECT_EQ(StringValue("DATE"), Sj(u8"四月一日"_sj));
  EXPECT_EQ(std::string(bar.GetSaveDate()), Sj(u8"四月一日"_sj));
  EXPECT_EQ(std::string(bar.GetSaveTitle()), Sj(u8"第一章"_sj));

  // Any string assignment refreshes it, with the date as "DATE" holds it.
  ASSERT_EQ(Variables().SetString("DATE", "later", 0), 1);
  // The assignment goes to another variable on purpose: CommandMov refreshes after a string
  // assignment whatever its destination, so the "later" stored directly above reaches the caption.
  Main().ExecCommand("<Mov name,x>");
  EXPECT_STREQ(bar.GetSaveDate(), "later");
}

// A game over the given scripts with the variable table loaded, its variables set, "if.txt"
// run for one frame: the window's text and the current script's name.
struct IfRun {
  std::string shown;
  // Tells whether a jump changed scripts; it holds the name as the jump wrote it, letter case
  // included.
  std::string script;
};
IfRun RunIf(const GameArchiveFixture::Members& scripts, const std::vector<std::pair<std::string, int>>& values) {
  platform::test::Enable();
  IfRun run;
  {
    // The inner block ends the app's life before test mode is switched off below.
    ScriptArchiveApp app(scripts);
    EXPECT_TRUE(app.IsOpen());
    CGameMain& main = app.App().GetGameMain();
    CVariableManager& variables = app.App().GetVariableManager();
    const std::string table = VariableTable();
    variables.LoadFromMemory(table.data(), table.size());
    // Values are set after the table is loaded, since the table is what defines the names and
    // their ranges.
    for (const auto& [name, value] : values) EXPECT_EQ(variables.SetNumber(name.c_str(), value, 0), 1) << name;
    EXPECT_EQ(main.ReadScript("if.txt"), 1);
    main.SetScriptPosition(0);
    main.RunScript();
    run.shown = WindowTextString(main.GetWindowText(-1));
    // Copied into a std::string because the script record goes away with the app at the end of the
    // block.
    run.script = main.GetScript().name;
  }
  platform::test::Enable(false);
  return run;
}

// Take "a==1,&,b==2,|,c!=0" with 1, 3, 5: a holds, b fails and ends the first alternative, "|"
// starts a new one, c holds and nothing follows it, so the jump is made. With 1, 2, 0 the jump
// already happens at the "|" after b, and c is not evaluated. Spaces and brackets are dropped
// before the two sides are compared, and a lone "=" tests equality.
TEST(CGameMainCmdFlow, IfJumpsWhenEveryConditionOfOneAlternativeHolds) {
  struct Case {
    std::string arguments;
    int a;
    int b;
    int c;
    bool jumps;
  } cases[] = {
      {"(a>=3)", 3, 0, 0, true},
      {"(a>=3)", 2, 0, 0, false},
      {"a==1,&,b==2,|,c!=0", 1, 2, 0, true},
      {"a==1,&,b==2,|,c!=0", 1, 3, 0, false},
      {"a==1,&,b==2,|,c!=0", 0, 2, 1, true},
      {"a==1,&,b==2,|,c!=0", 0, 0, 0, false},
      {"a==1,&,b==2,|,c!=0", 1, 3, 5, true},
      {"a==1,|,b==2", 0, 2, 0, true},
      {"a==1,&,b==2", 1, 0, 0, false},
      {"a=1", 1, 0, 0, true},
      {"a=1", 2, 0, 0, false},
      {"a<2", 1, 0, 0, true},
      {"a<2", 2, 0, 0, false},
      {"a<=2", 2, 0, 0, true},
      {"(a>2)", 3, 0, 0, true},
      {"(a>2)", 2, 0, 0, false},
      {"( a > 2 )", 3, 0, 0, true},
      {"(a>b)", 3, 4, 0, false},
      {"(a>b)", 5, 4, 0, true},
      {"a!=b", 4, 4, 0, false},
      {"A==-7", -7, 0, 0, true},
      {"a==b", 0, 0, 0, true},
      {Sj(u8"(好感度>=3)"_sj), 0, 0, 0, true},
      // No operator, or none of the six, never holds.
      {"a", 1, 0, 0, false},
      {"a!1", 0, 0, 0, false},
      {"(a<>1)", 0, 0, 0, false},
      {"", 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    // Without a jump, play runs on to "no" and stops at its KW; with one it lands behind that, on
    // "yes". One frame thus settles each case.
    const std::string script = "<If yes," + c.arguments + ">\r\nno<KW>\r\n[yes]\r\nyes<KW>\r\n";
    const IfRun run = RunIf({{"if.txt", GameArchiveFixture::ToBytes(script)}},
                            {{"a", c.a}, {"b", c.b}, {"c", c.c}, {Sj(u8"好感度"_sj), 3}});
    EXPECT_EQ(run.shown, c.jumps ? "yes" : "no") << c.arguments << " " << c.a << c.b << c.c;
  }
}

// A first argument ending in .txt, in either letter case, shifts the conditions from index 1 to
// index 2, as the label now sits at 1. When the label is not in the other script, the current
// script and its position stay, so "no" is shown from if.txt.
TEST(CGameMainCmdFlow, IfInScriptFormSwitchesScriptsOnlyWhenTheLabelIsThere) {
  struct Case {
    const char* tag;
    int a;
    const char* script;
    const char* shown;
  } cases[] = {
      {"<If other.txt,top,a=1>", 1, "other.txt", "other"},
      {"<If OTHER.TXT,top,a=1>", 1, "OTHER.TXT", "other"},
      {"<If other.txt,top,a=1>", 0, "if.txt", "no"},
      {"<If other.txt,nowhere,a=1>", 1, "if.txt", "no"},
  };
  for (const Case& c : cases) {
    const std::string script = std::string(c.tag) + "\r\nno<KW>\r\n";
    const IfRun run = RunIf({{"if.txt", GameArchiveFixture::ToBytes(script)},
                             {"other.txt", GameArchiveFixture::ToBytes("o<KW>\r\n[top]\r\nother<KW>\r\n")}},
                            {{"a", c.a}});
    EXPECT_EQ(run.shown, c.shown) << c.tag << " " << c.a;
    EXPECT_EQ(run.script, c.script) << c.tag << " " << c.a;
  }
}

TEST_F(FlowTest, RndStaysInItsRangeAndAnEmptyRangeLeavesTheVariable) {
  // A fixed seed makes the 300 draws the same on each run, so the check that all six values turn
  // up cannot fail by chance.
  crt::srand(12345);
  std::set<int> seen;
  for (int i = 0; i < 300; ++i) {
    Main().ExecCommand("<Rnd r,1,6>");
    const int r = Variables().GetNumber("r");
    ASSERT_GE(r, 1);
    ASSERT_LE(r, 6);
    seen.insert(r);
  }
  EXPECT_EQ(seen.size(), 6u);

  // The bounds follow the operand rule.
  Main().ExecCommand("<Rnd r,low,high>");
  EXPECT_GE(Variables().GetNumber("r"), 10);
  EXPECT_LE(Variables().GetNumber("r"), 12);

  // 100 lies outside 5 to 4 and anything near it, so finding it again shows that nothing was
  // stored: the span is 4 - 5 + 1 = 0.
  Variables().SetNumber("r", 100, 0);
  Main().ExecCommand("<Rnd r,5,4>");
  EXPECT_EQ(Variables().GetNumber("r"), 100);
  // Bounds the wrong way round are no empty range: a span of -1 leaves no remainder.
  Main().ExecCommand("<Rnd r,5,3>");
  EXPECT_EQ(Variables().GetNumber("r"), 5);

  // Spans that do not fit in 32 bits: the generator's 0 to 32767 above the low bound.
  Main().ExecCommand("<Rnd r,-2147483648,2147483647>");
  EXPECT_GE(Variables().GetNumber("r"), INT_MIN);
  EXPECT_LE(Variables().GetNumber("r"), INT_MIN + crt::RAND_MAX_VALUE);
  // -1 cannot be a result of the next command, so a variable left untouched would fail the lower
  // check.
  Variables().SetNumber("r", -1, 0);
  Main().ExecCommand("<Rnd r,0,2147483647>");
  EXPECT_GE(Variables().GetNumber("r"), 0);
  EXPECT_LE(Variables().GetNumber("r"), crt::RAND_MAX_VALUE);

  // The value is the platform generator's next number over the span.
  crt::srand(99);
  const int expected = 1 + crt::rand() % 6;
  // Seeding again replays the number just drawn, so the command and the expected value use the
  // same draw, with a span of 6 - 1 + 1 = 6.
  crt::srand(99);
  Main().ExecCommand("<Rnd r,1,6>");
  EXPECT_EQ(Variables().GetNumber("r"), expected);
}

// The second Step runs the call in main.txt and lands on "S" behind the start label, skipping "x".
// The third runs the Return in sub.txt, which resumes just past the JumpR tag and reaches "B".
TEST_F(FlowTest, JumpRAndReturnComeBackAcrossScriptsAndAnEmptyReturnGoesOn) {
  Start("main.txt");
  EXPECT_EQ(Step(), "A");
  EXPECT_EQ(Step(), "S");
  EXPECT_STREQ(Main().GetScript().name, "sub.txt");
  // top counts the entries held, so the single return point is entry 0, and it names the calling
  // script, not the one jumped to.
  ASSERT_EQ(Main().GetScript().stack.top, 1);
  EXPECT_STREQ(Main().GetScript().stack.scriptName[0], "main.txt");

  EXPECT_EQ(Step(), "B");
  EXPECT_STREQ(Main().GetScript().name, "main.txt");
  EXPECT_EQ(Main().GetScript().stack.top, 0);
  // The read-text table follows the script back.
  EXPECT_EQ(Kidoku().GetCurrentFile(), Kidoku().FindFile("main.txt"));

  // The second Return finds the stack empty and play goes on after it.
  EXPECT_EQ(Step(), "C");
  EXPECT_STREQ(Main().GetScript().name, "main.txt");
  EXPECT_EQ(Main().GetScript().stack.top, 0);
}

// With a single argument, JumpR takes it as a label in the current script. The return point still
// records that script's name, so Return goes through SwitchScript here as well.
TEST_F(FlowTest, JumpRWithinAScriptAndJumpClear) {
  Start("local.txt");
  EXPECT_EQ(Step(), "in");
  EXPECT_EQ(Main().GetScript().stack.top, 1);
  EXPECT_EQ(Step(), "back");
  // The message index was recomputed for the return point: "back" is message 0, so the
  // next one is 1; the index "in" had left would have made it 2.
  EXPECT_EQ(Kidoku().GetCurrentFile(), Kidoku().FindFile("local.txt"));
  EXPECT_EQ(Kidoku().GetCurrentMessage(), 1);
  EXPECT_EQ(Step(), "end");

  Start("clear.txt");
  EXPECT_EQ(Step(), "S");
  EXPECT_STREQ(Main().GetScript().name, "sub.txt");
  ASSERT_EQ(Main().GetScript().stack.top, 1);
  // Run from outside while sub.txt waits at "S", with the way back to clear.txt still on the
  // stack. The next Step meets the Return and, finding nothing to pop, passes on to "T".
  EXPECT_EQ(Main().ExecCommand("<JumpClear>"), CGameMain::kStepContinue);
  EXPECT_EQ(Main().GetScript().stack.top, 0);
  // The sub script's Return now has nothing to return to.
  EXPECT_EQ(Step(), "T");
  EXPECT_STREQ(Main().GetScript().name, "sub.txt");
}

// sub.txt exists but has no such label. JumpTo then reports failure, and CommandJumpR leaves
// before it pushes, so the later Return finds an empty stack too.
TEST_F(FlowTest, JumpsToMissingLabelsStayPutAndPushNothing) {
  Start("misses.txt");
  EXPECT_EQ(Step(), "stay");
  EXPECT_STREQ(Main().GetScript().name, "misses.txt");
  EXPECT_EQ(Main().GetScript().stack.top, 0);
  EXPECT_NE(m_app->ErrorLog().find("nowhere [sub.txt]"), std::string::npos);
  // Trying sub.txt must not leave the read-text table pointing at it, or messages shown here would
  // be marked under the wrong script.
  EXPECT_EQ(Kidoku().GetCurrentFile(), Kidoku().FindFile("misses.txt"));
}

// Reaching "end" with n at 102 shows that the call which found the stack full still jumped:
// otherwise play would have fallen through to "end" with n at 101.
TEST_F(FlowTest, AFullCallStackKeepsTheJumpAndDropsTheReturnPoint) {
  Start("deep.txt");
  EXPECT_EQ(Step(), "end");
  // 101 calls were made (n counts to 102); the stack kept the first 100.
  EXPECT_EQ(Variables().GetNumber("n"), 102);
  const JumpStack& stack = Main().GetScript().stack;
  ASSERT_EQ(stack.top, JumpStack::kCapacity);
  EXPECT_STREQ(stack.scriptName[JumpStack::kCapacity - 1], "deep.txt");
  const std::string log = m_app->ErrorLog();
  const std::string line = Sj(u8"JumpRの戻り先が多すぎるため記録しませんでした"_sj);
  const size_t first = log.find(line);
  ASSERT_NE(first, std::string::npos);
  // Searching on from just after the first hit shows the line was logged once, matching 101 calls
  // against 100 places.
  EXPECT_EQ(log.find(line, first + 1), std::string::npos);
}

TEST_F(FlowTest, AReturnWhoseScriptCannotBeReadGoesOnWhereItIs) {
  Start("main.txt");
  EXPECT_EQ(Step(), "A");
  EXPECT_EQ(Step(), "S");
  ASSERT_EQ(Main().GetScript().stack.top, 1);
  // sub.txt is already loaded and plays on without the archive, but the Return has to read
  // main.txt from it and cannot.
  std::filesystem::remove(m_app->Folder().HostPath("msg.arc"));
  EXPECT_EQ(Step(), "T");
  EXPECT_STREQ(Main().GetScript().name, "sub.txt");
  // The entry is popped before its script is read, so it is gone although the return was not made.
  EXPECT_EQ(Main().GetScript().stack.top, 0);
}

// Checks each command by name, so a failure says which one is not built.
TEST(CGameMainCmdFlow, TheFourteenCommandsAreBuilt) {
  for (const char* name : {"Mov", "Add", "Sub", "Mul", "Div", "Mod", "Inc", "Dec", "Rnd", "If", "Jump", "JumpR",
                           "JumpClear", "Return"}) {
    EXPECT_EQ(CGameMain::IsCommandBuilt(CGameMain::FindCommand(name)), 1) << name;
  }
}

}  // namespace
