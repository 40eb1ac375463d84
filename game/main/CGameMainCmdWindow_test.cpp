/*
 * Runs the window and wait tags against a live CGameMain and checks both the step each one returns
 * and the state it leaves behind. Most tests share a fixture that opens an app on a few tiny
 * scripts, loads a variable table from memory and starts with reset styles and window 0 current.
 * Single tags go straight to ExecCommand, while whole scripts run up to their first stop; the
 * results are read back from the window text states, the backlog and the button bar. Tests that
 * depend on skip mode or the bar must first start a game. The picture test uses an app of its own,
 * with bitmaps made in memory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/main/WindowFields.h"
#include "game/testing/SceneTestApp.h"
#include "game/testing/ScriptArchiveApp.h"
#include "game/testing/SystemButtonTable.h"
#include "game/testing/WindowTextString.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"

namespace {

// Converts nothing itself: the _sj suffix on the literal has done that, and this only wraps the
// bytes in a std::string.
std::string Sj(const char* text) { return text; }

std::string VariableTable() {
  // The rows cover a number long enough for two commas, a negative one, a short one, a string and
  // an empty string. Adjacent literals are joined before the suffix applies, so the _sj at the end
  // covers the whole table.
  return Sj(u8"type,name,value,min,max\r\n"
            "INT,money,1234567,-2147483648,2147483647\r\n"
            "INT,neg,-5,-100,100\r\n"
            "INT,hp,30,0,999\r\n"
            "STR,title,第一章\r\n"
            "STR,empty,\r\n"_sj);
}

GameArchiveFixture::Members Scripts() {
  // Each letter stands in a different style, so its cell shows which style was in force when it
  // was added. The closing KW is where the run stops.
  return {
      {"colour.txt", GameArchiveFixture::ToBytes("<WinDefFontColor 10,20,30>a<WinFontColor 255,0,0>b</WinFontColor>c<KW>\r\n")},
      {"tw.txt", GameArchiveFixture::ToBytes("a<TW 0>b<KW>\r\n")},
      {"size.txt", GameArchiveFixture::ToBytes("<WinDefFontSize 20>a<WinFontSize 30>b</WinFontSize>c<KW>\r\n")},
  };
}

class WindowCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The session is created before the app and released after it, so the app lives entirely
    // inside it.
    m_session = std::make_unique<platform::test::Session>(10000);
    m_app = std::make_unique<ScriptArchiveApp>(Scripts());
    ASSERT_TRUE(m_app->IsOpen());
    const std::string table = VariableTable();
    Variables().LoadFromMemory(table.data(), table.size());
    // Proves that the table was read. Without this check a failed load would show up only as
    // missing text in the tests that use variables.
    ASSERT_EQ(Variables().GetNumber("money"), 1234567);
    Main().ResetWindowStyles();
    Main().SetCurrentWindow(0);
  }
  void TearDown() override {
    // Only a test that called StartPlay has a game to end. This has to come before the app is
    // reset, because both calls go through it.
    if (m_started) {
      Main().EndGame();
      m_app->App().GetTaskList().RemoveAll();
    }
    m_app.reset();
    m_session.reset();
  }
  CGameMain& Main() { return m_app->App().GetGameMain(); }
  CVariableManager& Variables() { return m_app->App().GetVariableManager(); }
  // Returns a copy, so a value taken before a command can be compared with one taken after it. The
  // pointer is dereferenced unchecked: the index must name an existing window, and -1 works only
  // while a window is current.
  WindowFields Fields(int window) { return window_fields::Read(*Main().GetWindowText(window)); }
  std::string Shown(int window = 0) { return WindowTextString(Main().GetWindowText(window)); }
  int Exec(const std::string& tag) { return Main().ExecCommand(tag.c_str()); }
  // Runs the script from its start until its first stop.
  void Run(const char* script) {
    // A failed ASSERT in a helper leaves only the helper, not the test. The callers therefore
    // check the shown text before they look at single cells or go on.
    ASSERT_EQ(Main().ReadScript(script), 1);
    Main().SetScriptPosition(0);
    Main().RunScript();
  }

  // A game in play with the bar's first slot shown, which skip mode needs.
  void StartPlay() {
    ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
    // Set as soon as the game has started, so TearDown ends it even if a later check in this
    // helper fails.
    m_started = true;
    const std::string bar =
        button_table::Text({"parts.bmp"}, {button_table::Simple("skip", button_table::Top(), 0, 0, 10, 10, 0)});
    ASSERT_EQ(m_app->App().GetSystemButtons().LoadDefinition(bar.data(), bar.size()), 1);
    Main().SetSetting(CGameMain::kSettingSkipUnread, 1);
    // Repeats the start state from SetUp, so the tests do not depend on what StartGame leaves in
    // the styles or the current window.
    Main().ResetWindowStyles();
    Main().SetCurrentWindow(0);
  }

  std::unique_ptr<platform::test::Session> m_session;
  std::unique_ptr<ScriptArchiveApp> m_app;
  bool m_started = false;
};

// A name must have a row in the command table, and that row must be built. The closing tags are
// names of their own, with the slash as part of the name.
TEST_F(WindowCommandTest, EveryWindowAndWaitCommandHasItsRow) {
  const char* names[] = {"WinCurrent",    "WinType",   "WinImage",      "WinMsgLength", "WinDefFontColor",
                         "WinDefFontSize", "WinFrame",  "WinPos",        "WinMsgHome",   "WinClear",
                         "WinFontColor",  "/WinFontColor", "WinFontSize", "/WinFontSize", "WinNumber",
                         "WinString",     "WinRubi",   "WinEmo",        "WinAlign",     "KW",
                         "TW",            "SystemIcon", "WinOn",        "WinOff",       "HistoryLine",
                         "Face"};
  for (const char* name : names) {
    const int row = CGameMain::FindCommand(name);
    ASSERT_GE(row, 0) << name;
    EXPECT_EQ(CGameMain::IsCommandBuilt(row), 1) << name;
  }
}

// Each case runs its tags in order on freshly reset styles. The earlier tags only prepare the
// state; the step is checked for the last one, and the fields after all of them.
TEST_F(WindowCommandTest, StyleCommandsChangeTheCurrentWindowsFieldsAndAskForTheStyle) {
  struct Case {
    std::vector<std::string> tags;  // the last one's step is checked
    int step;
    std::function<void(const WindowFields&, const WindowTextState&)> check;
  };
  const Case cases[] = {
      {{"<WinDefFontColor 10,20,30>"}, CGameMain::kStepWindow,
       [](const WindowFields& f, const WindowTextState&) {
         EXPECT_EQ(f.style.red, 10);
         EXPECT_EQ(f.style.green, 20);
         EXPECT_EQ(f.style.blue, 30);
         EXPECT_EQ(f.style.red2, 10);
         EXPECT_EQ(f.style.green2, 20);
         EXPECT_EQ(f.style.blue2, 30);
       }},
      // Colours keep their low 8 bits.
      {{"<WinFontColor 256,-1,511>"}, CGameMain::kStepWindow,
       [](const WindowFields& f, const WindowTextState&) {
         // 256 is 0x100, whose low byte is 0; -1 has all bits set and 511 is 0x1FF, so both give
         // 255.
         EXPECT_EQ(f.style.red, 0);
         EXPECT_EQ(f.style.green, 255);
         EXPECT_EQ(f.style.blue, 255);
       }},
      {{"<WinDefFontColor 1,2,3>", "<WinFontColor 200,100,50>", "</WinFontColor>"}, CGameMain::kStepWindow,
       [](const WindowFields& f, const WindowTextState&) {
         // The closing tag brings back the colour from WinDefFontColor, not the 200,100,50 that
         // was in use.
         EXPECT_EQ(f.style.red, 1);
         EXPECT_EQ(f.style.green, 2);
         EXPECT_EQ(f.style.blue, 3);
       }},
      {{"<WinDefFontSize 20>", "<WinFontSize 30>"}, CGameMain::kStepWindow,
       [](const WindowFields& f, const WindowTextState&) {
         EXPECT_EQ(f.style.sizes[0], 30);
         EXPECT_EQ(f.style.sizes[1], 30);
         // The last two sizes still hold the default of 20, which is what the closing tag in the
         // next case copies back.
         EXPECT_EQ(f.style.sizes[2], 20);
         EXPECT_EQ(f.style.sizes[3], 20);
       }},
      {{"<WinDefFontSize 20>", "<WinFontSize 30>", "</WinFontSize>"}, CGameMain::kStepWindow,
       [](const WindowFields& f, const WindowTextState&) {
         for (int size : f.style.sizes) EXPECT_EQ(size, 20);
       }},
      {{"<WinPos 12,-34>"}, CGameMain::kStepWindow,
       [](const WindowFields& f, const WindowTextState&) {
         EXPECT_EQ(f.x, 12);
         EXPECT_EQ(f.y, -34);
       }},
      {{"<WinMsgHome 40,36>"}, CGameMain::kStepWindow,
       [](const WindowFields& f, const WindowTextState&) {
         EXPECT_EQ(f.style.originX, 40);
         EXPECT_EQ(f.style.originY, 36);
       }},
      {{"<WinMsgLength 1>"}, CGameMain::kStepWindow,
       [](const WindowFields& f, const WindowTextState& t) {
         EXPECT_EQ(f.style.vertical, 1);
         EXPECT_EQ(t.vertical, 1);
       }},
      {{"<WinMsgLength 1>", "<WinMsgLength 0>"}, CGameMain::kStepWindow,
       [](const WindowFields& f, const WindowTextState& t) {
         // Going through 1 first makes the 0 a real change and not just the value the case began
         // with.
         EXPECT_EQ(f.style.vertical, 0);
         EXPECT_EQ(t.vertical, 0);
       }},
      // The alignment acts at once and needs no style step; another word leaves it.
      {{Sj(u8"<WinAlign 右>"_sj)}, CGameMain::kStepContinue,
       [](const WindowFields& f, const WindowTextState&) { EXPECT_EQ(f.style.alignment, 2); }},
      {{Sj(u8"<WinAlign 中>"_sj), Sj(u8"<WinAlign 上>"_sj)}, CGameMain::kStepContinue,
       [](const WindowFields& f, const WindowTextState&) { EXPECT_EQ(f.style.alignment, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tags.back());
    Main().ResetWindowStyles();
    // The text state has its own direction beside the one in the style, so it is set back by hand;
    // otherwise a case could inherit it from the one before.
    Main().GetWindowText(0)->vertical = 0;
    // Window 1 serves as the witness: no tag here names it, so its style has to come through
    // unchanged.
    const WindowFields other = Fields(1);
    int step = -1;
    for (const std::string& tag : c.tags) step = Exec(tag);
    EXPECT_EQ(step, c.step);
    c.check(Fields(0), *Main().GetWindowText(0));
    // Only the current window changes.
    const WindowFields after = Fields(1);
    EXPECT_EQ(std::memcmp(&after.style, &other.style, sizeof other.style), 0);
  }
}

TEST_F(WindowCommandTest, TextBetweenWinFontColorAndItsClosingTagIsRedAndWhatFollowsTheDefault) {
  Run("colour.txt");
  const WindowTextState* text = Main().GetWindowText(0);
  ASSERT_EQ(Shown(), "abc");
  // The wanted colours stand in the order of the cells: a in the default, b in red, c in the
  // default again.
  struct Want {
    int red, green, blue;
  } want[] = {{10, 20, 30}, {255, 0, 0}, {10, 20, 30}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(text->cells[i].red, want[i].red) << i;
    EXPECT_EQ(text->cells[i].green, want[i].green) << i;
    EXPECT_EQ(text->cells[i].blue, want[i].blue) << i;
  }
}

// All three letters are added in a single run up to KW. Cells of 20, 30 and 20 show that a size
// tag already works on the letter right after it, without waiting for another frame.
TEST_F(WindowCommandTest, ASizeTagTakesEffectOnTheTextThatFollowsInTheSameFrame) {
  Run("size.txt");
  const WindowTextState* text = Main().GetWindowText(0);
  ASSERT_EQ(Shown(), "abc");
  EXPECT_EQ(text->cells[0].size, 20);
  EXPECT_EQ(text->cells[1].size, 30);
  EXPECT_EQ(text->cells[2].size, 20);
}

TEST_F(WindowCommandTest, NumbersAndStringsAreAddedAsTextAndOtherNamesAddNothing) {
  struct Case {
    std::string tag;
    std::string shown;
  };
  // The comma option does nothing to -5, which has a single digit. WinNumber adds nothing for
  // title because that is a string, whereas WinString accepts both kinds of variable.
  const Case cases[] = {
      {"<WinNumber money,Full,Comma>", Sj(u8"１，２３４，５６７"_sj)},
      {"<WinNumber money,Full>", Sj(u8"１２３４５６７"_sj)},
      {"<WinNumber money,,Comma>", "1,234,567"},
      {"<WinNumber money>", "1234567"},
      {"<WinNumber neg>", "-5"},
      {"<WinNumber neg,Full,Comma>", Sj(u8"－５"_sj)},
      {"<WinNumber title>", ""},
      {"<WinNumber nothing,Full>", ""},
      {"<WinString hp>", "30"},
      {"<WinString neg>", "-5"},
      {"<WinString title>", Sj(u8"第一章"_sj)},
      {"<WinString empty>", ""},
      {"<WinString nothing>", ""},
  };
  for (const Case& c : cases) {
    // Empties the window so that Shown holds only what this tag added, which matters for the cases
    // that expect no text.
    Main().GetWindowText(0)->ClearMessage();
    // The step is the same whether or not the name was found, so an unknown name does not stop the
    // script.
    EXPECT_EQ(Exec(c.tag), CGameMain::kStepContinue) << c.tag;
    EXPECT_EQ(Shown(), c.shown) << c.tag;
  }
}

TEST_F(WindowCommandTest, RubyAndIconsGoIntoTheCurrentWindow) {
  Main().SetCurrentWindow(1);
  EXPECT_EQ(Exec(Sj(u8"<WinRubi 漢字,かんじ>"_sj)), CGameMain::kStepContinue);
  EXPECT_EQ(Shown(1), Sj(u8"漢字"_sj));
  EXPECT_EQ(Main().GetWindowText(1)->rubyCount, 1);
  EXPECT_EQ(Exec("<WinEmo heart>"), CGameMain::kStepContinue);
  // The two base characters take one cell each and the icon takes a third, at index 2. The ruby
  // adds no cells; it is counted in rubyCount.
  ASSERT_EQ(Main().GetWindowText(1)->count, 3);
  EXPECT_EQ(Main().GetWindowText(1)->cells[2].kind, MessageCell::kIcon);
  EXPECT_EQ(Main().GetWindowText(0)->count, 0);
}

// Skip mode and switched-off effects are tried separately, since either one alone makes the mode
// instant and turns a requested fade of 255 into 0. The frame itself still switches on in both
// cases. The lower-case flag shows that the case of ON does not matter.
TEST_F(WindowCommandTest, WinFrameFadesOnlyOutsideInstantMode) {
  struct Case {
    const char* tag;
    int skip;
    int effectsOff;
    int frameOff;
    int fade;
  };
  StartPlay();
  const Case cases[] = {
      {"<WinFrame ON,ON>", 0, 0, 0, 255}, {"<WinFrame ON,ON>", 1, 0, 0, 0}, {"<WinFrame ON,ON>", 0, 1, 0, 0},
      {"<WinFrame on,OFF>", 0, 0, 0, 0},  {"<WinFrame OFF,ON>", 0, 0, 1, 255}, {"<WinFrame>", 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " skip " + std::to_string(c.skip) + " effects off " +
                 std::to_string(c.effectsOff));
    Main().ResetWindowStyles();
    Main().SetSkipMode(c.skip);
    Main().SetSetting(CGameMain::kSettingEffectsOff, c.effectsOff);
    // Checks the precondition first: had skip mode been refused, the fade value would say nothing
    // about instant mode.
    ASSERT_EQ(Main().IsInstantMode(), (c.skip || c.effectsOff) ? 1 : 0);
    EXPECT_EQ(Exec(c.tag), CGameMain::kStepWindow);
    EXPECT_EQ(Fields(0).style.frameOff, c.frameOff);
    EXPECT_EQ(Fields(0).style.fade, c.fade);
  }
}

// The cases run one after another without a reset, so each starts from what the last one left.
// SystemIcon must move the flag and the bar but not the window, and WinOn and WinOff must move all
// three.
TEST_F(WindowCommandTest, TheBarFollowsSystemIconWinOnAndWinOff) {
  StartPlay();
  CSystemButtonManager& bar = m_app->App().GetSystemButtons();
  struct Case {
    const char* tag;
    int step;
    int systemIcon;
    int frameOff;  // -1: the window is not touched
    int fade;
  };
  const Case cases[] = {
      {"<SystemIcon OFF>", CGameMain::kStepStop, 0, -1, 0}, {"<SystemIcon ON>", CGameMain::kStepStop, 1, -1, 0},
      {"<WinOff ON>", CGameMain::kStepWindow, 0, 1, 255},   {"<WinOn OFF>", CGameMain::kStepWindow, 1, 0, 0},
      {"<WinOff>", CGameMain::kStepWindow, 0, 1, 0},        {"<WinOn ON>", CGameMain::kStepWindow, 1, 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // Taken anew for each case, because the SystemIcon rows compare with the state just before the
    // tag and not with a fixed value.
    const WindowFields before = Fields(0);
    EXPECT_EQ(Exec(c.tag), c.step);
    EXPECT_EQ(Main().GetSystemIconFlag(), c.systemIcon);
    EXPECT_EQ(bar.IsButtonEnabled(0), c.systemIcon);
    const WindowFields after = Fields(0);
    EXPECT_EQ(after.style.frameOff, c.frameOff < 0 ? before.style.frameOff : c.frameOff);
    EXPECT_EQ(after.style.fade, c.frameOff < 0 ? before.style.fade : c.fade);
  }
}

TEST_F(WindowCommandTest, TWWaitsItsMillisecondsAndZeroOnlyEndsTheFrame) {
  struct Case {
    const char* tag;
    int active;
    DWORD lasts;  // the wait is still on one millisecond before
  };
  const Case cases[] = {{"<TW 500>", 1, 500}, {"<TW 0>", 0, 0}, {"<TW -5>", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // Ends the wait of the case before, so an active wait afterwards can only come from this tag.
    Main().SetTimedWait(0);
    EXPECT_EQ(Exec(c.tag), CGameMain::kStepWait);
    EXPECT_EQ(Main().IsTimedWaitActive(), c.active);
    if (!c.active) continue;
    // For 500 the clock first moves 499 milliseconds, where the wait must still hold, and then one
    // more, where it must be over. This pins the exact end of the wait.
    platform::test::AdvanceClock(c.lasts - 1);
    EXPECT_EQ(Main().UpdateTimedWait(), 1);
    platform::test::AdvanceClock(1);
    EXPECT_EQ(Main().UpdateTimedWait(), 0);
  }
  // The runner stops at a zero wait: the text after it comes only with the next frame.
  Main().GetWindowText(0)->ClearMessage();
  Run("tw.txt");
  EXPECT_EQ(Shown(), "a");
  EXPECT_EQ(Main().IsTimedWaitActive(), 0);
  // The second run goes on from behind the TW tag instead of the start, so b is added to the a
  // already shown.
  Main().RunScript();
  EXPECT_EQ(Shown(), "ab");
}

TEST_F(WindowCommandTest, KWTakesTheTextDirectionFromTheStyle) {
  Exec("<WinMsgLength 1>");
  // Puts the text state out of step with the style on purpose. The 1 expected after KW can then
  // only have come from the style.
  Main().GetWindowText(0)->vertical = 0;
  EXPECT_EQ(Exec("<KW>"), CGameMain::kStepWait);
  EXPECT_EQ(Main().IsClickWait(), 1);
  EXPECT_EQ(Main().GetWindowText(0)->vertical, 1);
}

TEST_F(WindowCommandTest, WinClearMovesOnlyAWindowWithTextToTheBacklog) {
  EXPECT_EQ(Exec("<WinClear>"), CGameMain::kStepContinue);
  // The window was empty, so clearing it must not leave a blank entry in the backlog.
  EXPECT_EQ(Main().GetBacklog().count, 0);

  Main().GetMessageLayout().AddString(Main().GetWindowText(2), "later", 5);
  Main().GetMessageLayout().AddString(Main().GetWindowText(0), "kept", 4);
  EXPECT_EQ(Exec("<WinClear 2>"), CGameMain::kStepContinue);
  EXPECT_EQ(Main().GetBacklog().count, 1);
  // Only one entry exists at this point, so Slot(0) has to lead to the text of window 2. Window 0
  // keeps its text until the tag without a number clears it.
  EXPECT_EQ(WindowTextString(&Main().GetBacklog().entry[Main().GetBacklog().Slot(0)]), "later");
  EXPECT_EQ(Shown(2), "");
  EXPECT_EQ(Shown(0), "kept");
  EXPECT_EQ(Exec("<WinClear>"), CGameMain::kStepContinue);
  EXPECT_EQ(Main().GetBacklog().count, 2);
  EXPECT_EQ(Shown(0), "");
}

TEST_F(WindowCommandTest, HistoryLineAddsAnEmptySeparatorEntry) {
  // Text is put on screen first, to show that the separator neither stores it in the backlog nor
  // clears it.
  Main().GetMessageLayout().AddString(Main().GetWindowText(0), "on screen", 9);
  EXPECT_EQ(Exec("<HistoryLine>"), CGameMain::kStepContinue);
  const CGameMain::BacklogRing& ring = Main().GetBacklog();
  ASSERT_EQ(ring.count, 1);
  const int slot = ring.Slot(0);
  EXPECT_EQ(ring.separator[slot], 1);
  EXPECT_EQ(ring.entry[slot].count, 0);
  EXPECT_EQ(Shown(), "on screen");
}

TEST_F(WindowCommandTest, FaceWithoutAnArgumentRemovesTheFace) {
  EXPECT_EQ(Exec("<Face face01.bmp>"), CGameMain::kStepContinue);
  // The name is kept although no picture could be loaded. WinImage differs: it stores a name only
  // after a successful load.
  EXPECT_STREQ(Main().GetFacePicture(), "face01.bmp");
  // No archive holds it: the surface stays empty.
  EXPECT_EQ(Main().GetSurface(CGameMain::kFaceSurface)->GetSurface(), nullptr);
  EXPECT_EQ(Exec("<Face>"), CGameMain::kStepContinue);
  EXPECT_STREQ(Main().GetFacePicture(), "");
}

// Going back to 0 after 1 shows that the type is really set both times and does not merely match
// its starting value.
TEST_F(WindowCommandTest, WinTypeSetsTheWindowType) {
  EXPECT_EQ(Exec("<WinType 1>"), CGameMain::kStepWindow);
  EXPECT_EQ(Main().GetWindowType(), 1);
  EXPECT_EQ(Exec("<WinType 0>"), CGameMain::kStepWindow);
  EXPECT_EQ(Main().GetWindowType(), 0);
}

TEST_F(WindowCommandTest, ABadWindowIndexLeavesNoCurrentWindowAndTheCommandsChangeNothing) {
  // 3 is the first index past the last window and -1 the first below zero; the other two are the
  // limits of int.
  const char* bad[] = {"<WinCurrent 3>", "<WinCurrent -1>", "<WinCurrent -2147483648>", "<WinCurrent 2147483647>"};
  // A mix of style, text, clearing and picture commands, each of which would change something if a
  // window were current.
  const char* commands[] = {"<WinFontColor 255,0,0>", "<WinPos 5,5>",    "<WinFrame ON,ON>", "<WinMsgLength 1>",
                            "<WinNumber money>",      "<WinString hp>",  "<WinEmo heart>",   "<WinDefFontSize 9>",
                            "<WinClear>",             "<WinImage adv_win.bmp>"};
  for (const char* tag : bad) {
    SCOPED_TRACE(tag);
    Main().ResetWindowStyles();
    Main().SetCurrentWindow(0);
    // Window 0 gets text so that a WinClear reaching it by mistake would show, both in its cell
    // count and in the backlog.
    Main().GetMessageLayout().AddString(Main().GetWindowText(0), "x", 1);
    // Whole copies of every window's state, not just window 0, because a bad index could also lead
    // a command to another window.
    std::vector<WindowTextState> before;
    for (int i = 0; i < CGameMain::kWindowCount; ++i) before.push_back(*Main().GetWindowText(i));
    const int backlog = Main().GetBacklog().count;
    Exec(tag);
    EXPECT_EQ(Main().GetWindowText(-1), nullptr);
    for (const char* command : commands) Exec(command);
    for (int i = 0; i < CGameMain::kWindowCount; ++i) {
      const WindowTextState& was = before[static_cast<size_t>(i)];
      const WindowTextState& now = *Main().GetWindowText(i);
      EXPECT_EQ(now.count, was.count) << "window " << i;
      EXPECT_EQ(now.vertical, was.vertical) << "window " << i;
      // Compares the stored bytes directly, so a change to any field counts, including those this
      // test does not name.
      EXPECT_EQ(std::memcmp(now.windowFields, was.windowFields, sizeof was.windowFields), 0) << "window " << i;
    }
    EXPECT_EQ(Main().GetBacklog().count, backlog);
    // A valid index makes a window current again.
    EXPECT_EQ(Exec("<WinCurrent 2>"), CGameMain::kStepWindow);
    EXPECT_EQ(Main().GetCurrentWindow(), 2);
    EXPECT_EQ(Main().GetWindowText(-1), Main().GetWindowText(2));
    Main().GetWindowText(0)->ClearMessage();
  }
}

}  // namespace

namespace {

// Follows one surface through loading and emptying. The two bitmaps differ in size, so the width
// alone tells which picture a surface holds.
TEST(WindowPictureCommands, WinImageAndFaceLoadTheirPicturesAndAMissingOneLeavesTheSurfaceEmpty) {
  const scene_test::Members pictures = {
      {"win2.bmp", picture_test::Bmp24(300, 100, [](int, int) { return picture_test::Rgb{0, 0, 255}; })},
      {"face01.bmp", picture_test::Bmp24(50, 60, [](int, int) { return picture_test::Rgb{255, 0, 0}; })},
  };
  scene_test::SceneApp app(8888, pictures);
  ASSERT_TRUE(app.IsOpen());
  CGameMain& main = app.Main();
  main.ResetWindowStyles();
  main.SetCurrentWindow(1);
  // A reference to the surface inside the window's pair, so the checks after each command see its
  // present content and not a copy taken here.
  CDirectDrawSurface& image = main.GetWindowSurface(1)->image;

  EXPECT_EQ(main.ExecCommand("<WinImage win2.bmp>"), CGameMain::kStepContinue);
  EXPECT_EQ(image.GetWidth(), 300);
  EXPECT_EQ(image.GetHeight(), 100);
  EXPECT_STREQ(window_fields::Read(*main.GetWindowText(1)).style.picture, "win2.bmp");
  // Window 0 has no picture name, which shows that the name went to the current window only.
  EXPECT_STREQ(window_fields::Read(*main.GetWindowText(0)).style.picture, "");

  // The old picture goes; the name stays the last one that loaded.
  EXPECT_EQ(main.ExecCommand("<WinImage missing.bmp>"), CGameMain::kStepContinue);
  EXPECT_EQ(image.GetSurface(), nullptr);
  EXPECT_STREQ(window_fields::Read(*main.GetWindowText(1)).style.picture, "win2.bmp");

  CDirectDrawSurface* face = main.GetSurface(CGameMain::kFaceSurface);
  EXPECT_EQ(main.ExecCommand("<Face face01.bmp>"), CGameMain::kStepContinue);
  // Stops the test here if no surface was made, so the width is not read from an empty one.
  ASSERT_NE(face->GetSurface(), nullptr);
  EXPECT_EQ(face->GetWidth(), 50);
  EXPECT_STREQ(main.GetFacePicture(), "face01.bmp");
  EXPECT_EQ(main.ExecCommand("<Face>"), CGameMain::kStepContinue);
  // The empty name removes the loaded picture as well as the stored name.
  EXPECT_EQ(face->GetSurface(), nullptr);
  EXPECT_STREQ(main.GetFacePicture(), "");
}

}  // namespace
