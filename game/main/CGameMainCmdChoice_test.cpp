/*
 * Sends single command tags to the game and checks the blocks they fill: text choice, mask choice,
 * timed choice and tarot cards. The step code each tag returns is checked as well, since it
 * decides whether the script runs on or stops for the player. Several tests then go on to the
 * player's side, setting mouse and click, serving the choice and running the script to see which
 * label was reached. Refused commands are tested by comparing the raw bytes of the blocks before
 * and after.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/CEngineStatics.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/testing/PictureTestData.h"
#include "framework/util/CMouse.h"
#include "game/app/CGameApp.h"
#include "game/data/CKidokuManager.h"
#include "game/main/CGameMain.h"
#include "game/main/WindowFields.h"
#include "game/testing/ScriptArchiveApp.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "platform/display/TestModeDisplay.h"

namespace {

// Only wraps the bytes that the _sj suffix has produced.
std::string Sj(const char* text) { return text; }

// A different letter follows each label, so the first character in the window tells where a jump
// went. The label lbl exists in two scripts with L and O, which also tells the scripts apart.
GameArchiveFixture::Members Scripts() {
  return {
      {"main.txt", GameArchiveFixture::ToBytes("[red]\r\nR<KW>\r\n[green]\r\nG<KW>\r\n[black]\r\nK<KW>\r\n[lbl]\r\nL<KW>\r\n")},
      {"other.txt", GameArchiveFixture::ToBytes("[lbl]\r\nO<KW>\r\n")},
      {"zap.txt", GameArchiveFixture::ToBytes("<ZapRun>\r\nA<KW>\r\n<ZapEnd>\r\nB<KW>\r\n")},
  };
}

// The bytes of every block the commands fill, to tell that a refused command changed nothing.
struct Blocks {
  // Compared as raw bytes, so a change in any field shows without the test naming it.
  std::vector<char> bytes;
  bool operator==(const Blocks& other) const { return bytes == other.bytes; }
};

// The read flags are built first, as SltAdd counts its choices against them. main.txt is then made
// the current script, in which targets without a script name are looked up.
class ChoiceCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::Enable();
    m_app = std::make_unique<ScriptArchiveApp>(Scripts());
    ASSERT_TRUE(m_app->IsOpen());
    ASSERT_EQ(m_app->App().GetKidokuManager().Build(m_app->Scripts()), 1);
    ASSERT_EQ(Main().ReadScript("main.txt"), 1);
    CMouse::SetRawPos(0, 0);
  }
  void TearDown() override {
    m_app.reset();
    platform::test::Enable(false);
  }
  CGameMain& Main() { return m_app->App().GetGameMain(); }
  // Runs one tag without the script loop, so the caller sees the step code itself and the script
  // position does not matter.
  int Exec(const std::string& tag) { return Main().ExecCommand(tag.c_str()); }
  // Joins the blocks in a fixed order. The tarot entries are reached one by one through their
  // getter, the other three blocks as a whole.
  Blocks Snapshot() {
    Blocks b;
    auto add = [&b](const void* p, size_t n) {
      const char* c = static_cast<const char*>(p);
      b.bytes.insert(b.bytes.end(), c, c + n);
    };
    add(&Main().GetChoiceBlock(), sizeof(ChoiceBlock));
    add(&Main().GetMaskChoiceBlock(), sizeof(MaskChoiceBlock));
    add(&Main().GetZapBlock(), sizeof(ZapBlock));
    for (int i = 0; i < CGameMain::kTarotEntryCount; ++i) add(Main().GetTarotEntry(i), sizeof(TarotEntry));
    return b;
  }
  // Gives an empty string when there is no window or no text yet, so a comparison fails instead of
  // reading a missing cell.
  std::string Cell0() {
    const WindowTextState* w = Main().GetWindowText(-1);
    return w && w->count > 0 ? w->cells[0].character : "";
  }
  std::unique_ptr<ScriptArchiveApp> m_app;
};

// The number of arguments chooses the form: with a fourth one the second is a script, without it
// the second is the label and the script stays empty.
TEST_F(ChoiceCommandTest, SltAddStoresTheTargetInBothFormsAndCutsLongTextsOnACharacter) {
  EXPECT_EQ(Exec(Sj(u8"<SltAdd 0,yes,はい>"_sj)), CGameMain::kStepContinue);
  EXPECT_EQ(Exec(Sj(u8"<SltAdd 1,b.txt,no,いいえ>"_sj)), CGameMain::kStepContinue);
  // 33 double-byte characters, more than the field holds.
  const std::string longText = Sj(u8"あああああああああああああああああああああああああああああああああ"_sj);  // 66 bytes
  EXPECT_EQ(Exec("<SltAdd 2,x," + longText + ">"), CGameMain::kStepContinue);
  const ChoiceBlock& block = Main().GetChoiceBlock();
  EXPECT_EQ(block.entries[0].active, 1);
  EXPECT_STREQ(block.entries[0].script, "");
  EXPECT_STREQ(block.entries[0].label, "yes");
  EXPECT_STREQ(block.entries[0].text, Sj(u8"はい"_sj).c_str());
  EXPECT_STREQ(block.entries[1].script, "b.txt");
  EXPECT_STREQ(block.entries[1].label, "no");
  EXPECT_STREQ(block.entries[1].text, Sj(u8"いいえ"_sj).c_str());
  // A 32nd character would need bytes 63 and 64 and leave no room for the terminator, so the cut
  // falls after 31.
  EXPECT_EQ(std::strlen(block.entries[2].text), 62u);  // 31 whole characters
  EXPECT_EQ(block.entries[3].active, 0);
}

// Deleting entry 2 leaves entry 3 under its own number; nothing moves up. The tag without an
// argument clears all four.
TEST_F(ChoiceCommandTest, SltDelClearsOneEntryOrAll) {
  for (int i = 0; i < 4; ++i) Exec("<SltAdd " + std::to_string(i) + ",l,t>");
  Exec("<SltDel 2>");
  EXPECT_EQ(Main().CountActiveChoices(), 3);
  EXPECT_EQ(Main().GetChoiceBlock().entries[2].active, 0);
  EXPECT_EQ(Main().GetChoiceBlock().entries[3].active, 1);
  Exec("<SltDel>");
  EXPECT_EQ(Main().CountActiveChoices(), 0);
}

TEST_F(ChoiceCommandTest, SltRunWithNoEntryGoesOnAndWithEntriesStops) {
  // An empty choice must not stop the script, as there would be nothing to click.
  EXPECT_EQ(Exec("<SltRun>"), CGameMain::kStepContinue);
  EXPECT_EQ(Main().IsChoiceActive(), 0);
  Exec("<SltAdd 0,l,t>");
  // Three names lead to the same command, and the last one in small letters shows that case does
  // not count.
  for (const char* name : {"<SltRun>", "<SltRunCD3>", "<sltruncd5>"}) {
    // Closes the choice but keeps its entry, so each name has to open it again by itself.
    Main().SetChoiceActive(0);
    EXPECT_EQ(Exec(name), CGameMain::kStepChoice) << name;
    EXPECT_EQ(Main().IsChoiceActive(), 1) << name;
  }
}

// One entry is filled in each block first. On empty blocks a command that wrongly cleared
// something would go unnoticed.
TEST_F(ChoiceCommandTest, IndexesOutsideTheirBlocksAreRefusedWithALogLine) {
  Exec("<SltAdd 0,l,t>");
  Exec("<SltMaskAdd 0,red,255,0,0>");
  Exec("<ZapAdd 0,1,ON,lbl>");
  Exec("<TarotAdd 0,card.bmp,3,lbl>");
  // The numbers lie just outside each range: 4 for the text choice, 10 for the mask, 3 for the
  // timed choice, 7 and -1 for the tarot kinds. SltMaskDel -1 matters most, since inside the
  // program -1 means all entries.
  const char* refused[] = {
      "<SltAdd 4,l,t>", "<SltAdd -1,l,t>", "<SltDel 4>", "<SltMaskAdd 10,red,1,2,3>", "<SltMaskAdd -1,red,1,2,3>",
      "<SltMaskOverSet 10,over.bmp>", "<SltMaskDel 10>", "<SltMaskDel -1>", "<ZapAdd 3,1,ON,lbl>",
      "<ZapAdd -1,1,ON,lbl>", "<ZapDel 3>", "<TarotAdd 7,card.bmp,3,lbl>", "<TarotAdd -1,card.bmp,3,lbl>",
  };
  for (const char* tag : refused) {
    const Blocks before = Snapshot();
    const size_t logBefore = m_app->ErrorLog().size();
    EXPECT_EQ(Exec(tag), CGameMain::kStepContinue) << tag;
    EXPECT_TRUE(Snapshot() == before) << tag;
    // Only what this tag added to the log is searched, so an earlier line with the same command
    // name cannot satisfy the check.
    const std::string added = m_app->ErrorLog().substr(logBefore);
    // Takes the command name from behind the opening bracket up to the first space.
    std::string name(tag + 1, std::strcspn(tag + 1, " "));
    EXPECT_NE(added.find(name), std::string::npos) << tag << ": " << added;
  }
}

// Slot 9 stores nothing but still moves the count on by one. Without that the next option would
// use the read flag of the refused one.
TEST_F(ChoiceCommandTest, ARefusedSltAddKeepsTheReadFlagsInStep) {
  CKidokuManager& kidoku = m_app->App().GetKidokuManager();
  const int before = kidoku.GetCurrentChoice();
  Exec("<SltAdd 9,l,t>");
  Exec("<SltAdd 0,l,t>");
  EXPECT_EQ(kidoku.GetCurrentChoice(), before + 2);
}

// Kinds and entries are numbered differently: kind 6 is kept in entry 5, the last one, and entry 6
// does not exist. The kind itself is stored unchanged.
TEST_F(ChoiceCommandTest, TarotAddFillsItsEntryAndKind6TheLast) {
  EXPECT_EQ(Exec("<TarotAdd 6,card.bmp,3,lbl>"), CGameMain::kStepContinue);
  // The fifth argument is the label here and the fourth the script; with four arguments the fourth
  // is the label.
  EXPECT_EQ(Exec("<TarotAdd 2,two.bmp,12,other.txt,lbl>"), CGameMain::kStepContinue);
  const TarotEntry* last = Main().GetTarotEntry(5);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->kind, 6);
  EXPECT_EQ(last->value, 3);
  EXPECT_STREQ(last->picture, "card.bmp");
  EXPECT_STREQ(last->label, "lbl");
  EXPECT_STREQ(last->script, "");
  EXPECT_STREQ(Main().GetTarotEntry(2)->script, "other.txt");
  EXPECT_EQ(Main().GetTarotEntry(6), nullptr);

  // The result is not the entry number: entry 5 gives 1 and entry 2 gives 3. An entry without a
  // script jumps inside the current one.
  struct Case {
    int entry, result;
    const char* script;
  } cases[] = {{5, 1, "main.txt"}, {2, 3, "other.txt"}};
  for (const Case& c : cases) {
    Main().SetTarotResult(0);
    EXPECT_EQ(Main().JumpTarot(c.entry), 1);
    EXPECT_EQ(Main().GetTarotResult(), c.result) << c.entry;
    EXPECT_STREQ(Main().GetScript().name, c.script);
    // Returns to main.txt, because the jump to other.txt has changed the current script.
    ASSERT_EQ(Main().ReadScript("main.txt"), 1);
  }
  // A value that neither jump above gave, to show that a failed jump leaves the result alone.
  Main().SetTarotResult(7);
  EXPECT_EQ(Main().JumpTarot(6), 0);
  EXPECT_EQ(Main().JumpTarot(0), 0);  // an empty entry has no label
  EXPECT_EQ(Main().GetTarotResult(), 7);

  Exec("<TarotDel>");
  for (int i = 0; i < CGameMain::kTarotEntryCount; ++i) EXPECT_EQ(Main().GetTarotEntry(i)->value, 0) << i;
}

// The tarot screen takes over while it is open: the game leaves the task list and is listed again
// when the screen ends.
TEST_F(ChoiceCommandTest, TarotRunOpensTheScreenAndTakesTheGameOutOfTheList) {
  Main().StartGame(nullptr, nullptr);
  Exec("<TarotAdd 0,card.bmp,3,lbl>");
  EXPECT_EQ(Exec("<TarotRun>"), CGameMain::kStepChoice);
  EXPECT_EQ(Main().GetTarotScreen().IsRunning(), 1);
  // The killed tasks are swept before the list is asked, so that it shows the state after the
  // handover.
  m_app->App().GetTaskList().SweepKilled();
  EXPECT_EQ(m_app->App().GetTaskList().Contains(&Main()), 0);
  // A second run while it is open changes nothing.
  EXPECT_EQ(Main().OpenTarot(), 0);
  // Its close hands the game back, listed again with the click that closed it forgotten.
  ASSERT_EQ(Main().SetLeftClick(0), 1);
  Main().GetTarotScreen().End();
  EXPECT_EQ(m_app->App().GetTaskList().Contains(&Main()), 1);
  EXPECT_EQ(Main().GetLeftClick(), CGameMain::kIdle);
  Main().GetTarotScreen().Terminate();
  Main().EndGame();
}

// An entry is found by the colour of the hit picture under the mouse. A cleared entry is black as
// well, so black may only count once a script has set an entry to it.
TEST_F(ChoiceCommandTest, TheMaskChoiceHitsByColourSkipsClearedEntriesAndJumps) {
  using picture_test::Rgb;
  // Left half red, right half black; the script sets entry 3 to black.
  const auto bmp = picture_test::Bmp24(4, 2, [](int x, int) { return x < 2 ? Rgb{255, 0, 0} : Rgb{0, 0, 0}; });
  m_app->Folder().WriteFile("hit.bmp", bmp);
  EXPECT_EQ(Exec("<SltMaskHitSet hit.bmp>"), CGameMain::kStepContinue);
  EXPECT_STREQ(Main().GetMaskChoiceBlock().hitPicture, "hit.bmp");
  Exec("<SltMaskAdd 1,red,255,0,0>");
  Exec("<SltMaskAdd 2,other.txt,lbl,0,255,0>");
  EXPECT_STREQ(Main().GetMaskChoiceEntry(2)->script, "other.txt");
  EXPECT_STREQ(Main().GetMaskChoiceEntry(2)->label, "lbl");
  EXPECT_EQ(Main().GetMaskChoiceEntry(1)->red, 255);

  // Entry 0 is cleared (black, no target): black pixels and the outside hit nothing.
  struct Case {
    // The first two points are red and hit entry 1. The third is black, the last two lie outside
    // the picture, and with no black entry set none of them hits.
    int x, y, hit;
  } before[] = {{0, 0, 1}, {1, 1, 1}, {2, 0, -1}, {-5, 0, -1}, {9, 9, -1}};
  for (const Case& c : before) EXPECT_EQ(Main().HitTestMaskChoice(c.x, c.y), c.hit) << c.x << "," << c.y;
  Exec("<SltMaskAdd 3,black,0,0,0>");
  // With entry 3 set to black, points outside the picture hit it too, since they count as black.
  Case after[] = {{0, 0, 1}, {3, 1, 3}, {-5, 0, 3}, {9, 9, 3}};
  for (const Case& c : after) EXPECT_EQ(Main().HitTestMaskChoice(c.x, c.y), c.hit) << c.x << "," << c.y;

  EXPECT_EQ(Exec("<SltMaskRun>"), CGameMain::kStepMaskChoice);
  EXPECT_EQ(Main().IsMaskChoiceActive(), 1);
  // A red pixel, which belongs to entry 1 and its label red.
  CMouse::SetRawPos(0, 1);
  Main().ServeMaskChoice();
  EXPECT_EQ(Main().IsMaskChoiceActive(), 1) << "no click yet";
  ASSERT_EQ(Main().SetLeftClick(0), 1);
  Main().ServeMaskChoice();
  EXPECT_EQ(Main().IsMaskChoiceActive(), 0);
  // The window is emptied and the click wait lifted, so the next run writes the letter behind the
  // label into cell 0.
  Main().GetWindowText(-1)->ClearMessage();
  Main().SetClickWait(0);
  Main().RunScript();
  EXPECT_EQ(Cell0(), "R");

  // Entry 2 keeps its label after entry 1 is deleted; only the tag without a number empties them
  // all.
  Exec("<SltMaskDel 1>");
  EXPECT_STREQ(Main().GetMaskChoiceEntry(1)->label, "");
  EXPECT_STREQ(Main().GetMaskChoiceEntry(2)->label, "lbl");
  Exec("<SltMaskDel>");
  EXPECT_STREQ(Main().GetMaskChoiceEntry(2)->label, "");
  // A picture that cannot be loaded also removes the name of the earlier one.
  Exec("<SltMaskHitSet missing.bmp>");
  EXPECT_STREQ(Main().GetMaskChoiceBlock().hitPicture, "");
}

// The button travels 400 pixels in 20 frames, though not evenly: one frame before it comes to rest
// it is a single pixel away.
TEST_F(ChoiceCommandTest, ATimedButtonSlidesInFromX1168ToX768AndIsHoverableOnceAppeared) {
  EXPECT_EQ(Exec("<ZapAdd 0,1,ON,lbl>"), CGameMain::kStepContinue);
  EXPECT_EQ(Exec("<ZapRun>"), CGameMain::kStepChoice);
  const CGameMain::ZapDisplayState& d = Main().GetZapDisplay();
  EXPECT_EQ(CGameMain::ZapButtonX(d.slide[0]), 1168);
  CDirectDrawSurface target;
  // One pixel inside the left edge of the starting position, so the mouse is over the button from
  // the first frame, and only the appearing phase keeps it from being hovered.
  CMouse::SetRawPos(1169, 290);  // on the button as it enters
  for (int frame = 1; frame <= 39; ++frame) {
    Main().UpdateZap();
    Main().DrawZap(&target);
    // Frames 1 to 19 do not hover. From frame 20 on the counter falls once per frame, reaching 1
    // at frame 38 and 0 at frame 39.
    EXPECT_EQ(d.hovered, frame >= 20 ? 0 : -1) << frame;
    // Once hoverable the slide counter falls from 20: at rest after 20 frames.
    if (frame == 38) {
      EXPECT_EQ(CGameMain::ZapButtonX(d.slide[0]), 769);
    }
    // The mouse moves along with the button; left where it was, it would lose the hover as the
    // button slides away.
    if (frame >= 20) CMouse::SetRawPos(CGameMain::ZapButtonX(d.slide[0]) + 1, 290);
  }
  EXPECT_EQ(CGameMain::ZapButtonX(d.slide[0]), 768);
  EXPECT_EQ(d.appear, 39);

  ASSERT_EQ(Main().SetLeftClick(0), 1);
  // The click on the hovered button answers 1, closes the timed choice and jumps, here to the
  // label lbl in main.txt.
  EXPECT_EQ(Main().UpdateZap(), 1);
  EXPECT_EQ(d.running, 0);
  EXPECT_EQ(Main().GetZapBlock().active, 0);
  Main().SetClickWait(0);
  Main().RunScript();
  EXPECT_EQ(Cell0(), "L");
}

// ZapEnd stops the choice and ZapDel empties its entries. Both have to change the display state
// together with the block, as the two are kept separately.
TEST_F(ChoiceCommandTest, ZapEndAndZapDelResetTheDisplay) {
  Exec("<ZapAdd 1,2,ON,other.txt,lbl>");
  EXPECT_STREQ(Main().GetZapBlock().entries[1].first, "other.txt");
  EXPECT_STREQ(Main().GetZapBlock().entries[1].label, "lbl");
  EXPECT_EQ(Main().GetZapDisplay().rows[1], 2);
  EXPECT_EQ(Main().GetZapDisplay().shown[1], 1);
  Exec("<ZapRun>");
  EXPECT_EQ(Exec("<ZapEnd>"), CGameMain::kStepChoice);
  EXPECT_EQ(Main().GetZapBlock().active, 0);
  EXPECT_EQ(Main().GetZapDisplay().running, 0);
  // A stopped timed choice answers 0 and does nothing.
  EXPECT_EQ(Main().UpdateZap(), 0);
  Exec("<ZapDel>");
  for (int i = 0; i < ZapBlock::kEntries; ++i) {
    // A deleted entry has the row -1, not 0.
    EXPECT_EQ(Main().GetZapDisplay().rows[i], -1) << i;
    EXPECT_EQ(Main().GetZapDisplay().shown[i], 0) << i;
  }
}

// Both commands return a step that ends the frame, so the text behind them appears only with the
// next RunScript. The cell count of 0 shows that A, and later B, has not been written yet.
TEST_F(ChoiceCommandTest, ZapRunAndZapEndEndTheFrame) {
  CGameMain& main = Main();
  ASSERT_EQ(main.ReadScript("zap.txt"), 1);
  main.SetScriptPosition(0);
  main.RunScript();
  EXPECT_EQ(main.GetZapBlock().active, 1);
  EXPECT_EQ(main.GetWindowText(-1)->count, 0);
  main.RunScript();  // to the wait after A
  main.SetClickWait(0);
  // Removes the A, so that the later count of 0 speaks for B alone.
  main.GetWindowText(-1)->ClearMessage();
  main.RunScript();
  EXPECT_EQ(main.GetZapBlock().active, 0);
  EXPECT_EQ(main.GetWindowText(-1)->count, 0);
}

// The hover picture belongs to one entry and has a place of its own. It is drawn only while the
// mask choice is open and the mouse is over that entry's colour.
TEST_F(ChoiceCommandTest, TheHoveredMaskEntryShowsItsPictureAtItsPlace) {
  using picture_test::Rgb;
  ASSERT_TRUE(platform::test::SetDisplayPixelFormat(8888));
  CDirectDrawManager& manager = GetDirectDrawManager();
  ASSERT_EQ(manager.Init(nullptr, 0, 0), 0);
  CDirectDrawSurface primary;
  ASSERT_EQ(manager.CreatePrimary(&primary), 0);
  {
    m_app->Folder().WriteFile("hit.bmp", picture_test::Bmp24(4, 2, [](int x, int) {
                                return x < 2 ? Rgb{255, 0, 0} : Rgb{0, 0, 0};
                              }));
    m_app->Folder().WriteFile("over.bmp", picture_test::Bmp24(
                                              2, 2, [](int, int) { return Rgb{0, 255, 0}; },
                                              [](int, int) { return uint8_t{255}; }));
    Exec("<SltMaskHitSet hit.bmp>");
    Exec("<SltMaskAdd 1,red,255,0,0>");
    // Called directly, because the script command passes 0,0 as the place and the test needs a
    // picture standing elsewhere.
    ASSERT_EQ(Main().SetMaskEntryPicture(1, "over.bmp", 10, 20), 1);
    EXPECT_STREQ(Main().GetMaskChoiceEntry(1)->hoverPicture, "over.bmp");
    CDirectDrawSurface target;
    ASSERT_EQ(target.Create(64, 64, DDSCAPS_SYSTEMMEMORY), 0);
    target.Clear(0, 0, 0);
    // The second byte of a 32-bit pixel is green. A failed lock gives -1, which matches neither 0
    // nor 255.
    auto green = [&](int x, int y) {
      BYTE* bits = target.Lock();
      int g = bits ? bits[y * target.GetPitch() + x * 4 + 1] : -1;
      target.Unlock();
      return g;
    };
    EXPECT_EQ(Main().DrawMaskHover(&target, 0, 0), 0) << "the mask choice is not open";
    Exec("<SltMaskRun>");
    EXPECT_EQ(Main().DrawMaskHover(&target, 3, 0), 0) << "no entry under the mouse";
    EXPECT_EQ(green(10, 20), 0);
    EXPECT_EQ(Main().DrawMaskHover(&target, 1, 1), 1);
    // Two by two pixels at 10,20 cover columns 10 and 11 and rows 20 and 21; columns 9 and 12 must
    // stay black.
    EXPECT_EQ(green(10, 20), 255);
    EXPECT_EQ(green(11, 21), 255);
    EXPECT_EQ(green(9, 20), 0);
    EXPECT_EQ(green(12, 20), 0);
    // The composition draws it last, for the entry under the mouse.
    for (const bool over : {true, false}) {
      target.Clear(0, 0, 0);
      // DrawScene gets no mouse position from the test, so the mouse itself is moved: 1,1 is red
      // and 3,0 is black.
      CMouse::SetRawPos(over ? 1 : 3, over ? 1 : 0);
      Main().DrawScene(&target, 1, 1);
      EXPECT_EQ(green(10, 20), over ? 255 : 0) << over;
    }
    // Setting the entry again clears it, its picture with it.
    Exec("<SltMaskAdd 1,red,255,0,0>");
    target.Clear(0, 0, 0);
    EXPECT_EQ(Main().DrawMaskHover(&target, 1, 1), 0);
    EXPECT_EQ(green(10, 20), 0);
    // The pictures go before the primary surface, and the display is reset last.
    Main().GetMaskPicture().Release();
    target.Release();
  }
  primary.Release();
  manager.ClearSurfaces();
  platform::test::ResetDisplay();
}

// OpenChoice copies the position of the current window into the choice texts. The window is moved
// first to a place picked by the test, so the equal numbers cannot come from a default.
TEST_F(ChoiceCommandTest, TheChoiceTextsStandWhereTheCurrentWindowStands) {
  WindowTextState* window = Main().GetWindowText(-1);
  ASSERT_NE(window, nullptr);
  // The fields are read as a whole, changed and written back, which leaves the window's other
  // values as they were.
  WindowFields fields = window_fields::Read(*window);
  fields.x = 40;
  fields.y = 420;
  window_fields::Write(fields, window);
  Exec("<SltAdd 0,l,t>");
  ASSERT_EQ(Exec("<SltRun>"), CGameMain::kStepChoice);
  const WindowFields choice = window_fields::Read(*Main().GetChoiceText());
  EXPECT_EQ(choice.x, 40);
  EXPECT_EQ(choice.y, 420);
}

TEST_F(ChoiceCommandTest, ALoadedTimedChoiceShowsAsAppearedAndANewGameEmptiesEveryBlock) {
  // Fills the block by hand without ZapRun, so the display state can only come from
  // RebuildZapDisplay.
  ZapBlock& zap = Main().GetZapBlock();
  zap.active = 1;
  zap.entries[2].pictureRow = 4;
  zap.entries[2].shown = 1;
  Main().RebuildZapDisplay();
  const CGameMain::ZapDisplayState& d = Main().GetZapDisplay();
  // The rebuilt display starts as after ZapRun: running, nothing hovered, the appear counter at 0
  // and every slide at its start.
  EXPECT_EQ(d.running, 1);
  EXPECT_EQ(d.appear, 0);
  EXPECT_EQ(d.hovered, -1);
  EXPECT_EQ(d.rows[2], 4);
  EXPECT_EQ(d.shown[2], 1);
  for (int i = 0; i < ZapBlock::kEntries; ++i) EXPECT_EQ(d.slide[i], CGameMain::kZapSlideStart) << i;

  Exec("<SltAdd 0,l,t>");
  Exec("<SltRun>");
  Exec("<SltMaskAdd 1,red,255,0,0>");
  Exec("<SltMaskRun>");
  Exec("<TarotAdd 6,card.bmp,3,lbl>");
  // Each kind of choice now holds something, so the reset below has work to do in every block.
  Main().SetTarotResult(4);
  Main().ResetChoices();
  EXPECT_EQ(Main().IsChoiceActive(), 0);
  EXPECT_EQ(Main().IsMaskChoiceActive(), 0);
  EXPECT_EQ(Main().GetZapDisplay().running, 0);
  EXPECT_EQ(Main().GetTarotResult(), 0);
  const ChoiceBlock empty;
  // Takes the bytes after the reset, then puts a new choice block in place and compares. Equal
  // bytes mean that the reset left no trace in any field.
  const Blocks now = Snapshot();
  Main().GetChoiceBlock() = empty;
  EXPECT_TRUE(Snapshot() == now) << "the choice block was left as new";
  EXPECT_EQ(Main().CountActiveChoices(), 0);
  EXPECT_STREQ(Main().GetMaskChoiceEntry(1)->label, "");
  EXPECT_EQ(Main().GetTarotEntry(5)->value, 0);
}

}  // namespace
