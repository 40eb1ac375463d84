/*
 * Drives the script runner through small scripts packed into a test archive, then compares the
 * window text, the script position and the read flags after each run. The fixture builds the app
 * and the read flags first; a test then loads a script, sets the position to its start and calls
 * RunScript once for each wait it expects to reach. State carries over between runs, so tests that
 * reuse a window clear its text themselves. The last tests need no archive: they call the command
 * table, the tag arguments and the number helpers directly.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "game/data/CKidokuManager.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/testing/SystemButtonTable.h"
#include "game/ui/CSystemButtonManager.h"
#include "game/testing/ScriptArchiveApp.h"
#include "game/testing/WindowTextString.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"

namespace {

// Turns a literal into a std::string, so that it can be joined with + and compared by content
// rather than by address.
std::string Sj(const char* text) { return text; }

GameArchiveFixture::Members Scripts() {
  // The line endings matter here: open.txt and closed.txt differ only in the final break, which
  // decides whether the last tag runs. The 1500 letters of overflow.txt are more than the runner's
  // segment buffer holds.
  return {
      {"speaker.txt", GameArchiveFixture::ToBytes(Sj(u8"【Ren】\r\nHello.<KW>\r\nNext.<KW>\r\n"_sj))},
      {"breaks.txt", GameArchiveFixture::ToBytes("One<KW>\r\nTwo<KW>\r\nThree<KW>\r\n")},
      {"lower.txt", GameArchiveFixture::ToBytes("A<kw>\r\nB<KW>\r\n")},
      {"unknown.txt", GameArchiveFixture::ToBytes("<ImageLoad 0,bg.bmp>\r\n<Unknown 1,2>\r\nText<KW>\r\n")},
      {"open.txt", GameArchiveFixture::ToBytes("Hi<KW>")},
      {"closed.txt", GameArchiveFixture::ToBytes("Hi<KW>\r\n")},
      {"labels.txt", GameArchiveFixture::ToBytes("[Top]\r\nA<KW>\r\n[second]\r\nB<KW>\r\n")},
      {"overflow.txt", GameArchiveFixture::ToBytes(std::string(1500, 'x') + "<KW>\r\n")},
      {"long.txt", GameArchiveFixture::ToBytes(Sj(u8"【ああああああああああああああああ】ok<KW>\r\n"_sj))},
  };
}

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Test mode goes on before the app is built and off only after it is destroyed, so the app's
    // whole life falls inside it.
    platform::test::Enable();
    m_app = std::make_unique<ScriptArchiveApp>(Scripts());
    ASSERT_TRUE(m_app->IsOpen());
    Main().SetSetting(CKidokuManager::kReadColourSetting, 1);
    ASSERT_EQ(Kidoku().Build(m_app->Scripts()), 1);
  }
  void TearDown() override {
    m_app.reset();
    platform::test::Enable(false);
  }
  CGameMain& Main() { return m_app->App().GetGameMain(); }
  CKidokuManager& Kidoku() { return m_app->App().GetKidokuManager(); }
  void Start(const char* script) {
    ASSERT_EQ(Main().ReadScript(script), 1);
    // Loading a script does not move the runner's position, and a script that is already current
    // is not loaded again, so the position must be set back by hand.
    Main().SetScriptPosition(0);
  }
  // The text of the current window, which -1 stands for; a line break in it shows as a bar, as in
  // "One|Two".
  std::string Text() { return WindowTextString(Main().GetWindowText(-1)); }

  std::unique_ptr<ScriptArchiveApp> m_app;
};

TEST_F(RunnerTest, ASpeakerLineGivesThePlateAndTheMessageAndTheWaitMarksItRead) {
  Start("speaker.txt");
  const int file = Kidoku().FindFile("speaker.txt");
  ASSERT_GE(file, 0);
  EXPECT_EQ(Kidoku().IsMessageRead(file, 0), 0);

  Main().RunScript();
  EXPECT_EQ(Main().GetNamePlateText(), Sj(u8"【Ren】"_sj));
  EXPECT_STREQ(Main().GetWindowText(0)->speaker, "Ren");
  EXPECT_EQ(Text(), "Hello.");
  EXPECT_EQ(Main().IsClickWait(), 1);
  // The runner stops right behind the tag that waits; the line break after it is left for the next
  // call.
  const std::string script = Sj(u8"【Ren】\r\nHello.<KW>"_sj);
  EXPECT_EQ(Main().GetScriptPosition(), static_cast<int>(script.size()));
  EXPECT_EQ(Kidoku().IsMessageRead(file, 0), 1);
  // The wait marks message 0 and then moves on to message 1, whose own flag stays unset until its
  // wait is reached.
  EXPECT_EQ(Kidoku().IsMessageRead(file, 1), 0);
  EXPECT_EQ(Kidoku().GetCurrentMessage(), 1);
}

TEST_F(RunnerTest, AnUnreadWaitEndsSkipUnlessUnreadTextMaySkip) {
  Main().StartGame(nullptr, nullptr);
  struct Case {
    int skipUnread;
    int alreadyRead;
    // Skip ends only when the message is unread and unread text may not be skipped, which is the
    // first case. The runner looks at the flag before it marks the message read, so the wait's own
    // mark cannot keep skip alive.
    int skipAfter;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}};
  for (const Case& c : cases) {
    // Skip is started over the unread message with unread text allowed, as when it ran on
    // from read text; the case's setting then decides at the wait.
    Main().SetSetting(CGameMain::kSettingSkipUnread, 1);
    ASSERT_EQ(Kidoku().Build(m_app->Scripts()), 1);  // every flag unread again
    Start("closed.txt");
    // The manager must stand on message 0 here, since both the mark below and the check at the
    // wait act on the current message.
    ASSERT_EQ(Kidoku().SetPosition("closed.txt", 0), 1);
    if (c.alreadyRead) {
      ASSERT_EQ(Kidoku().SetCurrentMessageRead(), 1);
    }
    // Text left from the case before would make the runner keep leading breaks and add to the old
    // message.
    Main().GetWindowText(-1)->ClearMessage();
    // Skip needs the bar's first button shown.
    const std::string bar = button_table::Text({"parts.bmp"}, {button_table::Simple("skip", button_table::Top(), 0, 0, 10, 10, 0)});
    ASSERT_EQ(m_app->App().GetSystemButtons().LoadDefinition(bar.data(), bar.size()), 1);
    ASSERT_EQ(Main().SetSkipMode(1), 1);
    Main().SetSetting(CGameMain::kSettingSkipUnread, c.skipUnread);
    Main().RunScript();
    EXPECT_EQ(Main().IsClickWait(), 1);
    EXPECT_EQ(Main().IsSkipMode(), c.skipAfter) << c.skipUnread << c.alreadyRead;
    // Another script first, so that the next case reads this one anew.
    ASSERT_EQ(Main().ReadScript("open.txt"), 1);
  }
  Main().EndGame();
}

// The second segment is a line break followed by "Two". The runner asks the parser to keep leading
// breaks only while the window holds text, so the break shows after "One" but is dropped once the
// window is cleared.
TEST_F(RunnerTest, BreaksAfterAClickWaitStayAndAfterAClearAreDropped) {
  Start("breaks.txt");
  Main().RunScript();
  EXPECT_EQ(Text(), "One");
  Main().RunScript();
  EXPECT_EQ(Text(), "One|Two");
  Main().GetWindowText(-1)->ClearMessage();
  Main().RunScript();
  EXPECT_EQ(Text(), "Three");
  EXPECT_EQ(Kidoku().GetCurrentMessage(), 3);
}

// Two separate checks must both ignore case: the command lookup, which stops the run, and the
// message-wait test, which marks the message read.
TEST_F(RunnerTest, ALowerCaseWaitIsAClickWaitAndAMessageWait) {
  Start("lower.txt");
  Main().RunScript();
  EXPECT_EQ(Text(), "A");
  EXPECT_EQ(Main().IsClickWait(), 1);
  EXPECT_EQ(Kidoku().IsMessageRead(Kidoku().FindFile("lower.txt"), 0), 1);
  EXPECT_EQ(Kidoku().GetCurrentMessage(), 1);
}

TEST_F(RunnerTest, AnUnknownTagDoesNothingAndTheNextSegmentRunsInTheSameFrame) {
  Start("unknown.txt");
  Main().RunScript();
  EXPECT_EQ(Text(), "Text");
  EXPECT_EQ(Main().IsClickWait(), 1);
  EXPECT_EQ(Main().ExecCommand("<Unknown 1,2>"), CGameMain::kStepContinue);
  EXPECT_EQ(Main().GetArgumentCount(), 2);
  EXPECT_STREQ(Main().GetArgument(1), "2");
}

// In "Hi<KW>" the tag ends at byte 6, the size of the script, and the runner returns at that point
// before it executes the segment. With a break behind it the same tag waits.
TEST_F(RunnerTest, ALastTagWithoutALineBreakDoesNotRun) {
  Start("open.txt");
  Main().RunScript();
  EXPECT_EQ(Text(), "Hi");
  EXPECT_EQ(Main().IsClickWait(), 0);
  EXPECT_EQ(Kidoku().GetCurrentMessage(), 0);
  // At the end every later call returns at once.
  const int end = Main().GetScriptPosition();
  EXPECT_GE(end, Main().GetScript().Size());
  Main().RunScript();
  EXPECT_EQ(Main().GetScriptPosition(), end);
  EXPECT_EQ(Text(), "Hi");

  Main().GetWindowText(-1)->ClearMessage();
  Start("closed.txt");
  Main().RunScript();
  EXPECT_EQ(Main().IsClickWait(), 1);
}

// Fifteen characters take 30 bytes, and a sixteenth would need 32 where 31 fit. The name plate
// shows the same shortened name, and the text behind the closing bracket becomes the message even
// without a line break.
TEST_F(RunnerTest, ALongSpeakerNameIsCutOnACharacter) {
  Start("long.txt");
  Main().RunScript();
  // Sixteen double-byte characters are 32 bytes: the field keeps fifteen, not half of one more.
  std::string name;
  for (int i = 0; i < 15; ++i) name += Sj(u8"あ"_sj);
  EXPECT_EQ(std::string(Main().GetWindowText(0)->speaker), name);
  EXPECT_EQ(Main().GetNamePlateText(), Sj(u8"【"_sj) + name + Sj(u8"】"_sj));
  EXPECT_EQ(Text(), "ok");
}

TEST_F(RunnerTest, TooMuchTextIsCutWithTheScriptsNameAsTheBoxCaption) {
  Start("overflow.txt");
  // Empties the record first, so that the count below covers this run alone.
  platform::test::TakeMessageBoxes();
  Main().RunScript();
  std::vector<platform::test::MessageBoxRecord> boxes = platform::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "overflow.txt");
  // The window takes what it can hold of the 1023 bytes kept; play goes on to the wait.
  EXPECT_GT(Main().GetWindowText(-1)->count, 0);
  EXPECT_EQ(Main().IsClickWait(), 1);
}

TEST_F(RunnerTest, ReadScriptBuildsTheLabelsAndKeepsTheScriptItCannotReplace) {
  Start("labels.txt");
  EXPECT_STREQ(Main().GetScript().name, "labels.txt");
  EXPECT_EQ(Main().GetScript().LabelCount(), 2);
  // A label's position is the byte just past its closing bracket, so a jump goes on with what
  // follows the label.
  EXPECT_EQ(CScriptParser::FindLabel(&Main().GetScript(), "second"),
            static_cast<int>(std::string("[Top]\r\nA<KW>\r\n[second]").size()));
  Main().SetScriptPosition(5);

  // The result is 1 even when the script cannot be read; the failure shows in the error log and in
  // the name, position and labels staying as they were.
  EXPECT_EQ(Main().ReadScript("missing.txt"), 1);
  EXPECT_STREQ(Main().GetScript().name, "labels.txt");
  EXPECT_EQ(Main().GetScriptPosition(), 5);
  EXPECT_EQ(Main().GetScript().LabelCount(), 2);
  EXPECT_NE(m_app->ErrorLog().find("missing.txt"), std::string::npos);

  // The same script in another case is not read again: with the archive gone it stays.
  std::filesystem::remove(m_app->Folder().HostPath("msg.arc"));
  EXPECT_EQ(Main().ReadScript("speaker.txt"), 1);
  EXPECT_STREQ(Main().GetScript().name, "labels.txt");
  EXPECT_EQ(Main().ReadScript("LABELS.TXT"), 1);
  EXPECT_STREQ(Main().GetScript().name, "labels.txt");
  EXPECT_EQ(Main().GetScript().Size(), static_cast<int>(std::string("[Top]\r\nA<KW>\r\n[second]\r\nB<KW>\r\n").size()));
}

// A jump to a label of this script or of another; a missing label and a script that cannot be
// read are no jump and leave the position (and the script) as they were, even when the label
// also exists in the current script.
TEST_F(RunnerTest, JumpToMovesToALabelOfThisScriptOrAnother) {
  Start("labels.txt");
  const int second = static_cast<int>(std::string("[Top]\r\nA<KW>\r\n[second]").size());
  EXPECT_EQ(Main().JumpTo("SECOND", nullptr), 1);
  EXPECT_EQ(Main().GetScriptPosition(), second);
  EXPECT_EQ(Main().JumpTo("nowhere", ""), 0);
  EXPECT_EQ(Main().GetScriptPosition(), second);

  // Position 3 belongs to no label, so a failed jump that moved the position would be noticed.
  Main().SetScriptPosition(3);
  EXPECT_EQ(Main().JumpTo("missing.txt", "second"), 0);
  EXPECT_STREQ(Main().GetScript().name, "labels.txt");
  EXPECT_EQ(Main().GetScriptPosition(), 3);

  EXPECT_EQ(Main().JumpTo("breaks.txt", "second"), 0);  // read, but no such label there
  EXPECT_STREQ(Main().GetScript().name, "labels.txt");
  EXPECT_EQ(Main().GetScriptPosition(), 3);
  EXPECT_NE(m_app->ErrorLog().find("second [breaks.txt]"), std::string::npos);
  // Naming the current script is a jump within it: nothing is read, and the label is looked up
  // directly.
  EXPECT_EQ(Main().JumpTo("labels.txt", "Top"), 1);
  EXPECT_STREQ(Main().GetScript().name, "labels.txt");
  EXPECT_EQ(Main().GetScriptPosition(), static_cast<int>(std::string("[Top]").size()));
  EXPECT_EQ(Kidoku().GetCurrentFile(), Kidoku().FindFile("labels.txt"));
}

// A variable's name wins over a number and is matched without case. Otherwise digits are read up
// to the first other character, so "12abc" gives 12 and "abc12" gives 0. For 99999999999 the value
// stops growing at 9999999999, already past the int range, and is then held at INT_MAX.
TEST_F(RunnerTest, EvalArgumentReadsVariablesThenDecimalNumbers) {
  const std::string table = "type,name,value,min,max\r\nINT,Money,42,0,100\r\n";
  m_app->App().GetVariableManager().LoadFromMemory(table.data(), table.size());
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"12abc", 12}, {"-5", -5},    {"ON", 0},         {"-", 0},      {"money", 42},
               {"MONEY", 42}, {" +7", 7},    {"", 0},           {"abc12", 0},  {"99999999999", INT_MAX},
               {"-99999999999", INT_MIN}};
  for (const Case& c : cases) EXPECT_EQ(Main().EvalArgument(c.text), c.value) << c.text;
}

TEST(CGameMainCommands, TheTableHoldsEveryNameOnceAndMatchesWithoutCase) {
  std::set<std::string> names;
  for (int i = 0; i < CGameMain::kCommandCount; ++i) {
    std::string name = CGameMain::GetCommandName(i);
    for (char& c : name) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    names.insert(name);
    // A name listed twice would fail here, since one lookup cannot return two indexes; the set of
    // lower-case names below shows the same by its size.
    EXPECT_EQ(CGameMain::FindCommand(CGameMain::GetCommandName(i)), i);
  }
  EXPECT_EQ(names.size(), 128u);
  EXPECT_EQ(CGameMain::GetCommandName(CGameMain::kCommandCount), nullptr);
  EXPECT_EQ(CGameMain::FindCommand("imageload"), CGameMain::FindCommand("ImageLoad"));
  EXPECT_GE(CGameMain::FindCommand("/WINFONTCOLOR"), 0);
  EXPECT_EQ(CGameMain::FindCommand("Unknown"), -1);
  EXPECT_EQ(CGameMain::FindCommand("ImageLoadX"), -1);
  EXPECT_EQ(CGameMain::FindCommand(""), -1);
  EXPECT_EQ(CGameMain::IsCommandBuilt(CGameMain::FindCommand("kw")), 1);
  // A name can be in the table and still count as not built.
  EXPECT_EQ(CGameMain::IsCommandBuilt(CGameMain::FindCommand("SceneSet")), 0);
}

TEST(CGameMainCommands, TagsGiveTheirArgumentsAndTheWaitStops) {
  CGameMain main;
  // Spaces around an argument are dropped, and arguments are numbered from 0, so the file name is
  // argument 1.
  EXPECT_EQ(main.ExecCommand("<ImageLoad 0 , bg01.bmp ,100,200 >"), CGameMain::kStepContinue);
  EXPECT_EQ(main.GetArgumentCount(), 4);
  EXPECT_STREQ(main.GetArgument(1), "bg01.bmp");
  EXPECT_STREQ(main.GetArgument(3), "200");
  EXPECT_EQ(main.ExecCommand("<kw>"), CGameMain::kStepWait);
  EXPECT_EQ(main.IsClickWait(), 1);
  // Every tag starts from empty slots.
  EXPECT_EQ(main.GetArgumentCount(), 0);
  EXPECT_STREQ(main.GetArgument(1), "");
  EXPECT_STREQ(main.GetArgument(CScriptParser::kMaxArgs), "");
  EXPECT_EQ(main.ExecCommand(nullptr), CGameMain::kStepContinue);

  // A tag of 60 arguments fills the 50 slots and no more.
  std::string tag = "<Mov a";
  // The letter takes slot 0 and the numbers follow from slot 1, so the last slot, 49, holds "49"
  // and the arguments from 50 on are dropped.
  for (int i = 1; i < 60; ++i) tag += "," + std::to_string(i);
  tag += ">";
  EXPECT_EQ(main.ExecCommand(tag.c_str()), CGameMain::kStepContinue);
  EXPECT_EQ(main.GetArgumentCount(), CScriptParser::kMaxArgs);
  EXPECT_STREQ(main.GetArgument(CScriptParser::kMaxArgs - 1), "49");
}

TEST(CGameMainCommands, ArgumentConventions) {
  for (const char* on : {"ON", "on", "oN"}) EXPECT_EQ(CGameMain::IsFlagOn(on), 1) << on;
  // The comparison covers three bytes, the terminator of "ON" included, so "ONE" differs at its
  // third byte and "O" ends too early.
  for (const char* off : {"", "OFF", "ONE", "O", "-", "1"}) EXPECT_EQ(CGameMain::IsFlagOn(off), 0) << off;
  EXPECT_EQ(CGameMain::IsFlagOn(nullptr), 0);
  EXPECT_EQ(CGameMain::FramesToMilliseconds(30), 1000);
  // At 30 frames a second one frame is 33.3 milliseconds, and the fraction is cut off.
  EXPECT_EQ(CGameMain::FramesToMilliseconds(1), 33);
  EXPECT_EQ(CGameMain::FramesToMilliseconds(45), 1500);
  EXPECT_EQ(CGameMain::FramesToMilliseconds(0), 0);

  CGameMain main;
  EXPECT_EQ(main.IsInstantMode(), 0);
  main.SetSetting(CGameMain::kSettingEffectsOff, 1);
  EXPECT_EQ(main.IsInstantMode(), 1);
  // Only the value 1 switches effects off; another nonzero value does not count.
  main.SetSetting(CGameMain::kSettingEffectsOff, 2);
  EXPECT_EQ(main.IsInstantMode(), 0);
}

}  // namespace
